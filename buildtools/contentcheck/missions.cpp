// The mission catalogue "missions.xml" and the level files it names: arrays and ids in
// order, chapter missions in LEVEL mode, unlocks and extras backed by the shop, the
// leaderboards and the ranks, then each level's own rules (base by mode, gameplay keys,
// waves, waypoints, fixed entities, starting squad, emitters, decals, obstacles, drops),
// and the roaming enemies that only the boosted missions may hold. Level files the
// catalogue does not name get the rules that need no mode.
#include "contentcheck.h"
#include "ntextnumber.h"
#include "dbread.h"

#include "app/services/dataman.h"
#include "game/base-kinds.h"
#include "game/trooper-classes.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace contentcheck {

namespace {

// The game's token test of a wave node's "type": the word stands alone between the
// ends or ' ', ',' and ';'.
bool HasToken(const std::string &text, const std::string &word)
{
    // The search resumes one character past each hit, so a later standalone copy is still found.
    // For "WAVE_STARTX,WAVE_START", the hit at 0 fails the stop test and the hit at 12 follows ','
    // and ends the text, so the result is true.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        // The `at == 0` test short-circuits, so `text[at - 1]` is read only when a character
        // precedes the hit.
        bool start = at == 0 || strchr(" ,;", text[at - 1]);
        size_t end = at + word.size();
        bool stop = end == text.size() || strchr(" ,;", text[end]);
        if (start && stop)
            return true;
    }
    return false;
}

// These modes count score rather than campaign progress. The gameplay, wave, drop and extra rules
// below all branch on this list.
const char *const kScoreModes[] = {"SURVIVAL", "COLLECTOR", "INCOMING", "DEFEND_THE_FLAG", "OPEN_AREA"};

bool IsScoreMode(const std::string &mode)
{
    for (const char *m : kScoreModes)
        if (mode == m)
            return true;
    return false;
}

// The missions whose enemies may stay away from the base: the test player multiplies
// its weapon ranges there so that it can reach them.
const char *const kBoostedMissions[] = {"MISSION2_3", "MISSION2_6", "MISSION3_4", "MISSION3_6", "MISSION3_10"};

// The squad a chapter mission starts with: 2 in the first three, 3 up to the end of the
// second chapter, 4 in the third.
int ChapterSquad(int chapter, int mission)
{
    // Worked cases: chapter 1 mission 3 gives 2, chapter 1 mission 4 gives 3, chapter 2 mission 10
    // gives 3, and chapter 3 mission 1 gives 4.
    if (chapter == 1 && mission <= 3)
        return 2;
    return chapter == 3 ? 4 : 3;
}

// The names of level files: "missions/<c>_<m>.xml" and "missions/x-<name>.xml" (other
// files there, such as the terrain demo, are no missions).
bool IsLevelName(const std::string &f)
{
    // Nine is the length of "missions/". A '/' after it means a subfolder, which is rejected.
    if (!StartsWith(f, "missions/") || !EndsWith(f, ".xml") || f.find('/', 9) != std::string::npos)
        return false;
    // This strips the 9-character prefix and the 4-character ".xml". For example,
    // "missions/1_2.xml" (16 characters) gives "1_2". The two checks above guarantee at least 13
    // characters, so the length never goes negative.
    std::string base = f.substr(9, f.size() - 13);
    if (StartsWith(base, "x-"))
        return base.size() > 2;
    // The underscore may be neither first nor last, and only digits and underscores may appear. So
    // "1_2" passes, while "_2", "1_" and "12" fail.
    size_t cut = base.find('_');
    return cut != std::string::npos && cut > 0 && cut + 1 < base.size() &&
           base.find_first_not_of("0123456789_") == std::string::npos;
}

// What the level rules know of the game's data.
struct Data {
    // This stays null when entities.xml has no "entities" array. Every rule that tests
    // `data.entities` then skips its type lookups instead of reporting every type as unknown.
    DMArray *entities = nullptr;
    DMArray *tutorials = nullptr;
    // CheckMissions overwrites this with "max_troopers" from gameplay-global.xml when that file
    // has one. Each level may override it again in CheckGameplay.
    int global_max_troopers = 2;  // the default when no file sets it
};

// Returns null both when the entity table is missing and when the name is not in it.
DMNode *Type(const Data &data, const std::string &name)
{
    return data.entities ? data.entities->GetNode(name.c_str()) : nullptr;
}

// A type that never walks to the base: the roaming behaviours, and inert enemies.
bool Roams(const Data &data, const std::string &name)
{
    // A type roams if its "ai" is one of the three roaming behaviours, or if it is "Player"-driven
    // but belongs to the enemy group.
    DMNode *t = Type(data, name);
    std::string ai = Value(t, "ai");
    return ai == "HangAround" || ai == "HiveMind" || ai == "WaypointAttacker" ||
           (ai == "Player" && Value(t, "friend_group") == "ENEMIES");
}

// One level file, checked for the mode of its mission ("" when no mission names it).
struct Level {
    // `rel` is the resolved path. An empty `mode` makes every mode-dependent rule skip or pass.
    // `chapter` and `number` stay 0 for extras, unnamed files and misplaced ids, and that turns
    // off the squad and boss rules.
    std::string rel;
    std::string mode;
    std::string mission;  // "" when no mission names it
    int chapter = 0, number = 0;
};

