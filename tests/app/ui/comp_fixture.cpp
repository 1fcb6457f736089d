// The component tests' set-up (see comp_fixture.h).
#include "tests/app/ui/comp_fixture.h"

#include "app/services/featureman.h"
#include "app/services/luaman.h"
#include "app/ui/screen-manager.h"
#include "app/ui/uiset.h"

#include <lua.hpp>

#include <memory>
#include <vector>

namespace comptest {

namespace {

// Screen templates made by MakeScreen are owned here, so each screen outlives its use by the
// screen manager; TearDown clears them only after sman.Release().
std::vector<std::unique_ptr<ScreenTemplate>> screens;

}  // namespace

// Sets the manager's virtual view to w by h at (x, y) over a fixed 800 by 600 reference; each
// scale is the ratio to that reference and the smaller is kept, e.g. w = 400, h = 600 gives
// scale_x 0.5, scale_y 1, min 0.5.
void SetView(float x, float y, int w, int h)
{
    sman.reference_width = 800;
    sman.reference_height = 600;
    sman.virtual_x = x;
    sman.virtual_y = y;
    sman.virtual_width = w;
    sman.virtual_height = h;
    sman.reference_scale_x = (float)w / 800.0f;
    sman.reference_scale_y = (float)h / 600.0f;
    sman.reference_scale_min = std::min(sman.reference_scale_x, sman.reference_scale_y);
}

void CompTest::StartUI(const std::string &templates)
{
    // An empty templates string leaves any existing ui/templates.lua in place; Lua, features and
    // screens are then brought up in that order.
    Start(800, 600);
    if (!templates.empty())
        apptest::WriteFile("ui/templates.lua", templates);
    // The switch screen's script where the program directory holds none: without it no
    // switch could be shown, and the run would end.
    apptest::WriteFileIfMissing("ui/fw/screen-transition.lua", "function OnLoad () end\n");
    // ASSERT_TRUE returns from this function on failure, so ui_started_ stays false and TearDown
    // skips the UI release.
    ASSERT_TRUE(lua_man.Initialize());
    feature_man.Initialize();
    sman.InitScreens(800, 600);
    ui_started_ = true;
}

void CompTest::TearDown()
{
    // The UI is undone in reverse: screens, then the templates they came from, then Lua; the
    // engine fixture's own tear-down runs either way.
    if (ui_started_) {
        sman.Release();
        screens.clear();
        lua_man.Shutdown();
    }
    AppEngineTest::TearDown();
}

// Writes the script to "ui/<name>.lua" (name "menu" gives "ui/menu.lua"), builds and preloads a
// template from it; the pointer stays valid until TearDown clears the list.
Screen *CompTest::MakeScreen(const char *name, const std::string &script)
{
    std::string file = std::string("ui/") + name + ".lua";
    apptest::WriteFile(file, script);
    screens.emplace_back(new ScreenTemplate(file.c_str()));
    Screen *s = screens.back().get();
    s->SetName(name);
    Screen::PreLoadScreen(s);
    return s;
}

bool CompTest::Run(UISet *set, const std::string &text)
{
    return lua_man.ExecLuaString(set->L, text.c_str());
}

std::string CompTest::Eval(UISet *set, const std::string &expression)
{
    return Eval(set->L, expression);
}

// Evaluates "return <expression>" and gives its value as text; a compile or run error, or a value
// of another type such as a table, leaves "error".
std::string CompTest::Eval(lua_State *L, const std::string &expression)
{
    // The stack height is kept so the result or error message is popped afterwards, leaving the
    // state as it was.
    const int top = lua_gettop(L);
    std::string code = "return " + expression;
    std::string out = "error";
    if (luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0) {
        if (lua_isnil(L, -1))
            out = "nil";
        else if (lua_isboolean(L, -1))
            out = lua_toboolean(L, -1) ? "true" : "false";
        else if (lua_type(L, -1) == LUA_TNUMBER) {
            char buf[64];
            // %.14g prints 3 as "3" and 0.1 as "0.1", dropping digits past 14.
            snprintf(buf, sizeof buf, "%.14g", lua_tonumber(L, -1));
            out = buf;
        } else if (lua_isstring(L, -1))
            out = lua_tostring(L, -1);
    }
    lua_settop(L, top);
    return out;
}

}  // namespace comptest
