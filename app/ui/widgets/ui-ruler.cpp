// The ruler (see ui-ruler.h).
#include "app/ui/widgets/ui-ruler.h"

#include "app/services/luaman.h"

#include "app/services/small-maths.h"
#include "app/ui/screen-manager.h"
#include "app/ui/ui-comps-internal.h"
#include "app/ui/ui-property-numbers.h"
#include "app/ui/widgets/ui-widget-frame.h"
#include "ovrecords.h"

#include <lua.hpp>
#include <math.h>
#include <string.h>

#include <algorithm>

using namespace uiwidget;

namespace {

// Draws the bitmap with its two horizontal texture coordinates swapped for this call.
void DrawMirrored(ov_bitmap_t *b, float x, float y, float rotation, float s)
{
    const float u0 = b->hw.u0, u1 = b->hw.u1;
    b->hw.u0 = u1;
    b->hw.u1 = u0;
    ov->OV_DrawBitmapRS(b, x, y, rotation, s);
    b->hw.u0 = u0;
    b->hw.u1 = u1;
}

// The most repeat tiles one ruler draws in a frame: far more than a screen shows of
// tiles a pixel wide, so only a ruler of tiles thinner than that can lose some.
const int kMaxTilesDrawn = 8192;

// The repeat tiles a ruler shows: indices first .. last (none when last < first).
struct TileSpan {
    double first = 0.0, last = -1.0;
};

// Which of `count` tiles, centred at `centre0 + i x tile` along the ruler's axis and at
// `across` beside it, can fall on the program's screen: a tile's centre, taken through
// the ruler's rotation by `angle` about `pivot`, lies within `reach` (the tile's half
// diagonal) of the screen's rectangle. So a ruler of any length costs only the tiles on
// the screen. All in double: no length or position overflows a conversion.
TileSpan VisibleTiles(bool horizontal, double across, double centre0, double tile, double count, vec2_t pivot,
                      float angle, double reach)
{
    TileSpan span;
    if (!(tile > 0.0) || !(count >= 1.0))
        return span;
    const double c = cos((double)angle), sn = sin((double)angle);
    // The tile centre at t along the axis is s + R (p(t) - s), p(t) = (t, across) or
    // (across, t): a line base + t x dir on the screen.
    const double ux = horizontal ? 1.0 : 0.0, uy = horizontal ? 0.0 : 1.0;
    const double px = horizontal ? 0.0 : across, py = horizontal ? across : 0.0;
    const double dx = c * ux - sn * uy, dy = sn * ux + c * uy;
    const double bx = pivot.x + c * (px - pivot.x) - sn * (py - pivot.y);
    const double by = pivot.y + sn * (px - pivot.x) + c * (py - pivot.y);
    double t0 = -HUGE_VAL, t1 = HUGE_VAL;
    ClipToSlab(bx, dx, -reach, (double)uiview::ProgramW() + reach, &t0, &t1);
    ClipToSlab(by, dy, -reach, (double)uiview::ProgramH() + reach, &t0, &t1);
    if (!(t0 <= t1))
        return span;
    span.first = std::max(0.0, ceil((t0 - centre0) / tile));
    span.last = std::min(count - 1.0, floor((t1 - centre0) / tile));
    return span;
}

}  // namespace

void UICompRuler::Update(float) {}

void UICompRuler::SetEndpointBitmap(const char *bitmap_name)
{
    ReplaceBitmapApplyingReferenceCounting(&endpoint_bitmap, bitmap_name);
    UpdateDimensions();
}

void UICompRuler::SetRepeatBitmap(const char *bitmap_name)
{
    ReplaceBitmapApplyingReferenceCounting(&repeat_bitmap, bitmap_name);
    UpdateDimensions();
}

void UICompRuler::ApplyCacheMode(int mode)
{
    ApplyBitmapsCacheMode(this, mode, {endpoint_bitmap, repeat_bitmap}, false);
}

