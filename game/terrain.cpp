// Terrain generation: the mission's ground composed into the "TERRAIN" bitmap, its
// obstacles placed and the environment emitters created and run ahead (see terrain.h).
#include "game/terrain.h"

#include "app/services/data-numbers.h"
#include "app/services/dataman.h"
#include "app/services/small-maths.h"
#include "app/services/token-lists.h"
#include "app/ui/parts.h"
#include "app/ui/partfx.h"
#include "app/ui/screen-manager.h"
#include "game/game-util.h"
#include "game/gamestate.h"
#include "game/level-view.h"
#include "game/obstacles.h"
#include "game/scape.h"
#include "game/vector-field.h"
#include "ovrecords.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Longest pre-run of the emitters, in seconds of simulated time.
const float kMaxPresimulate = 60.0f;
// The shortest step of the pre-run (a frame at 20 frames a second).
const float kMinPresimulateStep = 0.05f;

DMArray *LevelArray(DMDatabase *level, const char *id)
{
    return level ? level->GetArray(id) : nullptr;
}

const DMNode *LevelNode(DMDatabase *level, const char *array, const char *node)
{
    DMArray *a = LevelArray(level, array);
    return a ? a->GetNode(node) : nullptr;
}

// A number of a node of the level's array, by the levels' declared ranges.
float LevelNumber(DMDatabase *level, const char *array, const DMNode *node, const char *key)
{
    // The level's name is passed as the file name the range checks report. A null level passes
    // null.
    return DataFloat(kLevelRanges, level ? level->name : nullptr, array, node, key);
}

void DrawLevelDecals(DMDatabase *level)
{
    DMArray *decals = LevelArray(level, "environment_decals");
    int count = decals ? decals->GetSize() : 0;
    for (int i = 0; i < count; i++) {
        const DMNode *node = decals->GetNode(i);
        const char *name = NodeText(node, "bitmap");
        const char *blend_mode = NodeText(node, "blend_mode");
        // A decal is additive when its blend_mode is ADDITIVE or its flags hold the ADDITIVE
        // token. Blend, alpha and colour are left as the last decal set them.
        bool additive = (blend_mode && strcmp(blend_mode, "ADDITIVE") == 0) ||
                        HasWholeToken(NodeText(node, "flags"), "ADDITIVE");
        ov->OV_SetBlend(additive ? 1 : 0);
        ov->OV_SetAlpha(LevelNumber(level, "environment_decals", node, "a"));
        ov->OV_SetColor(LevelNumber(level, "environment_decals", node, "r"), LevelNumber(level, "environment_decals", node, "g"), LevelNumber(level, "environment_decals", node, "b"));
        const vec2_t at = {LevelNumber(level, "environment_decals", node, "x"),
                           LevelNumber(level, "environment_decals", node, "y")};
        ov_bitmap_t *bitmap = name ? ov->OV_LoadBitmap(name, 4) : nullptr;
        // The angle is stored in degrees.
        DrawAtLevelPoint(bitmap, at, LevelNumber(level, "environment_decals", node, "angle") * kDegreesToRadians,
                         LevelNumber(level, "environment_decals", node, "scale"));
    }
    // Decal pictures are not kept loaded: each drops this pass's reference and the one
    // its drawing took.
    for (int i = 0; i < count; i++) {
        // Loads by name again to reach the same picture. Entries without a picture are skipped.
        const char *name = NodeText(decals->GetNode(i), "bitmap");
        ov_bitmap_t *bitmap = name ? ov->OV_LoadBitmap(name, 4) : nullptr;
        if (!bitmap)
            continue;
        ov->OV_ReleaseBitmap(bitmap);
        ov->OV_ReleaseBitmap(bitmap);
    }
}

// Draws the base's pad and keeps where it went: the bunker answers a tap there.
void DrawBunkerBackground(Scape *world, const char *name, float bx, float by)
{
    // The pad is reset first, so a level with no bunker background leaves no tappable pad behind
    // from an earlier one.
    world->bunker_pad = BunkerPad();
    if (!name || !*name)
        return;
    ov_bitmap_t *bitmap = ov->OV_LoadBitmap(name, 4);
    if (bitmap) {
        world->bunker_pad = DrawBunkerPad(bitmap, {bx, by});
        ov->OV_ReleaseBitmap(bitmap);
    }
}

}  // namespace

