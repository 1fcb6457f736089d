// Leaving a battle for menus that cannot be shown, as the game ships its screens: the
// build's program directory copied whole, "ui/autoexec.lua" creating the screens through
// the real screen manager on the headless engine, taps injected as touches on the named
// components. The ways out are read from the shipped scripts (every button that sends
// the loader a leave), so a new way out is checked as it is written. The play menu and
// the credits are refused in turn and together, their scripts not compiling or failing
// as they run: each way out ends on a menu that is shown (the main menu in place of the
// play menu, the play menu in place of the credits), each screen passed by told once,
// and the page left from never comes back.
#include "tests/game/screens/shipped_screens_fixture.h"
#include "tests/support/headless_engine.h"
#include "tests/support/read_all.h"
#include "app/services/player-writer.h"
#include "app/ui/save-notice.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "app/ui/ui-comps.h"
#include "app/ui/uiset.h"
#include "game/screens/flags.h"
#include "game/screens/game-over.h"
#include "game/screens/loader-transition.h"
#include "game/screens/main-menu.h"
#include "tests/app/ui/widget_fixture.h"
#include "tests/game/game_fixture.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#ifndef ORVEX_CONTENT_DIR
#error "ORVEX_CONTENT_DIR: the build's program directory"
#endif

namespace {

// A way out of the battle: the screen, the button tapped on it, the loader's message it
// sends.
struct WayOut {
    std::string screen;
    std::string button;
    std::string message;
};

enum class Fault { DoesNotCompile, FailsWhenRun };

struct Case {
    Fault fault;
    bool play_menu_refused;
    bool credits_refused;
};

std::string CaseName(const ::testing::TestParamInfo<Case> &info)
{
    const Case &c = info.param;
    if (!c.play_menu_refused && !c.credits_refused)
        return "NothingRefused";
    std::string name = c.fault == Fault::DoesNotCompile ? "DoesNotCompile" : "FailsWhenRun";
    if (c.play_menu_refused)
        name += "_PlayMenu";
    if (c.credits_refused)
        name += "_Credits";
    return name;
}

class LeaveForRefusedMenus : public gametest::GameTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(screentest::CopyProgramDir(ORVEX_CONTENT_DIR));
    }
    void TearDown() override
    {
        screentest::StopMenuServices();
        GameTest::TearDown();
    }
    // The events script of a scripted screen put in place of the shipped one at its own
    // size (the list of sizes still agrees): it does not compile, or fails on its first
    // line as it runs (a developer's edit that stops the screen).
    static void Break(const std::string &file, Fault fault)
    {
        const size_t size = testsupport::ReadAll("app/native/" + file).size();
        std::string text = fault == Fault::DoesNotCompile ? "function OnClick (name)\nthis is no Lua\n"
                                                          : "error (\"this screen is being reworked\")\n";
        ASSERT_GT(size, text.size() + 2) << file;
        text += "--" + std::string(size - text.size() - 3, 'x') + "\n";
        apptest::WriteFile(file, text);
    }
    Screen *Preloaded(const char *name)
    {
        Screen *s = Screen::GetScreen(name);
        EXPECT_NE(s, nullptr) << name;
        if (s) {
            sman.PreloadScreen(s);
        }
        return s;
    }
    // One frame of 50 ms as the game runs it: the update, the notices raised, the drawing.
    void Frame()
    {
        flagmaster.Update(0.05f);
        sman.Update(0.05f);
        ShowFailedSaveNotice();
        PumpFrame();
    }
    // A touch down and up on the middle of the top screen's component.
    void Tap(const char *comp_name)
    {
        screentest::TapOnTop(comp_name, [this] { Frame(); });
    }
    std::string Top()
    {
        Screen *top = sman.PeekScreen(0);
        return top && top->name ? top->name : "";
    }
    bool Switching()
    {
        return sman.IsScreenInStack("Transition") || sman.IsScreenInStack("LoaderTransition");
    }
    // Every button of the shipped scripts that sends the loader a leave, with the
    // screen whose events script holds it.
    std::vector<WayOut> WaysOut()
    {
        std::vector<WayOut> ways;
        // A button's branch, then the leave it sends.
        const std::regex branch_or_leave(
            "name == \"([A-Za-z_]+)\"|SendScreenMessage \\(\"LoaderTransition\", \"(LEAVE_BATTLE[A-Z_]*)\"");
        for (int i = 0; Screen *s = Screen::GetScreenByIndex(i); i++) {
            if (!s->ui || !s->ui->events_file)
                continue;
            const std::string text = testsupport::ReadAll(std::string("app/native/") + s->ui->events_file);
            std::string button;
            for (std::sregex_iterator it(text.begin(), text.end(), branch_or_leave), end; it != end; ++it) {
                if ((*it)[1].matched)
                    button = (*it)[1];
                else if (!button.empty())
                    ways.push_back({s->name, button, (*it)[2]});
            }
        }
        return ways;
    }
};

