// The declared numbers of the shipped data (app/services/data-ranges.h), as built into the
// program directory: every value of every data file that is a number stands under a key
// its file's table declares, and reads as written (within its range, whole where the key
// is whole); and the game's loaders, run over all of it (every entity type, weapon,
// power-up, shop item, spawn group and event, achievement, rank and extra mission, every
// mission set up and its wave script run through with its drops), read no number whose
// key no table declares.
#include "tests/game/battle_driver.h"

#include "app/services/data-numbers.h"
#include "app/services/data-ranges.h"
#include "app/services/dataman.h"
#include "game/achievements.h"
#include "game/economy.h"
#include "game/entities/powerups.h"
#include "game/entities/stock.h"
#include "game/entities/weapons.h"
#include "game/missions.h"
#include "game/scape.h"
#include "game/spawn-manager.h"
#include "ntextnumber.h"

#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Files of the program directory that carry numbers read by another reader than the
// data tables: the engine's own settings (core/file-numbers.h).
const char *const kEngineFiles[] = {"prog.xml"};

// The data files of the program directory (relative names), the engine's packages left
// out (they hold sounds and music only).
std::vector<std::string> ShippedXmlFiles()
{
    std::vector<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(ORVEX_PROGRAM_DIR))
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
            files.push_back(fs::relative(entry.path(), ORVEX_PROGRAM_DIR).generic_string());
    return files;
}

bool IsEngineFile(const std::string &rel)
{
    for (const char *f : kEngineFiles)
        if (rel == f)
            return true;
    return false;
}

// Wholly a decimal number: a value the game could only mean as one.
bool LooksNumeric(const char *text)
{
    double v;
    return nTextReadDouble(text, &v, NTEXT_WHOLE_TEXT) == NTEXT_NUMBER;
}

// Every part of the program directory the loaders below read.
const char *const kParts[] = {"entities.xml", "weapons.xml",  "powerups.xml", "shop.xml",       "texts.xml",
                              "gameplay-global.xml", "spawn-groups.xml", "spawn-events.xml", "missions.xml",
                              "ranks.xml",    "timeline.xml", "ai-player.xml", "achievements", "leaderboards", "prog.xml", "missions",
                              "terrain",      "fxs",          "data-sfx-WAV_22050_MONO", "blood", "game-ui",
                              "shop",         "troopers",     "chapter-1",    "chapter-2",      "chapter-3",
                              "bunker",       "projectiles",  "powerups"};

class ShippedDataRanges : public battletest::BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartOnShippedData(ORVEX_PROGRAM_DIR, kParts, sizeof kParts / sizeof *kParts));
        MakeShippedBattleScreens();
    }

    // Every node id of an array of a shipped file.
    std::vector<std::string> Ids(const char *file, const char *array)
    {
        std::vector<std::string> ids;
        DMArray *a = dman().GetArray(file, array);
        for (int i = 0; a && i < a->GetSize(); i++)
            if (a->GetNode(i)->id)
                ids.push_back(a->GetNode(i)->id);
        return ids;
    }
};

// Every number of every shipped data file has a declared range and reads as written.
TEST_F(ShippedDataRanges, EveryNumberOfEveryShippedFileHasADeclaredRange)
{
    int numbers = 0;
    for (const std::string &rel : ShippedXmlFiles()) {
        SCOPED_TRACE(rel);
        DMDatabase db;
        ASSERT_TRUE(db.Load(rel.c_str()));  // its copy in the run's program directory
        const DataFileRanges *ranges = DataRangesOfFile(rel.c_str());
        for (int a = 0; a < db.GetNumberOfArrays(); a++) {
            const DMArray *array = db.GetArray(a);
            for (int i = 0; i < array->GetSize(); i++) {
                const DMNode *node = array->GetNode(i);
                for (int p = 0; p < node->count; p++) {
                    const char *key = node->pairs[p].key;
                    const char *value = node->pairs[p].value;
                    const DataKeyRange *range = ranges ? DataFindRange(*ranges, array->id, node->id, key) : nullptr;
                    if (!range) {
                        // An id is a name, even when it is written in digits.
                        EXPECT_TRUE(!LooksNumeric(value) || strcmp(key, "id") == 0 || IsEngineFile(rel))
                            << "array '" << array->id << "' node '" << (node->id ? node->id : "") << "' key '" << key
                            << "' holds the number " << value << " with no declared range";
                        continue;
                    }
                    numbers++;
                    const DataValueCheck read = DataCheckValue(*range, value);
                    EXPECT_EQ(read.problem, nullptr) << "array '" << array->id << "' key '" << key << "' '" << value
                                                     << "' is " << read.problem;
                }
            }
        }
    }
    EXPECT_GT(numbers, 5000);  // the shipped levels alone hold thousands
}

