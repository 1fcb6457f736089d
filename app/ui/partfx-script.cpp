// The effect-file functions, registered only in the effect library's own Lua state:
// "FXParm" (and its two other names) sets a parameter of the burst being filled,
// "AddFX" (and its two other names) starts the next burst of the chain. Both do
// nothing outside an effect file run. Angles are given in degrees, kept in radians.
#include "app/ui/partfx.h"

#include "app/services/luaman.h"

#include "app/services/small-maths.h"
#include "nstring.h"
#include "ovrecords.h"

#include <float.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {


struct Args {
    const char *key;
    const char *text;  // the first value as text (null when not a string or number)
    float a, b;        // the first two values as numbers (0 when missing)
    double number;     // the first value at full precision (counts)
    char number_text[32];            // the text of a first value given as a number
    mutable bool text_read = false;  // the key takes the first value as text, not a number
    mutable bool whole_read = false; // the key takes the first value as a whole number
    mutable int whole_low = 0, whole_high = 0, whole = 0;
    const char *Text() const
    {
        text_read = true;
        return text;
    }
    // The first value as a whole number held in [low, high]: its whole part.
    int Whole(int low, int high) const
    {
        whole_read = true;
        whole_low = low;
        whole_high = high;
        whole = SaturatedInt(number, low, high);
        return whole;
    }
};

// One value of a parameter as a number: Lua's number, or a text read by the rule of
// numbers in text (never Lua's own reading, which takes "0x10" as 16); a value beyond
// the float range, or one too near 0 for it, reads 0, as a float in any file does.
double ParmNumber(lua_State *L, int index, nTextNumberStatus *status)
{
    double v = LuaNumberSaidByCaller(L, index, status);
    if (fabs(v) > (double)FLT_MAX) {
        v = 0.0;
        *status = NTEXT_OUT_OF_RANGE;
    } else if (v != 0.0 && (float)v == 0.0f && *status == NTEXT_NUMBER) {
        v = 0.0;
        *status = NTEXT_UNDERFLOW;
    }
    return v;
}

// Says a value of a number parameter that is not read as written, as given (whole).
void SayParmNumber(lua_State *L, int index, const char *key, nTextNumberStatus status, double read)
{
    const int type = lua_type(L, index);
    if (status == NTEXT_NUMBER || (type != LUA_TNUMBER && type != LUA_TSTRING))
        return;  // a value not given is 0 by the file's own choice
    ov->OV_PrintDebugf(1, "WARNING: burst parm '%s' value %s is %s; read as %.10g\n", key,
                       LuaValueGiven(L, index).c_str(), nTextNumberProblem(status), read);
}

void SetRange(fx_range_t *r, const Args &v)
{
    r->min = v.a;
    r->max = v.b;
}

void AddGraphPoint(part_graph_t *g, const Args &v)
{
    if (g->count < 0)
        g->count = 0;
    if (g->count >= PART_GRAPH_MAX_POINTS)
        return;
    g->points[g->count++] = {v.a, v.b};
}

void ReplaceText(char **field, const char *text)
{
    free(*field);
    *field = text ? strdup(text) : nullptr;
}

// Edge points of a bitmap loaded with its pixels, as start offsets of the burst.
void SetEdgeBitmap(fx_t *fx, const char *name, bool centred)
{
    fx->edge_bitmap = name ? ov->OV_LoadBitmap(name, 6) : nullptr;
    free(fx->shape_points);
    fx->shape_points = nullptr;
    fx->num_shape_points = 0;
    int n = GetNumberOfEdgePoints(fx->edge_bitmap);
    if (n <= 0)
        return;
    fx->shape_points = (part_point_t *)malloc(sizeof(part_point_t) * n);
    if (!fx->shape_points)
        return;
    fx->num_shape_points = centred ? GetEdgePointsCentered(fx->edge_bitmap, fx->shape_points)
                                   : GetEdgePoints(fx->edge_bitmap, fx->shape_points);
}

