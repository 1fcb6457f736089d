// The battle's touch controls driven by touches and keys injected through the headless
// device: touch slots, selection and paths, primary targets, pick-ups, the bunker tap
// and its shop rule, the artillery aim, tutorial taps and the pause key.
#include "tests/game/controls_fixture.h"

#include "app/ui/screen-manager.h"
#include "app/ui/ui-comps.h"
#include "game/entities/entity.h"
#include "game/entities/move-path.h"
#include "game/entities/stock.h"
#include "game/entities/weapons.h"
#include "game/gamestate.h"
#include "game/obstacles.h"
#include "game/scape.h"
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using controlstest::ControlsTest;
using ovdev::headless::TouchPhase;

// Returns the first touch slot whose selection is e, or -1 when no slot holds it. The tests read
// -1 as "not selected".
int SlotHolding(Entity *e)
{
    for (int i = 0; i < CONTROLS_MAX_TOUCHES; i++)
        if (controls.GetSelectedEnt(i) == e)
            return i;
    return -1;
}

// Touch ids 0 to 7 take the slot with the same number. Ids 8, 9, -1 and 255 select nothing, yet
// the press still sets touch_active and the release clears it.
TEST_F(ControlsTest, TouchIndexesOutsideTheSlotsSelectNothing)
{
    StartBattle();
    Entity *trooper = Spawn("Trooper", 200, 200);
    struct Case {
        int id;
        int slot;  // -1: no slot takes the trooper
    } cases[] = {{0, 0}, {3, 3}, {7, 7}, {8, -1}, {9, -1}, {-1, -1}, {255, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // Reset between cases so that a selection or touch flag from an earlier id cannot carry
        // into this one.
        controls.Reset();
        RawTouch(ovdev::SCREEN_EVENT_MTOUCH_TOUCH, c.id, 200, 200);
        EXPECT_EQ(SlotHolding(trooper), c.slot);
        EXPECT_TRUE(controls.touch_active);
        RawTouch(ovdev::SCREEN_EVENT_MTOUCH_MOVE, c.id, 230, 200);
        EXPECT_EQ(SlotHolding(trooper), c.slot);
        RawTouch(ovdev::SCREEN_EVENT_MTOUCH_RELEASE, c.id, 230, 200);
        // A release empties the slot whatever the id was, and it leaves no touch active.
        EXPECT_EQ(SlotHolding(trooper), -1);
        EXPECT_FALSE(controls.touch_active);
    }
    // The out-of-range presses are still logged, at the touched point and with their raw id.
    EXPECT_TRUE(apptest::Logged("Touch at 200 200 by 8"));
    EXPECT_TRUE(apptest::Logged("Touch at 200 200 by -1"));
}

TEST_F(ControlsTest, TouchesAreReadInReferenceUnits)
{
    // Device pixels are halved back to reference units by dividing by 0.5. The press at (200, 150)
    // lands on the trooper at (400, 300), and the move to x 260 reads as 520.
    StartBattle(CONTROLS_TOUCH_COMMANDS, 512, 384);  // reference scale 0.5
    ASSERT_FLOAT_EQ(sman.reference_scale_x, 0.5f);
    Entity *trooper = Spawn("Trooper", 400, 300);
    Touch(TouchPhase::Down, 4, 200, 150);
    EXPECT_EQ(SlotHolding(trooper), 4);
    EXPECT_TRUE(apptest::Logged("Touch at 400 300 by 4"));
    Touch(TouchPhase::Move, 4, 260, 150);
    EXPECT_FLOAT_EQ(p_hover.x, 520.0f);
    EXPECT_FLOAT_EQ(p_hover.y, 300.0f);
    ASSERT_NE(trooper->path, nullptr);
    // The path's last point follows the finger in reference units, not in device pixels.
    EXPECT_NEAR(trooper->path->points[trooper->path->count - 1].x, 520.0f, 10.0f);
}

// A release from id 8 empties no slot. touch_active is worked out again from the slots, so it
// stays true while slot 0 holds the trooper and stays false once every slot is empty.
TEST_F(ControlsTest, AReleaseOutsideTheSlotsKeepsSelectionsAndRecomputesTheTouchFlag)
{
    StartBattle();
    Entity *trooper = Spawn("Trooper", 200, 200);
    Touch(TouchPhase::Down, 0, 200, 200);
    ASSERT_EQ(SlotHolding(trooper), 0);
    RawTouch(ovdev::SCREEN_EVENT_MTOUCH_RELEASE, 8, 500, 500);
    EXPECT_EQ(SlotHolding(trooper), 0);
    EXPECT_TRUE(controls.touch_active);  // slot 0 still holds the trooper
    Touch(TouchPhase::Up, 0, 200, 200);
    EXPECT_FALSE(controls.touch_active);
    RawTouch(ovdev::SCREEN_EVENT_MTOUCH_RELEASE, 8, 500, 500);
    EXPECT_FALSE(controls.touch_active);
}

// The press lands 200 units from the trooper and selects nothing, but the touch is still active.
// The drag to x 295 passes over the trooper at 300, so slot 2 takes it.
TEST_F(ControlsTest, APressOnNothingLetsTheDragSelectATrooperItPasses)
{
    StartBattle();
    Entity *trooper = Spawn("Trooper", 300, 300);
    Touch(TouchPhase::Down, 2, 100, 300);
    EXPECT_EQ(SlotHolding(trooper), -1);
    EXPECT_TRUE(controls.touch_active);
    Touch(TouchPhase::Move, 2, 295, 300);
    EXPECT_EQ(SlotHolding(trooper), 2);
}

// The first selection allocates a path whose single point is the trooper's own position (200,
// 200), not the finger's (205, 195). The path is marked held, and select_time copies game_clock.
TEST_F(ControlsTest, FirstSelectionCreatesThePathAndLaterOnesResetIt)
{
    StartBattle();
    Entity *trooper = Spawn("Trooper", 200, 200);
    game.game_clock = 4321;
    ASSERT_EQ(trooper->path, nullptr);
    Touch(TouchPhase::Down, 1, 205, 195);
    ASSERT_EQ(SlotHolding(trooper), 1);
    MovePath *path = trooper->path;
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->count, 1);
    EXPECT_EQ(path->points[0].x, 200.0f);
    EXPECT_EQ(path->points[0].y, 200.0f);
    EXPECT_TRUE(path->held);
    EXPECT_EQ(trooper->path_pos, 0.0f);
    EXPECT_EQ(trooper->select_time, 4321u);
    // The grab offset is the trooper minus the finger: 200 - 205 = -5 and 200 - 195 = 5.
    EXPECT_FLOAT_EQ(controls.selection[1].grab_x, -5.0f);
    EXPECT_FLOAT_EQ(controls.selection[1].grab_y, 5.0f);

    // A 100-unit drag adds points, and length grows past half of that.
    Touch(TouchPhase::Move, 1, 305, 195);
    EXPECT_GT(path->count, 1);
    EXPECT_GT(path->length, 50.0f);
    // Lifting the finger clears held and frees the slot, but the path stays on the trooper.
    Touch(TouchPhase::Up, 1, 305, 195);
    EXPECT_FALSE(path->held);
    EXPECT_EQ(SlotHolding(trooper), -1);

    // path_pos is set non-zero so the next check shows that reselection rewinds it to 0.
    trooper->path_pos = 30.0f;
    Touch(TouchPhase::Down, 0, 200, 200);
    EXPECT_EQ(trooper->path, path);  // the same path, emptied and restarted
    EXPECT_EQ(path->count, 1);
    EXPECT_EQ(path->length, 0.0f);
    EXPECT_EQ(trooper->path_pos, 0.0f);
    EXPECT_TRUE(path->held);
}