// Reads the leading number of the key's text. The fallback is returned when the node is null or
// has no such key.
float Number(const DMNode *n, const char *key, float fallback)
{
    const char *v = n ? n->GetValue(key) : nullptr;
    return v ? (float)nTextLeadingDouble(v) : fallback;
}

// The placed outlines of a level's obstacles, in field units.
using Polygon = std::vector<std::pair<double, double>>;

// Each edge's "p0" point becomes one vertex. It is rotated by "angle" degrees, scaled, then moved
// to (x, y). For example, p0 (10, 0) with angle 90, scale 2 and position (100, 50) lands at (100,
// 70).
std::vector<Polygon> PlacedObstacles(const Tree &tree, DMDatabase *db)
{
    std::vector<Polygon> out;
    DMArray *obstacles = db->GetArray("obstacles");
    for (int i = 0; obstacles && i < obstacles->GetSize(); i++) {
        DMNode *o = obstacles->GetNode(i);
        std::string rel = tree.Resolve(Value(o, "obstacle"));
        // An obstacle whose outline does not resolve, or has no "edges" array, adds no polygon.
        // CheckEnvironment reports the bad name separately through CheckName.
        DMArray *edges = rel.empty() ? nullptr : Array(tree, rel, "edges");
        if (!edges)
            continue;
        double a = Number(o, "angle", 0) * M_PI / 180.0, c = cos(a), sn = sin(a);
        double scale = Number(o, "scale", 1), x = Number(o, "x", 0), y = Number(o, "y", 0);
        Polygon poly;
        for (int e = 0; e < edges->GetSize(); e++) {
            double px = Number(edges->GetNode(e), "p0x", 0), py = Number(edges->GetNode(e), "p0y", 0);
            poly.push_back({(px * c - py * sn) * scale + x, (px * sn + py * c) * scale + y});
        }
        out.push_back(poly);
    }
    return out;
}

// Whether (x, y) lies inside the polygon or within `margin` of its boundary.
bool NearPolygon(const Polygon &poly, double x, double y, double margin)
{
    // Combines an even-odd ray cast to the right of the point with the distance to each edge. It
    // returns true as soon as any edge is within the margin; otherwise it returns the parity
    // result.
    bool inside = false;
    size_t n = poly.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        double xi = poly[i].first, yi = poly[i].second, xj = poly[j].first, yj = poly[j].second;
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
        double dx = xj - xi, dy = yj - yi, len2 = dx * dx + dy * dy;
        // `t` projects the point onto the edge, clamped to 0..1, which gives the nearest point on
        // the segment. A zero-length edge falls back to its start point.
        double t = len2 > 0 ? std::max(0.0, std::min(1.0, ((x - xi) * dx + (y - yi) * dy) / len2)) : 0.0;
        if (hypot(x - (xi + t * dx), y - (yi + t * dy)) < margin)
            return true;
    }
    return inside;
}

// Enemies come in from every edge of the field: the obstacles must leave a way from
// each edge to the bunker for a creature of radius 10 (a flood over an 8-unit grid).
void CheckWayToBase(const Tree &tree, DMDatabase *db, DMNode *bunker, const Level &lv, Report *report)
{
    // A level without usable obstacle outlines cannot be walled off, so the grid is not built.
    std::vector<Polygon> polys = PlacedObstacles(tree, db);
    if (polys.empty())
        return;
    // The 1024 by 768 field becomes 128 by 96 cells. A cell is blocked when its centre lies inside
    // an outline or within 10 of an edge, which is the creature's radius.
    const int kCell = 8, cols = 1024 / kCell, rows = 768 / kCell;
    std::vector<char> blocked(cols * rows, 0), reached(cols * rows, 0);
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++)
            for (const Polygon &p : polys)
                if (NearPolygon(p, c * kCell + kCell / 2, r * kCell + kCell / 2, 10))
                    blocked[r * cols + c] = 1;
    // From the free cells around the bunker outwards.
    double bx = Number(bunker, "x", 0), by = Number(bunker, "y", 0);
    // The flood starts from every free cell whose centre is within 80 of the bunker. The vector
    // serves as a stack; visiting order does not matter, because only reachability is recorded.
    std::vector<int> todo;
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++)
            if (!blocked[r * cols + c] && hypot(c * kCell + kCell / 2 - bx, r * kCell + kCell / 2 - by) < 80) {
                reached[r * cols + c] = 1;
                todo.push_back(r * cols + c);
            }
    while (!todo.empty()) {
        int at = todo.back();
        todo.pop_back();
        // Converts the flat index back to row and column. For example, with 128 columns, index 383
        // is row 2, column 127.
        int r = at / cols, c = at % cols;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto &d : steps) {
            int nr = r + d[0], nc = c + d[1];
            // The bounds test comes first, so the flat index is never out of range. Cells are
            // marked when pushed, so none enters the stack twice.
            if (nr < 0 || nr >= rows || nc < 0 || nc >= cols || blocked[nr * cols + nc] || reached[nr * cols + nc])
                continue;
            reached[nr * cols + nc] = 1;
            todo.push_back(nr * cols + nc);
        }
    }
    // A side has a way in when at least one cell of its outer column or row was reached.
    const char *const sides[] = {"left", "right", "top", "bottom"};
    for (int side = 0; side < 4; side++) {
        bool way = false;
        int n = side < 2 ? rows : cols;
        for (int i = 0; i < n && !way; i++) {
            // The four cases are: left is column 0, right is column `cols - 1`, top is row 0, and
            // bottom is row `rows - 1`. For example, right side row 2 is 2*128+127 = 383.
            int cell = side == 0 ? i * cols : side == 1 ? i * cols + cols - 1 : side == 2 ? i : (rows - 1) * cols + i;
            way = reached[cell] != 0;
        }
        // At most one report per side, so a fully enclosed bunker gives four.
        if (!way)
            report->Add(lv.rel, Format("obstacles wall the bunker off from the %s edge", sides[side]));
    }
}

