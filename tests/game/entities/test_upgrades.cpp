// The gameplay-tuning record: every key from the level database, else from
// "gameplay-global.xml", else its default.
#include "tests/game/entities/test_weapons_fixture.h"

#include "game/entities/upgrades.h"

#include <string>
#include <vector>

using namespace contenttest;

namespace {

// Each row ties one tuning key to one field of Upgrades through a pointer-to-member. Exactly one
// of float_field and int_field is set, and Read picks the field by which pointer is non-null.
// default_value is a float for both kinds, so one comparison serves int and float fields.
struct TuningKey {
    const char *key;
    float Upgrades::*float_field;
    int32_t Upgrades::*int_field;
    float default_value;
};

// The eight keys and the values the tests expect when neither file sets them. Integer defaults
// such as 2 or 45 convert exactly to float.
const TuningKey kKeys[] = {
    {"max_troopers", nullptr, &Upgrades::max_troopers, 2},
    {"max_powerups", nullptr, &Upgrades::max_powerups, 3},
    {"coin_value", nullptr, &Upgrades::coin_value, 100},
    {"powerup_probability", &Upgrades::powerup_probability, nullptr, 100.0f},
    {"powerup_interval", &Upgrades::powerup_interval, nullptr, 15000.0f},
    {"hitpoint_increase_per_wave", &Upgrades::hitpoint_increase_per_wave, nullptr, 0.0f},
    {"powerup_disappear_time", nullptr, &Upgrades::powerup_disappear_time, 45},
    {"super_soldier_time", nullptr, &Upgrades::super_soldier_time, 30},
};

// An int field is widened to float, so EXPECT_FLOAT_EQ can compare every key the same way. For
// example, max_troopers 2 reads as 2.0f.
float Read(const Upgrades &u, const TuningKey &k)
{
    return k.float_field ? u.*(k.float_field) : (float)(u.*(k.int_field));
}

// Writes a root holding one "gameplay" array with one id/value node per pair. The pairs are pasted
// in as given, so a value must not contain a double quote.
void WriteGameplay(const std::string &file, const std::vector<std::pair<std::string, std::string>> &values)
{
    std::string text = "<?xml version=\"1.0\"?>\n<root>\n<array id=\"gameplay\">\n";
    for (const auto &v : values)
        text += "<node id=\"" + v.first + "\" value=\"" + v.second + "\" />\n";
    text += "</array>\n</root>\n";
    apptest::WriteFile(file, text);
}

class UpgradesTest : public ContentTest {
protected:
    // Resets the shared `upgrades` object to a default-constructed one, so values that one test's
    // Init wrote do not carry into the next test.
    void TearDown() override
    {
        upgrades = Upgrades();
        ContentTest::TearDown();
    }
};

// Where a key is set decides its value: the level over the global file over the default.
enum Source { kLevel, kGlobal, kNeither };

TEST_F(UpgradesTest, LevelOverGlobalOverDefaultForEveryKey)
{
    // Three sources times eight keys gives 24 runs, each on freshly written files.
    for (Source source : {kLevel, kGlobal, kNeither}) {
        for (const TuningKey &k : kKeys) {
            SCOPED_TRACE(std::string(k.key) + " source " + std::to_string(source));
            // Loaded databases are dropped before the files are rewritten, so this run's Init
            // reads the new files and not the ones loaded in the previous run.
            dman().ReleaseAllDatabases();
            std::vector<std::pair<std::string, std::string>> level, global;
            // With kLevel the key is set in both files to different values, so reading 4 proves
            // the level beats the global file. With kGlobal only the global file has it, and with
            // kNeither neither file does.
            if (source == kLevel) {
                level.push_back({k.key, "4"});  // within every key's range
                global.push_back({k.key, "5"});
            } else if (source == kGlobal) {
                global.push_back({k.key, "5"});
            }
            // Another key in both files, so neither array is empty.
            level.push_back({"unrelated", "1"});
            global.push_back({"unrelated", "1"});
            WriteGameplay("levels/level1.xml", level);
            WriteGameplay("gameplay-global.xml", global);
            Upgrades u;
            // These fields start far from any default. Reading a default back then proves Init
            // overwrote the field rather than leaving it alone.
            u.max_troopers = -1;  // every field is written, whatever it held
            u.powerup_interval = -1.0f;
            u.Init("levels/level1.xml");
            // For example, coin_value from kGlobal expects 5.0f, and from kNeither expects its
            // default of 100.
            float expected = source == kLevel ? 4.0f : source == kGlobal ? 5.0f : k.default_value;
            EXPECT_FLOAT_EQ(Read(u, k), expected);
            // Every other key must still hold its default, which shows that one key's value never
            // lands in another field.
            for (const TuningKey &other : kKeys) {
                if (&other != &k) {
                    EXPECT_FLOAT_EQ(Read(u, other), other.default_value) << other.key;
                }
            }
        }
    }
}

TEST_F(UpgradesTest, NumbersFollowTheirFieldType)
{
    // The level file sets five keys with awkward text. "4.9" goes to an int field and keeps its
    // whole part 4. "abc" and "12.5%" are not wholly numbers and give the defaults. "2e3" is read
    // in exponent form as 2000.
    WriteGameplay("level.xml", {{"max_troopers", "4.9"},
                                {"coin_value", "abc"},
                                {"powerup_probability", "12.5%"},
                                {"powerup_interval", "2e3"},
                                {"super_soldier_time", " -5s"}});
    // The global file only supplies keys that the level file leaves out. Both files' values end up
    // in the result, so the choice between files is made per key, not per file.
    WriteGameplay("gameplay-global.xml", {{"hitpoint_increase_per_wave", "0.25"}, {"max_powerups", "6"}});
    upgrades.Init("level.xml");
    // Held to the declared ranges: a fraction's whole part, no number the default.
    EXPECT_EQ(upgrades.max_troopers, 4);
    EXPECT_EQ(upgrades.coin_value, 100);
    EXPECT_FLOAT_EQ(upgrades.powerup_probability, 100.0f);
    EXPECT_FLOAT_EQ(upgrades.powerup_interval, 2000.0f);
    EXPECT_EQ(upgrades.super_soldier_time, 0);  // below its range, then text: held
    EXPECT_FLOAT_EQ(upgrades.hitpoint_increase_per_wave, 0.25f);
    EXPECT_EQ(upgrades.max_powerups, 6);
    // This key is set in neither file, so it keeps its default of 45.
    EXPECT_EQ(upgrades.powerup_disappear_time, 45);
}

TEST_F(UpgradesTest, MissingFilesGiveDefaults)
{
    upgrades.max_troopers = 50;
    upgrades.powerup_probability = 1.0f;
    // No level file and no global file: Init still writes the defaults over the 50 and 1.0 stored
    // just before.
    upgrades.Init("no-such-level.xml");
    EXPECT_EQ(upgrades.max_troopers, 2);
    EXPECT_FLOAT_EQ(upgrades.powerup_probability, 100.0f);
    WriteGameplay("gameplay-global.xml", {{"coin_value", "250"}});
    dman().ReleaseAllDatabases();
    // A null level name still reads the global file. The databases are released first so the
    // rewritten global file is the one loaded.
    upgrades.Init(nullptr);
    EXPECT_EQ(upgrades.coin_value, 250);
    EXPECT_EQ(upgrades.super_soldier_time, 30);
}

}  // namespace