// The press is 20 units below the trooper, so the grab offset is (0, -20). Twelve moves of 25
// units carry the finger to x 500, which is 300 units of drag.
TEST_F(ControlsTest, ADragExtendsThePathTowardsTheFingerWithTheGrabOffsetFadingOut)
{
    StartBattle();
    Entity *trooper = Spawn("Trooper", 200, 400);
    Touch(TouchPhase::Down, 0, 200, 420);  // 20 units below the trooper
    ASSERT_NE(trooper->path, nullptr);
    // x ends at 200 + 12 × 25 = 500, the finger's last position.
    int x = 200;
    for (int i = 0; i < 12; i++) {
        x += 25;
        Touch(TouchPhase::Move, 0, x, 420);
    }
    MovePath *path = trooper->path;
    ASSERT_GT(path->count, 2);
    const MovePathPoint &last = path->points[path->count - 1];
    // Past 100 units of path the offset is gone: the path ends at the finger.
    EXPECT_NEAR(last.x, (float)x, 10.0f);
    EXPECT_NEAR(last.y, 420.0f, 3.0f);
    // Early points kept the offset that held the path on the trooper.
    EXPECT_NEAR(path->points[1].y, 400.0f, 10.0f);
}

// The wall is 40 × 120, centred at (400, 400), so it covers x 380 to 420 and y 340 to 460. The
// trooper stands to its left, and the finger drags straight right through it to x 500.
TEST_F(ControlsTest, ADragAcrossAWallLeadsThePathRoundIt)
{
    StartBattle();
    ObstacleType wall;
    const vec2_t corners[4] = {{-20, -60}, {20, -60}, {20, 60}, {-20, 60}};
    wall.num_edges = 4;
    wall.edges = new ObstacleEdge[4];
    for (int i = 0; i < 4; i++) {
        wall.edges[i].p0 = corners[i];
        wall.edges[i].p1 = corners[(i + 1) % 4];
        wall.edges[i].normal = ObstacleEdgeNormal(corners[i], corners[(i + 1) % 4]);
        // Every corner is the same distance from the centre, √(20² + 60²) ≈ 63.2, so radius ends
        // at that value.
        wall.radius = fmaxf(wall.radius, hypotf(corners[i].x, corners[i].y));
    }
    ASSERT_NE(world->AddObstacle(&wall, vec2_t{400, 400}, 0.0f, 1.0f), nullptr);
    Entity *trooper = Spawn("Trooper", 320, 410);
    Touch(TouchPhase::Down, 0, 320, 410);
    ASSERT_EQ(SlotHolding(trooper), 0);
    // Moves at x 335, 350, … 500: twelve steps of 15 units.
    for (int x = 335; x <= 500; x += 15)
        Touch(TouchPhase::Move, 0, x, 410);
    MovePath *path = trooper->path;
    ASSERT_NE(path, nullptr);
    ASSERT_GT(path->count, 3);
    // Tracks the largest y any point reaches. The path must pass y 460, the wall's bottom edge, to
    // get round it.
    float lowest = 0.0f;
    for (int i = 1; i < path->count; i++) {
        const MovePathPoint &p = path->points[i];
        SCOPED_TRACE(i);
        lowest = fmaxf(lowest, p.y);
        EXPECT_FALSE(world->IsPointInsideObstacle(vec2_t{p.x, p.y}, 0.0f))
            << p.x << " " << p.y;
        // Each point keeps at least the minimum spacing from the one before, even where the path
        // bends round the wall.
        EXPECT_GE(p.seg_len, MovePath::MIN_SPACING);
    }
    const MovePathPoint &last = path->points[path->count - 1];
    EXPECT_GT(last.x, 420.0f);   // the path got past the wall
    EXPECT_GT(lowest, 460.0f);   // round its lower end
    FreeWorld();
    wall.Free();
}