// The loaders, run over every shipped file, read no number that no table declares.
TEST_F(ShippedDataRanges, TheLoadersReadNoNumberNobodyDeclared)
{
    DataForgetNumbersWithoutRange();
    // The battle data: every type (and so every weapon it carries), every weapon, every
    // power-up, the spawn groups and events.
    for (const std::string &id : Ids("entities.xml", "entities"))
        world->stock->GetEntityType(id.c_str());
    for (const std::string &id : Ids("weapons.xml", "weapons"))
        Weapon::GetWeapon(id.c_str());
    Powerup::LoadPowerups();
    world->spawn_manager->LoadSpawnGroups();
    world->spawn_manager->LoadSpawnEvents();
    // The shop: every item's contents (its price, its multiplier) and what the special
    // ones carry (the force field's time, the artillery's strike).
    DMArray *catalogue = dman().GetArray("shop.xml", "Upgrades");
    ASSERT_NE(catalogue, nullptr);
    for (int i = 0; i < catalogue->GetSize(); i++) {
        ShopItem item = {};
        SetShopItemContents(&item, catalogue->GetNode(i));
    }
    // Every mission of every chapter and the extras, in its mode: set up (its gameplay
    // values, waypoints, base, fixed entities, obstacles, emitters and decals), its wave
    // script run through, its power-ups dropped, the artillery fired.
    DMDatabase *missions = dman().GetDatabase("missions.xml");
    int levels = 0;
    for (int a = 0; a < missions->GetNumberOfArrays(); a++) {
        DMArray *chapter = missions->GetArray(a);
        for (int i = 0; i < chapter->GetSize(); i++) {
            const DMNode *m = chapter->GetNode(i);
            const char *level = m->GetValue("level");
            if (!level)
                continue;
            SCOPED_TRACE(level);
            const char *mode = m->GetValue("mode");
            parms = NewGameParms{};
            parms.game_mode = mode && strcmp(mode, "LEVEL") != 0 ? GAME_MODE_SURVIVAL : GAME_MODE_LEVEL;
            snprintf(parms.chapter_id, sizeof parms.chapter_id, "%s", chapter->id ? chapter->id : "");
            snprintf(parms.mission_id, sizeof parms.mission_id, "%s", m->id ? m->id : "");
            snprintf(parms.level_file, sizeof parms.level_file, "%s", level);
            new_game_parms = parms;
            game.InitNewGame(&new_game_parms);
            levels++;
            for (int w = 0; w < 64 && game.wave_script_pos < game.num_wave_nodes; w++)
                game.SetupNextWave();
            for (int w = 0; w < 24; w++)
                game.SetupNextWaveAtRandom();
            for (int p = 0; p < 8; p++)
                game.SpawnPowerUp(nullptr);
            game.artillery_timer = 3.0f;
            Frames(2);
            world->spawn_manager->Reset();
        }
    }
    EXPECT_GE(levels, 30);
    // The achievements' amounts, the ranks and the extra missions' stars.
    achievements.CheckGeneralAchievements();
    for (const char *category : {"campaign", "dune_survival", "incoming_mode"})
        for (int r = 0; r < 6; r++)
            RankLimit(category, r);
    for (const std::string &word : DataNumbersWithoutRange())
        ADD_FAILURE() << "a loader read a number with no declared range: " << word;
}

}  // namespace
