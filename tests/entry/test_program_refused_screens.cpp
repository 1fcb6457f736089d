// Screens whose script cannot be used, in the built program run headless and tapped as a
// player taps, on each route the game takes to a screen: a tap that pushes it, the battle
// road (the play menu's Play, through the loader, into "Game"), the pause menu, the won
// battle's result screen, the start's main menu and the notice's own screen. A screen's
// script is its layout and the events script the layout names (read from the shipped
// layout's UIEvents call); each is tried not compiling, failing when it runs and not
// there: the screen is never shown, the player is told once, names and all, and stands
// on a screen that answers a key (the notice's Return) and a tap; a win is recorded
// whatever its result screen does. Without the main menu or the notice the run ends as a
// damaged install's start does: said on standard error, status 1. A handler of a shown
// screen that fails is said once at error level in every mode, and the screen is taken
// away, the player back on the screen beneath.
#include "tests/entry/program_run_fixture.h"
#include "tests/entry/refused_screens.h"

#include <sys/wait.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using namespace programrun;
using namespace refusedscreens;

// Taps on the 1024 x 600 display (the 1024 x 768 layouts at 0.78125, centred from x 112);
// kContinue is the achievement notice's.
const char kPlayOnMainMenu[] = "512 342",
           kBack[] = "152 39", kThirdRow[] = "240 250", kFirstRow[] = "240 150",
           kPlayOnPlayMenu[] = "783 537", kBriefing[] = "512 300",
           kContinue[] = "512 408";

// One screen made unusable, and where the script of the run meets it; the name the
// player knows it by (its title), which the notice gives.
struct Refusal {
    std::string screen;
    std::string script;
    std::string title;
};

// The events script a shipped layout names (its UIEvents call).
std::string EventsScriptOf(const std::string &layout)
{
    const std::string text = ReadAll(fs::path(kProgramDir) / layout), call = "UIEvents (\"";
    const size_t at = text.find(call);
    if (at == std::string::npos)
        return "";
    return text.substr(at + call.size(), text.find('"', at + call.size()) - at - call.size());
}

// The screen's script of that part: its layout (0) or the events script it names (1).
Refusal Part(const Refusal &r, int part)
{
    Refusal p = r;
    if (part == 1)
        p.script = EventsScriptOf(r.script);
    return p;
}
const int kParts = 2;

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
    // Past the start (its notice read, when a script the start builds cannot be used),
    // the play menu's third mission, through the loader into its battle.
    static std::string IntoTheThirdMission(const std::string &log, bool start_notice = true)
    {
        return (start_notice ? PastTheStart(log) : Await(log, "Screen 'MainMenu' shown.")) + HeldTap(kPlayOnMainMenu) + Await(log, "Screen 'PlayMenu' shown.") +
               HeldTap(kThirdRow) + Await(log, "PlayMenu: tab 'CHAPTER1', mission 'MISSION1_3' chosen.") +
               HeldTap(kPlayOnPlayMenu) + Await(log, "LoaderTransition: the battle is ready") + HeldTap(kBriefing) +
               Await(log, "Screen 'Game' shown.") + Await(log, "The squad's starting troopers are in the field");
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
    for (int part = 0; part < kParts; part++)
    for (const Fault &f : kFaults) {
        const Refusal options = Part({"Options", "ui/options.lua", "Options"}, part),
                      battle = Part({"Game", "ui/game.lua", "Battle"}, part);
        ASSERT_NE(options.script, "");
        ASSERT_NE(battle.script, "");
        SCOPED_TRACE(options.script + " " + battle.script + " " + f.what);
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
        // Each script that cannot be used, told at the start, is counted once when the log
        // closes, whatever its fault (one that is not there too).
        EXPECT_EQ(Count(Log(1), "ORVEX log: 2 errors, 0 warnings"), 1u) << Log(1);
    }
}

