// The built program run headless as a child process from a run folder whose program
// directory is the built one (as scripts/run.sh lays it out), with an event script
// that ends it: the log shows the services start and stop in their order, and the
// player's first profile is created once and loaded by the next run. Each run is fitted
// into the test's own time (tests/support/program_run.h): an await that gives up, or a
// run killed at the test's deadline, fails the test with its own message.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "player-names.h"
#include "tests/entry/program_run_fixture.h"

#include <chrono>

using namespace programrun;

using ProgramRun = ProgramRunTest;

namespace {

// The most calls of the stat family naming a path that a start to the menu may make.
// It makes about 450; one that asks about every name a registered pattern could
// give makes tens of thousands.
const size_t kStatCallsAtMost = 2000;

}  // namespace

TEST_F(ProgramRun, ServicesStartAndStopInOrderAndTheFirstProfileIsKept)
{
    ASSERT_EQ(Run(), 0) << Output();
    std::string log = Log(1);
    ExpectInOrder(log, {"Now using #0: 'user://'", "AudioManager::Initialize.", "Loading all profiles.",
                        "Profiles database index doesn't exists. Creating new.", "ORVEX Core PreInitialized.",
                        "Initializing Program 'Orvex Game'..", "Prog Init.", "ORVEX Shutdown.",
                        "Saving all profiles.", "Manager::Shutdown.", "LuaManager::Shutdown."});
    EXPECT_EQ(log.find("res://data-src"), std::string::npos) << "the shipped settings are not developer mode";

    std::string index = ReadAll(dir_ / kUserDir / "profiles/index.xml");
    EXPECT_NE(index.find("0.75"), std::string::npos) << index;
    EXPECT_NE(index.find("1.xml"), std::string::npos) << index;
    std::string first = ReadAll(dir_ / kUserDir / "profiles/1.xml");
    EXPECT_NE(first.find("\"Player\""), std::string::npos) << first;

    ASSERT_EQ(Run(), 0) << Output();
    std::string again = Log(2);
    ExpectInOrder(again, {"Loading all profiles.", "Prog Init.", "Saving all profiles.", "LuaManager::Shutdown."});
    EXPECT_EQ(again.find("Creating new."), std::string::npos) << again;
    EXPECT_FALSE(fs::exists(dir_ / kUserDir / "profiles/2.xml")) << "no second profile";
    EXPECT_NE(ReadAll(dir_ / kUserDir / "profiles/1.xml").find("\"Player\""), std::string::npos);
    std::string index_again = ReadAll(dir_ / kUserDir / "profiles/index.xml");
    EXPECT_NE(index_again.find("1.xml"), std::string::npos) << index_again;
    EXPECT_EQ(index_again.find("2.xml"), std::string::npos) << index_again;
}

