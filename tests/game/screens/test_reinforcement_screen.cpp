// The reinforcement choice through injected taps and keys: the buttons of the unlocked
// classes, the 0.3 s gate after the fade-in, one trooper for two quick taps, Escape,
// a full squad (the pick is kept) and a profile without any class; a screen whose script
// cannot be used (refused when pushed, or taken away once shown) sends the minigun trooper
// as Escape does, so a reinforcement bought or picked up is never lost.
#include "tests/game/screens/test_economy_fixture.h"

#include "app/services/player-writer.h"
#include "app/ui/screen-manager.h"
#include "app/ui/ui-comps.h"
#include "app/ui/uiset.h"
#include "game/entities/entity.h"
#include "game/entities/stock.h"
#include "game/scape.h"
#include "game/screens/pick-reinforcement.h"
#include "game/screens/shop.h"
#include "platform/screen.h"
#include "tests/app/services/app_engine_fixture.h"
#include "tests/support/read_all.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using economytest::EconomyTest;

const char *const kButtons[] = {"Minigun", "Shotgun", "Bazooka", "Pyro", "Sniper"};

class ReinforcementScreenTest : public EconomyTest {
protected:
    void SetUp() override
    {
        EconomyTest::SetUp();
        StartEconomy();
        MakeBunker(1000.0f);
        game.wave_number = 7;
    }
    ScreenPickReinforcement &Pick() { return GetPickReinforcementScreen(); }
    int Count(const char *type) { return world->GetNumberOfEntitiesOfType(world->stock->GetEntityType(type)); }
    int AllTroopers()
    {
        int n = 0;
        for (const char *t : {"MinigunTrooper", "ShotgunTrooper", "BazookaTrooper", "PyroTrooper", "SniperTrooper"})
            n += Count(t);
        return n;
    }
    void TapButton(const char *name)
    {
        vec2_t c = Centre(&Pick(), name);
        Tap((int)c.x, (int)c.y);
    }
    // Opens the screen with its clock at 0 once it has fully faded in.
    void OpenFresh()
    {
        Open(&Pick());
        Pick().timer = 0.0;
    }
};

TEST_F(ReinforcementScreenTest, ButtonsOfTheUnlockedClassesAndTheWave)
{
    Unlock("SHOTGUN_TROOPER PYRO_TROOPER");
    sman.reset_next_frame_time_delta.store(false);
    sman.PushScreen(&Pick(), 0);
    EXPECT_TRUE(sman.reset_next_frame_time_delta.load());  // the battle skips the time the screen was up
    Run(25, 0.02f);
    const bool shown[] = {false, true, false, true, false};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(shown[i], Pick().GetComp(kButtons[i])->visible) << kButtons[i];
    EXPECT_EQ("For Wave 7", TextOf(&Pick(), "Level"));
    Shot("pick-reinforcement.png");
}

TEST_F(ReinforcementScreenTest, TapsCountOnly0point3SecondsAfterTheFadeIn)
{
    Unlock("SHOTGUN_TROOPER");
    sman.PushScreen(&Pick(), 0);
    // The clock stands while the screen fades in.
    Run(5, 0.02f);
    ASSERT_LT(Pick().trans_phase, 1.0f);
    EXPECT_DOUBLE_EQ(0.0, Pick().timer);
    Run(20, 0.02f);
    Pick().timer = 0.0;
    Pick().ProcessUICompClick(Pick().GetComp("Shotgun"), 0);
    Run(14, 0.02f);  // 0.28 s
    Pick().ProcessUICompClick(Pick().GetComp("Shotgun"), 0);
    EXPECT_EQ(0, AllTroopers());
    EXPECT_FALSE(Pick().leaving);
    Run(2, 0.02f);  // 0.32 s
    TapButton("Shotgun");
    EXPECT_EQ(1, Count("ShotgunTrooper"));
    EXPECT_TRUE(Pick().leaving);
    Run(30, 0.02f);
    EXPECT_FALSE(sman.IsScreenInStack(&Pick()));
}

