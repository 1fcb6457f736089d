// The player's profiles in the built program, run headless as a child process from a run
// folder whose program directory is the built one (as scripts/run.sh lays it out): a
// profile recovered from damage, or one with no name that holds progress, outlives a new
// player made on the Profiles screen, and one with no name that only waited on the menus
// does not; the active player stays active when the index is rebuilt or an entry of it is
// gone; a damaged profile whose copy cannot be kept aside is told to the player at each
// save and written once the way is clear; and a new player's save killed at each of its
// steps leaves the players as they were before or after it.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "player-names.h"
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
    // A profile file of the player's folder (the test's own, or another run folder's).
    void WriteProfile(int n, const std::string &info, const std::string &missions = "", fs::path player = {})
    {
        std::ofstream((player.empty() ? Player() : player) / "profiles" / (std::to_string(n) + ".xml"))
            << kXmlHead << "\t<array id=\"!INFO\">\n" << info << "\t</array>\n"
            << "\t<array id=\"missions\">\n" << missions << "\t</array>\n</root>\n";
    }
    void WriteIndex(const std::string &files, int active, fs::path player = {})
    {
        std::ofstream((player.empty() ? Player() : player) / "profiles/index.xml")
            << kXmlHead << "\t<array id=\"!PROFILE_INDEX\">\n" << files << "\t</array>\n\t<array id=\"!STATE\">\n"
            << "\t\t<node id=\"ACTIVE_PROFILE\" index=\"" << active << "\" />\n\t</array>\n</root>\n";
    }
};

// Places on the 1024 x 600 display: Extras (ui/main-menu.lua), Profiles (ui/extras.lua),
// New (ui/profiles.lua), OK of the new profile (ui/new-profile.lua).
const char kExtras[] = "512 396", kProfiles[] = "512 234", kNew[] = "408 411", kNewOk[] = "608 372";
// OK of the Profiles screen (ui/profiles.lua), which saves; OK of the notice (ui/popup-ok.lua).
const char kProfilesOk[] = "512 474", kPopupOk[] = "512 354";
// Delete (ui/profiles.lua) and Yes of its question (ui/delete-profile.lua).
const char kDelete[] = "616 411", kDeleteYes[] = "608 360";

// The script of a new player "Cara" made as a player makes one: Extras, Profiles, New,
// the name typed, OK; then the Profiles list shows it, and the run ends.
std::string NewPlayerCara(const std::string &log)
{
    return TapOn(log, "MainMenu", kExtras) + TapOn(log, "Extras", kProfiles) + TapOn(log, "Profiles", kNew) +
           Await(log, "Screen 'NewProfile' shown.") + "text Cara\n" + Tap(kNewOk) + Await(log, "chosen: 'Cara'.") +
           "wait 300\nexit\n";
}

}  // namespace