// A move onto the press point offers two walks of zero length. ChooseWalk then answers WALK_NONE,
// so the path keeps its single point.
TEST_F(ControlsTest, ADragBackOntoThePathsEndAddsNoPoint)
{
    StartBattle();
    Entity *trooper = Spawn("Trooper", 200, 200);
    Touch(TouchPhase::Down, 0, 200, 200);
    ASSERT_NE(trooper->path, nullptr);
    Touch(TouchPhase::Move, 0, 200, 200);  // both walks have no length
    EXPECT_EQ(trooper->path->count, 1);
    EXPECT_EQ(trooper->path->length, 0.0f);
}

// The shorter walk wins, and a tie goes to B. A walk of zero, negative or 1e-7 length is never
// chosen, so (1e-7, 5) picks B, and zero against a non-positive walk picks neither.
TEST(ControlsWalkChoice, TheShorterWalkWinsAndAnEmptyOneNever)
{
    struct Case {
        float a, b;
        int choice;
    } cases[] = {
        {0.0f, 0.0f, WALK_NONE}, {10.0f, 0.0f, WALK_A}, {0.0f, 10.0f, WALK_B},  {10.0f, 10.0f, WALK_B},
        {10.0f, 12.0f, WALK_A},  {12.0f, 10.0f, WALK_B}, {1e-7f, 5.0f, WALK_B}, {-1.0f, 0.0f, WALK_NONE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChooseWalk(c.a, c.b), c.choice) << c.a << " " << c.b;
}

// The same trooper is put in slots 0 and 5, and the other trooper in slot 6. Unselecting by entity
// must empty both of the trooper's slots, while unselecting by slot empties one.
TEST_F(ControlsTest, UnselectingClearsTheSlotsAndReleasesThePath)
{
    StartBattle();
    Entity *trooper = Spawn("Trooper", 200, 200);
    Entity *other = Spawn("Trooper", 600, 200);
    ASSERT_TRUE(controls.TrySelectEntity(vec2_t{200, 200}, 0));
    ASSERT_TRUE(controls.TrySelectEntity(vec2_t{200, 200}, 5));
    ASSERT_TRUE(controls.TrySelectEntity(vec2_t{600, 200}, 6));
    // The trooper, in slot 0, is found before the other trooper in slot 6.
    EXPECT_EQ(controls.GetSomeSelectedEnt(), trooper);
    EXPECT_TRUE(controls.IsEntitySelected(trooper));
    controls.UnselectEntity(trooper);
    EXPECT_FALSE(controls.IsEntitySelected(trooper));
    EXPECT_FALSE(trooper->path->held);
    EXPECT_EQ(controls.GetSomeSelectedEnt(), other);
    controls.UnselectEntity(6);
    EXPECT_EQ(controls.GetSomeSelectedEnt(), nullptr);
    EXPECT_FALSE(other->path->held);
    // Slot numbers outside 0 to 7 are ignored by UnselectEntity and refused by TrySelectEntity.
    controls.UnselectEntity(8);   // outside: nothing
    controls.UnselectEntity(-1);
    EXPECT_EQ(controls.GetSelectedEnt(8), nullptr);
    EXPECT_FALSE(controls.TrySelectEntity(vec2_t{200, 200}, 8));
    // A point with no entity under it selects nothing and leaves the slot empty.
    EXPECT_FALSE(controls.TrySelectEntity(vec2_t{900, 700}, 3));
    EXPECT_EQ(controls.GetSelectedEnt(3), nullptr);
}

// ForgetEntity drops an entity from every selection slot and from the target list, so neither
// holds a pointer to a record that has gone back to its pool. A null entity is accepted.
TEST_F(ControlsTest, AReturnedPoolRecordLeavesNoSlotOrMarkerBehind)
{
    StartBattle();
    AddProfileTag("features", "PRIMARY_TARGET");
    Entity *trooper = Spawn("Trooper", 200, 200);
    Entity *enemy = Spawn("Alien", 500, 200);
    ASSERT_TRUE(controls.TrySelectEntity(vec2_t{200, 200}, 2));
    ASSERT_TRUE(controls.TryAssignPrimaryTarget(vec2_t{500, 200}));
    ASSERT_TRUE(controls.IsMarkedTarget(enemy));
    controls.ForgetEntity(trooper);
    controls.ForgetEntity(enemy);
    EXPECT_EQ(controls.GetSelectedEnt(2), nullptr);
    EXPECT_FALSE(controls.IsMarkedTarget(enemy));
    EXPECT_EQ(controls.targets.Count(), 0);
    controls.ForgetEntity(nullptr);
}

// The enemy is 200 units from the near trooper, within the rifle's 250. It is about 566 units from
// the far trooper, beyond that range. Marking the enemy also completes the TARGETING tutorial.
TEST_F(ControlsTest, OnePressTogglesAtMostOneTarget)
{
    StartBattle();
    AddProfileTag("features", "PRIMARY_TARGET");
    game.parms.game_mode = GAME_MODE_LEVEL;
    Entity *enemy = Spawn("Alien", 500, 300);
    Entity *near_trooper = Spawn("Trooper", 300, 300);
    Entity *far_trooper = Spawn("Trooper", 900, 700);
    // The rifle lives on the stack, so both troopers' weapon pointers are cleared before the test
    // returns.
    Weapon rifle("Rifle");
    rifle.projectile_range = 250.0f;
    near_trooper->weapon = &rifle;
    far_trooper->weapon = &rifle;

    Touch(TouchPhase::Down, 0, 500, 300);
    EXPECT_TRUE(controls.IsMarkedTarget(enemy));
    EXPECT_TRUE(ProfileHas("tutorials_completed", "TARGETING"));
    EXPECT_EQ(near_trooper->target, enemy);
    EXPECT_EQ(far_trooper->target, nullptr);
    // Dragging on over the enemy in the same press changes nothing.
    Touch(TouchPhase::Move, 0, 505, 300);
    EXPECT_TRUE(controls.IsMarkedTarget(enemy));
    EXPECT_EQ(controls.targets.Count(), 1);
    Touch(TouchPhase::Up, 0, 505, 300);

    // A fresh press on a marked enemy removes the marker, and the trooper's target goes with it.
    // The press after that marks the enemy again.
    Touch(TouchPhase::Down, 0, 500, 300);
    EXPECT_FALSE(controls.IsMarkedTarget(enemy));
    EXPECT_EQ(near_trooper->target, nullptr);
    Touch(TouchPhase::Up, 0, 500, 300);

    Touch(TouchPhase::Down, 0, 500, 300);
    EXPECT_TRUE(controls.IsMarkedTarget(enemy));
    Touch(TouchPhase::Up, 0, 500, 300);
    near_trooper->weapon = nullptr;
    far_trooper->weapon = nullptr;
}

// Marking needs the PRIMARY_TARGET feature, and the collector mode refuses it even when the
// feature is present.
TEST_F(ControlsTest, PrimaryTargetsNeedTheFeatureAndAModeOtherThanCollector)
{
    struct Case {
        bool feature;
        int mode;
        bool marks;
    } cases[] = {{true, GAME_MODE_LEVEL, true},
                 {true, GAME_MODE_SURVIVAL, true},
                 {true, GAME_MODE_COLLECTOR, false},
                 {false, GAME_MODE_LEVEL, false}};
    StartBattle();
    Entity *enemy = Spawn("Alien", 500, 300);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        controls.Reset();
        // The feature is removed first so that each case starts without it and adds it only when
        // asked.
        profile.RemoveValue("features", "PRIMARY_TARGET");
        if (c.feature)
            AddProfileTag("features", "PRIMARY_TARGET");
        game.parms.game_mode = c.mode;
        Touch(TouchPhase::Down, 0, 500, 300);
        Touch(TouchPhase::Up, 0, 500, 300);
        EXPECT_EQ(controls.IsMarkedTarget(enemy), c.marks);
    }
}