TEST_P(LeaveForRefusedMenus, EveryWayOutEndsOnAMenuShownToldOnce)
{
    const Case c = GetParam();
    if (c.play_menu_refused) {
        ASSERT_NO_FATAL_FAILURE(Break("ui/play-menu-events.lua", c.fault));
    }
    if (c.credits_refused) {
        ASSERT_NO_FATAL_FAILURE(Break("ui/credits-events.lua", c.fault));
    }
    StartGame(1024, 768);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(screentest::StartMenuServices("Scout"), nullptr);
    apptest::draw = [](float dt) {
        ov->OV_ClearScreen(0.3f, 0.26f, 0.18f);
        sman.DrawScreens(dt);
    };
    // The result pages of the code, registered as the program registers them.
    GetLevelLostScreen();
    GetGameOverScreen();
    for (const char *name : {"Transition", "PopupOk", "MainMenu", "LoaderTransition", "PlayMenu", "Credits"})
        Preloaded(name);
    for (int i = 0; Screen *s = Screen::GetScreenByIndex(i); i++)
        sman.PreloadScreen(s);
    TakeFailedSaveNotice(nullptr);  // none from the preloads: the start tells them as it hands over
    sman.all_screens_preloaded.store(true);
    Screen *play = Screen::GetScreen("PlayMenu");
    Screen *credits = Screen::GetScreen("Credits");
    ASSERT_EQ(play->ui->broken.empty(), !c.play_menu_refused) << play->ui->broken;
    ASSERT_EQ(credits->ui->broken.empty(), !c.credits_refused) << credits->ui->broken;

    const std::vector<WayOut> ways = WaysOut();
    // The pause menu's leave, the loss page's and the last stand's menu buttons, the
    // chapters' pages after a win and the campaign's last page (its tap and its exit).
    ASSERT_GE(ways.size(), 6u);
    const std::string menu = c.play_menu_refused ? "MainMenu" : "PlayMenu";
    for (const WayOut &way : ways) {
        SCOPED_TRACE(way.screen + " " + way.button + " " + way.message);
        sman.PopAllScreens();
        for (int i = 0; i < 20; i++)
            Frame();
        ASSERT_EQ(sman.stack.Count(), 0) << Top();
        Screen *page = Screen::GetScreen(way.screen.c_str());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->ui && page->ui->broken.empty()) << page->ui->broken;
        sman.PushScreen(page, 0);
        for (int i = 0; i < 20; i++)
            Frame();
        ASSERT_EQ(Top(), way.screen);
        const int play_told = enginetest::CountLogLines("Telling the player: The screen 'Play' cannot be shown");
        const int credits_told = enginetest::CountLogLines("Telling the player: The screen 'Credits' cannot be shown");

        // The player taps the way out (again while the page still counts its results up,
        // as a player would), reads each notice and closes it, and taps the credits'
        // roll on; the way ends when a menu is on top and nothing is switching.
        int taps = 0;
        for (int frames = 0; frames < 400 && !(Top() == menu && !Switching()); frames++) {
            if (Top() == way.screen && !Switching() && taps < 5 && frames % 20 == 0) {
                Tap(way.button.c_str());
                taps++;
            } else if (Top() == "PopupOk") {
                // Read and closed as its button closes it.
                sman.CloseScreen(sman.PeekScreen(0));
                Frame();
            } else if (Top() == "Credits" && !Switching()) {
                Tap("fader");
            } else {
                Frame();
            }
        }
        EXPECT_EQ(Top(), menu) << "the way out ends on a menu that is shown";
        EXPECT_FALSE(sman.IsScreenInStack(page));
        const bool credits_on_way = way.message == "LEAVE_BATTLE_GAME_WON";
        EXPECT_EQ(enginetest::CountLogLines("Telling the player: The screen 'Play' cannot be shown") - play_told,
                  c.play_menu_refused ? 1 : 0);
        EXPECT_EQ(enginetest::CountLogLines("Telling the player: The screen 'Credits' cannot be shown") - credits_told,
                  c.credits_refused && credits_on_way ? 1 : 0);
        // The menu answers: it is on top, nothing covers it, and a frame later it still is.
        Frame();
        EXPECT_EQ(Top(), menu);
    }
}

INSTANTIATE_TEST_SUITE_P(MenusRefused, LeaveForRefusedMenus,
                         ::testing::Values(Case{Fault::DoesNotCompile, true, false}, Case{Fault::FailsWhenRun, true, false},
                                           Case{Fault::DoesNotCompile, false, true}, Case{Fault::FailsWhenRun, false, true},
                                           Case{Fault::DoesNotCompile, true, true}, Case{Fault::FailsWhenRun, true, true},
                                           Case{Fault::FailsWhenRun, false, false}),
                         CaseName);

}  // namespace