// The squad limit is always written first, even with no "gameplay" array. This way CheckSquad
// always compares against the global default or the level's override.
void CheckGameplay(DMDatabase *db, const Level &lv, const Data &data, int *max_troopers, Report *report)
{
    DMArray *g = db->GetArray("gameplay");
    *max_troopers = data.global_max_troopers;
    if (!g)
        return;
    // Only the key's presence is reported, whatever its value.
    if (g->GetNode("num_troopers_at_start"))
        report->Add(lv.rel, "sets \"num_troopers_at_start\" (list the squad in \"starting_troopers\")");
    // A level's own "max_troopers" replaces the global value for this level only.
    if (DMNode *n = g->GetNode("max_troopers"))
        *max_troopers = nTextLeadingInt(Value(n, "value").c_str());
    // The pacing rules below apply only to score modes. An unnamed file has an empty mode and
    // stops here.
    if (!IsScoreMode(lv.mode))
        return;
    // A missing key passes. Only a present value of 0 or less is reported.
    if (DMNode *n = g->GetNode("delay_between_waves"))
        if (Number(n, "value", 0) <= 0)
            report->Add(lv.rel, "has \"delay_between_waves\" 0 or less (a score mode needs a pause between waves)");
    if (DMNode *n = g->GetNode("reinforcement_wave_interval"))
        if (Number(n, "value", 0) < 1)
            report->Add(lv.rel, "has \"reinforcement_wave_interval\" below 1");
}

void CheckEnvironment(const Tree &tree, DMDatabase *db, const Level &lv, Report *report)
{
    DMArray *env = db->GetArray("environment");
    DMNode *bunker = env ? env->GetNode("bunker") : nullptr;
    // A "bunker" node without an "x" value counts as no bunker.
    bool has_base = bunker && bunker->GetValue("x");
    // Every mode except DEFEND_THE_FLAG and OPEN_AREA needs a base, LEVEL included. An empty mode
    // is exempt from the mismatch report but still gets the bunker's own checks.
    bool wants_base = lv.mode != "DEFEND_THE_FLAG" && lv.mode != "OPEN_AREA";
    if (!lv.mode.empty() && has_base != wants_base)
        report->Add(lv.rel, Format(wants_base ? "has no bunker (mode %s needs one)"
                                              : "has a bunker (mode %s plays without one)",
                                   lv.mode.c_str()));
    if (has_base) {
        float x = Number(bunker, "x", 0);
        if (x < 600 || x > 900)
            report->Add(lv.rel, Format("has its bunker at x %g (600 to 900: the posts fan out to its left)", x));
        std::string type = Value(bunker, "type");
        // An empty type is not checked. Any other word must be known to BaseKindOfWord.
        if (!type.empty() && !BaseKindOfWord(type.c_str()))
            report->Add(lv.rel, Format("has unknown bunker type '%s'", type.c_str()));
    }
    // Both keys are optional. When present, their "value" must name an existing file.
    for (const char *key : {"background", "bunker_background"})
        if (env && env->GetNode(key))
            tree.CheckName(report, lv.rel, Value(env->GetNode(key), "value"));
    DMArray *decals = db->GetArray("environment_decals");
    for (int i = 0; decals && i < decals->GetSize(); i++)
        tree.CheckName(report, lv.rel, Value(decals->GetNode(i), "bitmap"));
    DMArray *emitters = db->GetArray("environment_emitters");
    for (int i = 0; emitters && i < emitters->GetSize(); i++) {
        DMNode *e = emitters->GetNode(i);
        tree.CheckName(report, lv.rel, Value(e, "fx"));
        // The defaults are 0 for "presimulate" and 1 for "interval", so an emitter without either
        // key passes.
        float pre = Number(e, "presimulate", 0), interval = Number(e, "interval", 1);
        // Only the band above 0 up to 0.1 is reported. For example, 0.05 is reported, while 0 and
        // 0.2 pass.
        if (pre > 0 && pre <= 0.1f)
            report->Add(lv.rel, Format("emitter %d has \"presimulate\" %g (0, or above 0.1)", i + 1, pre));
        if (interval < 0.05f)
            report->Add(lv.rel, Format("emitter %d has \"interval\" %g (at least 0.05)", i + 1, interval));
    }
    // The way-in check needs the bunker's position, so it runs only with a base.
    if (has_base)
        CheckWayToBase(tree, db, bunker, lv, report);
    // Obstacles: the outline exists, and none sits on a trooper post.
    DMArray *obstacles = db->GetArray("obstacles");
    for (int i = 0; obstacles && i < obstacles->GetSize(); i++) {
        DMNode *o = obstacles->GetNode(i);
        // The outline name is checked in every mode. The post distance below needs a bunker.
        tree.CheckName(report, lv.rel, Value(o, "obstacle"));
        if (!has_base)
            continue;
        float ox = Number(o, "x", 0), oy = Number(o, "y", 0);
        // The five posts lie 140 from the bunker at angles -π + (k/3 - 0.5)·π/3, from -210° to
        // -130°, all on its left. For example, k = 3 gives -150°, which is about (bx - 121, by -
        // 70).
        for (int k = 0; k < 5; k++) {
            double a = -M_PI + (k / 3.0 - 0.5) * M_PI / 3;
            double px = Number(bunker, "x", 0) + 140 * cos(a), py = Number(bunker, "y", 0) + 140 * sin(a);
            if (hypot(ox - px, oy - py) < 80) {
                report->Add(lv.rel, Format("obstacle %d stands within 80 of trooper post %d", i + 1, k + 1));
                // Only the first close post is reported for each obstacle.
                break;
            }
        }
    }
}