// Markers age at twice the elapsed time and stop at 1: 0.2 s gives 0.4, and a further 0.5 s would
// give 1.4 but is capped at 1. A marker is dropped on the first update after its enemy dies.
TEST_F(ControlsTest, MarkersAgeAndLeaveWithTheirEnemy)
{
    StartBattle();
    AddProfileTag("features", "PRIMARY_TARGET");
    Entity *enemy = Spawn("Alien", 500, 300);
    Entity *other = Spawn("Alien", 700, 300);
    ASSERT_TRUE(controls.TryAssignPrimaryTarget(vec2_t{500, 300}));
    // Cleared as a new press would clear it, so the second assignment in the same test is not
    // refused.
    controls.target_toggled = 0;
    ASSERT_TRUE(controls.TryAssignPrimaryTarget(vec2_t{700, 300}));
    controls.Update(0.2f);
    EXPECT_FLOAT_EQ(controls.targets[0].age, 0.4f);
    controls.Update(0.5f);
    EXPECT_FLOAT_EQ(controls.targets[0].age, 1.0f);
    world->KillEntity(enemy, nullptr, true);
    controls.Update(0.01f);
    ASSERT_EQ(controls.targets.Count(), 1);
    EXPECT_EQ(controls.targets[0].entity, other);
}

