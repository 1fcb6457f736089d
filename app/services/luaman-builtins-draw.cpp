// Built-in script functions of bitmaps, fonts, drawing, text, render state and
// transforms.
#include "app/services/luaman-builtins.h"
#include "app/services/luaman.h"

#include "app/services/prog.h"
#include "nnumber.h"
#include "ovrecords.h"

#include <math.h>
#include <string.h>
#include <strings.h>

namespace {

// Copies the 16 floats, in the order the three PushTransform builders below lay them out, into an
// engine transform and pushes it onto the engine's transform stack.
void PushTransform(const float (&m)[16])
{
    nTransform t;
    memcpy(t.m, m, sizeof t.m);
    ov->OV_PushTransform(&t);
}

}  // namespace

ov_bitmap_t *LuaNamedBitmap(const char *name)
{
    ov_bitmap_t *b = ov->OV_GetBitmapEx(name, 16);
    return b ? b : ov->OV_GetBitmap(name);
}

int LuaAlignFlags(const char *text)
{
    if (!text)
        return 0;
    int flags = 0;
    if (strstr(text, "BOTTOM"))
        flags |= 2;
    if (strstr(text, "RIGHT"))
        flags |= 1;
    if (strstr(text, "HCENTER"))
        flags |= 8;
    if (strstr(text, "VCENTER"))
        flags |= 4;
    // "CENTER" is also part of "HCENTER" and "VCENTER", so it counts as both centres only when
    // neither was found. "TOP CENTER" gives 12, "HCENTER BOTTOM" gives 8 | 2 = 10, and "vcenter"
    // gives 0 because strstr is case-sensitive.
    if (!(flags & 12) && strstr(text, "CENTER"))
        flags |= 12;
    return flags;
}

int luaf_OV_LoadBitmap(lua_State *L)
{
    const char *name = lua_tostring(L, 1);
    // Mode 4 applies when no second argument is given and when it is "DEFAULT", and "NOTHING"
    // selects 0. Any other word, or a nil passed explicitly, raises a popup, yet the bitmap is
    // still loaded with mode 4.
    int mode = 4;
    if (lua_type(L, 2) != LUA_TNONE) {
        const char *text = lua_tostring(L, 2);
        if (text && strcmp(text, "NOTHING") == 0)
            mode = 0;
        else if (!text || strcmp(text, "DEFAULT") != 0)
            ov->OV_Popupf(1, "Unsupported cache mode in lua OV_LoadBitmap (%s, %s)", TextOrEmpty(name), TextOrEmpty(text));
    }
    ov->OV_LoadBitmap(name, mode);
    return 0;
}

int luaf_OV_GetBitmap(lua_State *L)
{
    // The result is dropped and the script gets nothing; the call only serves the loading and
    // reference taking of OV_GetBitmap.
    ov->OV_GetBitmap(lua_tostring(L, 1));
    return 0;
}

int luaf_OV_GetBitmapWidth(lua_State *L)
{
    ov_bitmap_t *b = LuaNamedBitmap(lua_tostring(L, 1));
    // Gives 0 rather than nil when no bitmap is found.
    lua_pushinteger(L, b ? b->width : 0);
    return 1;
}

int luaf_OV_GetBitmapHeight(lua_State *L)
{
    ov_bitmap_t *b = LuaNamedBitmap(lua_tostring(L, 1));
    lua_pushinteger(L, b ? b->height : 0);
    return 1;
}

int luaf_OV_GetFont(lua_State *L)
{
    ov->OV_GetFont(lua_tostring(L, 1));
    return 0;
}

int luaf_OV_GetFontHeight(lua_State *L)
{
    ov_font_t *f = ov->OV_GetFont(lua_tostring(L, 1));
    lua_pushinteger(L, f ? f->height : 0);
    return 1;
}

