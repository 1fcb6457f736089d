// Whatever stands where the program keeps the player's files, through the built program
// run headless as a child process: a named pipe, a folder, a dangling link, a link to a
// file outside the player's folder, a link to /dev/zero and a file of mode 000, each put
// at every registered player file and at its sibling's old name, then a start to the menu, a
// won battle and a change of the settings. No run blocks (each ends in the test's time), nothing is written outside
// the player's folder, each thing is said with its kind, and the program opens no path
// of the player's folder that its registry does not hold.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctype.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/entry/program_run_fixture.h"

using namespace programrun;

namespace {

// A won battle: the automated test player plays the first mission to its end screen.
const char kWinFirstMission[] = "--developer --features AUTO_TESTING_MODE --seed 1 --autoplay-mission "
                                "CHAPTER1:MISSION1_1 --autoplay-stop 1 --autoplay-limit 900";
// The player's files a start and a won battle read or write (the run logs are left to the
// tests of the run log: a thing at the first one's name is the next number's business).
const std::vector<std::string> kPlayerFiles = {"profiles/index.xml", "profiles/1.xml",    "user/stats-v111.dat",
                                               "user/save-15.dat",   "user/config.dat",   "leaderboards-db.xml",
                                               "talvik-news.txt",    "logs/playlog-default.csv"};
// The engine's line for a path it was asked to open that the registry does not hold.
const char kUnregistered[] = "is not a registered player file";

// The ordinary user the mode-000 case runs the game as (root reads any file).
const std::string kAsNobody = AsOrdinaryUser();

// A change of the settings whose save is refused, by taps on the 1024 x 600 display: OK
// on the start's notice (the saved battle cannot be reached), Extras and Options from the
// main menu, "Replay tips" (which saves the profiles at once), OK on the notice of the
// refused save, then Back (which saves them again): each save's own line is awaited, so a
// Back that never lands is an await that gives up (the shutdown's save comes after both).
std::string ChangeTheSettings(const std::string &log)
{
    return Await(log, "Screen 'MainMenu' shown.") + TapOn(log, "PopupOk", "512 354") +
           Await(log, "Removing 'PopupOk' from Screen Stack") + "wait 300\n" + Tap("512 396") +
           TapOn(log, "Extras", "512 180") + TapOn(log, "Options", "512 408") +
           Await(log, "Saving all profiles.") + TapOn(log, "PopupOk", "512 354") +
           Await(log, "Removing 'PopupOk' from Screen Stack") + Tap("152 39") +
           Await(log, "Saving all profiles.", 20000) + "exit\n";
}

// One kind of thing: how it is put at a path, and the words the program says it with.
struct Thing {
    const char *name;
    const char *words;  // "" for a file of mode 000, said with the system's reason
    bool as_user;       // run as an ordinary user (root reads a file of mode 000)
    std::function<void(const fs::path &at, const fs::path &outside)> put;
};

void Link(const fs::path &to, const fs::path &at)
{
    fs::create_symlink(to, at);
}

const std::vector<Thing> &Things()
{
    static const std::vector<Thing> things = {
        {"pipe", "a named pipe", false,
         [](const fs::path &at, const fs::path &) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
        // A folder with something in it: no start can clear it away.
        {"folder", "a folder", false,
         [](const fs::path &at, const fs::path &) {
             fs::create_directories(at);
             std::ofstream(at / "keep") << "x";
         }},
        {"dangling-link", "a link that leads nowhere", false,
         [](const fs::path &at, const fs::path &outside) {
             Link(outside / ("missing-" + at.filename().string()), at);
         }},
        {"outside-link", "a link to a file", false,
         [](const fs::path &at, const fs::path &outside) { Link(outside / "target", at); }},
        {"folder-link", "a link to a folder", false,
         [](const fs::path &at, const fs::path &outside) {
             fs::create_directories(outside / "folder");
             fs::create_directory_symlink(outside / "folder", at);
         }},
        {"dev-zero-link", "a link to a device", false, [](const fs::path &at, const fs::path &) { Link("/dev/zero", at); }},
        {"mode-000", "", true,
         [](const fs::path &at, const fs::path &) {
             std::ofstream(at) << "unreadable";
             fs::permissions(at, fs::perms::none);
         }},
    };
    return things;
}

const char kTargetBytes[] = "outside the player's folder";

}  // namespace

class ProgramThingsInTheWay : public ProgramRunTest {};

// One kind of thing at every player file and at every sibling (each kind a test of its
// own): a start to the menu, a won battle, then a change of the settings.
class ProgramThingInTheWay : public ProgramThingsInTheWay, public ::testing::WithParamInterface<size_t> {};

TEST_P(ProgramThingInTheWay, NoneBlocksNoneIsWrittenThroughEachIsSaidWithItsKind)
{
    const Thing &thing = Things()[GetParam()];
    const fs::path player = Player();
    const fs::path outside = dir_ / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "target") << kTargetBytes;
    for (const std::string &file : kPlayerFiles) {
        fs::create_directories((player / file).parent_path());
        ASSERT_NO_FATAL_FAILURE(thing.put(player / file, outside));
        ASSERT_NO_FATAL_FAILURE(thing.put(player / (file + ".tmp"), outside));
    }
    std::string as = "";
    if (thing.as_user) {
        if (system("command -v setpriv > /dev/null") != 0)
            GTEST_SKIP() << "setpriv (util-linux) is not installed";
        if (system((std::string(kAsNobody) + " test -x '" + kProgram + "' -a -r '" + kProgramDir + "/prog.xml'")
                       .c_str()) != 0)
            GTEST_SKIP() << "the ordinary user cannot reach the built program (a folder on its way is private)";
        ASSERT_EQ(system(("chown -R -h 65534:65534 '" + dir_.string() + "'").c_str()), 0);
        as = kAsNobody;
    }
    EXPECT_EQ(RunScript(Await(LogName(1), "Screen 'MainMenu' shown.") + "wait 300\nexit\n", "", as), 0) << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();
    // The test player wins, but the win cannot be saved over the thing in the way: it
    // ends with status 1 and says why on standard error.
    const int won = RunScript(kUntilThePlayerStops, kWinFirstMission, as);
    EXPECT_TRUE(WIFEXITED(won) && WEXITSTATUS(won) == 1) << won << "\n" << Output();
    EXPECT_NE(Output().find("AI player: the progress of the run is not all saved"), std::string::npos) << Output();
    EXPECT_EQ(RunScript(ChangeTheSettings(LogName(3)), "", as), 0) << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();
    EXPECT_EQ(ReadAll(outside / "target"), kTargetBytes) << "written through a link";
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(outside))
        EXPECT_TRUE(e.path() == outside / "target" || e.path() == outside / "folder") << "made through a link: " << e.path();
    const std::string menu_log = Log(1), won_log = Log(2), settings_log = Log(3);
    const std::string all = menu_log + won_log + settings_log;
    EXPECT_EQ(Count(all, kUnregistered), 0u) << all;
    EXPECT_NE(won_log.find("ended with 'LevelWon'"), std::string::npos) << won_log;
    EXPECT_GE(Count(settings_log, "Saving all profiles."), 2u) << settings_log;
    // At a sibling's old name only a regular file can be a cut write's: the first start
    // removes it and says so once. Anything else there is the player's: it stays, is
    // not spoken of, and blocks no write (each write takes a fresh name).
    for (const std::string &file : kPlayerFiles) {
        const std::string sibling = "user://" + file + ".tmp";
        const bool a_file = fs::is_regular_file(fs::symlink_status(player / (file + ".tmp")));
        if (std::string(thing.name) == "mode-000") {
            EXPECT_FALSE(a_file) << file;
            EXPECT_EQ(Count(menu_log, "Removed '" + sibling + "', left by a write that was cut short."), 1u)
                << file << "\n"
                << menu_log;
        } else {
            EXPECT_TRUE(fs::exists(fs::symlink_status(player / (file + ".tmp")))) << file;
            EXPECT_EQ(Count(all, sibling), 0u) << file << "\n" << all;
        }
    }
    // A file of mode 000 is not read: the start says the index and the statistics with the
    // system's reason, and each file keeps its bytes and its mode.
    if (thing.as_user) {
        for (const char *read : {"profiles/index.xml", "user/stats-v111.dat"}) {
            bool said = false;
            std::istringstream lines(menu_log);
            for (std::string line; std::getline(lines, line);)
                said = said || (line.find(std::string("'user://") + read + "'") != std::string::npos &&
                                line.find("Permission denied") != std::string::npos);
            EXPECT_TRUE(said) << read << "\n" << menu_log;
        }
        for (const std::string &file : kPlayerFiles) {
            EXPECT_EQ(fs::status(player / file).permissions() & fs::perms::all, fs::perms::none) << file;
            fs::permissions(player / file, fs::perms::owner_read);
            EXPECT_EQ(ReadAll(player / file), "unreadable") << file;
        }
    }
    // The files the start reads are said with their kind: the index and the profile.
    if (thing.words[0]) {
        for (const char *read : {"profiles/index.xml", "user/save-15.dat"}) {
            // A line names the file, and what it is in its place.
            bool said = false;
            std::istringstream lines(menu_log);
            for (std::string line; std::getline(lines, line);)
                said = said || (line.find(std::string("'user://") + read + "'") != std::string::npos &&
                                line.find(std::string("it is ") + thing.words + ", not a file") != std::string::npos);
            EXPECT_TRUE(said)
                << read << "\n"
                << menu_log;
        }
        // The saved battle that cannot be reached is told on the main menu with its kind.
        EXPECT_EQ(Count(menu_log, std::string("Telling the player: Your progress cannot be read: \"user/save-15.dat\" "
                                              "in the game's save folder cannot be reached: it is ") +
                                      thing.words + ", not a file"),
                  1u)
            << menu_log;
        // The settings' save is refused and told, the thing in the way named with its
        // kind and the advice to remove it; the player goes on to the menu.
        const std::string told = std::string("Telling the player: Your progress could not be saved: "
                                             "\"profiles/index.xml\" in the game's save folder could not be written: ");
        EXPECT_GE(Count(settings_log, told + "it is " + thing.words + ", not a file"), 1u) << settings_log;
        EXPECT_NE(settings_log.find("Remove it, then play on."), std::string::npos) << settings_log;
    }
    // What stands at a file's name is no damaged or unreadable file: no line of the three
    // runs calls a player's file damaged, "there", or kept aside, and the start to the menu
    // says each thing as a warning (a file of mode 000 is a file that does not read: an
    // error, said so); a save lost at the end is the start's only error.
    if (thing.words[0]) {
        for (const std::string &file : kPlayerFiles) {
            std::istringstream lines(all);
            for (std::string line; std::getline(lines, line);) {
                if (line.find("'user://" + file + "'") == std::string::npos)
                    continue;
                for (const char *untrue : {"damaged", "is there but", "kept aside", "to keep aside"})
                    EXPECT_EQ(line.find(untrue), std::string::npos) << file << ": " << line;
            }
        }
        // Its only errors are the saves the run ended without (the index's).
        const size_t summary = menu_log.find("ORVEX log: ");
        int errors = -1;
        ASSERT_NE(summary, std::string::npos) << menu_log;
        ASSERT_EQ(sscanf(menu_log.c_str() + summary, "ORVEX log: %d errors,", &errors), 1) << menu_log;
        EXPECT_EQ((size_t)errors, Count(menu_log, "the run ends before it could be saved")) << menu_log;
    }
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ProgramThingInTheWay, ::testing::Range(size_t{0}, Things().size()),
                         [](const ::testing::TestParamInfo<size_t> &kind) {
                             std::string name = Things()[kind.param].name;
                             for (char &c : name)
                                 c = c == '-' ? '_' : c;
                             return name;
                         });

