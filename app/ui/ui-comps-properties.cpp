// The base properties of a component as UI scripts set and read them, with Lua 5.1's
// non-raising conversions: a number from a non-number is 0, a text from nil is none,
// a truth value is false only for nil and false. Property names match with case;
// value words ("ADDITIVE", "PRELOAD" ...) without.
#include "app/ui/ui-comps.h"

#include "app/services/featureman.h"
#include "app/services/luaman.h"
#include "app/ui/ui-comps-internal.h"
#include "app/ui/ui-property-numbers.h"
#include "nnumber.h"
#include "nstring.h"

#include <lua.hpp>
#include <math.h>
#include <string.h>

namespace {

// SetScaleTypeWord stores the index of the matching word as scale_type and compares it with
// UISCALE_ACTUAL_SIZE, and UIScaleTypeWord reads a stored value back through this table, so the
// order must follow the UISCALE_ numbers.
const char *const kScaleTypeWords[8] = {
    "ACTUAL_SIZE",
    "FIT_INSIDE_SCREEN",
    "FIT_TO_COVER_SCREEN",
    "STRETCH_TO_COVER_SCREEN",
    "RELATIVE_TO_SCREEN_WIDTH",
    "RELATIVE_TO_SCREEN_HEIGHT",
    "RELATIVE_TO_SCREEN_SIZE",
    "RELATIVE_TO_PARENT",
};

// A text value without converting a number in place (a later number or flag read of
// the same argument must still see a number): a number is converted on a copy and its
// text kept in buf.
const char *Text(lua_State *L, int index, char *buf, int size)
{
    // Lua 5.1's lua_tostring turns a number slot into a string in place, hence the copy pushed on
    // top; the result lives in buf, so it stays valid after the pop, and for 2.5 buf holds "2.5".
    if (lua_type(L, index) == LUA_TNUMBER) {
        lua_pushvalue(L, index);
        nStringFormat(buf, size, "%s", lua_tostring(L, -1));
        lua_pop(L, 1);
        return buf;
    }
    // A string's pointer points into Lua's own value and is only good while that value stays on
    // the stack; every other type, nil, booleans and tables included, gives null.
    return lua_type(L, index) == LUA_TSTRING ? lua_tostring(L, index) : nullptr;
}

// Reads the user data the Lua manager holds for this state as the set whose script is running;
// parent and scale_type use it to resolve names and to name the file in messages.
UISet *CallingSet(lua_State *L)
{
    return static_cast<UISet *>(lua_man.GetLuaStateUserData(L));
}

const char *SetFile(UISet *set, const char *none)
{
    // A null set and a set without a file both give the fallback, so callers can pass the result
    // straight to a format.
    return set && set->file ? set->file : none;
}

// Whether `candidate` is `comp` or hangs below it.
bool IsSelfOrDescendant(UIComp *candidate, UIComp *comp)
{
    // Walks up from candidate through parent links; reaching comp means candidate is comp or below
    // it. The depth cap ends the walk after 100000 steps if a chain already loops, and the answer
    // is then false.
    for (int depth = 0; candidate && depth < 100000; depth++) {
        if (candidate == comp)
            return true;
        candidate = candidate->parent;
    }
    return false;
}

}  // namespace

// Negative values and values of 8 or more give null; GetProperty then reports
// "RELATIVE_TO_SCREEN_SIZE".
const char *UIScaleTypeWord(int scale_type)
{
    return scale_type >= 0 && scale_type < 8 ? kScaleTypeWords[scale_type] : nullptr;
}

const char *UICacheModeWord(int mode)
{
    // The default case also covers UICACHE_PRELOAD, so any value not named here reads back as
    // "PRELOAD".
    switch (mode) {
    case UICACHE_LOAD_ON_ENTER_RELEASE_ON_LEAVE:
        return "LOAD_ON_ENTER_RELEASE_ON_LEAVE";
    case UICACHE_IGNORE_LOADING:
        return "IGNORE_LOADING";
    case UICACHE_LOAD_ON_ENTER:
        return "LOAD_ON_ENTER";
    default:
        return "PRELOAD";
    }
}