void CheckEntities(const Tree &tree, DMDatabase *db, const Level &lv, const Data &data, Report *report)
{
    DMArray *ents = db->GetArray("entities");
    int tents = 0;
    for (int i = 0; ents && i < ents->GetSize(); i++) {
        DMNode *e = ents->GetNode(i);
        std::string type = Value(e, "type");
        // With no entity table, types cannot be checked and are not reported.
        if (data.entities && !Type(data, type))
            report->Add(lv.rel, Format("fixed entity %d has unknown type '%s'", i + 1, type.c_str()));
        if (e->GetValue("obstacle"))
            tree.CheckName(report, lv.rel, Value(e, "obstacle"));
        // A tent counts only with this exact type and exact outline path. A MedTent with any other
        // outline is not counted.
        if (type == "MedTent" && Value(e, "obstacle") == "terrain/obstacles/medtent.xml")
            tents++;
    }
    // Only DEFEND_THE_FLAG demands tents, and it needs exactly three.
    if (lv.mode == "DEFEND_THE_FLAG" && tents != 3)
        report->Add(lv.rel, Format("has %d MedTents with the outline \"terrain/obstacles/medtent.xml\" (3 to defend)",
                                   tents));
}

// Waypoints: ids 1 to 16 (id 0 ends the list), unique, and every parent chain ends at an
// id without a record.
void CheckWaypoints(DMDatabase *db, const Level &lv, Report *report)
{
    // A level without "ai_points" has no waypoint rules.
    DMArray *pts = db->GetArray("ai_points");
    if (!pts)
        return;
    int n = pts->GetSize();
    if (n > 16)
        report->Add(lv.rel, Format("has %d waypoints (at most 16)", n));
    std::map<int, int> parent;
    for (int i = 0; i < n; i++) {
        DMNode *p = pts->GetNode(i);
        int id = nTextLeadingInt(Value(p, "id").c_str());
        // Ids that are out of range or repeated are left out of the parent map. A repeated id
        // keeps the first record's parent.
        if (id < 1 || id > 16)
            report->Add(lv.rel, Format("waypoint %d has id %d (1 to 16; id 0 ends the list)", i + 1, id));
        else if (parent.count(id))
            report->Add(lv.rel, Format("waypoint id %d is used twice", id));
        else
            parent[id] = nTextLeadingInt(Value(p, "parent").c_str());
    }
    // At most 16 ids can be in the map, so a walk still going after 17 steps must have revisited
    // an id. For example, 1→2 and 2→1 loop until steps reaches 17. A chain ends at 0 or at any
    // parent without a record.
    for (const auto &start : parent) {
        int at = start.first, steps = 0;
        while (parent.count(at) && steps <= 16) {
            at = parent[at];
            steps++;
        }
        if (steps > 16) {
            report->Add(lv.rel, Format("the route from waypoint %d runs in a circle", start.first));
            // Only the first circle found, by lowest starting id, is reported.
            break;
        }
    }
}

void CheckSquad(DMDatabase *db, const Level &lv, const Data &data, int max_troopers, Report *report)
{
    DMArray *squad = db->GetArray("starting_troopers");
    // A missing "starting_troopers" array counts as an empty squad.
    int n = squad ? squad->GetSize() : 0;
    // The squad must fit both the hard cap of 5 and the level's limit. For example, 4 troopers
    // with a limit of 3 is reported.
    if (n > 5 || n > max_troopers)
        report->Add(lv.rel, Format("starts with %d troopers (at most 5 and the squad size %d)", n, max_troopers));
    for (int i = 0; i < n; i++) {
        std::string type = Value(squad->GetNode(i), "type");
        // Each member's type must have "ai" "Trooper". This is checked only when the entity table
        // loaded.
        if (data.entities && Value(Type(data, type), "ai") != "Trooper")
            report->Add(lv.rel, Format("starting trooper %d is '%s', which is no trooper type", i + 1, type.c_str()));
    }
    // Only chapter missions whose id matched their position get this rule. Both the count and the
    // limit must equal the chapter's squad. For example, MISSION1_2 with 2 troopers but
    // "max_troopers" 3 is reported.
    if (lv.chapter > 0) {
        int want = ChapterSquad(lv.chapter, lv.number);
        if (n != want || max_troopers != want)
            report->Add(lv.rel, Format("%s starts with %d troopers of a squad of %d (its squad is %d)",
                                       lv.mission.c_str(), n, max_troopers, want));
    }
}