BunkerPad BunkerPadOf(int width, int height, vec2_t base)
{
    BunkerPad pad;
    if (width <= 0 || height <= 0)
        return pad;
    // A zero or negative size returns the default pad, which BunkerPadCovers never matches.
    pad.drawn = 1;
    pad.odd_w = (uint8_t)(width & 1);
    pad.odd_h = (uint8_t)(height & 1);
    // The base is in reference coordinates and is scaled into terrain pixels. Example: a 64×48
    // bitmap at reference_scale 2 gives half_w 64 and half_h 48.
    pad.centre = {base.x * sman.reference_scale_x, base.y * sman.reference_scale_y};
    pad.scale = sman.reference_scale;
    pad.half_w = pad.scale * (float)width / 2.0f;
    pad.half_h = pad.scale * (float)height / 2.0f;
    return pad;
}

BunkerPad DrawBunkerPad(ov_bitmap_t *bitmap, vec2_t base)
{
    if (!bitmap)
        return BunkerPad();
    ov->OV_SetBitmapCacheMode(bitmap, 4);
    // Drawing and hit-testing use the same computed pad, so the tappable area matches the picture.
    const BunkerPad pad = BunkerPadOf(bitmap->width, bitmap->height, base);
    ov->OV_DrawBitmapRS(bitmap, pad.centre.x, pad.centre.y, 0.0f, pad.scale);
    return pad;
}

bool BunkerPadCovers(const BunkerPad &pad, vec2_t terrain_pixel)
{
    if (!pad.drawn || !(pad.half_w > 0.0f) || !(pad.half_h > 0.0f))
        return false;
    // The drawing moves a bitmap of odd size half a pixel up and left.
    const float cx = pad.centre.x - (pad.odd_w ? pad.scale / 2.0f : 0.0f);
    const float cy = pad.centre.y - (pad.odd_h ? pad.scale / 2.0f : 0.0f);
    // Edges are inclusive. Example: width 65 at scale 2 shifts cx 1 pixel left.
    return fabsf(terrain_pixel.x - cx) <= pad.half_w && fabsf(terrain_pixel.y - cy) <= pad.half_h;
}

DMNode *LevelBunkerNode(DMDatabase *level)
{
    DMArray *environment = LevelArray(level, "environment");
    DMNode *bunker = environment ? environment->GetNode("bunker") : nullptr;
    // A bunker node counts only when it has an x value.
    return bunker && bunker->GetValue("x") ? bunker : nullptr;
}

int TerrainPresimulationSteps(float presimulate, float *step)
{
    *step = 0.0f;
    // Times of 0.1 s or less, and NaN, give no pre-run and a step of 0.
    if (!(presimulate > 0.1f))
        return 0;
    if (presimulate > kMaxPresimulate)
        presimulate = kMaxPresimulate;
    // A time just above 0.1 s would give a step that hardly advances and millions of
    // steps, each updating the particles: the step is at least kMinPresimulateStep.
    *step = fmaxf(fminf(presimulate - 0.1f, 0.5f), kMinPresimulateStep);
    // At most kMaxPresimulate / kMinPresimulateStep + 1 steps.
    int steps = 0;
    // Counting by accumulation repeats Presimulate's own float sums. Example: 2 s gives a step of
    // 0.5 and 4 steps; 0.12 s gives a step raised to 0.05 and 3 steps (t = 0, 0.05, 0.1).
    for (float t = 0.0f; t < presimulate; t += *step)
        steps++;
    return steps;
}

int TerrainEmitterIntervalMs(float interval)
{
    float ms = interval * 1000.0f;
    // The interval is kept within 1 ms to one day. The lower bound, which also catches NaN, keeps
    // Presimulate's division from ever being by zero. Example: 0.25 s gives 250.
    if (!(ms >= 1.0f))
        return 1;
    if (ms > 86400000.0f)
        return 86400000;
    return (int)ms;
}