TEST_F(ReinforcementScreenTest, TwoQuickTapsBringOneTrooper)
{
    Unlock("SHOTGUN_TROOPER BAZOOKA_TROOPER");
    OpenFresh();
    Run(20, 0.02f);
    TapButton("Bazooka");
    TapButton("Shotgun");
    Pick().ProcessUICompClick(Pick().GetComp("Shotgun"), 0);  // even when it reaches the screen
    EXPECT_EQ(1, Count("BazookaTrooper"));
    EXPECT_EQ(1, AllTroopers());
    // A tap on anything else spawns nothing and keeps the screen open.
    Run(30, 0.02f);
    OpenFresh();
    Run(20, 0.02f);
    TapButton("Level");
    Pick().ProcessUICompClick(Pick().GetComp("Level"), 0);
    EXPECT_FALSE(Pick().leaving);
    EXPECT_EQ(1, AllTroopers());
}

TEST_F(ReinforcementScreenTest, EscapePicksTheMinigunEvenWhenHidden)
{
    Unlock("SNIPER_TROOPER");
    OpenFresh();
    EXPECT_FALSE(Pick().GetComp("Minigun")->visible);
    Key(ovdev::KEYCODE_ESCAPE);  // within the gate: ignored (the engine's OV_KEY_ESCAPE)
    EXPECT_EQ(0, AllTroopers());
    Run(20, 0.02f);
    Key(ovdev::KEYCODE_ESCAPE);
    EXPECT_EQ(1, Count("MinigunTrooper"));
    EXPECT_TRUE(Pick().leaving);
}

TEST_F(ReinforcementScreenTest, FullSquadKeepsThePick)
{
    Unlock("MINIGUN_TROOPER");
    Troopers(3);  // squad of 3
    game.troopers_to_pick = 0;
    OpenFresh();
    Run(20, 0.02f);
    TapButton("Minigun");
    EXPECT_TRUE(Pick().leaving);
    EXPECT_EQ(3, AllTroopers());
    EXPECT_EQ(1, game.troopers_to_pick);  // offered again once a trooper falls
}

TEST_F(ReinforcementScreenTest, WithoutAnyClassTheMinigunIsOffered)
{
    OpenFresh();
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(i == 0, Pick().GetComp(kButtons[i])->visible) << kButtons[i];
    Run(20, 0.02f);
    TapButton("Minigun");
    EXPECT_EQ(1, Count("MinigunTrooper"));
}

// The ways a screen's script cannot be used, each made on the fixture's script.
struct Breakage {
    const char *way;
    const char *text;  // null: the script is not there
    const char *why;   // what the notice says of it
};
const Breakage kBreakages[] = {
    {"does not compile", "CreateComp (\"Button\", \"Minigun\"\nthis is no Lua\n", "cannot be used"},
    {"fails when run", "error('no buttons today')\n", "fails when it runs"},
    {"missing", nullptr, "cannot be used"},
};

class RefusedPickTest : public ReinforcementScreenTest {
protected:
    // The screen's script broken, the screen built again from it as the start builds it.
    void BreakScript(const Breakage &b)
    {
        if (b.text)
            apptest::WriteFile("ui/pick-reinforcement.lua", b.text);
        else
            std::remove("app/native/ui/pick-reinforcement.lua");  // gone, or gone already
        ASSERT_EQ(b.text != nullptr, testsupport::ReadAll("app/native/ui/pick-reinforcement.lua").size() > 0);
        Pick().FreeUI();
        Pick().preloaded.store(false);
        Screen::PreLoadScreen(&Pick());
        ASSERT_NE(Pick().ui, nullptr);
        ASSERT_FALSE(Pick().ui->broken.empty()) << b.way;
        TakeFailedSaveNotice(nullptr);
    }
    // The one notice raised, naming the screen as the player knows it and why.
    void ExpectToldOnce(const Breakage &b, int refusals_before)
    {
        EXPECT_EQ(refusals_before + 1,
                  apptest::CountLogged("ScreenMan::PushScreen Screen 'PickReinforcement' is not shown"));
        std::string told;
        ASSERT_TRUE(TakeFailedSaveNotice(&told));
        EXPECT_EQ(0u, told.find("The screen 'Reinforcements' cannot be shown: its script ui/pick-reinforcement.lua "))
            << told;
        EXPECT_NE(std::string::npos, told.find(b.why)) << told;
        EXPECT_FALSE(TakeFailedSaveNotice(nullptr));
    }
};

