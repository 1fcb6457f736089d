// The profile index as written: the profile list and the active profile rebuilt at every
// save, and the program settings (sound and music volume, the window mode) written at
// every save and applied when the profiles load (volumes clamped, the window mode handed
// to the engine's re-initialisation), beside the free global values.
#include "app/services/audioman.h"
#include "app/services/dataman.h"
#include "app/services/profiles.h"
#include "app/services/prog.h"
#include "tests/app/services/data_fixture.h"
#include "tests/support/permissions.h"

using datatest::CountMessages;

#include <stdio.h>
#include <sys/stat.h>

#include <string>

using datatest::DataTest;

namespace {

const char kHead[] = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n";

int s_reinits = 0;
int s_reinit_windowed = -1;

// Stands in for the engine's re-initialisation: notes the window mode it would apply.
int CountReInit(void)
{
    s_reinits++;
    s_reinit_windowed = prog.parms.windowed;
    return 1;
}

class ProfileSettingsTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        profile_man().Clear();
        mkdir(UserPath("profiles").c_str(), 0755);
        aman.SetSoundVolume(0.75f);
        aman.SetMusicVolume(0.75f);
        s_reinits = 0;
        s_reinit_windowed = -1;
        ov->OV_ReInit = CountReInit;
    }
    void TearDown() override
    {
        profile_man().Clear();
        aman.SetSoundVolume(0.75f);
        aman.SetMusicVolume(0.75f);
        DataTest::TearDown();
    }
    // Drops everything in memory (profiles, index, registry) and loads from the files again.
    void Reload()
    {
        profile_man().Clear();
        dman().ReleaseAllDatabases();
        profile_man().LoadProfiles();
    }
    void WriteIndex(const std::string &settings)
    {
        ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), std::string(kHead) + settings + "</root>\n"));
    }
    std::string Index() { return ReadNative(UserPath("profiles/index.xml")); }
};

TEST_F(ProfileSettingsTest, VolumesAndWindowModeAreWrittenAndReadBack)
{
    profile_man().LoadProfiles();
    EXPECT_EQ(s_reinits, 0);  // a new index has no settings yet
    aman.SetSoundVolume(0.3f);
    aman.SetMusicVolume(0.625f);
    prog.parms.windowed = 1;
    ASSERT_TRUE(profile_man().SaveProfiles());
    std::string index = Index();
    EXPECT_NE(index.find("\t<array id=\"!SETTINGS\">\n"
                         "\t\t<node id=\"SOUND_VOLUME\" value=\"0.30\" />\n"
                         "\t\t<node id=\"MUSIC_VOLUME\" value=\"0.62\" />\n"
                         "\t\t<node id=\"WINDOWED\" value=\"1\" />\n"
                         "\t</array>\n"),
              std::string::npos)
        << index;

    aman.SetSoundVolume(0.75f);
    aman.SetMusicVolume(0.75f);
    prog.parms.windowed = 0;
    Reload();
    EXPECT_FLOAT_EQ(aman.GetSoundVolume(), 0.3f);
    EXPECT_FLOAT_EQ(aman.GetMusicVolume(), 0.62f);
    EXPECT_EQ(prog.parms.windowed, 1);
    EXPECT_EQ(s_reinits, 1);
    EXPECT_EQ(s_reinit_windowed, 1);  // the mode is in the record before the engine applies it

    // Full screen again: "0" is written over the "1" and read back.
    prog.parms.windowed = 0;
    aman.SetSoundVolume(0.0f);
    ASSERT_TRUE(profile_man().SaveProfiles());
    EXPECT_NE(Index().find("<node id=\"WINDOWED\" value=\"0\" />"), std::string::npos);
    EXPECT_NE(Index().find("<node id=\"SOUND_VOLUME\" value=\"0.00\" />"), std::string::npos);
    prog.parms.windowed = 1;
    Reload();
    EXPECT_EQ(prog.parms.windowed, 0);
    EXPECT_FLOAT_EQ(aman.GetSoundVolume(), 0.0f);
    EXPECT_EQ(s_reinits, 2);
}

