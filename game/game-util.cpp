// The game's small helpers: the uniform float draws, a sound played by its name, the
// particle-layer mapping of world points and the "GroundDecal" particle death function.
#include "game/game-util.h"

#include "app/services/audioman.h"
#include "app/services/random.h"
#include "app/ui/partfx.h"
#include "app/ui/parts.h"
#include "app/ui/screen-manager.h"
#include "game/scape.h"

float randf(float a, float b)
{
    // The arithmetic is done in double and divided by the fixed 32767. Example: a=2, b=4 and a
    // draw of 16383 give about 3.0.
    return (float)((double)a + ((double)b - (double)a) * (double)AppRandom() / 32767.0);
}

float Random01()
{
    // The divisor here is the fixed 32767, not APP_RANDOM_MAX.
    return (float)AppRandom() / 32767.0f;
}

void PlayNamedSound(const char *name, float volume, float pan, float frequency)
{
    ov_sound_t *sound = ov->OV_GetSound(name);
    // A name that yields no sound plays nothing.
    if (sound)
        aman.PlaySound(sound, volume, pan, frequency);
}

vec2_t AdjustPosByAverageScale(vec2_t const &p)
{
    float sx = sman.reference_scale_x;
    float sy = sman.reference_scale_y;
    float m = (sx + sy) * 0.5f;
    // A non-positive or NaN average leaves the point unchanged.
    if (!(m > 0.0f))
        return p;
    // Each axis is scaled by its reference scale over the average of the two. Example: sx=2 and
    // sy=1 give m=1.5, so (3,3) becomes (4,2).
    vec2_t out = {p.x * sx / m, p.y * sy / m};
    return out;
}

vec2_t UnadjustPosByAverageScale(vec2_t const &p)
{
    float sx = sman.reference_scale_x;
    float sy = sman.reference_scale_y;
    // Both scales must be positive because each is a divisor. This is the inverse of
    // AdjustPosByAverageScale: with the same scales, (4,2) maps back to (3,3).
    if (!(sx > 0.0f) || !(sy > 0.0f))
        return p;
    float m = (sx + sy) * 0.5f;
    vec2_t out = {p.x / sx * m, p.y / sy * m};
    return out;
}

void SpawnEffect(PartMan *layer, fx_t *fx, vec2_t world_pos, float angle, float delay)
{
    if (layer && fx)
        pbman.SpawnFX(layer, fx, AdjustPosByAverageScale(world_pos), angle, delay);
}

void SpawnTopEffect(Scape *world, fx_t *fx, vec2_t world_pos, float angle)
{
    // A null world gives a null layer, so nothing spawns.
    SpawnEffect(world ? world->top_parts : nullptr, fx, world_pos, angle);
}

// A curve's value at the end of life; a missing curve or one without points counts 1.
static float EndValue(const part_graph_t *graph)
{
    if (!graph || graph->count <= 0)
        return 1.0f;
    return PartGraphValue(graph, 1.0f);
}

void PMAN_func_death_Decal(part_t *part)
{
    Scape *world = GetScape();
    if (!world || !part)
        return;
    // The decal keeps the particle's final look, its alpha and scale multiplied by their curves'
    // end values, at the point mapped back to world coordinates.
    float alpha_end = EndValue(part->alpha_graph);
    float scale_end = EndValue(part->scale_graph);
    vec2_t at = {part->x, part->y};
    color_t color = {1.0f, 1.0f, 1.0f, part->alpha * alpha_end};
    world->AddDecal(part->bitmap, UnadjustPosByAverageScale(at), part->end_angle, scale_end * part->scale, color,
                    0);
}

bool NewsManager_PlayedEnoughToShowNews()
{
    // Returns true whatever the game state.
    return true;
}
