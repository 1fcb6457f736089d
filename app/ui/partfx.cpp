// The particle effect library: loading effect files into chains of bursts under the
// "PART_FX_LOAD" lock, and spawning them into particle systems (see partfx.h). The
// effect-file functions are in partfx-script.cpp.
#include "app/ui/partfx.h"

#include "app/services/audioman.h"
#include "app/services/luaman-builtins.h"
#include "app/services/luaman.h"
#include "app/services/random.h"
#include "nnumber.h"
#include "ovrecords.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// The library that the script built-ins "CacheFX", "SpawnFX" and "ReloadFxs" below work on.
PartBurstMan pbman;
// The burst that the effect-file functions fill. It is null outside an effect file run, which
// makes "FXParm" and "AddFX" do nothing. LoadLocked sets it for one run and restores it
// afterwards.
fx_t *ed_part_burst = nullptr;
// The library whose file is running. "AddFX" asks it for the next chained slot.
PartBurstMan *ed_part_burs_man = nullptr;

namespace {

// The engine mutex, taken once per thread however deeply loads nest.
thread_local int lock_depth = 0;
// Set while this thread runs an effect file: a new file is not loaded meanwhile, as
// its slots would land inside the chain being built.
thread_local const char *running_file = nullptr;

// Trails spawn at most this many times (a tiny step would otherwise loop for ever).
const int kMaxTrailSpawns = 65536;

// Holds the "PART_FX_LOAD" mutex for the life of the object. Only the outermost object on a thread
// fetches and locks it; inner ones only move the count. Scoped objects are destroyed in reverse
// order, so the outermost object, which holds mutex_, is always the one that unlocks.
class FxLock {
public:
    FxLock()
    {
        // The post-increment sees 0 only for the first lock on this thread.
        if (lock_depth++ == 0) {
            mutex_ = ov->OV_GetMutex("PART_FX_LOAD");
            ov->OV_LockMutex(mutex_);
        }
    }
    ~FxLock()
    {
        // The count reaches 0 only in the outermost object, the one that locked.
        if (--lock_depth == 0)
            ov->OV_UnlockMutex(mutex_);
    }
    // A copy would lower the depth a second time on destruction.
    FxLock(const FxLock &) = delete;
    FxLock &operator=(const FxLock &) = delete;

private:
    ov_mutex_t *mutex_ = nullptr;
};

// A uniform value between a and b; a spread s gives one between -s/2 and s/2.
float Uniform(float a, float b)
{
    // The draw is AppRandom() scaled by 1/32767. A draw of 0 gives a and a draw of 32767 gives b.
    // With a above b the value still lies between them.
    return (float)(a + (b - a) * (AppRandom() / 32767.0));
}
float Uniform(const fx_range_t &r)
{
    return Uniform(r.min, r.max);
}
float Spread(float s)
{
    // A spread of 2 gives a value between -1 and 1. A spread of 0 always gives 0.
    return Uniform(-s / 2, s / 2);
}
int Pick(int n)
{
    // Every caller checks that n is above 0 before calling, since the remainder needs a nonzero
    // divisor.
    return AppRandom() % n;
}

void DefaultToOne(fx_range_t *r)
{
    // A range left at 0..0 counts as not given and becomes 1..1. A range the file sets to 0 0 on
    // purpose is changed too.
    if (r->min == 0 && r->max == 0)
        r->min = r->max = 1;
}

// A fresh burst: white, emitting by time, everything else 0 or none.
void PrepareBurst(fx_t *fx, const char *name)
{
    // The slot owns this copy and FreeSlot frees it. All other fields keep the zeros of a freed or
    // never-used slot.
    fx->name = strdup(name);
    for (int i = 0; i < 3; i++)
        fx->color_min[i] = fx->color_max[i] = 1;
    // "emitter_type" "DISTANCE" turns this off again.
    fx->emit_by_time = 1;
}

// The built-ins "CacheFX", "SpawnFX" and "ReloadFxs".
void CacheFromScript(const char *file)
{
    // GetFX loads on first use and takes the asset references only once per effect.
    pbman.GetFX(file);
}
void SpawnFromScript(const char *file, float x, float y, float p, float q)
{
    // Spawns into the global particle system pman, with p as the angle and q as the delay. A file
    // that does not load gives null, and nothing spawns.
    pbman.SpawnFX(&pman, pbman.GetFX(file), vec2_t{x, y}, p, q);
}
void ReloadFromScript()
{
    pbman.ReloadAllFXs();
}
// Handed to Lua by Init and withdrawn by Shutdown.
const LuaEffectCalls kScriptCalls = {CacheFromScript, SpawnFromScript, ReloadFromScript};

}  // namespace