void CheckWaves(DMDatabase *db, const Level &lv, const Data &data, Report *report)
{
    // Besides checking references, this sums a rough play time for LEVEL missions, counts waves,
    // and collects score-mode wave blocks.
    DMArray *waves = db->GetArray("waves");
    int starts = 0;
    double seconds = 0;
    bool boss = false;
    std::vector<std::pair<int, int>> blocks;  // score modes: (min_wave, max_wave) per block
    // Ids of the level's emitters, so that wave nodes switching them on or off can be checked.
    std::set<std::string> emitters;
    DMArray *env = db->GetArray("environment_emitters");
    for (int i = 0; env && i < env->GetSize(); i++)
        emitters.insert(Value(env->GetNode(i), "id"));
    for (int i = 0; waves && i < waves->GetSize(); i++) {
        DMNode *w = waves->GetNode(i);
        std::string type = Value(w, "type");
        // WAVE_START is found as a token among several words. The TUTORIAL, SPAWN and DELAY tests
        // below compare the whole "type" text.
        if (HasToken(type, "WAVE_START")) {
            starts++;
            seconds += 1.1;  // each wave's first spawn comes 1.1 s after its call
            // "min_wave" defaults to 1 and "max_wave" to 0. A 0 last wave means the block stays
            // open for all later waves.
            blocks.push_back({(int)Number(w, "min_wave", 1), (int)Number(w, "max_wave", 0)});
        }
        // A plain substring test of "flags", so BOSS_WAVE inside a longer flag also counts.
        if (Value(w, "flags").find("BOSS_WAVE") != std::string::npos)
            boss = true;
        if (type == "TUTORIAL") {
            std::string name = Value(w, "tutorial");
            if (data.tutorials && !data.tutorials->GetNode(name.c_str()))
                report->Add(lv.rel, Format("wave node %d shows unknown tutorial '%s'", i + 1, name.c_str()));
            std::string awaited = Value(w, "when_on_field");
            // The awaited type is checked only when the key is present and the entity table
            // loaded.
            if (w->GetValue("when_on_field") && data.entities && Value(Type(data, awaited), "friend_group") != "ENEMIES")
                report->Add(lv.rel, Format("wave node %d waits for '%s', which is no enemy type", i + 1,
                                           awaited.c_str()));
        }
        if (type == "SPAWN") {
            std::string spawn = Value(w, "spawn_type");
            DMNode *t = Type(data, spawn);
            // The else-if chain gives at most one report per spawn node: unknown first, then mine,
            // then non-enemy.
            if (data.entities && !t)
                report->Add(lv.rel, Format("wave node %d spawns unknown type '%s'", i + 1, spawn.c_str()));
            else if (data.entities && Value(t, "ai") == "Mine")
                report->Add(lv.rel, Format("wave node %d spawns '%s', a mine (a spawned mine has no blast; eggs "
                                           "come from \"EggLayer\")",
                                           i + 1, spawn.c_str()));
            else if (data.entities && Value(t, "friend_group") != "ENEMIES")
                report->Add(lv.rel, Format("wave node %d spawns '%s', which is no enemy", i + 1, spawn.c_str()));
            // A node adds its "spawn_delay" plus "num" times "interval", with at least one
            // creature. For example, num 4, interval 0.5 and spawn_delay 2 add 4 s. With
            // NEXT_WAVE_AT_THE_SAME_TIME only the 2 s are added.
            int num = std::max(1, (int)Number(w, "num", 1));
            seconds += Number(w, "spawn_delay", 0);
            if (Value(w, "flags").find("NEXT_WAVE_AT_THE_SAME_TIME") == std::string::npos)
                seconds += num * Number(w, "interval", 0.5f);
        }
        // On a DELAY node, the delay is truncated to whole seconds and floored at 0. On other
        // nodes it is added as is. For example, 2.7 adds 2 on a DELAY node and 2.7 on a SPAWN
        // node.
        if (type == "DELAY")
            seconds += std::max(0, (int)Number(w, "delay", 0));
        else if (w->GetValue("delay"))
            seconds += Number(w, "delay", 0);
        // Each switch must name an id from "environment_emitters".
        for (const char *key : {"enable_emitter", "disable_emitter"})
            if (w->GetValue(key) && !emitters.count(Value(w, key)))
                report->Add(lv.rel, Format("wave node %d switches unknown emitter '%s'", i + 1, Value(w, key).c_str()));
    }
    if (lv.mode == "LEVEL") {
        // The time and wave limits apply only to LEVEL missions. Score modes are limited by their
        // blocks instead.
        if (starts < 2 || starts > 8)
            report->Add(lv.rel, Format("has %d WAVE_START nodes (a LEVEL mission has 2 to 8 waves)", starts));
        if (seconds > 360)
            report->Add(lv.rel, Format("spawns and waits for %.0f game seconds (at most 360)", seconds));
        // Number 10 is each chapter's last mission. It is 0 for extras and unnamed files, so they
        // are never treated as boss missions.
        if (lv.number == 10 && !boss)
            report->Add(lv.rel, Format("%s is a boss mission without a BOSS_WAVE node", lv.mission.c_str()));
    }
    if (IsScoreMode(lv.mode)) {
        // Every wave number from 1 on has a block until a block without a last wave
        // covers all the rest.
        int open_from = 0;
        // `open_from` becomes the lowest first wave among open-ended blocks, at least 1. It stays
        // 0 when every block has a last wave.
        for (const auto &b : blocks)
            if (b.second == 0 && (open_from == 0 || b.first < open_from))
                open_from = std::max(1, b.first);
        if (open_from == 0)
            report->Add(lv.rel, "has no wave block without \"max_wave\" (the waves would run out)");
        // Every wave before the open block must lie in some block. For example, blocks (1,3) and
        // (5,open) leave wave 4 uncovered. Only the first gap is reported.
        for (int w = 1; w < open_from; w++) {
            bool covered = false;
            for (const auto &b : blocks)
                covered = covered || (b.first <= w && (b.second == 0 || w <= b.second));
            if (!covered) {
                report->Add(lv.rel, Format("has no wave block for wave %d", w));
                break;
            }
        }
    }
}