// Sets one parameter; false for an unknown key.
bool SetParm(fx_t *fx, PartBurstMan *man, const Args &v)
{
    const char *k = v.key;
    if (nStringsMatch(k, "alpha")) SetRange(&fx->alpha, v);
    else if (nStringsMatch(k, "alpha_graph")) AddGraphPoint(&fx->alpha_graph, v);
    else if (nStringsMatch(k, "color_r")) { fx->color_min[0] = v.a; fx->color_max[0] = v.b; }
    else if (nStringsMatch(k, "color_g")) { fx->color_min[1] = v.a; fx->color_max[1] = v.b; }
    else if (nStringsMatch(k, "color_b")) { fx->color_min[2] = v.a; fx->color_max[2] = v.b; }
    else if (nStringsMatch(k, "scale")) SetRange(&fx->scale, v);
    else if (nStringsMatch(k, "scale_graph")) AddGraphPoint(&fx->scale_graph, v);
    else if (nStringsMatch(k, "area_box")) { fx->area_w = v.a; fx->area_h = v.b; }
    else if (nStringsMatch(k, "area_bitmap")) {
        fx->inner_bitmap = v.Text() ? ov->OV_LoadBitmap(v.Text(), 6) : nullptr;
        fx->num_inner_points = GetNumberOfInnerPoints(fx->inner_bitmap);
    }
    else if (nStringsMatch(k, "area_bitmap_edges")) SetEdgeBitmap(fx, v.Text(), false);
    else if (nStringsMatch(k, "area_bitmap_edges_angle")) SetEdgeBitmap(fx, v.Text(), true);
    else if (nStringsMatch(k, "area_angle")) fx->area_angle = v.a * kDegreesToRadians;
    else if (nStringsMatch(k, "area_angle_spread")) fx->area_angle_spread = v.a * kDegreesToRadians;
    else if (nStringsMatch(k, "area_radius")) SetRange(&fx->area_radius, v);
    else if (nStringsMatch(k, "dampening_factor")) SetRange(&fx->dampening, v);
    else if (nStringsMatch(k, "death_func")) fx->death_func = man->GetPartDeathFunc(v.Text());
    else if (nStringsMatch(k, "move_angle")) fx->move_angle = v.a * kDegreesToRadians;
    else if (nStringsMatch(k, "move_angle_spread")) fx->move_spread = v.a * kDegreesToRadians;
    else if (nStringsMatch(k, "init_move") || nStringsMatch(k, "initial_move")) SetRange(&fx->init_move, v);
    else if (nStringsMatch(k, "angle") || nStringsMatch(k, "rotation_angle")) fx->rot_angle = v.a * kDegreesToRadians;
    else if (nStringsMatch(k, "angle_spread") || nStringsMatch(k, "rot_angle_spread")) fx->rot_spread = v.a * kDegreesToRadians;
    else if (nStringsMatch(k, "angle_rps") || nStringsMatch(k, "rot_angle_rps")) {
        fx->rot_over_life.min = v.a * kDegreesToRadians;
        fx->rot_over_life.max = v.b * kDegreesToRadians;
    }
    else if (nStringsMatch(k, "pos_offset")) { fx->pos_offset_x = v.a; fx->pos_offset_y = v.b; }
    else if (nStringsMatch(k, "age")) SetRange(&fx->age, v);
    else if (nStringsMatch(k, "mass")) SetRange(&fx->mass, v);
    else if (nStringsMatch(k, "bitmap")) {
        if (fx->num_bitmaps < FX_MAX_BITMAPS)
            fx->bitmaps[fx->num_bitmaps++] = v.Text() ? ov->OV_LoadBitmap(v.Text(), man->GetCacheMode()) : nullptr;
    }
    else if (nStringsMatch(k, "font")) fx->font = v.Text() ? ov->OV_GetFont(v.Text()) : nullptr;
    else if (nStringsMatch(k, "emitter_type")) fx->emit_by_time = !(v.Text() && strcasecmp(v.Text(), "DISTANCE") == 0);
    else if (nStringsMatch(k, "emitter_fx")) ReplaceText(&fx->emitter_name, v.Text());
    else if (nStringsMatch(k, "emitter_interval")) fx->emit_interval = v.a;
    else if (nStringsMatch(k, "text")) ReplaceText(&fx->text, v.Text());
    else if (nStringsMatch(k, "sound")) {
        if (fx->num_sounds < FX_MAX_SOUNDS)
            fx->sounds[fx->num_sounds++] = v.Text() ? ov->OV_LoadSound(v.Text()) : nullptr;
    }
    else if (nStringsMatch(k, "sound_volume")) SetRange(&fx->sound_volume, v);
    else if (nStringsMatch(k, "sound_freq")) SetRange(&fx->sound_freq, v);
    else if (nStringsMatch(k, "age_to_die")) SetRange(&fx->lifetime, v);
    else if (nStringsMatch(k, "speed") || nStringsMatch(k, "move_speed")) SetRange(&fx->speed, v);
    else if (nStringsMatch(k, "blend_mode")) fx->blend_mode = (v.Text() && strcasecmp(v.Text(), "ADDITIVE") == 0) ? 1 : 0;
    else if (nStringsMatch(k, "num_parts")) fx->num_parts = v.Whole(0, INT_MAX);
    else return false;
    return true;
}

