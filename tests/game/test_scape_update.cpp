// The world's frame: relinking after each entity's update, the game clock, pause,
// burning, chill, the border clamp, trails, environment emitters and the decal queue.
#include "tests/game/test_scape_update_fixture.h"

#include "app/services/prog.h"
#include "app/ui/screen-manager.h"
#include "game/entities/stock.h"
#include "game/game-util.h"
#include "game/gamestate.h"
#include "game/spawn-manager.h"

#include <math.h>
#include <algorithm>
#include <string>

using namespace worldtest;

namespace {

class ScapeUpdateTest : public WorldTest {
protected:
    // One screen-clock step of ms, as the screen manager's frame makes it.
    void ScreenClock(int64_t ms)
    {
        // The previous time is saved before the addition, so code comparing the two clocks sees
        // exactly one step: ScreenClock(16) from 0 gives prev 0 and now 16.
        sman.prev_time_ms = sman.time_ms;
        sman.time_ms += ms;
    }
    // Appends an emitter at (300, 200) on the ground layer with angle 0.5 and the given interval,
    // activity and mode. It returns a pointer to the stored copy, the list's last element.
    ScapeEmitter *AddEmitter(fx_t *fx, float interval, bool active, int mode = 0)
    {
        ScapeEmitter em = {};
        em.active = active ? 1 : 0;
        em.mode = mode;
        em.pos = V(300, 200);
        em.layer = world->ground_parts;
        em.fx = fx;
        em.interval = interval;
        em.angle = 0.5f;
        world->emitters.InsertLast(em);
        // num_emitters is not updated by InsertLast, so it is set to the list's count after each
        // insert.
        world->num_emitters = world->emitters.Count();
        return &world->emitters[world->emitters.Count() - 1];
    }
};

// The device's display, 1024 x 600, under the layouts' 1024 x 768: the world is drawn
// with a different scale on each axis.
class WideScapeUpdateTest : public ScapeUpdateTest {
protected:
    // These sizes are set in the constructor, which runs before SetUp, because WorldTest::SetUp
    // passes them to StartGame.
    WideScapeUpdateTest()
    {
        display_w = 1024;
        display_h = 600;
        layout_w = 1024;
        layout_h = 768;
    }
};

}  // namespace

// Entity b frees itself from inside its own type update during the world's update. The world is
// expected to drop it from its ring, leave a and c linked, and later hand the record out again as
// a working entity.
TEST_F(ScapeUpdateTest, RecordFreedInItsOwnUpdateStaysOutOfEveryRingAndIsHandedOutCleanly)
{
    ProbeType plain("Plain"), freer("Freer");
    freer.on_update = [this](Entity *e, float) { world->stock->FreeEntity(e); };
    Entity *a = Place(&plain, V(100, 100));
    Entity *b = Place(&freer, V(105, 100));
    Entity *c = Place(&plain, V(110, 100));
    world->Update(0.016f);
    EXPECT_EQ(b->type, nullptr);
    EXPECT_EQ(b->cell, nullptr);
    std::vector<Entity *> found = CheckRings();
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(std::count(found.begin(), found.end(), b), 0);
    // a at (100, 100) and c at (110, 100) share one cell, so the ring b left still links both of
    // them with a count of 2.
    EXPECT_EQ(a->cell, c->cell);
    EXPECT_EQ(a->cell->num_entities, 2);

    // The record comes back from the pool whole and lives like any other (the pool
    // keeps its last free record back, so one more is returned behind it).
    world->UnlinkEntity(c);
    // Outside an update, the test unlinks c itself before freeing it, as every test here does when
    // it discards a placed entity.
    world->stock->FreeEntity(c);
    Entity *again = nullptr;
    std::vector<Entity *> taken;
    // Records are taken until b comes back. If the pool runs dry first, Place returns nullptr and
    // the ASSERT ends the test.
    while (!again) {
        Entity *e = Place(&plain, V(400, 300));
        ASSERT_NE(e, nullptr) << "the freed record was never handed out";
        taken.push_back(e);
        if (e == b)
            again = e;
    }
    world->Update(0.016f);
    found = CheckRings();
    // The rings hold a plus every record taken, b among them.
    EXPECT_EQ(found.size(), 1u + taken.size());
    EXPECT_EQ(std::count(found.begin(), found.end(), b), 1);
    EXPECT_EQ(b->type, &plain);
}

