// A won battle whose profile cannot be written, in the built program run headless as a
// child process from a run folder whose program directory is the built one (as
// scripts/run.sh lays it out): the saved battle is kept while the win is not on the disk,
// and goes once the profile that holds the win is written, so that the main menu no
// longer offers a battle already won.
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/entry/program_run_fixture.h"

using namespace programrun;

namespace {

// Places on the 1024 x 600 display: Continue of the won battle's screen (ui/level-won.lua)
// and of the main menu (ui/main-menu.lua).
const char kWonContinue[] = "512 540", kMenuContinue[] = "512 288";
// The test player's run of the first mission, on a seed it wins.
const char kPlayFirstMission[] =
    "--developer --features AUTO_TESTING_MODE --seed 1 --autoplay-mission CHAPTER1:MISSION1_1 --autoplay-limit 900";
// The test player's profile, its XML cut short (damaged) after its name: the player plays
// on it, and with no copy of it kept aside (a folder in the way) no save writes it.
const char kDamagedProfile[] = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n\t<array id=\"!INFO\">\n"
                               "\t\t<node id=\"name\" value=\"dev_AIPlayer\" />\n\t</array>\n"
                               "\t<array id=\"missions\">\n\t\t<node id=\"MISSION1_1\" ";

class ProgramWonBattle : public ProgramRunTest {};

}  // namespace