// While selected, the glow rises 3 per second (0.5 s gives 1.5) and stops at 4. Once released, it
// falls 2 per second (4 - 1 = 3) and stops at 0.
TEST_F(ControlsTest, TheSelectionGlowRisesWhileHeldAndFalls)
{
    StartBattle();
    Entity *trooper = Spawn("Trooper", 200, 200);
    ASSERT_TRUE(controls.TrySelectEntity(vec2_t{200, 200}, 0));
    controls.Update(0.5f);
    EXPECT_FLOAT_EQ(trooper->highlight, 1.5f);
    for (int i = 0; i < 10; i++)
        controls.Update(0.5f);
    EXPECT_FLOAT_EQ(trooper->highlight, 4.0f);
    controls.UnselectEntity(0);
    controls.Update(0.5f);
    EXPECT_FLOAT_EQ(trooper->highlight, 3.0f);
    for (int i = 0; i < 10; i++)
        controls.Update(0.5f);
    EXPECT_FLOAT_EQ(trooper->highlight, 0.0f);
    // The path's pulse runs once the finger let go.
    EXPECT_GT(trooper->path->pulse_time, 0.0f);
}

// A pick-up can be taken once its age reaches 1.0: ages 0.99 and below are refused, and 1.0 and
// above are taken. Each case spawns 150 units to the right of the one before, so cases sit at x
// 250, 400, 550, 700 and 850.
TEST_F(ControlsTest, PickUpsAreTakenOnlyOnceASecondOld)
{
    StartBattle();
    struct Case {
        float age;
        bool taken;
    } cases[] = {{0.0f, false}, {0.5f, false}, {0.99f, false}, {1.0f, true}, {3.0f, true}};
    float x = 100.0f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.age);
        x += 150.0f;  // apart, so that no earlier body answers the query
        Entity *pickup = Spawn("Pickup", x, 400);
        pickup->age = c.age;
        EXPECT_EQ(controls.TryPickStuff(vec2_t{x + 5.0f, 400}), c.taken);
        EXPECT_EQ(pickup->IsAlive(), !c.taken);
        // A body being taken away is not taken again.
        EXPECT_FALSE(controls.TryPickStuff(vec2_t{x + 5.0f, 400}) && c.taken);
    }
}

// The ordinary press path tries pick-ups too. A tap 10 units off a two-second-old pick-up collects
// it.
TEST_F(ControlsTest, ATapCollectsADroppedPickUp)
{
    StartBattle();
    Entity *pickup = Spawn("Pickup", 400, 400);
    pickup->age = 2.0f;
    Touch(TouchPhase::Down, 0, 410, 400);
    EXPECT_FALSE(pickup->IsAlive());
}