// Volumes that are numbers are held in [0, 1]; a volume that is no number (or beyond the
// float range) keeps the volume as it was (0.75 here) instead of muting the game.
TEST_F(ProfileSettingsTest, LoadedValuesAreClampedAndAnyNonZeroModeIsWindowed)
{
    struct {
        const char *sound, *music, *windowed;
        float want_sound, want_music;
        int want_windowed;
    } cases[] = {
        {"1.7", "-2", "5", 1.0f, 0.0f, 1},
        {"nan", "0.5", "0", 0.75f, 0.5f, 0},
        {"inf", "-inf", "-1", 0.75f, 0.75f, 1},
        {"abc", "1e30", "x", 0.75f, 1.0f, 0},
        {"1e999", "1e40", "1", 0.75f, 0.75f, 1},
        {"0.999", "0.001", "99999999999", 0.999f, 0.001f, 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.sound) + " " + c.music + " " + c.windowed);
        WriteIndex(std::string("\t<array id=\"!SETTINGS\">\n\t\t<node id=\"SOUND_VOLUME\" value=\"") + c.sound +
                   "\" />\n\t\t<node id=\"MUSIC_VOLUME\" value=\"" + c.music +
                   "\" />\n\t\t<node id=\"WINDOWED\" value=\"" + c.windowed + "\" />\n\t</array>\n");
        prog.parms.windowed = (uint8_t)(1 - c.want_windowed);
        aman.SetSoundVolume(0.75f);
        aman.SetMusicVolume(0.75f);
        Reload();
        EXPECT_FLOAT_EQ(aman.GetSoundVolume(), c.want_sound);
        EXPECT_FLOAT_EQ(aman.GetMusicVolume(), c.want_music);
        EXPECT_EQ(prog.parms.windowed, c.want_windowed);
    }
}

// A volume that is no number is said once, with the volume it kept; the volumes are
// written back as numbers ("-0" as "0.00").
TEST_F(ProfileSettingsTest, BadVolumesAreSaidAndWrittenBackAsNumbers)
{
    WriteIndex("\t<array id=\"!SETTINGS\">\n\t\t<node id=\"SOUND_VOLUME\" value=\"inf\" />\n"
               "\t\t<node id=\"MUSIC_VOLUME\" value=\"-0\" />\n\t</array>\n");
    aman.SetSoundVolume(0.5f);
    for (int load = 0; load < 2; load++) {
        Reload();
        EXPECT_FLOAT_EQ(aman.GetSoundVolume(), 0.5f);
        EXPECT_EQ(aman.GetMusicVolume(), 0.0f);
    }
    EXPECT_EQ(CountMessages("user://profiles/index.xml: value 'inf' of value in node 'SOUND_VOLUME' is not a decimal "
                            "number; read as 0.50, the volume as it was.\n"),
              1)
        << datatest::Dump();
    EXPECT_EQ(datatest::CountContaining("MUSIC_VOLUME"), 0) << "-0 is a number";
    ASSERT_TRUE(profile_man().SaveProfiles());
    const std::string index = Index();
    EXPECT_NE(index.find("<node id=\"SOUND_VOLUME\" value=\"0.50\" />"), std::string::npos) << index;
    EXPECT_NE(index.find("<node id=\"MUSIC_VOLUME\" value=\"0.00\" />"), std::string::npos) << index;
}

TEST_F(ProfileSettingsTest, MissingSettingsKeepTheCurrentValues)
{
    // No settings array: nothing changes and the engine is not re-initialised.
    WriteIndex("\t<array id=\"!PROFILE_INDEX\">\n\t</array>\n");
    aman.SetSoundVolume(0.4f);
    prog.parms.windowed = 1;
    Reload();
    EXPECT_FLOAT_EQ(aman.GetSoundVolume(), 0.4f);
    EXPECT_FLOAT_EQ(aman.GetMusicVolume(), 0.75f);
    EXPECT_EQ(prog.parms.windowed, 1);
    EXPECT_EQ(s_reinits, 0);

    // Settings holding only a free key (and a volume node without its value): the
    // volumes and the mode stay, the engine applies the mode all the same.
    WriteIndex("\t<array id=\"!SETTINGS\">\n\t\t<node id=\"GAME_CENTER_ENABLED\" value=\"0\" />\n"
               "\t\t<node id=\"MUSIC_VOLUME\" other=\"0.1\" />\n\t</array>\n");
    Reload();
    EXPECT_FLOAT_EQ(aman.GetSoundVolume(), 0.4f);
    EXPECT_FLOAT_EQ(aman.GetMusicVolume(), 0.75f);
    EXPECT_EQ(prog.parms.windowed, 1);
    EXPECT_EQ(s_reinits, 1);
    EXPECT_STREQ(profile_man().GetGlobalValue("GAME_CENTER_ENABLED"), "0");
}

