// The controls' state and the rules that act on entities: selection, primary targets,
// pick-ups, the per-frame update and the references a returning pool record drops.
// Events are read in controls-events.cpp, the overlay drawn in controls-draw.cpp.
#include "game/controls.h"

#include "app/services/audioman.h"
#include "app/services/featureman.h"
#include "app/services/profiles.h"
#include "app/services/prog.h"
#include "app/services/small-maths.h"
#include "app/ui/partfx.h"
#include "game/entities/entity.h"
#include "game/entities/move-path.h"
#include "game/entities/powerups.h"
#include "game/entities/stock.h"
#include "game/entities/weapons.h"
#include "game/game-util.h"
#include "game/gamestate.h"
#include "game/scape.h"

#include <cmath>
#include <cstring>

// Built during static initialisation, before the screen size is known; Init later places the
// sticks from the program's width and height.
Controls controls;
// Overwritten by every pointer-move event ProcessEvent reads.
vec2_t p_hover = {100.0f, 100.0f};

namespace {

// Troopers the per-trooper rules look at, as the squad never holds more.
const int MAX_TROOPERS = 16;

// Pick radius in world units for both trooper selection and enemy targeting, doubled on products
// with the SMALL_SCREEN feature.
float SelectionRadius()
{
    return feature_man.ProductFeatureExists("SMALL_SCREEN") ? 60.0f : 30.0f;
}

// False when no profile is loaded, so primary targeting stays off without one.
bool ProfileHasFeature(const char *name)
{
    return prof != nullptr && prof->TagExists("features", name);
}

}  // namespace

// Flags stay zero until Init, so ProcessEvent consumes no joystick or touch-command input before
// then.
Controls::Controls()
{
    targets.SetShrink(true);
    Reset();
    input_flags = 0;
    stick_radius = 50.0f;
    stick_margin = 20.0f;
    stick_centre[0] = stick_centre[1] = vec2_t{0.0f, 0.0f};
    // With a row-major 3x3 layout, i % 4 == 0 picks indices 0, 4 and 8, which is the diagonal, so
    // calibration starts as the identity matrix.
    for (int i = 0; i < 9; i++)
        calibration[i] = (i % 4 == 0) ? 1.0f : 0.0f;
}

Controls::~Controls() = default;