int luaf_OV_DrawBitmapRS(lua_State *L)
{
    ov_bitmap_t *b = LuaNamedBitmap(lua_tostring(L, 1));
    if (b)
        ov->OV_DrawBitmapRS(b, LuaToFloat(L, 2), LuaToFloat(L, 3), LuaToFloat(L, 4), LuaToFloat(L, 5));
    return 0;
}

int luaf_OV_DrawBitmapMirroredRS(lua_State *L)
{
    ov_bitmap_t *b = LuaNamedBitmap(lua_tostring(L, 1));
    if (!b)
        return 0;
    float x = LuaToFloat(L, 2), y = LuaToFloat(L, 3), angle = LuaToFloat(L, 4), scale = LuaToFloat(L, 5);
    // Swaps the horizontal texture coordinates for this one draw so it comes out mirrored, then
    // puts them back (u1 takes the swapped u0, which holds the old u1). Without the restore the
    // shared bitmap would stay mirrored for every later draw of it.
    float u0 = b->hw.u0;
    b->hw.u0 = b->hw.u1;
    b->hw.u1 = u0;
    ov->OV_DrawBitmapRS(b, x, y, angle, scale);
    b->hw.u1 = b->hw.u0;
    b->hw.u0 = u0;
    return 0;
}

int luaf_OV_DrawBitmapS(lua_State *L)
{
    ov_bitmap_t *b = LuaNamedBitmap(lua_tostring(L, 1));
    if (!b)
        return 0;
    float x = LuaToFloat(L, 2), y = LuaToFloat(L, 3), s = LuaToFloat(L, 4);
    // An odd width or height moves the point by half a pixel, and the point passed on lies half
    // the scaled size further right and down. Width 33, s 1 and x 10 give 10.5 + 16.5 = 27.
    if (b->width % 2)
        x += 0.5f;
    if (b->height % 2)
        y += 0.5f;
    ov->OV_DrawBitmapRS(b, x + s * b->width * 0.5f, y + s * b->height * 0.5f, 0.0f, s);
    return 0;
}

int luaf_OV_DrawBitmap(lua_State *L)
{
    ov_bitmap_t *b = LuaNamedBitmap(lua_tostring(L, 1));
    if (b)
        ov->OV_DrawBitmap(b, LuaToFloat(L, 2), LuaToFloat(L, 3));
    return 0;
}

int luaf_OV_DrawSubBitmap(lua_State *L)
{
    ov_bitmap_t *b = LuaNamedBitmap(lua_tostring(L, 1));
    if (b)
        ov->OV_DrawSubBitmap(b, LuaToFloat(L, 2), LuaToFloat(L, 3), LuaToFloat(L, 4), LuaToFloat(L, 5), LuaToFloat(L, 6), LuaToFloat(L, 7));
    return 0;
}

int luaf_OV_DrawBitmapAligned(lua_State *L)
{
    ov_bitmap_t *b = LuaNamedBitmap(lua_tostring(L, 1));
    if (!b)
        return 0;
    float x = LuaToFloat(L, 2), y = LuaToFloat(L, 3);
    int flags = LuaAlignFlags(lua_tostring(L, 4));
    // Offsets use the unscaled size with integer halving: a bitmap 33 high drawn "VCENTER" at y
    // 100 goes to 100 - 16 = 84. "BOTTOM" and "VCENTER" together subtract both amounts.
    if (flags & 2)
        y -= b->height;
    if (flags & 4)
        y -= b->height / 2;
    if (flags & 1)
        x -= b->width;
    if (flags & 8)
        x -= b->width / 2;
    ov->OV_DrawBitmap(b, x, y);
    return 0;
}

int luaf_OV_DrawRect(lua_State *L)
{
    ov->OV_DrawRect(LuaToFloat(L, 1), LuaToFloat(L, 2), LuaToFloat(L, 3), LuaToFloat(L, 4));
    return 0;
}

