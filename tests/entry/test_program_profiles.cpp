// The player's profiles in the built program, run headless as a child process from a run
// folder whose program directory is the built one (as scripts/run.sh lays it out): a
// profile recovered from damage outlives a new player made on the Profiles screen; the
// active player stays active when the index is rebuilt or an entry of it is gone; and a
// damaged profile whose copy cannot be kept aside is told to the player at each save and
// written once the way is clear.
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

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
// OK of the Profiles screen (ui/profiles.lua), which saves; OK of the notice (ui/popup-ok.lua).
const char kProfilesOk[] = "512 474", kPopupOk[] = "512 354";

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

// The only profile lost its name line but kept its progress, and its copy cannot be kept
// aside (a folder named 1.xml.bad in the way; a full disk or a read-only folder does the
// same). Played: the Profiles screen's OK saves, the save fails and the player is told
// with the reason. The way cleared while the program runs (the folder removed), the next
// save keeps the copy and writes the profile; the start after is quiet.
TEST_F(ProgramProfiles, DamagedProfileWhoseCopyCannotBeKeptIsToldAndWrittenOnceTheWayIsClear)
{
    const std::string missions = "\t\t<node id=\"MISSION1_1\" rating=\"3\" times_played=\"2\" />\n";
    WriteProfile(1, "\t\t<node id=\"time_active\" value=\"60000\" />\n", missions);
    WriteIndex("\t\t<node id=\"1.xml\" />\n", 0);
    const std::string damaged = ReadAll(Player() / "profiles/1.xml");
    fs::create_directory(Player() / "profiles/1.xml.bad");

    const std::string first = LogName(1);
    const char kNotice[] = "Telling the player: Your progress could not be saved: the damaged file it would replace "
                           "could not be kept aside (Is a directory)";
    const std::string script =
        TapOn(first, "MainMenu", kExtras) + TapOn(first, "Extras", kProfiles) + TapOn(first, "Profiles", kProfilesOk) +
        Await(first, kNotice) + Await(first, "Screen 'PopupOk' shown.") + Await("way-clear.txt", "cleared") +
        Tap(kPopupOk) + Await(first, "Removing 'PopupOk' from Screen Stack") + "wait 300\n" + Tap(kProfiles) +
        Await(first, "Screen 'Profiles' shown.") + Tap(kProfilesOk) +
        Await(first, "The damaged file 'user://profiles/1.xml' is kept aside as 'user://profiles/1.xml.bad' now") +
        Await(first, "Saving profile 'Player 1'") + "wait 300\nexit\n";
    int status = -1;
    std::atomic<bool> ended{false};
    std::thread run([&] {
        status = RunScript(script);
        ended = true;
    });
    // The notice told, the way is cleared, and the script goes on.
    bool told = false;
    while (!(told = Log(1).find(kNotice) != std::string::npos) && !ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadAll(Player() / "profiles/1.xml"), damaged) << "written over without a copy";
    fs::remove(Player() / "profiles/1.xml.bad");
    std::ofstream(dir_ / "way-clear.txt") << "cleared\n";
    run.join();
    ASSERT_TRUE(told) << Log(1);
    ASSERT_EQ(status, 0) << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();
    const std::string log = Log(1);
    // The load's line and the failed save's, each after the engine's own line of the copy
    // that could not be renamed into place, and no more: the second save wrote.
    EXPECT_NE(log.find("ORVEX log: 4 errors,"), std::string::npos) << log;
    EXPECT_EQ(Count(log, "ReplaceFile: unable to rename"), 2u) << log;
    EXPECT_EQ(Count(log, "The profile 'user://profiles/1.xml' is damaged (it names no player) and could not be kept "
                         "aside: Is a directory."),
              1u)
        << log;
    EXPECT_EQ(Count(log, "Unable to save 'user://profiles/1.xml': the damaged file it would replace could not be kept "
                         "aside (Is a directory)"),
              1u)
        << log;
    EXPECT_EQ(ReadAll(Player() / "profiles/1.xml.bad"), damaged);
    const std::string written = ReadAll(Player() / "profiles/1.xml");
    EXPECT_NE(written.find("<node id=\"name\" value=\"Player 1\" />"), std::string::npos) << written;
    EXPECT_NE(written.find("<node id=\"MISSION1_1\" rating=\"3\""), std::string::npos) << written;

    ASSERT_EQ(RunScript(Await(LogName(2), "Screen 'MainMenu' shown.") + "exit\n"), 0) << Output();
    const std::string again = Log(2);
    EXPECT_NE(again.find("ORVEX log: 0 errors,"), std::string::npos) << again;
    EXPECT_EQ(Count(again, "Saving profile 'Player 1'"), 1u) << again;
}