TEST_F(ProfileSettingsTest, GlobalValuesStayBesideTheSettingsAcrossSaves)
{
    profile_man().LoadProfiles();
    profile_man().SetGlobalValue("GAME_CENTER_ENABLED", "1");
    ASSERT_TRUE(profile_man().SaveProfiles());
    ASSERT_TRUE(profile_man().SaveProfiles());  // a second save keeps one node of each
    std::string index = Index();
    for (const char *node : {"GAME_CENTER_ENABLED", "SOUND_VOLUME", "MUSIC_VOLUME", "WINDOWED"}) {
        std::string tag = std::string("<node id=\"") + node + "\"";
        size_t first = index.find(tag);
        EXPECT_NE(first, std::string::npos) << node;
        EXPECT_EQ(index.find(tag, first + 1), std::string::npos) << node;
    }
    Reload();
    EXPECT_STREQ(profile_man().GetGlobalValue("GAME_CENTER_ENABLED"), "1");
    EXPECT_STREQ(profile_man().GetGlobalValue("SOUND_VOLUME"), "0.75");
    EXPECT_STREQ(profile_man().GetGlobalValue("WINDOWED"), "0");
}

TEST_F(ProfileSettingsTest, ListAndActiveProfileAreRebuiltAtEverySave)
{
    profile_man().LoadProfiles();
    prof->SetName("One");
    Profile *two = profile_man().CreateNewProfile();
    ASSERT_NE(two, nullptr);
    two->SetName("Two");
    ASSERT_TRUE(profile_man().SaveProfiles());
    std::string index = Index();
    EXPECT_NE(index.find("\t<array id=\"!PROFILE_INDEX\">\n"
                         "\t\t<node id=\"1.xml\" />\n"
                         "\t\t<node id=\"2.xml\" />\n"
                         "\t</array>\n"),
              std::string::npos)
        << index;
    EXPECT_NE(index.find("\t<array id=\"!STATE\">\n"
                         "\t\t<node id=\"ACTIVE_PROFILE\" index=\"1\" />\n"
                         "\t</array>\n"),
              std::string::npos)
        << index;

    // The saved second profile is marked, then deleted with its file at the next save;
    // the list and the active index follow.
    ASSERT_TRUE(profile_man().DeleteProfile(two));
    EXPECT_EQ(CountMessages("Marking profile 'Two' for deletion.\n"), 1);
    ASSERT_TRUE(profile_man().SaveProfiles());
    EXPECT_EQ(CountMessages("Deleting profiles marked for deletion.\n"), 1);
    EXPECT_EQ(CountMessages("Deleting file 'user://profiles/2.xml'\n"), 1);
    EXPECT_FALSE(ExistsNative(UserPath("profiles/2.xml")));
    index = Index();
    EXPECT_EQ(index.find("2.xml"), std::string::npos) << index;
    EXPECT_NE(index.find("<node id=\"ACTIVE_PROFILE\" index=\"0\" />"), std::string::npos) << index;
    Reload();
    ASSERT_EQ(profile_man().GetNumberOfProfiles(), 1);
    EXPECT_STREQ(prof->GetName().Get(), "One");
}

}  // namespace

namespace {

const char kTwoProfilesIndex[] =
    "\t<array id=\"!PROFILE_INDEX\">\n\t\t<node id=\"1.xml\" />\n\t\t<node id=\"2.xml\" />\n\t</array>\n"
    "\t<array id=\"!STATE\">\n\t\t<node id=\"ACTIVE_PROFILE\" index=\"1\" />\n\t</array>\n"
    "\t<array id=\"!SETTINGS\">\n\t\t<node id=\"SOUND_VOLUME\" value=\"0.30\" />\n"
    "\t\t<node id=\"MUSIC_VOLUME\" value=\"0.20\" />\n\t\t<node id=\"WINDOWED\" value=\"0\" />\n"
    "\t\t<node id=\"GAME_CENTER_ENABLED\" value=\"0\" />\n\t</array>\n";

std::string ProfileText(const char *player)
{
    return std::string(kHead) + "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"" + player +
           "\" />\n\t</array>\n</root>\n";
}

// The value of a settings node in an index as written, "(none)" when absent.
std::string SettingIn(const std::string &index, const std::string &node)
{
    const std::string tag = "<node id=\"" + node + "\" value=\"";
    const size_t at = index.find(tag);
    if (at == std::string::npos)
        return "(none)";
    const size_t from = at + tag.size();
    return index.substr(from, index.find('"', from) - from);
}

}  // namespace