// A first-time player's road into the battle passes the first chapter's opening page:
// the play menu's Play judges the page, the loader and the battle behind them, so with
// the battle's script unusable none of them is shown; the player stays on the play
// menu, told once, and it answers the notice's key and a tap.
TEST_F(ProgramRefusedScreens, AFirstTimePlayersRoadIsJudgedWithItsOpeningPageAtThePlayMenu)
{
    const Refusal battle{"Game", "ui/game.lua", "Battle"};
    const std::string first_time = "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Player\" />\n\t</array>\n";
    for (const Fault &f : kFaults) {
        SCOPED_TRACE(f.what);
        Fresh();
        WriteOnlyPlayer(first_time + FirstChapterTipsSeen());
        Break(battle.script, f);
        const std::string log = LogName(1);
        const std::string script =
            PastTheStart(log) + HeldTap(kPlayOnMainMenu) +
            Await(log, "PlayMenu: tab 'CHAPTER1', mission 'MISSION1_1' chosen.") +
            Await(log, "Screen 'PlayMenu' shown.") + HeldTap(kPlayOnPlayMenu) +
            NoticeClosedByKey(log, battle, f) + HeldTap(kBack) + Await(log, "Removing 'PlayMenu' from Screen Stack") +
            "exit\n";
        const int status = RunScript(script);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
        EXPECT_TRUE(AllAwaitsSeen()) << Output();
        ExpectToldOnce(battle, f);
        const std::string said = Log(1);
        EXPECT_EQ(Count(said, "PushScreen: 'Chapter_1_Begin'"), 0u) << said;
        EXPECT_EQ(Count(said, "Entering loader transition."), 0u) << said;
    }
}

// The question before quitting that cannot be asked: the window's close and the main
// menu's Quit end the game as the question's Yes does (the profiles saved, status 0),
// the reason in the log and on standard error.
TEST_F(ProgramRefusedScreens, WithoutTheExitQuestionTheCloseAndQuitEndTheGame)
{
    const Refusal question{"ExitConfirmation", "ui/exit-confirmation.lua", "Quit the game?"};
    const char kQuitOnMainMenu[] = "512 504";
    for (const bool by_close : {false, true}) {
        for (const Fault &f : kFaults) {
            SCOPED_TRACE(std::string(by_close ? "the window's close, " : "Quit, ") + f.what);
            Fresh();
            Break(question.script, f);
            const std::string log = LogName(1);
            const std::string script = PastTheStart(log) + (by_close ? "close\n" : HeldTap(kQuitOnMainMenu)) +
                                       Await(log, "ORVEX Shutdown.") + "wait 60000\nexit\n";
            const int status = RunScript(script);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
            EXPECT_TRUE(AllAwaitsSeen()) << Output();
            ExpectToldOnce(question, f);
            const std::string said = Log(1);
            ExpectInOrder(said, {"the game ends as asked.", "ORVEX Shutdown.", "Saving all profiles."});
            EXPECT_EQ(Count(Output(), "the question before quitting cannot be asked: 'ExitConfirmation'"), 1u)
                << Output();
        }
    }
}

