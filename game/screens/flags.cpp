// Waving flags (see flags.h).
#include "game/screens/flags.h"

#include "app/services/luaman.h"
#include "app/services/small-maths.h"
#include "ovrecords.h"

#include <lua.hpp>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

// The one registry the script functions load, draw and release flags through.
Flagmaster flagmaster;

namespace {


// Empty text when there is no bitmap or it has no name; this is used only for the log line.
const char *BitmapName(const FlagMesh *flag)
{
    return flag->bitmap && flag->bitmap->name ? flag->bitmap->name : "";
}

// A script id: truncated toward zero; not a number, not finite or outside the int
// range reads as -1 (no flag).
int LuaToFlagId(lua_State *L, int index)
{
    nTextNumberStatus read;
    const double v = LuaNumber(L, index, &read);
    // The bounds keep the cast defined: 3.7 gives 3, -2.5 gives -2, and 3e9 or NaN gives -1.
    if (read != NTEXT_NUMBER || !isfinite(v) || v < -2147483648.0 || v >= 2147483648.0)
        return -1;
    return (int)v;
}

}  // namespace

ov_bitmap_t *LoadFlagBitmap(const char *name, int cache_mode)
{
    ov_bitmap_t *bitmap = ov->OV_LoadBitmap(name, cache_mode);
    // The engine hands out a record for a file it could not read: no pixels, no size.
    if (bitmap && (bitmap->width <= 0 || bitmap->height <= 0)) {
        // Such a record is released here, so callers see only null or a bitmap with a size.
        ov->OV_ReleaseBitmap(bitmap);
        bitmap = nullptr;
    }
    return bitmap;
}

// The flag owns the bitmap in every case. On a bad resolution the bitmap is released and false is
// returned, and the old mesh is already freed, which leaves the flag marked released.
bool BuildFlagMesh(FlagMesh *flag, ov_bitmap_t *bitmap, int resolution)
{
    FreeFlagMesh(flag);
    if (resolution < FLAG_MIN_RESOLUTION || resolution > FLAG_MAX_RESOLUTION) {
        if (bitmap)
            ov->OV_ReleaseBitmap(bitmap);
        return false;
    }
    *flag = FlagMesh();
    flag->bitmap = bitmap;
    const int n = resolution;
    flag->grid_w = n + 1;
    flag->grid_h = n + 1;
    // A resolution of n gives (n+1) by (n+1) vertices: 8 gives 81.
    flag->vertices = (ov_vertex_t *)calloc((size_t)flag->grid_w * (size_t)flag->grid_h, sizeof(ov_vertex_t));
    const float w = bitmap ? (float)bitmap->width : 0.0f;
    const float h = bitmap ? (float)bitmap->height : 0.0f;
    // The render state is the main thread's: a flag a UI script loads on the loading
    // worker keeps depth 0 in its rest mesh (drawing gives every copy the depth anyway).
    const float depth = ov->OV_IsMainThread() ? ov->OV_GetDepthDefault() : 0.0f;
    for (int r = 0; r <= n; r++) {
        for (int c = 0; c <= n; c++) {
            ov_vertex_t &v = flag->vertices[r * flag->grid_w + c];
            // Rest positions span the bitmap in pixels and the texture from 0 to 1. For a
            // 64-pixel-wide bitmap with n 8, column 2 sits at x 16, u 0.25.
            v.x = (float)c / (float)n * w;
            v.y = (float)r / (float)n * h;
            v.z = depth;
            v.color[0] = v.color[1] = v.color[2] = v.color[3] = 255;
            v.u = (float)c / (float)n;
            v.v = (float)r / (float)n;
        }
    }
    return true;
}

// This leaves the flag empty and marked released, so DrawFlagMesh skips it. A second call finds
// null pointers and frees nothing.
void FreeFlagMesh(FlagMesh *flag)
{
    if (flag->bitmap)
        ov->OV_ReleaseBitmap(flag->bitmap);
    free(flag->vertices);
    flag->bitmap = nullptr;
    flag->vertices = nullptr;
    flag->grid_w = flag->grid_h = 0;
    flag->released = true;
}

void AdvanceFlagPhase(FlagMesh *flag, float amount)
{
    flag->phase += amount;
    // The phase wraps at 2, the period of sin(pi * p) in the sway: 1.9 plus 0.3 gives 0.2.
    if (flag->phase > 2.0f)
        flag->phase -= 2.0f;
}

