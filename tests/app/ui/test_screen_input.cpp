// Event dispatch and cursors, with touches and keys injected through the headless
// device and delivered by the engine: clicks and their release margin, fades and the
// top screen, hover after a lifted finger, locks, the click procedure's order, cursor
// callbacks, the game-pad cursor, key names, Lua key and mouse callbacks, the close
// request, console lines and the developer's resolution keys.
#include "tests/app/ui/ui_fixture.h"

#include "app/services/luaman.h"
#include "app/services/prog.h"
#include "core/ov_state.h"
#include "ovrecords.h"
#include "platform/headless.h"
#include "platform/screen.h"

#include <string.h>

using namespace uitest;
using apptest::Logged;
namespace hl = ovdev::headless;

namespace {

typedef std::vector<std::string> Calls;

// Lua function registered as Note: appends "lua:" and its first argument to calls, or "lua:?" when
// that argument is neither a string nor a number, since lua_tostring then gives null; it returns
// no values to the script.
int luaf_Note(lua_State *L)
{
    const char *text = lua_tostring(L, 1);
    calls.push_back(std::string("lua:") + (text ? text : "?"));
    return 0;
}

// Stands in for the extension hook: records only the begin and end of keyboard input as "ext:"
// entries, ignores every other command, and answers null to all.
const char *FakeExtension(const char *command, const char *arg)
{
    if (strcmp(command, "BeginKeyboardInput") == 0 || strcmp(command, "EndKeyboardInput") == 0)
        calls.push_back(std::string("ext:") + command);
    return nullptr;
}

// Stands in for the sound player: records "sound:" and the sound's name, or "?" when the sound or
// its name is null, and reports 1 whatever it is given.
long FakePlaySound(ov_sound_t *s, float, float, float)
{
    calls.push_back(std::string("sound:") + (s && s->name ? s->name : "?"));
    return 1;
}

class Input : public UITest {
protected:
    // Both hooks are replaced after the UI starts, so keyboard-input and sound calls land in calls
    // in the same order as the Lua and screen entries.
    void SetUp() override
    {
        UITest::SetUp();
        StartUI();
        ov->OV_CallExtension = FakeExtension;
        ov->OV_PlaySound = FakePlaySound;
    }
    // A shown screen with one button-like component at (100, 100) 40 x 20.
    ProbeScreen *ShownScreen(const char *name, UIComp **comp)
    {
        ProbeScreen *s = MakeScreen(name);
        *comp = AddComp(s, "button", 100, 100, 40, 20);
        // An empty script runs before Note is registered into s->ui->L; the key test keeps the
        // same order.
        Script(s, "");
        LuaManager::RegisterLuaFunc(s->ui->L, "Note", luaf_Note);
        sman.PushScreen(s, 0);
        // Ten 0.05 s frames, half a second in all, let the pushed screen finish fading in; the
        // fade test shows that a screen still fading in takes no clicks.
        Steps(10, 0.05f);
        return s;
    }
    // Touch slot 0 is used throughout, and each phase gets its own frame, so a Down, Move and Up
    // pass through three separate dispatches; a failed ASSERT_TRUE here leaves only this helper.
    void Touch(hl::TouchPhase phase, int x, int y)
    {
        ASSERT_TRUE(hl::inject_touch(phase, 0, x, y));
        PumpFrame();
    }
    // The press lands at (x0, y0) and both the move and the release at (x1, y1), so the release
    // point decides whether the press still counts as a click.
    void Tap(int x0, int y0, int x1, int y1)
    {
        Touch(hl::TouchPhase::Down, x0, y0);
        Touch(hl::TouchPhase::Move, x1, y1);
        Touch(hl::TouchPhase::Up, x1, y1);
    }
    // The event is zeroed first so every field but type and ptr reads 0; the dispatcher's return
    // value is handed back for the tests to compare with 0, 1 or 2.
    int Send(int type, void *ptr = nullptr)
    {
        ov_event_t ev;
        memset(&ev, 0, sizeof ev);
        ev.type = type;
        ev.ptr = ptr;
        return OVI_SendEvent(&ev);
    }
    // Only the name is set; the name buffer and the returned sound must outlive any component
    // pointing at them, which is why tests clear snd_release and snd_over before returning.
    ov_sound_t MakeSound(char *name)
    {
        ov_sound_t s;
        memset(&s, 0, sizeof s);
        s.name = name;
        return s;
    }
};

}  // namespace