TEST_F(ScapeUpdateTest, GameClockAddsInDoublePrecision)
{
    struct Case {
        uint32_t start;
        float dt;
        uint32_t expected;
    };
    // dt in seconds becomes whole milliseconds on the unsigned 32-bit clock. In the last case,
    // 4294967290 + 10 = 4294967300 is 2^32 + 4, so the clock reads 4.
    const Case kCases[] = {
        {0, 0.016f, 16},
        {16777216, 0.001f, 16777217},           // 2^24: a float sum would stall here
        {100000000, 0.25f, 100000250},
        {4294967290u, 0.010f, 4},                // wraps like the unsigned clock
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.dt));
        game.game_clock = c.start;
        world->Update(c.dt);
        EXPECT_EQ(game.game_clock, c.expected);
    }
}

TEST_F(ScapeUpdateTest, PauseStopsClockAgeingAndEmittersButTypesStillUpdate)
{
    ProbeType plain("Plain");
    Entity *e = Place(&plain, V(200, 200));
    AddEmitter(Dot(), 0.05f, true);
    game.paused = 1;
    game.game_clock = 500;
    world->shake_time = 1.0f;
    // The screen clock still advances while paused, so a missing emitter particle shows the pause
    // stopped it, not a still clock.
    ScreenClock(100);
    world->Update(0.1f);
    EXPECT_EQ(game.game_clock, 500u);
    EXPECT_FLOAT_EQ(e->age, 1.0f);
    ASSERT_EQ(plain.steps.size(), 1u);
    // While paused, the type's update still runs, but with dt 0.
    EXPECT_FLOAT_EQ(plain.steps[0], 0.0f);
    EXPECT_TRUE(Particles(world->ground_parts).empty());
    EXPECT_FLOAT_EQ(world->shake_time, 1.0f);

    // After unpausing, the same 0.1 s step moves everything: clock 500 to 600, age 1.0 to 1.1,
    // shake 1.0 to 0.9, and one emitter particle.
    game.paused = 0;
    ScreenClock(100);
    world->Update(0.1f);
    EXPECT_EQ(game.game_clock, 600u);
    EXPECT_FLOAT_EQ(e->age, 1.1f);
    EXPECT_FLOAT_EQ(plain.steps[1], 0.1f);
    EXPECT_EQ(Particles(world->ground_parts).size(), 1u);
    EXPECT_FLOAT_EQ(world->shake_time, 0.9f);
}

TEST_F(ScapeUpdateTest, ShakeTimeCountsDownToZero)
{
    // 0.05 - 0.1 would be -0.05. The expected 0 shows the countdown stops at zero.
    world->shake_time = 0.05f;
    world->Update(0.1f);
    EXPECT_FLOAT_EQ(world->shake_time, 0.0f);
}

// A burn time of 5 s is cut to 2 s: 10 damage per second over 2 s is 20, so 100 hit points fall to
// 80. The 50 steps of 0.1 s outlast the burn. The 20 is credited to trooper, the owner of the shot
// that set the fire, not to the shot.
TEST_F(ScapeUpdateTest, BurningIsCappedAtTwoSecondsAndCreditsThePlayersRootOwner)
{
    ProbeType plain("Plain");
    Entity *trooper = Place(&plain, V(500, 500), Entity::PLAYERS);
    Entity *shot = Place(&plain, V(520, 500), Entity::PLAYERS);
    shot->owner = trooper;
    Entity *alien = Place(&plain, V(540, 500), Entity::ENEMIES);
    Entity *victim = Place(&plain, V(300, 300), Entity::ENEMIES);
    victim->burn_time = 5.0f;
    victim->burn_damage = 10.0f;
    victim->burner = shot;
    for (int i = 0; i < 50; ++i)
        world->Update(0.1f);
    EXPECT_NEAR(victim->hit_points, 80.0f, 1e-3);
    EXPECT_NEAR(victim->damage_taken, 20.0f, 1e-3);
    EXPECT_FLOAT_EQ(victim->burn_time, 0.0f);
    EXPECT_NEAR(trooper->damage_dealt, 20.0f, 1e-3);
    EXPECT_FLOAT_EQ(shot->damage_dealt, 0.0f);

    // An enemy burner earns nothing.
    Entity *other = Place(&plain, V(300, 400), Entity::PLAYERS);
    other->burn_time = 1.0f;
    other->burn_damage = 10.0f;
    other->burner = alien;
    // 0.5 s at 10 per second takes 5, leaving 95, and nothing is credited because alien is an
    // enemy.
    world->Update(0.5f);
    EXPECT_NEAR(other->hit_points, 95.0f, 1e-4);
    EXPECT_FLOAT_EQ(alien->damage_dealt, 0.0f);

    // A burner without a type is forgotten; burning goes on.
    Entity *orphan = Place(&plain, V(300, 500), Entity::ENEMIES);
    orphan->burn_time = 1.0f;
    orphan->burn_damage = 4.0f;
    // The pool's last record, which the ASSERT confirms has no type, serves as the burner. The
    // update clears the burner and still deals 4 x 0.5 = 2 damage, leaving 98.
    orphan->burner = &world->stock->entities[world->stock->num_entities - 1];
    ASSERT_EQ(orphan->burner->type, nullptr);
    world->Update(0.5f);
    EXPECT_EQ(orphan->burner, nullptr);
    EXPECT_NEAR(orphan->hit_points, 98.0f, 1e-4);
}

