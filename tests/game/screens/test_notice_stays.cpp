// A notice the game raises for the player (the message popup "PopupOk") stays on the
// display until the player closes it, whatever screens leave or come beneath it: the
// road back from a mission that cannot be played (the loader transition leaving), a
// switch to another screen and every screen popped. Played through the device layer
// (taps) on the shipped screens at the three display sizes; the notice is checked where
// its text is drawn, frame by frame, and the menu it leaves works once it is closed.
// Pictures: notice-*.png of the shots folder (layout-<w>x<h>/).
#include "tests/game/screens/screen_layout_fixture.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/headless_engine.h"

#include "app/services/dataman.h"
#include "app/services/filehelpers.h"
#include "app/services/player-writer.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "app/ui/transition.h"
#include "app/ui/ui-comps.h"
#include "game/gamestate.h"
#include "game/screens/loader-transition.h"
#include "platform/headless.h"
#include "tests/app/ui/widget_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace hl = ovdev::headless;

const char kUnplayable[] = "This mission cannot be played: missions/1_3.xml cannot be read: ";

class NoticeStays : public layouttest::ScreenLayoutTest {
protected:
    void SetUp() override
    {
        ScreenLayoutTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(screentest::RegisterTourScreens());
        for (Screen *s : {(Screen *)&screen_loader_transition, (Screen *)&screen_transition}) {
            s->preloaded.store(false);
            ASSERT_TRUE(Screen::PreLoadScreen(s)) << s->name;
        }
        for (const char *name : {"MainMenu", "PlayMenu", "Extras", "PopupOk"})
            ASSERT_NE(Find(name), nullptr);
        ResetFailedSaveNotice();
        // The menus come once the loading screen has preloaded every screen.
        sman.all_screens_preloaded.store(true);
    }
    void TearDown() override
    {
        ResetFailedSaveNotice();
        ScreenLayoutTest::TearDown();
    }
    // One frame of the game: the device's events, the screens' update (which shows a
    // waiting notice) and the stack drawn, its texts recorded.
    void Frame()
    {
        PumpEvents();
        sman.Update(0.05f);
        enginetest::DrawRecorder rec;
        DrawFrame();
        drawn_ = rec.Take();
    }
    // Frames until the condition holds; false when it never does (the run is stuck).
    bool FramesUntil(const std::function<bool()> &done)
    {
        for (int i = 0; i < 600; i++) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }
    // A press and a release of touch 0 on the centre of a component of the top screen.
    void Tap(const char *comp)
    {
        Screen *top = sman.PeekScreen(0);
        ASSERT_NE(top, nullptr);
        UIComp *c = top->GetComp(comp);
        ASSERT_NE(c, nullptr) << comp << " on " << top->name;
        const vec2_t at = c->GetCenterPos();
        ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Down, 0, (int)at.x, (int)at.y));
        Frame();
        ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Up, 0, (int)at.x, (int)at.y));
        Frame();
    }
    static bool Shown(const char *name)
    {
        Screen *s = Screen::PeekScreen(name);
        return s && sman.IsScreenInStack(s) && s->in_stack && s->shown && !s->leaving;
    }
    // Stacked, faded in and staying (a screen beneath the notice is not "shown": that is
    // said of the screen on top).
    static bool Standing(const char *name)
    {
        Screen *s = Screen::PeekScreen(name);
        return s && sman.IsScreenInStack(s) && s->in_stack && !s->leaving && s->trans_phase >= 1.0f;
    }
    // The stacked screen directly below the notice.
    static std::string Beneath()
    {
        Screen *popup = Screen::PeekScreen("PopupOk");
        const int at = sman.GetScreenIndexInStack(popup);
        for (int i = at - 1; i >= 0; i--)
            if (sman.stack[i]->in_stack)
                return sman.stack[i]->name;
        return "";
    }
    // Whether a text starting so was drawn whole on the display in the last frame.
    bool Drawn(const std::string &start) const
    {
        const enginetest::Box display = {0, 0, (float)device_width_, (float)device_height_, false};
        for (const enginetest::DrawnPiece &p : drawn_)
            if (p.kind == enginetest::DrawnPiece::TEXT && p.label.compare(0, start.size(), start) == 0 &&
                p.max_alpha > 0.5f && display.Contains(p.box, 1.0f))
                return true;
        return false;
    }
    // Frames until the screen `after` is shown beneath the notice, then a few more: the
    // notice's text is drawn in every one of them, from the frame the notice is shown.
    void NoticeStaysWhile(const std::string &text, const char *after)
    {
        ASSERT_TRUE(FramesUntil([] { return Shown("PopupOk"); })) << "the notice never came";
        int frames = 0, missing = 0, after_seen = 0;
        for (; frames < 600 && after_seen < 20; frames++) {
            Frame();
            if (!Drawn(text)) {
                if (missing++ == 0)
                    ADD_FAILURE() << "frame " << frames << ": the notice is not drawn (beneath it: '" << Beneath()
                                  << "'; on top: '" << (sman.PeekScreen(0) ? sman.PeekScreen(0)->name : "") << "')";
            }
            if (Beneath() == after && Standing(after))
                after_seen++;
        }
        EXPECT_EQ(missing, 0) << "of " << frames << " frames";
        EXPECT_EQ(after_seen, 20) << "'" << after << "' never came beneath the notice";
        EXPECT_EQ(sman.PeekScreen(0), Screen::PeekScreen("PopupOk"));
    }
    // The player closes the notice: it goes, the screen beneath it is on top.
    void Close(const char *left_on)
    {
        ASSERT_NO_FATAL_FAILURE(Tap("Ok"));
        ASSERT_TRUE(FramesUntil([] { return !sman.IsScreenInStack("PopupOk"); }));
        ASSERT_TRUE(FramesUntil([left_on] { return Shown(left_on); }));
        EXPECT_EQ(sman.PeekScreen(0), Screen::PeekScreen(left_on));
    }
    void Picture(const std::string &file) { widgettest::SavePng(widgettest::ReadFrame(), Shot(file)); }
    std::vector<enginetest::DrawnPiece> drawn_;
};

