// The emitter (see ui-emitter.h).
#include "app/ui/widgets/ui-emitter.h"

#include "app/services/luaman.h"

#include "app/ui/partfx.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "app/ui/ui-comps-internal.h"
#include "app/ui/ui-property-numbers.h"
#include "app/ui/uiset.h"
#include "nmaths.h"

#include <lua.hpp>
#include <math.h>
#include <string.h>

namespace {

// Caps the pool slots that a single effect in a chain can claim.
const int kMaxBurstSlots = 1536;
// A 0.05 s step and at most 12000 steps limit presimulation to 600 seconds.
const float kPresimulationStep = 0.05f;
const int kMaxPresimulationSteps = 12000;

}  // namespace

void UICompEmitter::SetFX(fx_t *effect)
{
    // Asset reference counts move only once the owner's UI has its cache applied; before that,
    // ApplyCacheMode adjusts them.
    if (owner && owner->ui && owner->ui->cache_applied) {
        if (fx)
            pbman.DecreaseAssetReferenceCounts(fx);
        if (effect)
            pbman.IncreaseAssetReferenceCounts(effect);
    }
    fx = effect;
    // The pool is resized for the new effect.
    RescaleParticleSystem();
}

int UICompEmitter::RequiredPoolSize() const
{
    if (!fx || !(time_interval > 0.0f))
        return 0;
    int total = 0;
    // Chained effects lie next to each other in memory, so the walk steps to b + 1 until an effect
    // is not chained.
    for (const fx_t *b = fx; b; b = b->chained ? b + 1 : nullptr) {
        // The span runs from the smallest starting age to the longest lifetime.
        const float span = fmaxf(b->lifetime.min, b->lifetime.max) - fminf(b->age.min, b->age.max);
        // Limited as a double before it becomes an int: a tiny interval or a huge
        // span would overflow the conversion.
        const double emissions = Clamp((double)span / (double)time_interval, -1e7, 1e7);
        // Each effect needs (parts + 1) × (1 + emissions) slots, clamped to 1..1536. For example,
        // 9 parts, a span of 2 and an interval of 0.5 give 10 × 5 = 50.
        const double count = ((double)b->num_parts + 1.0) * (1.0 + trunc(emissions));
        total += (int)Clamp(count, 1.0, (double)kMaxBurstSlots);
    }
    return total;
}

void UICompEmitter::RescaleParticleSystem()
{
    const int needed = RequiredPoolSize();
    if (needed <= 0)
        return;   // no effect, or no interval to size for: the pool stays
    // The pool is rebuilt only when it has slots beyond the live particles.
    if (particles.GetPoolSize() > particles.GetLiveCount())
        particles.InitParts(needed);
}

void UICompEmitter::Presimulate(float seconds)
{
    if (!(seconds > 0.0f))
        return;
    // The 1e-4 keeps a whole number of steps from rounding up. For example, 1.0 s gives 20 steps,
    // clamped to 1..12000.
    const double steps =
        Clamp(ceil((double)seconds / kPresimulationStep - 1e-4), 1.0, (double)kMaxPresimulationSteps);
    for (int i = 0; i < (int)steps; i++)
        Update(kPresimulationStep);
}

void UICompEmitter::Update(float dt)
{
    particles.UpdateParts(dt);
    if (time_interval > 0.0f && IsActive()) {
        emit_timer += dt;
        // At most one emission happens per Update, and emit_timer keeps the remainder.
        if (emit_timer >= time_interval) {
            emit_timer -= time_interval;
            // Placed at the origin, already aged by the time since the emission moment.
            if (fx)
                pbman.SpawnFX(&particles, fx, {0.0f, 0.0f}, angle, -emit_timer);
        }
    }
    cycle_time += dt;
    // cycle_time wraps within [0, 1).
    if (cycle_time >= 1.0f)
        cycle_time -= 1.0f;
}