// The pause menu (Escape in a battle) and the won battle's result screen (the developer's
// win, which first brings the notice of the achievement of a battle without a scratch):
// the battle stays with the notice over it and answers the next key; the win is
// recorded and the game leads on as the result screen's Continue would, to the page of
// what the win unlocked.
TEST_F(ProgramRefusedScreens, ThePauseMenuAndTheResultScreenNeitherStrandNorLoseTheWin)
{
    for (int part = 0; part < kParts; part++)
    for (const Fault &f : kFaults) {
        const Refusal pause = Part({"PauseMenu", "ui/pause-menu.lua", "Paused"}, part),
                      won = Part({"LevelWon", "ui/level-won.lua", "Mission Accomplished"}, part);
        ASSERT_NE(pause.script, "");
        ASSERT_NE(won.script, "");
        SCOPED_TRACE(pause.script + " " + won.script + " " + f.what);
        Fresh();
        Break(pause.script, f);
        Break(won.script, f);
        const std::string log = LogName(1);
        const std::string script =
            IntoTheThirdMission(log) + "key escape press\n" +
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

// Two pages of one win refused, each pair of the medal's page (its layout), the result
// screen (its events script) and the unlock page (its layout), the first not compiling and
// the second in a way of its own for each pair (every way a script cannot be used met
// once): each refusal is told once, in the order the pages would have come; the player is
// not carried past a page without being told of it, and the win is recorded.
TEST_F(ProgramRefusedScreens, TwoPagesOfOneWinRefusedAreToldInTheOrderTheyWouldHaveCome)
{
    // In the order a win brings them.
    const Refusal pages[] = {{"AchievementUnlocked", "ui/achievement-unlocked.lua", "Medal won"},
                             Part({"LevelWon", "ui/level-won.lua", "Mission Accomplished"}, 1),
                             {"FeatureUnlocked", "ui/feature-unlocked.lua", "Feature Unlocked!"}};
    const char kContinueOnResult[] = "512 540";
    ASSERT_NE(pages[1].script, "");
    int pair = 0;
    for (int first = 0; first < 3; first++)
    for (int second = first + 1; second < 3; second++) {
        const Fault &f = kFaults[pair++ % 3];
        const Refusal &a = pages[first], &b = pages[second];
        SCOPED_TRACE(a.screen + " then " + b.screen + " " + f.what);
        Fresh();
        Break(a.script, kFaults[0]);
        Break(b.script, f);
        const std::string log = LogName(1);
        // A page between them that stands is gone on from by its Continue.
        const std::string script =
            IntoTheThirdMission(log) + "key 'C' press\n" +
            (first > 0 ? HeldTapOn(log, "AchievementUnlocked", kContinue) : "") + NoticeClosedByKey(log, a, kFaults[0]) +
            (second - first > 1 ? HeldTapOn(log, "LevelWon", kContinueOnResult) : "") + NoticeClosedByKey(log, b, f) +
            "exit\n";
        const int status = RunScript(script, "--developer");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
        EXPECT_TRUE(AllAwaitsSeen()) << Output();
        ExpectToldOnce(a, kFaults[0]);
        ExpectToldOnce(b, f);
        ExpectInOrder(Log(1), {Told(a, kFaults[0]), Told(b, f)});
        const std::string profile = ReadAll(Player() / "profiles/1.xml");
        EXPECT_NE(profile.find("<node id=\"MISSION1_3\" tag=\"1\" rating=\""), std::string::npos) << profile;
        EXPECT_NE(profile.find("SHOTGUN_TROOPER"), std::string::npos) << profile;
    }
}

// The medal's page failing once shown (its Continue's handler failing before, and after,
// it asked to leave): told once, in words true of a page the player saw, and the win leads
// on as the page's Continue leads: the result screen is shown, the win recorded.
TEST_F(ProgramRefusedScreens, TheMedalPageFailingOnceShownLeadsOnToTheResult)
{
    const std::string events = EventsScriptOf("ui/achievement-unlocked.lua");
    ASSERT_NE(events, "");
    const std::string shipped = ReadAll(fs::path(kProgramDir) / events);
    const struct {
        const char *what;
        std::string found, planted;
    } plants[] = {
        {"as its Continue is tapped", "function OnClick (name)\n", "function OnClick (name)\n\terror (\"planted\")\n"},
        {"after it asked to leave", "\t\tPopScreen ();\n", "\t\tPopScreen (); error (\"planted\");\n"},
    };
    for (const auto &p : plants) {
        SCOPED_TRACE(p.what);
        const size_t at = shipped.find(p.found);
        ASSERT_NE(at, std::string::npos) << shipped;
        const std::string planted = shipped.substr(0, at) + p.planted + shipped.substr(at + p.found.size());
        const size_t error_at = planted.find("error (\"planted\")", at);
        const int line = (int)std::count(planted.begin(), planted.begin() + error_at, '\n') + 1;
        const std::string told = "Telling the player: The screen 'Medal won' failed and was closed: its script " + events +
                                 " fails when it runs: " + events + ":" + std::to_string(line) + ": planted";
        Fresh();
        ReplaceProgramFile(events, planted);
        UnlistProgramFile(events);
        const std::string log = LogName(1);
        const std::string script = IntoTheThirdMission(log, false) + "key 'C' press\n" +
                                   HeldTapOn(log, "AchievementUnlocked", kContinue) + Await(log, told) +
                                   Await(log, "Screen 'PopupOk' shown.") + "key return press\n" +
                                   Await(log, "Removing 'PopupOk' from Screen Stack") +
                                   Await(log, "Screen 'LevelWon' shown.") + "exit\n";
        const int status = RunScript(script, "--developer");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
        EXPECT_TRUE(AllAwaitsSeen()) << Output();
        const std::string said = Log(1);
        EXPECT_EQ(Count(said, "Telling the player: "), 1u) << said;
        EXPECT_EQ(Count(said, told), 1u) << said;
        EXPECT_EQ(Count(said, "Screen 'LevelWon' shown."), 1u) << said;
        const std::string profile = ReadAll(Player() / "profiles/1.xml");
        EXPECT_NE(profile.find("<node id=\"MISSION1_3\" tag=\"1\" rating=\""), std::string::npos) << profile;
    }
}

// The start's own notice of the screens whose scripts cannot be used names each as the
// player knows it, with its script and why, as a refusal's notice does; so many that the
// notice has no room for all: the first ones named, the rest counted, the log naming
// each. After it the main menu answers a tap.
TEST_F(ProgramRefusedScreens, TheStartNamesTheScreensItCannotShow)
{
    // A script broken in each way, in turn over the screens broken (fault i % 3).
    const Refusal screens[] = {{"Options", "ui/options.lua", "Options"},
                               {"Profiles", "ui/profiles.lua", "Profiles"},
                               {"Credits", "ui/credits.lua", "Credits"},
                               {"DevMenu", "ui/dev-menu.lua", "Developer"},
                               {"Achievements", "ui/achievements.lua", "Medals"},
                               {"NewProfile", "ui/new-profile.lua", "New profile"},
                               {"DeleteProfile", "ui/delete-profile.lua", "Delete profile"}};
    const size_t kRoom = 600;  // the notice's room in characters (app/ui/screens-not-whole.cpp)
    for (const size_t broken : {size_t(1), size_t(3), size_t(7)}) {
        SCOPED_TRACE(std::to_string(broken) + " broken");
        Fresh();
        for (size_t i = 0; i < broken; i++)
            Break(screens[i].script, kFaults[i % 3]);
        const std::string log = LogName(1);
        const int status = RunScript(PastTheStart(log) + HeldTap(kPlayOnMainMenu) +
                                     Await(log, "Screen 'PlayMenu' shown.") + "exit\n", "--developer");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
        EXPECT_TRUE(AllAwaitsSeen()) << Output();
        const std::string said = Log(1);
        const std::string opening = broken == 1 ? "A screen of the game cannot be shown: "
                                                : std::to_string(broken) + " screens of the game cannot be shown: ";
        const std::string mark = "Telling the player: " + opening;
        ASSERT_EQ(Count(said, mark), 1u) << said;
        const size_t at = said.find(mark) + std::string("Telling the player: ").size();
        const std::string notice = said.substr(at, said.find('\n', at) - at);
        EXPECT_LE(notice.size(), kRoom) << notice;
        // Each screen named whole (its title, script and why), or counted.
        size_t named = 0;
        for (size_t i = 0; i < broken; i++) {
            const Fault &f = kFaults[i % 3];
            std::string why = f.said;
            const size_t s_at = why.find("%s");
            if (s_at != std::string::npos)
                why.replace(s_at, 2, screens[i].script);
            if (why.back() == '.')
                why.pop_back();  // the notice's sentence goes on after it
            const std::string entry = std::string("'") + screens[i].title + "' (its script " + screens[i].script + " " + why;
            named += Count(notice, entry);
            EXPECT_EQ(Count(said, std::string("ScreenMan: the screen '") + screens[i].screen +
                                      "' cannot be shown whole: its script " + screens[i].script + " " + why),
                      1u)
                << "the log names each\n" << said;
        }
        EXPECT_GE(named, 1u) << notice;
        if (named < broken)
            EXPECT_NE(notice.find("; and " + std::to_string(broken - named) + " more (the log names each and why). "),
                      std::string::npos) << notice;
        else
            EXPECT_EQ(notice.find(" more ("), std::string::npos) << notice;
        EXPECT_EQ(broken == 7, named < broken) << "all named while they fit, and only then\n" << notice;
        // Each counted once when the log closes.
        EXPECT_EQ(Count(said, "ORVEX log: " + std::to_string(broken) + " errors, 0 warnings"), 1u) << said;
    }
}

// Nothing stands without the main menu or the notice: the run ends at the start as a
// damaged install's does, naming the script and why, once, with status 1.
TEST_F(ProgramRefusedScreens, WithoutTheMainMenuOrTheNoticeTheRunEndsAsADamagedInstall)
{
    const Refusal indispensable[] = {{"MainMenu", "ui/main-menu.lua", ""}, {"PopupOk", "ui/popup-ok.lua", ""}};
    for (int part = 0; part < kParts; part++)
    for (const Refusal &whole : indispensable) {
        const Refusal r = Part(whole, part);
        ASSERT_NE(r.script, "");
        for (const Fault &f : kFaults) {
            SCOPED_TRACE(r.script + " " + f.what);
            Fresh();
            Break(r.script, f);
            const int status = RunScript("wait 60000\nexit\n");
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << Output();
            const std::string out = Output();
            // A script that was read and failed as it ran is not said to be unreadable.
            const bool ran = std::string(f.said).rfind("fails when it runs", 0) == 0;
            const std::string said = std::string("Orvex cannot start: its script, ") +
                                     (dir_ / "app/native" / r.script).string() +
                                     (ran ? ", fails when it runs: " : ", cannot be read: ");
            EXPECT_EQ(Count(out, said), 1u) << out;
            EXPECT_EQ(Count(out, "cannot be read: it fails"), 0u) << out;
            EXPECT_EQ(Count(Log(1), "Screen 'MainMenu' shown."), 0u) << Log(1);
            EXPECT_EQ(Count(Log(1), "The game cannot go on without the screen"), 1u) << Log(1);
            // The log's closing count counts the failure that ended the run, once.
            EXPECT_EQ(Count(Log(1), "ORVEX log: 1 errors, 0 warnings"), 1u) << Log(1);
        }
    }
}

// A handler of Extras failing on each route a handler is called by, an error planted in
// the shipped events script (the button's handler without and with developer mode, the
// other routes in one of the two each, in turn): its button's handler
// (Options tapped), its Back after it asked to leave, its OnEnter as it comes, its OnUpdate
// once a tap has set it failing, its OnLeave after Back. Said once at error level, with
// Lua's words, and nothing else counted; Extras goes (taken away, or gone as it asked) and
// the player is told once, in words true of what they saw: a screen that failed as it came
// "cannot be shown", one they had on view "failed and was closed"; after the notice's
// Return the main menu beneath answers a tap.
TEST_F(ProgramRefusedScreens, AScreenWhoseHandlerFailsIsTakenAwayInEveryMode)
{
    const std::string events = EventsScriptOf("ui/extras.lua");
    ASSERT_NE(events, "");
    const std::string shipped = ReadAll(fs::path(kProgramDir) / events);
    const std::string kNotShown = "cannot be shown", kFailed = "failed and was closed";
    const struct {
        const char *what;
        std::string found, planted;  // the shipped text and what takes its place (none found: added at the end)
        const char *tap;             // the tap on the shown Extras that makes it fail; null: none
        const char *function;        // the handler that fails
        std::string told;
    } plants[] = {
        {"its button's handler", "function OnClick (name)\n", "function OnClick (name)\n\terror (\"planted\")\n",
         kOptionsOnExtras, "OnClick", kFailed},
        {"after it asked to leave", "\t\tPopScreen ();\n", "\t\tPopScreen (); error (\"planted\");\n", kBack, "OnClick",
         kFailed},
        {"as it comes", "", "function OnEnter ()\n\terror (\"planted\")\nend\n", nullptr, "OnEnter", kNotShown},
        {"once a tap set it failing", "function OnClick (name)\n",
         "function OnUpdate (dt)\n\tif failing then error (\"planted\") end\nend\n"
         "function OnClick (name)\n\tif not failing then failing = true return end\n",
         kOptionsOnExtras, "OnUpdate", kFailed},
        {"as it leaves", "", "function OnLeave ()\n\terror (\"planted\")\nend\n", kBack, "OnLeave", kFailed},
    };
    struct Run {
        size_t plant;
        const char *args;
    };
    std::vector<Run> runs = {{0, ""}};
    for (size_t i = 0; i < sizeof plants / sizeof plants[0]; i++)
        runs.push_back({i, i % 2 ? "" : "--developer"});
    for (const Run &run : runs) {
        const auto &p = plants[run.plant];
        const char *args = run.args;
        SCOPED_TRACE(std::string(p.what) + " " + args);
        const size_t at = p.found.empty() ? shipped.size() : shipped.find(p.found);
        ASSERT_NE(at, std::string::npos) << shipped;
        const std::string planted = shipped.substr(0, at) + p.planted + shipped.substr(at + p.found.size());
        const size_t error_at = planted.find("error (\"planted\")", at);
        const int line = (int)std::count(planted.begin(), planted.begin() + error_at, '\n') + 1;
        const std::string why = "its script " + events + " fails when it runs: " + events + ":" + std::to_string(line) + ": planted";
        Fresh();
        ReplaceProgramFile(events, planted);
        UnlistProgramFile(events);
        const std::string log = LogName(1);
        const std::string told = "Telling the player: The screen 'Extras' " + p.told + ": " + why;
        const std::string script =
            Await(log, "Screen 'MainMenu' shown.") + HeldTap(kExtrasOnMainMenu) +
            (p.tap ? HeldTapOn(log, "Extras", p.tap) : "") + Await(log, told) +
            Await(log, "Screen 'PopupOk' shown.") + "key return press\n" +
            Await(log, "Removing 'PopupOk' from Screen Stack") + "wait 300\n" + HeldTap(kPlayOnMainMenu) +
            Await(log, "Screen 'PlayMenu' shown.") + "exit\n";
        const int status = RunScript(script, args);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
        EXPECT_TRUE(AllAwaitsSeen()) << Output();
        const std::string said = Log(1);
        EXPECT_EQ(Count(said, std::string("Unable to call '") + p.function + "': " + events + ":" + std::to_string(line) +
                                  ": planted"),
                  1u)
            << said;
        EXPECT_EQ(Count(said, "Screen 'Extras' is taken away: " + why), 1u) << said;
        EXPECT_EQ(Count(said, "Telling the player: The screen 'Extras' "), 1u) << said;
        EXPECT_EQ(Count(said, told), 1u) << said;
        EXPECT_EQ(Count(said, "Screen 'Extras' shown."), p.tap ? 1u : 0u) << said;
        EXPECT_EQ(Count(said, "Screen 'Options' shown."), 0u) << said;
        EXPECT_NE(said.find("ORVEX log: 1 errors, 0 warnings"), std::string::npos) << said;
    }
}

// The lines of the log that hold every one of the texts.
size_t LinesHolding(const std::string &log, const std::vector<std::string> &texts)
{
    size_t n = 0, at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(at, end - at);
        n += std::all_of(texts.begin(), texts.end(), [&](const std::string &t) { return line.find(t) != std::string::npos; });
        at = end + 1;
    }
    return n;
}

// A screen pushed over another (over the battle, over a menu), its way back's handler
// failing (an error planted before the first PopScreen of its events script): each time
// the player takes that way, the failure is said once and told once, the screen is taken
// away and the one beneath answers; asked for again, the screen is shown again, every
// time, and nothing is refused. In a player's run and a developer's.
TEST_F(ProgramRefusedScreens, AScreenWhoseWayBackFailedIsShownAgainOnEveryLaterRoute)
{
    const char kRestartOnPause[] = "512 264", kLeaveOnPause[] = "512 324", kResumeOnPause[] = "512 204";
    const std::string log = LogName(1);
    // From the extras, out of them into the third mission's battle.
    const std::string into_battle =
        HeldTap(kBack) + Await(log, "Removing 'Extras' from Screen Stack") + "wait 300\n" + HeldTap(kPlayOnMainMenu) +
        Await(log, "Screen 'PlayMenu' shown.") + HeldTap(kThirdRow) +
        Await(log, "PlayMenu: tab 'CHAPTER1', mission 'MISSION1_3' chosen.") + HeldTap(kPlayOnPlayMenu) +
        Await(log, "LoaderTransition: the battle is ready") + HeldTap(kBriefing) + Await(log, "Screen 'Game' shown.") +
        Await(log, "The squad's starting troopers are in the field");
    const std::string pause = "key escape press\n" + Await(log, "Screen 'PauseMenu' shown.");
    const struct Over {
        const char *screen, *layout;
        std::string before;      // from where the one before left the player to the screen beneath
        std::string open, back;  // the input that pushes it over the one beneath, and its way back
        std::string after;       // what follows its rounds
        size_t shown;            // how often the run shows it in all
    } overs[] = {
        {"Options", "ui/options.lua", HeldTap(kExtrasOnMainMenu) + Await(log, "Screen 'Extras' shown."),
         HeldTap(kOptionsOnExtras), HeldTap(kBack), "", 3},
        // Over the battle; the last pause menu stays for the questions over it.
        {"PauseMenu", "ui/pause-menu.lua", into_battle, "key escape press\n", HeldTap(kResumeOnPause), pause, 4},
        {"LevelRestart", "ui/level-restart.lua", "", HeldTap(kRestartOnPause), HeldTap("635 360"), "", 3},  // Cancel
        {"LevelLeave", "ui/level-leave.lua", "", HeldTap(kLeaveOnPause), HeldTap("635 372"), "", 3},        // No
    };
    const size_t kRounds = 3;
    for (const char *args : {"", "--developer"}) {
        SCOPED_TRACE(args);
        Fresh();
        std::vector<std::string> planted_at;  // "<events script>:<line>: planted" of each
        for (const Over &o : overs) {
            const std::string events = EventsScriptOf(o.layout);
            ASSERT_NE(events, "") << o.layout;
            const std::string shipped = ReadAll(fs::path(kProgramDir) / events), found = "PopScreen ();";
            const size_t at = shipped.find(found);
            ASSERT_NE(at, std::string::npos) << shipped;
            const std::string planted = shipped.substr(0, at) + "error (\"planted\"); " + shipped.substr(at);
            const int line = (int)std::count(planted.begin(), planted.begin() + at, '\n') + 1;
            planted_at.push_back(events + ":" + std::to_string(line) + ": planted");
            ReplaceProgramFile(events, planted);
            UnlistProgramFile(events);
        }
        std::string script = Await(log, "Screen 'MainMenu' shown.");
        for (const Over &o : overs) {
            script += o.before;
            for (size_t round = 0; round < kRounds; round++)
                script += o.open + Await(log, std::string("Screen '") + o.screen + "' shown.") + "wait 300\n" + o.back +
                          Await(log, std::string("Screen '") + o.screen + "' is taken away: ") +
                          Await(log, "Screen 'PopupOk' shown.") + "key return press\n" +
                          Await(log, "Removing 'PopupOk' from Screen Stack") + "wait 300\n";
            script += o.after;
        }
        const int status = RunScript(script + "exit\n", args);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
        EXPECT_TRUE(AllAwaitsSeen()) << Output();
        const std::string said = Log(1);
        for (size_t i = 0; i < std::size(overs); i++) {
            const Over &o = overs[i];
            SCOPED_TRACE(o.screen);
            // Every round shows it; each failure is said once, told once, and takes it away.
            EXPECT_EQ(Count(said, std::string("Screen '") + o.screen + "' shown."), o.shown) << said;
            EXPECT_EQ(Count(said, "Unable to call 'OnClick': " + planted_at[i]), kRounds) << said;
            EXPECT_EQ(Count(said, std::string("Screen '") + o.screen + "' is taken away: "), kRounds) << said;
            EXPECT_EQ(LinesHolding(said, {"Telling the player: ", planted_at[i]}), kRounds) << said;
            EXPECT_EQ(Count(said, std::string("Screen '") + o.screen + "' is not shown"), 0u) << said;
        }
        EXPECT_NE(said.find("ORVEX log: " + std::to_string(kRounds * std::size(overs)) + " errors, 0 warnings"),
                  std::string::npos) << said;
    }
}

// The notice's own script failing once the game is under way (its Return closes it, then
// fails; the start's notice of a screen that cannot be used brings it): nothing can tell
// the player any more, so the run ends as a damaged install is said, status 1, with words
// that are true of a run that did start.
TEST_F(ProgramRefusedScreens, TheNoticesOwnScriptFailingInTheGameEndsTheRunWithTrueWords)
{
    const std::string events = EventsScriptOf("ui/popup-ok.lua");
    ASSERT_NE(events, "");
    const std::string shipped = ReadAll(fs::path(kProgramDir) / events), found = "\t\tPopScreen ();\n";
    const size_t at = shipped.find(found);
    ASSERT_NE(at, std::string::npos) << shipped;
    const std::string planted =
        shipped.substr(0, at) + "\t\tPopScreen (); error (\"planted\");\n" + shipped.substr(at + found.size());
    const int line = (int)std::count(planted.begin(), planted.begin() + at, '\n') + 1;
    Fresh();
    Break("ui/options.lua", kFaults[0]);
    ReplaceProgramFile(events, planted);
    UnlistProgramFile(events);
    const std::string log = LogName(1);
    const int status = RunScript(Await(log, "Screen 'MainMenu' shown.") + Await(log, "Screen 'PopupOk' shown.") +
                                 "key return press\nwait 60000\nexit\n");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << Output();
    const std::string out = Output();
    EXPECT_EQ(Count(out, std::string("Orvex cannot go on: its script, ") + (dir_ / "app/native" / events).string() +
                             ", fails when it runs: " + events + ":" + std::to_string(line) +
                             ": planted"),
              1u)
        << out;
    EXPECT_EQ(Count(out, "cannot start"), 0u) << out;
    EXPECT_EQ(Count(out, "cannot be read"), 0u) << out;
    EXPECT_EQ(Count(Log(1), "The game cannot go on without the screen 'PopupOk'"), 1u) << Log(1);
    // Options' script (not compiling) and the notice's handler: each counted once.
    EXPECT_EQ(Count(Log(1), "ORVEX log: 2 errors, 0 warnings"), 1u) << Log(1);
}

}  // namespace
