// The battle screen "Game", entered through the loader transition with a fixture
// mission: the battle step, the freeze under an overlay, a tip kept off the picture while
// the shop covers the battle, the music stop, the screen shake, Escape and the pause
// buttons, the developer cheats, and a battle played for some seconds with injected input
// and a screenshot to look at.
#include "tests/support/headless_engine.h"
#include "tests/support/draw_recorder.h"
#include "tests/game/screens/battle_screens_fixture.h"

#include "app/services/prog.h"
#include "app/services/random.h"
#include "app/ui/screen-manager.h"
#include "game/controls.h"
#include "game/entities/entity.h"
#include "game/entities/move-path.h"
#include "game/entities/powerups.h"
#include "game/entities/stock.h"
#include "game/gamestate.h"
#include "game/scape.h"
#include "game/screens/battle-screen.h"
#include "game/screens/loader-transition.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "tests/app/ui/widget_fixture.h"
#include "tests/game/battle_driver.h"

#include "ovrecords.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using screentest::BattleScreensTest;
using screentest::music;

// Transforms pushed, recorded before the engine's own call.
std::vector<nTransform> pushed;
// Holds the engine's own OV_PushTransform; ShakeBounds saves it here before installing RecordPush,
// and RecordPush forwards every call to it so the frame is still drawn as usual.
void (*engine_push)(nTransform *) = nullptr;
void RecordPush(nTransform *t)
{
    // A null transform is recorded as the identity matrix, so each push adds exactly one entry and
    // pushed.size() counts every push of the frame.
    pushed.push_back(t ? *t : nTransform{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}});
    engine_push(t);
}

// Value returned by Scripted, which tests install with AppSetRandomSource so that each random draw
// is chosen; ShakeBounds uses 32767 and 0 as the two ends, and the power-up test counts down from
// 32767.
int scripted_value = 0;
int Scripted()
{
    return scripted_value;
}

// Battle fixture on a 1024x768 screen; its helpers enter a mission through the real ENTER_BATTLE
// message, or talk to the battle screen object directly, without the screen manager.
class BattleScreen : public BattleScreensTest {
protected:
    void SetUp() override
    {
        BattleScreensTest::SetUp();
        StartScreens(1024, 768);
    }
    // The real road into a battle of the fixture mission without a picture.
    void EnterBattle(const char *value = "CHAPTER2:MISSION2_4")
    {
        // Returns only once "Game" is on top and its entry transition has reached phase 1.
        // Clearing music afterwards drops the calls made by the loader and the entry, so tests see
        // only later ones.
        SendAndSwitch("ENTER_BATTLE", value);
        ASSERT_TRUE(FramesUntil([this] { return OnTop("Game") && battle->trans_phase >= 1.0f; }));
        music.clear();
    }
    ov_event_t KeyEvent(int key)
    {
        // Zeroed first, so every field other than type and key is 0.
        ov_event_t e = {};
        e.type = OV_EVENT_KEY_DOWN;
        e.key = key;
        return e;
    }
    int Press(int key)
    {
        ov_event_t e = KeyEvent(key);
        // Bypasses the screen manager. The return value is the screen's handled flag: the cheat
        // keys give 0 and Escape gives 1 in these tests.
        return battle->ProcessEvent(&e);
    }
    UIComp *Comp(const char *name) { return battle->GetComp(name); }
    // Counts entities that have a type, are alive and are in friend group 1, the group these tests
    // treat as the enemy wave.
    int LivingAliens()
    {
        int n = 0;
        for (int k = 0; k < world->stock->num_entities; k++) {
            Entity *e = &world->stock->entities[k];
            n += e->type && e->IsAlive() && e->friend_group == 1;
        }
        return n;
    }
};