// One row of the shop rules: the game state to set up, the tap offset and whether the shop should
// open.
struct ShopCase {
    const char *what;
    bool money_enabled;
    bool feature;
    bool shop_stacked;
    bool won;
    bool lost;
    bool paused;
    int dx, dy;  // tap offset from the bunker's centre (its picture reaches 50 and 40)
    bool opens;
};

// The bunker at (512, 384) has a picture reaching 50 units across and 40 up and down from its
// centre, so taps at 49/39 are inside and taps at 51/41 are outside. A tactical pause does not
// stop the shop. Each of the other flags does, and the SHOPPING tutorial is completed exactly when
// the shop opens.
TEST_F(ControlsTest, TheBunkerTapOpensTheShopOnlyWhenEveryRuleHolds)
{
    const ShopCase cases[] = {
        {"all rules hold", true, true, false, false, false, false, 0, 0, true},
        {"inside the picture's right edge", true, true, false, false, false, false, 49, 0, true},
        {"inside its lower left corner", true, true, false, false, false, false, -49, 39, true},
        {"inside its top edge", true, true, false, false, false, false, 0, -39, true},
        {"past its right edge", true, true, false, false, false, false, 51, 0, false},
        {"past its bottom edge", true, true, false, false, false, false, 0, 41, false},
        {"past its upper right corner", true, true, false, false, false, false, 51, -41, false},
        {"tactical pause", true, true, false, false, false, true, 0, 0, true},
        {"money disabled", false, true, false, false, false, false, 0, 0, false},
        {"no POWERUP_MONEY", true, false, false, false, false, false, 0, 0, false},
        {"shop stacked", true, true, true, false, false, false, 0, 0, false},
        {"won", true, true, false, true, false, false, 0, 0, false},
        {"lost", true, true, false, false, true, false, 0, 0, false},
    };
    StartBattle();
    Spawn("Bunker", 512, 384);
    for (const ShopCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Pops every screen from the top down, then takes one step so that the stack is empty
        // before the case builds its own.
        for (int depth = sman.GetNumberOfScreensInStack() - 1; depth >= 0; depth--)
            sman.PopScreen(depth);
        Steps(1, 0.0f);
        ASSERT_EQ(sman.GetNumberOfScreensInStack(), 0);
        // With the shop already under the battle, a tap must not open a second one.
        if (c.shop_stacked)
            sman.PushScreen(shop, 0);
        sman.PushScreen(battle, 0);
        Steps(20, 0.05f);
        profile.RemoveValue("features", "POWERUP_MONEY");
        profile.RemoveValue("tutorials_completed", "SHOPPING");
        if (c.feature)
            AddProfileTag("features", "POWERUP_MONEY");
        game.money_enabled = c.money_enabled;
        game.won = c.won;
        game.lost = c.lost;
        game.paused = c.paused;
        controls.Reset();
        // Only the press is needed to open the shop. The step after it lets the stack change
        // before it is checked.
        Touch(TouchPhase::Down, 0, 512 + c.dx, 384 + c.dy);
        Steps(1, 0.0f);
        EXPECT_EQ(sman.PeekScreen(0) == shop, c.opens);
        EXPECT_EQ(ProfileHas("tutorials_completed", "SHOPPING"), c.opens);
        Touch(TouchPhase::Up, 0, 512 + c.dx, 384 + c.dy);
    }
}

// A press on a trooper standing on the bunker's picture selects the trooper.
TEST_F(ControlsTest, ATrooperOnTheBunkerIsSelectedBeforeTheShop)
{
    // The trooper is 28 units right of and 16 below the bunker's centre, inside the picture. The
    // later press at (470, 360), offset by -42 and -24, hits only the bunker and opens the shop.
    StartBattle();
    Spawn("Bunker", 512, 384);
    Entity *trooper = Spawn("Trooper", 540, 400);
    AddProfileTag("features", "POWERUP_MONEY");
    game.money_enabled = 1;
    Touch(TouchPhase::Down, 0, 540, 400);
    EXPECT_EQ(controls.GetSelectedEnt(0), trooper);
    EXPECT_FALSE(sman.IsScreenInStack("Shop"));
    Touch(TouchPhase::Up, 0, 540, 400);
    Touch(TouchPhase::Down, 0, 470, 360);
    EXPECT_TRUE(sman.IsScreenInStack("Shop"));
}

