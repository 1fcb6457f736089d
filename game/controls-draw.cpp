// The controls' overlay over the entities (selection rings, target markers, the
// tactical indicators during the pause), the virtual joysticks and the accelerometer.
#include "game/controls.h"

#include "app/services/key-state.h"
#include "app/services/prog.h"
#include "app/services/small-maths.h"
#include "app/ui/screen-manager.h"
#include "game/entities/angles.h"
#include "game/entities/entity-ai.h"
#include "game/entities/entity-types.h"
#include "game/entities/entity.h"
#include "game/entities/stock.h"
#include "game/game-util.h"
#include "game/gamestate.h"
#include "game/scape.h"

#include <cmath>
#include <cstring>

namespace {

// With developer mode on, holding this letter shows the hover point.
const char kKeyHoverReadout = 'Y';

vec2_t ScreenPointOf(Scape *world, vec2_t p)
{
    // A world point turned into screen space, then adjusted by the average scale.
    return AdjustPosByAverageScale(world->TranslatePointToScreenSpace(p));
}

bool IsBunker(const Entity &e)
{
    // The bunker is recognised by its AI's name, not by its entity type.
    return e.type != nullptr && e.type->ai != nullptr && e.type->ai->name != nullptr &&
           strcmp(e.type->ai->name, "BaseBunker") == 0;
}

void DrawTacticalIndicators(Scape *world, Stock *stock)
{
    ov->OV_SetBlend(0);
    const uint32_t now = ov->OV_GetTime();
    for (int i = 0; i < stock->num_entities; i++) {
        Entity &e = stock->entities[i];
        // Dead, non-NORMAL and bunker entities get no marker. Player entities are drawn green and
        // all others red.
        if (e.type == nullptr || !e.IsAlive() || !(e.flags & Entity::NORMAL) || IsBunker(e))
            continue;
        if (e.friend_group == Entity::PLAYERS)
            ov->OV_SetColor(0.3f, 1.0f, 0.3f);
        else
            ov->OV_SetColor(1.0f, 0.2f, 0.2f);
        ov->OV_SetAlpha(0.9f);
        // Each marker turns once every 2000 ms, offset by its random_phase. For example, a phase
        // of 0.25 adds 500 ms, a quarter turn ahead, so the markers do not spin in step.
        const uint32_t turn = (now + (uint32_t)(int)(e.random_phase * 2000.0f)) % 2000u;
        const float angle = kTwoPi * (float)turn / 2000.0f;
        const vec2_t s = ScreenPointOf(world, e.pos);
        ov->OV_DrawBitmapRS(stock->bm_tactic_indicator, s.x, s.y, angle, world->zoom * e.scale);
    }
    // Restores white, fully opaque drawing for later callers.
    ov->OV_SetColor(1.0f, 1.0f, 1.0f);
    ov->OV_SetAlpha(1.0f);
}

// A unit vector, or zeros for a zero vector.
void Normalise3(float v[3])
{
    const float sq = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // The negated test also catches a NaN sum, which becomes a zero vector.
    if (!(sq > 0.0f)) {
        v[0] = v[1] = v[2] = 0.0f;
        return;
    }
    const float k = FastInvSqrt(sq);
    for (int i = 0; i < 3; i++)
        v[i] *= k;
}

void Cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

void Controls::Draw()
{
    Scape *world = GetScape();
    Stock *stock = world != nullptr ? world->stock : nullptr;
    ov->OV_SetAlpha(1.0f);
    if (stock == nullptr)
        return;
    // The hover point is shown both as a fraction of 1024 x 768 and in raw units.
    if (prog.parms.developer_mode && LetterHeld(kKeyHoverReadout))
        ov->OV_DrawTextf(stock->font_medium, 0.0f, 10.0f, "x %.2f  x %.0f\r\ny %.2f  y %.0f", p_hover.x / 1024.0f,
                         p_hover.x, p_hover.y / 768.0f, p_hover.y);
    if (input_flags & CONTROLS_TOUCH_COMMANDS) {
        ov->OV_SetColor(1.0f, 1.0f, 1.0f);
        ov->OV_SetBlend(0);
        for (int i = 0; i < CONTROLS_MAX_TOUCHES; i++) {
            Entity *e = selection[i].entity;
            if (e == nullptr || !e->IsAlive())
                continue;
            const vec2_t s = ScreenPointOf(world, e->pos);
            // The selector shrinks from 3 times size at highlight 0 to 1 times at highlight 1 and
            // above.
            const float scale = world->zoom * e->scale * (3.0f - 2.0f * Clamp01(e->highlight));
            ov->OV_DrawBitmapRS(stock->bm_entity_selector, s.x, s.y, 0.0f, scale);
        }
        for (int i = 0; i < targets.Count(); i++) {
            Entity *e = targets[i].entity;
            if (e == nullptr || !e->IsAlive())
                continue;
            const vec2_t s = ScreenPointOf(world, e->pos);
            ov->OV_DrawBitmapRS(stock->bm_entity_target, s.x, s.y, 0.0f,
                                world->zoom * 1.4f * (2.0f - targets[i].age));
        }
    }
    // Indicators are drawn during the pause even when touch commands are off.
    if (game.paused)
        DrawTacticalIndicators(world, stock);
}

bool Controls::UpdateVirtualJoysticks(vec2_t screen, bool released)
{
    if (!(input_flags & CONTROLS_JOYSTICKS))
        return false;
    Scape *world = GetScape();
    const int mode_a = world != nullptr ? world->config.joystick_mode_a : 0;
    const int mode_b = world != nullptr ? world->config.joystick_mode_b : 0;
    // Stick 0 is active when either mode is 2, and stick 1 when either mode is 3.
    const bool in_use[2] = {mode_a == 2 || mode_b == 2, mode_a == 3 || mode_b == 3};
    for (int s = 0; s < 2; s++) {
        if (!in_use[s])
            continue;
        if (released) {
            const float d0 = hypotf(screen.x - stick_centre[0].x, screen.y - stick_centre[0].y);
            const float d1 = hypotf(screen.x - stick_centre[1].x, screen.y - stick_centre[1].y);
            // On release, the stick whose centre is nearer lets go; on a tie, stick 0 does.
            stick_held[d1 < d0 ? 1 : 0] = 0;
        }
        const float dx = screen.x - stick_centre[s].x, dy = screen.y - stick_centre[s].y;
        const float d = hypotf(dx, dy);
        // A touch outside radius plus margin leaves this stick alone and goes on to the next one.
        if (!(d < stick_radius + stick_margin))
            continue;
        const float r = d / stick_radius;
        // There is an inner 10% dead zone. Beyond it the strength ramps up; for example, r = 0.2
        // gives k = 0.3, and k reaches full strength near r = 0.433. The direction is the unit
        // vector from the centre.
        if (r < 0.1f) {
            stick_output[s] = vec2_t{0.0f, 0.0f};
        } else {
            const float k = Clamp01((r - 0.1f) * 3.0f);
            stick_output[s] = vec2_t{k * dx / d, k * dy / d};
        }
        if (!released)
            stick_held[s] = 1;
        // The first stick within reach takes the touch.
        return true;
    }
    return false;
}

void Controls::CalibrateAccelerometer()
{
    if (!(input_flags & CONTROLS_ACCELEROMETER))
        return;
    float g[3];
    for (int i = 0; i < 3; i++)
        g[i] = ov->OV_GetKeyStatef(1610 + i);
    Normalise3(g);
    float ref[3] = {0.0f, -1.0f, 0.0f};
    // If the read vector equals the reference exactly, their cross product would be zero, so a
    // different reference is used.
    if (g[0] == 0.0f && g[1] == -1.0f && g[2] == 0.0f) {
        ref[1] = 0.0f;
        ref[2] = -1.0f;
    }
    float row0[3], row1[3];
    // row0 is perpendicular to g and the reference, and row1 to g and row0. With g as the third
    // row they form an orthonormal basis, stored row by row in calibration. A zero reading makes
    // every row zero.
    Cross(g, ref, row0);
    Normalise3(row0);
    Cross(g, row0, row1);
    Normalise3(row1);
    for (int i = 0; i < 3; i++) {
        calibration[i] = row0[i];
        calibration[3 + i] = row1[i];
        calibration[6 + i] = g[i];
    }
}
