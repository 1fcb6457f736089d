// Every game mode's battles bear their enemies by the same rule: a creature comes into
// play with its type's speed, whatever the mode that spawns it (its hit points grow with
// the waves, its speed does not). The
// missions are taken from the shipped "missions.xml", each in the mode it names, so that
// a mode added there is played here too; each is played on the shipped data for its
// first minute of waves and every enemy is looked at in the frame it is first seen.
// The shipped rules as their data gives them, generated over the shipped files: every
// enemy type of "entities.xml", in a mission of every chapter of "missions.xml", is born
// with the hit points its node gives and takes the damage dealt to it, no more and no
// less (the shop's prices: test_battle_layout.cpp, as drawn on the shelf).
#include "tests/game/battle_driver.h"

#include "app/services/dataman.h"
#include "game/controls.h"
#include "game/entities/entity-types.h"
#include "game/entities/entity.h"
#include "game/entities/stock.h"
#include "game/gamestate.h"
#include "game/scape.h"
#include "game/spawn-manager.h"

#include <gtest/gtest.h>
#include <strings.h>

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char *const kShippedParts[] = {"entities.xml", "weapons.xml", "powerups.xml", "shop.xml", "texts.xml",
                                     "gameplay-global.xml", "fxs", "data-sfx-WAV_22050_MONO", "blood",
                                     "game-ui", "troopers", "chapter-1", "chapter-2", "chapter-3", "bunker",
                                     "projectiles", "powerups", "terrain", "spawn-groups.xml",
                                     "spawn-events.xml"};

std::string ReadText(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Mission {
    std::string id;
    std::string chapter;
    std::string mode;  // the word missions.xml gives
    std::string level;
};

// Every mission of the shipped list, with the chapter array it stands in.
std::vector<Mission> ShippedMissions()
{
    std::vector<Mission> out;
    std::string text = ReadText(std::string(ORVEX_PROGRAM_DIR) + "/missions.xml");
    std::regex array_re("<array id=\"([^\"]+)\"");
    std::regex node_re("<node ([^>]*)>");
    std::regex attr_re("(\\w+)=\"([^\"]*)\"");
    std::string chapter;
    size_t at = 0;
    while (at < text.size()) {
        size_t next = text.find('<', at);
        if (next == std::string::npos)
            break;
        size_t end = text.find('>', next);
        if (end == std::string::npos)
            break;
        std::string tag = text.substr(next, end - next + 1);
        std::smatch m;
        if (std::regex_search(tag, m, array_re)) {
            chapter = m[1];
        } else if (std::regex_match(tag, m, node_re)) {
            Mission mission;
            mission.chapter = chapter;
            std::string attrs = m[1];
            for (std::sregex_iterator it(attrs.begin(), attrs.end(), attr_re), last; it != last; ++it) {
                std::string key = (*it)[1], value = (*it)[2];
                if (key == "id")
                    mission.id = value;
                else if (key == "mode")
                    mission.mode = value;
                else if (key == "level")
                    mission.level = value;
            }
            if (!mission.id.empty() && !mission.level.empty())
                out.push_back(mission);
        }
        at = end + 1;
    }
    return out;
}

// The game mode of a missions.xml word, as the loader reads it (LEVEL when missing).
int ModeOfWord(const std::string &word)
{
    static const std::map<std::string, int> kModes = {
        {"LEVEL", GAME_MODE_LEVEL},       {"SURVIVAL", GAME_MODE_SURVIVAL},
        {"COLLECTOR", GAME_MODE_COLLECTOR}, {"INCOMING", GAME_MODE_INCOMING},
        {"DEFEND_THE_FLAG", GAME_MODE_DEFEND_THE_FLAG}, {"OPEN_AREA", GAME_MODE_OPEN_AREA},
    };
    if (word.empty())
        return GAME_MODE_LEVEL;
    for (const auto &m : kModes)
        if (strcasecmp(m.first.c_str(), word.c_str()) == 0)
            return m.second;
    return -1;
}

class BattleBirths : public battletest::BattleTest {
protected:
    // Sets up the mission's level in its mode on a fresh world and profile.
    void StartMission(const Mission &mission)
    {
        std::string level = ReadText(std::string(ORVEX_PROGRAM_DIR) + "/" + mission.level);
        ASSERT_FALSE(level.empty()) << mission.level;
        int mode = ModeOfWord(mission.mode);
        ASSERT_GE(mode, 0) << "an unknown mode word '" << mission.mode << "'";
        MakeWorld();
        FreshProfileWithEveryTutorialSeen();
        controls.Init(CONTROLS_TOUCH_COMMANDS);
        controls.Reset();
        StartLevel(mode, level, mission.id.c_str(), mission.chapter.c_str());
    }
};

// The first mission of every array of the shipped list: one of each chapter (and of
// the extra missions).
std::vector<Mission> FirstOfEachChapter(const std::vector<Mission> &missions)
{
    std::vector<Mission> out;
    std::set<std::string> seen;
    for (const Mission &m : missions)
        if (seen.insert(m.chapter).second)
            out.push_back(m);
    return out;
}

// A number of a shipped data node as the test reads it (a whole decimal text).
double NodeNumber(DMNode *node, const char *key)
{
    const char *text = node ? node->GetValue(key) : nullptr;
    return text ? strtod(text, nullptr) : 0.0;
}

// What one mission's first minute showed.
struct Births {
    int looked_at = 0;                // enemies seen unhurt in their first frame
    std::vector<std::string> faults;  // each enemy born off its type's values
};

}  // namespace