// Frees only the slots' own strings and points and the Lua state. Assets are given back in
// Shutdown.
PartBurstMan::~PartBurstMan()
{
    for (int i = 0; i < num_slots_; i++)
        FreeSlot(&slots_[i]);
    for (int i = 0; i < num_death_funcs_; i++)
        free(death_funcs_[i].name);
    if (lua_)
        lua_close(lua_);
}

// The lock guards only the Lua state, the one part that effect files use. A second Init keeps the
// open state and registers the functions on it again.
void PartBurstMan::Init()
{
    {
        FxLock hold;
        if (!lua_)
            lua_ = lua_man.OpenStandaloneLuaState();
        if (lua_)
            RegisterEffectFileFunctions(lua_);
    }
    LuaSetEffectCalls(&kScriptCalls);
    for (int i = 0; i < num_death_funcs_; i++)
        free(death_funcs_[i].name);
    // Emptying the table means death functions must be added after Init. Any added before are
    // lost.
    memset(death_funcs_, 0, sizeof death_funcs_);
    num_death_funcs_ = 0;
}

void PartBurstMan::Shutdown()
{
    // The script calls are withdrawn before the slots they reach are emptied.
    LuaSetEffectCalls(nullptr);
    FxLock hold;
    for (int i = 0; i < num_slots_; i++) {
        // ReleaseAssets comes first because FreeSlot zeroes the pointers it needs.
        ReleaseAssets(&slots_[i]);
        FreeSlot(&slots_[i]);
    }
    num_slots_ = 0;
    if (lua_)
        lua_close(lua_);
    lua_ = nullptr;
}

// Gives back what the burst's load took (its bitmaps at a cache mode, its area bitmaps
// and its sounds) and, on the first burst of an effect, the references taken for it once.
// The font was got by name, the pool's own.
void PartBurstMan::ReleaseAssets(fx_t *fx)
{
    // Only GetFX sets the flag, and only on the first burst. The decrease then walks the whole
    // chain.
    if (fx->references_taken)
        DecreaseAssetReferenceCounts(fx);
    fx->references_taken = 0;
    // Bitmaps loaded at cache mode 0 were not referenced, so they are not released.
    for (int i = 0; i < fx->num_bitmaps && fx->bitmaps_referenced; i++)
        ov->OV_ReleaseBitmap(fx->bitmaps[i]);
    ov->OV_ReleaseBitmap(fx->inner_bitmap);
    ov->OV_ReleaseBitmap(fx->edge_bitmap);
    for (int i = 0; i < fx->num_sounds; i++)
        if (fx->sounds[i])
            ov->OV_ReleaseSound(fx->sounds[i]);
}

void PartBurstMan::FreeSlot(fx_t *fx)
{
    free(fx->name);
    free(fx->text);
    free(fx->shape_points);
    free(fx->emitter_name);
    // A zeroed slot has a null name, so name searches skip it, and its counts are 0.
    memset(fx, 0, sizeof *fx);
}

void PartBurstMan::AddPartDeathFunc(const char *name, part_func_t func)
{
    // The table has a fixed size. With duplicate names GetPartDeathFunc returns the first one
    // registered.
    if (num_death_funcs_ >= FX_MAX_DEATH_FUNCS) {
        ov->OV_Printf("PartBurstMan: Too many Part Death Funcs registered, not using '%s'\n", name ? name : "");
        return;
    }
    // A null name is stored as an empty string, so the strcmp in GetPartDeathFunc never meets a
    // null.
    death_funcs_[num_death_funcs_].name = strdup(name ? name : "");
    death_funcs_[num_death_funcs_].func = func;
    num_death_funcs_++;
}

part_func_t PartBurstMan::GetPartDeathFunc(const char *name)
{
    // A null or unknown name gives null, and the particles get no death function.
    if (!name)
        return nullptr;
    for (int i = 0; i < num_death_funcs_; i++)
        if (strcmp(death_funcs_[i].name, name) == 0)
            return death_funcs_[i].func;
    return nullptr;
}

fx_t *PartBurstMan::LoadFX(const char *name, bool addReferences, int cacheMode)
{
    FxLock hold;
    return LoadLocked(name, addReferences, cacheMode);
}