// Values are read from stack index 2 onwards; returns 0 when prop was handled and -1 when prop is
// null, L is null or the name is unknown.
int UIComp::SetProperty(const char *prop, lua_State *L)
{
    if (!prop || !L)
        return -1;
    char number_text[32];
    // The text form of argument 2 is taken once, before any branch, and serves every word-valued
    // property; because Text copies numbers, argument 2 stays a number for the UIPropertyFloat and
    // UIPropertyInt reads that follow.
    const char *text = Text(L, 2, number_text, sizeof number_text);
    if (nStringsMatch(prop, "alpha")) {
        alpha = UIPropertyFloat(this, L, 2, prop);
    } else if (nStringsMatch(prop, "position_offset")) {
        // The pair forms read x from index 2 and y from index 3; a missing y goes through the same
        // conversion as any non-number.
        position_offset_x = UIPropertyFloat(this, L, 2, prop);
        position_offset_y = UIPropertyFloat(this, L, 3, prop);
    } else if (nStringsMatch(prop, "position_offset.x")) {
        position_offset_x = UIPropertyFloat(this, L, 2, prop);
    } else if (nStringsMatch(prop, "position_offset.y")) {
        position_offset_y = UIPropertyFloat(this, L, 2, prop);
    } else if (nStringsMatch(prop, "position_offset.z")) {
        position_offset_z = UIPropertyFloat(this, L, 2, prop);
    } else if (nStringsMatch(prop, "position")) {
        position_x = UIPropertyFloat(this, L, 2, prop);
        position_y = UIPropertyFloat(this, L, 3, prop);
    } else if (nStringsMatch(prop, "position.x")) {
        position_x = UIPropertyFloat(this, L, 2, prop);
    } else if (nStringsMatch(prop, "position.y")) {
        position_y = UIPropertyFloat(this, L, 2, prop);
    } else if (nStringsMatch(prop, "position.z")) {
        position_z = UIPropertyFloat(this, L, 2, prop);
    } else if (nStringsMatch(prop, "angle")) {
        angle = UIPropertyFloat(this, L, 2, prop);
    } else if (nStringsMatch(prop, "scale")) {
        // Scale feeds the dimensions and the dynamic scale, so both are recomputed at once, in
        // that order; the other numeric properties are stored without recomputing anything.
        scale = UIPropertyFloat(this, L, 2, prop);
        UpdateDimensions();
        CalculateDynamicScale();
    } else if (nStringsMatch(prop, "color")) {
        color.r = UIPropertyFloat(this, L, 2, prop);
        color.g = UIPropertyFloat(this, L, 3, prop);
        color.b = UIPropertyFloat(this, L, 4, prop);
        // Alpha changes only when a fifth argument is given, so color(1, 0, 0) turns the component
        // red and keeps its current alpha.
        if (lua_gettop(L) >= 5)
            color.a = UIPropertyFloat(this, L, 5, prop);
    } else if (nStringsMatch(prop, "color.r")) {
        color.r = UIPropertyFloat(this, L, 2, prop);
    } else if (nStringsMatch(prop, "color.g")) {
        color.g = UIPropertyFloat(this, L, 2, prop);
    } else if (nStringsMatch(prop, "color.b")) {
        color.b = UIPropertyFloat(this, L, 2, prop);
    } else if (nStringsMatch(prop, "color.a")) {
        color.a = UIPropertyFloat(this, L, 2, prop);
    } else if (nStringsMatch(prop, "tags")) {
        // Nil text stores an empty string, keeping tags non-null as the constructor set it.
        ReplaceString(&tags, text ? text : "");
    } else if (nStringsMatch(prop, "required_features")) {
        // Nil stores null here, unlike tags; features_present is re-evaluated at once from the new
        // list, and the bitmap helpers consult it to decide whether bitmaps get loaded.
        ReplaceString(&required_features, text);
        features_present = feature_man.EvaluateProductFeatureRequirementList(required_features);
    } else if (nStringsMatch(prop, "width")) {
        // Width and height are read through the integer conversion and stored as floats, so a
        // script can only give them whole numbers.
        width = (float)UIPropertyInt(this, L, 2, prop);
    } else if (nStringsMatch(prop, "height")) {
        height = (float)UIPropertyInt(this, L, 2, prop);
    } else if (nStringsMatch(prop, "active")) {
        active = LuaToFlag(L, 2);
    } else if (nStringsMatch(prop, "interactive")) {
        interactive = LuaToFlag(L, 2);
    } else if (nStringsMatch(prop, "visible")) {
        visible = LuaToFlag(L, 2);
    } else if (nStringsMatch(prop, "fading")) {
        fading = LuaToFlag(L, 2);
    } else if (nStringsMatch(prop, "draw_mode")) {
        // Value words match regardless of case; anything else, nil included, falls back to NORMAL
        // and shows a popup naming the text.
        if (nStringsMatchIncaseSensitive(text, "NORMAL")) {
            draw_mode = UIDRAW_NORMAL;
        } else if (nStringsMatchIncaseSensitive(text, "MIRRORED_VERTICAL")) {
            draw_mode = UIDRAW_MIRRORED_VERTICAL;
        } else if (nStringsMatchIncaseSensitive(text, "MIRRORED_HORIZONTAL")) {
            draw_mode = UIDRAW_MIRRORED_HORIZONTAL;
        } else {
            draw_mode = UIDRAW_NORMAL;
            ov->OV_Popupf(1,
                          "Draw mode '%s' is not supported. Supported modes are e.g. 'NORMAL', "
                          "'MIRRORED_HORIZONTAL', 'MIRRORED_VERTICAL', 'MIRRORED_BOTH'.",
                          text ? text : "");
        }
    } else if (nStringsMatch(prop, "fading_akey")) {
        fading_akey = UIPropertyFloat(this, L, 2, prop);
    } else if (nStringsMatch(prop, "inherit_scale")) {
        // These three use Lua's own truth test, so 0 and "" count as true here.
        inherit_scale = lua_toboolean(L, 2) != 0;
    } else if (nStringsMatch(prop, "inherit_angle")) {
        inherit_angle = lua_toboolean(L, 2) != 0;
    } else if (nStringsMatch(prop, "snap_position_to_pixels")) {
        snap_position_to_pixels = lua_toboolean(L, 2) != 0;
    } else if (nStringsMatch(prop, "custom_draw")) {
        custom_draw = LuaToFlag(L, 2);
    } else if (nStringsMatch(prop, "blend_mode")) {
        // ADDITIVE gives 1 and REPLACE 2 in any case, e.g. "additive" gives 1; every other word
        // gives 0.
        blend_mode = nStringsMatchIncaseSensitive(text, "ADDITIVE")  ? 1
                     : nStringsMatchIncaseSensitive(text, "REPLACE") ? 2
                                                                     : 0;
    } else if (nStringsMatch(prop, "pixel_filter")) {
        // Only POINT selects 0; every other word, nil included, gives 1, the constructor's value.
        pixel_filter = nStringsMatchIncaseSensitive(text, "POINT") ? 0 : 1;
    } else if (nStringsMatch(prop, "screen_origin")) {
        // Only VIRTUAL selects the virtual origin; anything else, nil included, selects the actual
        // one, although a new component starts virtual.
        screen_origin = nStringsMatchIncaseSensitive(text, "VIRTUAL") ? UIORIGIN_VIRTUAL : UIORIGIN_ACTUAL;
    } else if (nStringsMatch(prop, "parent")) {
        // The parent is looked up by name in the calling script's set, so it must already have
        // been declared in that set.
        SetParentByName(text, CallingSet(L));
    } else if (nStringsMatch(prop, "inherit")) {
        // Properties that InheritFrom copies are overwritten if set before this, so a script sets
        // inherit first and its own values after.
        InheritByName(text);
    } else if (nStringsMatch(prop, "localize")) {
        // Any non-zero number turns localization on, e.g. 2 gives true and 0 false.
        localize = UIPropertyInt(this, L, 2, prop) != 0;
    } else if (nStringsMatch(prop, "scale_type")) {
        SetScaleTypeWord(text, CallingSet(L));
    } else if (nStringsMatch(prop, "expanded_hit_area")) {
        expanded_hit_area = UIPropertyFloat(this, L, 2, prop);
    } else if (nStringsMatch(prop, "name")) {
        SetName(text);
    } else if (nStringsMatch(prop, "parent_anchor")) {
        // The parsed align bits are cut to 16 bits for parent_anchor.
        parent_anchor = (uint16_t)ParseAlignFlags(text);
    } else if (nStringsMatch(prop, "align")) {
        align = ParseAlignFlags(text);
    } else if (nStringsMatch(prop, "snd_over")) {
        // A nil name clears the sound; a given name is looked up with OV_GetSound on each set.
        snd_over = text ? ov->OV_GetSound(text) : nullptr;
    } else if (nStringsMatch(prop, "snd_press")) {
        snd_press = text ? ov->OV_GetSound(text) : nullptr;
    } else if (nStringsMatch(prop, "snd_release")) {
        snd_release = text ? ov->OV_GetSound(text) : nullptr;
    } else if (nStringsMatch(prop, "cache_mode")) {
        // DEFAULT is another word for LOAD_ON_ENTER_RELEASE_ON_LEAVE, which an unknown word also
        // falls back to, with a popup.
        if (nStringsMatchIncaseSensitive(text, "DEFAULT") ||
            nStringsMatchIncaseSensitive(text, "LOAD_ON_ENTER_RELEASE_ON_LEAVE")) {
            cache_mode = UICACHE_LOAD_ON_ENTER_RELEASE_ON_LEAVE;
        } else if (nStringsMatchIncaseSensitive(text, "PRELOAD")) {
            cache_mode = UICACHE_PRELOAD;
        } else if (nStringsMatchIncaseSensitive(text, "LOAD_ON_ENTER")) {
            cache_mode = UICACHE_LOAD_ON_ENTER;
        } else if (nStringsMatchIncaseSensitive(text, "IGNORE_LOADING")) {
            cache_mode = UICACHE_IGNORE_LOADING;
        } else {
            cache_mode = UICACHE_LOAD_ON_ENTER_RELEASE_ON_LEAVE;
            ov->OV_Popupf(1,
                          "Cache mode '%s' is not supported. Supported modes are e.g. 'PRELOAD' and "
                          "'LOAD_ON_ENTER_RELEASE_ON_LEAVE'.",
                          text ? text : "");
        }
    } else if (nStringsMatch(prop, "position_type")) {
        // RELATIVE is short for RELATIVE_TO_PARENT; any other word, nil included, makes the
        // position absolute without a popup.
        if (nStringsMatchIncaseSensitive(text, "RELATIVE") || nStringsMatchIncaseSensitive(text, "RELATIVE_TO_PARENT"))
            position_type = UIPOS_RELATIVE_TO_PARENT;
        else if (nStringsMatchIncaseSensitive(text, "RELATIVE_TO_SCREEN"))
            position_type = UIPOS_RELATIVE_TO_SCREEN;
        else
            position_type = UIPOS_ABSOLUTE;
    } else {
        // Names matching no built-in property are tried against the six script words (OnLoad to
        // OnUpdate); nil text clears that script.
        for (int i = 0; i < 6; i++) {
            if (nStringsMatch(prop, GetScriptWord(i))) {
                SetScript(i, text);
                return 0;
            }
        }
        // An unknown name returns -1 without touching the component.
        return -1;
    }
    return 0;
}

