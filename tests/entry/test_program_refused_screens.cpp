// Screens whose script cannot be used, in the built program run headless and tapped as a
// player taps, on each route the game takes to a screen: a tap that pushes it, the battle
// road (the play menu's Play, through the loader, into "Game"), the pause menu, the won
// battle's result screen, the start's main menu and the notice's own screen. Each is
// tried with its script not compiling, failing when it runs and not there: the screen is
// never shown, the player is told once, names and all, and stands on a screen that
// answers a key (the notice's Return) and a tap; a win is recorded whatever its result
// screen does. Without the main menu or the notice the run ends as a damaged install's
// start does: said on standard error, status 1.
#include "tests/entry/program_run_fixture.h"
#include "tests/entry/refused_screens.h"

#include <sys/wait.h>

#include <string>
#include <vector>

namespace {

using namespace programrun;
using namespace refusedscreens;

// Taps on the 1024 x 600 display (the 1024 x 768 layouts at 0.78125, centred from x 112);
// kContinue is the achievement notice's.
const char kPlayOnMainMenu[] = "512 342", kExtrasOnMainMenu[] = "512 396", kOptionsOnExtras[] = "512 180",
           kBack[] = "152 39", kThirdRow[] = "240 250", kFirstRow[] = "240 150",
           kPlayOnPlayMenu[] = "783 537", kBriefing[] = "512 300",
           kContinue[] = "512 408";

// One screen made unusable, and where the script of the run meets it; the name the
// player knows it by (its title), which the notice gives.
struct Refusal {
    const char *screen;
    const char *script;
    const char *title;
};

std::string HeldTapOn(const std::string &log, const std::string &screen, const std::string &at)
{
    return Await(log, "Screen '" + screen + "' shown.") + HeldTap(at);
}

class ProgramRefusedScreens : public ProgramRunTest {
protected:
    void Break(const std::string &script, const Fault &fault)
    {
        ReplaceProgramFile(script, fault.text[0] == '-' ? "" : fault.text);
        if (fault.text[0] == '-')
            fs::remove(dir_ / "program" / script);
        UnlistProgramFile(script);
    }
    void Fresh()
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        dir_ = testsupport::MakeRunFolder("refused-screens", kProgramDir);
        ASSERT_FALSE(dir_.empty());
        WriteOnlyPlayer(kPlayer + FirstChapterTipsSeen());
    }
    // The notice of the refused screen, the reason given as the fault says it.
    static std::string Told(const Refusal &r, const Fault &f)
    {
        std::string said = f.said;
        const size_t at = said.find("%s");
        if (at != std::string::npos)
            said.replace(at, 2, r.script);
        return std::string("Telling the player: The screen '") + r.title + "' cannot be shown: its script " + r.script +
               " " + said;
    }
    // Waits for the refusal's notice, shown, and closes it by its key (Return).
    static std::string NoticeClosedByKey(const std::string &log, const Refusal &r, const Fault &f)
    {
        return Await(log, Told(r, f)) + Await(log, "Screen 'PopupOk' shown.") + "key return press\n" +
               Await(log, "Removing 'PopupOk' from Screen Stack") + "wait 300\n";
    }
    // The start's own notice of a script that cannot be used, read (closed by Return).
    static std::string PastTheStart(const std::string &log)
    {
        return Await(log, "Screen 'MainMenu' shown.") + Await(log, "Screen 'PopupOk' shown.") + "key return press\n" +
               Await(log, "Removing 'PopupOk' from Screen Stack") + "wait 300\n";
    }
    void ExpectToldOnce(const Refusal &r, const Fault &f)
    {
        const std::string said = Log(1);
        EXPECT_EQ(Count(said, Told(r, f)), 1u) << r.screen << "\n" << said;
        EXPECT_EQ(Count(said, std::string("Screen '") + r.screen + "' shown."), 0u) << said;
    }
};