// The player chooses a mission whose level file is cut and taps Play: the notice comes
// over "Leaving Battlefield..." and stays while the road leads back to the play menu;
// closed, it leaves the play menu, whose Play enters a mission that can be played.
TEST_P(NoticeStays, OverTheRoadBackFromAMissionThatCannotBePlayed)
{
    apptest::WriteFile("missions/1_3.xml", "<?xml version=\"1.0\"?>\n<root>\n<array id=\"LEVEL\">\n");
    dman().ReleaseDatabase("missions/1_3.xml");
    ASSERT_NE(Show({"PlayMenu", "MainMenu", {}, "Play", nullptr}), nullptr);
    ASSERT_NO_FATAL_FAILURE(Tap("Row_2"));
    ASSERT_NO_FATAL_FAILURE(Tap("Play"));
    ASSERT_NO_FATAL_FAILURE(NoticeStaysWhile(kUnplayable, "PlayMenu"));
    EXPECT_TRUE(apptest::Logged("Mission 'CHAPTER1:MISSION1_3' is not entered"));
    Picture("notice-unplayable-mission-over-play-menu.png");
    ASSERT_NO_FATAL_FAILURE(Close("PlayMenu"));

    // The menu works: a mission that can be played is entered.
    ASSERT_NO_FATAL_FAILURE(Tap("Row_0"));
    ASSERT_NO_FATAL_FAILURE(Tap("Play"));
    ASSERT_TRUE(FramesUntil([] { return Shown("LoaderTransition"); }));
    EXPECT_STREQ(new_game_parms.mission_id, "MISSION1_1");
    EXPECT_STREQ(new_game_parms.level_file, "missions/1_1.xml");
    EXPECT_FALSE(sman.IsScreenInStack("PopupOk"));
}

// Whatever takes the screens beneath away, the notice raised over them stays on top,
// drawn, until the player closes it; then the screen that came is on top and answers.
TEST_P(NoticeStays, WhateverLeavesBeneathIt)
{
    struct Way {
        const char *what;
        std::function<void()> leave;
        const char *after;  // the screen that comes beneath the notice
    };
    const std::vector<Way> ways = {
        {"a switch", [] { sman.SwitchScreen("Extras"); }, "Extras"},
        {"every screen popped, then a switch to the main menu",
         [] {
             sman.PopAllScreens();
             sman.SwitchScreen("MainMenu");
         },
         "MainMenu"},
        {"the screen beneath popped", [] { sman.PopScreen("PlayMenu"); }, "MainMenu"},
    };
    for (const Way &w : ways) {
        SCOPED_TRACE(w.what);
        ASSERT_NE(Show({"PlayMenu", "MainMenu", {}, "Play", nullptr}), nullptr);
        const std::string text = std::string("Something the game could not do: ") + w.what + ".";
        RaisePlayerNotice(text);
        ASSERT_TRUE(FramesUntil([] { return Shown("PopupOk"); }));
        w.leave();
        ASSERT_NO_FATAL_FAILURE(NoticeStaysWhile(text, w.after));
        ASSERT_NO_FATAL_FAILURE(Close(w.after));
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, NoticeStays, ::testing::ValuesIn(layouttest::Displays()), layouttest::DisplayName);

}  // namespace
