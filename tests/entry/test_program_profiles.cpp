// The player's profiles in the built program, run headless as a child process from a run
// folder whose program directory is the built one (as scripts/run.sh lays it out): a
// profile recovered from damage outlives a new player made on the Profiles screen, and
// the active player stays active when the index is rebuilt or an entry of it is gone.
#include <fstream>
#include <string>

#include "tests/entry/program_run_fixture.h"

using namespace programrun;

namespace {

class ProgramProfiles : public ProgramRunTest {
protected:
    void SetUp() override
    {
        ProgramRunTest::SetUp();
        fs::create_directories(Player() / "profiles");
    }
    void WriteProfile(int n, const std::string &info, const std::string &missions = "")
    {
        std::ofstream(Player() / "profiles" / (std::to_string(n) + ".xml"))
            << kXmlHead << "\t<array id=\"!INFO\">\n" << info << "\t</array>\n"
            << "\t<array id=\"missions\">\n" << missions << "\t</array>\n</root>\n";
    }
    void WriteIndex(const std::string &files, int active)
    {
        std::ofstream(Player() / "profiles/index.xml")
            << kXmlHead << "\t<array id=\"!PROFILE_INDEX\">\n" << files << "\t</array>\n\t<array id=\"!STATE\">\n"
            << "\t\t<node id=\"ACTIVE_PROFILE\" index=\"" << active << "\" />\n\t</array>\n</root>\n";
    }
};

// Places on the 1024 x 600 display: Extras (ui/main-menu.lua), Profiles (ui/extras.lua),
// New (ui/profiles.lua), OK of the new profile (ui/new-profile.lua).
const char kExtras[] = "512 396", kProfiles[] = "512 234", kNew[] = "408 411", kNewOk[] = "608 372";

}  // namespace

// A profile whose name line was lost but whose progress (two missions rated) read is kept
// aside and recovered under the name the Profiles list shows for it. Then, as a player
// would: Extras, Profiles, New, the name "Cara", OK. The recovered profile is no
// temporary one: nothing is deleted, and after a restart both are listed (the Profiles
// screen walks them both, which makes each active in turn and so written at the exit),
// the progress still in its file.
TEST_F(ProgramProfiles, RecoveredProfileOutlivesANewPlayerMadeOnTheProfilesScreen)
{
    const std::string missions = "\t\t<node id=\"MISSION1_1\" rating=\"3\" times_played=\"2\" />\n"
                                 "\t\t<node id=\"MISSION1_2\" rating=\"2\" times_played=\"1\" />\n";
    WriteProfile(1, "\t\t<node id=\"time_active\" value=\"60000\" />\n", missions);
    WriteIndex("\t\t<node id=\"1.xml\" />\n", 0);

    const std::string first = LogName(1);
    ASSERT_EQ(RunScript(TapOn(first, "MainMenu", kExtras) + TapOn(first, "Extras", kProfiles) +
                        TapOn(first, "Profiles", kNew) + Await(first, "Screen 'NewProfile' shown.") + "text Cara\n" +
                        Tap(kNewOk) + Await(first, "Saving profile 'Cara'") + "wait 300\nexit\n"),
              0)
        << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();
    const std::string log = Log(1);
    EXPECT_NE(log.find("The profile 'user://profiles/1.xml' is damaged (it names no player): kept aside as "
                       "'user://profiles/1.xml.bad'."),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("temporary profile"), std::string::npos) << log;
    EXPECT_EQ(log.find("Deleting file"), std::string::npos) << log;
    EXPECT_NE(log.find("ORVEX log: 1 errors,"), std::string::npos) << log;

    // The next start lists both; the Profiles screen walks them.
    const std::string second = LogName(2);
    ASSERT_EQ(RunScript(TapOn(second, "MainMenu", kExtras) + TapOn(second, "Extras", kProfiles) +
                        Await(second, "Screen 'Profiles' shown.") + "wait 300\nexit\n"),
              0)
        << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();
    const std::string again = Log(2);
    EXPECT_NE(again.find("ORVEX log: 0 errors,"), std::string::npos) << again;
    EXPECT_GE(Count(again, "Saving profile 'Player 1'"), 1u) << again;
    EXPECT_GE(Count(again, "Saving profile 'Cara'"), 1u) << again;
    const std::string index = ReadAll(Player() / "profiles/index.xml");
    EXPECT_NE(index.find("<node id=\"1.xml\" />"), std::string::npos) << index;
    EXPECT_NE(index.find("<node id=\"2.xml\" />"), std::string::npos) << index;
    const std::string recovered = ReadAll(Player() / "profiles/1.xml");
    EXPECT_NE(recovered.find("<node id=\"name\" value=\"Player 1\" />"), std::string::npos) << recovered;
    EXPECT_NE(recovered.find("<node id=\"MISSION1_1\" rating=\"3\""), std::string::npos) << recovered;
    EXPECT_NE(recovered.find("<node id=\"MISSION1_2\" rating=\"2\""), std::string::npos) << recovered;
    EXPECT_NE(ReadAll(Player() / "profiles/2.xml").find("<node id=\"name\" value=\"Cara\" />"), std::string::npos);
}

// The active player is remembered by position in the index as written. An index that is
// rebuilt (a damaged name in it) or that lists a profile now gone still leaves that
// player active: the player's profile is the one made active (and so written at the
// exit), and the index written names its new position.
TEST_F(ProgramProfiles, ActivePlayerStaysWhenTheIndexIsRebuiltOrAnEntryIsGone)
{
    const struct {
        const char *name;
        const char *index;
        int active;
        int gone;                  // the profile file taken away, 0 for none
        const char *active_name;   // written at the exit as the active player
        const char *active_after;  // the active entry of the index written
        int errors;
    } kCases[] = {
        {"rebuilt", "\t\t<node id=\"3.xml\" />\n\t\t<node id=\"-2.xml\" />\n\t\t<node id=\"1.xml\" />\n", 2, 0, "One",
         "1", 1},
        {"an entry gone", "\t\t<node id=\"1.xml\" />\n\t\t<node id=\"2.xml\" />\n\t\t<node id=\"3.xml\" />\n", 2, 2,
         "Three", "1", 2},
    };
    const char *names[] = {"", "One", "Two", "Three"};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Player());
        fs::create_directories(Player() / "profiles");
        for (int n = 1; n <= 3; n++)
            if (n != c.gone)
                WriteProfile(n, std::string("\t\t<node id=\"name\" value=\"") + names[n] + "\" />\n");
        WriteIndex(c.index, c.active);
        ASSERT_EQ(RunScript(Await(LogName(1), "Screen 'MainMenu' shown.") + "exit\n"), 0) << Output();
        const std::string log = Log(1);
        EXPECT_NE(log.find("ORVEX log: " + std::to_string(c.errors) + " errors,"), std::string::npos) << log;
        EXPECT_EQ(log.find("is gone: the first profile is active"), std::string::npos) << log;
        for (int n = 1; n <= 3; n++)
            EXPECT_EQ(Count(log, std::string("Saving profile '") + names[n] + "'"),
                      std::string(names[n]) == c.active_name ? 1u : 0u)
                << names[n] << "\n" << log;
        const std::string index = ReadAll(Player() / "profiles/index.xml");
        EXPECT_NE(index.find(std::string("<node id=\"ACTIVE_PROFILE\" index=\"") + c.active_after + "\" />"),
                  std::string::npos)
            << index;
    }
}
