// Every game mode's battles bear their enemies by the same rule: a creature comes into
// play with its type's speed, whatever the mode that spawns it (its hit points grow with
// the waves, its speed does not). The
// missions are taken from the shipped "missions.xml", each in the mode it names, so that
// a mode added there is played here too; each is played on the shipped data for its
// first minute of waves and every enemy is looked at in the frame it is first seen.
#include "tests/game/battle_driver.h"

#include "game/controls.h"
#include "game/entities/entity-types.h"
#include "game/entities/entity.h"
#include "game/entities/stock.h"
#include "game/gamestate.h"
#include "game/scape.h"

#include <gtest/gtest.h>
#include <strings.h>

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

class BattleBirths : public battletest::BattleTest {};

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