// Each case sets the artillery and tutorial flags, runs one Update and reads how far the
// millisecond game clock moved. For example, 0.5 s is capped to 0.2 s, giving 200 ms; artillery
// aiming turns 0.5 s into 0.01 s, giving 10 ms; a shown tutorial restores the full 200 ms. The
// Pause button is hidden only while aiming without a tutorial.
TEST_F(BattleScreen, StepTable)
{
    EnterBattle();
    Frames(3);
    struct Case {
        const char *what;
        float dt;
        bool artillery;
        bool tutorial;
        uint32_t clock_ms;
    };
    const Case cases[] = {
        {"a slow frame is capped", 0.5f, false, false, 200},
        {"a short frame passes", 0.05f, false, false, 50},
        {"artillery targeting slows the battle", 0.5f, true, false, 10},
        {"a tutorial lifts the slow-down", 0.5f, true, true, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        game.artillery_aiming = c.artillery;
        game.tutorial_shown = c.tutorial;
        // Kept at 0 so the shown tutorial does not freeze the clock; the next test shows that a
        // pausing tutorial does.
        game.tutorial_pauses = 0;
        uint32_t before = game.game_clock;
        battle->Update(c.dt);
        // The 1 ms tolerance allows for rounding when seconds are turned into milliseconds.
        EXPECT_NEAR((double)c.clock_ms, (double)(game.game_clock - before), 1.0);
        EXPECT_EQ(!(c.artillery && !c.tutorial), Comp("Pause")->visible);
    }
    game.artillery_aiming = 0;
    game.tutorial_shown = 0;
    // BattleStep is static, so it is checked here without a frame; 0.5 s is capped to 0.2 s.
    EXPECT_FLOAT_EQ(0.2f, ScreenGame::BattleStep(0.5f));
    // The lambda clears artillery_aiming again, so the flag does not leak into later code.
    EXPECT_FLOAT_EQ(0.01f, [] {
        game.artillery_aiming = 1;
        float s = ScreenGame::BattleStep(0.5f);
        game.artillery_aiming = 0;
        return s;
    }());
}

// A pausing tutorial stops the game clock and the trooper's age, while its own tutorial_time still
// advances by the capped step: Update(0.5) adds 0.2 s.
TEST_F(BattleScreen, APausingTutorialFreezesWorldAndGameStateOnly)
{
    // Written before EnterBattle so the battle loads this tutorial text.
    apptest::WriteFile("texts.xml", gametest::XmlArray("tutorial", "<node id=\"HOLD\" text=\"Hold on.\" "
                                                                   "flags=\"TUTORIAL_PAUSES\"/>"));
    EnterBattle();
    Frames(3);
    game.SetTutorial("HOLD");
    ASSERT_TRUE(game.tutorial_shown && game.tutorial_pauses);
    Entity *trooper = game.troopers.Count() > 0 ? game.troopers[0] : nullptr;
    // On failure, prints the top screen's name and the starting_troopers_placed value, to show why
    // no trooper exists.
    ASSERT_NE(nullptr, trooper) << sman.PeekScreen(0)->name << " " << (int)game.starting_troopers_placed;
    float age = trooper->age;
    uint32_t clock = game.game_clock;
    float tutorial_time = game.tutorial_time;
    battle->Update(0.5f);
    EXPECT_EQ(clock, game.game_clock);
    EXPECT_FLOAT_EQ(age, trooper->age);
    EXPECT_NEAR(tutorial_time + 0.2f, game.tutorial_time, 1e-5);
    // A tutorial that does not pause lets the world run on.
    game.tutorial_pauses = 0;
    // With the pause lifted, the same 0.5 s step is capped to 0.2 s, so the age gains 0.2 and the
    // clock gains 200 ms.
    battle->Update(0.5f);
    EXPECT_NEAR(age + 0.2f, trooper->age, 1e-5);
    EXPECT_EQ(clock + 200, game.game_clock);
}

TEST_F(BattleScreen, FrozenUnderThePauseMenu)
{
    EnterBattle();
    Frames(3);
    sman.PushScreen("PauseMenu", 0);
    // Two frames let the pushed menu settle before the clock and music timer are read as the
    // baseline.
    Frames(2);
    uint32_t clock = game.game_clock;
    float timer = battle->music_timer;
    Frames(60);
    EXPECT_EQ(clock, game.game_clock);
    EXPECT_EQ(timer, battle->music_timer);
    // After the pop, the battle must be on top again; ten more frames must then move the clock.
    sman.PopScreen("PauseMenu");
    ASSERT_TRUE(FramesUntil([this] { return OnTop("Game"); }));
    Frames(10);
    EXPECT_GT(game.game_clock, clock);
}

// A tip is seen over the open battle only. One that comes up in the frame whose tap on
// the bunker opens the shop, one already on screen then, and one asked for while the shop
// is open are not drawn while the shop covers the battle, nor told shown; once the shop
// has closed each comes up, faded in, drawn whole and told shown.
TEST_F(BattleScreen, ATipDueWhileTheShopIsOpenComesUpOnceItCloses)
{
    // All three tips have empty flags, so none of them pauses the battle, and the shop is the only
    // thing holding them back.
    apptest::WriteFile("texts.xml",
                       gametest::XmlArray("tutorial", "<node id=\"AS_IT_OPENS\" text=\"Up as the shop opens.\" flags=\"\"/>\n"
                                                      "<node id=\"ALREADY_UP\" text=\"Up before the shop.\" flags=\"\"/>\n"
                                                      "<node id=\"WHILE_OPEN\" text=\"Asked in the shop.\" flags=\"\"/>"));
    // The feature tag is set before entry; the test then requires money_enabled.
    profile.AddTag("features", "POWERUP_MONEY");
    // The bunker drawn, so that a tap on it opens the shop.
    widgettest::WritePng("art/bunker.png", 96, 80, [](int, int) { return widgettest::Rgba{120, 120, 110, 255}; });
    std::string types = battletest::kBattleTypes;
    const std::string plain = "ai=\"BaseBunker\"/>";
    // Adds a bitmap to the first BaseBunker entry of the shared types, so that a tap at the
    // bunker's position lands on something drawn.
    types.replace(types.find(plain), plain.size(), "ai=\"BaseBunker\" bm_move=\"art/bunker.png\"/>");
    WriteEntities(types);
    EnterBattle();
    Frames(3);
    ASSERT_TRUE(game.money_enabled);
    ASSERT_NE(game.base, nullptr);
    // Keeps the base alive through the many frames each case runs.
    game.invulnerable = 1;
    const int bunker_x = (int)game.base->pos.x, bunker_y = (int)game.base->pos.y;
    // The tip's text as one frame draws it: its most opaque glyph (0 when not drawn).
    auto drawn_alpha = [this](const char *text) {
        enginetest::DrawRecorder rec;
        Frames(1);
        float alpha = 0.0f;
        for (const enginetest::DrawnPiece &p : rec.Take())
            if (p.kind == enginetest::DrawnPiece::TEXT && p.label == text)
                alpha = std::max(alpha, p.max_alpha);
        return alpha;
    };
    enum When { AS_IT_OPENS, ALREADY_UP, WHILE_OPEN };
    const struct {
        const char *tip, *text;
        When when;
    } cases[] = {
        {"AS_IT_OPENS", "Up as the shop opens.", AS_IT_OPENS},
        {"ALREADY_UP", "Up before the shop.", ALREADY_UP},
        {"WHILE_OPEN", "Asked in the shop.", WHILE_OPEN},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tip);
        const std::string told = std::string("Tutorial '") + c.tip + "' shown.";
        // ALREADY_UP must be logged as shown and drawn fully opaque before the tap, unlike the
        // other two cases.
        if (c.when == ALREADY_UP) {
            game.SetTutorial(c.tip);
            ASSERT_TRUE(FramesUntil([&] { return enginetest::CountLogLines(told) == 1; }));
            ASSERT_GT(drawn_alpha(c.text), 0.9f);
        } else if (c.when == AS_IT_OPENS) {
            game.SetTutorial(c.tip);  // the next frame's update brings it up, then takes the tap
        }
        ASSERT_NO_FATAL_FAILURE(Tap(bunker_x, bunker_y));
        ASSERT_TRUE(Stacked("Shop"));
        if (c.when == WHILE_OPEN)
            game.SetTutorial(c.tip);
        // The count taken here lets the check after the 40 frames under the shop prove that
        // nothing new was logged while it was open.
        const int told_before = enginetest::CountLogLines(told);
        for (int i = 0; i < 40; i++)
            ASSERT_EQ(0.0f, drawn_alpha(c.text)) << "frame " << i << " under the shop";
        EXPECT_EQ(told_before, enginetest::CountLogLines(told));
        float top = 0.0f, bottom = 0.0f;
        // While the shop covers the battle, no tutorial box is reported.
        EXPECT_FALSE(game.GetTutorialBox(&top, &bottom));

        sman.PopScreen("Shop");
        // Waits for a new "shown" log line after the pop; an alpha above 0.9 then means the tip
        // has faded in fully.
        ASSERT_TRUE(FramesUntil([&] { return enginetest::CountLogLines(told) > told_before; }));
        EXPECT_FALSE(Stacked("Shop"));
        EXPECT_GT(drawn_alpha(c.text), 0.9f);
        EXPECT_TRUE(game.GetTutorialBox(&top, &bottom));
        // Completing the tip and waiting until tutorial_name is null starts the next case with no
        // tip up.
        game.SetTutorialCompleted(c.tip);
        ASSERT_TRUE(FramesUntil([] { return game.tutorial_name == nullptr; }));
    }
}

