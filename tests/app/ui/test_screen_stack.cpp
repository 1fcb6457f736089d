// The screen stack: push depths and refusals, deferred and immediate pops, follow-ups,
// repush, the enter and leave procedures with their Lua callbacks, and stack changes
// made from inside updates and clicks.
#include "tests/app/ui/ui_fixture.h"

#include "app/services/luaman.h"

#include <string.h>

#include <functional>

using namespace uitest;
using apptest::CountLogged;
using apptest::Logged;

namespace {

// Lists of call-log entries, compared with the log in the order the calls were made.
typedef std::vector<std::string> Calls;

class Stack : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        StartUI();
    }
    // Returns the stack from the bottom (index 0) to the top. Depth works the other way round,
    // with depth 0 being the top.
    std::vector<Screen *> Order()
    {
        std::vector<Screen *> out;
        for (int i = 0; i < sman.stack.Count(); i++)
            out.push_back(sman.stack[i]);
        return out;
    }
};

// "Note(text)" from a screen's script goes into the call log.
int luaf_Note(lua_State *L)
{
    // For a value that is neither a string nor a number, lua_tostring returns null, and the entry
    // is logged as "lua:?".
    const char *text = lua_tostring(L, 1);
    calls.push_back(std::string("lua:") + (text ? text : "?"));
    // The function returns no values to Lua.
    return 0;
}

}  // namespace

TEST_F(Stack, DepthsCountFromTheTopAndOutOfRangeIsRefused)
{
    ProbeScreen *a = MakeScreen("A"), *b = MakeScreen("B"), *c = MakeScreen("C"), *d = MakeScreen("D");
    sman.PushScreen(a, 0);
    sman.PushScreen(b, 0);
    EXPECT_EQ(Order(), (std::vector<Screen *>{a, b}));
    // With {a, b} stacked, depth 2 equals the count and puts c at the bottom; depth 1 with three
    // stacked then puts d just under the top.
    sman.PushScreen(c, 2);
    EXPECT_EQ(Order(), (std::vector<Screen *>{c, a, b})) << "depth = count is the bottom";
    sman.PushScreen(d, 1);
    EXPECT_EQ(Order(), (std::vector<Screen *>{c, a, d, b}));
    ProbeScreen *e = MakeScreen("E");
    sman.PushScreen(e, 5);
    // With four screens stacked the valid depths are 0 to 4, and an out-of-range depth is only
    // logged.
    EXPECT_TRUE(Logged("ScreenMan::PushScreen at_depth (5) out of range (0..4)"));
    sman.PushScreen(e, -1);
    EXPECT_TRUE(Logged("ScreenMan::PushScreen at_depth (-1) out of range (0..4)"));
    EXPECT_EQ(sman.stack.Count(), 4);
    EXPECT_EQ(sman.PeekScreen(0), b);
    // PeekScreen clamps its depth: 99 gives the bottom screen and -3 gives the top one.
    EXPECT_EQ(sman.PeekScreen(99), c);
    EXPECT_EQ(sman.PeekScreen(-3), b);
    // The index in the stack counts from the bottom, so d, third from the bottom, is at index 2.
    EXPECT_EQ(sman.GetScreenIndexInStack(d), 2);
    EXPECT_EQ(sman.GetScreenIndexInStack(e), -1);
    EXPECT_TRUE(sman.IsScreenInStack("A"));
    EXPECT_FALSE(sman.IsScreenInStack("E"));
    EXPECT_TRUE(Logged("PushScreen: 'D'"));
    EXPECT_TRUE(Logged("PushScreen 'D' took"));
}