// A normal (not developer) run whose player folder cannot be written: every failed save
// is an error line naming the file and the reason, counted in the log's summary, and the
// player is told once, on screen, through the game's message popup. The player folder
// is made read-only by a read-only mount of its own (root writes through permissions) or
// by its permissions; its logs folder stays writable.
TEST_F(ProgramRun, ReadOnlyPlayerFolderIsToldInTheLogAndOnScreen)
{
    ASSERT_EQ(Run(), 0) << Output();  // the first run makes the profile
    const fs::path player = dir_ / kUserDir;
    std::string reason;
    std::string prefix;
    if (geteuid() == 0) {
        const std::string p = player.string(), hold = (dir_ / "hold").string();
        fs::create_directories(hold);
        prefix = "unshare -m sh -c 'mount --bind \"" + p + "/logs\" \"" + hold + "\" && mount --bind \"" + p + "\" \"" +
                 p + "\" && mount -o remount,ro,bind \"" + p + "\" && mount --bind \"" + hold + "\" \"" + p +
                 "/logs\" && exec \"$0\" \"$@\"' ";
        if (system(("unshare -m true 2>/dev/null")) != 0)
            GTEST_SKIP() << "running as root without the right to make a mount namespace";
        reason = "Read-only file system";
    } else {
        fs::permissions(player, fs::perms::owner_read | fs::perms::owner_exec);
        fs::permissions(player / "profiles", fs::perms::owner_read | fs::perms::owner_exec);
        reason = "Permission denied";
    }
    // Play, the first mission's Play, past the chapter page: the battle's loader saves
    // the profiles, then the notice comes over it. Each tap waits in the log for its
    // screen to be shown whole (a screen fading in takes no input), so a loaded machine,
    // whose slow frames stretch the fades, only makes the run longer.
    const std::string log = std::string(kUserDir) + "/logs/orvex-0002.log";
    std::ofstream(dir_ / "exit.txt") << TapOn(log, "MainMenu", "510 340") << TapOn(log, "PlayMenu", "782 535")
                                     << TapOn(log, "Chapter_1_Begin", "510 500") << Await(log, "PushScreen: 'PopupOk'")
                                     << "wait 500\nexit\n";
    int status = Run("", prefix);
    fs::permissions(player, fs::perms::owner_all);
    fs::permissions(player / "profiles", fs::perms::owner_all);
    ASSERT_EQ(status, 0) << Output();
    EXPECT_EQ(ReadAll(dir_ / "run.out").find("script: await gave up"), std::string::npos) << ReadAll(dir_ / "run.out");
    const std::string text = Log(2);
    ExpectInOrder(text, {"PushScreen: 'LoaderTransition'", "Saving all profiles.",
                        "Unable to save 'user://profiles/1.xml': " + reason,
                        "Telling the player: Your progress could not be saved: \"profiles/1.xml\" in the game's save "
                        "folder could not be written (" +
                            reason + "). Let the game read and write there, then play on.\n",
                        "PushScreen: 'PopupOk'", "ORVEX Shutdown.",
                        "Unable to save 'user://profiles/1.xml': " + reason + "; the run ends before it could be saved"});
    // The index holds nothing new (the profile's file name and the settings as they were):
    // it is not written, so nothing is refused of it.
    EXPECT_EQ(text.find("Unable to save 'user://profiles/index.xml'"), std::string::npos) << text;
    size_t told = 0, failed = 0;
    for (size_t at = text.find("Telling the player"); at != std::string::npos; at = text.find("Telling the player", at + 1))
        told++;
    for (size_t at = text.find("Unable to save '"); at != std::string::npos; at = text.find("Unable to save '", at + 1))
        failed++;
    EXPECT_EQ(told, 1u) << "once per run";
    EXPECT_GE(failed, 2u) << "the profile at the battle's loading and at the exit";
    size_t summary = text.find("ORVEX log: ");
    ASSERT_NE(summary, std::string::npos) << text;
    // Each refusal is counted: a warning while its save waits, an error when it is lost.
    int errors = -1, warnings = -1;
    ASSERT_EQ(sscanf(text.c_str() + summary + 11, "%d errors, %d warnings", &errors, &warnings), 2)
        << text.substr(summary, 60);
    EXPECT_GE((size_t)(errors + warnings), failed) << text.substr(summary, 60);
}