// The parent must exist in the calling set already and must not be the component
// itself or one of its descendants (a cycle would make every position walk forever).
void UIComp::SetParentByName(const char *parent_name, UISet *set)
{
    // The calling set is the set whose script is being built.
    UISet *building = set;
    // A missing set, a missing name and a name the set lacks all count as missing.
    UIComp *found = set && parent_name ? set->GetComp(parent_name) : nullptr;
    if (!found) {
        // A missing parent clears any earlier parent, making the component a root; a cycle, below,
        // keeps the earlier parent instead.
        parent = nullptr;
        ov->OV_Popupf(1, "Missing parent '%s' for %s/%s.\n", parent_name ? parent_name : "",
                      SetFile(building, ""), name ? name : "");
        return;
    }
    // If found is this component or sits below it, making it the parent would loop the chain, e.g.
    // A made parent of B after B was made parent of A.
    if (IsSelfOrDescendant(found, this)) {
        ov->OV_Popupf(1, "Parent '%s' for %s/%s would make a cycle.\n", parent_name,
                      SetFile(building, ""), name ? name : "");
        return;
    }
    parent = found;
}

// On an entered screen the old template's bitmaps are given back before and the new
// ones taken after, so that what is resident matches the new style.
void UIComp::InheritByName(const char *template_name)
{
    // Templates come from the shared template set; a missing set or name counts as not found and
    // leaves the component unchanged.
    UISet *templates = sman.templates;
    UIComp *tmpl = templates && template_name ? templates->GetComp(template_name) : nullptr;
    if (!tmpl) {
        // Picks the file for the message: no owner gives ui/templates.lua, and an owner without a
        // UI set gives empty text.
        const char *file = owner ? (owner->ui ? SetFile(owner->ui, "") : "") : "ui/templates.lua";
        ov->OV_Popupf(1, "Component template '%s' for '%s' not found in '%s'.\n",
                      template_name ? template_name : "", "inherit", file);
        return;
    }
    // Only while the owner's set has its cache modes applied is anything resident, so only then
    // are bitmaps swapped around the inheritance.
    const bool entered = owner && owner->ui && owner->ui->cache_applied;
    if (entered)
        ApplyCacheMode(3);
    InheritFrom(tmpl);
    if (entered)
        ApplyCacheMode(2);
}