void CheckDrops(DMDatabase *db, const Level &lv, const Data &data, Report *report)
{
    DMArray *drops = db->GetArray("powerups");
    // Drop ids are checked only when the entity table loaded, and each must be a known type.
    for (int i = 0; drops && data.entities && i < drops->GetSize(); i++) {
        std::string id = Id(drops->GetNode(i));
        if (!Type(data, id))
            report->Add(lv.rel, Format("drops unknown pick-up '%s'", id.c_str()));
    }
    // Every score mode drops score pick-ups. COLLECTOR also drops the super weapon and health, so
    // the level's list must hold each of them.
    std::vector<const char *> wanted;
    if (IsScoreMode(lv.mode))
        wanted.push_back("PowerupScore");
    if (lv.mode == "COLLECTOR") {
        wanted.push_back("PowerupSuperWeapon");
        wanted.push_back("PowerupHealth");
    }
    for (const char *w : wanted)
        if (!drops || !drops->GetNode(w))
            report->Add(lv.rel, Format("mode %s drops '%s' but the level lists no such pick-up", lv.mode.c_str(), w));
}

void CheckRoamers(DMDatabase *db, const Level &lv, const Data &data, Report *report)
{
    // A linear scan of the five boosted ids. An unnamed file has an empty mission, matches none,
    // and is checked.
    bool boosted = false;
    for (const char *m : kBoostedMissions)
        boosted = boosted || lv.mission == m;
    if (boosted || !data.entities)
        return;
    // The set removes types that are both spawned and placed, and reports each roaming type once
    // in sorted order.
    std::set<std::string> roamers;
    DMArray *waves = db->GetArray("waves");
    for (int i = 0; waves && i < waves->GetSize(); i++)
        if (Value(waves->GetNode(i), "type") == "SPAWN" && Roams(data, Value(waves->GetNode(i), "spawn_type")))
            roamers.insert(Value(waves->GetNode(i), "spawn_type"));
    DMArray *ents = db->GetArray("entities");
    for (int i = 0; ents && i < ents->GetSize(); i++)
        if (Roams(data, Value(ents->GetNode(i), "type")))
            roamers.insert(Value(ents->GetNode(i), "type"));
    for (const std::string &r : roamers)
        report->Add(lv.rel, Format("holds '%s', which never comes to the base (only MISSION2_3, MISSION2_6, "
                                   "MISSION3_4, MISSION3_6 and MISSION3_10 may)",
                                   r.c_str()));
}

void CheckLevel(const Tree &tree, const Level &lv, const Data &data, Report *report)
{
    // An unreadable level file gets no rules at all.
    DMDatabase *db = Db(tree, lv.rel);
    if (!db)
        return;
    // CheckGameplay always overwrites this. It must run before CheckSquad, which reads it.
    int max_troopers = 0;
    CheckGameplay(db, lv, data, &max_troopers, report);
    CheckEnvironment(tree, db, lv, report);
    CheckEntities(tree, db, lv, data, report);
    CheckWaypoints(db, lv, report);
    CheckSquad(db, lv, data, max_troopers, report);
    CheckWaves(db, lv, data, report);
    CheckDrops(db, lv, data, report);
    CheckRoamers(db, lv, data, report);
    CheckLevelNumbers(db, lv.rel, report);
}

// The trooper type a class unlock names ("MINIGUN_TROOPER" gives "MinigunTrooper", by
// the game's class table); "" for any other id.
std::string ClassOfUnlock(const std::string &id)
{
    // A linear lookup in the game's class table by feature id.
    for (const TrooperClass &c : kTrooperClasses)
        if (id == c.feature)
            return c.type;
    return "";
}