TEST_F(BattleScreen, MusicStopsThreeSecondsAfterEntry)
{
    EnterBattle();
    // Calling Enter again resets music_timer to 0, as TouchesGoToTheControlsAndTapTheWaveTitle
    // checks, so the count starts from this point.
    battle->Enter();
    music.clear();
    for (int i = 0; i < 30; i++)
        battle->Update(0.1f);
    EXPECT_TRUE(music.empty());  // 3.0 s is not yet past 3.0
    battle->Update(0.1f);
    battle->Update(0.1f);
    // The 31st and 32nd updates pass 3.0 s, producing a single Stop call.
    EXPECT_EQ(std::vector<std::string>{"Stop 4.0"}, music);
    for (int i = 0; i < 20; i++)
        battle->Update(0.1f);
    // Twenty more updates add no call; the stop is issued once and music_stopped stays set.
    EXPECT_EQ(1u, music.size());
    EXPECT_TRUE(battle->music_stopped);
}

TEST_F(BattleScreen, ShakeBounds)
{
    EnterBattle();
    // Saves the engine's push before replacing it; RecordPush needs the saved pointer to forward
    // each call.
    engine_push = ov->OV_PushTransform;
    ov->OV_PushTransform = RecordPush;
    AppSetRandomSource(Scripted);
    struct Case {
        const char *what;
        float shake;
        int random;
        float dt;
        bool pushed;
        // Worked numbers: shake 0.5 with random 32767 gives offset -1. Shake 3.0 is clamped to 1
        // and gives -2, double that. Random 0 gives offset 0 but still pushes, and dt 0 pushes
        // nothing.
        float offset;  // ox = oy
    };
    const Case cases[] = {
        {"none", 0.0f, 32767, 0.016f, false, 0.0f},
        {"half at the far end", 0.5f, 32767, 0.016f, true, -1.0f},
        {"half at rest", 0.5f, 0, 0.016f, true, 0.0f},
        {"clamped to one", 3.0f, 32767, 0.016f, true, -2.0f},
        {"no time, no shake", 0.5f, 32767, 0.0f, false, 0.0f},
    };
    const float vw = (float)sman.virtual_width, vh = (float)sman.virtual_height;
    // The first case has no shake, so its push count becomes the count every other frame is
    // compared with.
    int baseline = -1;  // pushes of a frame without shake (the first case)
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        scripted_value = c.random;
        // Set after the frame's update, which lets the shake run down.
        apptest::draw = [this, &c](float) {
            world->shake_time = c.shake;
            // Cleared inside the draw hook so that only this Draw's pushes are counted.
            pushed.clear();
            battle->Draw(c.dt);
        };
        DrawFrame();
        ASSERT_FALSE(pushed.empty());
        // The shake is one push more than a still frame makes, and the first.
        if (baseline < 0)
            baseline = (int)pushed.size();
        const nTransform &t = pushed[0];
        // A shaking frame must make exactly one push more than the still frame.
        EXPECT_EQ(c.pushed, (int)pushed.size() == baseline + 1);
        if (c.pushed) {
            // The scale grows with the size of the offset. At offset -2, k = 1 + 2 * 0.01 * 2 =
            // 1.04, and the shift is -0.02 of the virtual width and height.
            float k = 1.0f + 2.0f * 0.01f * fabsf(c.offset);
            EXPECT_FLOAT_EQ(k, t.m[0]);
            EXPECT_FLOAT_EQ(k, t.m[5]);
            EXPECT_FLOAT_EQ(vw * c.offset * 0.01f, t.m[3]);
            EXPECT_FLOAT_EQ(vh * c.offset * 0.01f, t.m[7]);
        }
    }
    // Not the top screen: no shake.
    sman.PushScreen("PauseMenu", 0);
    scripted_value = 32767;
    apptest::draw = [this](float) {
        world->shake_time = 0.5f;
        pushed.clear();
        battle->Draw(0.016f);
    };
    DrawFrame();
    EXPECT_EQ(baseline, (int)pushed.size());
    // Clears the draw hook so later frames no longer force a shake or a direct Draw.
    apptest::draw = nullptr;
}