void UIComp::SetScaleTypeWord(const char *word, UISet *set)
{
    // Matching ignores case, so "fit_inside_screen" selects index 1.
    for (int t = 0; t < 8; t++) {
        if (nStringsMatchIncaseSensitive(word, kScaleTypeWords[t])) {
            // ACTUAL_SIZE is still accepted; the warning appears only in developer mode.
            if (t == UISCALE_ACTUAL_SIZE && uiview::DeveloperMode())
                ov->OV_Popupf(1, "Using deprecating scale type '%s' for UI component '%s' in '%s'.\n", word,
                              name ? name : "", SetFile(set, "unknown"));
            scale_type = t;
            return;
        }
    }
    // An unknown word or nil gives RELATIVE_TO_PARENT with a popup listing accepted words; the
    // list leaves out ACTUAL_SIZE.
    scale_type = UISCALE_RELATIVE_TO_PARENT;
    ov->OV_Popupf(1,
                  "In '%s' unknown scale type '%s' for '%s'.\nPossible values are: %s", SetFile(set, "unknown"),
                  word ? word : "", name ? name : "",
                  "FIT_INSIDE_SCREEN,FIT_TO_COVER_SCREEN,STRETCH_TO_COVER_SCREEN,RELATIVE_TO_SCREEN_WIDTH,"
                  "RELATIVE_TO_SCREEN_HEIGHT,RELATIVE_TO_SCREEN_SIZE,RELATIVE_TO_PARENT");
}