void UICompEmitter::Draw()
{
    CalculateDynamicScale();
    // The 1 stands in for a zero scale so the camera division never divides by zero.
    const float ds = dynamic_scale != 0.0f ? dynamic_scale : 1.0f;
    const vec2_t s = GetStaticPos();
    particles.scale = dynamic_scale;
    particles.alpha = GetStaticAlpha();
    // A negative camera at the static position places particles spawned at the origin on the
    // component.
    particles.cam_x = -s.x / ds;
    particles.cam_y = -s.y / ds;
    particles.DrawParts();
}

void UICompEmitter::ApplyCacheMode(int mode)
{
    if (!fx)
        return;
    // Mode 2 increments the counts, mode 3 decrements them, and any other mode does nothing.
    if (mode == 2)
        pbman.IncreaseAssetReferenceCounts(fx);
    else if (mode == 3)
        pbman.DecreaseAssetReferenceCounts(fx);
}

void UICompEmitter::EditUpdate(float)
{
    const int w = uiview::ProgramW();
    // The editor sets the interval from the mouse x position: 0 at the left edge up to 2 at the
    // right.
    if (w > 0)
        time_interval = 2.0f * mpos.x / (float)w;
}

void UICompEmitter::ExportOwn(FILE *f, const UICompEmitter &t)
{
    if (fx && fx != t.fx)
        WriteLuaPropertyText(f, "emitter.fx", fx->name ? fx->name : "");
    if (time_interval != t.time_interval)
        fprintf(f, "SetProperty (\"emitter.time_interval\", \"%g\");\n", time_interval);
    if (initial_simulation_time != t.initial_simulation_time)
        fprintf(f, "SetProperty (\"emitter.initial_simulation_time\", \"%g\");\n", initial_simulation_time);
}

int UICompEmitter::GetOwnProperty(const char *prop, lua_State *L)
{
    if (strcmp(prop, "emitter.fx") == 0)
        lua_pushstring(L, fx && fx->name ? fx->name : "");
    else if (strcmp(prop, "emitter.time_interval") == 0)
        lua_pushnumber(L, time_interval);
    else if (strcmp(prop, "emitter.initial_simulation_time") == 0)
        lua_pushnumber(L, initial_simulation_time);
    else if (strcmp(prop, "emitter.cam_x") == 0)
        lua_pushnumber(L, particles.cam_x);
    else if (strcmp(prop, "emitter.cam_y") == 0)
        lua_pushnumber(L, particles.cam_y);
    else {
        ov->OV_Popupf(1, "UICompEmitter::GetProperty: Unknown Property '%s'\n", prop);
        return 0;
    }
    return 1;
}

int UICompEmitter::SetOwnProperty(const char *prop, lua_State *L)
{
    if (strcmp(prop, "emitter.fx") == 0) {
        // A non-string argument clears the effect.
        const char *file = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
        SetFX(file ? pbman.LoadFX(file, true, 0) : nullptr);
    } else if (strcmp(prop, "emitter.time_interval") == 0) {
        time_interval = UIPropertyFloat(this, L, 2, prop);
        RescaleParticleSystem();
    } else if (strcmp(prop, "emitter.initial_simulation_time") == 0) {
        initial_simulation_time = UIPropertyFloat(this, L, 2, prop);
        // Setting the time runs the presimulation at once.
        Presimulate(initial_simulation_time);
    } else if (strcmp(prop, "emitter.cam_x") == 0) {
        particles.cam_x = UIPropertyFloat(this, L, 2, prop);
    } else if (strcmp(prop, "emitter.cam_y") == 0) {
        particles.cam_y = UIPropertyFloat(this, L, 2, prop);
    } else if (strcmp(prop, "emitter.cam") == 0) {
        particles.cam_x = UIPropertyFloat(this, L, 2, prop);
        particles.cam_y = UIPropertyFloat(this, L, 3, prop);
    } else {
        ov->OV_Popupf(1, "UICompEmitter::SetProperty: Unknown Property '%s'\n", prop);
    }
    return 0;
}

void UICompEmitter::InheritOwn(const UICompEmitter &t)
{
    fx = t.fx;
    time_interval = t.time_interval;
    initial_simulation_time = t.initial_simulation_time;
}
