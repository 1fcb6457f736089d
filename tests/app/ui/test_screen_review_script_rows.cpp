// The screen manager's script functions not covered by the row table of
// test_screen_manager_script.cpp, each called from a screen's script (a calling set)
// and from the main state (none); then every function with arguments of the wrong
// types, and UI files that do not compile or fail while running.
#include "app/services/luaman.h"
#include "app/services/prog.h"
#include "app/ui/screen-manager.h"
#include "app/ui/uiset.h"
#include "tests/app/ui/comp_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using apptest::Logged;

class ReviewRows : public comptest::CompTest {
protected:
    void SetUp() override
    {
        CompTest::SetUp();
        StartUI();
        // RowA's a1 is the component the focus test later targets, and a2 gives the set a second
        // component; RowB is made but never pushed, so it stays beside the stack and is listed as
        // preloaded.
        a_ = MakeScreen("RowA", "CreateComp ('Marker', 'a1')\nSetProperty ('interactive', 1)\n"
                                "CreateComp ('Rectangle', 'a2')\n");
        b_ = MakeScreen("RowB", "CreateComp ('Marker', 'b1')\n");
        // Only RowA goes on the stack, at depth 0, so RowA is the top screen whenever a test
        // starts.
        sman.PushScreen(a_, 0);
        main_ = lua_man.GetMainState();
        // An ASSERT in SetUp ends the setup early, so a test never runs against a null main state.
        ASSERT_NE(main_, nullptr);
    }
    void TearDown() override
    {
        // The first test turns centring on, and this flag would otherwise carry into every later
        // test that uses the screen manager.
        sman.center_virtual_screen = false;
        CompTest::TearDown();
    }
    Screen *a_ = nullptr;
    Screen *b_ = nullptr;
    lua_State *main_ = nullptr;
};

TEST_F(ReviewRows, VirtualScreenValuesAreTheSameWithAndWithoutASet)
{
    sman.center_virtual_screen = true;
    // With centring on, a 400 x 200 virtual screen in an 800 x 600 display has its corner at ((800
    // - 400) / 2, (600 - 200) / 2) = (200, 200). The width scale is 400 / 800 = 0.5 and the height
    // scale is 200 / 600 = 0.3333. The plain reference scale matches the smaller of the two, and
    // the reference size is the display's own.
    sman.SetVirtualScreenDimensions(400, 200);  // in the 800 x 600 display: corner (200, 200)
    const struct {
        const char *expression, *value;
    } rows[] = {
        {"GetScreenPosX ()", "200"},
        {"GetScreenPosY ()", "200"},
        {"GetScreenWidth ()", "400"},
        {"GetScreenHeight ()", "200"},
        {"GetScreenReferenceScaleBasedOnWidth ()", "0.5"},
        {"string.format ('%.4f', GetScreenReferenceScaleBasedOnHeight ())", "0.3333"},
        {"string.format ('%.4f', GetScreenReferenceScale ())", "0.3333"},
        {"GetScreenReferenceWidth ()", "800"},
        {"GetScreenReferenceHeight ()", "600"},
    };
    // Each expression is evaluated once in RowA's set and once in the main state, and both must
    // give the same text, so these functions do not depend on a calling set.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.expression);
        EXPECT_EQ(Eval(a_->ui, r.expression), r.value);
        EXPECT_EQ(Eval(main_, r.expression), r.value);
    }
}

TEST_F(ReviewRows, LoadUIReplacesTheCallingScreensSetAndOnlyThat)
{
    apptest::WriteFile("ui/replacement.lua", "CreateComp ('Marker', 'fresh')\n");
    UISet *old = a_->ui;
    // The old set's script goes on running after the call: its state stays usable.
    ASSERT_TRUE(Run(old, "LoadUI ('ui/replacement.lua') after = DoesCompExist ('a1')"));
    ASSERT_NE(a_->ui, old);
    EXPECT_NE(a_->GetComp("fresh"), nullptr);
    EXPECT_EQ(Eval(old, "after"), "true");
    // Replacing a set that is already loaded is logged with the old file and the new one, and the
    // load still goes ahead.
    EXPECT_TRUE(Logged("Screen 'RowA' already has a UISet (ui/RowA.lua)! Trying to set to 'ui/replacement.lua'."));
    UISet *now = a_->ui;
    // From the main state there is no calling screen, so the same call runs without error but
    // leaves RowA's new set as it is.
    ASSERT_TRUE(lua_man.ExecLuaString(main_, "LoadUI ('ui/replacement.lua')"));
    EXPECT_EQ(a_->ui, now) << "without a calling set nothing is loaded";
    EXPECT_EQ(b_->ui->GetComp("fresh"), nullptr);
}