// The button spans x 100 to 140 and y 100 to 120 and every press is at (120, 110); a release 10
// units past the right or bottom edge, at (150, 110) or (120, 130), still clicks, while one 20
// past, at (160, 110) or (120, 140), does not.
TEST_F(Input, ReleaseWithinSixteenUnitsClicks)
{
    UIComp *c;
    ProbeScreen *s = ShownScreen("Margin", &c);
    struct Case {
        int x, y;
        bool clicks;
    } cases[] = {{120, 110, true}, {150, 110, true}, {120, 130, true}, {160, 110, false}, {120, 140, false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "release at " << k.x << ", " << k.y);
        // Clicks accumulate across cases, so each case compares against the count taken just
        // before its own tap.
        int before = s->clicks;
        Tap(120, 110, k.x, k.y);
        EXPECT_EQ(s->clicks - before, k.clicks ? 1 : 0);
        // Whether it clicked or not, the release leaves cursor 0 holding no lock.
        EXPECT_EQ(sman.cursors[0].locked, nullptr);
    }
}

// The click a release makes tells how far the cursor moved from where it pressed
// (while it is sent; 0 after it and for a click sent by other means).
static float travel_seen = -1.0f;
// The travel is the straight-line distance: a release at the press point gives 0, 105 to 135 on
// one row gives 30, and (120, 110) to (124, 113) gives the square root of 16 plus 9, which is 5.
TEST_F(Input, AReleasesClickTellsHowFarThePressMoved)
{
    UIComp *c;
    ProbeScreen *s = ShownScreen("Travel", &c);
    // The handler captures nothing, so it hands the value out through the file-level travel_seen.
    s->on_click = [](ProbeScreen *) { travel_seen = sman.click_travel; };
    struct Case {
        int x0, x1, y1;
        float travel;
    } cases[] = {{120, 120, 110, 0.0f}, {105, 135, 110, 30.0f}, {120, 124, 113, 5.0f}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << "from " << k.x0 << " to " << k.x1 << ", " << k.y1);
        // Reset to -1 so a tap that sends no click shows up as -1 instead of the last case's
        // value.
        travel_seen = -1.0f;
        Tap(k.x0, 110, k.x1, k.y1);
        EXPECT_FLOAT_EQ(travel_seen, k.travel);
        EXPECT_EQ(sman.click_travel, 0.0f);
    }
    travel_seen = -1.0f;
    // A click sent straight to the component, with no press behind it, reads a travel of 0.
    sman.SendComponentClick(c, s->ui);
    EXPECT_EQ(travel_seen, 0.0f);
}

TEST_F(Input, NoClickWhileFadingInNorBelowTheTop)
{
    UIComp *c;
    ProbeScreen *low = ShownScreen("Low", &c);
    // The top screen is pushed without any frames stepped, so it is still fading in during the
    // tap; its only component, at (0, 0) 10 x 10, lies away from the tap at (120, 110).
    ProbeScreen *top = MakeScreen("TopFading");
    AddComp(top, "other", 0, 0, 10, 10);
    sman.PushScreen(top, 0);
    Tap(120, 110, 120, 110);
    EXPECT_EQ(low->clicks, 0) << "the screen below the top is never clicked";
    EXPECT_EQ(top->clicks, 0);
    EXPECT_LT(top->trans_phase, 1.0f);
    // A click sent straight to a component of a screen that still fades in is dropped.
    UIComp *other = top->GetComp("other");
    // The owner is set by hand before the component is clicked directly.
    other->owner = top;
    sman.SendComponentClick(other, top->ui);
    EXPECT_EQ(top->clicks, 0);
    // The low screen has finished its fade, yet its component takes no click because it is not on
    // top.
    sman.SendComponentClick(c, low->ui);
    EXPECT_EQ(low->clicks, 0);
    // Half a second of frames finishes the top screen's fade, after which the same direct click
    // counts.
    Steps(10, 0.05f);
    sman.SendComponentClick(other, top->ui);
    EXPECT_EQ(top->clicks, 1);
}