// A profiles folder that cannot be searched at the start and is made searchable during
// the run: the index is read before anything is written over it. Its profiles stay
// listed and its active player active (this run had none); each setting the run changed
// is the run's, every other the index's, taken into the run too. Generated over which
// settings the run changes.
TEST_F(ProfileSettingsTest, AnIndexReadLateKeepsItsProfilesAndTheSettingsTheRunLeft)
{
    const struct {
        const char *name;
        float sound, music;  // the run's volumes (0.75: unchanged)
        int windowed;        // the run's mode (-1: unchanged)
        const char *global;  // the run's GAME_CENTER_ENABLED (null: unchanged)
    } kCases[] = {
        {"nothing changed", 0.75f, 0.75f, -1, nullptr},
        {"the sound volume", 0.5f, 0.75f, -1, nullptr},
        {"the music volume", 0.75f, 0.9f, -1, nullptr},
        {"the window mode", 0.75f, 0.75f, 1, nullptr},
        {"a global value", 0.75f, 0.75f, -1, "1"},
        {"everything", 0.1f, 0.0f, 1, "1"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteNative(UserPath("profiles/1.xml"), ProfileText("One")));
        ASSERT_TRUE(WriteNative(UserPath("profiles/2.xml"), ProfileText("Two")));
        WriteIndex(kTwoProfilesIndex);
        const std::string before = Index();
        aman.SetSoundVolume(0.75f);
        aman.SetMusicVolume(0.75f);
        prog.parms.windowed = 0;
        ASSERT_EQ(chmod(UserPath("profiles").c_str(), 0644), 0);
        {
            PermissionsEnforced as_a_user;
            profile_man().Clear();
            dman().ReleaseAllDatabases();
            profile_man().LoadProfiles();
            EXPECT_EQ(profile_man().GetNumberOfProfiles(), 0);
            EXPECT_FALSE(profile_man().SaveProfiles()) << "written while it could not be read";
        }
        EXPECT_EQ(Index(), before);
        // The run's own changes, then the folder made searchable.
        aman.SetSoundVolume(c.sound);
        aman.SetMusicVolume(c.music);
        if (c.windowed >= 0)
            prog.parms.windowed = (uint8_t)c.windowed;
        if (c.global)
            profile_man().SetGlobalValue("GAME_CENTER_ENABLED", c.global);
        ASSERT_EQ(chmod(UserPath("profiles").c_str(), 0755), 0);
        {
            PermissionsEnforced as_a_user;
            EXPECT_TRUE(profile_man().SaveProfiles()) << datatest::Dump();
        }
        EXPECT_EQ(CountMessages("The profile index 'user://profiles/index.xml' is read now that it can be reached: the "
                                "profiles it lists and the settings this run has not changed are kept.\n"),
                  1);
        const std::string index = Index();
        EXPECT_NE(index.find("\t<array id=\"!PROFILE_INDEX\">\n\t\t<node id=\"1.xml\" />\n\t\t<node id=\"2.xml\" "
                             "/>\n\t</array>\n"),
                  std::string::npos)
            << index;
        EXPECT_NE(index.find("<node id=\"ACTIVE_PROFILE\" index=\"1\" />"), std::string::npos) << index;
        char text[16];
        snprintf(text, sizeof text, "%.2f", c.sound == 0.75f ? 0.30 : (double)c.sound);
        EXPECT_EQ(SettingIn(index, "SOUND_VOLUME"), text);
        snprintf(text, sizeof text, "%.2f", c.music == 0.75f ? 0.20 : (double)c.music);
        EXPECT_EQ(SettingIn(index, "MUSIC_VOLUME"), text);
        EXPECT_EQ(SettingIn(index, "WINDOWED"), c.windowed >= 0 ? "1" : "0");
        EXPECT_EQ(SettingIn(index, "GAME_CENTER_ENABLED"), c.global ? c.global : "0");
        // What the run goes on with is what it wrote: a later save writes the same.
        ASSERT_TRUE(profile_man().SaveProfiles());
        EXPECT_EQ(Index(), index);
        Reload();
        ASSERT_EQ(profile_man().GetNumberOfProfiles(), 2);
        EXPECT_STREQ(prof->GetName().Get(), "Two");
        datatest::ClearMessages();
    }
}