ov_vertex_t WaveFlagVertex(const FlagMesh &flag, const ov_vertex_t &rest, float x, float y, float scale, float alpha,
                           float depth)
{
    ov_vertex_t out = rest;
    const float p = flag.phase;
    // Both ripples scale with v, so the top row (v 0) stays in place and the bottom edge moves
    // most.
    const float a = rest.v * cosf(30.0f * rest.u + 2.0f * kPi * p);
    const float b = rest.v * sinf(20.0f * rest.u + 2.0f * kPi * p);
    const float xr = rest.x + a * flag.ripple_x;
    const float yr = rest.y + b * flag.ripple_y;
    const float g1 = Clamp01(0.5f * a + 1.0f);
    const float g2 = Clamp01(0.5f * b + 1.0f);
    // a and b lie in [-1, 1], so g1 and g2 lie in [0.5, 1]. The shade runs from (0.15 + 0.4 +
    // 0.15) * 255 = 178 up to 255 when both are 1.
    const int grey = (int)((0.3f * g2 + 0.4f + 0.3f * g1) * 255.0f);
    const uint8_t shade = (uint8_t)Clamp(grey, 0, 255);
    out.color[0] = out.color[1] = out.color[2] = shade;
    const float wave = 0.5f * rest.v * (sinf(kPi * p + 5.0f) + 1.0f);
    // The flag leans by wave_x times v and sways by the wave term; the scale and the screen
    // position come last.
    out.x = x + scale * (xr + wave * flag.wave_x + flag.wave_x * rest.v);
    out.y = y + scale * (yr + wave * flag.wave_y);
    out.z = depth;
    // The rest vertex's alpha is multiplied by the caller's alpha, clamped to [0, 1].
    out.color[3] = (uint8_t)((float)rest.color[3] * Clamp01(alpha));
    return out;
}

int FlagBandRows(int columns)
{
    // Rows per band grow with the square of the columns: 12 columns give 1, 24 give 4 and 36 give
    // 9, never fewer than 1 nor more than the columns.
    const int rows = columns * columns / 144;
    return Clamp(rows, 1, columns);
}

void DrawFlagMesh(const FlagMesh &flag, float x, float y, float scale, float alpha)
{
    // A released or empty flag draws nothing.
    if (flag.released || !flag.bitmap || !flag.vertices)
        return;
    ov->OV_SetAlpha(1.0f);
    ov->OV_SetColor(1.0f, 1.0f, 1.0f);
    ov->OV_SetBlend(0);
    const float depth = ov->OV_GetDepthDefault();
    // Each grid vertex on a band's edge is waved once (a vertex is shared by four
    // quads): two rows are kept, the upper and the lower edge of the band being drawn.
    // Drawing runs on the main thread only.
    static std::vector<ov_vertex_t> rows;
    const int w = flag.grid_w;
    const int band = FlagBandRows(w - 1);
    // The static buffer is reused from call to call and sized to two grid rows.
    rows.resize(2 * (size_t)w);
    ov_vertex_t *upper = rows.data(), *lower = upper + w;
    for (int c = 0; c < w; c++)
        upper[c] = WaveFlagVertex(flag, flag.vertices[c], x, y, scale, alpha, depth);
    // Each pass draws band grid rows, and the last band stops at the final row. With 40 columns
    // the band is 11 over 41 rows, drawn as 0-11, 11-22, 22-33 and 33-40.
    for (int r = 0; r + 1 < flag.grid_h; r += band) {
        const int below = r + band < flag.grid_h - 1 ? r + band : flag.grid_h - 1;
        const ov_vertex_t *next = flag.vertices + below * w;
        for (int c = 0; c < w; c++)
            lower[c] = WaveFlagVertex(flag, next[c], x, y, scale, alpha, depth);
        for (int c = 0; c + 1 < w; c++) {
            // Each quad goes to the library with its corners as upper-left, upper-right,
            // lower-left, lower-right.
            ov_vertex_t quad[4] = {upper[c], upper[c + 1], lower[c], lower[c + 1]};
            ov->OV_DrawBitmap4V(flag.bitmap, quad);
        }
        // The lower edge becomes the next band's upper edge, so it is not waved a second time.
        ov_vertex_t *t = upper;
        upper = lower;
        lower = t;
    }
}

// ---- Flagmaster

void Flagmaster::Init()
{
    // The script functions go into each start's registry (the scripting manager empties
    // it when it stops); the flags themselves are set up once.
    lua_man.AddLuaFunction("DrawFlag", luaf_DrawFlag);
    lua_man.AddLuaFunction("LoadFlag", luaf_LoadFlag);
    lua_man.AddLuaFunction("ReleaseFlag", luaf_ReleaseFlag);
    lua_man.AddLuaFunction("SetFlagWind", luaf_SetFlagWind);
    // The lock covers initialised, next_id and the entries, which a UI script on the loading
    // worker can also reach.
    std::lock_guard<std::mutex> hold(lock_);
    if (initialised)
        return;
    initialised = true;
    next_id = 0;
    entries.SetShrink(true);
}

void Flagmaster::Update(float dt)
{
    std::lock_guard<std::mutex> hold(lock_);
    for (int i = 0; i < entries.Count(); i++)
        AdvanceFlagPhase(entries[i]->flag, dt * entries[i]->flag->speed);
}