TEST_F(BattleBirths, EveryModeBearsItsEnemiesWithTheirTypesSpeed)
{
    std::vector<Mission> missions = ShippedMissions();
    ASSERT_GE(missions.size(), 30u) << "missions.xml was not read";
    ASSERT_NO_FATAL_FAILURE(
        StartOnShippedData(ORVEX_PROGRAM_DIR, kShippedParts, sizeof kShippedParts / sizeof *kShippedParts));
    MakeShippedBattleScreens();

    std::map<std::string, int> looked_at_by_mode;
    for (const Mission &mission : missions) {
        SCOPED_TRACE(mission.id + " (" + (mission.mode.empty() ? "LEVEL" : mission.mode) + ")");
        int mode = ModeOfWord(mission.mode);
        ASSERT_GE(mode, 0) << "an unknown mode word '" << mission.mode << "'";
        std::string level = ReadText(std::string(ORVEX_PROGRAM_DIR) + "/" + mission.level);
        ASSERT_FALSE(level.empty()) << mission.level;

        MakeWorld();
        FreshProfileWithEveryTutorialSeen();
        controls.Init(CONTROLS_TOUCH_COMMANDS);
        controls.Reset();
        StartLevel(mode, level, mission.id.c_str(), mission.chapter.c_str());

        Births births;
        std::set<const Entity *> alive;  // the enemy records alive after the last frame
        const float dt = 1.0f / 20.0f;
        for (int frame = 0; frame < 60 * 20 && !game.lost && !game.won; frame++) {
            battletest::BattleFrame(dt, false);
            std::set<const Entity *> now;
            for (int i = 0; i < world->stock->num_entities; i++) {
                const Entity *e = &world->stock->entities[i];
                if (!e->type || !e->IsAlive() || e->friend_group != Entity::ENEMIES ||
                    !(e->flags & Entity::NORMAL))
                    continue;
                now.insert(e);
                if (alive.count(e))
                    continue;
                // A hit in its first frame slows it and takes hit points: only the unhurt
                // are held to the type's values.
                if (e->hit_points < e->max_hit_points)
                    continue;
                births.looked_at++;
                const EntityType *type = e->type;
                if (e->speed != type->top_speed) {
                    std::ostringstream fault;
                    fault << type->name << ": speed " << e->speed << " (its type's " << type->top_speed << ")";
                    births.faults.push_back(fault.str());
                }
            }
            alive.swap(now);
        }
        looked_at_by_mode[mission.mode.empty() ? "LEVEL" : mission.mode] += births.looked_at;
        EXPECT_TRUE(births.faults.empty()) << births.faults.size() << " enemies born off their type, the first "
                                           << births.faults.front();
        ForgetBattle();
    }
    // Every mode the list names was played with enemies to look at.
    for (const auto &mode : looked_at_by_mode)
        EXPECT_GE(mode.second, 10) << "mode " << mode.first << " bore too few enemies to judge";
}

