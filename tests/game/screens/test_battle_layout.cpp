// The layout of the battle at the display sizes the game meets: every mission's briefing
// (the loader transition waiting for its tap), the battle screen with its HUD at the
// moments that crowd it, and the screens a battle opens over itself in the states play
// reaches: the field shop with its shelf, with each item chosen, scrolled to its end
// and with nothing for sale, and the reinforcement picked over it. Checked as
// test_screen_layout.cpp checks the menus (layout_checks.h); the pictures are the
// battle-*.png and briefing-*.png of the shots folder (layout-<w>x<h>/). On the
// layouts' own display: a wave's tip comes up over the open battle before the upgrade
// pick its wave opens over it. Every item of the shipped shop costs the price drawn
// under it on the shelf. A reinforcement choice that cannot be shown, asked for over the
// battle, still brings the trooper, tells the player once and leaves the battle answering.
#include "tests/game/screens/screen_layout_fixture.h"
#include "tests/game/shipped_texts.h"
#include "tests/support/headless_engine.h"
#include "tests/support/read_all.h"
#include "tests/app/services/app_engine_fixture.h"

#include "app/services/dataman.h"
#include "app/services/profiles.h"
#include "app/services/prog.h"
#include "app/ui/screen-manager.h"
#include "app/services/player-writer.h"
#include "app/ui/save-notice.h"
#include "app/ui/screen.h"
#include "app/ui/transition.h"
#include "app/ui/ui-comps.h"
#include "app/ui/widgets/ui-textbox.h"
#include "core/ov_state.h"
#include "game/base-kinds.h"
#include "game/controls.h"
#include "game/economy.h"
#include "game/entities/entity-types.h"
#include "game/entities/entity.h"
#include "game/entities/stock.h"
#include "game/game-script.h"
#include "game/gamestate.h"
#include "game/scape.h"
#include "game/screens/battle-screen.h"
#include "game/screens/loader-transition.h"
#include "game/screens/pick-upgrade.h"
#include "game/screens/shop.h"
#include "game/spawn-manager.h"
#include "game/terrain.h"
#include "game/trooper-classes.h"
#include "nstring.h"
#include "tools/level-editor.h"
#include "ovrecords.h"
#include "platform/headless.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