// A push (Options from the extras) and the battle road (Game from the play menu's Play):
// the player stays on the screen they tapped on, the notice over it; after the notice's
// Return the screen takes taps again (Extras' Back, a row of the play menu).
TEST_F(ProgramRefusedScreens, APushAndTheBattleRoadLeaveThePlayerWhereTheyStand)
{
    const Refusal options{"Options", "ui/options.lua", "Options"}, battle{"Game", "ui/game.lua", "Battle"};
    for (const Fault &f : kFaults) {
        SCOPED_TRACE(f.what);
        Fresh();
        Break(options.script, f);
        Break(battle.script, f);
        const std::string log = LogName(1);
        const std::string script =
            PastTheStart(log) + HeldTap(kExtrasOnMainMenu) + HeldTapOn(log, "Extras", kOptionsOnExtras) +
            NoticeClosedByKey(log, options, f) + HeldTap(kBack) + Await(log, "Removing 'Extras' from Screen Stack") +
            "wait 300\n" + HeldTap(kPlayOnMainMenu) + Await(log, "Screen 'PlayMenu' shown.") + HeldTap(kThirdRow) +
            Await(log, "PlayMenu: tab 'CHAPTER1', mission 'MISSION1_3' chosen.") + HeldTap(kPlayOnPlayMenu) +
            NoticeClosedByKey(log, battle, f) + HeldTap(kFirstRow) +
            Await(log, "PlayMenu: tab 'CHAPTER1', mission 'MISSION1_1' chosen.") + "exit\n";
        const int status = RunScript(script);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
        EXPECT_TRUE(AllAwaitsSeen()) << Output();
        ExpectToldOnce(options, f);
        ExpectToldOnce(battle, f);
        // The road was judged before it left the play menu: no loader, no black screen.
        EXPECT_EQ(Count(Log(1), "Entering loader transition."), 0u) << Log(1);
    }
}

// The pause menu (Escape in a battle) and the won battle's result screen (the developer's
// win, which first brings the notice of the achievement of a battle without a scratch):
// the battle stays with the notice over it and answers the next key; the win is
// recorded and the game leads on as the result screen's Continue would, to the page of
// what the win unlocked.
TEST_F(ProgramRefusedScreens, ThePauseMenuAndTheResultScreenNeitherStrandNorLoseTheWin)
{
    const Refusal pause{"PauseMenu", "ui/pause-menu.lua", "Paused"},
        won{"LevelWon", "ui/level-won.lua", "Mission Accomplished"};
    for (const Fault &f : kFaults) {
        SCOPED_TRACE(f.what);
        Fresh();
        Break(pause.script, f);
        Break(won.script, f);
        const std::string log = LogName(1);
        const std::string script =
            PastTheStart(log) + HeldTap(kPlayOnMainMenu) + Await(log, "Screen 'PlayMenu' shown.") + HeldTap(kThirdRow) +
            Await(log, "PlayMenu: tab 'CHAPTER1', mission 'MISSION1_3' chosen.") + HeldTap(kPlayOnPlayMenu) +
            Await(log, "LoaderTransition: the battle is ready") + HeldTap(kBriefing) + Await(log, "Screen 'Game' shown.") +
            Await(log, "The squad's starting troopers are in the field") + "key escape press\n" +
            NoticeClosedByKey(log, pause, f) + "key 'C' press\n" + HeldTapOn(log, "AchievementUnlocked", kContinue) +
            NoticeClosedByKey(log, won, f) + "exit\n";
        const int status = RunScript(script, "--developer");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
        EXPECT_TRUE(AllAwaitsSeen()) << Output();
        ExpectToldOnce(pause, f);
        ExpectToldOnce(won, f);
        // The unlock page came in the result screen's place (before its notice).
        EXPECT_EQ(Count(Log(1), "Screen 'FeatureUnlocked' shown."), 1u) << Log(1);
        const std::string profile = ReadAll(Player() / "profiles/1.xml");
        EXPECT_NE(profile.find("<node id=\"MISSION1_3\" tag=\"1\" rating=\""), std::string::npos) << profile;
        EXPECT_NE(profile.find("times_played=\"1\""), std::string::npos) << profile;
        EXPECT_NE(profile.find("SHOTGUN_TROOPER"), std::string::npos) << profile;
    }
}

// Nothing stands without the main menu or the notice: the run ends at the start as a
// damaged install's does, naming the script and why, once, with status 1.
TEST_F(ProgramRefusedScreens, WithoutTheMainMenuOrTheNoticeTheRunEndsAsADamagedInstall)
{
    const Refusal indispensable[] = {{"MainMenu", "ui/main-menu.lua", ""}, {"PopupOk", "ui/popup-ok.lua", ""}};
    for (const Refusal &r : indispensable) {
        for (const Fault &f : kFaults) {
            SCOPED_TRACE(std::string(r.screen) + " " + f.what);
            Fresh();
            Break(r.script, f);
            const int status = RunScript("wait 60000\nexit\n");
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << Output();
            const std::string out = Output();
            const std::string said = std::string("Orvex cannot start: its script, ") +
                                     (dir_ / "app/native" / r.script).string() + ", cannot be read: ";
            EXPECT_EQ(Count(out, said), 1u) << out;
            EXPECT_EQ(Count(Log(1), "Screen 'MainMenu' shown."), 0u) << Log(1);
            EXPECT_EQ(Count(Log(1), "The game cannot go on without the screen"), 1u) << Log(1);
        }
    }
}

}  // namespace