TEST_F(RefusedPickTest, TheShopsReinforcementBroughtWhenThePickIsRefused)
{
    for (const Breakage &b : kBreakages) {
        SCOPED_TRACE(b.way);
        ASSERT_NO_FATAL_FAILURE(BreakScript(b));
        Screen &shop = GetShopScreen();
        Open(&shop);
        const int before = apptest::CountLogged("ScreenMan::PushScreen Screen 'PickReinforcement' is not shown");
        const int troopers = AllTroopers();
        game.troopers_to_pick = 0;
        game.ActivateFeature("REINFORCEMENT", true);  // as the bought item does
        Run(25, 0.02f);
        EXPECT_EQ(troopers + 1, AllTroopers()) << "the trooper bought comes";
        EXPECT_EQ(troopers + 1, Count("MinigunTrooper"));
        EXPECT_EQ(0, game.troopers_to_pick);
        EXPECT_FALSE(sman.IsScreenInStack(&Pick()));
        ASSERT_EQ(&shop, sman.PeekScreen(0)) << "the player stays in the shop";
        EXPECT_FALSE(shop.leaving);
        ExpectToldOnce(b, before);
        // The shop answers: its OK closes it, back to the battle.
        vec2_t ok = Centre(&shop, "OK");
        Tap((int)ok.x, (int)ok.y);
        Run(30, 0.02f);
        EXPECT_FALSE(sman.IsScreenInStack(&shop));
    }
}

TEST_F(RefusedPickTest, APickedUpOrPendingReinforcementComesWhenThePickIsRefused)
{
    for (const Breakage &b : kBreakages) {
        for (bool full : {false, true}) {
            SCOPED_TRACE(std::string(b.way) + (full ? ", squad full" : ", room in the squad"));
            ASSERT_NO_FATAL_FAILURE(BreakScript(b));
            // Room for this pick and one kept of two (the other waits for a trooper to fall).
            game.squad_size = game.living_troopers + (full ? 0 : 2);
            const int before = apptest::CountLogged("ScreenMan::PushScreen Screen 'PickReinforcement' is not shown");
            const int troopers = AllTroopers();
            game.troopers_to_pick = 2;
            sman.PushScreen("PickReinforcement", 0);  // as the power-up and a pick kept do
            Run(25, 0.02f);
            EXPECT_FALSE(sman.IsScreenInStack(&Pick()));
            if (full) {
                EXPECT_EQ(troopers, AllTroopers());
                EXPECT_EQ(3, game.troopers_to_pick) << "kept until a trooper falls";
            } else {
                EXPECT_EQ(troopers + 2, Count("MinigunTrooper")) << "this pick and a kept one, together";
                EXPECT_EQ(1, game.troopers_to_pick);
            }
            ExpectToldOnce(b, before);
        }
    }
}

TEST_F(RefusedPickTest, APickWhoseScriptFailsOnceShownSendsTheDefaultTrooper)
{
    Unlock("SNIPER_TROOPER");
    OpenFresh();  // within the tap gate: Escape would not yet count
    ASSERT_NE(Pick().ui, nullptr);
    TakeFailedSaveNotice(nullptr);
    EXPECT_TRUE(sman.ScriptFailed(Pick().ui->L, "OnClick", "ui/pick-reinforcement.lua:3: no handler"));
    EXPECT_EQ(1, Count("MinigunTrooper"));
    EXPECT_EQ(1, AllTroopers());
    Run(30, 0.02f);
    EXPECT_FALSE(sman.IsScreenInStack(&Pick()));
    std::string told;
    ASSERT_TRUE(TakeFailedSaveNotice(&told));
    EXPECT_EQ(0u, told.find("The screen 'Reinforcements' failed and was closed")) << told;
}

}  // namespace