TEST_F(BattleScreen, EscapeOpensThePauseMenuInEveryMode)
{
    // Runs both modes so that Escape opening the pause menu is not tied to developer mode.
    for (int developer : {0, 1}) {
        SCOPED_TRACE(developer);
        prog.parms.developer_mode = (uint8_t)developer;
        EnterBattle();
        Key(ovdev::KEYCODE_ESCAPE);
        EXPECT_TRUE(OnTop("PauseMenu"));
        sman.PopScreen("PauseMenu");
        // Two frames after the pop let the battle return to the top before the next EnterBattle.
        Frames(2);
    }
    // Sent straight to the screen, Escape reports itself handled.
    EXPECT_EQ(1, Press(OV_KEY_ESCAPE));
}

TEST_F(BattleScreen, CheatsOnlyInDeveloperMode)
{
    EnterBattle();
    struct Case {
        int key;
        const char *what;
    };
    // Each cheat's expected result equals developer (0 or 1): W sets artillery_aiming, G sets
    // invulnerable, C sets all_waves_done, CheatMoney adds 10000 money and L ends the game as
    // lost.
    for (int developer : {0, 1}) {
        SCOPED_TRACE(developer);
        prog.parms.developer_mode = (uint8_t)developer;
        game.artillery_aiming = 0;
        game.invulnerable = 0;
        game.all_waves_done = 0;
        uitest::calls.clear();
        EXPECT_EQ(0, Press('W'));
        EXPECT_EQ(developer, game.artillery_aiming);
        // Cleared at once, because clicks are ignored while artillery aims and CheatMoney is a
        // click.
        game.artillery_aiming = 0;
        EXPECT_EQ(0, Press('G'));
        EXPECT_EQ(developer, game.invulnerable);
        EXPECT_EQ(0, Press('C'));
        EXPECT_EQ(developer, game.all_waves_done);
        game.all_waves_done = 0;
        int money = game.money;
        battle->ProcessUICompClick(Comp("CheatMoney"), 0);
        EXPECT_EQ(money + developer * 10000, game.money);
        EXPECT_EQ(0, Press('L'));
        // uitest::calls records the GameOver message, which must appear exactly once, only in
        // developer mode.
        EXPECT_EQ(developer ? 1u : 0u, uitest::CallsOf("GameOver:Message Game EndCondition GameLost").size());
        EXPECT_EQ(developer != 0, Stacked("GameOver"));
        if (developer)
            sman.PopScreen("GameOver");
    }
    // 'C' wins only LEVEL missions.
    game.parms.game_mode = GAME_MODE_SURVIVAL;
    Press('C');
    EXPECT_EQ(0, game.all_waves_done);
}