int Flagmaster::LoadFlag(const char *bitmap_name, int resolution)
{
    const char *name = bitmap_name ? bitmap_name : "";
    // The resolution is checked before anything loads, so a bad one loads nothing. -1 is the
    // no-flag id that scripts get back.
    if (resolution < FLAG_MIN_RESOLUTION || resolution > FLAG_MAX_RESOLUTION) {
        ov->OV_Popupf(0, "Bad flag resolution %d for '%s'", resolution, name);
        return -1;
    }
    ov_bitmap_t *bitmap = LoadFlagBitmap(name, 4);
    if (!bitmap) {
        ov->OV_Popupf(0, "Cant' load flag bitmap: %s", name);
        return -1;
    }
    ov->OV_Printf("loaded flag %s\n", name);
    FlagEntry *entry = new FlagEntry;
    entry->flag = new FlagMesh;
    // The mesh is built outside the lock. Ids are then handed out under it, rising from 0 in load
    // order, and are not reused.
    BuildFlagMesh(entry->flag, bitmap, resolution);
    std::lock_guard<std::mutex> hold(lock_);
    entry->id = next_id++;
    entries.InsertLast(entry);
    return entry->id;
}

bool Flagmaster::DrawFlag(int id, float x, float y, float scale, float alpha)
{
    // -1 gives false; any other id gives true even when no flag has it.
    if (id == -1)
        return false;
    std::lock_guard<std::mutex> hold(lock_);
    for (int i = 0; i < entries.Count(); i++)
        if (entries[i]->id == id) {
            // Drawing happens under the lock, so a release cannot free the mesh during it.
            DrawFlagMesh(*entries[i]->flag, x, y, scale, alpha);
            break;
        }
    return true;
}

int Flagmaster::ReleaseFlag(int id)
{
    if (id == -1)
        return 0;
    FlagEntry *found = nullptr;
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (int i = entries.Count() - 1; i >= 0; i--)
            if (entries[i]->id == id) {
                found = entries[i];
                entries.Remove(i);
                break;
            }
    }
    // The flag is freed outside the lock, once it is out of the list.
    if (found) {
        ov->OV_Printf("releasing flag %s\n", BitmapName(found->flag));
        FreeFlagMesh(found->flag);
        delete found->flag;
        delete found;
    }
    // Any id other than -1 gives 1, whether or not a flag had it.
    return 1;
}

void Flagmaster::SetWindScale(float wave_x, float wave_y, float ripple_x, float ripple_y, float speed)
{
    std::lock_guard<std::mutex> hold(lock_);
    // This applies only to flags loaded now; flags loaded later keep their own settings.
    for (int i = 0; i < entries.Count(); i++) {
        FlagMesh *f = entries[i]->flag;
        f->wave_x = wave_x;
        f->wave_y = wave_y;
        f->ripple_x = ripple_x;
        f->ripple_y = ripple_y;
        f->speed = speed;
    }
}

void Flagmaster::ReleaseAll()
{
    nArray<FlagEntry *> gone;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The list is taken under the lock and the flags are freed after it, so the bitmaps are
        // released with no lock held.
        gone = entries;
        entries.Clear();
    }
    for (int i = 0; i < gone.Count(); i++) {
        FreeFlagMesh(gone[i]->flag);
        delete gone[i]->flag;
        delete gone[i];
    }
}

int Flagmaster::Count()
{
    std::lock_guard<std::mutex> hold(lock_);
    return entries.Count();
}

bool Flagmaster::GetFlag(int id, FlagMesh *out)
{
    std::lock_guard<std::mutex> hold(lock_);
    // out is left untouched when no flag has the id.
    for (int i = 0; i < entries.Count(); i++)
        if (entries[i]->id == id) {
            *out = *entries[i]->flag;
            return true;
        }
    return false;
}

// ---- script functions (arguments read without raising)

int luaf_LoadFlag(lua_State *L)
{
    // A missing or non-text name is passed on as empty text.
    const char *name = lua_tostring(L, 1);
    int resolution = LuaToInt(L, 2);
    lua_pushinteger(L, flagmaster.LoadFlag(name ? name : "", resolution));
    return 1;
}

int luaf_DrawFlag(lua_State *L)
{
    // A bad id reads as -1, so the script gets false and nothing is drawn.
    int id = LuaToFlagId(L, 1);
    bool drawn = flagmaster.DrawFlag(id, LuaToFloat(L, 2), LuaToFloat(L, 3), LuaToFloat(L, 4), LuaToFloat(L, 5));
    lua_pushboolean(L, drawn ? 1 : 0);
    return 1;
}

int luaf_ReleaseFlag(lua_State *L)
{
    lua_pushinteger(L, flagmaster.ReleaseFlag(LuaToFlagId(L, 1)));
    return 1;
}

int luaf_SetFlagWind(lua_State *L)
{
    // All five wind values come from the arguments in order and go to every loaded flag.
    flagmaster.SetWindScale(LuaToFloat(L, 1), LuaToFloat(L, 2), LuaToFloat(L, 3), LuaToFloat(L, 4), LuaToFloat(L, 5));
    return 0;
}