int luaf_OV_DrawLine(lua_State *L)
{
    ov->OV_DrawLine(LuaToFloat(L, 1), LuaToFloat(L, 2), LuaToFloat(L, 3), LuaToFloat(L, 4));
    return 0;
}

// The engine's text call gives no result; the script always gets 0.
int luaf_OV_DrawText(lua_State *L)
{
    ov_font_t *f = ov->OV_GetFont(lua_tostring(L, 1));
    // The widest line drawn, truncated and held in the int range.
    const float widest = ov->OV_DrawTextf(f, LuaToFloat(L, 2), LuaToFloat(L, 3), "%s", TextOrEmpty(lua_tostring(L, 4)));
    lua_pushinteger(L, SaturatedInt(widest));
    return 1;
}

int luaf_SetPixelFilter(lua_State *L)
{
    const char *mode = lua_tostring(L, 1);
    // "POINT" in any case selects filter 0; any other text, or none, selects 1.
    ov->OV_SetPixelFilter(mode && strcasecmp(mode, "POINT") == 0 ? 0 : 1);
    return 0;
}

int luaf_OV_SetColor(lua_State *L)
{
    ov->OV_SetColor(LuaToFloat(L, 1), LuaToFloat(L, 2), LuaToFloat(L, 3));
    return 0;
}

int luaf_OV_SetAlpha(lua_State *L)
{
    ov->OV_SetAlpha(LuaToFloat(L, 1));
    return 0;
}

int luaf_OV_SetBlend(lua_State *L)
{
    const char *mode = lua_tostring(L, 1);
    // Unlike the filter, the blend word is compared case-sensitively: only "ADDITIVE" gives 1, and
    // "additive" gives 0.
    ov->OV_SetBlend(mode && strcmp(mode, "ADDITIVE") == 0 ? 1 : 0);
    return 0;
}

int luaf_OV_SetTextAlign(lua_State *L)
{
    ov->OV_SetTextAlign(LuaAlignFlags(lua_tostring(L, 1)));
    return 0;
}

int luaf_OV_SetTextboxWidth(lua_State *L)
{
    ov->OV_SetTextboxWidth(LuaToInt(L, 1));
    return 0;
}

int luaf_OV_SetTextTransform(lua_State *L)
{
    ov->OV_SetTextTransform(LuaToFloat(L, 1), LuaToFloat(L, 2), LuaToFloat(L, 3));
    return 0;
}

int luaf_OV_SetScissorRect(lua_State *L)
{
    ov->OV_SetScissorRect(LuaToInt(L, 1), LuaToInt(L, 2), LuaToInt(L, 3), LuaToInt(L, 4));
    return 0;
}

int luaf_OV_RemoveScissorRect(lua_State *L)
{
    // Resets the scissor to the whole screen given by the program's width and height parameters,
    // whatever rectangle was set before.
    ov->OV_SetScissorRect(0, 0, prog.parms.width, prog.parms.height);
    return 0;
}

int luaf_OV_SetBitmapFrame(lua_State *L)
{
    ov_bitmap_t *b = LuaNamedBitmap(lua_tostring(L, 1));
    if (b)
        ov->OV_SetBitmapFrame(b, LuaToInt(L, 2));
    return 0;
}

int luaf_OV_GetNumBitmapFrames(lua_State *L)
{
    ov_bitmap_t *b = LuaNamedBitmap(lua_tostring(L, 1));
    lua_pushinteger(L, b ? b->num_frames : 0);
    return 1;
}

int luaf_OV_GetTextWidth(lua_State *L)
{
    ov_font_t *f = ov->OV_GetFont(lua_tostring(L, 1));
    // The engine's float size is truncated and held to the int range before it reaches the script.
    // The "%s" format keeps any percent sign in the script's text literal.
    lua_pushinteger(L, SaturatedInt(ov->OV_GetTextWidthf(f, "%s", TextOrEmpty(lua_tostring(L, 2)))));
    return 1;
}