// The developer's 'C' wins the level mission under way: the won screen follows as after
// the last wave, and the next battle starts without the mark.
TEST_F(BattleScreen, DeveloperKeyWinsTheLevel)
{
    prog.parms.developer_mode = 1;
    EnterBattle();
    ASSERT_EQ(GAME_MODE_LEVEL, game.parms.game_mode);
    EXPECT_EQ(0, game.won);
    // Even with a tutorial up that holds the battle.
    static char moving[] = "MOVING";
    game.tutorial_name = moving;
    game.tutorial_shown = 1;
    game.tutorial_pauses = 1;
    game.tutorial_pauses_waves = 1;
    EXPECT_EQ(0, Press('C'));
    // The pausing tutorial is dismissed by the key, so it cannot hold the won sequence.
    EXPECT_EQ(0, game.tutorial_shown);
    // Achievement popups come first; each is closed as its "Continue" does.
    EXPECT_TRUE(FramesUntil(
        [this] {
            if (OnTop("AchievementUnlocked"))
                sman.PopScreen("AchievementUnlocked");
            return Stacked("LevelWon");
        },
        600));
    EXPECT_EQ(1, game.won);
    sman.PopScreen("LevelWon");
    prog.parms.developer_mode = 0;
    // A fresh entry after popping every screen must start with all_waves_done and won back at 0.
    sman.PopAllScreens();
    EnterBattle();
    EXPECT_EQ(0, game.all_waves_done);
    EXPECT_EQ(0, game.won);
}

TEST_F(BattleScreen, CheatJDrawsFromTheLoadedPowerUpTable)
{
    // A Powerup entity type is appended to the shared types so the J cheat has something to spawn.
    WriteEntities(std::string(battletest::kBattleTypes) +
                  "<node id=\"Powerup\" type=\"Powerup\" flags=\"POWERUP\" friend_group=\"PLAYERS\" radius=\"12\""
                  " scale=\"1\" hit_points=\"1\"/>\n");
    std::string nodes;
    for (int i = 0; i < 20; i++)
        nodes += "<node id=\"P" + std::to_string(i) + "\" desc=\"power " + std::to_string(i) + "\"/>\n";
    WritePowerups(nodes);
    EnterBattle();
    // The table holds the first 16 rows; the draw covers exactly those.
    const int loaded = Powerup::num_powerups;
    // Twenty rows are written, but only 16 are loaded.
    ASSERT_EQ(16, loaded);
    prog.parms.developer_mode = 1;
    EntityType *type = world->stock->GetEntityType("Powerup");
    ASSERT_NE(nullptr, type);
    AppSetRandomSource(Scripted);
    std::vector<bool> drawn(loaded, false);
    for (int i = 0; i < 20; i++) {
        // Worked numbers: 32767 leaves remainder 15 by 16 and 32752 leaves 0, so the first sixteen
        // draws cover 15 down to 0, and 32751 to 32748 repeat 15 to 12.
        scripted_value = 32767 - i;  // every remainder of 16, and some twice
        // The existing power-up entities are listed, so that the new one is the single entity of
        // this type not in the list.
        std::vector<Entity *> before;
        for (int k = 0; k < world->stock->num_entities; k++)
            if (world->stock->entities[k].type == type)
                before.push_back(&world->stock->entities[k]);
        Press('J');
        ASSERT_EQ(before.size() + 1, (size_t)world->GetNumberOfEntitiesOfType(type));
        Entity *last = nullptr;
        for (int k = 0; k < world->stock->num_entities; k++) {
            Entity *e = &world->stock->entities[k];
            if (e->type == type && std::find(before.begin(), before.end(), e) == before.end())
                last = e;
        }
        ASSERT_NE(nullptr, last);
        EXPECT_TRUE(last->powerup_active);
        // The row chosen is found from the pointer's distance into the Powerup::powerups table.
        ptrdiff_t index = last->powerup - Powerup::powerups;
        ASSERT_GE(index, 0);
        ASSERT_LT(index, loaded);
        drawn[index] = true;
    }
    for (int i = 0; i < loaded; i++)
        EXPECT_TRUE(drawn[i]) << i;
    // Restores the default random source before the frames that follow.
    AppSetRandomSource(nullptr);
    Frames(10);

    // An empty table: nothing comes.
    Powerup::ClearPowerups();
    int before = world->GetNumberOfEntitiesOfType(type);
    Press('J');
    EXPECT_EQ(before, world->GetNumberOfEntitiesOfType(type));
}