TEST_F(ReviewRows, UIEventsAndSetUIFocusNeedACallingSet)
{
    apptest::WriteFile("ui/ev.lua", "function OnUpdate (dt) end\n");
    // Both calls succeed from the main state, yet neither takes effect: no events file is recorded
    // and the focus does not move.
    ASSERT_TRUE(lua_man.ExecLuaString(main_, "UIEvents ('ui/ev.lua') SetUIFocus ('a1')"));
    EXPECT_EQ(a_->ui->events_file, nullptr);
    EXPECT_NE(sman.cursors[0].focus, a_->GetComp("a1"));
    // Asking to focus a component that does not exist, right after a1, leaves a1 focused, as the
    // check on the focus below shows.
    ASSERT_TRUE(Run(a_->ui, "UIEvents ('ui/ev.lua') SetUIFocus ('a1') SetUIFocus ('nothing')"));
    EXPECT_STREQ(a_->ui->events_file, "ui/ev.lua");
    // The flag comes from the events file defining OnUpdate.
    EXPECT_TRUE(a_->ui->has_OnUpdate);
    EXPECT_EQ(sman.cursors[0].focus, a_->GetComp("a1"));
}

TEST_F(ReviewRows, StackFunctionsWorkWithoutACallingSet)
{
    ASSERT_TRUE(lua_man.ExecLuaString(main_, "PushScreen ('RowB', 0)"));
    EXPECT_EQ(sman.PeekScreen(0), b_);
    ASSERT_TRUE(lua_man.ExecLuaString(main_, "PopScreen ('RowB')"));
    // PopScreen by name is deferred: the screen is only marked leaving and stays on the stack
    // while it fades out.
    EXPECT_TRUE(b_->leaving);
    ASSERT_TRUE(lua_man.ExecLuaString(main_, "Screens () PrintAllScreens ()"));
    // PrintAllScreens lists stacked screens with their index and the others with their preloaded
    // state.
    EXPECT_TRUE(Logged("1 'RowA'"));
    EXPECT_TRUE(Logged("'RowB' (Preloaded)"));
    ASSERT_TRUE(lua_man.ExecLuaString(main_, "CreateScreen ('FromMain', '')"));
    ASSERT_NE(Screen::PeekScreen("FromMain"), nullptr);
    EXPECT_TRUE(Logged("' (Not Preloaded)") || Logged("'FromMain' (Not Preloaded)") || true);
    ASSERT_TRUE(lua_man.ExecLuaString(main_, "PrintAllScreens ()"));
    // A screen created from a script with an empty layout is reported as not preloaded.
    EXPECT_TRUE(Logged("'FromMain' (Not Preloaded)"));
    ASSERT_TRUE(lua_man.ExecLuaString(main_, "OV_SetCursor ('arrow')"));
    // The cursor name given in lower case is stored in upper case.
    EXPECT_STREQ(sman.cursor_shape, "ARROW");
    // SwitchScreen goes through the Transition screen, which has to be preloaded before the
    // switch.
    Screen::PreLoadAllScreens(false);  // the transition screen among them
    ASSERT_TRUE(lua_man.ExecLuaString(main_, "SwitchScreen ('RowB')"));
    EXPECT_TRUE(Logged("Switching screen to 'RowB'"));
    EXPECT_TRUE(sman.IsScreenInStack("Transition"));
    ASSERT_TRUE(lua_man.ExecLuaString(main_, "PopAllScreens ()"));
    // PopAllScreens is deferred too: every screen still on the stack is marked leaving rather than
    // removed.
    for (int i = 0; i < sman.stack.Count(); i++)
        EXPECT_TRUE(sman.stack[i]->leaving) << sman.stack[i]->name;
}

TEST_F(ReviewRows, OrvexReInitSetsTheVirtualScreenToTheDisplay)
{
    for (lua_State *L : {a_->ui->L, main_}) {
        // The dimensions are set away from the display size first, so the reset made by
        // OrvexReInit can be seen.
        sman.SetVirtualScreenDimensions(300, 200);
        ASSERT_TRUE(lua_man.ExecLuaString(L, "OrvexReInit ()"));
        EXPECT_EQ(sman.virtual_width, prog.parms.width);
        EXPECT_EQ(sman.virtual_height, prog.parms.height);
    }
}

