// The screen registry: ring order, double registration, look-ups by name and index,
// preloading one screen per call, failing preloads, "OnLoad" and the components'
// OnLoad files; UI sets replaced and the templates set.
#include "tests/app/ui/ui_fixture.h"

#include "app/services/luaman.h"
#include "app/ui/timeline-transition.h"
#include "app/ui/transition.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace uitest;
using apptest::Logged;

namespace {

// Each test starts from a registry holding only the two transition screens, both already
// preloaded, so counts and preload orders see nothing but the test's own screens.
class Registry : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        StartUI();
        // The program's own screens are preloaded first, so only the test's count: those
        // the screen library makes, whatever else the program was linked with.
        std::vector<std::string> own;
        // The ring is walked from the root along next until it comes back round; a null name is
        // kept as an empty string so the sort still works.
        Screen *root = Screen::root_screen.load();
        ASSERT_NE(root, nullptr);
        Screen *s = root;
        // do-while so the root itself is counted even when it is the only screen.
        do {
            own.push_back(s->name ? s->name : "");
            s = s->next.load();
        } while (s != root);
        std::sort(own.begin(), own.end());
        std::vector<std::string> made{screen_transition.name, timeline_transition.name};
        std::sort(made.begin(), made.end());
        // Comparing sorted lists makes the check independent of ring order.
        ASSERT_EQ(own, made);
        // Preloading the library's screens now keeps them out of the tests' own preload counts and
        // orders.
        Screen::PreLoadAllScreens(false);
    }
};

// Reads a global as a number and pops it so the stack is left as found; a missing or non-numeric
// global reads 0, as lua_tonumber gives.
double Global(lua_State *L, const char *name)
{
    lua_getglobal(L, name);
    double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
}

}  // namespace

TEST_F(Registry, NewScreensGoRightAfterTheRootNewestFirst)
{
    Screen *root = Screen::root_screen.load();
    ASSERT_NE(root, nullptr);
    int before = Screen::total_num_screens.load();
    // Each ProbeScreen registers on construction and each new screen goes straight after the root,
    // so the newest, RegC, sits at index 1 and RegA, made first, at 3.
    ProbeScreen a("RegA"), b("RegB"), c("RegC");
    EXPECT_EQ(Screen::total_num_screens.load(), before + 3);
    EXPECT_EQ(Screen::GetScreenIndexByName(root->name), 0);
    EXPECT_EQ(Screen::GetScreenIndexByName("RegC"), 1);
    EXPECT_EQ(Screen::GetScreenIndexByName("RegB"), 2);
    EXPECT_EQ(Screen::GetScreenIndexByName("RegA"), 3);
    EXPECT_EQ(Screen::GetScreenByIndex(1), &c);
    // Index -1 and an index equal to the count both fall outside the ring and give nullptr;
    // unknown or null names give -1.
    EXPECT_EQ(Screen::GetScreenByIndex(-1), nullptr);
    EXPECT_EQ(Screen::GetScreenByIndex(Screen::total_num_screens.load()), nullptr);
    EXPECT_EQ(Screen::GetScreenIndexByName("NoSuchScreen"), -1);
    EXPECT_EQ(Screen::GetScreenIndexByName(nullptr), -1);

    // Registering a screen already in the ring leaves both count and position as they were.
    b.RegisterScreen();
    EXPECT_EQ(Screen::total_num_screens.load(), before + 3) << "registering twice changes nothing";
    EXPECT_EQ(Screen::GetScreenIndexByName("RegB"), 2);
}

TEST_F(Registry, DestroyedScreensLeaveTheRing)
{
    int before = Screen::total_num_screens.load();
    {
        // a lives only in this block, so its destructor runs before the look-ups below.
        ProbeScreen a("Gone");
        EXPECT_EQ(Screen::PeekScreen("Gone"), &a);
    }
    EXPECT_EQ(Screen::PeekScreen("Gone"), nullptr);
    EXPECT_EQ(Screen::total_num_screens.load(), before);
}