namespace {

// Builds the emitters of the level and returns the longest pre-run asked for.
float CreateEmitters(Scape *world, DMDatabase *level)
{
    // Emitters are rebuilt from scratch on each call, and num_emitters always equals the list's
    // count.
    world->emitters.Clear();
    world->num_emitters = 0;
    float presimulate = 0.0f;
    DMArray *nodes = LevelArray(level, "environment_emitters");
    int count = nodes ? nodes->GetSize() : 0;
    for (int i = 0; i < count; i++) {
        const DMNode *node = nodes->GetNode(i);
        ScapeEmitter emitter;
        memset(&emitter, 0, sizeof emitter);
        emitter.active = HasWholeToken(NodeText(node, "flags"), "DISABLED") ? 0 : 1;
        emitter.mode = 0;
        // Long ids are truncated to fit the field.
        snprintf(emitter.id, sizeof emitter.id, "%s", NodeText(node, "id") ? NodeText(node, "id") : "");
        emitter.pos = vec2_t{LevelNumber(level, "environment_emitters", node, "x"), LevelNumber(level, "environment_emitters", node, "y")};
        const char *layer = NodeText(node, "layer");
        emitter.layer = layer && strcmp(layer, "FORE") == 0 ? world->top_parts : world->ground_parts;
        const char *fx = NodeText(node, "fx");
        emitter.fx = fx && *fx ? pbman.GetFX(fx) : nullptr;
        emitter.interval = LevelNumber(level, "environment_emitters", node, "interval");
        emitter.angle = LevelNumber(level, "environment_emitters", node, "angle") * kDegreesToRadians;
        // Each emitter overwrites ground_angle, so it ends with the last emitter's angle.
        world->ground_angle = emitter.angle;
        world->emitters.InsertLast(emitter);
        world->num_emitters = world->emitters.Count();
        // A single pre-run serves every emitter, so the longest time asked for wins.
        presimulate = fmaxf(presimulate, LevelNumber(level, "environment_emitters", node, "presimulate"));
    }
    return presimulate;
}

void Presimulate(Scape *world, float presimulate)
{
    float step;
    int steps = TerrainPresimulationSteps(presimulate, &step);
    float t = 0.0f;
    for (int s = 0; s < steps; s++) {
        uint32_t from_ms = (uint32_t)(t * 1000.0f), to_ms = (uint32_t)((t + step) * 1000.0f);
        for (int i = 0; i < world->emitters.Count(); i++) {
            const ScapeEmitter &e = world->emitters[i];
            uint32_t interval = (uint32_t)TerrainEmitterIntervalMs(e.interval);
            // An emitter fires when the step crosses a multiple of its interval, at most once per
            // step. Example: interval 300 ms with 500 ms steps: 0 to 500 fires, and 500 to 1000
            // fires once although it passes 600 and 900.
            if (!e.active || from_ms / interval == to_ms / interval)
                continue;
            SpawnEffect(e.layer, e.fx, e.pos, e.angle);
        }
        t += step;
        // Particles advance by the same step after the emitters fire.
        if (world->ground_parts)
            world->ground_parts->UpdateParts(step);
        if (world->top_parts)
            world->top_parts->UpdateParts(step);
    }
}

void PlaceBunkerObstacle(Scape *world, const char *outline, vec2_t pos)
{
    char file[256];
    // Paths longer than the buffer are truncated.
    snprintf(file, sizeof file, "terrain/obstacles/%s.xml", outline);
    ObstacleType *type = ObstacleType::GetObstacleType(file);
    // An unknown outline places nothing. A known one is placed unrotated at scale 1.
    if (type)
        world->AddObstacle(type, pos, 0.0f, 1.0f);
}

}  // namespace