TEST_F(BattleScreen, ClicksOnThePauseButtons)
{
    EnterBattle();
    // The tactical pause, refused while a tip that holds the battle shows (the tap is
    // the tip's); a tip that does not hold it (the one of the frozen battle) leaves the
    // play button working.
    battle->ProcessUICompClick(Comp("PauseTime"), 0);
    EXPECT_EQ(1, game.paused);
    game.tutorial_shown = 1;
    game.tutorial_pauses = 1;
    battle->ProcessUICompClick(Comp("PauseTime"), 0);
    EXPECT_EQ(1, game.paused);
    game.tutorial_pauses = 0;
    battle->ProcessUICompClick(Comp("PauseTime"), 0);
    EXPECT_EQ(0, game.paused);
    game.tutorial_shown = 0;
    battle->ProcessUICompClick(Comp("PauseTime"), 0);
    EXPECT_EQ(1, game.paused);
    battle->ProcessUICompClick(Comp("PauseTime"), 0);
    EXPECT_EQ(0, game.paused);
    // Clicks are ignored while artillery waits for its target.
    game.artillery_aiming = 1;
    battle->ProcessUICompClick(Comp("Pause"), 0);
    EXPECT_FALSE(Stacked("PauseMenu"));
    game.artillery_aiming = 0;
    // ProcessUICompClick reports true once the click is acted on and the pause menu is stacked.
    EXPECT_TRUE(battle->ProcessUICompClick(Comp("Pause"), 0));
    EXPECT_TRUE(Stacked("PauseMenu"));
}

TEST_F(BattleScreen, TouchesGoToTheControlsAndTapTheWaveTitle)
{
    EnterBattle();
    game.wave_title_timer = 0.5f;
    game.wave_title_tapped = 0;
    ov_event_t e = {};
    e.type = OV_EVENT_BUTTON_DOWN;
    e.x = 500;
    e.y = 500;
    // A button-down returns 0, so the touch goes on to the controls. At wave_title_timer 0.5 it
    // counts as a tap on the wave title; at 0.3 it does not.
    EXPECT_EQ(0, battle->ProcessEvent(&e));
    EXPECT_EQ(1, game.wave_title_tapped);
    game.wave_title_timer = 0.3f;
    game.wave_title_tapped = 0;
    battle->ProcessEvent(&e);
    EXPECT_EQ(0, game.wave_title_tapped);

    // Entering resets the controls.
    controls.touch_pressed[0] = 1;
    // Enter clears the pressed touch and resets music_timer to 0.
    battle->Enter();
    EXPECT_EQ(0, controls.touch_pressed[0]);
    EXPECT_EQ(0.0f, battle->music_timer);
}

// A disc of the colour on a transparent square of side n.
void WriteDisc(const std::string &name, int n, widgettest::Rgba colour)
{
    widgettest::WritePng(name, n, n, [n, colour](int x, int y) {
        // Each pixel is measured from its centre. For example, with n = 20, pixel (0,10) has dx =
        // -9.5 and dy = 0.5, giving 90.5 <= 100, so it is coloured; corner pixel (0,0) gives 180.5
        // and stays transparent.
        float dx = (float)x + 0.5f - (float)n / 2.0f, dy = (float)y + 0.5f - (float)n / 2.0f;
        return dx * dx + dy * dy <= (float)(n * n) / 4.0f ? colour : widgettest::Rgba{0, 0, 0, 0};
    });
}

void SaveShot(const widgettest::Frame &f, const std::string &name)
{
    // EXPECT rather than ASSERT, so a failed save marks the test failed but lets the battle checks
    // run on.
    EXPECT_TRUE(widgettest::SavePng(f, enginetest::ShotPath("battle-screens", name)));
}