TEST_F(Registry, NameLookUpsAndTheirMessages)
{
    ProbeScreen a("Lookup");
    EXPECT_EQ(Screen::GetScreen("Lookup"), &a);
    EXPECT_EQ(Screen::GetScreen("lookup"), nullptr) << "names match with case";
    // GetScreen logs a miss while PeekScreen misses silently; names are compared with case.
    EXPECT_TRUE(Logged("Screen::GetScreen ('lookup') -- screen not found!"));
    EXPECT_EQ(Screen::PeekScreen("Nope"), nullptr);
    EXPECT_FALSE(Logged("Screen::GetScreen ('Nope')"));
    EXPECT_EQ(Screen::GetScreen(nullptr), nullptr);
    EXPECT_EQ(Screen::GetScreen("Transition"), &screen_transition);
}

TEST_F(Registry, OneScreenPerCallThenTrueWithoutWork)
{
    ProbeScreen a("PreA"), b("PreB"), c("PreC");
    int preloaded = Screen::total_num_screens_preloaded.load();
    calls.clear();
    // Each call with true preloads one screen in ring order from the newest, PreC, PreB, then
    // PreA; the call that preloads the last returns true and sets all_screens_preloaded.
    EXPECT_FALSE(Screen::PreLoadAllScreens(true));
    EXPECT_EQ(calls, std::vector<std::string>{"PreC:PreLoad"});
    EXPECT_FALSE(sman.all_screens_preloaded.load());
    EXPECT_FALSE(Screen::PreLoadAllScreens(true));
    EXPECT_TRUE(Screen::PreLoadAllScreens(true));
    EXPECT_TRUE(sman.all_screens_preloaded.load());
    EXPECT_EQ(calls, (std::vector<std::string>{"PreC:PreLoad", "PreB:PreLoad", "PreA:PreLoad"}));
    // Once everything is preloaded, a further call returns true and preloads nothing.
    EXPECT_TRUE(Screen::PreLoadAllScreens(true));
    EXPECT_EQ(calls.size(), 3u) << "nothing left to preload";
    EXPECT_EQ(Screen::total_num_screens_preloaded.load(), preloaded + 3);
    EXPECT_TRUE(Logged("..Preloading Screen 'PreB'.."));
}

TEST_F(Registry, AFailingPreloadIsNotCountedAndTriesAgain)
{
    // Made with false so its preload fails until preload_ok is set.
    ProbeScreen bad("Broken", false);
    int preloaded = Screen::total_num_screens_preloaded.load();
    EXPECT_FALSE(Screen::PreLoadScreen(&bad));
    // A failed preload leaves the screen unmarked and the count unchanged, so it can be tried
    // again; a null screen gives false.
    EXPECT_FALSE(bad.preloaded.load());
    EXPECT_EQ(Screen::total_num_screens_preloaded.load(), preloaded);
    EXPECT_TRUE(Logged("Preloading screen 'Broken' failed."));
    bad.preload_ok = true;
    EXPECT_TRUE(Screen::PreLoadScreen(&bad));
    EXPECT_EQ(Screen::total_num_screens_preloaded.load(), preloaded + 1);
    EXPECT_FALSE(Screen::PreLoadScreen(nullptr));
}

TEST_F(Registry, OneAtATimePassesGoPastAFailingScreen)
{
    // The loading screen preloads one screen per call until the last: a broken screen
    // (a missing UI script) is tried once, then passed, never retried for ever.
    ProbeScreen good("AfterBroken"), bad("BrokenInRing", false), other("BeforeBroken");
    // This local count shadows the fixture's calls inside the test; the cap of 100 stops the loop
    // should the passes never finish.
    int calls = 0;
    while (!Screen::PreLoadAllScreens(true) && calls < 100)
        calls++;
    EXPECT_LT(calls, 100);
    EXPECT_TRUE(sman.all_screens_preloaded.load());
    EXPECT_TRUE(good.preloaded.load());
    EXPECT_TRUE(other.preloaded.load());
    EXPECT_FALSE(bad.preloaded.load());
    // The broken screen's failure is logged once over all the passes.
    EXPECT_EQ(apptest::CountLogged("OV: Preloading screen 'BrokenInRing' failed."), 1) << "one popup";
    // Asked for by name later (pushed), it is tried again.
    bad.preload_ok = true;
    EXPECT_TRUE(Screen::PreLoadScreen(&bad));
}