// Collector mode turns primary targets off, so a tap on an enemy standing on the bunker's picture
// is not taken as a marker and goes on to open the shop.
TEST_F(ControlsTest, AnEnemyTapFallsThroughToTheShopWithoutPrimaryTargets)
{
    StartBattle();
    Spawn("Bunker", 512, 384);
    Entity *enemy = Spawn("Alien", 530, 384);
    AddProfileTag("features", "POWERUP_MONEY");
    AddProfileTag("features", "PRIMARY_TARGET");
    game.money_enabled = 1;
    game.parms.game_mode = GAME_MODE_COLLECTOR;
    Touch(TouchPhase::Down, 0, 530, 384);
    EXPECT_FALSE(controls.IsMarkedTarget(enemy));
    EXPECT_TRUE(sman.IsScreenInStack("Shop"));
}

// While aiming, the move and the space key are consumed: the pause does not switch and no strike
// starts. The press places the strike where it lands, ends aiming and starts the timer, and it
// does not select the trooper.
TEST_F(ControlsTest, ArtilleryAimingSwallowsEveryEventAndThePressPlacesTheStrike)
{
    StartBattle();
    Entity *trooper = Spawn("Trooper", 300, 300);
    UIComp *pause = AddComp(battle, "PauseTime", 0, 0, 10, 10);
    pause->visible = true;
    game.artillery_aiming = 1;
    Touch(TouchPhase::Move, 0, 300, 300);
    Key(' ');
    EXPECT_FALSE(game.paused);
    EXPECT_EQ(game.artillery_timer, 0.0f);
    Touch(TouchPhase::Down, 0, 300, 300);
    EXPECT_EQ(SlotHolding(trooper), -1);
    EXPECT_FALSE(game.artillery_aiming);
    EXPECT_EQ(game.artillery_x, 300.0f);
    EXPECT_EQ(game.artillery_y, 300.0f);
    EXPECT_FLOAT_EQ(game.artillery_timer, 0.001f);
    // The move, the key and the press each count as handled by the battle.
    EXPECT_GE(battle->handled, 3);
    // Once placed, presses act again.
    Touch(TouchPhase::Up, 0, 300, 300);
    Touch(TouchPhase::Down, 0, 300, 300);
    EXPECT_EQ(SlotHolding(trooper), 0);
}

// A shown tutorial, here 0.2 s old, holds the aim back. The press is not used as the strike and
// goes on to select the trooper.
TEST_F(ControlsTest, ArtilleryAimingWaitsWhileATutorialIsShown)
{
    StartBattle();
    Entity *trooper = Spawn("Trooper", 300, 300);
    static char name[] = "FIRING";
    game.artillery_aiming = 1;
    game.tutorial_name = name;
    game.tutorial_shown = 1;
    game.tutorial_time = 0.2f;
    Touch(TouchPhase::Down, 0, 300, 300);
    EXPECT_TRUE(game.artillery_aiming);
    EXPECT_EQ(SlotHolding(trooper), 0);
    game.tutorial_name = nullptr;
}

// Only some tutorials are closed by a tap. TACTICAL closes even without pausing. FIRING closes
// only when it pauses and has been shown 2 s, not 1.5 s. A pausing POWERUP_HEALTH closes at 1.6 s.
// MOVING, TARGETING and UNDER_ATTACK ignore the tap.
TEST_F(ControlsTest, ATapDismissesTutorialsThatWaitForOne)
{
    struct Case {
        const char *name;
        bool pauses;
        float shown_for;
        bool dismissed;
    } cases[] = {
        {"TACTICAL", false, 2.0f, true},      {"FIRING", true, 2.0f, true},
        {"FIRING", true, 1.5f, false},        {"FIRING", false, 2.0f, false},
        {"MOVING", true, 2.0f, false},        {"TARGETING", true, 2.0f, false},
        {"UNDER_ATTACK", true, 2.0f, false},  {"POWERUP_HEALTH", true, 1.6f, true},
    };
    StartBattle();
    Entity *trooper = Spawn("Trooper", 300, 300);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.shown_for));
        controls.Reset();
        // Completion is removed first so that the profile check shows only what this tap did.
        profile.RemoveValue("tutorials_completed", c.name);
        // A writable copy of the name that lives through the case. tutorial_name is set back to
        // null before the copy goes out of scope.
        std::string name = c.name;
        game.tutorial_name = &name[0];
        game.tutorial_shown = 1;
        game.tutorial_pauses = c.pauses;
        game.tutorial_time = c.shown_for;
        Touch(TouchPhase::Down, 0, 300, 300);
        EXPECT_EQ(ProfileHas("tutorials_completed", c.name), c.dismissed);
        EXPECT_EQ(game.tutorial_shown, c.dismissed ? 0 : 1);
        // The tap that dismisses goes no further.
        EXPECT_EQ(SlotHolding(trooper), c.dismissed ? -1 : 0);
        Touch(TouchPhase::Up, 0, 300, 300);
        game.tutorial_name = nullptr;
    }
}