void Controls::Init(int flags)
{
    input_flags = flags;
    stick_radius = 50.0f;
    stick_margin = 20.0f;
    const float w = (float)prog.parms.width;
    const float h = (float)prog.parms.height;
    // The sticks sit 50 px in from the bottom corners; a 1024x768 display gives (50, 718) and
    // (974, 718).
    stick_centre[0] = vec2_t{50.0f, h - 50.0f};
    stick_centre[1] = vec2_t{w - 50.0f, h - 50.0f};
    for (int i = 0; i < 9; i++)
        calibration[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    Reset();
}

// Clears only per-battle input state; input_flags, stick geometry and the calibration matrix
// survive it.
void Controls::Reset()
{
    for (int i = 0; i < CONTROLS_MAX_TOUCHES; i++) {
        selection[i] = Selection{nullptr, 0.0f, 0.0f};
        touch_pos[i] = vec2_t{0.0f, 0.0f};
        touch_pressed[i] = 0;
    }
    for (int i = 0; i < 2; i++) {
        stick_output[i] = vec2_t{0.0f, 0.0f};
        stick_held[i] = 0;
    }
    targets.Clear();
    tilt = vec2_t{0.0f, 0.0f};
    for (int i = 0; i < 3; i++)
        accel_raw[i] = accel_calibrated[i] = 0.0f;
    touch_active = 0;
    target_toggled = 0;
    // A point off the field, so nothing reads as hovered until a joystick-mode pointer event sets
    // it.
    hover = vec2_t{-100.0f, -100.0f};
}

// The slot is written before the null check, so a miss also empties it. The grab offset is the
// trooper minus the finger: a trooper at (120, 80) under a finger at (100, 90) gives (20, -10).
bool Controls::TrySelectEntity(vec2_t world, int touch)
{
    Scape *w = GetScape();
    if (w == nullptr || touch < 0 || touch >= CONTROLS_MAX_TOUCHES)
        return false;
    Entity *e = w->GetNearestEntityInFriendGroup(world, SelectionRadius(), Entity::MOVABLE, Entity::PLAYERS);
    Selection &s = selection[touch];
    s.entity = e;
    if (e == nullptr)
        return false;
    s.grab_x = e->pos.x - world.x;
    s.grab_y = e->pos.y - world.y;
    e->select_time = game.game_clock;
    if (w->stock != nullptr)
        SpawnTopEffect(w, w->stock->fx_selector, e->pos);
    // The path is created on first selection and then reused, being reset and restarted at the
    // trooper's position on each pick-up.
    if (e->path == nullptr)
        e->path = new MovePath();
    e->path_pos = 0.0f;
    // Stays true until UnselectEntity releases the slot.
    e->path->held = true;
    e->path->Reset();
    e->path->AddPoint(e->pos);
    return true;
}

bool Controls::IsMarkedTarget(Entity *e) const
{
    for (int i = 0; e != nullptr && i < targets.Count(); i++)
        if (targets[i].entity == e)
            return true;
    return false;
}

// Walks backwards so Remove(i) skips no entry, and drops every duplicate marker.
void Controls::RemoveTargetMarker(Entity *e)
{
    for (int i = targets.Count() - 1; i >= 0; i--)
        if (targets[i].entity == e)
            targets.Remove(i);
}

// Toggles a marker on the nearest enemy. ProcessEvent clears target_toggled on each press, so one
// press and its drag moves toggle at most once.
bool Controls::TryAssignPrimaryTarget(vec2_t world)
{
    Scape *w = GetScape();
    if (w == nullptr || game.parms.game_mode == GAME_MODE_COLLECTOR || !ProfileHasFeature("PRIMARY_TARGET"))
        return false;
    Entity *enemy = w->GetNearestEntityInFriendGroup(world, SelectionRadius(), Entity::NORMAL, Entity::ENEMIES);
    Entity *troopers[MAX_TROOPERS];
    // A tap on an already marked enemy unmarks it and clears the target of every trooper aimed at
    // it.
    if (!target_toggled && enemy != nullptr && IsMarkedTarget(enemy)) {
        int n = w->QueryLivingEntitiesInFriendGroup(Entity::MOVABLE, Entity::PLAYERS, troopers, MAX_TROOPERS);
        for (int i = 0; i < n; i++)
            if (troopers[i]->target == enemy)
                troopers[i]->target = nullptr;
        if (w->stock != nullptr)
            SpawnTopEffect(w, w->stock->fx_target_removed, enemy->pos);
        RemoveTargetMarker(enemy);
        target_toggled = 1;
        return true;
    }
    // Returning false lets the caller try a pick-up or the shop instead.
    if (enemy == nullptr || target_toggled)
        return false;
    game.SetTutorialCompleted("TARGETING");
    targets.InsertLast(TargetMarker{enemy, 0.0f});
    aman.PlaySound(ov->OV_GetSound("sfx/targeting"), 1.0f, 0.0f, 1.0f);
    target_toggled = 1;
    if (w->stock != nullptr)
        SpawnTopEffect(w, w->stock->fx_target, enemy->pos);
    // Each armed trooper with any marked target inside its projectile range is set onto the newly
    // marked enemy.
    int n = w->QueryLivingEntitiesInFriendGroup(Entity::MOVABLE, Entity::PLAYERS, troopers, MAX_TROOPERS);
    for (int i = 0; i < n; i++) {
        Entity *t = troopers[i];
        if (t->weapon == nullptr)
            continue;
        for (int j = 0; j < targets.Count(); j++) {
            Entity *marked = targets[j].entity;
            if (marked != nullptr && Distance(marked->pos, t->pos) < t->weapon->projectile_range) {
                t->target = enemy;
                break;
            }
        }
    }
    return true;
}

bool Controls::TryPickStuff(vec2_t world)
{
    Scape *w = GetScape();
    if (w == nullptr)
        return false;
    // Looks for a power-up within 500 world units. The power-up is activated before its entity is
    // killed.
    Entity *pickup = w->GetNearestEntityInFriendGroup(world, 500.0f, Entity::POWERUP, Entity::PLAYERS);
    // A pick-up younger than a second would be refused by its power-up and then lost.
    if (pickup == nullptr || !pickup->IsAlive() || pickup->age < 1.0f)
        return false;
    if (pickup->powerup != nullptr)
        pickup->powerup->Activate(pickup, nullptr);
    w->KillEntity(pickup, nullptr, false);
    return true;
}

void Controls::Update(float dt)
{
    Scape *w = GetScape();
    if (w != nullptr) {
        Entity *troopers[MAX_TROOPERS];
        int n = w->QueryLivingEntitiesInFriendGroup(Entity::MOVABLE, Entity::PLAYERS, troopers, MAX_TROOPERS);
        for (int i = 0; i < n; i++) {
            Entity *t = troopers[i];
            // A selected trooper's highlight rises at 3 per second and an unselected one's falls
            // at 2 per second, clamped to 0..4. Going from 0 to 4 takes about 1.33 s, and fading
            // back takes 2 s.
            t->highlight += IsEntitySelected(t) ? 3.0f * dt : -2.0f * dt;
            t->highlight = Clamp(t->highlight, 0.0f, 4.0f);
            if (t->path != nullptr)
                t->path->Update(dt);
        }
    }
    for (int i = targets.Count() - 1; i >= 0; i--) {
        TargetMarker &m = targets[i];
        // Markers reach full age in 0.5 s. Dead or null targets are dropped, iterating backwards
        // for the same reason as RemoveTargetMarker.
        m.age = fminf(m.age + 2.0f * dt, 1.0f);
        if (m.entity == nullptr || !m.entity->IsAlive())
            targets.Remove(i);
    }
    if (input_flags & CONTROLS_ACCELEROMETER) {
        for (int i = 0; i < 3; i++)
            accel_raw[i] = ov->OV_GetKeyStatef(1610 + i);
        if (w != nullptr && w->config.use_calibration) {
            // Multiplies the raw vector by the row-major matrix, so each calibrated axis is the
            // dot product of one matrix row with the raw reading.
            for (int r = 0; r < 3; r++)
                accel_calibrated[r] = calibration[3 * r] * accel_raw[0] + calibration[3 * r + 1] * accel_raw[1] +
                                      calibration[3 * r + 2] * accel_raw[2];
            tilt = vec2_t{-accel_calibrated[1], accel_calibrated[0]};
        } else {
            tilt = vec2_t{-accel_raw[1], -accel_raw[0]};
        }
    }
    for (int i = 0; i < 2; i++) {
        if (!stick_held[i]) {
            // Released sticks decay by a factor per call, not per second; after 10 calls about
            // 0.35 of the output remains.
            stick_output[i].x *= 0.9f;
            stick_output[i].y *= 0.9f;
        }
    }
}

bool Controls::IsEntitySelected(Entity *e) const
{
    // A trooper held by several fingers at once is reported by any of them.
    for (int i = 0; e != nullptr && i < CONTROLS_MAX_TOUCHES; i++)
        if (selection[i].entity == e)
            return true;
    return false;
}

void Controls::UnselectEntity(Entity *e)
{
    for (int i = 0; e != nullptr && i < CONTROLS_MAX_TOUCHES; i++)
        if (selection[i].entity == e)
            UnselectEntity(i);
}

void Controls::UnselectEntity(int slot)
{
    if (slot < 0 || slot >= CONTROLS_MAX_TOUCHES)
        return;
    Entity *e = selection[slot].entity;
    // Releasing held lets the path behave as unheld once the finger lifts.
    if (e != nullptr && e->path != nullptr)
        e->path->held = false;
    selection[slot] = Selection{nullptr, 0.0f, 0.0f};
}

Entity *Controls::GetSomeSelectedEnt() const
{
    // Returns the lowest slot's entity. ProcessEvent uses it to keep touch_active while another
    // finger still holds a trooper.
    for (int i = 0; i < CONTROLS_MAX_TOUCHES; i++)
        if (selection[i].entity != nullptr)
            return selection[i].entity;
    return nullptr;
}

Entity *Controls::GetSelectedEnt(int slot) const
{
    if (slot < 0 || slot >= CONTROLS_MAX_TOUCHES)
        return nullptr;
    return selection[slot].entity;
}

void Controls::ForgetEntity(Entity *e)
{
    if (e == nullptr)
        return;
    // The record's path is released with it: the slot is emptied without touching it.
    for (int i = 0; i < CONTROLS_MAX_TOUCHES; i++)
        if (selection[i].entity == e)
            selection[i] = Selection{nullptr, 0.0f, 0.0f};
    // Without this, Update would ask a reused record whether it is alive and keep a marker on the
    // new occupant.
    RemoveTargetMarker(e);
}
