// The start's notices, in the built program run headless and tapped as a player taps: a
// screen the start could not build (the play menu's script fails when it runs) and a
// saved battle that cannot be reached (something other than a file at its name), both
// met as the start hands over to the main menu. Neither takes the other's place: each is
// told, the screen's first (it was raised first), the second once the first is closed,
// and then the menus are the player's.
#include "tests/entry/program_run_fixture.h"
#include "tests/entry/refused_screens.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace programrun;
using namespace refusedscreens;

// What stands at the saved battle's name, and how it is put there.
struct InTheWay {
    const char *name;
    std::function<void(const fs::path &at)> put;
};

const std::vector<InTheWay> &ThingsInTheWay()
{
    static const std::vector<InTheWay> things = {
        {"pipe", [](const fs::path &at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
        {"folder",
         [](const fs::path &at) {
             fs::create_directories(at);
             std::ofstream(at / "keep") << "the player's";
         }},
        {"dangling_link", [](const fs::path &at) { fs::create_symlink("nowhere", at); }},
    };
    return things;
}

class ProgramStartNotices : public ProgramRunTest, public ::testing::WithParamInterface<size_t> {};

}  // namespace

TEST_P(ProgramStartNotices, ARefusedScreenAndAnUnreachedSaveAreBothToldInTurn)
{
    const InTheWay &thing = ThingsInTheWay()[GetParam()];
    WriteOnlyPlayer(kPlayer + FirstChapterTipsSeen());
    const fs::path at = Player() / "user/save-15.dat";
    fs::create_directories(at.parent_path());
    ASSERT_NO_FATAL_FAILURE(thing.put(at));
    // As a modder may leave it: the script fails when it runs, its line out of the list of
    // sizes (the start builds the screen and meets the failure).
    const char kScript[] = "ui/play-menu.lua";
    ReplaceProgramFile(kScript, kFaults[1].text);
    UnlistProgramFile(kScript);

    const std::string log = LogName(1);
    const std::string screen = "Telling the player: A screen of the game cannot be shown: ",
                      unread = "Telling the player: Your progress cannot be read: \"user/save-15.dat\" in the game's "
                               "save folder cannot be reached";
    // The first closed by its OK, the second by its key: each answers, and after them the
    // main menu takes a tap (Extras).
    const std::string script = Await(log, "Screen 'MainMenu' shown.") + Await(log, screen) +
                               Await(log, "Screen 'PopupOk' shown.") + HeldTap(kOkOnNotice) +
                               Await(log, "Removing 'PopupOk' from Screen Stack") + Await(log, unread) +
                               Await(log, "Screen 'PopupOk' shown.") + "key return press\n" +
                               Await(log, "Removing 'PopupOk' from Screen Stack") + "wait 300\n" +
                               HeldTap(kExtrasOnMainMenu) + Await(log, "Screen 'Extras' shown.") + "exit\n";
    const int status = RunScript(script);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();
    const std::string said = Log(1);
    // Each told once, in the order raised; nothing else told.
    EXPECT_EQ(Count(said, screen), 1u) << said;
    EXPECT_EQ(Count(said, unread), 1u) << said;
    EXPECT_EQ(Count(said, "Telling the player: "), 2u) << said;
    ExpectInOrder(said, {screen + "'Play' (its script ui/play-menu.lua fails when it runs", unread});
    // What stands there is left as it is.
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(at)));
    EXPECT_EQ(Count(said, "Screen 'PlayMenu' shown."), 0u) << said;
}

// The notice's own script failing as the first of them closes (its Return): nothing can
// tell the player any more and the run ends, status 1; the notice still unread is not
// lost with it, it reaches standard error.
TEST_F(ProgramStartNotices, WhatIsStillUnreadWhenNoNoticeCanBeShownReachesStandardError)
{
    WriteOnlyPlayer(kPlayer + FirstChapterTipsSeen());
    const fs::path at = Player() / "user/save-15.dat";
    fs::create_directories(at.parent_path());
    ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
    ReplaceProgramFile("ui/play-menu.lua", kFaults[1].text);
    UnlistProgramFile("ui/play-menu.lua");
    const char kEvents[] = "ui/popup-ok-events.lua";
    ASSERT_NE(ReadAll(fs::path(kProgramDir) / "ui/popup-ok.lua").find(kEvents), std::string::npos);
    const std::string shipped = ReadAll(fs::path(kProgramDir) / kEvents), found = "\t\tPopScreen ();\n";
    const size_t on_return = shipped.find(found);
    ASSERT_NE(on_return, std::string::npos) << shipped;
    ReplaceProgramFile(kEvents, shipped.substr(0, on_return) + "\t\tPopScreen (); error (\"planted\");\n" +
                                    shipped.substr(on_return + found.size()));
    UnlistProgramFile(kEvents);

    const std::string log = LogName(1);
    const int status = RunScript(Await(log, "Screen 'MainMenu' shown.") + Await(log, "Screen 'PopupOk' shown.") +
                                 "key return press\nwait 60000\nexit\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << Output();
    const std::string out = Output(), said = Log(1);
    EXPECT_EQ(Count(said, "Telling the player: A screen of the game cannot be shown: 'Play'"), 1u) << said;
    EXPECT_EQ(Count(said, "The game cannot go on without the screen 'PopupOk'"), 1u) << said;
    EXPECT_EQ(Count(out, "Orvex could not tell the player: Your progress cannot be read: \"user/save-15.dat\" in "
                         "the game's save folder cannot be reached: it is a named pipe, not a file."),
              1u)
        << out;
}

INSTANTIATE_TEST_SUITE_P(EachThingInTheWay, ProgramStartNotices, ::testing::Range(size_t{0}, ThingsInTheWay().size()),
                         [](const ::testing::TestParamInfo<size_t> &p) { return ThingsInTheWay()[p.param].name; });