namespace {

using layouttest::Exception;
using layouttest::Report;

// What the battle's screens do on purpose that the checks would take for a fault; one
// that lets nothing pass fails the test.
const std::vector<Exception> &BattleExceptions()
{
    static const std::vector<Exception> list = {
        // The tactical pause button glows through a ring drawn around it.
        {"Battle first wave", "PauseTimeHighlight|PauseTime", layouttest::APART, "the pause button's glow ring"},
    };
    return list;
}

// The battle's HUD as drawn over the world, recorded piece by piece under the battle
// screen's own scaling.
std::vector<layouttest::DrawnPiece> RecordHud()
{
    enginetest::DrawRecorder rec;
    nTransform t = {};
    t.m[0] = sman.reference_scale_x;
    t.m[5] = sman.reference_scale_y;
    t.m[10] = t.m[15] = 1.0f;
    ov->OV_PushTransform(&t);
    game.Draw();
    ov->OV_PopTransform();
    return rec.Take();
}

bool TopIs(const char *name)
{
    Screen *top = sman.PeekScreen(0);
    return top && top->name && strcmp(top->name, name) == 0;
}

// Every item the shelf shows whole (its tap square inside the shelf's window sideways)
// is drawn whole: its icon at its full size, not cut by the shelf's clip.
void CheckShelf(const std::string &where, ScreenShop &shop, const std::vector<layouttest::Drawn> &drawn,
                Report *report)
{
    UIComp *start = shop.GetComp("ItemsStart"), *ul = shop.GetComp("ClipUL"), *br = shop.GetComp("ClipBR");
    ASSERT_TRUE(start && ul && br);
    const float s = start->dynamic_scale > 0.0f ? start->dynamic_scale : 1.0f, half = 42.0f * s;
    const float x0 = ul->GetStaticPos().x, x1 = br->GetStaticPos().x;
    std::vector<layouttest::DrawnPiece> pieces;
    for (const layouttest::Drawn &d : drawn)
        if (d.comp == start)
            pieces = d.pieces;
    for (int i = 0; i < shop.list.count; i++) {
        const ShopItem &item = shop.list.items[i];
        if (item.sold || !item.icon || item.x - half < x0 || item.x + half > x1)
            continue;
        report->checked[layouttest::DRAWN]++;
        bool whole = false;
        for (const layouttest::DrawnPiece &p : pieces)
            whole = whole || (p.kind == layouttest::DrawnPiece::BITMAP && p.label == item.icon->name &&
                              p.box.W() >= 0.9f * (float)item.icon->width * s &&
                              p.box.H() >= 0.9f * (float)item.icon->height * s);
        if (!whole)
            report->Fault(layouttest::DRAWN, where + "/ItemsStart: the item '" + (item.id ? item.id : "") +
                                                 "' on the shelf is not drawn whole (its icon " + item.icon->name +
                                                 ")");
    }
}

class BattleLayout : public layouttest::ScreenLayoutTest {
protected:
    void SetUp() override
    {
        ScreenLayoutTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(screentest::RegisterTourScreens());
        ASSERT_NO_FATAL_FAILURE(screentest::PreloadBattleScreens());
        display_ = TheDisplay();
        apptest::draw = [this](float dt) {
            if (measure_)
                drawn_ = layouttest::MeasureScreen(sman.PeekScreen(0));
            if (hud_)
                hud_pieces_ = RecordHud();
            measure_ = hud_ = false;
            screentest::DrawStackOnBlack(dt);
        };
    }
    // The loader transition on its way into the mission, up to its wait for a tap (a
    // mission without a picture goes on into the battle at once).
    void Brief(const std::string &chapter_and_mission)
    {
        sman.SendScreenMessage(nullptr, &screen_loader_transition, "ENTER_BATTLE", chapter_and_mission.c_str());
        if (!TopIs("LoaderTransition")) {
            sman.PopAllScreens();
            sman.SwitchScreen("LoaderTransition");
        }
        for (int i = 0; i < 400 && !screen_loader_transition.waiting_for_tap && !TopIs("Game"); i++)
            OVI_Frame(50);
    }
    // Through the briefing into the battle; the briefing is checked on the way.
    void EnterBattle(const char *chapter_and_mission)
    {
        sman.PopAllScreens();
        Brief(chapter_and_mission);
        if (screen_loader_transition.waiting_for_tap)
            Look(std::string("Briefing ") + chapter_and_mission, false);
        UIComp *panel = screen_loader_transition.GetComp("panel");
        const vec2_t at = panel ? panel->GetCenterPos() : vec2_t{(float)device_width_ / 2, (float)device_height_ / 2};
        ASSERT_NO_FATAL_FAILURE(Tap(at.x, at.y));
        for (int i = 0; i < 400 && !(TopIs("Game") && screen_game.trans_phase >= 1.0f); i++)
            OVI_Frame(50);
        ASSERT_TRUE(TopIs("Game"));
        game.invulnerable = 1;
    }
    // A press and release of touch 0 through the headless device.
    void Tap(float x, float y)
    {
        ASSERT_TRUE(ovdev::headless::inject_touch(ovdev::headless::TouchPhase::Down, 0, (int)x, (int)y));
        PumpFrame();
        ASSERT_TRUE(ovdev::headless::inject_touch(ovdev::headless::TouchPhase::Up, 0, (int)x, (int)y));
        PumpFrame();
    }
    // A trooper of the squad lost, once the squad is in: room for a reinforcement.
    void LoseATrooper()
    {
        for (int i = 0; i < 200 && game.living_troopers < 1; i++)
            Play(0.05f);
        ASSERT_GT(game.troopers.Count(), 0);
        GetScape()->KillEntity(game.troopers[0], nullptr, false);
        Play(0.2f);
    }
    // Battle time passes (overlays it opens and tutorials it shows are taken as read).
    void Play(float seconds)
    {
        prog.parms.developer_mode = 1;  // the unlosable battle holds in developer mode only
        for (float t = 0; t < seconds; t += 0.05f) {
            if (!TopIs("Game"))
                sman.PopScreen(sman.PeekScreen(0), false);
            if (game.tutorial_shown && game.tutorial_name && game.tutorial_time > 1.0f)
                game.SetTutorialCompleted(game.tutorial_name);
            sman.Update(0.05f);
        }
        prog.parms.developer_mode = 0;
    }
    // The top screen measured and checked, its picture saved (unless `shot` is false);
    // with `hud` the battle's HUD too. What the screen drew comes back.
    std::vector<layouttest::Drawn> Look(const std::string &name, bool hud, layouttest::ScreenLook look = {},
                                        bool shot = true)
    {
        measure_ = true;
        hud_ = hud;
        DrawFrame();
        const widgettest::Frame frame = widgettest::ReadFrame();
        const std::vector<layouttest::Drawn> first = drawn_;
        measure_ = true;
        DrawFrame();
        if (shot) {
            EXPECT_TRUE(widgettest::SavePng(frame, Shot("battle-" + name + ".png")));
        }
        look.name = name;
        look.over_another = sman.stack.Count() > 1 && !TopIs("Game");
        look.moving = layouttest::Moved(first, drawn_);
        look.exceptions = &BattleExceptions();
        layouttest::CheckScreen(look, first, frame, display_, &report_);
        if (hud)
            layouttest::CheckHud(name, hud_pieces_, first, frame, display_, &report_);
        return first;
    }
    // The shop as it stands: its shelf (when it shows items) must be drawn, and drawn
    // whole; with nothing chosen its one button stands in the middle, with an item
    // chosen "Buy" and it stand there as a pair.
    void LookAtShop(const std::string &name, bool shot = true)
    {
        ScreenShop &shop = GetShopScreen();
        layouttest::ScreenLook look;
        look.needed = {"BunkerHP"};
        for (int i = 0; i < shop.list.count; i++)
            if (!shop.list.items[i].sold)
                look.needed = {"BunkerHP", "ItemsStart"};
        look.centred = {shop.selected ? "Buy+OK" : "OK"};
        CheckShelf(name, shop, Look(name, false, look, shot), &report_);
    }
    // Chooses each item that lies whole on the shelf and can be chosen, by a tap on it,
    // and looks at the shop with it; the first one chosen is kept as a picture.
    void ChooseEachItem(std::vector<std::string> *chosen)
    {
        ScreenShop &shop = GetShopScreen();
        UIComp *start = shop.GetComp("ItemsStart");
        const float half = 42.0f * (start && start->dynamic_scale > 0.0f ? start->dynamic_scale : 1.0f);
        const float x0 = shop.GetComp("ClipUL")->GetStaticPos().x, x1 = shop.GetComp("ClipBR")->GetStaticPos().x;
        for (int i = 0; i < shop.list.count; i++) {
            const ShopItem &item = shop.list.items[i];
            if (item.sold || !item.id || item.x - half < x0 || item.x + half > x1 ||
                !ScreenShop::RequirementsMet(item.requires))
                continue;
            if (std::find(chosen->begin(), chosen->end(), item.id) != chosen->end())
                continue;
            ASSERT_NO_FATAL_FAILURE(Tap(item.x, item.y));
            ASSERT_EQ(shop.selected, &shop.list.items[i]) << item.id;
            chosen->push_back(item.id);
            LookAtShop(std::string("Shop ") + item.id, chosen->size() == 1);
        }
    }
    // A drag of touch 0 from one point to another in steps, through the headless device.
    void Drag(float from_x, float to_x, float y)
    {
        ASSERT_TRUE(ovdev::headless::inject_touch(ovdev::headless::TouchPhase::Down, 0, (int)from_x, (int)y));
        PumpFrame();
        for (int i = 1; i <= 10; i++) {
            const float x = from_x + (to_x - from_x) * (float)i / 10.0f;
            ASSERT_TRUE(ovdev::headless::inject_touch(ovdev::headless::TouchPhase::Move, 0, (int)x, (int)y));
            PumpFrame();
        }
        ASSERT_TRUE(ovdev::headless::inject_touch(ovdev::headless::TouchPhase::Up, 0, (int)to_x, (int)y));
        PumpFrame();
    }
    layouttest::Display display_ = {};
    Report report_;
    bool measure_ = false, hud_ = false;
    std::vector<layouttest::Drawn> drawn_;
    std::vector<layouttest::DrawnPiece> hud_pieces_;
};

TEST_P(BattleLayout, TheBattleFitsTheDisplay)
{
    // Early in the campaign (the shop and two trooper classes open), with the squad
    // full, the shop has nothing for sale and says why.
    prof->AddTag("features", "TACTICAL_MODE");
    ASSERT_NO_FATAL_FAILURE(EnterBattle("CHAPTER1:MISSION1_6"));
    Play(1.0f);
    sman.PushScreen("Shop", 0);
    SettleQuickly(30);
    ASSERT_TRUE(TopIs("Shop"));
    ASSERT_EQ(game.living_troopers, game.squad_size);
    LookAtShop("Shop with nothing for sale");
    sman.PopScreen(sman.PeekScreen(0), false);
    SettleQuickly(30);
    ASSERT_TRUE(TopIs("Game"));
    // Then what winning the first five missions opens: the shop's wares.
    for (const char *f : {"REPAIR_BUNKER", "HEAL", "REARM_MinigunTrooper_MinigunPower", "BUNKER_FORCEFIELD",
                          "REINFORCEMENT", "ARTILLERY_1", "SPEED_BOOSTER", "REARM_ShotgunTrooper_ShotgunSawedOff",
                          "REARM_MinigunTrooper_MinigunAmmo"})
        prof->AddTag("features", f);
    // The first wave: its caption under the panel's first notch.
    Look("Battle first wave", true);
    // The tactical pause with its hint while a tutorial is up.
    game.SetPause(true);
    game.SetTutorial("TACTICAL");
    for (int i = 0; i < 20; i++)
        sman.Update(0.05f);
    Look("Battle tactical pause", true);
    game.SetPause(false);
    game.SetTutorialCompleted("TACTICAL");
    game.SetTutorialCompleted("TACTICAL_2");
    // The last wave: its caption under the last notch.
    game.wave_number = game.num_waves;
    game.level_number_shown = (float)game.num_waves;
    Look("Battle last wave", true);
    // Enemies about to come in at every corner and all along the top edge, under the
    // star bar and the wave panel: the warning signs stay on the display, clear of the
    // battle's buttons and of the HUD's panels.
    Scape *world = GetScape();
    ASSERT_NE(world, nullptr);
    EntityType *hound = world->stock->GetEntityType("Hellhound");
    ASSERT_NE(hound, nullptr);
    SpawnManager *spawns = world->spawn_manager;
    const float w = (float)world->width, h = (float)world->height;
    for (vec2_t at : {vec2_t{0, 0}, vec2_t{w, 0}, vec2_t{0, h}, vec2_t{w, h}, vec2_t{0.2f * w, 0},
                      vec2_t{0.3f * w, 0}, vec2_t{0.45f * w, 0}, vec2_t{0.6f * w, 0}})
        spawns->AddSpawnInfo(spawns->clock + 1000, hound, at);
    Look("Battle enemies coming", true);

    // The shop with its shelf: every unlocked item listed (the developer's 'R'), more
    // than the shelf shows at once.
    game.money = 5000;
    sman.PushScreen("Shop", 0);
    SettleQuickly(30);
    ASSERT_TRUE(TopIs("Shop"));
    prog.parms.developer_mode = 1;
    ASSERT_TRUE(ovdev::headless::inject_key('R', true));
    PumpFrame();
    ASSERT_TRUE(ovdev::headless::inject_key('R', false));
    PumpFrame();
    prog.parms.developer_mode = 0;
    ScreenShop &shop = GetShopScreen();
    EXPECT_GE(shop.list.count, 8);
    SettleQuickly(30);
    LookAtShop("Shop");
    // Each item the shelf shows, chosen: its name, description, cost and "Buy".
    std::vector<std::string> chosen;
    ASSERT_NO_FATAL_FAILURE(ChooseEachItem(&chosen));
    // The shelf dragged to its end, and the items found there chosen.
    const float shelf_y = shop.list.items[0].y;
    const float x0 = shop.GetComp("ClipUL")->GetStaticPos().x, x1 = shop.GetComp("ClipBR")->GetStaticPos().x;
    for (int i = 0; i < 3; i++)
        ASSERT_NO_FATAL_FAILURE(Drag(x1 - 30.0f, x0 + 30.0f, shelf_y));
    SettleQuickly(40);
    ASSERT_NO_FATAL_FAILURE(ChooseEachItem(&chosen));
    EXPECT_GE(chosen.size(), 4u);
    Look("Shop scrolled to its end", false);

    // The reinforcement bought there is chosen over it.
    Find("PickReinforcement");
    sman.PushScreen("PickReinforcement", 0);
    SettleQuickly(30);
    ASSERT_TRUE(TopIs("PickReinforcement"));
    layouttest::ScreenLook pick;
    pick.centred = {"Minigun+Shotgun+Bazooka+Pyro+Sniper"};
    Look("PickReinforcement over the shop", false, pick);
    sman.PopAllScreens();
    for (int i = 0; i < 60 && sman.stack.Count() > 0; i++)
        sman.Update(0.05f);

    // A survival: the score in place of the stars.
    ASSERT_NO_FATAL_FAILURE(EnterBattle("EXTRAS:DUNE_SURVIVAL"));
    Play(6.0f);
    game.score = 123450;
    Look("Survival", true);

    Finish("the battle", report_, BattleExceptions());
    sman.PopAllScreens();
}

// Every mission's briefing as the player meets it: the loader transition with the
// mission's chapter, number, name, description and picture, waiting for the tap once
// the battle is ready. One screen, entered once, is given each mission in turn.
TEST_P(BattleLayout, EveryBriefingFitsTheDisplay)
{
    std::vector<std::string> missions;
    for (const char *chapter : {"CHAPTER1", "CHAPTER2", "CHAPTER3", "EXTRAS"}) {
        DMArray *list = dman().GetArray("missions.xml", chapter);
        ASSERT_NE(list, nullptr) << chapter;
        for (int i = 0; i < list->GetSize(); i++)
            missions.push_back(std::string(chapter) + ":" + list->GetNode(i)->id);
    }
    ASSERT_GE(missions.size(), 36u);
    for (const std::string &m : missions) {
        SCOPED_TRACE(m);
        Brief(m);
        ASSERT_TRUE(screen_loader_transition.waiting_for_tap) << m << " does not wait for its tap";
        Look("Briefing " + m, false);
    }
    Finish("the briefings", report_, {});
    sman.PopAllScreens();
}

INSTANTIATE_TEST_SUITE_P(Displays, BattleLayout, ::testing::ValuesIn(layouttest::Displays()),
                         layouttest::DisplayName);

// The battle's tips on the display the layouts are drawn for.
class BattleTips : public BattleLayout {};

// A wave's tip is read over the open battle, before the screen its wave opens over the
// battle: in every mission whose waves offer an upgrade pick and name a tip, played by
// its squad (unharmed) with every other tip read, the tip comes up drawn whole while the
// battle is on top and the pick not yet open, is tapped away, and only then does the
// pick come up.
TEST_P(BattleTips, AWavesTipComesUpOverTheOpenBattleBeforeItsUpgradePick)
{
    struct Mission {
        std::string id, tip;
    };
    std::vector<Mission> missions;
    for (const char *chapter : {"CHAPTER1", "CHAPTER2", "CHAPTER3"}) {
        DMArray *list = dman().GetArray("missions.xml", chapter);
        for (int i = 0; list && i < list->GetSize(); i++) {
            const char *level = list->GetNode(i)->GetValue("level");
            DMArray *waves = level ? dman().GetArray(level, "waves") : nullptr;
            bool pick = false;
            std::string tip;
            for (int k = 0; waves && k < waves->GetSize(); k++) {
                const char *type = waves->GetNodeValue(k, "type");
                pick = pick || (type && strcmp(type, "PICK_UPGRADE") == 0);
                if (type && strcmp(type, "TUTORIAL") == 0 && tip.empty())
                    tip = waves->GetNodeValue(k, "tutorial") ? waves->GetNodeValue(k, "tutorial") : "";
            }
            if (pick && !tip.empty())
                missions.push_back({std::string(chapter) + ":" + list->GetNode(i)->id, tip});
        }
    }
    ASSERT_GE(missions.size(), 1u);
    ASSERT_NE(Find("PickUpgrade"), nullptr);
    for (const Mission &m : missions) {
        SCOPED_TRACE(m.id + " " + m.tip);
        prof->RemoveCategory("tutorials_completed");
        for (const char *db : {"texts.xml", "powerups.xml"}) {
            DMArray *tips = dman().GetDatabase(db) ? dman().GetDatabase(db)->GetArray(0) : nullptr;
            for (int i = 0; tips && i < tips->GetSize(); i++)
                if (m.tip != tips->GetNode(i)->id)
                    prof->AddTag("tutorials_completed", tips->GetNode(i)->id);
        }
        ASSERT_NO_FATAL_FAILURE(EnterBattle(m.id.c_str()));
        prog.parms.developer_mode = 1;  // the unlosable battle holds in developer mode only
        const std::string text = dman().GetValue("texts.xml", "tutorial", m.tip.c_str(), "text");
        bool read = false;
        for (int frame = 0; frame < 3000 && !TopIs("PickUpgrade"); frame++) {
            if (TopIs("ArmTroopers"))
                sman.PopScreen(sman.PeekScreen(0), false);
            if (!read && game.tutorial_name && m.tip == game.tutorial_name && game.tutorial_alpha >= 1.0f) {
                EXPECT_TRUE(TopIs("Game"));
                EXPECT_FALSE(sman.IsScreenInStack("PickUpgrade"));
                // Drawn whole on the picture: its text at full strength.
                float alpha = 0.0f;
                {
                    enginetest::DrawRecorder rec;
                    DrawFrame();
                    for (const enginetest::DrawnPiece &p : rec.Take())
                        if (p.kind == enginetest::DrawnPiece::TEXT && p.label.find(text) == 0)
                            alpha = std::max(alpha, p.max_alpha);
                }
                EXPECT_GT(alpha, 0.9f);
                for (int i = 0; i < 40; i++)  // 2 s: long enough to be tapped away
                    sman.Update(0.05f);
                ASSERT_NO_FATAL_FAILURE(Tap((float)device_width_ / 2.0f, (float)device_height_ / 2.0f));
                EXPECT_TRUE(prof->TagExists("tutorials_completed", m.tip.c_str()));
                read = true;
            }
            sman.Update(0.05f);
        }
        prog.parms.developer_mode = 0;
        EXPECT_TRUE(read) << "the tip never came up over the open battle";
        EXPECT_TRUE(TopIs("PickUpgrade")) << "the pick never came";
        sman.PopAllScreens();
        for (int i = 0; i < 60 && sman.stack.Count() > 0; i++)
            sman.Update(0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(Display, BattleTips, ::testing::Values(layouttest::DisplaySize{1024, 768}),
                         layouttest::DisplayName);

// The base on the field answers a tap wherever it is drawn: its picture and the pad the
// terrain draws under it.
class BunkerTap : public BattleLayout {
protected:
    // Where the base's picture was drawn on the display, from what the engine drew.
    enginetest::Box DrawnBase(const std::string &picture)
    {
        enginetest::Box box;
        enginetest::DrawRecorder rec;
        DrawFrame();
        for (const enginetest::DrawnPiece &p : rec.Take())
            if (p.kind == enginetest::DrawnPiece::BITMAP && p.label.find(picture) == 0)
                box.Add(p.box);
        return box;
    }
    // Where the pad was drawn into the terrain, from what the engine drew when the
    // terrain was drawn again (as after the display lost it). The terrain's pixels are
    // the display's: the battle shows it at zoom 1 from the corner.
    enginetest::Box DrawnPad(const std::string &pad)
    {
        enginetest::Box box;
        enginetest::DrawRecorder rec;
        GetScape()->GenerateTerrain();
        for (const enginetest::DrawnPiece &p : rec.Take())
            if (p.kind == enginetest::DrawnPiece::BITMAP && p.label.find(pad) == 0)
                box.Add(p.box);
        return box;
    }
    // A press on the field; whether it opened the shop (closed again, and the press let go).
    // The aliens are put out of the way first: a press on one marks it instead.
    bool PressOpensShop(float x, float y)
    {
        // So are the troopers, who come in by the base as reinforcements: a press near one
        // selects it.
        Entity *aside[64];
        int n = GetScape()->QueryLivingEntitiesInFriendGroup(Entity::NORMAL, Entity::ENEMIES, aside, 64);
        for (int i = 0; i < n; i++)
            aside[i]->pos = {30.0f, 700.0f};
        n = GetScape()->QueryLivingEntitiesInFriendGroup(Entity::MOVABLE, Entity::PLAYERS, aside, 16);
        for (int i = 0; i < n; i++)
            aside[i]->pos = {40.0f + 25.0f * (float)i, 40.0f};
        EXPECT_TRUE(ovdev::headless::inject_touch(ovdev::headless::TouchPhase::Down, 0, (int)x, (int)y));
        PumpFrame();
        const bool opened = sman.IsScreenInStack("Shop");
        EXPECT_TRUE(ovdev::headless::inject_touch(ovdev::headless::TouchPhase::Up, 0, (int)x, (int)y));
        PumpFrame();
        if (Screen *shop = Screen::PeekScreen("Shop"); shop && sman.IsScreenInStack("Shop"))
            sman.PopScreen(shop, false);
        for (int i = 0; i < 30 && !TopIs("Game"); i++)
            sman.Update(0.05f);
        controls.Reset();
        return opened;
    }
    // The display point of a world point, as the battle maps a touch back onto the field.
    vec2_t DisplayPoint(vec2_t world_point)
    {
        const vec2_t ref = GetScape()->TranslatePointToScreenSpace(world_point);
        return {ref.x * sman.reference_scale_x, ref.y * sman.reference_scale_y};
    }
    // Taps `in` display pixels inside a box at its corners and the middles of its edges
    // open the shop; taps `out` pixels outside do not.
    void ExpectShopAllOver(const enginetest::Box &box, float in, float out, bool check_outside)
    {
        const float xs[3] = {box.x0, (box.x0 + box.x1) / 2.0f, box.x1};
        const float ys[3] = {box.y0, (box.y0 + box.y1) / 2.0f, box.y1};
        for (int i = 0; i < 3; i++) {
            for (int k = 0; k < 3; k++) {
                if (i == 1 && k == 1)
                    continue;
                // Inward and outward from the edge (a corner: both of its edges).
                const float dx = i == 0 ? 1.0f : i == 2 ? -1.0f : 0.0f, dy = k == 0 ? 1.0f : k == 2 ? -1.0f : 0.0f;
                SCOPED_TRACE(box.Str() + " point " + std::to_string(i) + "," + std::to_string(k));
                EXPECT_TRUE(PressOpensShop(xs[i] + dx * in, ys[k] + dy * in)) << "just inside";
                if (check_outside) {
                    EXPECT_FALSE(PressOpensShop(xs[i] - dx * out, ys[k] - dy * out)) << "just outside";
                }
            }
        }
        EXPECT_TRUE(PressOpensShop((box.x0 + box.x1) / 2.0f, (box.y0 + box.y1) / 2.0f)) << "the middle";
    }
};

// Each kind of base the missions ship, on its own pad: taps 4 pixels inside the pad at
// its corners and the middles of its edges open the shop, taps 4 pixels outside do not;
// taps just inside the base's picture open it too. A press on a trooper standing on the
// pad selects the trooper.
TEST_P(BunkerTap, TheShopOpensFromAnywhereOnTheBaseAndItsPad)
{
    const struct {
        const char *battle;
        const char *picture;  // the base's picture, by the start of its name
        const char *pad;      // the pad the mission draws under it
    } kBases[] = {
        {"EXTRAS:DUNE_SURVIVAL", "bunker/bunker.", "terrain/bunker-pad"},
        {"CHAPTER2:MISSION2_8", "bunker/launcher.", "terrain/launcher-pad"},
        {"CHAPTER3:MISSION3_7", "bunker/powerplant.", "terrain/powerplant-pad"},
    };
    prof->AddTag("features", "POWERUP_MONEY");
    for (const auto &base : kBases) {
        SCOPED_TRACE(base.battle);
        ASSERT_NO_FATAL_FAILURE(EnterBattle(base.battle));
        Play(2.0f);  // the squad has come in
        game.money_enabled = 1;
        ASSERT_NE(game.base, nullptr);
        // The squad stands aside, so that only the base lies under the taps.
        Entity *squad[16];
        const int n = GetScape()->QueryLivingEntitiesInFriendGroup(Entity::MOVABLE, Entity::PLAYERS, squad, 16);
        ASSERT_GE(n, 1);
        for (int i = 0; i < n; i++)
            squad[i]->pos = {40.0f + 25.0f * (float)i, 40.0f};
        const enginetest::Box picture = DrawnBase(base.picture);
        ASSERT_FALSE(picture.empty) << "the base's picture was not drawn";
        const enginetest::Box pad = DrawnPad(base.pad);
        ASSERT_FALSE(pad.empty) << "the base's pad was not drawn";
        // The pad reaches beyond the picture on every side.
        EXPECT_LT(pad.x0, picture.x0);
        EXPECT_GT(pad.x1, picture.x1);
        EXPECT_LT(pad.y0, picture.y0);
        EXPECT_GT(pad.y1, picture.y1);
        {
            SCOPED_TRACE("the pad");
            ExpectShopAllOver(pad, 4.0f, 4.0f, true);
        }
        {
            SCOPED_TRACE("the picture");
            ExpectShopAllOver(picture, 3.0f, 0.0f, false);
        }
        // A trooper standing on the pad, beside the picture: the press takes the trooper.
        Entity *trooper = squad[0];
        const vec2_t corner = {(pad.x0 + 10.0f) / sman.reference_scale_x, (pad.y0 + 10.0f) / sman.reference_scale_y};
        trooper->pos = GetScape()->TranslatePointToScape(corner);
        const vec2_t at = DisplayPoint(trooper->pos);
        ASSERT_LT(at.x, picture.x0);
        ASSERT_TRUE(ovdev::headless::inject_touch(ovdev::headless::TouchPhase::Down, 0, (int)at.x, (int)at.y));
        PumpFrame();
        EXPECT_EQ(controls.GetSelectedEnt(0), trooper);
        EXPECT_FALSE(sman.IsScreenInStack("Shop"));
        ASSERT_TRUE(ovdev::headless::inject_touch(ovdev::headless::TouchPhase::Up, 0, (int)at.x, (int)at.y));
        PumpFrame();
        controls.Reset();
        sman.PopAllScreens();
        for (int i = 0; i < 60 && sman.stack.Count() > 0; i++)
            sman.Update(0.05f);
    }
}

// The level editor draws a level's base as the battle draws it: each kind the missions
// ship, its picture and its pad, where and as large as the battle drew them at the same
// level point on the same display.
TEST_P(BunkerTap, TheLevelEditorDrawsTheBaseAsTheBattleDoes)
{
    const struct {
        const char *battle;
        const char *picture;
        const char *pad;
    } kBases[] = {
        {"EXTRAS:DUNE_SURVIVAL", "bunker/bunker.", "terrain/bunker-pad"},
        {"CHAPTER2:MISSION2_8", "bunker/launcher.", "terrain/launcher-pad"},
        {"CHAPTER3:MISSION3_7", "bunker/powerplant.", "terrain/powerplant-pad"},
    };
    ScreenLevelEditor *editor = GetLevelEditorScreen();
    ASSERT_TRUE(Screen::PreLoadScreen(editor));
    for (const auto &base : kBases) {
        SCOPED_TRACE(base.battle);
        ASSERT_NO_FATAL_FAILURE(EnterBattle(base.battle));
        ASSERT_NE(game.base, nullptr);
        const std::string level = game.parms.level_file;
        const enginetest::Box picture = DrawnBase(base.picture);
        const enginetest::Box pad = DrawnPad(base.pad);
        ASSERT_FALSE(picture.empty);
        ASSERT_FALSE(pad.empty);
        DrawFrame();
        EXPECT_TRUE(widgettest::SavePng(widgettest::ReadFrame(), Shot(std::string("battle-base-") + (base.picture + 7) + "png")));
        sman.PopAllScreens();
        for (int i = 0; i < 60 && sman.stack.Count() > 0; i++)
            sman.Update(0.05f);
        sman.PushScreen(editor, 0);
        for (int i = 0; i < 60 && sman.PeekScreen(0) != editor; i++)
            PumpFrame();
        ASSERT_EQ(sman.PeekScreen(0), editor);
        ASSERT_TRUE(editor->LoadLevel(level.c_str())) << level;
        enginetest::Box drawn_picture, drawn_pad;
        {
            enginetest::DrawRecorder rec;
            DrawFrame();
            for (const enginetest::DrawnPiece &p : rec.Take()) {
                if (p.kind != enginetest::DrawnPiece::BITMAP)
                    continue;
                if (p.label.find(base.picture) == 0)
                    drawn_picture.Add(p.box);
                if (p.label.find(base.pad) == 0)
                    drawn_pad.Add(p.box);
            }
        }
        EXPECT_FALSE(drawn_picture.empty) << "the editor drew no " << base.picture;
        EXPECT_FALSE(drawn_pad.empty) << "the editor drew no " << base.pad;
        EXPECT_TRUE(drawn_picture.Contains(picture, 1.0f) && picture.Contains(drawn_picture, 1.0f))
            << "battle " << picture.Str() << ", editor " << drawn_picture.Str();
        EXPECT_TRUE(drawn_pad.Contains(pad, 1.0f) && pad.Contains(drawn_pad, 1.0f))
            << "battle " << pad.Str() << ", editor " << drawn_pad.Str();
        EXPECT_TRUE(widgettest::SavePng(widgettest::ReadFrame(), Shot(std::string("editor-base-") + (base.picture + 7) + "png")));
        sman.PopAllScreens();
        for (int i = 0; i < 60 && sman.stack.Count() > 0; i++)
            sman.Update(0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, BunkerTap, ::testing::ValuesIn(layouttest::Displays()), layouttest::DisplayName);

// A battle left after its first waves, with a trooper lost, and resumed through
// "Continue" (the prompt's "Yes" tapped), then won: it ends as the battle it was. The
// trooper lost before the save keeps its card, the rating and the profile's count of
// fallen troopers count it, and the cards' kills add up to "Aliens killed".
class ResumedBattle : public BattleLayout {
protected:
    // The number a card's or a value's text shows after `from` ("" : its first).
    static int NumberIn(const char *text, const char *from)
    {
        const char *at = strstr(text, from);
        if (!at)
            return -1;
        at += strlen(from);
        while (*at && !(*at >= '0' && *at <= '9'))
            at++;
        return *at ? atoi(at) : -1;
    }
    // The profile's count of troopers fallen in won battles.
    static int SoldierDeaths()
    {
        const char *v = prof->GetValue("stats", "soldier_deaths", "value");
        return v ? atoi(v) : 0;
    }
    // The text a component of the top screen draws (its lines joined by blanks).
    static std::string DrawnText(const char *name)
    {
        std::string text;
        for (const layouttest::Drawn &d : layouttest::MeasureScreen(sman.PeekScreen(0)))
            if (d.name == name)
                for (const layouttest::DrawnPiece &p : d.pieces)
                    if (p.kind == layouttest::DrawnPiece::TEXT)
                        text += (text.empty() ? "" : " ") + p.label;
        return text;
    }
    const char *TextOf(Screen *screen, const char *name)
    {
        UICompTextbox *box = dynamic_cast<UICompTextbox *>(screen ? screen->GetComp(name) : nullptr);
        return box ? box->GetText() : "";
    }
    // Frames until `done` holds (at most `frames`), tips taken as read.
    template <typename F>
    bool Until(F done, int frames)
    {
        for (int i = 0; i < frames; i++) {
            if (done())
                return true;
            if (game.tutorial_shown && game.tutorial_name && game.tutorial_time > 1.0f)
                game.SetTutorialCompleted(game.tutorial_name);
            if (TopIs("PickUpgrade") || TopIs("PickReinforcement") || TopIs("AchievementUnlocked"))
                sman.PopScreen(sman.PeekScreen(0), false);
            OVI_Frame(50);
        }
        return done();
    }
    void TapComp(Screen *screen, const char *name)
    {
        UIComp *comp = screen ? screen->GetComp(name) : nullptr;
        ASSERT_NE(comp, nullptr) << name;
        const vec2_t at = comp->GetCenterPos();
        ASSERT_NO_FATAL_FAILURE(Tap(at.x, at.y));
    }
};

TEST_P(ResumedBattle, TheResumedBattleEndsAsTheBattleItWas)
{
    game.DeleteSaveGameState();
    for (const char *name : {"PopupLoadGame", "LevelWon", "FeatureUnlocked", "AchievementUnlocked"})
        ASSERT_TRUE(sman.PreloadScreen(Screen::GetScreen(name))) << name;
    ASSERT_NO_FATAL_FAILURE(EnterBattle("CHAPTER1:MISSION1_2"));
    prog.parms.developer_mode = 1;  // unlosable
    const int deaths_before = SoldierDeaths();
    // Played until the squad has made kills; then a trooper falls as the enemy kills one.
    ASSERT_TRUE(Until([] { return game.regular_kills + game.boss_kills > 0 && game.living_troopers >= 2; }, 4000))
        << "no kills with two troopers standing";
    Entity *fallen = game.troopers[1];
    const std::string fallen_type = fallen->type->name;
    GetScape()->KillEntity(fallen, nullptr, false);
    ASSERT_EQ(game.troopers_lost, 1);
    // Played on until the battle is saved between waves with the trooper still down.
    const std::string digest = game.saved_battle_digest;
    ASSERT_TRUE(Until([&digest] { return game.saved_battle_digest != digest && !game.saved_battle_digest.empty(); },
                      4000))
        << "the battle was not saved after the loss";
    ASSERT_FALSE(game.troopers[1]->IsAlive()) << "revived before the save";
    const int roster = game.troopers.Count();
    // Left: the program ends the battle where it stands.
    sman.PopAllScreens();
    for (int i = 0; i < 10; i++)
        OVI_Frame(50);
    ASSERT_TRUE(game.GameStateExists());
    // "Continue": the prompt, and its "Yes" tapped.
    sman.PushScreen("PopupLoadGame", 0);
    ASSERT_TRUE(Until([] { return TopIs("PopupLoadGame") && Screen::PeekScreen("PopupLoadGame")->trans_phase >= 1.0f; },
                      100));
    ASSERT_NO_FATAL_FAILURE(TapComp(Screen::PeekScreen("PopupLoadGame"), "Yes"));
    ASSERT_TRUE(Until([] { return screen_loader_transition.waiting_for_tap || TopIs("Game"); }, 400));
    if (!TopIs("Game")) {
        UIComp *panel = screen_loader_transition.GetComp("panel");
        const vec2_t at = panel ? panel->GetCenterPos() : vec2_t{(float)device_width_ / 2, (float)device_height_ / 2};
        ASSERT_NO_FATAL_FAILURE(Tap(at.x, at.y));
    }
    ASSERT_TRUE(Until([] { return TopIs("Game") && screen_game.trans_phase >= 1.0f; }, 400));
    game.invulnerable = 1;
    // The resumed battle is the saved one: its loss, its roster with the fallen trooper in
    // its place, and cards whose kills are the battle's.
    EXPECT_EQ(game.troopers_lost, 1);
    EXPECT_LE(game.GetCurrentStarRating(), 4);
    EXPECT_EQ(game.kills_before_resume, 0);
    ASSERT_EQ(game.troopers.Count(), roster);
    EXPECT_EQ(fallen_type, game.troopers[1]->type->name);
    const int before = game.regular_kills + game.boss_kills;
    int carried = 0;
    for (int i = 0; i < game.troopers.Count(); i++)
        carried += game.troopers[i]->kills;
    EXPECT_EQ(carried, before) << "the cards lost the kills made before the save";
    // More kills by the resumed squad, then the battle won (the developer's key).
    ASSERT_TRUE(Until([before] { return game.regular_kills + game.boss_kills >= before + 3; }, 4000));
    ASSERT_TRUE(Until([] { return TopIs("Game"); }, 100));
    ASSERT_TRUE(ovdev::headless::inject_key('C', true));
    PumpFrame();
    ASSERT_TRUE(ovdev::headless::inject_key('C', false));
    PumpFrame();
    EXPECT_EQ(game.all_waves_done, 1) << "the developer's key did not end the waves";
    ASSERT_TRUE(Until([] { return TopIs("LevelWon"); }, 600)) << "the battle was not won";
    Screen *won = Screen::PeekScreen("LevelWon");
    for (int i = 0; i < 200; i++)  // the counters start after the stars and run to their ends
        OVI_Frame(50);
    prog.parms.developer_mode = 0;
    EXPECT_LE(game.star_rating, 4) << "the trooper lost before the save costs its star";
    EXPECT_EQ(SoldierDeaths(), deaths_before + game.troopers_lost);
    const int total = game.regular_kills + game.boss_kills;
    const char *value = TextOf(won, "alienskilled_value");
    EXPECT_EQ(NumberIn(value, ""), total) << value;
    EXPECT_EQ(strchr(value, '('), nullptr) << "no kills are told apart: " << value;
    int cards = 0;
    for (int i = 0; i < game.troopers.Count() && i < 5; i++) {
        char name[32];
        snprintf(name, sizeof name, "trooper_%d", i);
        EXPECT_TRUE(won->GetComp(name) && won->GetComp(name)->visible) << name << " has no card";
        snprintf(name, sizeof name, "trooper_%d_kills", i);
        // The count follows the colour mark after the label ("Kills: |#ff5a50|19|#ffffff|").
        const char *text = TextOf(won, name);
        const char *mark = strstr(text, "Kills:");
        mark = mark ? strchr(mark, '|') : nullptr;
        mark = mark ? strchr(mark + 1, '|') : nullptr;
        const int kills = mark ? NumberIn(mark, "|") : -1;
        EXPECT_GE(kills, 0) << name << ": " << text;
        cards += kills;
    }
    EXPECT_EQ(cards, total) << "cards " << cards << " against " << value;
    Look("level-won-resumed", false);
    sman.PopAllScreens();
    for (int i = 0; i < 60 && sman.stack.Count() > 0; i++)
        sman.Update(0.05f);
    game.DeleteSaveGameState();
}

// The shop names the base that stands in its mission: its health bar's label and the
// texts of its wares.
TEST_P(ResumedBattle, TheShopNamesTheBaseOfItsMission)
{
    const struct {
        const char *battle;
        const char *label;
        const char *repair;
    } kMissions[] = {
        {"CHAPTER1:MISSION1_1", "Bunker", "Patches up the bunker."},
        {"CHAPTER2:MISSION2_8", "Missile launcher", "Patches up the missile launcher."},
        {"CHAPTER3:MISSION3_7", "Power plant", "Patches up the power plant."},
    };
    for (const char *f : {"POWERUP_MONEY", "REPAIR_BUNKER"})
        prof->AddTag("features", f);
    for (const auto &m : kMissions) {
        SCOPED_TRACE(m.battle);
        ASSERT_NO_FATAL_FAILURE(EnterBattle(m.battle));
        Play(1.0f);
        ASSERT_NE(game.base, nullptr);
        game.base->hit_points = 0.5f * game.base->max_hit_points;  // a repair is for sale
        game.money = 5000;
        sman.PushScreen("Shop", 0);
        SettleQuickly(30);
        ASSERT_TRUE(TopIs("Shop"));
        ScreenShop &shop = GetShopScreen();
        EXPECT_EQ(DrawnText("BunkerLabel"), m.label);
        const ShopItem *repair = nullptr;
        for (int i = 0; i < shop.list.count; i++)
            if (shop.list.items[i].id && strcmp(shop.list.items[i].id, "REPAIR_BUNKER") == 0)
                repair = &shop.list.items[i];
        ASSERT_NE(repair, nullptr) << "no repair on the shelf";
        ASSERT_NO_FATAL_FAILURE(Tap(repair->x, repair->y));
        ASSERT_EQ(shop.selected, repair);
        EXPECT_EQ(DrawnText("Desc"), m.repair);
        LookAtShop(std::string("Shop in ") + m.battle);
        sman.PopAllScreens();
        for (int i = 0; i < 60 && sman.stack.Count() > 0; i++)
            sman.Update(0.05f);
    }
}

// The texts of a mission that name its base, as the screens that show them draw them:
// every tip and power-up text of the battle that names the base, shown in the battle
// (the HUD's tip box), and the shop's label of the base's health. Over every mission of
// the catalogue, entered through its briefing, its base read from its level: what is
// drawn names the base that stands there ("base" where none does) and no other kind.
TEST_P(ResumedBattle, EveryMissionsTextsNameTheBaseThatStandsInItAsDrawn)
{
    // The texts that name the base: the battle's tips and the power-ups' texts.
    std::vector<std::string> tips;
    const struct {
        const char *file, *array, *key;
    } kTexts[] = {{"texts.xml", "tutorial", "text"}, {"powerups.xml", "powerups", "desc"}};
    for (const auto &source : kTexts) {
        DMArray *list = dman().GetArray(source.file, source.array);
        ASSERT_NE(list, nullptr) << source.file;
        for (int i = 0; i < list->GetSize(); i++) {
            const char *text = list->GetNode(i)->GetValue(source.key);
            if (text && (strstr(text, "{base}") || strstr(text, "{Base}")))
                tips.push_back(list->GetNode(i)->id);
        }
    }
    ASSERT_GE(tips.size(), 4u);
    for (const char *f : {"POWERUP_MONEY", "REPAIR_BUNKER"})
        prof->AddTag("features", f);
    std::set<std::string> kinds_met, tips_drawn;
    const std::vector<shippedtexts::Mission> missions = shippedtexts::Missions();
    ASSERT_GE(missions.size(), 36u);
    for (const shippedtexts::Mission &m : missions) {
        const std::string battle = m.chapter + ":" + m.id;
        SCOPED_TRACE(battle);
        DMDatabase *level = dman().GetDatabase(m.level.c_str());
        ASSERT_NE(level, nullptr) << m.level;
        const DMNode *bunker = LevelBunkerNode(level);
        const BaseKind *kind = bunker ? BaseKindOfWord(bunker->GetValue("type")) : nullptr;
        ASSERT_TRUE(!bunker || kind) << m.level << ": a base of no known kind";
        kinds_met.insert(kind ? kind->word : "");
        const std::string name = kind ? kind->name : "base";
        ASSERT_NO_FATAL_FAILURE(EnterBattle(battle.c_str()));
        // What a drawn text says of the base: its own name, no other kind's, no placeholder.
        const auto check = [&](const std::string &where, const std::string &drawn) {
            EXPECT_TRUE(shippedtexts::SpeaksOf(shippedtexts::Lower(drawn), name))
                << where << ": \"" << drawn << "\" does not name the " << name;
            EXPECT_EQ(drawn.find('{'), std::string::npos) << where << ": \"" << drawn << "\"";
            for (int k = 0; k < BaseKindCount(); k++) {
                if (&BaseKindAt(k) == kind)
                    continue;
                EXPECT_FALSE(shippedtexts::SpeaksOf(shippedtexts::Lower(drawn), BaseKindAt(k).name))
                    << where << ": \"" << drawn << "\" names the " << BaseKindAt(k).name;
            }
        };
        // The moments the tips wait for: the base hit (a repair for sale), money to spend.
        if (game.base)
            game.base->hit_points = 0.5f * game.base->max_hit_points;
        game.money = 5000;
        for (const std::string &tip : tips) {
            prof->RemoveValue("tutorials_completed", tip.c_str());
            game.SetTutorial(tip.c_str());
            if (!game.tutorial_name || tip != game.tutorial_name)
                continue;  // its moment has not come in this battle
            for (int i = 0; i < 30 && game.tutorial_alpha < 1.0f; i++)
                OVI_Frame(50);
            std::string drawn;
            for (const layouttest::DrawnPiece &p : RecordHud())
                if (p.kind == layouttest::DrawnPiece::TEXT)
                    drawn += p.label + "\n";
            check("the tip " + tip, drawn);
            tips_drawn.insert(tip);
            game.SetTutorialCompleted(tip.c_str());
            game.SetTutorial(nullptr);
        }
        if (kind) {
            sman.PushScreen("Shop", 0);
            SettleQuickly(30);
            ASSERT_TRUE(TopIs("Shop"));
            std::string label;
            for (const layouttest::Drawn &d : layouttest::MeasureScreen(sman.PeekScreen(0)))
                if (d.name == "BunkerLabel")
                    for (const layouttest::DrawnPiece &p : d.pieces)
                        label += p.kind == layouttest::DrawnPiece::TEXT ? p.label : "";
            EXPECT_EQ(label, kind->title) << "the shop's label of the base's health";
        }
        sman.PopAllScreens();
        for (int i = 0; i < 60 && sman.stack.Count() > 0; i++)
            sman.Update(0.05f);
    }
    for (const std::string &tip : tips)
        EXPECT_TRUE(tips_drawn.count(tip)) << tip << " was drawn in no mission";
    for (int k = 0; k < BaseKindCount(); k++)
        EXPECT_TRUE(kinds_met.count(BaseKindAt(k).word)) << BaseKindAt(k).word;
}

INSTANTIATE_TEST_SUITE_P(Display, ResumedBattle, ::testing::Values(layouttest::DisplaySize{1024, 600}),
                         layouttest::DisplayName);

// The field upgrade's row of trooper classes shows the classes the player has: those the
// won missions before this one opened, as a player arriving there has them.
class PickUpgradeClasses : public BattleLayout {
protected:
    // The profile of a player arriving at `mission`: every mission before it won, with
    // what each opened (its "unlocks") and every tip read.
    void ArriveAt(const char *mission)
    {
        for (const char *chapter : {"CHAPTER1", "CHAPTER2", "CHAPTER3"}) {
            DMArray *list = dman().GetArray("missions.xml", chapter);
            for (int i = 0; list && i < list->GetSize(); i++) {
                DMNode *node = list->GetNode(i);
                if (strcmp(node->id, mission) == 0)
                    return;
                const std::string unlocks = node->GetValue("unlocks") ? node->GetValue("unlocks") : "";
                size_t at = 0;
                while (at <= unlocks.size()) {
                    size_t end = unlocks.find(',', at);
                    if (end == std::string::npos)
                        end = unlocks.size();
                    if (end > at)
                        prof->AddTag("features", unlocks.substr(at, end - at).c_str());
                    at = end + 1;
                }
            }
        }
    }
    void ReadEveryTip()
    {
        for (const char *db : {"texts.xml", "powerups.xml"}) {
            DMArray *tips = dman().GetDatabase(db) ? dman().GetDatabase(db)->GetArray(0) : nullptr;
            for (int i = 0; tips && i < tips->GetSize(); i++)
                prof->AddTag("tutorials_completed", tips->GetNode(i)->id);
        }
    }
    // Plays the mission until its wave opens the field upgrade.
    void PlayUntilTheUpgrade(const char *chapter_and_mission)
    {
        ASSERT_NE(Find("PickUpgrade"), nullptr);
        ASSERT_NO_FATAL_FAILURE(EnterBattle(chapter_and_mission));
        prog.parms.developer_mode = 1;  // the unlosable battle holds in developer mode only
        for (int frame = 0; frame < 3000 && !TopIs("PickUpgrade"); frame++) {
            if (TopIs("ArmTroopers"))
                sman.PopScreen(sman.PeekScreen(0), false);
            sman.Update(0.05f);
        }
        prog.parms.developer_mode = 0;
        ASSERT_TRUE(TopIs("PickUpgrade")) << "the upgrade never came";
        SettleQuickly(30);
    }
    // The class buttons shown, in their order on the screen; each tapped through the
    // device, the class's name it shows. A class so named is no offer: "Take it" stands
    // inactive and a tap on it takes nothing, and the class is told of by its own node
    // of the catalogue, every class alike (its name and what it is, not what the shop
    // sells).
    std::vector<std::string> ShownClasses(std::vector<std::string> *names)
    {
        Screen *pick = sman.PeekScreen(0);
        std::vector<std::pair<float, std::string>> shown;
        for (const char *word : {"Minigun", "Shotgun", "Bazooka", "Pyro", "Sniper"}) {
            UIComp *button = pick->GetComp((std::string(word) + "_Upgrades").c_str());
            EXPECT_NE(button, nullptr) << word;
            if (button && button->IsVisible())
                shown.push_back({button->GetCenterPos().x, word});
        }
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> words;
        for (const auto &s : shown) {
            words.push_back(s.second);
            const vec2_t at = pick->GetComp((s.second + "_Upgrades").c_str())->GetCenterPos();
            EXPECT_NO_FATAL_FAILURE(Tap(at.x, at.y));
            UIComp *name = pick->GetComp("Name");
            names->push_back(name ? static_cast<UICompTextbox *>(name)->GetText() : "");
            std::string feature;
            for (const TrooperClass &c : kTrooperClasses)
                if (s.second == c.word)
                    feature = c.feature;
            const char *desc = dman().GetArray("shop.xml", "Upgrades")->GetNodeValue(feature.c_str(), "desc");
            EXPECT_NE(desc, nullptr) << feature;
            if (!desc)
                continue;
            EXPECT_EQ(TextOf(pick, "Desc"), desc) << s.second;
            EXPECT_FALSE(FieldShopSpokenOf(desc)) << s.second << ": \"" << desc << "\" tells of the shop";
            for (const char *selector : {"SelectorA", "SelectorB", "SelectorC"})
                EXPECT_FALSE(pick->GetComp(selector)->IsVisible()) << s.second << " " << selector;
            UIComp *take = pick->GetComp("Select");
            EXPECT_FALSE(take->IsActive()) << s.second;
            const vec2_t t = take->GetCenterPos();
            EXPECT_NO_FATAL_FAILURE(Tap(t.x, t.y));
            EXPECT_TRUE(TopIs("PickUpgrade") && !pick->leaving) << s.second << ": taken while a class was named";
            EXPECT_EQ(names->back(), TextOf(pick, "Name"));
        }
        return words;
    }
    static std::string TextOf(Screen *screen, const char *comp)
    {
        UICompTextbox *t = dynamic_cast<UICompTextbox *>(screen->GetComp(comp));
        return t ? t->GetText() : "";
    }
    // Whether a text speaks of the field shop, by the glossary's words for it.
    static bool FieldShopSpokenOf(const std::string &text)
    {
        for (const shippedtexts::Thing &t : shippedtexts::ReadGlossary())
            if (t.id == "FIELD_SHOP")
                return t.SpokenOfIn(text);
        ADD_FAILURE() << "the glossary has no FIELD_SHOP";
        return true;
    }
};

TEST_P(PickUpgradeClasses, TheRowShowsTheClassesThePlayerHas)
{
    struct Case {
        const char *chapter_and_mission, *mission, *shot;
        std::vector<std::string> classes, names;
    } cases[] = {
        {"CHAPTER1:MISSION1_5", "MISSION1_5", "PickUpgrade at 1_5", {"Minigun", "Shotgun"},
         {"Minigun Trooper", "Shotgun Trooper"}},
        {"CHAPTER3:MISSION3_5", "MISSION3_5", "PickUpgrade at 3_5", {"Minigun", "Shotgun", "Bazooka", "Pyro", "Sniper"},
         {"Minigun Trooper", "Shotgun Trooper", "Bazooka Trooper", "Pyro Trooper", "Sniper Trooper"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chapter_and_mission);
        prof->RemoveCategory("features");
        ArriveAt(c.mission);
        ReadEveryTip();
        ASSERT_NO_FATAL_FAILURE(PlayUntilTheUpgrade(c.chapter_and_mission));
        DrawFrame();
        EXPECT_TRUE(widgettest::SavePng(widgettest::ReadFrame(), Shot(std::string("battle-") + c.shot + ".png")));
        EXPECT_TRUE(sman.PeekScreen(0)->GetComp("ClassesLabel")->IsVisible());
        std::vector<std::string> names;
        EXPECT_EQ(ShownClasses(&names), c.classes);
        EXPECT_EQ(names, c.names);
        // The row stands about the screen's middle.
        Screen *pick = sman.PeekScreen(0);
        const float first = pick->GetComp((c.classes.front() + "_Upgrades").c_str())->GetCenterPos().x;
        const float last = pick->GetComp((c.classes.back() + "_Upgrades").c_str())->GetCenterPos().x;
        EXPECT_NEAR((first + last) / 2.0f, pick->GetComp("ClassesLabel")->GetCenterPos().x, 2.0f);
        DrawFrame();
        EXPECT_TRUE(widgettest::SavePng(widgettest::ReadFrame(), Shot(std::string("battle-") + c.shot + ", a class named.png")));
        // An offer tapped after the classes is named and is what "Take it" takes.
        const ScreenPickUpgrade *offers = static_cast<ScreenPickUpgrade *>(pick);
        const std::string offered = offers->choices[1].Get() ? offers->choices[1].Get() : "";
        ASSERT_FALSE(offered.empty());
        const vec2_t b = pick->GetComp("B")->GetCenterPos();
        EXPECT_NO_FATAL_FAILURE(Tap(b.x, b.y));
        EXPECT_EQ(TextOf(pick, "Name"), dman().GetArray("shop.xml", "Upgrades")->GetNodeValue(offered.c_str(), "name"));
        EXPECT_TRUE(pick->GetComp("SelectorB")->IsVisible());
        EXPECT_TRUE(pick->GetComp("Select")->IsActive());
        EXPECT_STREQ(offers->selection.Get(), offered.c_str());
        const vec2_t t = pick->GetComp("Select")->GetCenterPos();
        EXPECT_NO_FATAL_FAILURE(Tap(t.x, t.y));
        EXPECT_TRUE(pick->leaving);
        sman.PopAllScreens();
        for (int i = 0; i < 60 && sman.stack.Count() > 0; i++)
            sman.Update(0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, PickUpgradeClasses,
                         ::testing::Values(layouttest::DisplaySize{1024, 768}, layouttest::DisplaySize{1024, 600}),
                         layouttest::DisplayName);

}  // namespace

// The shipped catalogue bought through the shop as the player buys: every item unlocked,
// each one tapped on the shelf and bought with "Buy" (a multi-buy item twice, at its
// raised price), the shop opened again after a trooper comes in, until nothing more is
// offered; the money taken is the price drawn under the item, and every priced item of
// "shop.xml" is bought.
class ShopPrices : public BattleLayout {
protected:
    // The price drawn under the item on the shelf ("$1,200" reads 1200); -1 without one.
    static long DrawnPrice(const std::vector<layouttest::Drawn> &drawn, ScreenShop &shop, const ShopItem &item)
    {
        UIComp *start = shop.GetComp("ItemsStart");
        const float s = start && start->dynamic_scale > 0.0f ? start->dynamic_scale : 1.0f;
        for (const layouttest::Drawn &d : drawn) {
            if (d.comp != start)
                continue;
            for (const layouttest::DrawnPiece &p : d.pieces) {
                if (p.kind != layouttest::DrawnPiece::TEXT || p.label.empty() || p.label[0] != '$')
                    continue;
                const float cx = 0.5f * (p.box.x0 + p.box.x1), cy = 0.5f * (p.box.y0 + p.box.y1);
                if (fabsf(cx - item.x) > 42.0f * s || cy < item.y || cy > item.y + 90.0f * s)
                    continue;
                std::string digits;
                for (char c : p.label)
                    if (c >= '0' && c <= '9')
                        digits += c;
                return digits.empty() ? -1 : atol(digits.c_str());
            }
        }
        return -1;
    }
};

TEST_P(ShopPrices, EveryItemCostsThePriceDrawnUnderIt)
{
    ASSERT_NO_FATAL_FAILURE(EnterBattle("CHAPTER1:MISSION1_1"));
    DMArray *catalogue = dman().GetArray("shop.xml", "Upgrades");
    ASSERT_NE(catalogue, nullptr);
    ASSERT_NE(prof, nullptr);
    for (int i = 0; i < catalogue->GetSize(); i++)
        prof->AddTag("features", catalogue->GetNode(i)->id);
    ScreenShop &shop = GetShopScreen();
    // A trooper lost, for the reinforcement to be offered.
    ASSERT_NO_FATAL_FAILURE(LoseATrooper());
    ASSERT_LT(game.living_troopers, game.most_troopers_held);
    std::map<std::string, int> bought;
    std::vector<std::string> faults;
    for (int round = 0; round < 4 * catalogue->GetSize(); round++) {
        // A base and troopers wounded enough for the repair and the healing to be
        // offered, the force field bought before run out, and the money for anything.
        game.force_field_time = 0.0f;
        if (game.base && game.base->IsAlive())
            game.base->hit_points = 0.2f * game.base->max_hit_points;
        for (int i = 0; i < game.troopers.Count(); i++)
            if (game.troopers[i] && game.troopers[i]->type && game.troopers[i]->IsAlive())
                game.troopers[i]->hit_points = 0.2f * game.troopers[i]->max_hit_points;
        game.money = 1000000;
        // Room in the squad for one more trooper.
        if (game.living_troopers >= game.squad_size)
            game.squad_size = game.living_troopers + 1;
        if (!TopIs("Shop")) {
            sman.PushScreen("Shop", 0);
            SettleQuickly(30);
        }
        ASSERT_TRUE(TopIs("Shop"));
        // The next item to buy: a trooper class only when nothing else is offered (each
        // class brought in opens its upgrades).
        int next = -1;
        for (int pass = 0; pass < 2 && next < 0; pass++)
            for (int i = 0; i < shop.list.count && next < 0; i++) {
                const ShopItem &item = shop.list.items[i];
                if (item.sold || !item.id || !ScreenShop::RequirementsMet(item.requires))
                    continue;
                if ((pass == 0) == nStringEndsWith(item.id, "_TROOPER"))
                    continue;
                DMNode *node = catalogue->GetNode(item.id);
                const char *flags = node ? node->GetValue("flags") : nullptr;
                if (bought[item.id] < (flags && strstr(flags, "MULTIPICKABLE") ? 2 : 1))
                    next = i;
            }
        if (next < 0)
            break;
        const std::string id = shop.list.items[next].id;
        // The shelf dragged until the item lies whole on it.
        UIComp *ul = shop.GetComp("ClipUL"), *br = shop.GetComp("ClipBR"), *start = shop.GetComp("ItemsStart");
        ASSERT_TRUE(ul && br && start);
        const float half = 42.0f * (start->dynamic_scale > 0.0f ? start->dynamic_scale : 1.0f);
        const float x0 = ul->GetStaticPos().x, x1 = br->GetStaticPos().x;
        for (int drag = 0; drag < 20; drag++) {
            const ShopItem &item = shop.list.items[next];
            if (item.x - half >= x0 && item.x + half <= x1)
                break;
            // Towards the middle of the shelf, a quarter of its width at most.
            const float mid = 0.5f * (x0 + x1), quarter = 0.25f * (x1 - x0);
            const float by = std::max(-quarter, std::min(quarter, mid - item.x));
            ASSERT_NO_FATAL_FAILURE(Drag(mid - 0.5f * by, mid + 0.5f * by, item.y));
            SettleQuickly(40);
        }
        const std::vector<layouttest::Drawn> drawn = Look("Shop prices", false, {}, false);
        const ShopItem &item = shop.list.items[next];
        ASSERT_TRUE(item.x - half >= x0 && item.x + half <= x1) << id << " not brought onto the shelf";
        const long shown = DrawnPrice(drawn, shop, item);
        ASSERT_NO_FATAL_FAILURE(Tap(item.x, item.y));
        ASSERT_NE(shop.selected, nullptr) << id;
        const int32_t before = game.money;
        bought[id]++;
        UIComp *buy = shop.GetComp("Buy");
        ASSERT_TRUE(buy && buy->visible) << id;
        ASSERT_NO_FATAL_FAILURE(Tap(buy->GetCenterPos().x, buy->GetCenterPos().y));
        SettleQuickly(30);
        std::ostringstream at;
        at << id << " (bought " << bought[id] << (bought[id] == 1 ? " time" : " times") << ")";
        if (shown < 0)
            faults.push_back(at.str() + ": no price drawn under it");
        else if ((long)before - (long)game.money != shown)
            faults.push_back(at.str() + ": drawn at $" + std::to_string(shown) + ", charged $" +
                             std::to_string((long)before - (long)game.money));
    }
    for (int i = 0; i < catalogue->GetSize(); i++) {
        DMNode *node = catalogue->GetNode(i);
        if (node->GetValue("price") && !bought.count(node->id))
            faults.push_back(std::string(node->id) + ": priced in the catalogue, never offered on the shelf");
    }
    std::string all;
    for (const std::string &f : faults)
        all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " items off the price drawn for them:" << all;
}
INSTANTIATE_TEST_SUITE_P(Display, ShopPrices, ::testing::Values(layouttest::DisplaySize{1024, 768}),
                         layouttest::DisplayName);

namespace {

// The reinforcement choice whose shipped script does not compile (at its own size, so the
// list of sizes agrees), asked for over the battle as a power-up does.
class RefusedPickInBattle : public BattleLayout {};

}  // namespace

TEST_P(RefusedPickInBattle, TheTrooperComesAndTheBattleGoesOnAfterOneNotice)
{
    ASSERT_NE(Find("PopupOk"), nullptr);  // the notice, preloaded as the start does
    sman.all_screens_preloaded.store(true);  // as the loading screen leaves them
    ASSERT_NO_FATAL_FAILURE(EnterBattle("CHAPTER1:MISSION1_1"));
    ASSERT_NO_FATAL_FAILURE(LoseATrooper());
    ASSERT_LT(game.living_troopers, game.squad_size);

    const std::string file = "app/native/ui/pick-reinforcement.lua";
    const size_t size = testsupport::ReadAll(file).size();
    std::string text = "CreateComp (\"Button\", \"Minigun\"\nthis is no Lua\n";
    ASSERT_GT(size, text.size() + 2);
    text += "--" + std::string(size - text.size() - 3, 'x') + "\n";
    apptest::WriteFile("ui/pick-reinforcement.lua", text);
    Screen *pick = Find("PickReinforcement");
    ASSERT_NE(pick, nullptr);
    pick->FreeUI();
    pick->preloaded.store(false);
    ASSERT_TRUE(sman.PreloadScreen(pick));
    ASSERT_FALSE(pick->ui->broken.empty());

    const int living = game.living_troopers;
    const std::string said = "Telling the player: The screen 'Reinforcements' cannot be shown";
    const int told = apptest::CountLogged(said);
    sman.PushScreen("PickReinforcement", 0);  // as the reinforcements power-up does
    // The fixture's frames leave the notice to the game's frame step: taken here as it does.
    for (int i = 0; i < 100 && !(TopIs("PopupOk") && sman.PeekScreen(0)->trans_phase >= 1.0f); i++) {
        OVI_Frame(50);
        ShowFailedSaveNotice();
    }
    ASSERT_TRUE(TopIs("PopupOk")) << "the player is told";
    EXPECT_FALSE(sman.IsScreenInStack(pick));
    EXPECT_EQ(living + 1, game.living_troopers) << "the trooper the player was owed came";
    Look("Battle, the reinforcement choice refused", false);
    UIComp *ok = sman.PeekScreen(0)->GetComp("Ok");
    ASSERT_NE(ok, nullptr);
    const vec2_t at = ok->GetCenterPos();
    ASSERT_NO_FATAL_FAILURE(Tap(at.x, at.y));
    for (int i = 0; i < 100 && !(TopIs("Game") && screen_game.trans_phase >= 1.0f); i++)
        OVI_Frame(50);
    ASSERT_TRUE(TopIs("Game")) << "back in the battle";
    EXPECT_FALSE(screen_game.leaving);
    // The battle goes on, and nothing tells the player again (a notice raised would be
    // said in the log, whatever Play takes off the top).
    for (int i = 0; i < 20; i++) {
        Play(0.05f);  // the first mission's tips taken as read
        ShowFailedSaveNotice();
    }
    EXPECT_TRUE(TopIs("Game"));
    EXPECT_EQ(told + 1, apptest::CountLogged(said));
    EXPECT_EQ(living + 1, game.living_troopers);
}
INSTANTIATE_TEST_SUITE_P(Display, RefusedPickInBattle, ::testing::Values(layouttest::DisplaySize{1024, 768}),
                         layouttest::DisplayName);