// At 3 hit points, 0.5 s at 10 per second deals 5, leaving -2. Only the 3 points that remained are
// credited to the burner, and the victim turns to STATE_DYING.
TEST_F(ScapeUpdateTest, BurningToDeathCreditsAtMostTheHealthLeftAndKills)
{
    ProbeType plain("Plain");
    Entity *trooper = Place(&plain, V(500, 500), Entity::PLAYERS);
    Entity *victim = Place(&plain, V(300, 300), Entity::ENEMIES);
    victim->hit_points = 3.0f;
    victim->burn_time = 1.0f;
    victim->burn_damage = 10.0f;
    victim->burner = trooper;
    world->Update(0.5f);
    EXPECT_NEAR(victim->hit_points, -2.0f, 1e-4);
    EXPECT_NEAR(trooper->damage_dealt, 3.0f, 1e-4);
    EXPECT_EQ(victim->state, Entity::STATE_DYING);
}

TEST_F(ScapeUpdateTest, ChillIsCappedAtTwoSecondsAndCountsDown)
{
    ProbeType plain("Plain");
    struct Case {
        float chill, dt, expected;
    };
    // 5 is cut to 2 and then loses 0.5, giving 1.5. 1 minus 0.25 gives 0.75. 0.1 minus 0.5 stops
    // at 0.
    const Case kCases[] = {{5.0f, 0.5f, 1.5f}, {1.0f, 0.25f, 0.75f}, {0.1f, 0.5f, 0.0f}};
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.chill);
        Entity *e = Place(&plain, V(200, 200));
        e->chill_time = c.chill;
        world->Update(c.dt);
        EXPECT_FLOAT_EQ(e->chill_time, c.expected);
    }
}

TEST_F(ScapeUpdateTest, EntitiesEndTheUpdateInsideTheField)
{
    ProbeType mover("Mover");
    struct Case {
        vec2_t to, expected;
    };
    // The cases show the update holding positions within x 5..1019 and y 5..763 in this fixture. A
    // NaN x ends at the low edge, 5.
    const Case kCases[] = {
        {V(1030, 300), V(1019, 300)},
        {V(-40, 900), V(5, 763)},
        {V(512, 2), V(512, 5)},
        {V(NAN, 100), V(5, 100)},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::to_string(c.to.x) + "," + std::to_string(c.to.y));
        vec2_t to = c.to;
        // The target is captured by value because c changes each round. The one mover type gets a
        // new callback per case.
        mover.on_update = [to](Entity *e, float) { e->pos = to; };
        Entity *e = Place(&mover, V(500, 300));
        world->Update(0.016f);
        EXPECT_FLOAT_EQ(e->pos.x, c.expected.x);
        EXPECT_FLOAT_EQ(e->pos.y, c.expected.y);
        // After the clamp, the entity must be linked to the cell of its corrected position, not
        // the one its update moved it to.
        EXPECT_EQ(e->cell, world->GetCellAt(e->pos));
        // Each mover is unlinked and freed before the next case, so only one is in the world at a
        // time. CheckRings then confirms the rings are left consistent.
        world->UnlinkEntity(e);
        world->stock->FreeEntity(e);
    }
    CheckRings();
}