// Returns the count of values pushed: 2 for the pair properties, 1 for any other known name, and 0
// with nothing pushed for null input or an unknown name.
int UIComp::GetProperty(const char *prop, lua_State *L)
{
    if (!prop || !L)
        return 0;
    // Counted before the lookup, so an unknown name is counted as well if it was registered with
    // TrackPropertyAccess.
    AddToPropertyAccessStatistics(prop);
    if (nStringsMatch(prop, "position_offset")) {
        lua_pushnumber(L, position_offset_x);
        lua_pushnumber(L, position_offset_y);
        return 2;
    }
    if (nStringsMatch(prop, "position")) {
        lua_pushnumber(L, position_x);
        lua_pushnumber(L, position_y);
        return 2;
    }
    if (nStringsMatch(prop, "static_position")) {
        // static_position and aligned_position are computed on each read rather than stored.
        const vec2_t p = GetStaticPos();
        lua_pushnumber(L, p.x);
        lua_pushnumber(L, p.y);
        return 2;
    }
    if (nStringsMatch(prop, "parent")) {
        lua_pushstring(L, parent && parent->name ? parent->name : "");
    } else if (nStringsMatch(prop, "tags")) {
        lua_pushstring(L, tags ? tags : "");
    } else if (nStringsMatch(prop, "name")) {
        lua_pushstring(L, name ? name : "");
    } else if (nStringsMatch(prop, "width")) {
        // Width and height come back as integers through SaturatedInt, though they are stored as
        // floats.
        lua_pushinteger(L, SaturatedInt(width));
    } else if (nStringsMatch(prop, "height")) {
        lua_pushinteger(L, SaturatedInt(height));
    } else if (nStringsMatch(prop, "is_in_view")) {
        lua_pushboolean(L, IsInView());
    } else if (nStringsMatch(prop, "active")) {
        lua_pushboolean(L, active);
    } else if (nStringsMatch(prop, "visible")) {
        lua_pushboolean(L, visible);
    } else if (nStringsMatch(prop, "fading")) {
        lua_pushboolean(L, fading);
    } else if (nStringsMatch(prop, "cache_mode")) {
        // UICacheModeWord gives a word SetProperty accepts, so reading cache_mode and writing it
        // back keeps the mode.
        lua_pushstring(L, UICacheModeWord(cache_mode));
    } else if (nStringsMatch(prop, "position_type")) {
        lua_pushstring(L, position_type == UIPOS_RELATIVE_TO_PARENT   ? "RELATIVE_TO_PARENT"
                          : position_type == UIPOS_RELATIVE_TO_SCREEN ? "RELATIVE_TO_SCREEN"
                                                                      : "ABSOLUTE");
    } else if (nStringsMatch(prop, "scale_type")) {
        const char *word = UIScaleTypeWord(scale_type);
        lua_pushstring(L, word ? word : "RELATIVE_TO_SCREEN_SIZE");
    } else if (nStringsMatch(prop, "align")) {
        // lua_pushstring copies the thread-local text, so the next call on this thread may reuse
        // the buffer.
        lua_pushstring(L, GetAlignFlagsAsString(align));
    } else {
        // The remaining names all give numbers; they are gathered into one double so a single push
        // serves them, and a name not listed returns 0 with nothing pushed.
        double value;
        if (nStringsMatch(prop, "position_offset.x"))
            value = position_offset_x;
        else if (nStringsMatch(prop, "position_offset.y"))
            value = position_offset_y;
        else if (nStringsMatch(prop, "position.x"))
            value = position_x;
        else if (nStringsMatch(prop, "position.y"))
            value = position_y;
        else if (nStringsMatch(prop, "time_cursor_over"))
            value = time_cursor_over;
        else if (nStringsMatch(prop, "time_cursor_locked"))
            value = time_cursor_locked;
        else if (nStringsMatch(prop, "static_position.x"))
            value = GetStaticPos().x;
        else if (nStringsMatch(prop, "static_position.y"))
            value = GetStaticPos().y;
        else if (nStringsMatch(prop, "aligned_position.x"))
            value = GetAlignedPos().x;
        else if (nStringsMatch(prop, "aligned_position.y"))
            value = GetAlignedPos().y;
        else if (nStringsMatch(prop, "color.r"))
            value = color.r;
        else if (nStringsMatch(prop, "color.g"))
            value = color.g;
        else if (nStringsMatch(prop, "color.b"))
            value = color.b;
        else if (nStringsMatch(prop, "color.a"))
            value = color.a;
        else if (nStringsMatch(prop, "alpha"))
            value = alpha;
        else if (nStringsMatch(prop, "angle"))
            value = angle;
        else if (nStringsMatch(prop, "scale"))
            value = scale;
        else if (nStringsMatch(prop, "dynamic_scale"))
            value = dynamic_scale;
        else if (nStringsMatch(prop, "fading_akey"))
            value = fading_akey;
        else
            return 0;
        lua_pushnumber(L, value);
    }
    return 1;
}