// A profile with a player's progress (an hour played, two missions rated) and no name:
// its name line lost (damaged: kept aside and recovered) or its name empty (as an older
// version wrote a recovered profile; no damage). Either is named as the Profiles list
// shows it ("Player 1"). Then, as a player would: Extras, Profiles, New, the name "Cara",
// OK. The nameless profile is no temporary one: nothing is deleted, and after a restart
// both are listed (the Profiles screen walks them both, which makes each active in turn
// and so written at the exit), the progress still in its file.
TEST_F(ProgramProfiles, NamelessProfileWithProgressOutlivesANewPlayerMadeOnTheProfilesScreen)
{
    const struct {
        const char *name;
        const char *info;  // the lines of its "!INFO" array
        const char *said;  // what the first start says of it
        int errors;
    } kCases[] = {
        {"its name line lost", "\t\t<node id=\"time_active\" value=\"3600000\" />\n",
         "The profile 'user://profiles/1.xml' is damaged (it names no player): kept aside as "
         "'user://profiles/1.xml.bad'.",
         1},
        {"its name empty",
         "\t\t<node id=\"name\" value=\"\" />\n\t\t<node id=\"time_active\" value=\"3600000\" />\n",
         "The profile 'user://profiles/1.xml' has no name but holds progress: named 'Player 1'.", 0},
    };
    const std::string missions = "\t\t<node id=\"MISSION1_1\" rating=\"3\" times_played=\"2\" />\n"
                                 "\t\t<node id=\"MISSION1_2\" rating=\"2\" times_played=\"1\" />\n";
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Player());
        fs::create_directories(Player() / "profiles");
        WriteProfile(1, c.info, missions);
        WriteIndex("\t\t<node id=\"1.xml\" />\n", 0);

        const std::string first = LogName(1);
        ASSERT_EQ(RunScript(NewPlayerCara(first)), 0) << Output();
        EXPECT_TRUE(AllAwaitsSeen()) << Output();
        const std::string log = Log(1);
        EXPECT_NE(log.find(c.said), std::string::npos) << log;
        EXPECT_EQ(log.find("temporary profile"), std::string::npos) << log;
        EXPECT_EQ(log.find("Deleting file"), std::string::npos) << log;
        EXPECT_NE(log.find("Profiles listed: 'Player 1', 'Cara'; chosen: 'Cara'."), std::string::npos) << log;
        EXPECT_NE(log.find("ORVEX log: " + std::to_string(c.errors) + " errors,"), std::string::npos) << log;

        // The next start lists both; the Profiles screen walks them.
        const std::string second = LogName(2);
        ASSERT_EQ(RunScript(TapOn(second, "MainMenu", kExtras) + TapOn(second, "Extras", kProfiles) +
                            Await(second, "Screen 'Profiles' shown.") + "wait 300\nexit\n"),
                  0)
            << Output();
        EXPECT_TRUE(AllAwaitsSeen()) << Output();
        const std::string again = Log(2);
        EXPECT_NE(again.find("ORVEX log: 0 errors,"), std::string::npos) << again;
        EXPECT_NE(again.find("Profiles listed: 'Player 1', 'Cara'; chosen: 'Cara'."), std::string::npos) << again;
        EXPECT_GE(Count(again, "Saving profile 'Player 1'"), 1u) << again;
        EXPECT_GE(Count(again, "Saving profile 'Cara'"), 1u) << again;
        const std::string index = ReadAll(Player() / "profiles/index.xml");
        EXPECT_NE(index.find("<node id=\"1.xml\" />"), std::string::npos) << index;
        EXPECT_NE(index.find("<node id=\"2.xml\" />"), std::string::npos) << index;
        const std::string recovered = ReadAll(Player() / "profiles/1.xml");
        EXPECT_NE(recovered.find("<node id=\"name\" value=\"Player 1\" />"), std::string::npos) << recovered;
        EXPECT_NE(recovered.find("<node id=\"MISSION1_1\" rating=\"3\""), std::string::npos) << recovered;
        EXPECT_NE(recovered.find("<node id=\"MISSION1_2\" rating=\"2\""), std::string::npos) << recovered;
        EXPECT_EQ(Count(recovered, "<node id=\"time_active\" value=\"36"), 1u) << recovered;
        EXPECT_NE(ReadAll(Player() / "profiles/2.xml").find("<node id=\"name\" value=\"Cara\" />"),
                  std::string::npos);
    }
}