void UICompRuler::Draw()
{
    const float a = BeginDraw(this);
    if (a <= 0.0f)
        return;
    const vec2_t s = GetStaticPos();
    const float angle_now = GetStaticAngle();
    const bool rotated = fabsf(angle_now) >= 1e-6f;
    if (rotated)
        PushRotationAbout(s, angle_now);

    float x0 = s.x, y0 = s.y, x1 = s.x + width, y1 = s.y + height;
    if (align & UIALIGN_HCENTER) {
        x0 -= width / 2.0f;
        x1 -= width / 2.0f;
    }
    if (align & UIALIGN_VCENTER) {
        y0 -= height / 2.0f;
        y1 -= height / 2.0f;
    }
    if (align & UIALIGN_RIGHT) {
        x0 -= width;
        x1 -= width;
    }
    if (align & UIALIGN_BOTTOM) {
        y0 -= height;
        y1 -= height;
    }
    if (endpoint_bitmap && repeat_bitmap && repeat_bitmap->width > 0) {
        const float ds = dynamic_scale;
        const float e = (float)(endpoint_bitmap->width / 2) * ds;
        const float tile = (float)repeat_bitmap->width * ds;
        const float half_tile = (float)(repeat_bitmap->width / 2) * ds;
        const bool horizontal = client_width > client_height;
        const float across = horizontal ? y0 + height / 2.0f : x0 + width / 2.0f;
        const float start = horizontal ? x0 + e : y0 + e;
        const float end = horizontal ? x1 - e : y1 - e;
        const float rotation = horizontal ? 0.0f : kHalfPi;
        // As many whole tiles as fit between the inner ends; of them only those that can
        // show are drawn (a tile is centred on its place, rotated with the ruler).
        const double count = tile > 0.0f ? (double)floorf(fabsf(end - start) / tile) : 0.0;
        // A tile's half diagonal, and the half unit an odd side is moved by.
        const double diagonal = hypot((double)BitmapWidth(repeat_bitmap), (double)BitmapHeight(repeat_bitmap));
        const double reach = fabs((double)ds) * (0.5 * diagonal + 1.0);
        const double centre0 = (double)start + (double)half_tile;
        const TileSpan span = VisibleTiles(horizontal, across, centre0, tile, count, s, rotated ? angle_now : 0.0f, reach);
        const int shown = SaturatedInt(span.last - span.first + 1.0, 0, kMaxTilesDrawn);
        for (int k = 0; k < shown; k++) {
            // In double: far along a long ruler a float would round the tiles together.
            const float along = (float)(centre0 + (span.first + (double)k) * (double)tile);
            if (horizontal)
                ov->OV_DrawBitmapRS(repeat_bitmap, along, across, rotation, ds);
            else
                ov->OV_DrawBitmapRS(repeat_bitmap, across, along, rotation, ds);
        }
        const float first = start - ds * endpoint_offset;
        const float second = end + ds * endpoint_offset;
        if (horizontal) {
            ov->OV_DrawBitmapRS(endpoint_bitmap, first, across, rotation, ds);
            DrawMirrored(endpoint_bitmap, second, across, rotation, ds);
        } else {
            ov->OV_DrawBitmapRS(endpoint_bitmap, across, first, rotation, ds);
            DrawMirrored(endpoint_bitmap, across, second, rotation, ds);
        }
    }
    if (rotated)
        ov->OV_PopTransform();
}

void UICompRuler::EditUpdate(float)
{
    const vec2_t s = GetStaticPos();
    const float ds = dynamic_scale != 0.0f ? dynamic_scale : 1.0f;
    client_width = fabsf(mpos.x - s.x) / ds;
    client_height = fabsf(mpos.y - s.y) / ds;
    UpdateDimensions();
}

