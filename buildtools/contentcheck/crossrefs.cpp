// Cross references between the data files, each checked when its files are present:
// settings, tutorials, the timeline, achievements, ranks and leaderboards, spawn groups,
// missions, levels and obstacle outlines (the battle data: battledata.cpp).
#include "contentcheck.h"
#include "ntextnumber.h"
#include "dbread.h"
#include "uitables.h"

#include "app/services/dataman.h"
#include "game/tip-moments.h"

#include <ctype.h>
#include <math.h>
#include <stdlib.h>

#include <algorithm>

namespace contentcheck {

namespace {

// Reports only when prog.xml loads but lacks the value. A missing file gives no report.
void CheckProg(const Tree &tree, Report *report)
{
    DMDatabase *db = Db(tree, "prog.xml");
    if (db && !db->GetValue("PARAMETERS", "APPLICATION", "reference_resolution"))
        report->Add("prog.xml", "PARAMETERS/APPLICATION has no \"reference_resolution\" (banners would sit at 0, 0)");
}

// The features the battle opens by itself as the campaign goes on (not sold in the
// shop), which a tip may need as it needs shop items.
const char *const kProgressFeatures[] = {"TACTICAL_MODE", "PRIMARY_TARGET"};

// std::find compares each list entry with the std::string by text.
bool ProgressFeature(const std::string &id)
{
    return std::find(std::begin(kProgressFeatures), std::end(kProgressFeatures), id) != std::end(kProgressFeatures);
}

// The moments of a battle the game knows a tip may wait for ("shows_when").
bool TipMoment(const std::string &name)
{
    // Searches kTipMomentNames from game/tip-moments.h, so the moments accepted are those of the
    // game's own list.
    return std::find(std::begin(kTipMomentNames), std::end(kTipMomentNames), name) != std::end(kTipMomentNames);
}

// Both files are optional. Without the tutorial array the loop does not run. Without the shop
// array only the "needs" lookup is skipped, and the other tutorial rules still run.
void CheckTexts(const Tree &tree, Report *report)
{
    DMDatabase *db = Db(tree, "texts.xml");
    DMArray *a = db ? db->GetArray("tutorial") : nullptr;
    DMDatabase *shop = Db(tree, "shop.xml");
    DMArray *items = shop ? shop->GetArray("Upgrades") : nullptr;
    for (int i = 0; a && i < a->GetSize(); i++) {
        DMNode *n = a->GetNode(i);
        // A node with a null id is named by an empty string in the messages.
        std::string id = n->id ? n->id : "";
        if (!n->GetValue("flags"))
            report->Add("texts.xml", Format("tutorial '%s' has no \"flags\" (it would keep the pause of the one "
                                            "before it)",
                                            id.c_str()));
        // A tip waits for the shop items and features it needs; its stand-in is another tip.
        for (const std::string &need : Tokens(Value(n, "needs")))
            if (items && !items->GetNode(need.c_str()) && !ProgressFeature(need))
                report->Add("texts.xml", Format("tutorial '%s' needs unknown shop item or feature '%s'", id.c_str(),
                                                need.c_str()));
        // Each token of "shows_when" must be a known moment. This rule does not depend on
        // shop.xml.
        for (const std::string &moment : Tokens(Value(n, "shows_when")))
            if (!TipMoment(moment))
                report->Add("texts.xml", Format("tutorial '%s' shows when unknown moment '%s'", id.c_str(),
                                                moment.c_str()));
        std::string instead = Value(n, "instead");
        if (!instead.empty() && (instead == id || !a->GetNode(instead.c_str())))
            report->Add("texts.xml", Format("tutorial '%s' has unknown tip '%s' instead", id.c_str(), instead.c_str()));
    }
}

// facts supplies the screens that scripts define, which count as known alongside the UI tables.
void CheckTimeline(const Tree &tree, const Facts &facts, Report *report)
{
    DMDatabase *db = Db(tree, "timeline.xml");
    if (!db)
        return;
    DMArray *a = db->GetArray("timeline");
    if (!a) {
        report->Add("timeline.xml", "has no array \"timeline\"");
        return;
    }
    for (int i = 0; i < a->GetSize(); i++) {
        DMNode *n = a->GetNode(i);
        std::string id = n->id ? n->id : "", type = Value(n, "type");
        // Any type other than MENU or JUMP is reported, and the event's other rules still run.
        if (type != "MENU" && type != "JUMP")
            report->Add("timeline.xml", Format("event '%s' has type '%s' (MENU or JUMP)", id.c_str(), type.c_str()));
        // The jump target is looked up among the events of the same array.
        if (type == "JUMP" && !a->GetNode(Value(n, "event").c_str()))
            report->Add("timeline.xml", Format("event '%s' jumps to unknown event '%s'", id.c_str(),
                                               Value(n, "event").c_str()));
        // s is a copy, so a leading '&' can be stripped before the lookup: "&X" is checked as "X".
        for (std::string s : Tokens(Value(n, "screens"))) {
            if (!s.empty() && s[0] == '&')
                s.erase(0, 1);
            // A screen passes if the UI tables know it or a script defines it.
            if (!KnownScreen(s) && !facts.scripted_screens.count(s))
                report->Add("timeline.xml", Format("event '%s' names unknown screen '%s'", id.c_str(), s.c_str()));
        }
    }
}

// The 16 achievement ids. achievements.xml must match this list both ways.
const char *const kAchievements[] = {
    "they_just_keep_coming", "xenocide", "chemical_warfare", "pyromaniac", "boomaniac", "well_supplied",
    "tactical_retreat", "not_a_scratch", "supreme_commander", "worm_slayer", "egg_stomper", "jaw_breaker",
    "flawless", "like_no_tomorrow", "general", "medal_of_valor"};

void CheckAchievements(const Tree &tree, Report *report)
{
    const char rel[] = "achievements/achievements.xml";
    DMDatabase *db = Db(tree, rel);
    if (!db)
        return;
    DMArray *a = db->GetArray("ACHIEVEMENTS");
    if (!a) {
        report->Add(rel, "has no array \"ACHIEVEMENTS\"");
        return;
    }
    // There are two passes: each listed id must be in the file, and each id in the file must be
    // listed.
    for (const char *id : kAchievements)
        if (!a->GetNode(id))
            report->Add(rel, Format("has no achievement '%s'", id));
    // A null node id is compared as an empty string, which never matches the list, so such a node
    // is reported as unknown.
    for (int i = 0; i < a->GetSize(); i++) {
        std::string id = a->GetNode(i)->id ? a->GetNode(i)->id : "";
        bool known = false;
        for (const char *k : kAchievements)
            known = known || id == k;
        if (!known)
            report->Add(rel, Format("unknown achievement '%s'", id.c_str()));
    }
}

// Leaderboard categories in file order.
std::vector<std::string> Categories(const Tree &tree, Report *report)
{
    // A missing file returns an empty list without a report. A present file whose array is missing
    // or empty is reported below. The list drives the rank arrays in CheckRanks and the missions
    // check.
    const char rel[] = "leaderboards/leaderboards.xml";
    std::vector<std::string> out;
    DMDatabase *db = Db(tree, rel);
    if (!db)
        return out;
    DMArray *a = db->GetArray("CATEGORIES");
    for (int i = 0; a && i < a->GetSize(); i++)
        out.push_back(a->GetNode(i)->id ? a->GetNode(i)->id : "");
    // The first category in file order must be CAMPAIGN.
    if (out.empty() || out[0] != "CAMPAIGN")
        report->Add(rel, "array \"CATEGORIES\" does not start with CAMPAIGN (the default category)");
    return out;
}

void CheckRanks(const Tree &tree, const std::vector<std::string> &categories, Report *report)
{
    DMDatabase *db = Db(tree, "ranks.xml");
    if (!db)
        return;
    // Counts the nodes that carry "text". A missing array counts 0, which is then reported.
    DMArray *texts = db->GetArray("game_over_texts");
    int with_text = 0;
    for (int i = 0; texts && i < texts->GetSize(); i++)
        with_text += texts->GetNode(i)->GetValue("text") != nullptr;
    if (with_text < 6)
        report->Add("ranks.xml", Format("\"game_over_texts\" has %d nodes with \"text\" (at least 6)", with_text));
    for (const std::string &c : categories) {
        // There is one rank array per leaderboard category, named "ranks_" followed by Lower of
        // the category.
        std::string id = "ranks_" + Lower(c);
        DMArray *a = db->GetArray(id.c_str());
        // Each array needs exactly 6 nodes. An array of another size is reported once and its
        // ranks are not examined.
        if (!a || a->GetSize() != 6) {
            report->Add("ranks.xml", Format("array '%s' needs 6 ranks", id.c_str()));
            continue;
        }
        for (int i = 0; i < 6; i++) {
            DMNode *n = a->GetNode(i);
            // The limits are read with nTextLeadingDouble, and each must strictly exceed the one
            // before. For example, limits of 100 then 100 are reported at the second rank. The
            // first rank is checked only for the presence of both keys.
            if (!n->GetValue("name") || !n->GetValue("score_limit"))
                report->Add("ranks.xml", Format("rank %d of '%s' needs \"name\" and \"score_limit\"", i + 1, id.c_str()));
            else if (i > 0 && nTextLeadingDouble(Value(n, "score_limit").c_str()) <= nTextLeadingDouble(Value(a->GetNode(i - 1), "score_limit").c_str()))
                report->Add("ranks.xml", Format("rank %d of '%s' does not rise in \"score_limit\"", i + 1, id.c_str()));
        }
    }
}

void CheckSpawns(const Tree &tree, Report *report)
{
    // Each file's size limit is checked when that file loads. Group names are checked only when
    // both arrays loaded.
    DMDatabase *groups = Db(tree, "spawn-groups.xml"), *events = Db(tree, "spawn-events.xml");
    DMArray *g = groups ? groups->GetArray("groups") : nullptr;
    if (g && g->GetSize() > 64)
        report->Add("spawn-groups.xml", Format("has %d groups (at most 64)", g->GetSize()));
    DMArray *e = events ? events->GetArray("events") : nullptr;
    if (e && e->GetSize() > 128)
        report->Add("spawn-events.xml", Format("has %d events (at most 128)", e->GetSize()));
    // Events are numbered from 1 in the messages, and the lookup is by the "group" text.
    for (int i = 0; e && g && i < e->GetSize(); i++) {
        std::string group = Value(e->GetNode(i), "group");
        if (!g->GetNode(group.c_str()))
            report->Add("spawn-events.xml", Format("event %d names unknown group '%s'", i + 1, group.c_str()));
    }
}

// Outlines: clockwise on screen (y down), closed, convex, at most 32 edges, none shorter
// than 1, inside the bitmap.
void CheckOutline(const Tree &tree, const Facts &facts, const std::string &rel, Report *report)
{
    // CheckCrossReferences calls this for each XML file under terrain/obstacles/.
    DMDatabase *db = Db(tree, rel);
    DMArray *info = db ? db->GetArray("info") : nullptr;
    DMArray *edges = db ? db->GetArray("edges") : nullptr;
    if (!info || !edges) {
        report->Add(rel, "needs the arrays \"info\" and \"edges\"");
        return;
    }
    // The bitmap name is the "value" of the info node whose id is "bitmap".
    std::string bitmap = Value(info->GetNode("bitmap"), "value");
    int n = edges->GetSize();
    // An edge count outside 3 to 32 is reported, but the checks go on unless there are no edges. A
    // 2-edge outline still gets the closure and length checks.
    if (n < 3 || n > 32) {
        report->Add(rel, Format("has %d edges (3 to 32)", n));
        if (n < 1)
            return;
    }
    std::vector<double> x0(n), y0(n), x1(n), y1(n);
    for (int i = 0; i < n; i++) {
        DMNode *e = edges->GetNode(i);
        x0[i] = nTextLeadingDouble(Value(e, "p0x").c_str());
        y0[i] = nTextLeadingDouble(Value(e, "p0y").c_str());
        x1[i] = nTextLeadingDouble(Value(e, "p1x").c_str());
        y1[i] = nTextLeadingDouble(Value(e, "p1y").c_str());
    }
    // Each edge must end exactly where the next begins, with the last edge wrapping to the first.
    // Only the first gap is reported.
    bool closed = true;
    for (int i = 0; i < n; i++) {
        int next = (i + 1) % n;
        if (x1[i] != x0[next] || y1[i] != y0[next]) {
            report->Add(rel, Format("is open: edge %d ends at (%g, %g) but edge %d starts at (%g, %g)", i + 1, x1[i],
                                    y1[i], next + 1, x0[next], y0[next]));
            closed = false;
            break;
        }
    }
    // This runs on open outlines too. For example, an edge from (0, 0) to (0.6, 0.6) has length
    // about 0.85 and is reported.
    for (int i = 0; i < n; i++)
        if (hypot(x1[i] - x0[i], y1[i] - y0[i]) < 1)
            report->Add(rel, Format("edge %d is shorter than 1", i + 1));
    // The area and convexity tests need a closed loop.
    if (!closed)
        return;
    double area = 0;
    int sign = 0;
    bool convex = true;
    for (int i = 0; i < n; i++) {
        int j = (i + 1) % n;
        // This shoelace sum over start points is twice the signed area. With y down, the square
        // (0,0), (1,0), (1,1), (0,1) runs clockwise on screen and sums to 0 + 1 + 1 + 0 = 2, which
        // is positive and passes.
        area += x0[i] * y0[j] - x0[j] * y0[i];
        // The cross product of each edge with the next gives the turn direction. Every non-zero
        // turn must share one sign for a convex outline; a zero turn, from collinear edges, does
        // not count.
        double cross = (x1[i] - x0[i]) * (y1[j] - y0[j]) - (y1[i] - y0[i]) * (x1[j] - x0[j]);
        int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s && sign && s != sign)
            convex = false;
        if (s)
            sign = s;
    }
    if (area < 0)
        report->Add(rel, "is counter-clockwise on screen (outlines run clockwise)");
    if (!convex)
        report->Add(rel, "is not convex");
    // Vertices are measured from the bitmap's centre with half a pixel of slack. For example, a 64
    // x 32 bitmap allows |x| up to 32.5 and |y| up to 16.5. Only the first vertex outside is
    // reported, and an image with no known size skips the test.
    auto size = facts.image_sizes.find(tree.Resolve(bitmap));
    if (size != facts.image_sizes.end())
        for (int i = 0; i < n; i++)
            if (fabs(x0[i]) > size->second.first / 2.0 + 0.5 || fabs(y0[i]) > size->second.second / 2.0 + 0.5) {
                report->Add(rel, Format("vertex (%g, %g) lies outside the %d x %d bitmap", x0[i], y0[i],
                                        size->second.first, size->second.second));
                break;
            }
}

}  // namespace

// Categories must run before CheckRanks and CheckMissions, which take its list. The other checks
// read only the tree and the facts.
void CheckCrossReferences(const Tree &tree, const Facts &facts, Report *report)
{
    CheckProg(tree, report);
    CheckTexts(tree, report);
    CheckTimeline(tree, facts, report);
    CheckAchievements(tree, report);
    std::vector<std::string> categories = Categories(tree, report);
    CheckRanks(tree, categories, report);
    CheckSpawns(tree, report);
    CheckBattleData(tree, report);
    CheckDataNumbers(tree, report);
    CheckMissions(tree, categories, report);
    for (const std::string &rel : tree.Files())
        if (StartsWith(rel, "terrain/obstacles/") && EndsWith(rel, ".xml"))
            CheckOutline(tree, facts, rel, report);
}

}  // namespace contentcheck