// Damaged player files in a fresh run folder, as a player might find them: an index
// whose names were damaged and that lists a folder, two profiles with progress it no
// longer names, a profile cut to 0 bytes, a news state of 10 MB and a leaderboards
// database cut short. The run says each at error level (the log's summary counts them),
// keeps each aside once and lists every profile again; the folder at a listed name is in
// the way, no damage: a warning, left as it is and still listed. The next runs find sound
// files, say nothing at error level and copy nothing more.
TEST_F(ProgramRun, DamagedPlayerFilesAreSaidOnceAndTheProgressStaysListed)
{
    const fs::path player = dir_ / kUserDir;
    fs::create_directories(player / "profiles/4.xml");
    const std::string head = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n";
    std::ofstream(player / "profiles/1.xml")
        << head << "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Ann\" />\n\t</array>\n"
        << "\t<array id=\"missions\">\n\t\t<node id=\"MISSION1_1\" rating=\"3\" times_played=\"2\" />\n\t</array>\n</root>\n";
    std::ofstream(player / "profiles/2.xml")
        << head << "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Bob\" />\n\t</array>\n</root>\n";
    std::ofstream(player / "profiles/3.xml");
    std::ofstream(player / "profiles/index.xml")
        << head << "\t<array id=\"!PROFILE_INDEX\">\n\t\t<node id=\"-1.xml\" />\n\t\t<node id=\"-2.xml\" />\n"
        << "\t\t<node id=\"4.xml\" />\n\t</array>\n\t<array id=\"!STATE\">\n\t\t<node id=\"ACTIVE_PROFILE\" index=\"0\" />\n"
        << "\t</array>\n</root>\n";
    std::ofstream(player / "talvik-news.txt") << "OLD_NEWS=" << std::string(10 * 1048576, 'a');
    std::ofstream(player / "leaderboards-db.xml")
        << head << "<array id=\"CAMPAIGN\">\n<node player=\"Ann\" points=\"120\" duration=\"300\" />\n<node pla";

    ASSERT_EQ(Run(), 0) << Output();
    const std::string log = Log(1);
    // A folder at a listed profile's name is a thing in the way, said as what it is at
    // warning level; the damaged files are errors.
    const std::string in_the_way =
        "The profile 'user://profiles/4.xml' listed in the index does not open: it is a folder, not a file: Is a "
        "directory.";
    EXPECT_EQ(Count(log, in_the_way), 1u) << log;
    const std::vector<std::string> errors = {
        "The profile index 'user://profiles/index.xml' is damaged (it lists '-1.xml', which is no profile of its "
        "own): kept aside as 'user://profiles/index.xml.bad'.",
        "The profile 'user://profiles/3.xml' is damaged (it names no player): kept aside as "
        "'user://profiles/3.xml.bad'.",
        "Talvik news: bad state file kept as 'user://talvik-news.txt.bad'",
        "Leaderboards database damaged, kept as 'user://leaderboards-db.xml.bad'.",
    };
    for (const std::string &e : errors)
        EXPECT_NE(log.find(e), std::string::npos) << "missing: " << e << "\n" << log;
    EXPECT_NE(log.find("ORVEX log: " + std::to_string(errors.size()) + " errors,"), std::string::npos) << log;

    // Every profile is listed again, Ann's progress with her, and she is still active.
    const std::string index = ReadAll(player / "profiles/index.xml");
    const size_t one = index.find("<node id=\"1.xml\" />"), two = index.find("<node id=\"2.xml\" />"),
                 three = index.find("<node id=\"3.xml\" />");
    EXPECT_TRUE(one != std::string::npos && two != std::string::npos && three != std::string::npos) << index;
    // The folder at 4.xml, the one name the damaged index gave that could be a profile,
    // keeps its place first; the profiles found beside it follow in the folder's order.
    const size_t four = index.find("<node id=\"4.xml\" />");
    EXPECT_TRUE(four < one && one < two && two < three) << index;
    EXPECT_NE(index.find("<node id=\"ACTIVE_PROFILE\" index=\"1\" />"), std::string::npos) << index;
    EXPECT_NE(ReadAll(player / "profiles/1.xml").find("<node id=\"MISSION1_1\" rating=\"3\""), std::string::npos);
    EXPECT_NE(ReadAll(player / "profiles/index.xml.bad").find("-2.xml"), std::string::npos);
    std::error_code missing;
    EXPECT_EQ(fs::file_size(player / "profiles/3.xml.bad", missing), 0u) << missing.message();
    EXPECT_EQ(fs::file_size(player / "talvik-news.txt.bad", missing), 9u + 10 * 1048576) << missing.message();
    EXPECT_EQ(ReadAll(player / "talvik-news.txt"), "OLD_NEWS=");
    EXPECT_TRUE(fs::is_directory(player / "profiles/4.xml")) << "left as it is";

    // Two more starts: nothing said, nothing copied, the folder no larger.
    auto folder_bytes = [&]() {
        uintmax_t total = 0;
        for (const auto &entry : fs::recursive_directory_iterator(player))
            if (entry.is_regular_file() && entry.path().parent_path().filename() != "logs")
                total += entry.file_size();
        return total;
    };
    const uintmax_t after_first = folder_bytes();
    for (int run = 2; run <= 3; run++) {
        ASSERT_EQ(Run(), 0) << Output();
        const std::string again = Log(run);
        EXPECT_NE(again.find("ORVEX log: 0 errors,"), std::string::npos) << again;
    }
    EXPECT_LT(folder_bytes(), after_first + 4096) << "the player's folder grew";
    for (const char *copy : {"profiles/index.xml.bad2", "profiles/3.xml.bad2", "talvik-news.txt.bad2",
                             "leaderboards-db.xml.bad2"})
        EXPECT_FALSE(fs::exists(player / copy)) << copy;
}