TEST_F(ScapeUpdateTest, DistanceTrailsAreSpacedExactlyByTheInterval)
{
    ProbeType rocket("Rocket");
    rocket.fx_trail = Dot();
    rocket.trail_mode = EntityType::TRAIL_DISTANCE;
    rocket.trail_interval = 10.0f;
    float step = 35.0f;
    rocket.on_update = [&step](Entity *e, float) { e->pos.x += step; };
    Entity *e = Place(&rocket, V(100, 200));
    e->velocity = V(250, 0);
    e->angle = 0.25f;
    // A 35-unit step from x = 100 with an interval of 10 crosses 110, 120 and 130. trail_emitted
    // stops at the last mark, 30, while trail_distance holds the full 35.
    world->Update(0.016f);
    std::vector<part_t *> parts = Particles(world->ground_parts);
    ASSERT_EQ(parts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(parts[i]->x, 110.0f + 10.0f * (float)i, 1e-3);
        EXPECT_NEAR(parts[i]->y, 200.0f, 1e-3);
        EXPECT_NEAR(parts[i]->start_angle, 0.25f, 1e-6);
    }
    EXPECT_FLOAT_EQ(e->trail_distance, 35.0f);
    EXPECT_FLOAT_EQ(e->trail_emitted, 30.0f);

    step = 7.0f;  // 42 travelled: the next mark at 140
    world->Update(0.016f);
    parts = Particles(world->ground_parts);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_NEAR(parts[3]->x, 140.0f, 1e-3);

    // 45 travelled against a next mark at 50, so no mark is due.
    step = 3.0f;  // 45: none due
    world->Update(0.016f);
    EXPECT_EQ(Particles(world->ground_parts).size(), 4u);
}

// A body that crosses more trail intervals in a frame than a frame lays (a tiny interval,
// a huge step, held at the field's border) lays the last 64 marks, the newest less than an
// interval behind the body; the rest go unlaid.
// Stepped by a float, a tiny interval never caught up with the distance travelled.
TEST_F(ScapeUpdateTest, DistanceTrailsLayABoundedCountAFrame)
{
    // A 1e-6 interval over 20 units would be 2e7 marks, and a 1e9 step held at the border would be
    // far more, so both cases test the limit of 64. Adding 1e-30 to 20.0f leaves 20.0f unchanged
    // in float.
    struct {
        float interval, step;
        bool marks;  // false: the interval is below the distance's precision, none is laid
    } cases[] = {{1e-6f, 20.0f, true}, {10.0f, 1e9f, true}, {1e-30f, 20.0f, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " " << c.step);
        ProbeType rocket("Rocket");
        rocket.fx_trail = Dot();
        rocket.trail_mode = EntityType::TRAIL_DISTANCE;
        rocket.trail_interval = c.interval;
        const float step = c.step;
        rocket.on_update = [step](Entity *e, float) { e->pos.x += step; };
        Entity *e = Place(&rocket, V(100, 200));
        e->velocity = V(1, 0);
        // Particles already on the layer are counted first, so only this frame's new marks are
        // measured against 64.
        const size_t before = Particles(world->ground_parts).size();
        world->Update(0.016f);
        std::vector<part_t *> parts = Particles(world->ground_parts);
        // before is at most the current size here, so the unsigned subtraction cannot wrap.
        ASSERT_LE(parts.size() - before, 64u);
        if (c.marks) {
            ASSERT_GT(parts.size(), before);
            EXPECT_NEAR(parts.back()->x, e->pos.x, c.interval + 1e-3f);  // less than an interval behind
        }
        world->UnlinkEntity(e);
        world->stock->FreeEntity(e);
        // The layer is cleared, so each case starts from an empty ground layer.
        world->ground_parts->ResetParts();
    }
}