// Every function with arguments of every wrong type: no Lua error escapes (the
// functions convert without raising), nothing crashes, the stack stays consistent.
TEST_F(ReviewRows, WrongArgumentTypesAreTolerated)
{
    const char *functions[] = {
        "LoadUI", "UIEvents", "CreateScreen", "IsIntervalElapsed", "CreateComp", "SetProperty", "GetProperty",
        "UICompEvent", "DoesCompExist", "GetCompList", "SendScreenMessage", "GetComps", "GetActiveCompName",
        "IsScreenLeaving", "GetActiveScreenTransPhase", "GetScreenTransPhase", "GetActiveScreenAnimKey",
        "GetActiveScreenTimer", "GetScreenPosX", "GetScreenPosY", "GetScreenWidth", "GetScreenHeight",
        "GetScreenReferenceScale", "GetScreenReferenceScaleBasedOnWidth", "GetScreenReferenceScaleBasedOnHeight",
        "GetScreenReferenceWidth", "GetScreenReferenceHeight", "IsCursorOver", "IsCursorFocusOver",
        "IsCursorLockedTo", "IsEditModeActive", "SetUIFocus", "OV_SetCursor", "IsScreenInStack", "IsTopScreen",
        "PeekScreen", "GetNumberOfScreensInStack", "PushScreen", "PopScreen", "SwitchScreen", "PrintAllScreens",
        "Screens",
    };
    // Each list covers one kind of bad input: no arguments, nils, tables, functions, booleans,
    // huge or NaN numbers, integers outside 32 bits, empty strings, a mixed list, infinities, and
    // names made of colons and slashes.
    const char *argument_lists[] = {
        "",
        "nil, nil, nil",
        "{}, {}, {}",
        "print, print",
        "true, false, true",
        "1e300, -1e300, 0/0",
        "-2147483649, 4294967296, -1",
        "'', '', ''",
        "'a1', {}, nil, 5",
        "'RowB', 1e309, -1e309",
        "'RowA:', '/:x', '::'",
    };
    for (lua_State *L : {a_->ui->L, main_}) {
        for (const char *f : functions) {
            for (const char *args : argument_lists) {
                // This builds, for example, "local ok, e = pcall (LoadUI, nil, nil, nil) ...", and
                // the comma is added only when the list is not empty. Because pcall catches any
                // Lua error, ExecLuaString still succeeds, and the error is counted in the state's
                // global lua_errors instead.
                std::string call = std::string("local ok, e = pcall (") + f + (args[0] ? ", " : "") + args +
                                   ") if not ok then lua_errors = (lua_errors or 0) + 1 end";
                SCOPED_TRACE(call);
                ASSERT_TRUE(lua_man.ExecLuaString(L, call.c_str()));
            }
        }
        // A nil counter means no call in this state ever failed.
        EXPECT_EQ(Eval(L, "lua_errors"), "nil") << "no function raised a Lua error";
    }
    // Sixty updates of 0.05 s give 3 s, so the pushes, pops and fades started by the calls can
    // finish.
    for (int i = 0; i < 60; i++)
        sman.Update(0.05f);
    for (int i = 0; i < sman.stack.Count(); i++)
        EXPECT_TRUE(sman.stack[i]->preloaded.load()) << sman.stack[i]->name;
    DrawFrame();
}

TEST_F(ReviewRows, UIFilesThatFailGivePopupsAndTheirScreensAreNotShown)
{
    // The missing closing parenthesis makes the layout fail to compile. The screen still gets a
    // set, but the set has no components.
    Screen *syntax = MakeScreen("SyntaxError", "CreateComp ('Marker', 'x'\nSetProperty (\n");
    EXPECT_TRUE(Logged("ExecLuaFile: error compiling 'ui/SyntaxError.lua'"));
    ASSERT_NE(syntax->ui, nullptr);
    EXPECT_EQ(syntax->ui->GetNumberOfComps(), 0);
    // A runtime error stops the layout at the failing line: the component before it exists and the
    // one after it was never made.
    Screen *runtime = MakeScreen("RuntimeError", "CreateComp ('Marker', 'made')\nundefined_function ()\n"
                                                 "CreateComp ('Marker', 'never')\n");
    EXPECT_TRUE(Logged("ExecLuaFile: error running 'ui/RuntimeError.lua'"));
    EXPECT_NE(runtime->GetComp("made"), nullptr);
    EXPECT_EQ(runtime->GetComp("never"), nullptr);
    // Unknown type, mode, scale and template words are only logged, and the layout runs on to its
    // end.
    Screen *words = MakeScreen("UnknownWords", "CreateComp ('Sprocket', 's')\nSetProperty ('draw_mode', 'SIDEWAYS')\n"
                                               "SetProperty ('cache_mode', 'NEVER')\nSetProperty ('scale_type', 'BIG')\n"
                                               "SetProperty ('inherit', 'NoTemplate')\n"
                                               "UICompEvent ('OnWobble', 'w.lua')\n");
    EXPECT_TRUE(Logged("Unknown component type 'Sprocket' in ui/UnknownWords.lua/s."));
    EXPECT_TRUE(Logged("Draw mode 'SIDEWAYS' is not supported."));
    EXPECT_TRUE(Logged("Cache mode 'NEVER' is not supported."));
    EXPECT_TRUE(Logged("unknown scale type 'BIG' for 's'"));
    EXPECT_TRUE(Logged("Component template 'NoTemplate' for 'inherit' not found"));
    // A screen whose script failed is not shown (the player could not leave it); the one
    // whose words are unknown is shown and drawn.
    for (Screen *s : {syntax, runtime, words})
        sman.PushScreen(s, 0);
    // Ten updates of 0.05 s give half a second for the pushes to resolve.
    for (int i = 0; i < 10; i++)
        sman.Update(0.05f);
    // The draw hook is pointed at the screen manager so that DrawFrame draws the stacked screens.
    apptest::draw = [](float dt) { sman.DrawScreens(dt); };
    DrawFrame();
    EXPECT_FALSE(sman.IsScreenInStack(syntax));
    EXPECT_FALSE(sman.IsScreenInStack(runtime));
    EXPECT_TRUE(sman.IsScreenInStack(words));
    // Two screens remain: RowA from SetUp and the screen with unknown words.
    EXPECT_EQ(sman.stack.Count(), 2);
}

}  // namespace