// What the log tells a driving script and what the dispatch takes agree: a screen is told
// shown on the frame its phase reaches 1, not a moment before, so a tap (down and up in
// one frame, as a quick click on a slow frame is) made on the frame after the line is
// clicked. The fade is stepped to just short of 1 first, where it must not be told.
TEST_F(Input, ATapOnTheFrameAfterShownIsClicked)
{
    ProbeScreen *s = MakeScreen("JustShown");
    AddComp(s, "button", 100, 100, 40, 20);
    Script(s, "");
    sman.PushScreen(s, 0);
    s->enter_speed = 1.0f;
    Steps(1, 0.0f);  // the frame after a push counts no time
    // A step of 0.9995 s stops the fade just short of 1, which the next assertion checks.
    Steps(1, 0.9995f);
    ASSERT_LT(s->trans_phase, 1.0f);
    // Steps of 0.0001 s advance until the first frame that logs the line, with ten as a cap.
    for (int i = 0; i < 10 && !Logged("Screen 'JustShown' shown."); i++)
        Steps(1, 0.0001f);
    ASSERT_TRUE(Logged("Screen 'JustShown' shown."));
    // Both phases are injected before a single pump, so press and release arrive in one frame.
    ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Down, 0, 120, 110));
    ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Up, 0, 120, 110));
    PumpFrame();
    EXPECT_EQ(s->clicks, 1);
}

TEST_F(Input, ALiftedFingerHoversNothing)
{
    UIComp *c;
    ShownScreen("Hover", &c);
    ASSERT_TRUE(sman.touch_mode);
    Touch(hl::TouchPhase::Down, 120, 110);
    EXPECT_TRUE(sman.IsCursorOver(c));
    Touch(hl::TouchPhase::Up, 120, 110);
    // Lifting the finger clears the hover at once, and half a second of later frames adds no hover
    // time.
    EXPECT_FALSE(sman.IsCursorOver(c));
    Steps(5, 0.1f);
    EXPECT_EQ(c->time_cursor_over, 0.0f);
}

TEST_F(Input, TwoCursorsNeverLockOneComponent)
{
    UIComp *c;
    ShownScreen("Locks", &c);
    // Touch mode is turned off and both cursors press the same point with no idle time, then one
    // zero-length update runs.
    sman.touch_mode = false;
    for (int i = 0; i < 2; i++) {
        sman.cursors[i].pos = vec2_t{120, 110};
        sman.cursors[i].pressed = true;
        sman.cursors[i].idle_time = 0.0f;
    }
    sman.UpdateCursors(0.0f);
    // The first cursor takes the lock and the second is refused the already locked component,
    // which still reports a lock and focus.
    EXPECT_EQ(sman.cursors[0].locked, c);
    EXPECT_NE(sman.cursors[1].locked, c);
    EXPECT_TRUE(sman.IsCursorLockedTo(c));
    EXPECT_TRUE(sman.IsCursorFocusOver(c));
}