// Space switches the pause only while the PauseTime component is visible, and never once the
// battle is lost.
TEST_F(ControlsTest, TheSpaceKeySwitchesThePauseWhileThePauseButtonShows)
{
    StartBattle();
    UIComp *pause = AddComp(battle, "PauseTime", 0, 0, 10, 10);
    pause->visible = false;
    Key(' ');
    EXPECT_FALSE(game.paused);
    pause->visible = true;
    Key(' ');
    EXPECT_TRUE(game.paused);
    Key(' ');
    EXPECT_FALSE(game.paused);
    game.lost = 1;
    Key(' ');
    EXPECT_FALSE(game.paused);
}

// Without CONTROLS_TOUCH_COMMANDS the battle takes no touch: nothing is selected and no event
// counts as handled.
TEST_F(ControlsTest, WithoutTouchCommandsTouchesSelectNothing)
{
    StartBattle(0);
    Entity *trooper = Spawn("Trooper", 300, 300);
    Touch(TouchPhase::Down, 0, 300, 300);
    EXPECT_EQ(SlotHolding(trooper), -1);
    EXPECT_EQ(battle->handled, 0);
}

// Stick 0 sits 50 units in from the bottom-left corner of the 1024 × 768 layout. Stick 1 is
// switched off by a zero mode.
TEST_F(ControlsTest, VirtualJoysticksTakeTouchesNearTheirCentres)
{
    StartBattle(CONTROLS_JOYSTICKS | CONTROLS_TOUCH_COMMANDS);
    world->config.joystick_mode_a = 2;
    world->config.joystick_mode_b = 0;
    EXPECT_EQ(controls.stick_centre[0].x, 50.0f);
    EXPECT_EQ(controls.stick_centre[0].y, 768.0f - 50.0f);
    // 40 units right of stick 0: r = 0.8, k = (0.8 - 0.1) x 3 capped at 1.
    Touch(TouchPhase::Down, 0, 90, 718);
    EXPECT_TRUE(controls.stick_held[0]);
    EXPECT_FLOAT_EQ(controls.stick_output[0].x, 1.0f);
    EXPECT_FLOAT_EQ(controls.stick_output[0].y, 0.0f);
    // 10 units up: r = 0.2, k = 0.3.
    Touch(TouchPhase::Move, 0, 50, 708);
    EXPECT_NEAR(controls.stick_output[0].y, -0.3f, 1e-5f);
    Touch(TouchPhase::Up, 0, 50, 708);
    EXPECT_FALSE(controls.stick_held[0]);
    // Once released, the output eases back rather than jumping to zero: one 0.016 s update takes y
    // from -0.3 to -0.27.
    controls.Update(0.016f);
    EXPECT_NEAR(controls.stick_output[0].y, -0.27f, 1e-5f);
    // Away from the sticks the touch only moves the hover point.
    Touch(TouchPhase::Down, 3, 600, 300);
    EXPECT_EQ(controls.hover.x, 600.0f);
    EXPECT_TRUE(controls.touch_pressed[3]);
    // Stick 1 is not in use: its centre takes nothing.
    EXPECT_FALSE(controls.UpdateVirtualJoysticks(controls.stick_centre[1], false));
}

// With the three readings at 0, -1 and 0 and no calibration, tilt reads (1, 0). Calibrating at
// that same reading makes it the rest position.
TEST_F(ControlsTest, TheAccelerometerTiltsWithOrWithoutCalibration)
{
    StartBattle(CONTROLS_ACCELEROMETER | CONTROLS_TOUCH_COMMANDS);
    ov->OV_SetKeyStatef(1610, 0.0f);
    ov->OV_SetKeyStatef(1611, -1.0f);
    ov->OV_SetKeyStatef(1612, 0.0f);
    world->config.use_calibration = 0;
    controls.Update(0.016f);
    EXPECT_FLOAT_EQ(controls.tilt.x, 1.0f);
    EXPECT_FLOAT_EQ(controls.tilt.y, 0.0f);
    controls.CalibrateAccelerometer();
    world->config.use_calibration = 1;
    controls.Update(0.016f);
    // Calibrated at rest: the device's own gravity is no tilt.
    EXPECT_NEAR(controls.tilt.x, 0.0f, 1e-3f);
    EXPECT_NEAR(controls.tilt.y, 0.0f, 1e-3f);
    // Calibrating on readings that are all zero must still leave every calibration value finite.
    ov->OV_SetKeyStatef(1610, 0.0f);
    ov->OV_SetKeyStatef(1611, 0.0f);
    ov->OV_SetKeyStatef(1612, 0.0f);
    controls.CalibrateAccelerometer();
    for (float v : controls.calibration)
        EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