TEST_F(BattleScreen, AHeadlessBattleThroughTheLoader)
{
    // The run's seed, printed so that a failing run can be repeated (ORVEX_BATTLE_SEED).
    const char *given = getenv("ORVEX_BATTLE_SEED");
    // An empty or unset variable falls back to the current time; printing the seed lets a failing
    // run be repeated by setting it.
    const uint32_t seed = given && *given ? (uint32_t)strtoul(given, nullptr, 10) : (uint32_t)time(nullptr);
    printf("battle seed %u\n", seed);
    ScreenLoaderTransition::FixSeed(seed);

    widgettest::InstallFonts();
    WriteDisc("art/trooper.png", 20, widgettest::Rgba{60, 210, 255, 255});
    WriteDisc("art/alien.png", 24, widgettest::Rgba{230, 40, 200, 255});
    WriteDisc("art/bunker.png", 80, widgettest::Rgba{120, 120, 120, 255});
    widgettest::WritePng("art/ground.png", 1024, 768, [](int x, int y) {
        return ((x / 32 + y / 32) % 2) ? widgettest::Rgba{70, 90, 50, 255} : widgettest::Rgba{80, 100, 55, 255};
    });
    widgettest::WritePng("pics/ridge.png", 64, 64, [](int, int) { return widgettest::Rgba{200, 180, 40, 255}; });
    WriteWeapons("<node id=\"Rifle\" reload_time=\"0.5\" projectile_range=\"300\" damage=\"20\"/>\n");
    WriteEntities(
        "<node id=\"Trooper\" flags=\"NORMAL MOVABLE\" friend_group=\"PLAYERS\" radius=\"10\" scale=\"1\""
        " hit_points=\"100\" weapon=\"Rifle\" bm_move=\"art/trooper.png\" ai=\"Trooper\" top_speed=\"80\"/>\n"
        "<node id=\"Alien\" flags=\"NORMAL MOVABLE\" friend_group=\"ENEMIES\" radius=\"12\" scale=\"1\""
        " hit_points=\"50\" points_worth=\"10\" bm_move=\"art/alien.png\" ai=\"Seeker\" top_speed=\"40\"/>\n"
        "<node id=\"BaseBunker\" type=\"Structure\" flags=\"NORMAL BLOCKS_MOVEMENT\" friend_group=\"PLAYERS\""
        " radius=\"40\" scale=\"1\" hit_points=\"1000\" ai=\"BaseBunker\" bm_move=\"art/bunker.png\"/>\n");
    // The level places the bunker at (900,384), starts two troopers and spawns four aliens at 0.1
    // and 0.5 of the field.
    apptest::WriteFile(
        "levels/ridge.xml",
        battletest::LevelXml(
            battletest::Array("environment", "<node id=\"background\" value=\"art/ground.png\"/>\n"
                                             "<node id=\"bunker\" x=\"900\" y=\"384\"/>") +
            battletest::Array("starting_troopers", "<node type=\"Trooper\"/>\n<node type=\"Trooper\"/>") +
            battletest::Array("waves", "<node type=\"WAVE_START\" text=\"First wave\"/>\n"
                                       "<node type=\"SPAWN\" spawn_type=\"Alien\" num=\"4\" pos_x=\"0.1\" "
                                       "pos_y=\"0.5\"/>")));

    SendAndSwitch("ENTER_BATTLE", "CHAPTER2:MISSION2_3");
    // The loader's picture is captured while it waits for a tap, before the tap leads into the
    // battle.
    ASSERT_TRUE(FramesUntil([this] { return loader->waiting_for_tap; }));
    DrawFrame();
    SaveShot(widgettest::ReadFrame(), "loader-picture.png");
    EXPECT_EQ("Tap to enter the battlefield", Text("text"));
    Tap(512, 384);
    ASSERT_TRUE(FramesUntil([this] { return OnTop("Game") && battle->trans_phase >= 1.0f; }));
    EXPECT_STREQ("MISSION2_3", game.parms.mission_id);
    EXPECT_EQ(GAME_MODE_SURVIVAL, game.parms.game_mode);

    // Some seconds of battle; a trooper is dragged towards the enemies on the way.
    Frames(60, 33);
    ASSERT_GE(game.troopers.Count(), 1);
    Entity *trooper = game.troopers[0];
    vec2_t start = trooper->pos;
    namespace hl = ovdev::headless;
    // World positions are turned into screen pixels with the reference scale before a touch is
    // injected.
    int sx = (int)(start.x * sman.reference_scale_x), sy = (int)(start.y * sman.reference_scale_y);
    ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Down, 0, sx, sy));
    PumpFrame();
    // Ten moves of 25 px left and 5 px down, so the fifth is at (sx-125, sy+25); the Up ends 250
    // left and 50 down.
    for (int i = 1; i <= 10; i++) {
        ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Move, 0, sx - 25 * i, sy + 5 * i));
        PumpFrame();
    }
    ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Up, 0, sx - 250, sy + 50));
    PumpFrame();
    uint32_t clock = game.game_clock;
    Frames(120, 33);
    // The clock must gain more than 3000 ms over these 120 frames, showing that the battle kept
    // running.
    EXPECT_GT(game.game_clock, clock + 3000);
    // The drag reached the controls through the battle screen: the trooper walked its
    // route towards the lower left; the wave came and advances on the bunker.
    ASSERT_NE(nullptr, trooper->path);
    EXPECT_GT(trooper->path->length, 100.0f);
    EXPECT_LT(trooper->pos.x, start.x - 100.0f);
    EXPECT_GT(trooper->pos.y, start.y);
    EXPECT_GT(LivingAliens(), 0) << "the wave came";
    // front is the largest x among living group-1 entities. It must pass 0.1 * 1024 + 50 = 152.4,
    // 50 px beyond the spawn line.
    float front = 0.0f;
    for (int k = 0; k < world->stock->num_entities; k++) {
        Entity *e = &world->stock->entities[k];
        if (e->type && e->IsAlive() && e->friend_group == 1 && e->pos.x > front)
            front = e->pos.x;
    }
    EXPECT_GT(front, 0.1f * 1024.0f + 50.0f) << "the aliens advanced";
    DrawFrame();
    widgettest::Frame f = widgettest::ReadFrame();
    SaveShot(f, "battle.png");
    // The bunker's grey disc sits at its place on the ground.
    widgettest::Rgba bunker = f.At((int)(900 * sman.reference_scale_x), (int)(384 * sman.reference_scale_y));
    EXPECT_NEAR(120, bunker[0], 30);
    EXPECT_NEAR(120, bunker[2], 30);

    // Escape pauses it.
    Key(ovdev::KEYCODE_ESCAPE);
    EXPECT_TRUE(OnTop("PauseMenu"));
    // Under the pause menu the clock must not move for 30 frames.
    clock = game.game_clock;
    Frames(30, 33);
    EXPECT_EQ(clock, game.game_clock);
}

}  // namespace