TEST_F(Input, ClickProcedureOrder)
{
    UIComp *c;
    ProbeScreen *s = ShownScreen("Clicker", &c);
    // The file is attached below as the component's script slot 1, and its line shows up during
    // the click.
    apptest::WriteFile("ui/on-click.lua", "Note('file')\n");
    Script(s, "function OnClick(name) Note('OnClick ' .. name) end\n");
    char release[] = "sfx/release";
    ov_sound_t snd = MakeSound(release);
    c->snd_release = &snd;
    c->SetScript(1, "ui/on-click.lua");
    // Cleared after the set-up scripts so only the tap's entries remain.
    calls.clear();
    Tap(120, 110, 120, 110);
    Calls click;
    // The tap's three frames also log each frame's update and draw, which are dropped so only the
    // click's own steps are compared.
    for (const std::string &k : calls)
        if (k != "Clicker:Update" && k != "Clicker:Draw")
            click.push_back(k);
    // The expected order: keyboard input ends, the release sound plays, the screen's OnClick runs
    // with the component's name, then the component's file, and last the screen's own click
    // handler.
    EXPECT_EQ(click, (Calls{"ext:EndKeyboardInput", "sound:sfx/release", "lua:OnClick button", "lua:file",
                            "Clicker:Click button"}));
    EXPECT_EQ(s->ui->active_comp, c);
    // snd is local to this test, so the pointer is cleared before it goes out of scope.
    c->snd_release = nullptr;
}

TEST_F(Input, CursorEnterNeedsAnOverSound)
{
    UIComp *c;
    ProbeScreen *s = ShownScreen("Enter", &c);
    Script(s, "function OnCursorEnter(name) Note('enter ' .. name) end\n");
    // Without touch mode a move alone hovers, as a mouse does.
    sman.touch_mode = false;
    calls.clear();
    Touch(hl::TouchPhase::Move, 120, 110);
    EXPECT_EQ(sman.cursors[0].over, c);
    // The first hover sets over but calls no OnCursorEnter, since the component has no over sound
    // yet.
    EXPECT_TRUE(CallsOf("lua:").empty());
    // The cursor leaves so that the next move is a fresh entry.
    Touch(hl::TouchPhase::Move, 10, 10);
    char over[] = "sfx/over";
    ov_sound_t snd = MakeSound(over);
    c->snd_over = &snd;
    sman.over_sound_timer = 1.0f;
    Touch(hl::TouchPhase::Move, 120, 110);
    Steps(1, 0.0f);  // the hover search runs with the cursors' update
    // With an over sound set, the entry both calls the script once and plays the sound.
    EXPECT_EQ(CallsOf("lua:"), Calls{"lua:enter button"});
    EXPECT_EQ(CallsOf("sound:"), Calls{"sound:sfx/over"});
    c->snd_over = nullptr;
}

TEST_F(Input, GamePadTabStopsAtTheEnds)
{
    ProbeScreen *s = MakeScreen("Pad");
    UIComp *a = AddComp(s, "a", 10, 10, 20, 20);
    UIComp *b = AddComp(s, "b", 50, 10, 20, 20);
    UIComp *c = AddComp(s, "c", 90, 10, 20, 20);
    sman.PushScreen(s, 0);
    Steps(10, 0.05f);
    ov->OV_SetKeyStatei(800, 2);  // held: a pad is present
    UICursor *pad = &sman.cursors[UI_GAMEPAD_CURSOR];
    // A zero-time update before any direction key places the pad on the first component.
    sman.UpdateGamePadCursor(pad, 0.0f);
    EXPECT_EQ(pad->over, a) << "the first interactive component";
    ov->OV_SetKeyStatei(OV_KEY_TAB, 2);
    std::vector<UIComp *> seen;
    for (int i = 0; i < 4; i++) {
        // Zeroing the repeat timer before each update makes the held TAB act on every call instead
        // of waiting out a repeat delay.
        pad->repeat_timer = 0.0f;
        sman.UpdateGamePadCursor(pad, 0.01f);
        seen.push_back(pad->over);
    }
    EXPECT_EQ(seen, (std::vector<UIComp *>{b, c, c, c})) << "no wrap-around";
    // Moving also makes the reached component the screen's default.
    EXPECT_EQ(s->default_comp, c);
    // The pad sits at c's centre: 90 plus half of 20 is 100 across, 10 plus half of 20 is 20 down.
    EXPECT_FLOAT_EQ(pad->pos.x, 100.0f);
    EXPECT_FLOAT_EQ(pad->pos.y, 20.0f);
    // SHIFT held together with TAB steps backwards one component, from c to b.
    ov->OV_SetKeyStatei(OV_KEY_SHIFT, 2);
    pad->repeat_timer = 0.0f;
    sman.UpdateGamePadCursor(pad, 0.01f);
    EXPECT_EQ(pad->over, b) << "SHIFT goes back";
    // Every key is released again so no held state leaks into later tests.
    ov->OV_SetKeyStatei(OV_KEY_TAB, 0);
    ov->OV_SetKeyStatei(OV_KEY_SHIFT, 0);
    ov->OV_SetKeyStatei(800, 0);
}

