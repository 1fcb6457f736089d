// The screen framework on the headless engine (see ui_fixture.h).
#include "tests/app/ui/ui_fixture.h"

#include "app/services/audioman.h"
#include "app/services/featureman.h"
#include "app/services/luaman.h"
#include "app/services/prog.h"
#include "app/ui/transition.h"
#include "core/ov_state.h"
#include "gfx/window.h"
#include "platform/bps.h"
#include "platform/screen.h"

#include <string.h>

namespace uitest {

// Each probe screen appends "name:what" here when it is called, and StartUI clears it, so tests
// read the order of screen calls since the UI started.
std::vector<std::string> calls;

// Returns, in their recorded order, the calls whose text begins with the prefix. For example, "A:"
// keeps "A:Enter" but not "B:Enter", and an empty prefix keeps every call.
std::vector<std::string> CallsOf(const std::string &prefix)
{
    std::vector<std::string> out;
    for (const std::string &c : calls)
        if (c.compare(0, prefix.size(), prefix) == 0)
            out.push_back(c);
    return out;
}

// preload_ok is what PreLoad later returns, so a test can make a screen's preload fail.
ProbeScreen::ProbeScreen(const char *name, bool ok) : preload_ok(ok)
{
    SetName(name);
}

ProbeScreen::~ProbeScreen()
{
    FreeUI();
}

static void Log(Screen *s, const char *what)
{
    calls.push_back(std::string(s->name) + ":" + what);
}

bool ProbeScreen::PreLoad()
{
    Log(this, "PreLoad");
    return preload_ok;
}

void ProbeScreen::Draw(float)
{
    Log(this, "Draw");
    DrawUI();
}

void ProbeScreen::Update(float dt)
{
    // A zero step is logged as "Update(0)", so tests can tell a frame with no elapsed time from
    // one that advanced.
    Log(this, dt == 0.0f ? "Update(0)" : "Update");
    last_update_dt = dt;
    Screen::Update(dt);
    // The hook runs after the base Screen::Update, so it sees the screen as already updated for
    // this step.
    if (on_update)
        on_update(this);
}

void ProbeScreen::Enter()
{
    Log(this, "Enter");
}

void ProbeScreen::Leave()
{
    Log(this, "Leave");
}

bool ProbeScreen::ProcessUICompClick(UIComp *comp, int)
{
    // A comp with no name is logged as "Click " with nothing after it.
    Log(this, (std::string("Click ") + (comp->name ? comp->name : "")).c_str());
    clicks++;
    if (on_click)
        on_click(this);
    return true;
}

int ProbeScreen::ProcessEvent(ov_event_t *)
{
    events++;
    return 1;
}

int ProbeScreen::ProcessScreenMessage(Screen *from, const char *message, const char *value)
{
    // A null sender is written as "null", as in "B:Message null go 1".
    Log(this, (std::string("Message ") + (from ? from->name : "null") + " " + message + " " + value).c_str());
    return 1;
}

namespace {

// These plain functions fit prog.Update and prog.EventProc and forward each call to the screen
// manager.
void HookUpdate(float dt)
{
    sman.Update(dt);
}
int HookEvent(ov_event_t event)
{
    return sman.ProcessEvent(event);
}

}  // namespace

// The engine and its event requests start before the hooks are installed. The Lua, feature and
// audio managers are initialized before sman.InitScreens. A failed ASSERT returns early and leaves
// ui_started_ false, so TearDown then skips the UI release.
void UITest::StartUI(int w, int h, int ref_w, int ref_h)
{
    calls.clear();
    Start(w, h);
    ASSERT_EQ(ovdev::bps_initialize(), 0);
    ASSERT_EQ(ovdev::screen_request_events(ov_qnx_screen_context), 0);
    prog.Update = HookUpdate;
    apptest::draw = [](float dt) { sman.DrawScreens(dt); };
    prog.EventProc = HookEvent;
    lua_man.Initialize();
    feature_man.Initialize();
    aman.Initialize();
    // The switch screen's script where the program directory holds none: without it no
    // switch could be shown, and the run would end.
    apptest::WriteFileIfMissing("ui/fw/screen-transition.lua", "function OnLoad () end\n");
    sman.InitScreens(ref_w, ref_h);
    ui_started_ = true;
}

void UITest::TearDown()
{
    if (ui_started_) {
        // The screen manager is released before the probe screens are deleted, and Lua is shut
        // down last. The hooks are cleared even when no UI was started.
        sman.Release();
        for (ProbeScreen *s : screens_)
            delete s;
        screens_.clear();
        lua_man.Shutdown();
    }
    prog.Update = nullptr;
    prog.EventProc = nullptr;
    AppEngineTest::TearDown();
}

// When a script is given, it is written to ui/<name>.lua ("Warns" gives "ui/Warns.lua") and loaded
// before the preload. The fixture owns the screen and deletes it in TearDown.
ProbeScreen *UITest::MakeScreen(const char *name, const char *script)
{
    ProbeScreen *s = new ProbeScreen(name);
    screens_.push_back(s);
    if (script) {
        std::string file = std::string("ui/") + name + ".lua";
        apptest::WriteFile(file, script);
        s->LoadUI(file.c_str());
    }
    Screen::PreLoadScreen(s);
    return s;
}

UIComp *UITest::AddComp(Screen *screen, const char *name, float x, float y, float w, float h)
{
    // The UI set is created on first use; the comp is then appended last, at absolute x and y.
    if (!screen->ui)
        screen->ui = sman.GetUISetForScreen("", screen);
    UIComp *c = new UIComp;
    c->SetName(name);
    c->position_type = UIPOS_ABSOLUTE;
    c->position_x = x;
    c->position_y = y;
    c->width = w;
    c->height = h;
    c->owner = screen;
    screen->ui->comps.InsertLast(c);
    return c;
}

void UITest::Script(Screen *screen, const char *text)
{
    if (!screen->ui)
        screen->ui = sman.GetUISetForScreen("", screen);
    UISet *set = screen->ui;
    // A failed run returns here, which leaves the has_On flags as they were. Otherwise each flag
    // is set again to match the handlers the script now defines.
    ASSERT_TRUE(lua_man.ExecLuaString(set->L, text));
    set->has_OnMouseDown = LuaManager::DoesLuaFunctionExist(set->L, "OnMouseDown");
    set->has_OnMouseUp = LuaManager::DoesLuaFunctionExist(set->L, "OnMouseUp");
    set->has_OnKeyDown = LuaManager::DoesLuaFunctionExist(set->L, "OnKeyDown");
    set->has_OnKeyUp = LuaManager::DoesLuaFunctionExist(set->L, "OnKeyUp");
    set->has_OnCursorEnter = LuaManager::DoesLuaFunctionExist(set->L, "OnCursorEnter");
    set->has_OnDrawComp = LuaManager::DoesLuaFunctionExist(set->L, "OnDrawComp");
    set->has_OnEnter = LuaManager::DoesLuaFunctionExist(set->L, "OnEnter");
    set->has_OnLeave = LuaManager::DoesLuaFunctionExist(set->L, "OnLeave");
    set->has_OnUpdate = LuaManager::DoesLuaFunctionExist(set->L, "OnUpdate");
    set->has_OnDraw = LuaManager::DoesLuaFunctionExist(set->L, "OnDraw");
}

void UITest::Steps(int n, float dt)
{
    // Steps(3, 0.1f), for example, gives three manager updates of 0.1 each.
    for (int i = 0; i < n; i++)
        sman.Update(dt);
}

void UITest::PumpEvents()
{
    // The queue is drained without waiting (timeout 0), and the loop stops on an error or an empty
    // queue. Only screen-domain events are handled; the rest are dropped.
    for (;;) {
        ovdev::bps_event_t *event = nullptr;
        if (ovdev::bps_get_event(&event, 0) != 0 || !event)
            break;
        if (ovdev::bps_event_get_domain(event) == ovdev::screen_get_domain())
            HandleScreenEvent(event);
    }
}

void UITest::PumpFrame()
{
    // Events are handled before the frame is drawn, so the drawing reflects them.
    PumpEvents();
    DrawFrame();
}

}  // namespace uitest