TEST_F(Stack, RefusesUnpreloadedAndStackedScreens)
{
    ProbeScreen *raw = new ProbeScreen("Raw");
    screens_.push_back(raw);
    // A screen that was never preloaded is refused and the stack stays empty.
    sman.PushScreen(raw, 0);
    EXPECT_TRUE(Logged("ScreenMan::PushScreen Trying to push screen 'Raw' which has not been preloaded yet."));
    EXPECT_EQ(sman.stack.Count(), 0);
    EXPECT_EQ(sman.PeekScreen(0), nullptr);

    ProbeScreen *a = MakeScreen("Twice");
    sman.PushScreen(a, 0);
    sman.PushScreen(a, 0);
    EXPECT_TRUE(Logged("ScreenMan::PushScreen Screen 'Twice' already in stack (leaving=FALSE). Not doing anything."));
    // The pop by name is deferred, so on the next push the screen is still on the stack but marked
    // leaving, and it is refused again.
    sman.PopScreen("Twice");
    sman.PushScreen(a, 0);
    EXPECT_TRUE(Logged("ScreenMan::PushScreen Screen 'Twice' already in stack (leaving=TRUE). Not doing anything."));
    EXPECT_EQ(sman.stack.Count(), 1);
    // A null screen is ignored without changing the stack.
    sman.PushScreen((Screen *)nullptr, 0);
    EXPECT_EQ(sman.stack.Count(), 1);
}