fx_t *PartBurstMan::GetFX(const char *name)
{
    FxLock hold;
    // Loads at cache mode 4. The flag makes the asset references count once per effect, however
    // often GetFX finds it, and ReleaseAssets gives them back.
    fx_t *fx = LoadLocked(name, false, 4);
    if (fx && !fx->references_taken) {
        fx->references_taken = 1;
        IncreaseAssetReferenceCounts(fx);
    }
    return fx;
}

// Caller holds the lock.
fx_t *PartBurstMan::LoadLocked(const char *name, bool addReferences, int cacheMode)
{
    if (!name)
        return nullptr;
    for (int i = 0; i < num_slots_; i++) {
        if (slots_[i].name && strcmp(slots_[i].name, name) == 0) {
            // addReferences only matters for an effect already loaded; a fresh load ignores it.
            if (addReferences && cacheMode != 0)
                IncreaseAssetReferenceCounts(&slots_[i]);
            return &slots_[i];
        }
    }
    if (running_file) {
        ov->OV_PrintDebugf(1, "PartBurstMan: not loading '%s' while the effect '%s' runs.\n", name, running_file);
        return nullptr;
    }
    if (num_slots_ >= FX_MAX_SLOTS) {
        ov->OV_Printf("Particle effect table full, not loading '%s'.\n", name);
        return nullptr;
    }
    // Kept so NextChainedBurst and the "bitmap" key (through GetCacheMode) use the mode of the
    // first burst.
    cache_mode_ = cacheMode;
    fx_t *fx = &slots_[num_slots_++];
    ov->OV_Printf("..caching particle burst '%s'\n", name);
    fx->name = strdup(name);
    // A name starting with '!' gets a slot holding only its name. No file runs and FinishChain is
    // skipped, so SpawnFX finds nothing to draw or play.
    if (name[0] == '!')
        return fx;
    // PrepareBurst copies the name again and sets the white colour and the emission by time.
    free(fx->name);
    PrepareBurst(fx, name);
    fx->bitmaps_referenced = cacheMode != 0;

    // Saved and restored, so the effect-file functions see this burst only while this file runs.
    fx_t *saved_burst = ed_part_burst;
    PartBurstMan *saved_man = ed_part_burs_man;
    ed_part_burst = fx;
    ed_part_burs_man = this;
    // Points at the slot's own name copy, which stays valid while the slot lives.
    running_file = fx->name;
    // Without a Lua state the burst keeps only its defaults.
    if (lua_)
        lua_man.ExecLuaFile(lua_, name);
    running_file = nullptr;
    ed_part_burst = saved_burst;
    ed_part_burs_man = saved_man;

    // The chained bursts are the slots right after fx, because no other load can take a slot while
    // the file runs.
    FinishChain(fx);
    return fx;
}

fx_t *PartBurstMan::NextChainedBurst(fx_t *current)
{
    // A null return makes ed_part_burst null, so the rest of the file's "FXParm" and "AddFX" calls
    // do nothing.
    if (!current || num_slots_ >= FX_MAX_SLOTS) {
        ov->OV_PrintDebugf(1, "Particle effect table full, the chain of '%s' ends here.\n",
                           running_file ? running_file : "");
        return nullptr;
    }
    // Marks that slot current + 1 belongs to the same effect. Every chain walk steps with fx + 1.
    current->chained = 1;
    fx_t *next = &slots_[num_slots_++];
    // Chained bursts share the name "&", which ReloadAllFXs skips.
    PrepareBurst(next, "&");
    next->bitmaps_referenced = cache_mode_ != 0;
    return next;
}

// The defaults that need the whole file, and the emitter effects, for every burst of
// the chain. Caller holds the lock; no file runs on this thread.
void PartBurstMan::FinishChain(fx_t *first)
{
    for (fx_t *fx = first;; fx++) {
        DefaultToOne(&fx->sound_volume);
        DefaultToOne(&fx->sound_freq);
        DefaultToOne(&fx->scale);
        DefaultToOne(&fx->alpha);
        DefaultToOne(&fx->dampening);
        // A graph given no points gets a default. Alpha gets graph_linear_1_0 and scale gets
        // graph_constant1.
        if (fx->alpha_graph.count <= 0)
            fx->alpha_graph = graph_linear_1_0;
        if (fx->scale_graph.count <= 0)
            fx->scale_graph = graph_constant1;
        // Emitter effects are loaded only now, after the run, when running_file no longer refuses
        // them. A new load appends slots after this chain in the fixed array, so fx stays valid.
        // An effect naming itself finds its own first slot. A failed load leaves emitter_fx null,
        // and the particles then emit nothing.
        if (fx->emitter_name) {
            char *emitter = fx->emitter_name;
            fx->emitter_name = nullptr;
            fx->emitter_fx = GetFX(emitter);
            free(emitter);
        }
        // Also stops at the last used slot, so a chained flag never leads past the table.
        if (!fx->chained || fx + 1 >= slots_ + num_slots_)
            break;
    }
}

