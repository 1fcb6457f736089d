// A won battle whose profile cannot be written, in the built program run headless as a
// child process from a run folder whose program directory is the built one (as
// scripts/run.sh lays it out): the saved battle is kept while the win is not on the disk,
// and goes once the profile that holds the win is written, so that the main menu no
// longer offers a battle already won.
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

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