// A notice of a new trooper class after a mission whose squad (or an earlier one's)
// already had that class tells the player what they have known since: each class
// shown as new is one no squad has fought with yet.
void CheckClassUnlocks(const Tree &tree, DMDatabase *missions, DMArray *shop, Report *report)
{
    // `emplace` keeps the first mission for a class, so the report names the earliest squad that
    // had it.
    std::map<std::string, std::string> fought;  // class -> the first mission that had it
    // The first three arrays are taken by position, in campaign order. Within a mission, its squad
    // is recorded before its unlocks are read, so announcing a class that the same mission already
    // fields is reported.
    for (int c = 0; c < 3; c++) {
        DMArray *a = missions->GetArray(c);
        for (int m = 0; a && m < a->GetSize(); m++) {
            DMNode *n = a->GetNode(m);
            std::string id = Id(n);
            // A mission whose level does not load adds no classes.
            DMDatabase *level = Db(tree, tree.Resolve(Value(n, "level")));
            DMArray *squad = level ? level->GetArray("starting_troopers") : nullptr;
            for (int i = 0; squad && i < squad->GetSize(); i++)
                fought.emplace(Value(squad->GetNode(i), "type"), id);
            for (const std::string &u : Tokens(Value(n, "unlocks"))) {
                std::string cls = ClassOfUnlock(u);
                DMNode *item = shop ? shop->GetNode(u.c_str()) : nullptr;
                // Only a known class unlock is reported, and only when its shop item has type "New
                // trooper class" and some squad already had that class.
                if (cls.empty() || !item || Value(item, "type") != "New trooper class" || !fought.count(cls))
                    continue;
                report->Add("missions.xml", Format("mission '%s' unlocks '%s' as a new trooper class, but '%s' has "
                                                   "been in the squad since '%s'",
                                                   id.c_str(), u.c_str(), cls.c_str(), fought[cls].c_str()));
            }
        }
    }
}

// The page of new features after a won mission ("FeatureUnlocked") has three slots: a
// fourth feature opened by the same win is granted and never told. A first win opens
// the ids of its mission's "unlocks" that no earlier mission opened, and every extra
// whose "unlock_stars" the campaign's sum of best ratings reaches at that win: the first
// win of the k-th mission lifts the sum by at most 5 stars to at most 5 k, so it can
// reach every extra of stars in one window (s - 5, s] with s <= 5 k (and, the very first
// win, the extras of no stars). A replay opens no mission unlocks, only such a window.
const int kUnlockPageSlots = 3;

void CheckUnlocksShown(DMDatabase *missions, Report *report)
{
    std::vector<std::pair<int, std::string>> extras;  // stars, id
    if (DMArray *x = missions->GetArray("EXTRAS"))
        for (int i = 0; i < x->GetSize(); i++)
            extras.emplace_back(nTextLeadingInt(Value(x->GetNode(i), "unlock_stars").c_str()), Id(x->GetNode(i)));
    std::set<std::string> opened;
    // `k` numbers chapter missions across all three chapters, starting at 1.
    int k = 0;
    for (int c = 0; c < 3; c++) {
        DMArray *a = missions->GetArray(c);
        for (int m = 0; a && m < a->GetSize(); m++) {
            DMNode *n = a->GetNode(m);
            k++;
            std::vector<std::string> opens;
            // Only ids not opened by any earlier mission count for this win. This gives set
            // insertion order along the campaign.
            for (const std::string &u : Tokens(Value(n, "unlocks")))
                if (opened.insert(u).second)
                    opens.push_back(u);
            // The fullest window of extras this win can reach.
            std::vector<std::string> most;
            // Tries every reachable sum s from 0 to 5k and keeps the first largest window (s - 5,
            // s]. For example, with k = 2 and extras at 3, 6 and 8 stars, s = 6 gives {3, 6}; no
            // window holds all three.
            for (int sum = 0; sum <= 5 * k; sum++) {
                std::vector<std::string> reached;
                for (const auto &x : extras)
                    if (x.first <= 0 ? k == 1 : x.first > sum - 5 && x.first <= sum)
                        reached.push_back(x.second);
                if (reached.size() > most.size())
                    most = reached;
            }
            // For example, 2 fresh unlocks plus 2 extras need 4 slots, so the mission is reported.
            // Three or fewer fit.
            if (opens.size() + most.size() <= (size_t)kUnlockPageSlots)
                continue;
            std::string all;
            for (const std::string &u : opens)
                all += (all.empty() ? "" : ", ") + u;
            for (const std::string &x : most)
                all += (all.empty() ? "" : ", ") + x + " (stars)";
            report->Add("missions.xml", Format("the first win of '%s' can open %d features at once (%s), but the page "
                                               "of new features shows %d: the rest would be granted and never told",
                                               Id(n).c_str(), (int)(opens.size() + most.size()), all.c_str(),
                                               kUnlockPageSlots));
        }
    }
}

}  // namespace