void PartBurstMan::IncreaseAssetReferenceCounts(fx_t *fx)
{
    // Loading each named bitmap again at mode 4 adds one reference. Bitmaps without a name are
    // skipped.
    for (; fx; fx = fx->chained ? fx + 1 : nullptr)
        for (int i = 0; i < fx->num_bitmaps; i++)
            if (fx->bitmaps[i] && fx->bitmaps[i]->name)
                ov->OV_LoadBitmap(fx->bitmaps[i]->name, 4);
}

void PartBurstMan::DecreaseAssetReferenceCounts(fx_t *fx)
{
    for (; fx; fx = fx->chained ? fx + 1 : nullptr)
        for (int i = 0; i < fx->num_bitmaps; i++)
            if (fx->bitmaps[i])
                ov->OV_ReleaseBitmap(fx->bitmaps[i]);
}

int PartBurstMan::GetNumberOfSlots()
{
    FxLock hold;
    return num_slots_;
}

fx_t *PartBurstMan::GetSlot(int index)
{
    FxLock hold;
    // An index outside 0..num_slots_-1 gives null.
    return index >= 0 && index < num_slots_ ? &slots_[index] : nullptr;
}

void PartBurstMan::ReloadAllFXs()
{
    FxLock hold;
    // Reloading while a file runs on this thread would empty the chain being built.
    if (running_file)
        return;
    int count = num_slots_;
    // A count of 0 still asks for one slot, so null means only that the allocation failed.
    fx_t *old = (fx_t *)malloc(sizeof(fx_t) * (count > 0 ? count : 1));
    if (!old)
        return;
    // A shallow copy. The strings now belong to the copies and are freed at the end. The memset
    // keeps new loads from freeing them.
    memcpy(old, slots_, sizeof(fx_t) * count);
    memset(slots_, 0, sizeof slots_);
    num_slots_ = 0;
    // Chained bursts ("&") come back with the first burst of their effect.
    for (int i = 0; i < count; i++)
        if (old[i].name && strcmp(old[i].name, "&") != 0)
            GetFX(old[i].name);
    for (int i = 0; i < count; i++)
        FreeSlot(&old[i]);
    free(old);
}