// The window's close button over the main menu asks first: the question comes up and the
// program keeps running until the script's exit. The close comes once the loading screen
// has left the stack under the menu (while it is stacked a close request closes the
// program), however long a loaded machine takes to get there. That can be logged before
// or after the menu is shown: on a slow frame both happen in the same one.
TEST_F(ProgramRun, CloseRequestOverTheMenuAsksFirst)
{
    const std::string log = std::string(kUserDir) + "/logs/orvex-0001.log";
    std::ofstream(dir_ / "exit.txt") << "await 60000 " << log << " Removing 'Loading' from Screen Stack\nclose\nawait 60000 "
                                     << log << " PushScreen: 'ExitConfirmation'\nwait 500\nexit\n";
    ASSERT_EQ(Run(), 0) << Output();
    EXPECT_EQ(Output().find("script: await gave up"), std::string::npos) << Output();
    ExpectInOrder(Log(1), {"PushScreen: 'MainMenu'", "Removing 'Loading' from Screen Stack",
                           "PushScreen: 'ExitConfirmation'", "ORVEX Shutdown."});
}

// The script player in the program: an await after a wait gives up at its own limit,
// counted from when the wait is over, and the script goes on to its exit (the wait once
// put the await's start off at every look, and the run never ended).
TEST_F(ProgramRun, AnAwaitAfterAWaitGivesUpAtItsLimitAndTheScriptGoesOn)
{
    const std::string log = LogName(1);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunScript(Await(log, "Screen 'MainMenu' shown.") + "wait 600\nawait 2000 " + log +
                        " never-there\nexit\n"),
              0)
        << Output();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2600));
    EXPECT_EQ(Count(Output(), "script: await gave up: no 'never-there' in " + log + " after 2000 ms"), 1u) << Output();
    EXPECT_EQ(Count(Output(), "script: await gave up"), 1u) << Output();
    EXPECT_NE(Log(1).find("ORVEX Shutdown."), std::string::npos);
}

// In developer mode keys 1, 2 and 3 both slow every frame down while held and force
// their battle tips when pressed: the keys go down and stay held as a keyboard's do, and
// each tip is on screen in the first battle (in the order the keys were pressed, so that
// none is one the battle brings up itself). The awaits' limits are in proportion to how
// long each step takes: the start, the battle's loading and the first tip (which comes a
// few seconds into the battle) the longest.
TEST_F(ProgramRun, DeveloperKeysOneToThreeForceTheirTipsInBattle)
{
    const std::string log = std::string(kUserDir) + "/logs/orvex-0001.log";
    auto await = [&](const std::string &text, int ms = 20000) {
        return "await " + std::to_string(ms) + " " + log + " " + text + "\n";
    };
    auto hold = [&](char key, const char *tip, int ms = 20000) {
        return std::string("key '") + key + "' down\n" + await(std::string("Tutorial '") + tip + "' shown.", ms) +
               "key '" + key + "' up\n";
    };
    std::ofstream(dir_ / "exit.txt") << await("Screen 'MainMenu' shown.", 60000) << Tap("512 342")
                                     << await("Screen 'PlayMenu' shown.") << Tap("783 537")
                                     << await("Screen 'Chapter_1_Begin' shown.") << Tap("512 300")
                                     << await("LoaderTransition: the battle is ready", 60000) << Tap("512 300")
                                     << await("Screen 'Game' shown.") << hold('3', "POWERUPS", 60000)
                                     << hold('2', "FIRING") << hold('1', "MOVING") << "wait 200\nexit\n";
    ASSERT_EQ(Run("--developer"), 0) << Output();
    EXPECT_EQ(Output().find("script: await gave up"), std::string::npos) << Output();
    ExpectInOrder(Log(1), {"Screen 'Game' shown.", "Tutorial 'POWERUPS' shown.", "Tutorial 'FIRING' shown.",
                           "Tutorial 'MOVING' shown.", "ORVEX Shutdown."});
}