TEST_F(Stack, DeferredPopFadesOutThenLeavesOnTheNextFrame)
{
    ProbeScreen *s = MakeScreen("Fader");
    sman.PushScreen(s, 0);
    // Two steps of 1/6 s bring the fade-in to phase 1. Each later step of 1/6 s lowers the phase
    // by 0.5, so the fade-out lasts 1/3 s.
    Steps(2, 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(s->trans_phase, 1.0f);
    EXPECT_TRUE(s->shown);
    sman.PopScreen("Fader");
    EXPECT_TRUE(s->leaving);
    Steps(1, 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(s->trans_phase, 0.5f);
    Steps(1, 1.0f / 6.0f);
    EXPECT_EQ(s->trans_phase, 0.0f);
    EXPECT_TRUE(sman.IsScreenInStack(s)) << "phase 0 is reached, the pop comes on the next frame";
    EXPECT_TRUE(CallsOf("Fader:Leave").empty());
    EXPECT_FALSE(Logged("Removing 'Fader' from Screen Stack"));
    // The removal comes only on the frame after phase 0 is reached, and Leave runs with it.
    Steps(1, 1.0f / 6.0f);
    EXPECT_EQ(CallsOf("Fader:Leave").size(), 1u);
    EXPECT_FALSE(sman.IsScreenInStack(s));
    EXPECT_TRUE(Logged("Removing 'Fader' from Screen Stack"));
    EXPECT_TRUE(s->left);
    EXPECT_FALSE(s->in_stack);
}

TEST_F(Stack, FollowUpIsPushedWhenThePopCompletes)
{
    ProbeScreen *s = MakeScreen("First"), *next = MakeScreen("Next");
    sman.PushScreen(s, 0);
    Steps(40, 0.01f);
    s->follow_up = next;
    // The follow-up is stored on the leaving screen and pushed only when the deferred pop
    // completes, after which the link is cleared.
    sman.PopScreen(s, true);
    Steps(1, 0.01f);
    EXPECT_FALSE(sman.IsScreenInStack(next)) << "not when the pop is requested";
    Steps(40, 0.01f);
    EXPECT_TRUE(sman.IsScreenInStack(next));
    EXPECT_FALSE(sman.IsScreenInStack(s));
    EXPECT_EQ(s->follow_up, nullptr);
}

TEST_F(Stack, RepushAfterPopPutsTheScreenBackOnTop)
{
    ProbeScreen *low = MakeScreen("Low"), *s = MakeScreen("Again");
    sman.PushScreen(s, 0);
    // Pushing at depth 1 puts low beneath s, giving {low, s}.
    sman.PushScreen(low, 1);
    s->repush_after_pop = true;
    calls.clear();
    // With repush_after_pop set, an immediate pop returns the screen, clears the flag and puts it
    // back on top. Its log shows Leave, then Enter, then Update(0).
    EXPECT_EQ(sman.PopScreen(s, false), s);
    EXPECT_FALSE(s->repush_after_pop);
    EXPECT_TRUE(s->in_stack);
    EXPECT_EQ(sman.PeekScreen(0), s);
    EXPECT_EQ(sman.stack.Count(), 2);
    EXPECT_EQ(CallsOf("Again:"), (Calls{"Again:Leave", "Again:Enter", "Again:Update(0)"}));
    Steps(1, 0.01f);
    EXPECT_EQ(sman.stack.Count(), 2);
    // The screen was put back through the stack itself, so it is never refused as already stacked.
    EXPECT_FALSE(Logged("already in stack"));
}

TEST_F(Stack, ImmediatePopByDepthAndPopAll)
{
    ProbeScreen *a = MakeScreen("PA"), *b = MakeScreen("PB");
    sman.PopAllScreens();  // nothing stacked: nothing happens
    EXPECT_EQ(sman.PopScreen(0), nullptr);
    sman.PushScreen(a, 0);
    sman.PushScreen(b, 0);
    EXPECT_EQ(sman.PopScreen(0), b);
    EXPECT_FALSE(b->in_stack);
    EXPECT_FALSE(b->leaving) << "a pop by depth does not fade";
    Steps(1, 0.01f);
    EXPECT_EQ(sman.stack.Count(), 1);
    sman.PopAllScreens();
    EXPECT_TRUE(a->leaving);
    Steps(60, 0.01f);
    EXPECT_EQ(sman.stack.Count(), 0);
    EXPECT_EQ(sman.PopScreen((Screen *)nullptr, false), nullptr);
    EXPECT_EQ(sman.PopScreen(b, false), nullptr) << "a screen not stacked";
}

TEST_F(Stack, EnterAndLeaveProceduresCallInOrder)
{
    ProbeScreen *s = MakeScreen("Order");
    // The empty script comes first so that the set has a state to register Note in before the
    // callbacks are defined.
    Script(s, "");
    LuaManager::RegisterLuaFunc(s->ui->L, "Note", luaf_Note);
    Script(s, "function OnEnter() Note('OnEnter') end\n"
              "function OnUpdate(dt) Note('OnUpdate ' .. dt) end\n"
              "function OnLeave() Note('OnLeave') end\n");
    // The events file is named by hand so that the logged call name includes it, and strdup gives
    // the set its own copy of the text.
    s->ui->events_file = strdup("ui/order-events.lua");
    calls.clear();
    sman.PushScreen(s, 0);
    // On a push, the C++ Enter runs first, then Lua OnEnter, then a first Lua OnUpdate with 0, and
    // finally the C++ Update(0).
    EXPECT_EQ(calls, (Calls{"Order:Enter", "lua:OnEnter", "lua:OnUpdate 0", "Order:Update(0)"}));
    EXPECT_TRUE(Logged("ui/order-events.lua::OnEnter ()"));
    EXPECT_TRUE(Logged("Screen 'Order' Enter Procedure took"));
    EXPECT_TRUE(Logged("Screen 'Order' Enter Procedure ApplyCacheModeOnEnter took"));
    EXPECT_TRUE(s->ui->cache_applied);
    // A second enter procedure on a screen that has already entered is skipped and logged.
    sman.DoScreenEnterProcedure(s);
    EXPECT_TRUE(Logged("Skipping Screen 'Order' Enter Procedure."));
    calls.clear();
    // An immediate pop runs Leave and then OnLeave, and the cache applied on entry is released.
    sman.PopScreen(s, false);
    EXPECT_EQ(calls, (Calls{"Order:Leave", "lua:OnLeave"}));
    EXPECT_FALSE(s->ui->cache_applied);
    calls.clear();
    sman.DoScreenLeaveProcedure(s);
    EXPECT_TRUE(calls.empty()) << "a screen that left does not leave again";
}

TEST_F(Stack, SwitchingWhileTheTransitionIsStackedOnlyRetargets)
{
    ProbeScreen *a = MakeScreen("SwA"), *b = MakeScreen("SwB");
    Screen::PreLoadAllScreens(false);
    sman.SwitchScreen("SwA");
    Screen *t = Screen::GetScreen("Transition");
    ASSERT_TRUE(sman.IsScreenInStack(t));
    // The transition is marked leaving by hand, and the next switch clears that mark instead of
    // pushing a second transition.
    t->leaving = true;
    sman.SwitchScreen("SwB");
    EXPECT_FALSE(t->leaving);
    EXPECT_EQ(sman.stack.Count(), 1);
    // An unknown target name is only logged.
    sman.SwitchScreen("NotAScreen");
    EXPECT_TRUE(Logged("Screen::GetScreen ('NotAScreen') -- screen not found!"));
    (void)a;
    (void)b;
}

// Pushes and pops from inside an update: the walk goes over a copy of the stack.
static ProbeScreen *churn_other = nullptr;
static void Churn(ProbeScreen *self)
{
    // Each update toggles the other screen onto or off the stack, pushing it only when its own
    // in_stack flag is also clear. It then pops itself with a fade and asks to be pushed back, so
    // the stack changes while the update walk is still going.
    if (sman.IsScreenInStack(churn_other)) {
        sman.PopScreen(churn_other, false);
    } else if (!churn_other->in_stack) {
        sman.PushScreen(churn_other, 0);
    }
    sman.PopScreen(self, true);
    self->repush_after_pop = true;
}

TEST_F(Stack, PushesAndPopsInsideUpdatesAndClicksStayClean)
{
    ProbeScreen *s = MakeScreen("Churner"), *other = MakeScreen("Other");
    churn_other = other;
    s->on_update = Churn;
    sman.PushScreen(s, 0);
    // Forty updates of 0.05 s are enough for both screens to leave and come back more than once.
    for (int i = 0; i < 40; i++)
        Steps(1, 0.05f);
    EXPECT_GE(CallsOf("Churner:Enter").size(), 2u) << "the screen left and came back";
    EXPECT_GE(CallsOf("Other:Enter").size(), 2u);
    // The hook and the repush flag are cleared first, otherwise the screen would keep coming back
    // after PopAllScreens.
    s->on_update = nullptr;
    s->repush_after_pop = false;
    sman.PopAllScreens();
    Steps(30, 0.05f);
    EXPECT_EQ(sman.stack.Count(), 0);
}

TEST_F(Stack, ScriptsPushAndPopFromOnUpdateAndOnClick)
{
    ProbeScreen *other = MakeScreen("Side");
    ProbeScreen *s = MakeScreen("Scripted");
    AddComp(s, "button", 100, 100, 40, 20);
    // OnUpdate toggles Side on each update and, on its sixth call, pops the calling screen.
    // OnClick pushes Side under the top, pops it and then pops everything.
    Script(s, "n = 0\n"
              "function OnUpdate(dt)\n"
              "  n = n + 1\n"
              "  if IsScreenInStack('Side') then PopScreen('Side') else PushScreen('Side', 0) end\n"
              "  if n == 6 then PopScreen() end\n"
              "end\n"
              "function OnClick(name) PushScreen('Side', 1) PopScreen('Side') PopAllScreens() end\n");
    sman.PushScreen(s, 0);
    for (int i = 0; i < 30; i++)
        Steps(1, 0.05f);
    EXPECT_TRUE(s->left) << "PopScreen without a name fades the calling screen";
    EXPECT_GE(CallsOf("Side:Enter").size(), 1u);
    // The empty OnUpdate stops the toggling, so that PopAllScreens can empty the stack.
    Script(s, "function OnUpdate(dt) end\n");
    sman.PopAllScreens();
    Steps(30, 0.05f);
    // If the stack is not empty, the message reports the state of the top screen.
    ASSERT_EQ(sman.stack.Count(), 0) << sman.PeekScreen(0)->name << " leaving " << sman.PeekScreen(0)->leaving
                                     << " phase " << sman.PeekScreen(0)->trans_phase << " in " << sman.PeekScreen(0)->in_stack;
    sman.PushScreen(s, 0);
    Steps(10, 0.05f);
    UIComp *button = s->GetComp("button");
    // The point (110, 110) lies inside the button, which spans x 100 to 140 and y 100 to 120. A
    // press followed by a release, each in its own cursor update, makes one click.
    sman.cursors[0].pos = vec2_t{110, 110};
    sman.cursors[0].pressed = true;
    sman.UpdateCursors(0.0f);
    sman.cursors[0].pressed = false;
    sman.UpdateCursors(0.0f);
    EXPECT_EQ(s->clicks, 1);
    // The click's PopAllScreens is deferred, so the screen is leaving rather than gone.
    EXPECT_TRUE(s->leaving);
    Steps(30, 0.05f);
    EXPECT_EQ(sman.stack.Count(), 0);
    (void)other;
    (void)button;
}

// A notice stays on top until its own script closes it: screens pushed after it go
// beneath it, and the pops of others (by screen, by depth, all, a switch's) pass it by.
TEST_F(Stack, ANoticeStaysAboveWhatComesUntilItClosesItself)
{
    ProbeScreen *under = MakeScreen("Under"), *next = MakeScreen("Next"), *later = MakeScreen("Later");
    ProbeScreen *notice = MakeScreen("Notice");
    Script(notice, "function Close() PopScreen() end\n"
                   "function CloseByName() PopScreen('Notice') end\n");
    ProbeScreen *other = MakeScreen("Other");
    Script(other, "function PopTheNotice() PopScreen('Notice') end\n");
    Screen::PreLoadAllScreens(false);
    sman.PushScreen(under, 0);
    // A notice stays on top of the stack, so the screens pushed after it go beneath it, giving
    // {under, next, later, notice}.
    sman.PushNotice(notice);
    sman.PushScreen(next, 0);
    sman.PushScreen(later, 0);
    EXPECT_EQ(Order(), (std::vector<Screen *>{under, next, later, notice}));
    struct Pop {
        const char *what;
        std::function<void()> pop;
    } pops[] = {
        {"deferred", [&] { sman.PopScreen(notice, true); }},
        {"immediate", [&] { sman.PopScreen(notice, false); }},
        {"by depth", [&] { sman.PopScreen(0); }},
        {"by name", [&] { sman.PopScreen("Notice"); }},
        {"all", [&] { sman.PopAllScreens(); }},
        {"another screen's script", [&] { lua_man.CallLuaFunction(other->ui->L, "PopTheNotice"); }},
    };
    // Every kind of pop, including one from another screen's script, passes the notice by: after
    // 1.5 s it is still on top, neither leaving nor left.
    for (const Pop &p : pops) {
        SCOPED_TRACE(p.what);
        p.pop();
        Steps(30, 0.05f);
        EXPECT_EQ(sman.PeekScreen(0), notice);
        EXPECT_TRUE(notice->in_stack && !notice->leaving && !notice->left);
    }
    EXPECT_TRUE(Logged("Keeping 'Notice' on the Screen Stack until it is closed"));
    // A switch pops everything beneath and brings its target beneath the notice too.
    sman.SwitchScreen("Other");
    for (int i = 0; i < 60; i++) {
        Steps(1, 0.05f);
        // The switch counts drawn frames, so each update needs a frame drawn with it.
        DrawFrame();  // the switch counts its drawn frames
    }
    EXPECT_EQ(Order(), (std::vector<Screen *>{other, notice}));
    // Its own script closes it: it fades out and goes, the screen beneath is on top.
    lua_man.CallLuaFunction(notice->ui->L, "Close");
    Steps(30, 0.05f);
    EXPECT_EQ(Order(), (std::vector<Screen *>{other}));
    EXPECT_FALSE(notice->notice);
    // Pushed again as a notice, closed by its own name from its own script; pushed as a
    // plain screen, it is popped as any other.
    sman.PushNotice(notice);
    // A pop by its own name from its own script also closes it.
    lua_man.CallLuaFunction(notice->ui->L, "CloseByName");
    Steps(30, 0.05f);
    EXPECT_EQ(Order(), (std::vector<Screen *>{other}));
    // Pushed as a plain screen, it gets no special place: next goes above it, and an immediate pop
    // removes it.
    sman.PushScreen(notice, 0);
    sman.PushScreen(next, 0);
    EXPECT_EQ(Order(), (std::vector<Screen *>{other, notice, next}));
    sman.PopScreen(notice, false);
    Steps(2, 0.05f);
    EXPECT_EQ(Order(), (std::vector<Screen *>{other, next}));
    // The end of the program takes a notice with the rest.
    sman.PushNotice(notice);
    // Shutdown empties the stack, notice included.
    sman.Shutdown();
    Steps(2, 0.05f);
    EXPECT_EQ(sman.stack.Count(), 0);
}