TEST_F(Input, NeighbourInEachDirection)
{
    // A plus shape around a centre, with a far right neighbour on the same row.
    ProbeScreen *s = MakeScreen("Grid");
    // Centres: centre (110, 110), left (70, 110), right (150, 110), far (210, 110), up (110, 70),
    // down (110, 150); offrow is made non-interactive.
    UIComp *centre = AddComp(s, "centre", 100, 100, 20, 20);
    UIComp *left = AddComp(s, "left", 60, 100, 20, 20);
    UIComp *right = AddComp(s, "right", 140, 100, 20, 20);
    UIComp *far_right = AddComp(s, "far", 200, 100, 20, 20);
    UIComp *up = AddComp(s, "up", 100, 60, 20, 20);
    UIComp *down = AddComp(s, "down", 100, 140, 20, 20);
    AddComp(s, "offrow", 140, 130, 20, 20)->interactive = false;
    UIComp *top_row = AddComp(s, "toprow", 300, 0, 20, 20);
    struct Case {
        UIComp *from;
        vec2_t v;
        UIComp *to;
    } cases[] = {
        {centre, {-1, 0}, left}, {centre, {1, 0}, right}, {centre, {0, -1}, up},   {centre, {0, 1}, down},
        {right, {1, 0}, far_right}, {far_right, {1, 0}, nullptr}, {up, {0, -1}, nullptr}, {centre, {0, 0}, centre},
        // Without a current component the search starts at (0, 0), the first interactive
        // component ("centre") giving the size and being skipped: only the top row lies
        // to the right, and nothing lies straight below the origin.
        {nullptr, {1, 0}, top_row}, {nullptr, {0, 1}, nullptr},
    };
    // A zero direction returns the starting component, and a direction with nothing beyond, as
    // right of far or above up, returns nullptr.
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << (k.from ? k.from->name : "none") << " (" << k.v.x << ", " << k.v.y << ")");
        EXPECT_EQ(sman.GetInteractiveComp2D(s->ui, k.from, k.v), k.to);
    }
    // 1D steps follow the order components were added: from the first, centre, one step forward
    // reaches left.
    EXPECT_EQ(sman.GetInteractiveComp1D(s->ui, nullptr, 1), left) << "null stands for the first";
    // A step back from the first component stays on it instead of wrapping to the last.
    EXPECT_EQ(sman.GetInteractiveComp1D(s->ui, centre, -1), centre);
    EXPECT_EQ(sman.GetInteractiveComp1D(s->ui, &comp_null, 1), nullptr);
}