// The Profiles screen shows the profiles there are after each change made over it, also
// when the count and the active position stay as they were: "Player" deleted (an unnamed
// profile takes its place, listed as "Player 1"), "Dan" added (the unnamed one makes way
// for him), "Eve" added, and the active "Eve" deleted again. Taps and the typed names come
// in through the device; what the list holds is read back from it in the screen's log
// line, and the last such line before the next tap must match the profiles.
TEST_F(ProgramRun, ProfilesScreenListsTheProfilesAfterNewAndDelete)
{
    const std::string log = std::string(kUserDir) + "/logs/orvex-0001.log";
    auto await = [&](const std::string &text, int ms = 10000) {
        return "await " + std::to_string(ms) + " " + log + " " + text + "\n";
    };
    // Places on the 1024 x 600 picture.
    const char *extras = "512 396", *profiles = "512 234", *new_button = "408 411", *delete_button = "616 411",
               *yes = "608 360", *ok = "608 372";
    auto add = [&](const char *name) {
        return Tap(new_button) + await("Screen 'NewProfile' shown.") + "text " + name + "\n" + Tap(ok) +
               await("Removing 'NewProfile' from Screen Stack");
    };
    auto remove = [&]() {
        return Tap(delete_button) + await("Screen 'DeleteProfile' shown.") + Tap(yes) +
               await("Removing 'DeleteProfile' from Screen Stack");
    };
    std::ofstream(dir_ / "exit.txt") << await("Screen 'MainMenu' shown.", 60000) << Tap(extras)
                                     << await("Screen 'Extras' shown.") << Tap(profiles)
                                     << await("Screen 'Profiles' shown.") << remove() << add("Dan") << add("Eve")
                                     << remove() << "wait 300\nexit\n";
    ASSERT_EQ(Run(), 0) << Output();
    EXPECT_EQ(Output().find("script: await gave up"), std::string::npos) << Output();

    // Each change (as logged once its screen is shown), the tap after it, and what the
    // list holds at the last in between.
    struct Step {
        const char *shown, *change, *next, *listed;
    };
    const std::string text = Log(1);
    size_t at = text.find("Screen 'Profiles' shown.");
    ASSERT_NE(at, std::string::npos) << text;
    for (const Step &s : {Step{"Screen 'DeleteProfile' shown.", "profile 'Player'", "PushScreen: 'NewProfile'",
                               "'Player 1'; chosen: 'Player 1'."},
                          Step{"Screen 'NewProfile' shown.", "Saving profile 'Dan'", "PushScreen: 'NewProfile'",
                               "'Dan'; chosen: 'Dan'."},
                          Step{"Screen 'NewProfile' shown.", "Saving profile 'Eve'", "PushScreen: 'DeleteProfile'",
                               "'Dan', 'Eve'; chosen: 'Eve'."},
                          Step{"Screen 'DeleteProfile' shown.", "profile 'Eve'", "ORVEX Shutdown.",
                               "'Dan'; chosen: 'Dan'."}}) {
        const size_t change = text.find(s.change, text.find(s.shown, at));
        ASSERT_NE(change, std::string::npos) << "missing: " << s.change << "\n" << text.substr(at);
        const size_t next = text.find(s.next, change);
        ASSERT_NE(next, std::string::npos) << "missing after " << s.change << ": " << s.next;
        const size_t listed = text.rfind("Profiles listed: ", next);
        ASSERT_NE(listed, std::string::npos) << "nothing listed:\n" << text;
        const std::string shows = text.substr(listed + 17, text.find('\n', listed) - listed - 17);
        ASSERT_GT(listed, change) << "after '" << s.change << "' the list was not read again; it still shows " << shows;
        EXPECT_EQ(shows, s.listed) << "after '" << s.change << "'";
        at = next;
    }
}