// The test player wins the first mission (the battle saved between its waves) on its
// profile, which cannot be written: the win is kept as the saved battle. The test player
// is switched off on the won battle's screen (Ctrl+A), the way is cleared (the folder
// removed) and Continue tapped: that save writes the profile with the win, and the saved
// battle goes. The next start offers no battle to return to: the main menu's Continue is
// not there to tap.
TEST_F(ProgramWonBattle, KeptBattleGoesOnceTheProfileHoldingItsWinIsWritten)
{
    const fs::path profiles = Player() / "profiles";
    fs::create_directories(profiles);
    std::ofstream(profiles / "1.xml") << kDamagedProfile;
    std::ofstream(profiles / "index.xml") << kXmlHead << "\t<array id=\"!PROFILE_INDEX\">\n\t\t<node id=\"1.xml\" />\n"
                                          << "\t</array>\n</root>\n";
    fs::create_directory(profiles / "1.xml.bad");
    const fs::path saved_battle = Player() / "user/save-15.dat";

    const std::string first = LogName(1);
    const char kKept[] = "The win could not be saved: the saved battle is kept.";
    const std::string script = Await(first, kKept) + "key lctrl down\nkey 'A' press\nkey lctrl up\n" +
                               Await("way-clear.txt", "cleared") + TapOn(first, "LevelWon", kWonContinue) +
                               Await(first, "Deleting save game..") + "wait 300\nexit\n";
    int status = -1;
    std::atomic<bool> ended{false};
    std::thread run([&] {
        status = RunScript(script, kPlayFirstMission);
        ended = true;
    });
    bool kept = false;
    while (!(kept = Log(1).find(kKept) != std::string::npos) && !ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool battle_there = fs::is_regular_file(saved_battle);
    const std::string profile_then = ReadAll(profiles / "1.xml");
    fs::remove(profiles / "1.xml.bad");
    std::ofstream(dir_ / "way-clear.txt") << "cleared\n";
    run.join();
    ASSERT_TRUE(kept) << Log(1) << Output();
    ASSERT_EQ(status, 0) << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();
    EXPECT_TRUE(battle_there) << "no saved battle was kept for the win";
    EXPECT_EQ(profile_then, kDamagedProfile) << "the profile was written while the way was not clear";

    // The win's refused save, the test player switched off before it acted on the won
    // battle's screen, then the tap's save: the profile written, then the battle gone.
    const std::string log = Log(1);
    ExpectInOrder(log, {kKept, "AI Player is now DISABLED", "Saving profile 'dev_AIPlayer'",
                        "The win is saved now: the saved battle kept for it goes.", "Deleting save game.."});
    EXPECT_EQ(Count(log, "AI player: 1 result screens played"), 0u) << log;
    EXPECT_FALSE(fs::exists(saved_battle));
    const std::string written = ReadAll(profiles / "1.xml");
    EXPECT_NE(written.find("<node id=\"MISSION1_1\""), std::string::npos) << written;
    EXPECT_NE(written.find("times_played=\"1\""), std::string::npos) << written;
    EXPECT_EQ(ReadAll(profiles / "1.xml.bad"), kDamagedProfile);

    // The next start: the main menu's Continue tapped where it stands when shown.
    const std::string second = LogName(2);
    ASSERT_EQ(RunScript(TapOn(second, "MainMenu", kMenuContinue) + "wait 1000\nexit\n"), 0) << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();
    const std::string again = Log(2);
    EXPECT_EQ(again.find("PushScreen: 'PopupLoadGame'"), std::string::npos) << again;
    EXPECT_NE(again.find("ORVEX log: 0 errors,"), std::string::npos) << again;
    EXPECT_FALSE(fs::exists(saved_battle));
}

namespace {

// The player of the third mission: the first two won, the third open, the first
// chapter's tips seen (none stops the battle).
const char kThirdMissionPlayer[] =
    "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Player\" />\n\t</array>\n"
    "\t<array id=\"features\">\n\t\t<node id=\"POWERUP_MONEY\" tag=\"1\" />\n\t</array>\n"
    "\t<array id=\"missions\">\n\t\t<node id=\"MISSION1_1\" rating=\"3\" times_played=\"1\" />\n"
    "\t\t<node id=\"MISSION1_2\" rating=\"3\" times_played=\"1\" />\n\t\t<node id=\"MISSION1_3\" tag=\"1\" />\n"
    "\t</array>\n\t<array id=\"tutorials_completed\">\n"
    "\t\t<node id=\"MOVING\" tag=\"1\" />\n\t\t<node id=\"FIRING\" tag=\"1\" />\n"
    "\t\t<node id=\"TARGETING\" tag=\"1\" />\n\t\t<node id=\"ENEMY_LEAPER\" tag=\"1\" />\n"
    "\t\t<node id=\"SHOPPING\" tag=\"1\" />\n\t\t<node id=\"POWERUPS\" tag=\"1\" />\n"
    "\t\t<node id=\"BUNKER_TRASHED\" tag=\"1\" />\n\t\t<node id=\"UNDER_ATTACK\" tag=\"1\" />\n"
    "\t\t<node id=\"TROOPER_DEATH\" tag=\"1\" />\n\t\t<node id=\"TROOPER_REVIVE\" tag=\"1\" />\n"
    "\t\t<node id=\"MEDICAL_EMERGENCY\" tag=\"1\" />\n\t</array>\n";

// What stands at the saved battle's name when there is no saved battle: how it is put,
// and the words the program says it with.
struct InPlace {
    const char *name;
    const char *words;
    std::function<void(const fs::path &at, const fs::path &outside)> put;
};

const std::vector<InPlace> &ThingsInPlace()
{
    static const std::vector<InPlace> things = {
        {"pipe", "a named pipe", [](const fs::path &at, const fs::path &) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
        {"folder", "a folder",
         [](const fs::path &at, const fs::path &) {
             fs::create_directories(at);
             std::ofstream(at / "keep") << "the player's";
         }},
        {"dangling_link", "a link that leads nowhere",
         [](const fs::path &at, const fs::path &outside) { fs::create_symlink(outside / "missing", at); }},
        {"link_to_a_file_elsewhere", "a link to a file",
         [](const fs::path &at, const fs::path &outside) { fs::create_symlink(outside / "target", at); }},
    };
    return things;
}

// The ways to the win's removal of the saved battle: the arguments, the script and the
// exit status a run with nothing refused ends with.
struct WinRoute {
    const char *name;
    const char *args;
    bool player;  // a player's profile and taps, else the test player's own
};

const WinRoute kWinRoutes[] = {
    // The test player wins the first mission; its battle's saves are refused by the thing
    // (they wait) and the win's removal takes their place.
    {"test_player_wins", "--developer --features AUTO_TESTING_MODE --seed 1 --autoplay-mission CHAPTER1:MISSION1_1 "
                         "--autoplay-stop 1 --autoplay-limit 900",
     false},
    // A player goes into the third mission by taps, the developer's key C wins it, and the
    // result pages are tapped through.
    {"player_wins_by_key", "--developer", true},
};

const char kOutsideBytes[] = "outside the player's folder";

// What stands at a path, links not followed: its kind, and where a link leads.
std::string StandsAt(const fs::path &at)
{
    const fs::file_status st = fs::symlink_status(at);
    if (fs::is_symlink(st))
        return "link to " + fs::read_symlink(at).string();
    if (fs::is_fifo(st))
        return "pipe";
    if (fs::is_directory(st))
        return "folder holding '" + ReadAll(at / "keep") + "'";
    return fs::exists(st) ? "file" : "nothing";
}

class ProgramThingAtTheSavedBattle : public ProgramRunTest, public ::testing::WithParamInterface<size_t> {};

}  // namespace

// With no saved battle, something that is no file of the game's stands at the saved
// battle's name: the win's removal of the saved battle finds nothing of the player's at
// stake there. It is left as it is (a link's target byte-equal), said once as a warning
// with what it is, never refused, told as lost progress or counted as an error; the run
// ends as one with everything saved.
TEST_P(ProgramThingAtTheSavedBattle, TheWinLeavesItAsItIsAndLosesNothing)
{
    const InPlace &thing = ThingsInPlace()[GetParam()];
    const WinRoute &route = kWinRoutes[GetParam() % std::size(kWinRoutes)];
    const fs::path outside = dir_ / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "target") << kOutsideBytes;
    const fs::path at = Player() / "user/save-15.dat";
    fs::create_directories(at.parent_path());
    ASSERT_NO_FATAL_FAILURE(thing.put(at, outside));
    const std::string before = StandsAt(at);

    const std::string log = LogName(1);
    std::string script = kUntilThePlayerStops;
    if (route.player) {
        WriteOnlyPlayer(kThirdMissionPlayer);
        // The start tells that the saved battle cannot be reached; read, the menus are the
        // player's: the way into the battle from the main menu's tap on, its own wait for
        // the menu (before the notice) taken off.
        const std::string to_battle = ToThirdBattle(1);
        script = Await(log, "Screen 'MainMenu' shown.") + Await(log, "Screen 'PopupOk' shown.") + Tap(kOkOnNotice) +
                 Await(log, "Removing 'PopupOk' from Screen Stack") + "wait 300\n" +
                 to_battle.substr(to_battle.find('\n') + 1) + "key 'C' press\n" +
                 TapOn(log, "AchievementUnlocked", "512 408") + TapOn(log, "LevelWon", "512 540") +
                 Await(log, "Screen 'FeatureUnlocked' shown.") + "wait 300\nexit\n";
    }
    const int status = RunScript(script, route.args);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();

    const std::string said = Log(1), out = Output();
    EXPECT_NE(said.find("Deleting save game.."), std::string::npos) << said;
    // Left as it is; nothing is made or written through a link.
    EXPECT_EQ(StandsAt(at), before);
    EXPECT_EQ(ReadAll(outside / "target"), kOutsideBytes);
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside / "missing")));
    // Said once, as a warning, with what stands there (the log's own line; the test
    // player lists its warnings again at its end).
    const std::string left = "] Nothing to delete at 'user://user/save-15.dat': " + std::string(thing.words) +
                             " stands there, not a file of the game's; it is left as it is.";
    EXPECT_EQ(Count(said, left), 1u) << said;
    // Never a refusal, lost progress or an error.
    for (const char *untrue : {"could not be deleted", "Refused to delete", "Unable to delete", "is lost",
                               "before it could be", "progress could not be saved", "not all saved"})
        EXPECT_EQ(Count(said + out, untrue), 0u) << untrue << "\n" << said << out;
    EXPECT_NE(said.find("ORVEX log: 0 errors,"), std::string::npos) << said;
}

// Each thing on one route, the routes taken in turn: every thing and every route checked,
// within the time a whole program run of the sanitizer build has.
INSTANTIATE_TEST_SUITE_P(EveryThingOnARoute, ProgramThingAtTheSavedBattle,
                         ::testing::Range(size_t{0}, ThingsInPlace().size()),
                         [](const ::testing::TestParamInfo<size_t> &p) {
                             return std::string(ThingsInPlace()[p.param].name) + "_" +
                                    kWinRoutes[p.param % std::size(kWinRoutes)].name;
                         });