TEST_F(Input, KeyNames)
{
    // Codes 65 to 90 and 48 give their own character, 510 and 517 give mouse buttons 0 and 7, and
    // -1 gives UNKNOWN.
    struct Case {
        int code;
        const char *name;
    } cases[] = {{44, "UNKNOWN"},        {58, "UNKNOWN"},       {67, "C"},
                 {65, "A"},              {90, "Z"},             {48, "0"},
                 {OV_KEY_TAB, "TAB"},    {OV_KEY_MENU, "MENU"}, {OV_KEY_F1, "F1"},
                 {OV_KEY_F24, "F24"},    {OV_KEY_PAD_0, "NUMPAD0"}, {510, "MOUSE_BUTTON_0"},
                 {517, "MOUSE_BUTTON_7"}, {1633, "VOLUME_DOWN"}, {-1, "UNKNOWN"},
                 // A letter is one key in either case: a script hears its capital.
                 {97, "A"},              {122, "Z"},
                 // The codes the named keys once had are punctuation and letters now.
                 {9, "UNKNOWN"},         {18, "UNKNOWN"},       {37, "UNKNOWN"},
                 {112, "P"}};
    for (const Case &k : cases)
        EXPECT_STREQ(OV_GetKeyName(k.code), k.name) << k.code;
}

TEST_F(Input, KeyDownNeedsAShownScreenMouseDownDoesNot)
{
    // The screen is pushed with no frame stepped before the first events, so it is still fading in
    // while they arrive.
    ProbeScreen *s = MakeScreen("Keys");
    Script(s, "");
    LuaManager::RegisterLuaFunc(s->ui->L, "Note", luaf_Note);
    Script(s, "function OnKeyDown(k) Note('down ' .. k) end\n"
              "function OnKeyUp(k) Note('up ' .. k) end\n"
              "function OnMouseDown(x, y, b, i) Note('mouse ' .. x .. ' ' .. y .. ' ' .. b .. ' ' .. i) end\n");
    sman.PushScreen(s, 0);
    calls.clear();
    ASSERT_TRUE(hl::inject_key('C', true));
    ASSERT_TRUE(hl::inject_key('C', false));
    // The key press, its release and the touch reach the same frame, since only Touch pumps; no
    // "down C" is recorded while the screen fades in.
    Touch(hl::TouchPhase::Down, 30, 40);
    Calls fading = CallsOf("lua:");
    // A touch still reaches the fading screen, both as the key MOUSE_BUTTON_0 and as OnMouseDown
    // with the position, that button and index 0.
    EXPECT_EQ(fading, (Calls{"lua:down MOUSE_BUTTON_0", "lua:mouse 30 40 MOUSE_BUTTON_0 0"}));
    Touch(hl::TouchPhase::Up, 30, 40);
    Steps(10, 0.05f);
    calls.clear();
    ASSERT_TRUE(hl::inject_key('C', true));
    // Press and release are pumped apart so each arrives in its own frame.
    PumpFrame();
    EXPECT_EQ(CallsOf("lua:"), (Calls{"lua:down C"}));
    ASSERT_TRUE(hl::inject_key('C', false));
    PumpFrame();
    EXPECT_EQ(CallsOf("lua:"), (Calls{"lua:down C", "lua:up C"})) << "the up waits for the release";
    EXPECT_GT(s->events, 0) << "the fully shown top screen sees the events";
}

TEST_F(Input, CloseRequestAsksForConfirmationUnlessLoading)
{
    ProbeScreen *s = MakeScreen("Base");
    sman.PushScreen(s, 0);
    // No screen named ExitConfirmation exists yet, so the request answers 0.
    EXPECT_EQ(Send(OV_EVENT_WINDOW_CLOSED), 0) << "no confirmation screen";
    ProbeScreen *confirm = MakeScreen("ExitConfirmation");
    // Once one is registered the request pushes it on top, answers 2 and flags the next frame's
    // time delta for reset.
    EXPECT_EQ(Send(OV_EVENT_WINDOW_CLOSED), 2);
    EXPECT_EQ(sman.PeekScreen(0), confirm);
    EXPECT_TRUE(sman.reset_next_frame_time_delta.load());
    EXPECT_EQ(Send(OV_EVENT_WINDOW_CLOSED), 2) << "already stacked: answered again, not pushed";
    EXPECT_EQ(sman.stack.Count(), 2);
    sman.PopScreen(confirm, false);
    Steps(1, 0.01f);
    ProbeScreen *loading = MakeScreen("Loading");
    sman.PushScreen(loading, 0);
    // With a screen named Loading on top the request answers 0 and pushes nothing.
    EXPECT_EQ(Send(OV_EVENT_WINDOW_CLOSED), 0);
    EXPECT_FALSE(sman.IsScreenInStack(confirm));
}