TEST_F(BattleBirths, EveryEnemyTypeTakesTheDamageItsDataGivesInEveryChapter)
{
    std::vector<Mission> chapters = FirstOfEachChapter(ShippedMissions());
    ASSERT_GE(chapters.size(), 3u) << "missions.xml was not read";
    ASSERT_NO_FATAL_FAILURE(
        StartOnShippedData(ORVEX_PROGRAM_DIR, kShippedParts, sizeof kShippedParts / sizeof *kShippedParts));
    MakeShippedBattleScreens();
    DMArray *types = dman().GetArray("entities.xml", "entities");
    ASSERT_NE(nullptr, types);

    int judged = 0;
    std::vector<std::string> faults;
    for (const Mission &mission : chapters) {
        SCOPED_TRACE(mission.chapter + " (" + mission.id + ")");
        ASSERT_NO_FATAL_FAILURE(StartMission(mission));
        for (int i = 0; i < types->GetSize(); i++) {
            DMNode *node = types->GetNode(i);
            const char *group = node->GetValue("friend_group");
            if (!group || strcmp(group, "ENEMIES") != 0)
                continue;
            const double hp = NodeNumber(node, "hit_points");
            EntityType *type = world->stock->GetEntityType(node->id);
            std::string at = std::string(node->id) + " in " + mission.chapter;
            if (!type) {
                faults.push_back(at + ": no such type in the battle");
                continue;
            }
            // Born through the spawn queue as a wave's first enemies are (factor 1).
            KillEnemies();
            SpawnManager *spawns = world->spawn_manager;
            ASSERT_NE(nullptr, spawns->AddSpawnInfo(spawns->clock, type, vec2_t{300.0f, 300.0f}));
            spawns->Update(0.0f);
            Entity *e = nullptr;
            for (int k = 0; k < world->stock->num_entities && !e; k++) {
                Entity *c = &world->stock->entities[k];
                if (c->type == type && c->IsAlive() && c->hit_points == c->max_hit_points)
                    e = c;
            }
            if (!e) {
                faults.push_back(at + ": not born");
                continue;
            }
            judged++;
            std::ostringstream fault;
            if ((double)e->max_hit_points != hp) {
                fault << at << ": born with " << e->max_hit_points << " hit points, its data gives " << hp;
                faults.push_back(fault.str());
                continue;
            }
            // Past its birth's grace (a tenth of a second untouchable), hit by a trooper:
            // a battle of the campaign deals the players' damage raised by a tenth for
            // each star short of five. All but one hit point leaves it standing with
            // one; two more end it.
            e->age = 0.1f;
            Entity *source = game.troopers.Count() > 0 ? game.troopers[0] : nullptr;
            const int stars = game.GetCurrentStarRating();
            const double raised = game.parms.game_mode == GAME_MODE_LEVEL && source && stars < 5
                                      ? 1.0 + (5 - stars) * 0.1
                                      : 1.0;
            int killed = world->DealDamage(e, source, (float)((hp - 1.0) / raised));
            if (killed != 0 || std::fabs(e->hit_points - 1.0) > 1e-4 * hp) {
                fault << at << ": " << hp - 1.0 << " damage of its " << hp << " hit points left "
                      << e->hit_points << (killed ? " (killed)" : "");
                faults.push_back(fault.str());
                continue;
            }
            if (world->DealDamage(e, source, (float)(2.0 / raised)) != 1) {
                fault << at << ": its last hit point taken left it standing with " << e->hit_points;
                faults.push_back(fault.str());
            }
        }
        ForgetBattle();
    }
    EXPECT_GE(judged, 3 * 10) << "too few enemy types judged";
    std::string all;
    for (const std::string &f : faults)
        all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " enemy types off their data:" << all;
}