// A damaged index changes nothing it holds but the list of the player's profiles (the
// profiles it names are listed again, in its order, and the one it remembers is active):
// its settings are not applied, and the index written in its place holds the run's own;
// said in the log. An index that reads whole but lists a profile that is gone is wrong
// about the folder, not damaged in what it holds (kept aside all the same, as before it
// is rebuilt): its settings are the player's.
TEST_F(ProfileSettingsTest, ADamagedIndexGivesNoSettings)
{
    const std::string settings = "\t<array id=\"!SETTINGS\">\n\t\t<node id=\"SOUND_VOLUME\" value=\"0.30\" />\n"
                                 "\t\t<node id=\"MUSIC_VOLUME\" value=\"0.20\" />\n"
                                 "\t\t<node id=\"GAME_CENTER_ENABLED\" value=\"0\" />\n\t</array>\n";
    const std::string list = "\t<array id=\"!PROFILE_INDEX\">\n\t\t<node id=\"1.xml\" />\n\t</array>\n";
    const struct {
        const char *name;
        std::string body;  // after the declaration and the root's opening
        bool damaged;
    } kCases[] = {
        {"a NUL in the active position",
         list + "\t<array id=\"!STATE\">\n\t\t<node id=\"ACTIVE_PROFILE\" index=\"0" + std::string(1, '\0') +
             "\" />\n\t</array>\n" + settings + "</root>\n",
         true},
        {"cut short", list + settings.substr(0, settings.size() - 10), true},
        {"a name that is no profile's",
         "\t<array id=\"!PROFILE_INDEX\">\n\t\t<node id=\"1.xml\" />\n\t\t<node id=\"../x.xml\" />\n\t</array>\n" +
             settings + "</root>\n",
         true},
        {"a listed profile gone",
         "\t<array id=\"!PROFILE_INDEX\">\n\t\t<node id=\"1.xml\" />\n\t\t<node id=\"3.xml\" />\n\t</array>\n" +
             settings + "</root>\n",
         false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        remove(UserPath("profiles/index.xml.bad").c_str());
        ASSERT_TRUE(WriteNative(UserPath("profiles/1.xml"), ProfileText("One")));
        ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), std::string(kHead) + c.body));
        aman.SetSoundVolume(0.75f);
        aman.SetMusicVolume(0.75f);
        datatest::ClearMessages();
        Reload();
        EXPECT_TRUE(ExistsNative(UserPath("profiles/index.xml.bad"))) << "kept aside, damaged or wrong";
        EXPECT_FLOAT_EQ(aman.GetSoundVolume(), c.damaged ? 0.75f : 0.30f);
        EXPECT_FLOAT_EQ(aman.GetMusicVolume(), c.damaged ? 0.75f : 0.20f);
        EXPECT_EQ(profile_man().GetGlobalValue("GAME_CENTER_ENABLED") != nullptr, !c.damaged);
        EXPECT_EQ(CountMessages("The settings of the damaged profile index 'user://profiles/index.xml' are not used: "
                                "the volumes and the window mode are the game's own until they are set again.\n"),
                  c.damaged ? 1 : 0)
            << datatest::Dump();
        ASSERT_EQ(profile_man().GetNumberOfProfiles(), 1);
        EXPECT_STREQ(prof->GetName().Get(), "One");
        ASSERT_TRUE(profile_man().SaveProfiles());
        const std::string index = Index();
        EXPECT_EQ(SettingIn(index, "SOUND_VOLUME"), c.damaged ? "0.75" : "0.30") << index;
        EXPECT_EQ(SettingIn(index, "GAME_CENTER_ENABLED"), c.damaged ? "(none)" : "0") << index;
    }
}