// A start to the main menu asks the file system only about names that are there: each
// folder the player's files lie in is listed once and matched against the registry, and
// no name a pattern could give (a leftover of every numbered log or profile) is asked
// about. Every call of the stat family is counted (strace, every thread); the leftovers
// put in the way are still found and removed, a name nothing registered stays.
TEST_F(ProgramRun, AStartAsksOnlyAboutNamesThatAreThere)
{
    if (system("command -v strace > /dev/null") != 0)
        GTEST_SKIP() << "strace is not installed";
    ASSERT_EQ(Run(), 0) << Output();  // the profile is made
    const std::vector<std::string> leftovers = {"profiles/1.xml.tmp", "profiles/index.xml.bad.tmp",
                                                "logs/orvex-0007.log.tmp", "user/save-15.dat.tmp",
                                                "leaderboards-db.xml.tmp", "profiles/1.xml.tmp-abcd1234"};
    fs::create_directories(dir_ / kUserDir / "user");
    for (const std::string &name : leftovers)
        std::ofstream(dir_ / kUserDir / name) << "cut short";
    std::ofstream(dir_ / kUserDir / "profiles/notes.txt.tmp") << "not the program's";
    fs::create_directories(dir_ / "trace");
    // LeakSanitizer cannot work under ptrace: the sanitizer build's run leaves it off.
    ASSERT_EQ(RunScript(Await(LogName(2), "Screen 'MainMenu' shown.") + "exit\n", "",
                        "env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                        "strace -f -ff -qq -e trace=%%stat,openat -o '" + (dir_ / "trace/t").string() + "'"),
              0)
        << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();
    // The calls naming a path; the sibling names of the player's folder asked about and
    // not there, and those the run then made (a save's sibling, asked about first).
    size_t named = 0;
    std::set<std::string> missing, made;
    for (const fs::directory_entry &e : fs::directory_iterator(dir_ / "trace")) {
        std::istringstream lines(ReadAll(e.path()));
        for (std::string line; std::getline(lines, line);) {
            const size_t quote = line.find('"');
            if (quote == std::string::npos || line.find("AT_EMPTY_PATH") != std::string::npos)
                continue;
            const size_t from = quote + 1, to = line.find('"', from);
            const std::string path = line.substr(from, to == std::string::npos ? std::string::npos : to - from);
            const bool in_player = path.find(std::string(kUserDir) + "/") != std::string::npos &&
                                   OV_WriteSiblingEnd(path.c_str()) != 0;
            if (line.rfind("openat(", 0) == 0) {
                if (in_player && line.find("O_CREAT") != std::string::npos)
                    made.insert(path);
                continue;
            }
            named++;
            if (in_player && line.find("= -1 ENOENT") != std::string::npos)
                missing.insert(path);
        }
    }
    for (const std::string &path : made)
        missing.erase(path);
    EXPECT_EQ(missing, std::set<std::string>{}) << "names of leftovers asked about that nothing put there";
    EXPECT_GT(named, 0u) << "the trace saw no call";
    EXPECT_LT(named, kStatCallsAtMost) << "calls of the stat family naming a path, from start to the menu";
    printf("calls of the stat family naming a path: %zu\n", named);
    const std::string log = Log(2);
    for (const std::string &name : leftovers) {
        EXPECT_EQ(Count(log, "Removed 'user://" + name + "', left by a write that was cut short."), 1u) << log;
        EXPECT_FALSE(fs::exists(dir_ / kUserDir / name)) << name;
    }
    EXPECT_TRUE(fs::exists(dir_ / kUserDir / "profiles/notes.txt.tmp"));
}

// The program's message box is the program run again with its own switch first; a
// player's argument that only begins like it, or goes on past it, is the game's: the
// game starts and reaches its main menu. Each argument comes first, with four more after
// it, as the box's process is given.
TEST_F(ProgramRun, AnArgumentLikeTheMessageBoxSwitchStartsTheGame)
{
    for (const char *argument : {"--orvex-message-box-now", "--orvex-message-boxes", "--orvex-message-box=1",
                                 "--orvex-message", "--orvex-message-bo"}) {
        SCOPED_TRACE(argument);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        dir_ = testsupport::MakeRunFolder("argument", kProgramDir);
        ASSERT_FALSE(dir_.empty());
        const std::string script = testsupport::FitAwaits(Await(LogName(1), "Screen 'MainMenu' shown.") + "exit\n",
                                                          (long long)(deadline_.SecondsLeft() * 800.0));
        std::ofstream(dir_ / "start.txt") << script;
        const std::string cmd = "cd '" + dir_.string() + "' && timeout -s KILL " +
                                std::to_string(std::max(1, (int)deadline_.SecondsLeft())) + " '" + kProgram + "' '" +
                                argument + "' --headless --script start.txt --developer > run.out 2>&1";
        const int status = system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
        EXPECT_TRUE(AllAwaitsSeen()) << Output();
        EXPECT_NE(Log(1).find("Screen 'MainMenu' shown."), std::string::npos) << Output();
    }
}