TEST_F(ScapeUpdateTest, DistanceTrailWithoutPositiveIntervalLaysNothing)
{
    // Zero and negative intervals lay no mark. The distance still accumulates, as the 20 after one
    // step shows.
    for (float interval : {0.0f, -5.0f}) {
        SCOPED_TRACE(interval);
        ProbeType rocket("Rocket");
        rocket.fx_trail = Dot();
        rocket.trail_mode = EntityType::TRAIL_DISTANCE;
        rocket.trail_interval = interval;
        rocket.on_update = [](Entity *e, float) { e->pos.x += 20.0f; };
        Entity *e = Place(&rocket, V(100, 200));
        e->velocity = V(1, 0);
        world->Update(0.016f);
        EXPECT_TRUE(Particles(world->ground_parts).empty());
        EXPECT_FLOAT_EQ(e->trail_distance, 20.0f);
        world->UnlinkEntity(e);
        world->stock->FreeEntity(e);
    }
}

// The time trail's interval of 0 and the emitter's 0.0002 s are each expected to fire exactly once
// over one 1 ms step, giving two particles. A 0 ms step that follows adds none.
TEST_F(ScapeUpdateTest, TimeTrailsAndEmittersCountIntervalsBelowOneMillisecondAsOne)
{
    ProbeType smoker("Smoker");
    smoker.fx_trail = Dot();
    smoker.trail_mode = EntityType::TRAIL_TIME;
    smoker.trail_interval = 0.0f;
    Entity *e = Place(&smoker, V(100, 200));
    e->random_phase = 0.0f;
    AddEmitter(Dot(), 0.0002f, true);
    ScreenClock(1);
    world->Update(0.001f);
    std::vector<part_t *> parts = Particles(world->ground_parts);
    ASSERT_EQ(parts.size(), 2u);
    // The first live particle is expected to be the trail mark, at the entity's x of 100. The
    // emitter sits at 300.
    EXPECT_FLOAT_EQ(parts[0]->x, 100.0f);  // the trail, at the entity
    ScreenClock(0);
    world->Update(0.0f);
    EXPECT_EQ(Particles(world->ground_parts).size(), 2u);
}

TEST_F(ScapeUpdateTest, TimeTrailFollowsTheScreenClockWithTheEntitysOffset)
{
    ProbeType smoker("Smoker");
    smoker.fx_trail = Dot();
    smoker.trail_mode = EntityType::TRAIL_TIME;
    smoker.trail_interval = 0.5f;
    Entity *e = Place(&smoker, V(100, 200));
    e->random_phase = 0.05f;  // offset 250 ms: marks when the clock passes 750, 1250 ...
    int marks = 0;
    std::vector<int64_t> at;
    // With 16 ms frames the clock reads 16, 32, and so on. The first reading at or past 750 is 47
    // x 16 = 752, and past 1250 is 79 x 16 = 1264. The 100 frames end at 1600, before 1750.
    for (int frame = 0; frame < 100; ++frame) {
        ScreenClock(16);
        world->Update(0.016f);
        int now = (int)Particles(world->ground_parts).size();
        // The screen time is recorded for each frame in which the live particle count grew.
        if (now > marks)
            at.push_back(sman.time_ms);
        marks = now;
    }
    // (time - 250) / 500 truncates toward zero, so the first boundary is at 750.
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0], 752);
    EXPECT_EQ(at[1], 1264);
}

TEST_F(ScapeUpdateTest, EmitterWaitingForTheLastSpawnTogglesOnceNothingIsQueued)
{
    ProbeType grunt("Grunt");
    // The emitter starts inactive in mode 1. While any spawn is queued, it is expected to stay
    // that way and emit nothing.
    ScapeEmitter *em = AddEmitter(Dot(), 0.1f, false, 1);
    // A spawn time of 100000 keeps the entry queued through the frame.
    ASSERT_NE(world->spawn_manager->AddSpawnInfo(100000, &grunt, V(10, 10)), nullptr);
    ScreenClock(100);
    world->Update(0.1f);
    EXPECT_EQ(em->mode, 1);
    EXPECT_EQ(em->active, 0);
    EXPECT_TRUE(Particles(world->ground_parts).empty());

    // Once the spawn list is empty, one update switches the emitter to mode 0 and active, and it
    // emits in that same frame at its own angle, 0.5.
    world->spawn_manager->ClearSpawnList();
    ScreenClock(100);
    world->Update(0.1f);
    EXPECT_EQ(em->mode, 0);
    EXPECT_EQ(em->active, 1);
    ASSERT_EQ(Particles(world->ground_parts).size(), 1u);
    EXPECT_NEAR(Particles(world->ground_parts)[0]->start_angle, 0.5f, 1e-6);
}