void Scape::GenerateTerrain()
{
    // Within a mission only the bitmap is drawn again: everything else is in place.
    bool rebuild = terrain_generated != 0;
    if (!terrain)
        terrain = ov->OV_CreateBitmap("TERRAIN", sman.virtual_width, sman.virtual_height, 1);
    ov->OV_Printf("Generating terrain..\n");
    DMDatabase *level = game.level_db;
    const char *background_name = NodeText(LevelNode(level, "environment", "background"), "value");
    const char *bunker_background = NodeText(LevelNode(level, "environment", "bunker_background"), "value");
    const DMNode *bunker = LevelBunkerNode(level);
    vec2_t bunker_pos = {LevelNumber(level, "environment", bunker, "x"), LevelNumber(level, "environment", bunker, "y")};
    const char *bunker_outline = NodeText(bunker, "type");
    // A bunker without a type uses the "bunker" outline.
    if (!bunker_outline)
        bunker_outline = "bunker";

    // Without a terrain bitmap there is nothing to compose into: drawing would go to
    // the screen, so composition and decals are dropped.
    bool compose = terrain && ov->OV_SetRenderTarget(terrain);
    ov_bitmap_t *background = nullptr;
    if (compose) {
        background = background_name ? ov->OV_GetBitmapEx(background_name, 4) : nullptr;
        if (background)
            ov->OV_SetBitmapCacheMode(background, 4);
        ov->OV_SetBlend(0);
        ov->OV_SetColor(1.0f, 1.0f, 1.0f);
        DrawLevelBackground(background);
        DrawLevelDecals(level);
    }
    // Emitters are created and pre-run only on the first build, so a rebuild does not restart
    // their effects.
    if (!rebuild)
        Presimulate(this, CreateEmitters(this, level));
    if (compose) {
        // Normal blending again: the last decal may have left it additive, which
        // washed the bunker pad out.
        ov->OV_SetBlend(0);
        ov->OV_SetAlpha(1.0f);
        ov->OV_SetColor(1.0f, 1.0f, 1.0f);
        DrawBunkerBackground(this, bunker_background, bunker_pos.x, bunker_pos.y);
    }

    // The timed span covers obstacle placement and the vector field's border push.
    uint32_t started = ov->OV_GetTime();
    if (rebuild) {
        for (int i = 0; i < placed_obstacles.Count(); i++) {
            // Only the level's own obstacles carry drawn_in_terrain; PlaceBunkerObstacle never
            // sets it, so a rebuild does not draw the bunker outline.
            if (compose && placed_obstacles[i]->drawn_in_terrain)
                placed_obstacles[i]->Draw();
        }
    } else {
        // The vector field is cleared before any obstacle is added.
        if (vector_field)
            vector_field->Clear();
        DMArray *obstacles = LevelArray(level, "obstacles");
        int count = obstacles ? obstacles->GetSize() : 0;
        for (int i = 0; i < count; i++) {
            const DMNode *node = obstacles->GetNode(i);
            ObstacleType *type = ObstacleType::GetObstacleType(NodeText(node, "obstacle"));
            if (!type)
                continue;
            vec2_t pos = {LevelNumber(level, "obstacles", node, "x"), LevelNumber(level, "obstacles", node, "y")};
            Obstacle *placed = AddObstacle(type, pos, LevelNumber(level, "obstacles", node, "angle") * kDegreesToRadians,
                                           LevelNumber(level, "obstacles", node, "scale"));
            // The flag marks this obstacle for drawing again when the terrain is rebuilt.
            placed->drawn_in_terrain = 1;
            if (compose)
                placed->Draw();
        }
        NextObstacleVisitStamp(this);
        // The bunker's outline collides but is not drawn: the bunker pad shows it.
        if (bunker)
            PlaceBunkerObstacle(this, bunker_outline, bunker_pos);
        // The border push is added once all obstacles are in place.
        if (vector_field)
            vector_field->AddBorderPush();
        terrain_generated = 1;
    }
    ov->OV_PrintDebugf(0, "Vector field generation took %.3f seconds.\n",
                       (double)(ov->OV_GetTime() - started) / 1000.0);
    // Drawing goes back to the screen only when the terrain bitmap was made the target.
    if (compose)
        ov->OV_SetRenderTarget(nullptr);
    // Composition is done, so the background's cache mode goes back to 0.
    if (background)
        ov->OV_SetBitmapCacheMode(background, 0);
}