TEST_F(Registry, PreloadRunsOnLoadAndTheComponentsOnLoadFiles)
{
    apptest::WriteFile("ui/first.lua", "first_ran = (first_ran or 0) + 1\n");
    apptest::WriteFile("ui/second.lua", "second_ran = loaded_order\n");
    ProbeScreen s("WithOnLoad");
    // OnLoad sets loaded_order to 7 and second.lua copies loaded_order, so 7 in second_ran proves
    // OnLoad ran before the component files.
    Script(&s, "loaded_order = 0\nfunction OnLoad() loaded_order = 7 end\n");
    UIComp *one = AddComp(&s, "one", 0, 0, 10, 10);
    // plain gets no script; one and two get files in slot 0, which the preload runs.
    AddComp(&s, "plain", 0, 0, 10, 10);
    UIComp *two = AddComp(&s, "two", 0, 0, 10, 10);
    one->SetScript(0, "ui/first.lua");
    two->SetScript(0, "ui/second.lua");
    ASSERT_TRUE(Screen::PreLoadScreen(&s));
    EXPECT_EQ(Global(s.ui->L, "loaded_order"), 7.0);
    EXPECT_EQ(Global(s.ui->L, "first_ran"), 1.0);
    EXPECT_EQ(Global(s.ui->L, "second_ran"), 7.0) << "component files run after OnLoad";
    // A second preload returns true without running first.lua again, so first_ran stays 1.
    EXPECT_TRUE(Screen::PreLoadScreen(&s));
    EXPECT_EQ(Global(s.ui->L, "first_ran"), 1.0) << "a preloaded screen is not preloaded again";
}

TEST_F(Registry, ASecondUISetReplacesTheFirstAfterThePopup)
{
    apptest::WriteFile("ui/a.lua", "x = 1\n");
    ProbeScreen s("TwoSets");
    // The first load ties the set to the screen and its Lua state back to the set.
    ASSERT_TRUE(s.LoadUI("ui/a.lua"));
    UISet *first = s.ui;
    EXPECT_EQ(first->owner, &s);
    EXPECT_EQ(ScreenMan::GetStateUISet(first->L), first);
    // Loading again replaces s.ui and logs the old and new file names, while the old state still
    // maps to the first set.
    ASSERT_TRUE(s.LoadUI("ui/a.lua"));
    EXPECT_NE(s.ui, first);
    EXPECT_TRUE(Logged("Screen 'TwoSets' already has a UISet (ui/a.lua)! Trying to set to 'ui/a.lua'."));
    // The first set stays usable until the next start (its script may be running).
    EXPECT_EQ(ScreenMan::GetStateUISet(first->L), first);
    EXPECT_TRUE(Logged("Loading UI 'ui/a.lua'.."));
}

TEST_F(Registry, UISetLookUpsAndRemoval)
{
    ProbeScreen s("Sets");
    UIComp *a = AddComp(&s, "a", 0, 0, 1, 1);
    UIComp *b = AddComp(&s, "b", 0, 0, 1, 1);
    // A second component named a is added after b, at index 2.
    UIComp *a2 = AddComp(&s, "a", 0, 0, 1, 1);
    UISet *set = s.ui;
    EXPECT_EQ(set->GetComp("a"), a) << "the first of a name wins";
    EXPECT_EQ(set->GetComp(nullptr), nullptr);
    EXPECT_EQ(s.GetComp("b"), b);
    // Indices start at 0 over three components, so 2 is a2 and 3 is past the end.
    EXPECT_EQ(set->GetCompByIndex(2), a2);
    EXPECT_EQ(set->GetCompByIndex(3), nullptr);
    set->Remove(a);
    EXPECT_EQ(set->GetNumberOfComps(), 2);
    EXPECT_EQ(set->GetComp("a"), a2);
    // After Remove the test frees a itself.
    delete a;
    ProbeScreen bare("NoUI");
    EXPECT_EQ(bare.GetComp("a"), nullptr);
}

TEST_F(Registry, TypedLookUpReportsAMismatch)
{
    ProbeScreen s("Typed");
    UIComp *c = AddComp(&s, "box", 0, 0, 1, 1);
    // The type is set by hand; asking for another type returns nullptr and logs both type names.
    c->type = UICOMP_RECTANGLE;
    EXPECT_EQ(s.GetCompOfType("box", UICOMP_RECTANGLE), c);
    EXPECT_EQ(s.GetCompOfType("box", UICOMP_MARKER), nullptr);
    EXPECT_TRUE(Logged("GetCompMarker: component 'box' type is Rectangle, not MARKER"));
}