namespace {

// Bitmaps passed to OV_ReleaseBitmap, in order; cleared before each case.
std::vector<ov_bitmap_t *> released;
void (*engine_release)(ov_bitmap_t *) = nullptr;
// Records the bitmap, then forwards to the engine's release saved in engine_release.
void RecordRelease(ov_bitmap_t *b)
{
    released.push_back(b);
    engine_release(b);
}

TEST_F(BattleScreen, TerrainIsRebuiltAfterTheDisplayLostIt)
{
    EnterBattle();
    engine_release = ov->OV_ReleaseBitmap;
    ov->OV_ReleaseBitmap = RecordRelease;
    // Set for the whole table and cleared at the end.
    sman.all_screens_preloaded.store(true);
    struct Case {
        const char *what;
        uint8_t requested;
        bool developer;
        // vw - 64 differs from the current width, so the terrain no longer matches it.
        int virtual_width;  // 0: as it is
        bool battle_stacked;
        bool rebuilt;
    };
    const int vw = sman.virtual_width;
    // A rebuild happens when a request comes while the battle is stacked, or in the developer's
    // resize mode when the width has changed. Either way the flag is cleared.
    const Case cases[] = {
        {"nothing asked", 0, false, 0, true, false},
        {"asked", 1, false, 0, true, true},
        {"asked without the battle", 1, false, 0, false, false},
        {"resized, not a developer", 0, false, vw - 64, true, false},
        {"the developer's size matches", 0, true, 0, true, false},
        {"resized for the developer", 0, true, vw - 64, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.battle_stacked) {
            // Popped with false so the battle object survives to be pushed back after the case.
            sman.PopScreen(battle, false);
            Frames(1);
            ASSERT_FALSE(Stacked("Game"));
        }
        prog.parms.developer_mode = c.developer;
        sman.virtual_resize_mode = c.developer;
        if (c.virtual_width)
            sman.virtual_width = c.virtual_width;
        released.clear();
        ov_bitmap_t *old = world->terrain;
        int generated = apptest::CountLogged("Generating terrain..");
        uint8_t flag = c.requested;
        RegenerateBattleTerrain(&flag);
        EXPECT_EQ(0, flag);
        // A rebuild means the old terrain was the only bitmap released and "Generating terrain.."
        // was logged once more.
        EXPECT_EQ(c.rebuilt, released.size() == 1 && released[0] == old)
            << "stacked " << Stacked("Game") << " terrain " << (old ? old->width : -1) << " virtual "
            << sman.virtual_width;
        EXPECT_EQ(c.rebuilt ? generated + 1 : generated, apptest::CountLogged("Generating terrain.."));
        ASSERT_NE(nullptr, world->terrain);
        if (c.rebuilt) {
            // A rebuilt terrain takes the current virtual width.
            EXPECT_EQ(sman.virtual_width, world->terrain->width);
        }
        // Width and resize mode are restored so each case starts from the same screen.
        sman.virtual_width = vw;
        sman.virtual_resize_mode = false;
        if (!c.battle_stacked) {
            sman.PushScreen(battle, 0);
            Frames(1);
        }
    }
    sman.all_screens_preloaded.store(false);
}

}  // namespace

namespace {

TEST_F(BattleScreen, CheatAPlacesAnAlienPetUnderThePointer)
{
    WriteEntities(std::string(battletest::kBattleTypes) +
                  "<node id=\"AlienPet\" flags=\"NORMAL MOVABLE\" friend_group=\"ENEMIES\" radius=\"10\""
                  " scale=\"1\" hit_points=\"30\"/>\n");
    EnterBattle();
    EntityType *type = world->stock->GetEntityType("AlienPet");
    ASSERT_NE(nullptr, type);
    // The pointer is set in screen pixels; the pet must land at world (300,200) after the scale is
    // undone.
    mpos = vec2_t{300.0f * sman.reference_scale_x, 200.0f * sman.reference_scale_y};
    prog.parms.developer_mode = 0;
    Press('A');
    EXPECT_EQ(0, world->GetNumberOfEntitiesOfType(type)) << "not a developer";
    prog.parms.developer_mode = 1;
    Press('A');
    Entity *pet = nullptr;
    // Query capacity is 1 with mask ~0; exactly one AlienPet must exist, from the developer's
    // press only.
    ASSERT_EQ(1, world->QueryEntitiesOfType(type, ~0, &pet, 1));
    EXPECT_NEAR(300.0f, pet->pos.x, 0.01f);
    EXPECT_NEAR(200.0f, pet->pos.y, 0.01f);
    // Both the facing and the aim angle start at -pi, to float precision.
    EXPECT_FLOAT_EQ(-3.1415927f, pet->angle);
    EXPECT_FLOAT_EQ(-3.1415927f, pet->aim_angle);
}

}  // namespace
