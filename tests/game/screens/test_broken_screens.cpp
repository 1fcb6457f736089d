// Every scripted screen the game ships ("ui/autoexec.lua" registers them), its script made
// not to compile (at its own size, so the list of sizes agrees): the screen is never
// shown. Pushed as the menus push it, or switched to, the screens stay as
// they were and the player is told in a notice that names the screen, its script and why.
// The notice's own screen "PopupOk" is the one left whole: it tells the others.
#include "tests/game/screens/shipped_screens_fixture.h"
#include "app/services/dataman.h"
#include "app/services/filehelpers.h"
#include "app/services/player-writer.h"
#include "app/ui/save-notice.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "app/ui/transition.h"
#include "app/ui/uiset.h"
#include "game/screens/main-menu.h"
#include "tests/game/game_fixture.h"
#include "tests/support/read_all.h"
#include "tests/support/scratch_files.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#ifndef ORVEX_CONTENT_DIR
#error "ORVEX_CONTENT_DIR: the build's program directory"
#endif

namespace {

const char kBroken[] = "CreateComp (\"Button\", \"Back\"\nthis is no Lua\n";

class BrokenScreens : public gametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(screentest::CopyProgramDir(ORVEX_CONTENT_DIR));
        StartGame(1024, 768);
        if (HasFatalFailure())
            return;
        ASSERT_NE(screentest::StartMenuServices("Scout"), nullptr);
    }
    void TearDown() override
    {
        screentest::StopMenuServices();
        GameTest::TearDown();
    }
    // The script put in place of the shipped one at its own size (the list of sizes still
    // agrees with it): it does not compile.
    static void Break(const std::string &file)
    {
        const size_t size = testsupport::ReadAll("app/native/" + file).size();
        std::string text = kBroken;
        ASSERT_GT(size, text.size() + 2) << file;
        text += "--" + std::string(size - text.size() - 3, 'x') + "\n";
        apptest::WriteFile(file, text);
    }
    void Settle(int frames = 25)
    {
        for (int i = 0; i < frames; i++) {
            sman.Update(0.05f);
            ShowFailedSaveNotice();
            DrawFrame();
        }
    }
};

}  // namespace

TEST_F(BrokenScreens, AScreenThatCannotBeBuiltWholeIsNotShownAndThePlayerIsTold)
{
    // The registry's scripted screens, not yet preloaded: each script broken.
    std::vector<ScreenTemplate *> screens;
    std::set<std::string> files;
    for (int i = 0; Screen *s = Screen::GetScreenByIndex(i); i++) {
        auto *t = dynamic_cast<ScreenTemplate *>(s);
        if (!t || !t->ui_file || !t->ui_file[0] || std::string(s->name) == "PopupOk")
            continue;
        screens.push_back(t);
        files.insert(t->ui_file);
    }
    ASSERT_GE(screens.size(), 20u) << "ui/autoexec.lua registers the menus' screens";
    for (const std::string &file : files)
        ASSERT_NO_FATAL_FAILURE(Break(file));
    Screen *popup = Screen::PeekScreen("PopupOk");
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(sman.PreloadScreen(popup));
    ASSERT_TRUE(popup->ui && popup->ui->broken.empty());
    ASSERT_TRUE(sman.PreloadScreen(&screen_main_menu));
    ASSERT_TRUE(sman.PreloadScreen(&screen_transition));
    for (ScreenTemplate *s : screens) {
        sman.PreloadScreen(s);
        ASSERT_NE(s->ui, nullptr) << s->name;
        EXPECT_EQ(s->ui->broken.find("cannot be used: it does not compile: "), 0u) << s->name << ": " << s->ui->broken;
    }
    TakeFailedSaveNotice(nullptr);  // none from the preloads: the start tells them as it hands over
    sman.all_screens_preloaded.store(true);  // as the loading screen leaves them
    sman.PushScreen(&screen_main_menu, 0);
    Settle();
    ASSERT_EQ(sman.PeekScreen(0), &screen_main_menu);
    const int before = sman.stack.Count();

    for (ScreenTemplate *s : screens) {
        SCOPED_TRACE(s->name);
        for (int way = 0; way < 2; way++) {
            SCOPED_TRACE(way == 0 ? "pushed" : "switched to");
            sman.refused_screen.clear();
            if (way == 0)
                sman.PushScreen(s->name, 0);  // as the scripts' PushScreen
            else
                sman.SwitchScreen(s->name);
            Settle();
            EXPECT_FALSE(sman.IsScreenInStack(s)) << "never shown";
            EXPECT_FALSE(sman.IsScreenInStack(&screen_transition)) << "no switch begun";
            ASSERT_EQ(sman.stack.Count(), before + 1) << "the screens as they were, and the notice";
            EXPECT_EQ(sman.stack[before - 1], &screen_main_menu) << "the player stays where they were";
            ASSERT_EQ(sman.PeekScreen(0), popup) << "the player is told";
            const std::string said = std::string("The screen '") + s->Title() + "' cannot be shown: its script " +
                                     s->ui_file + " cannot be used: it does not compile: " + s->ui_file + ":";
            EXPECT_EQ(apptest::CountLogged("Telling the player: " + said), way + 1) << said;
            EXPECT_EQ(sman.refused_screen.find(std::string("'") + s->name + "'"), 0u) << sman.refused_screen;
            sman.CloseScreen(popup);
            Settle();
            ASSERT_EQ(sman.PeekScreen(0), &screen_main_menu);
        }
    }
}

// What the game tells of a screen names it as the player knows it: every screen it can
// tell of (all but those nothing stands without, whose loss ends the run) has a name for
// the player, given where it is registered, whatever its script does. The loader between
// the menus and a battle is told by what its layout shows, not by its inner name.
TEST_F(BrokenScreens, EveryScreenTheGameCanTellOfHasTheNameThePlayerKnows)
{
    int told_of = 0;
    for (int i = 0; Screen *s = Screen::GetScreenByIndex(i); i++) {
        if (ScreenMan::IsIndispensable(s))
            continue;
        SCOPED_TRACE(s->name);
        EXPECT_FALSE(s->title.empty()) << "told by its inner name";
        told_of++;
    }
    EXPECT_GE(told_of, 25) << "the screens of the code and of ui/autoexec.lua";
    Screen *loader = Screen::PeekScreen("LoaderTransition");
    ASSERT_NE(loader, nullptr);
    const std::string layout = testsupport::ReadAll("app/native/ui/loader-transition.lua");
    EXPECT_NE(layout.find(std::string("\"textbox.text\", \"") + loader->Title() + "\""), std::string::npos)
        << loader->Title();
}