void UICompRuler::ExportOwn(FILE *f, const UICompRuler &t)
{
    if (endpoint_bitmap && endpoint_bitmap != t.endpoint_bitmap)
        WriteLuaPropertyText(f, "ruler.endpoint_bitmap", BitmapName(endpoint_bitmap));
    if (repeat_bitmap && repeat_bitmap != t.repeat_bitmap)
        WriteLuaPropertyText(f, "ruler.repeat_bitmap", BitmapName(repeat_bitmap));
    if (client_width != t.client_width)
        fprintf(f, "SetProperty (\"ruler.client_width\", %f);\n", client_width);
    if (client_height != t.client_height)
        fprintf(f, "SetProperty (\"ruler.client_height\", %f);\n", client_height);
    if (endpoint_offset != t.endpoint_offset)
        fprintf(f, "SetProperty (\"ruler.endpoint_offset\", %f);\n", endpoint_offset);
}

int UICompRuler::GetOwnProperty(const char *prop, lua_State *L)
{
    if (strcmp(prop, "ruler.endpoint_bitmap") == 0)
        lua_pushstring(L, BitmapName(endpoint_bitmap));
    else if (strcmp(prop, "ruler.repeat_bitmap") == 0)
        lua_pushstring(L, BitmapName(repeat_bitmap));
    else if (strcmp(prop, "ruler.client_width") == 0)
        lua_pushinteger(L, SaturatedInt(client_width));
    else if (strcmp(prop, "ruler.client_height") == 0)
        lua_pushinteger(L, SaturatedInt(client_height));
    else if (strcmp(prop, "ruler.endpoint_offset") == 0)
        lua_pushinteger(L, SaturatedInt(endpoint_offset));
    else {
        ov->OV_Popupf(1, "UICompRuler::GetProperty: Unknown Property '%s'\n", prop);
        return 0;
    }
    return 1;
}

int UICompRuler::SetOwnProperty(const char *prop, lua_State *L)
{
    if (strcmp(prop, "ruler.endpoint_bitmap") == 0) {
        SetEndpointBitmap(lua_tostring(L, 2));
    } else if (strcmp(prop, "ruler.repeat_bitmap") == 0) {
        SetRepeatBitmap(lua_tostring(L, 2));
    } else if (strcmp(prop, "ruler.client_width") == 0) {
        client_width = UIPropertyFloat(this, L, 2, prop);
        UpdateDimensions();
    } else if (strcmp(prop, "ruler.client_height") == 0) {
        client_height = UIPropertyFloat(this, L, 2, prop);
        UpdateDimensions();
    } else if (strcmp(prop, "ruler.endpoint_offset") == 0) {
        endpoint_offset = UIPropertyFloat(this, L, 2, prop);
        UpdateDimensions();
    } else {
        ov->OV_Popupf(1, "UICompRuler::SetProperty: Unknown Property '%s'\n", prop);
    }
    return 0;
}

void UICompRuler::InheritOwn(const UICompRuler &t)
{
    endpoint_bitmap = t.endpoint_bitmap;
    repeat_bitmap = t.repeat_bitmap;
    client_width = t.client_width;
    client_height = t.client_height;
    endpoint_offset = t.endpoint_offset;
}

// Scale type 3 and 0 keep 1; the result times the static scale is the ruler's own
// dynamic scale. An HCENTER ruler is twice as long (it reaches both ways).
void UICompRuler::UpdateDimensions()
{
    const float w = client_width, h = client_height;
    const float s = NaturalSizeScale(this, w, h);
    dynamic_scale = s;
    const float f = (align & UIALIGN_HCENTER) ? 2.0f : 1.0f;
    width = (float)WholeSize(w * s * f);
    height = (float)WholeSize(h * s * f);
    if (endpoint_bitmap && repeat_bitmap) {
        const float thick = s * fmaxf((float)endpoint_bitmap->height, (float)repeat_bitmap->height);
        if (width > height)
            height = thick;
        else if (width < height)
            width = thick;
    }
}