void CheckMissions(const Tree &tree, const std::vector<std::string> &categories, Report *report)
{
    const char rel[] = "missions.xml";
    Data data;
    // Missing files leave these null. The rules that depend on them then skip their checks rather
    // than report.
    data.entities = Array(tree, "entities.xml", "entities");
    data.tutorials = Array(tree, "texts.xml", "tutorial");
    if (DMArray *g = Array(tree, "gameplay-global.xml", "gameplay"))
        if (DMNode *n = g->GetNode("max_troopers"))
            data.global_max_troopers = nTextLeadingInt(Value(n, "value").c_str());
    DMArray *shop = Array(tree, "shop.xml", "Upgrades");
    DMDatabase *ranks = Db(tree, "ranks.xml");

    std::vector<Level> levels;
    std::set<std::string> named;
    DMDatabase *db = Db(tree, rel);
    const char *const order[] = {"CHAPTER1", "CHAPTER2", "CHAPTER3", "EXTRAS"};
    // The first pass checks the arrays by position, so misordered or misnamed arrays are reported
    // even when the lookups by name below still find them.
    for (int i = 0; db && i < 4; i++) {
        DMArray *at = db->GetArray(i);
        if (!at || !at->id || std::string(at->id) != order[i])
            report->Add(rel, Format("array %d is '%s' (the arrays are CHAPTER1, CHAPTER2, CHAPTER3, EXTRAS in order)",
                                    i + 1, at && at->id ? at->id : ""));
    }
    for (int c = 1; db && c <= 4; c++) {
        bool extra = c == 4;
        const char *name = order[c - 1];
        DMArray *a = db->GetArray(name);
        // Chapters need 10 missions and EXTRAS needs 6. A wrong count is reported, but the nodes
        // that are present are still checked.
        int want = extra ? 6 : 10;
        if (!a || a->GetSize() != want) {
            report->Add(rel, Format("array '%s' needs %d missions", name, want));
            if (!a)
                continue;
        }
        for (int m = 1; m <= a->GetSize(); m++) {
            DMNode *n = a->GetNode(m - 1);
            std::string id = Id(n), mode = Value(n, "mode"), level = Value(n, "level");
            // A chapter mission's id must match its position, for example the 3rd of CHAPTER2 must
            // be MISSION2_3.
            if (!extra && id != Format("MISSION%d_%d", c, m))
                report->Add(rel, Format("mission %d of '%s' is '%s' (MISSION%d_%d)", m, name, id.c_str(), c, m));
            if (!extra && mode != "LEVEL")
                report->Add(rel, Format("chapter mission '%s' has mode '%s' (only LEVEL missions write progress)",
                                        id.c_str(), mode.c_str()));
            if (extra && !IsScoreMode(mode))
                report->Add(rel, Format("extra '%s' has mode '%s' (a score mode)", id.c_str(), mode.c_str()));
            if (level.empty())
                report->Add(rel, Format("mission '%s' names no level", id.c_str()));
            else if (tree.CheckName(report, rel, level) && named.insert(id).second) {
                Level lv;
                lv.rel = tree.Resolve(level);
                lv.mode = mode;
                lv.mission = id;
                // Chapter and number are set only when the id matches the position. A misplaced
                // mission's level gets the mode rules but not the squad or boss rules.
                if (!extra && id == Format("MISSION%d_%d", c, m)) {
                    lv.chapter = c;
                    lv.number = m;
                }
                levels.push_back(lv);
            }
            for (const char *key : {"name", "desc", "pic"})
                if (Value(n, key).empty())
                    report->Add(rel, Format("mission '%s' has no \"%s\"", id.c_str(), key));
            // Chapter missions only check their unlocks, then skip the extra-only rules below
            // through `continue`.
            if (!extra) {
                std::vector<std::string> unlocks = Tokens(Value(n, "unlocks"));
                for (const std::string &u : unlocks)
                    if (shop && !shop->GetNode(u.c_str()))
                        report->Add(rel, Format("mission '%s' unlocks '%s', which has no shop node", id.c_str(),
                                                u.c_str()));
                if (m == 10 && unlocks.empty())
                    report->Add(rel, Format("boss mission '%s' unlocks nothing (its first win would skip the "
                                            "chapter screen)",
                                            id.c_str()));
                continue;
            }
            // A value of 0 or less counts as missing. It would never need stars to unlock.
            if (nTextLeadingInt(Value(n, "unlock_stars").c_str()) <= 0)
                report->Add(rel, Format("extra '%s' has no \"unlock_stars\"", id.c_str()));
            if (shop && !shop->GetNode(id.c_str()))
                report->Add(rel, Format("extra '%s' has no shop node", id.c_str()));
            // An empty category list skips this rule instead of reporting every extra.
            if (!categories.empty() && std::find(categories.begin(), categories.end(), id) == categories.end())
                report->Add(rel, Format("extra '%s' has no leaderboard category", id.c_str()));
            // Ranks arrays are named by the lowercased extra id, for example "ranks_" followed by
            // the lowered id.
            std::string ranks_id = "ranks_" + Lower(id);
            if (ranks && !ranks->GetArray(ranks_id.c_str()))
                report->Add(rel, Format("extra '%s' has no array '%s' in ranks.xml", id.c_str(), ranks_id.c_str()));
        }
    }
    // These cross-mission rules read missions.xml's arrays directly, so they need the catalogue to
    // load.
    if (db) {
        CheckClassUnlocks(tree, db, shop, report);
        CheckUnlocksShown(db, report);
    }
    std::set<std::string> checked;
    // The key joins path and mission with a newline. One file named by two missions is checked
    // once per mission, each time with that mission's mode.
    for (const Level &lv : levels)
        if (checked.insert(lv.rel + "\n" + lv.mission).second)
            CheckLevel(tree, lv, data, report);
    // Level files no mission names: the rules that need no mode.
    std::set<std::string> files;
    // The set holds every named path, so a file named by any mission is not checked again as
    // unnamed.
    for (const Level &lv : levels)
        files.insert(lv.rel);
    for (const std::string &f : tree.Files())
        if (IsLevelName(f) && !files.count(f)) {
            // The file is checked with an empty mode and mission and chapter 0, so only the
            // mode-free rules and the roaming-enemy rule report.
            Level lv;
            lv.rel = f;
            CheckLevel(tree, lv, data, report);
        }
}

}  // namespace contentcheck