int luaf_OV_GetTextHeight(lua_State *L)
{
    ov_font_t *f = ov->OV_GetFont(lua_tostring(L, 1));
    lua_pushinteger(L, SaturatedInt(ov->OV_GetTextHeightf(f, "%s", TextOrEmpty(lua_tostring(L, 2)))));
    return 1;
}

int luaf_OV_CreateBitmap(lua_State *L)
{
    const char *kind = lua_tostring(L, 4);
    // Only "RENDER_TARGET", in any case, asks for a render target; the script learns only whether
    // the engine returned a bitmap.
    int target = kind && strcasecmp(kind, "RENDER_TARGET") == 0 ? 1 : 0;
    ov_bitmap_t *b = ov->OV_CreateBitmap(lua_tostring(L, 1), LuaToInt(L, 2), LuaToInt(L, 3), target);
    lua_pushboolean(L, b != nullptr);
    return 1;
}

int luaf_OV_RefreshBitmap(lua_State *L)
{
    // The lookup takes the bitmap through OV_GetBitmap, and true is returned whatever the refresh
    // did.
    ov->OV_RefreshBitmap(ov->OV_GetBitmap(lua_tostring(L, 1)));
    lua_pushboolean(L, 1);
    return 1;
}

int luaf_OV_ReleaseBitmap(lua_State *L)
{
    const char *name = lua_tostring(L, 1);
    // The lookup-only form is used, so a name that is not loaded is reported rather than loaded
    // just to be released.
    ov_bitmap_t *b = ov->OV_GetBitmapEx(name, 16);
    if (b)
        ov->OV_ReleaseBitmap(b);
    else
        ov->OV_Popupf(1, "Lua OV_ReleaseBitmap ('%s') - bitmap isn't loaded at all.", TextOrEmpty(name));
    return 0;
}

int luaf_OV_PushTransformTranslation(lua_State *L)
{
    // The translation sits in the fourth entry of each of the first three rows (indices 3, 7 and
    // 11), and the last row stays 0 0 0 1.
    const float m[16] = {1, 0, 0, LuaToFloat(L, 1), 0, 1, 0, LuaToFloat(L, 2), 0, 0, 1, LuaToFloat(L, 3), 0, 0, 0, 1};
    PushTransform(m);
    return 0;
}

int luaf_OV_PushTransformRotation(lua_State *L)
{
    float a = LuaToFloat(L, 1);
    // The angle goes straight to cosf and sinf, so it is in radians and turns in the x-y plane
    // only.
    float c = cosf(a), s = sinf(a);
    const float m[16] = {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    PushTransform(m);
    return 0;
}

int luaf_OV_PushTransformScale(lua_State *L)
{
    const float m[16] = {LuaToFloat(L, 1), 0, 0, 0, 0, LuaToFloat(L, 2), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    PushTransform(m);
    return 0;
}

int luaf_OV_PopTransform(lua_State *L)
{
    ov->OV_PopTransform();
    return 0;
}

int luaf_OV_SetBitmapCacheMode(lua_State *L)
{
    ov_bitmap_t *b = ov->OV_GetBitmap(lua_tostring(L, 1));
    const char *mode = lua_tostring(L, 2);
    // Without a mode word nothing happens, and an unknown word does nothing either. Matching is
    // case-insensitive, and each "_ONLY" word maps to the same number as its short form.
    if (!mode)
        return 0;
    static const struct {
        const char *word;
        int mode;
    } kModes[] = {
        {"FULL_DATA", 6}, {"HW_DATA", 4}, {"HW_DATA_ONLY", 4}, {"NOTHING", 0},
        {"SOURCE_NAME_ONLY", 0}, {"SW_DATA", 2}, {"SW_DATA_ONLY", 2},
    };
    for (const auto &m : kModes) {
        if (strcasecmp(mode, m.word) == 0) {
            ov->OV_SetBitmapCacheMode(b, m.mode);
            break;
        }
    }
    return 0;
}