TEST_F(Input, ConsoleLinesRunOnlyInDeveloperMode)
{
    char line[] = "console_ran = 5";
    ASSERT_TRUE(prog.parms.developer_mode);
    // In developer mode the line runs in the main Lua state, the event answers 1 and the log
    // quotes the line.
    EXPECT_EQ(Send(OV_EVENT_CONSOLE_COMMAND, line), 1);
    EXPECT_TRUE(Logged("Entered 'console_ran = 5'"));
    lua_State *L = lua_man.GetMainState();
    lua_getglobal(L, "console_ran");
    EXPECT_EQ(lua_tonumber(L, -1), 5.0);
    lua_pop(L, 1);
    char other[] = "console_ran = 9";
    // With the mode off the event answers 0 and the global keeps 5; the mode is set back to 1 for
    // the tests that follow.
    prog.parms.developer_mode = 0;
    EXPECT_EQ(Send(OV_EVENT_CONSOLE_COMMAND, other), 0);
    prog.parms.developer_mode = 1;
    lua_getglobal(L, "console_ran");
    EXPECT_EQ(lua_tonumber(L, -1), 5.0);
    lua_pop(L, 1);
}

TEST_F(Input, ControlRAndDigitsAnimateTheVirtualSize)
{
    // Control is held while R is pressed and released, and one pump delivers all four key events.
    ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_LEFT_CTRL, true));
    ASSERT_TRUE(hl::inject_key('R', true));
    ASSERT_TRUE(hl::inject_key('R', false));
    ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_LEFT_CTRL, false));
    PumpFrame();
    EXPECT_TRUE(sman.virtual_resize_mode);
    EXPECT_TRUE(sman.draw_all);
    EXPECT_EQ(prog.parms.windowed, 1);
    int w0 = sman.virtual_width, h0 = sman.virtual_height;
    ASSERT_TRUE(hl::inject_key('7', true));
    ASSERT_TRUE(hl::inject_key('7', false));
    PumpFrame();
    // Digit 7 sets a target of 1024 x 768 and digit 6 one of 800 x 600; the size itself moves
    // there over time.
    EXPECT_EQ(sman.virtual_target_width, 1024);
    EXPECT_EQ(sman.virtual_target_height, 768);
    // After 0.5 s the size lies strictly between the start and the target; after 1.1 s in all it
    // has arrived and the timer is back at 0.
    Steps(1, 0.5f);
    EXPECT_GT(sman.virtual_width, w0);
    EXPECT_LT(sman.virtual_width, 1024);
    EXPECT_GT(sman.virtual_height, h0);
    Steps(1, 0.6f);
    EXPECT_EQ(sman.virtual_width, 1024);
    EXPECT_EQ(sman.virtual_height, 768);
    EXPECT_EQ(sman.virtual_anim_timer, 0.0f);
    ASSERT_TRUE(hl::inject_key('6', true));
    ASSERT_TRUE(hl::inject_key('6', false));
    PumpFrame();
    EXPECT_EQ(sman.virtual_target_width, 800);
    EXPECT_EQ(sman.virtual_target_height, 600);
    float timer = sman.virtual_anim_timer;
    // Asking again for the current target leaves the running animation's timer where it was.
    sman.SetTargetVirtualScreenDimensions(800, 600);
    EXPECT_EQ(sman.virtual_anim_timer, timer) << "the same target does not restart the animation";
}