// A thing at the name of a file the battles write, taken away while the test player
// plays (once its first score is submitted): whether its save was refused before or
// not, the file is made in its place, nothing was ever called damaged or kept aside,
// and the run, all its saves made, closes without an error and ends 0.
class ProgramThingTakenAway : public ProgramThingsInTheWay,
                              public ::testing::WithParamInterface<std::tuple<size_t, const char *>> {};

TEST_P(ProgramThingTakenAway, TheSaveIsMadeAndNothingIsCalledDamaged)
{
    const Thing &thing = Things()[std::get<0>(GetParam())];
    const std::string file = std::get<1>(GetParam());
    const fs::path at = Player() / file;
    const fs::path outside = dir_ / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "target") << kTargetBytes;
    fs::create_directories(at.parent_path());
    ASSERT_NO_FATAL_FAILURE(thing.put(at, outside));
    std::atomic<bool> ended{false};
    int status = -1;
    std::thread run([&] {
        status = RunScript(kUntilThePlayerStops, "--features AUTO_TESTING_MODE --seed 1 --autoplay-mission "
                                                 "EXTRAS:DUNE_SURVIVAL --autoplay-stop 2 --autoplay-limit 5");
        ended = true;
    });
    bool submitted = false;
    while (!(submitted = Log(1).find("Submit #1") != std::string::npos) && !ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    fs::remove_all(at);
    run.join();
    ASSERT_TRUE(submitted) << Log(1) << Output();
    const std::string log = Log(1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output() << log;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at))) << file << "\n" << log;
    EXPECT_EQ(ReadAll(outside / "target"), kTargetBytes) << "written through a link";
    EXPECT_NE(log.find("'user://" + file + "' cannot be read: it is " + thing.words + ", not a file"),
              std::string::npos)
        << log;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        for (const char *untrue : {"damaged", "is there but", "kept aside", "to keep aside"})
            EXPECT_EQ(line.find(untrue), std::string::npos) << line;
    EXPECT_EQ(Count(log, "ORVEX log: 0 errors,"), 1u) << log;
}

