// Where a level's points are drawn (see level-view.h).
#include "game/level-view.h"

#include "app/ui/screen-manager.h"
#include "game/scape.h"
#include "ovrecords.h"

// Runs the point through the world's camera first, then stretches each axis by its own reference
// scale; with reference scales 1.5 and 1.25, a camera point of (100, 200) lands at (150, 250).
vec2_t LevelToDisplay(vec2_t level_point)
{
    const Scape *world = GetScape();
    const vec2_t seen = world ? world->TranslatePointToScreenSpace(level_point) : level_point;
    return {seen.x * sman.reference_scale_x, seen.y * sman.reference_scale_y};
}

vec2_t DisplayToLevel(vec2_t display_point)
{
    // Undoes LevelToDisplay in reverse order: divides the reference scales out first, then hands
    // the point back through the world's camera.
    const vec2_t reference = {display_point.x / sman.reference_scale_x, display_point.y / sman.reference_scale_y};
    const Scape *world = GetScape();
    return world ? world->TranslatePointToScape(reference) : reference;
}

void DrawAtLevelPoint(ov_bitmap_t *bitmap, vec2_t level_point, float angle, float scale)
{
    if (!bitmap)
        return;
    const vec2_t at = LevelToDisplay(level_point);
    const float rx = sman.reference_scale_x, ry = sman.reference_scale_y;
    // Scales each axis by its reference scale and moves the origin to the display point, so the
    // bitmap drawn at (0, 0) is centred there and its turn and scale stretch with the display.
    nTransform t = {{rx, 0, 0, at.x, 0, ry, 0, at.y, 0, 0, 1, 0, 0, 0, 0, 1}};
    ov->OV_PushTransform(&t);
    ov->OV_DrawBitmapRS(bitmap, 0.0f, 0.0f, angle, scale);
    ov->OV_PopTransform();
}

void DrawLevelBackground(ov_bitmap_t *background)
{
    if (!background)
        return;
    // Uses the one reference scale for both axes, unlike the per-axis point mapping, so the
    // background keeps its shape.
    const float s = sman.reference_scale;
    const int w = background->width, h = background->height;
    // A bitmap of odd size is drawn half a pixel over, so that its pixels stay whole.
    const float ow = (w % 2) ? 0.5f : 0.0f, oh = (h % 2) ? 0.5f : 0.0f;
    ov->OV_DrawBitmapRS(background, s * (float)w / 2.0f + ow, s * (float)h / 2.0f + oh, 0.0f, s);
}