TEST_F(ScapeUpdateTest, The129thDecalOfAFrameIsRefused)
{
    // Dot is called here only to create dot_bitmap.
    Dot();
    color_t white = {1, 1, 1, 1};
    // Each accepted decal gets x equal to its index, so the last slot's x of 127 shows the limit
    // is 128.
    for (int i = 0; i < SCAPE_MAX_DECALS; ++i)
        ASSERT_NE(world->AddDecal(dot_bitmap, V((float)i, 0), 0.0f, 1.0f, white, 0), nullptr) << i;
    EXPECT_EQ(world->AddDecal(dot_bitmap, V(1, 1), 0.0f, 1.0f, white, 0), nullptr);
    EXPECT_EQ(world->num_decals, SCAPE_MAX_DECALS);
    ScapeDecal *last = &world->decals[SCAPE_MAX_DECALS - 1];
    EXPECT_FLOAT_EQ(last->pos.x, 127.0f);
    // The update empties the decal queue, so the next frame accepts decals again.
    world->Update(0.016f);
    EXPECT_EQ(world->num_decals, 0);
    EXPECT_NE(world->AddDecal(dot_bitmap, V(1, 1), 0.0f, 1.0f, white, 1), nullptr);
}

TEST_F(ScapeUpdateTest, DeveloperKey72ScoresWithTheStep)
{
    struct Case {
        int developer, key;
        int gained;
    };
    // Only developer mode 1 with key 72 in state 2 adds 1000 per update. Turning off either gives
    // 0.
    const Case kCases[] = {{1, 2, 1000}, {0, 2, 0}, {1, 0, 0}};
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::to_string(c.developer) + "/" + std::to_string(c.key));
        prog.parms.developer_mode = (uint8_t)c.developer;
        ov->OV_SetKeyStatei(72, c.key);
        int before = game.score;
        world->Update(0.1f);
        EXPECT_EQ(game.score - before, c.gained);
    }
    // The key state and mode persist outside this fixture, so both are set back to 0 for later
    // tests.
    ov->OV_SetKeyStatei(72, 0);
    prog.parms.developer_mode = 0;
}

// Effects are placed in the particle layers' own coordinates, as every effect of the
// world is: trails and emitters land where their entity or place is drawn, also where
// the display's shape differs from the layouts'.
TEST_F(WideScapeUpdateTest, TrailsAndEmittersLandWhereTheirPlaceIsDrawn)
{
    // The check only means something when the two axis scales differ, which a 1024 x 600 display
    // under a 1024 x 768 layout provides.
    ASSERT_NE(sman.reference_scale_x, sman.reference_scale_y);
    ProbeType smoker("Smoker"), rocket("Rocket");
    smoker.fx_trail = Dot();
    smoker.trail_mode = EntityType::TRAIL_TIME;
    smoker.trail_interval = 0.0f;
    rocket.fx_trail = Dot();
    rocket.trail_mode = EntityType::TRAIL_DISTANCE;
    rocket.trail_interval = 10.0f;
    rocket.on_update = [](Entity *e, float) { e->pos.x += 10.0f; };
    Entity *smoke = Place(&smoker, V(100, 200));
    smoke->random_phase = 0.0f;
    Entity *fired = Place(&rocket, V(400, 500));
    fired->velocity = V(600, 0);
    AddEmitter(Dot(), 0.0002f, true);
    ScreenClock(1);
    world->Update(0.001f);
    std::vector<part_t *> parts = Particles(world->ground_parts);
    ASSERT_EQ(parts.size(), 3u);
    // The three expected spots are the smoke trail at its entity (100, 200), the rocket's one mark
    // at 410 after a 10-unit step with interval 10, and the emitter at (300, 200), each mapped by
    // AdjustPosByAverageScale. Particle order is not fixed, so each spot is searched for with
    // any_of.
    const vec2_t expected[] = {AdjustPosByAverageScale(V(100, 200)), AdjustPosByAverageScale(V(410, 500)),
                               AdjustPosByAverageScale(V(300, 200))};
    for (const vec2_t &at : expected) {
        SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
        EXPECT_TRUE(std::any_of(parts.begin(), parts.end(), [&](const part_t *p) {
            return fabsf(p->x - at.x) < 1e-3f && fabsf(p->y - at.y) < 1e-3f;
        }));
    }
}