// Every kind said with words (a file of mode 000 is a file, not a thing in its place) at
// the scores' file, which each battle of the run writes (the statistics' route is the
// unit tests').
std::vector<size_t> KindsWithWords()
{
    std::vector<size_t> kinds;
    for (size_t i = 0; i < Things().size(); i++)
        if (Things()[i].words[0])
            kinds.push_back(i);
    return kinds;
}

INSTANTIATE_TEST_SUITE_P(EveryKindAtEachBattleFile, ProgramThingTakenAway,
                         ::testing::Combine(::testing::ValuesIn(KindsWithWords()),
                                            ::testing::Values("leaderboards-db.xml")),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, const char *>> &p) {
                             std::string name = std::string(Things()[std::get<0>(p.param)].name) + "_at_" +
                                                std::get<1>(p.param);
                             for (char &c : name)
                                 c = isalnum((unsigned char)c) ? c : '_';
                             return name;
                         });

// The registry's check in the real program: a menu script that asks for a file of the
// player's folder no owner registered is logged at error level with the name, once; a
// registered one passes without a word.
TEST_F(ProgramThingsInTheWay, AnUnregisteredPlayerPathIsAnError)
{
    ReplaceProgramFile("ui/main-menu.lua", ReadAll(fs::path(kProgramDir) / "ui/main-menu.lua") +
                                               "\nOV_FileExists (\"user://not-ours.txt\");\n"
                                               "OV_FileExists (\"user://leaderboards-db.xml\");\n");
    ASSERT_EQ(RunScript(Await(LogName(1), "Screen 'MainMenu' shown.") + "wait 300\nexit\n"), 0) << Output();
    const std::string log = Log(1);
    EXPECT_EQ(Count(log, "'user://not-ours.txt' is not a registered player file (reading)."), 1u) << log;
    EXPECT_EQ(Count(log, kUnregistered), 1u) << log;
}