void PartBurstMan::SpawnFX(PartMan *system, fx_t *fx, vec2_t position, float angle, float delay)
{
    if (!system)
        return;
    for (; fx; fx = fx->chained ? fx + 1 : nullptr) {
        if (fx->num_sounds > 0) {
            ov_sound_t *sound = fx->sounds[Pick(fx->num_sounds)];
            float volume = Uniform(fx->sound_volume);
            float freq = Uniform(fx->sound_freq);
            aman.PlaySound(sound, volume, 0, freq);
        }
        // Text wins over bitmaps when both a text and a font are set.
        bool text = fx->text && fx->font;
        if (!text && fx->num_bitmaps <= 0)
            continue;  // nothing to draw the particles with
        float rs = system->reference_scale;
        for (int n = 0; n < fx->num_parts; n++) {
            part_t *p = system->GetFreePart();
            if (PartMan::IsThrowaway(p))
                break;  // the pool is full: the rest would be dropped as well
            // A reused particle may still hold the text of an earlier spawn.
            free(p->text);
            p->text = nullptr;
            if (text) {
                p->font = fx->font;
                p->text = strdup(fx->text);
                p->bitmap = nullptr;
                p->draw_func = PMAN_Draw_Text;
            } else {
                p->bitmap = fx->bitmaps[Pick(fx->num_bitmaps)];
                p->font = nullptr;
                p->draw_func = PMAN_Draw_Normal;
            }
            p->r = Uniform(fx->color_min[0], fx->color_max[0]);
            p->g = Uniform(fx->color_min[1], fx->color_max[1]);
            p->b = Uniform(fx->color_min[2], fx->color_max[2]);
            p->a = 1;
            p->alpha = Uniform(fx->alpha);
            p->scale = Uniform(fx->scale);
            p->dampening = Uniform(fx->dampening);
            p->death_func = fx->death_func;

            // The start point is built from the position plus, in order: the offset, an inner
            // bitmap point, an edge point, the box spread, the polar area offset and the initial
            // move. For example, area_box 10 shifts x by between -5 and 5.
            float x = position.x + fx->pos_offset_x, y = position.y + fx->pos_offset_y;
            if (fx->inner_bitmap && fx->num_inner_points > 0) {
                part_point_t at;
                if (GetInnerPoint(fx->inner_bitmap, Pick(fx->num_inner_points), &at)) {
                    x += at.x;
                    y += at.y;
                }
            }
            if (fx->shape_points && fx->num_shape_points > 0) {
                const part_point_t &at = fx->shape_points[Pick(fx->num_shape_points)];
                x += at.x;
                y += at.y;
            }
            if (fx->emitter_fx) {
                p->emitter_fx = fx->emitter_fx;
                p->emit_interval = fx->emit_interval;
                p->emit_countdown = 0;
                p->emit_by_time = fx->emit_by_time;
            }
            x += Spread(fx->area_w);
            y += Spread(fx->area_h);
            // The area direction also includes move_angle. With angle 0, move_angle 0, area_angle
            // pi/2 and area_radius 4 4, y grows by 4.
            float place = angle + fx->move_angle + fx->area_angle + Spread(fx->area_angle_spread);
            float radius = Uniform(fx->area_radius);
            x += cosf(place) * radius;
            y += sinf(place) * radius;

            p->start_angle = angle + fx->rot_angle + Spread(fx->rot_spread);
            p->end_angle = p->start_angle + Uniform(fx->rot_over_life);

            // One direction serves both the initial move and the velocity.
            float dir = angle + fx->move_angle + Spread(fx->move_spread);
            float move = Uniform(fx->init_move);
            x += cosf(dir) * move;
            y += sinf(dir) * move;
            float speed = Uniform(fx->speed);
            p->vx = cosf(dir) * speed;
            p->vy = sinf(dir) * speed;

            // The delay starts the age below the drawn value. Age 0..0 with delay 0.5 gives -0.5.
            p->age = Uniform(fx->age) - delay;
            p->mass = Uniform(fx->mass);
            p->lifetime = Uniform(fx->lifetime);
            p->alpha_graph = &fx->alpha_graph;
            p->scale_graph = &fx->scale_graph;
            p->blend_mode = fx->blend_mode;
            p->trail_x = p->trail_y = p->trail_width = p->trail_alpha = 0;

            // Scales the offsets around the position. With rs 2, a particle at position.x + 3
            // moves to position.x + 6. The emission interval scales only for emission by distance;
            // the lifetime is not scaled.
            if (rs != 1.0f) {
                x = position.x + (x - position.x) * rs;
                y = position.y + (y - position.y) * rs;
                p->vx *= rs;
                p->vy *= rs;
                p->scale *= rs;
                p->mass *= rs;
                if (p->emitter_fx && !p->emit_by_time)
                    p->emit_interval *= rs;
            }
            p->x = x;
            p->y = y;
        }
    }
}

void PartBurstMan::SpawnFXTrail(PartMan *system, fx_t *fx, vec2_t from, vec2_t to, float delaySpan, float step,
                                float startDelay)
{
    // The !(step > 0) test also rejects a NaN step.
    if (!system || !fx || !(step > 0))
        return;
    float dx = to.x - from.x, dy = to.y - from.y;
    float d = sqrtf(dx * dx + dy * dy);
    if (!(d > 0))
        return;
    float angle = atan2f(dy, dx);
    // A trail shorter than one step spawns once, at from.
    if (d < step) {
        SpawnFX(system, fx, from, angle, startDelay);
        return;
    }
    // Caps the spawn count. A length of 1000 with step 0.001 would be 1000000 spawns, so the step
    // becomes 1000/65536.
    if (d / step > kMaxTrailSpawns)
        step = d / kMaxTrailSpawns;
    // 1 to kMaxTrailSpawns steps, also for a length beyond the float range (no number).
    int n = SaturatedInt(d / step, 1, kMaxTrailSpawns);
    // The delays spread over delaySpan in n parts. With d 10 and step 3, n is 3, and the points 0,
    // 3, 6 and 9 get delays startDelay up to startDelay + delaySpan.
    float increment = delaySpan / n;
    float ux = dx / d, uy = dy / d;
    for (int i = 0; i <= n; i++) {
        float along = i * step;
        // Stops before reaching to. With d 9 and step 3, the point at 9 is skipped, so 3 effects
        // spawn.
        if (!(along < d))
            break;
        SpawnFX(system, fx, vec2_t{from.x + ux * along, from.y + uy * along}, angle, startDelay + i * increment);
    }
}