int luaf_FXParm(lua_State *L)
{
    fx_t *fx = ed_part_burst;
    if (!fx || !ed_part_burs_man)
        return 0;
    Args v;
    v.key = lua_tostring(L, 1);
    nTextNumberStatus first, second;
    v.number = ParmNumber(L, 2, &first);
    v.a = (float)v.number;
    v.b = (float)ParmNumber(L, 3, &second);
    // The first value as text: a number (read above as Lua holds it) is written as Lua
    // writes it, beside the stack, so that the arguments stay as given for what is said
    // of them.
    if (lua_type(L, 2) == LUA_TNUMBER) {
        snprintf(v.number_text, sizeof v.number_text, LUA_NUMBER_FMT, v.number);
        v.text = v.number_text;
    } else {
        v.text = lua_tostring(L, 2);
    }
    if (!v.key) {
        ov->OV_PrintDebugf(1, "WARNING: unknown burst parm '%s'\n", "(null)");
        return 0;
    }
    const bool known = SetParm(fx, ed_part_burs_man, v);
    if (!known) {
        ov->OV_PrintDebugf(1, "WARNING: unknown burst parm '%s'\n", v.key);
        return 0;
    }
    if (v.whole_read && first == NTEXT_NUMBER) {
        // A whole parameter reads the whole part: a fraction, or a number past its
        // range, is not read as written.
        if ((double)v.whole != v.number)
            first = (v.number > (double)v.whole_low - 1.0 && v.number < (double)v.whole_high + 1.0)
                        ? NTEXT_NOT_WHOLE
                        : NTEXT_OUT_OF_RANGE;
        v.number = v.whole;
    }
    if (!v.text_read) {
        SayParmNumber(L, 2, v.key, first, v.number);
        SayParmNumber(L, 3, v.key, second, v.b);
    }
    return 0;
}

int luaf_AddFX(lua_State *)
{
    if (!ed_part_burst || !ed_part_burs_man)
        return 0;
    ed_part_burst = ed_part_burs_man->NextChainedBurst(ed_part_burst);
    return 0;
}

}  // namespace

void RegisterEffectFileFunctions(lua_State *L)
{
    static const luaL_Reg kFunctions[] = {
        {"PartBurstParm", luaf_FXParm},
        {"PartFXParm", luaf_FXParm},
        {"FXParm", luaf_FXParm},
        {"PartFXAddNew", luaf_AddFX},
        {"FXAddNew", luaf_AddFX},
        {"AddFX", luaf_AddFX},
        {NULL, NULL},
    };
    for (const luaL_Reg *r = kFunctions; r->name; r++) {
        lua_pushcfunction(L, r->func);
        lua_setglobal(L, r->name);
    }
}