// The temporary profile stays temporary across a restart: the last player deleted (as a
// player does: Extras, Profiles, Delete, Yes) leaves a profile with no name, which waits on
// the menus (its time active grows) and is written at the exit. At the next start it is
// still no player's: nothing names it, and a new player made on the Profiles screen
// replaces it; the start after lists the new player alone.
TEST_F(ProgramProfiles, TemporaryProfileWithTimeOnTheMenusIsReplacedByANewPlayerAfterARestart)
{
    const std::string first = LogName(1);
    ASSERT_EQ(RunScript(TapOn(first, "MainMenu", kExtras) + TapOn(first, "Extras", kProfiles) +
                        TapOn(first, "Profiles", kDelete) + TapOn(first, "DeleteProfile", kDeleteYes) +
                        Await(first, "Saving profile ''") + "wait 1000\nexit\n"),
              0)
        << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();
    const std::string temporary = ReadAll(Player() / "profiles/1.xml");
    EXPECT_NE(temporary.find("<node id=\"name\" value=\"\" />"), std::string::npos) << temporary;
    const std::string time_line = "<node id=\"time_active\" value=\"";
    const size_t time_at = temporary.find(time_line);
    ASSERT_NE(time_at, std::string::npos) << temporary;
    EXPECT_GT(atol(temporary.c_str() + time_at + time_line.size()), 0)
        << "no time on the menus: the case is not made\n" << temporary;

    const std::string second = LogName(2);
    ASSERT_EQ(RunScript(NewPlayerCara(second)), 0) << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();
    const std::string log = Log(2);
    EXPECT_EQ(log.find("has no name but holds progress"), std::string::npos) << log;
    EXPECT_EQ(Count(log, "Detecting temporary profile at index #0, deleting it.."), 1u) << log;
    EXPECT_NE(log.find("Profiles listed: 'Cara'; chosen: 'Cara'."), std::string::npos) << log;
    EXPECT_NE(log.find("ORVEX log: 0 errors,"), std::string::npos) << log;

    ASSERT_EQ(RunScript(TapOn(LogName(3), "MainMenu", kExtras) + TapOn(LogName(3), "Extras", kProfiles) +
                        Await(LogName(3), "Screen 'Profiles' shown.") + "wait 300\nexit\n"),
              0)
        << Output();
    EXPECT_NE(Log(3).find("Profiles listed: 'Cara'; chosen: 'Cara'."), std::string::npos) << Log(3);
    EXPECT_FALSE(fs::exists(Player() / "profiles/1.xml"));
    const std::string index = ReadAll(Player() / "profiles/index.xml");
    EXPECT_EQ(Count(index, ".xml\" />"), 1u) << index;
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
    const char kNotice[] = "Telling the player: Your progress could not be saved: \"profiles/1.xml\" in the game's "
                           "save folder cannot be read or is damaged, and no copy of it could be kept: "
                           "\"profiles/1.xml.bad\" is a folder in the way (Is a directory). Remove it, then play on.";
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
    EXPECT_EQ(Count(log, "profiles/1.xml.bad' is a folder, not a file: it is not replaced."), 2u) << log;
    EXPECT_EQ(Count(log, "The profile 'user://profiles/1.xml' is damaged (it names no player) and could not be kept "
                         "aside: 'user://profiles/1.xml.bad' is a folder in the way: Is a directory."),
              1u)
        << log;
    EXPECT_EQ(Count(log, "Unable to save 'user://profiles/1.xml': the damaged file it would replace could not be kept "
                         "aside ('user://profiles/1.xml.bad' is a folder in the way: Is a directory)"),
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

// A new player's save ended by a kill at each of its steps (each rename that puts a
// written file in place, each deletion of a file), as a player would make the player
// (Extras, Profiles, New, "Cara", OK), with the program killed by a library preloaded
// into it. The steps are the profiles first, the index last, then the deletion of the
// temporary profile the new player replaces. The next start after each kill is quiet,
// with the player active who was active before the save (while the index was not yet
// written) or the new one, every listed profile there with its progress, and no leftover
// of the write that was cut short. The kills run side by side, each in a run folder of
// its own.
TEST_F(ProgramProfiles, NewPlayerKilledAtEachStepOfItsSaveLeavesTheStateBeforeOrAfter)
{
    const std::string ann_missions = "\t\t<node id=\"MISSION1_1\" rating=\"3\" times_played=\"2\" />\n";
    const std::string bob_missions = "\t\t<node id=\"MISSION1_2\" rating=\"2\" times_played=\"1\" />\n";
    const struct {
        const char *name;
        std::vector<std::string> names;  // the players before, by file number ("" the temporary one)
        int active;                      // the active entry before
        std::vector<std::string> steps;  // the new player's save, as the library sees it
    } kCases[] = {
        {"a second player active", {"Ann", "Bob"}, 1,
         {"rename 1.xml", "rename 2.xml", "rename 3.xml", "rename index.xml"}},
        {"the temporary profile replaced", {""}, 0, {"rename 2.xml", "rename index.xml", "unlink 1.xml"}},
    };
    // Preloads the library: the steps on the player's profiles are logged in the run
    // folder's steps.txt, and the run is killed before step kill_at (0: not killed). A
    // sanitizer build wants its runtime first among the libraries loaded, which the
    // preloaded one comes before: that check is turned off.
    auto preload = [](const fs::path &dir, int kill_at) {
        return AtFileSteps(ORVEX_STEP_KILLER, dir, "/profiles/", "ORVEX_KILL_AT_STEP=" + std::to_string(kill_at));
    };
    // The steps logged, each as "rename <file>" with the file's name in the profiles folder.
    auto steps_logged = [](const fs::path &dir) {
        std::vector<std::string> steps;
        std::ifstream in(dir / "steps.txt");
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find("/profiles/");
            steps.push_back(at == std::string::npos ? line : line.substr(0, line.find(' ') + 1) + line.substr(at + 10));
        }
        return steps;
    };
    // What a run folder holds after its runs.
    struct Trial {
        fs::path dir;
        int killed_status = 0, restart_status = -1;
        std::string steps, restart_log, restart_out, index;
        std::vector<std::string> profiles;  // the old players' files, by number
        std::vector<std::string> leftovers;  // writes' siblings in the profiles folder
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        // The players before, in the run folder dir.
        auto start_over = [&](const fs::path &dir) {
            const fs::path player = dir / kUserDir;
            fs::remove_all(player);
            fs::remove(dir / "steps.txt");
            fs::create_directories(player / "profiles");
            std::string index;
            for (size_t n = 1; n <= c.names.size(); n++) {
                const std::string &name = c.names[n - 1];
                WriteProfile((int)n, "\t\t<node id=\"name\" value=\"" + name + "\" />\n",
                             name == "Ann" ? ann_missions : name == "Bob" ? bob_missions : "", player);
                index += "\t\t<node id=\"" + std::to_string(n) + ".xml\" />\n";
            }
            WriteIndex(index, c.active, player);
        };
        // Not killed: the steps of the new player's save, then those of the exit's.
        start_over(dir_);
        ASSERT_EQ(RunScript(NewPlayerCara(LogName(1)), "", preload(dir_, 0)), 0) << Output();
        ASSERT_TRUE(AllAwaitsSeen()) << Output();
        std::vector<std::string> steps = steps_logged(dir_);
        ASSERT_GT(steps.size(), c.steps.size()) << "the exit saves the players as well";
        steps.resize(c.steps.size());
        EXPECT_EQ(steps, c.steps);
        const size_t index_step = std::find(c.steps.begin(), c.steps.end(), "rename index.xml") - c.steps.begin() + 1;
        const std::string before = c.names[c.active];

        // Killed before each step, and before the exit's first (the new player's save
        // whole); then started again.
        std::vector<Trial> trials(c.steps.size() + 1);
        std::vector<std::thread> runs;
        for (Trial &t : trials) {
            t.dir = testsupport::MakeRunFolder("kill", kProgramDir);
            ASSERT_FALSE(t.dir.empty());
            start_over(t.dir);
        }
        for (size_t i = 0; i < trials.size(); i++) {
            Trial &t = trials[i];
            runs.emplace_back([&, i] {
                std::ofstream(t.dir / "new.txt") << NewPlayerCara(LogName(1));
                t.killed_status = testsupport::RunHeadless(deadline_, kProgram, t.dir.string(), "new.txt", "",
                                                           "killed.out", preload(t.dir, (int)i + 1));
                t.steps = ReadAll(t.dir / "steps.txt");
                std::ofstream(t.dir / "restart.txt") << Await(LogName(2), "Screen 'MainMenu' shown.") + "exit\n";
                t.restart_status = testsupport::RunHeadless(deadline_, kProgram, t.dir.string(), "restart.txt", "",
                                                            "restart.out");
                t.restart_log = ReadAll(t.dir / LogName(2));
                t.restart_out = ReadAll(t.dir / "restart.out");
                const fs::path profiles = t.dir / kUserDir / "profiles";
                t.index = ReadAll(profiles / "index.xml");
                for (size_t n = 1; n <= c.names.size() + 1; n++)
                    t.profiles.push_back(fs::is_regular_file(profiles / (std::to_string(n) + ".xml"))
                                             ? ReadAll(profiles / (std::to_string(n) + ".xml"))
                                             : "(none)");
                for (const fs::directory_entry &e : fs::directory_iterator(profiles))
                    if (OV_WriteSiblingEnd(e.path().filename().c_str()))
                        t.leftovers.push_back(e.path().filename().string());
            });
        }
        for (std::thread &run : runs)
            run.join();
        for (size_t i = 0; i < trials.size(); i++) {
            const Trial &t = trials[i];
            const int kill_at = (int)i + 1;
            SCOPED_TRACE("killed before step " + std::to_string(kill_at));
            std::error_code ignored;
            fs::remove_all(t.dir, ignored);
            ASSERT_NE(t.steps.find("killed before step " + std::to_string(kill_at)), std::string::npos) << t.steps;
            ASSERT_EQ(t.restart_status, 0) << t.restart_out;
            const std::string &log = t.restart_log;
            EXPECT_NE(log.find("ORVEX log: 0 errors,"), std::string::npos) << log;
            // The active player is the one written at the exit (made active, so changed).
            const std::string active = (size_t)kill_at <= index_step ? before : "Cara";
            EXPECT_EQ(Count(log, "Saving profile '" + active + "'"), 1u) << log;
            EXPECT_EQ(Count(log, "Saving profile '"), 1u) << log;
            // Every listed profile is there, the old players with their progress.
            for (size_t n = 1; n <= t.profiles.size(); n++) {
                const bool listed = t.index.find("<node id=\"" + std::to_string(n) + ".xml\" />") != std::string::npos;
                if (listed) {
                    EXPECT_NE(t.profiles[n - 1], "(none)") << n << ".xml\n" << t.index;
                }
                if (n == t.profiles.size()) {
                    EXPECT_EQ(listed, active == "Cara") << t.index;
                } else if (c.names[n - 1] == "Ann") {
                    EXPECT_NE(t.profiles[n - 1].find(ann_missions), std::string::npos) << t.profiles[n - 1];
                } else if (c.names[n - 1] == "Bob") {
                    EXPECT_NE(t.profiles[n - 1].find(bob_missions), std::string::npos) << t.profiles[n - 1];
                }
            }
            EXPECT_TRUE(t.leftovers.empty()) << t.leftovers.front();
        }
    }
}
