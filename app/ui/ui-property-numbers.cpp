// The numbers of component properties (see ui-property-numbers.h).
#include "app/ui/ui-property-numbers.h"

#include "app/services/luaman.h"
#include "app/ui/ui-comps.h"
#include "app/ui/uiset.h"
#include "nmaths.h"
#include "nnumber.h"
#include "nstring.h"
#include "ntextnumber.h"

#include <lua.hpp>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <mutex>
#include <set>

namespace {

// The meanings. Positions and offsets are in layout units (a layout is some thousands
// wide; relative positions are fractions); sizes are never negative; a padding may
// pull the content outwards; shares (alpha, colour channels, a slider's value, the fade
// key) run from none to all; times are seconds. Each range is far wider than any
// layout needs, and narrow enough that sums and products of two stay finite ints.
const UINumberMeaning kPosition = {"a position", -100000.0, 100000.0, false};
const UINumberMeaning kSize = {"a size", 0.0, 100000.0, false};
const UINumberMeaning kWholeSize = {"a size", 0.0, 100000.0, true};
const UINumberMeaning kPadding = {"a padding", -10000.0, 10000.0, false};
const UINumberMeaning kWholePadding = {"a padding", -10000.0, 10000.0, true};
const UINumberMeaning kScale = {"a scale", 0.0, 1000.0, false};
const UINumberMeaning kShare = {"a share", 0.0, 1.0, false};
const UINumberMeaning kPercentage = {"a percentage", 0.0, 1000.0, false};
const UINumberMeaning kAngle = {"an angle", -1000.0, 1000.0, false};
const UINumberMeaning kTime = {"a time", 0.0, 3600.0, false};
const UINumberMeaning kCount = {"a count", 0.0, 100000.0, true};
const UINumberMeaning kIndex = {"an index", -100000.0, 100000.0, true};
// A number that only says on (not 0) or off.
const UINumberMeaning kSwitch = {"a switch", -1e9, 1e9, true};

std::vector<UINumberProperty> MakeTable()
{
    std::vector<UINumberProperty> t = {
        {-1, "alpha", 1, &kShare},
        {-1, "position_offset", 2, &kPosition},
        {-1, "position_offset.x", 1, &kPosition},
        {-1, "position_offset.y", 1, &kPosition},
        {-1, "position_offset.z", 1, &kPosition},
        {-1, "position", 2, &kPosition},
        {-1, "position.x", 1, &kPosition},
        {-1, "position.y", 1, &kPosition},
        {-1, "position.z", 1, &kPosition},
        {-1, "angle", 1, &kAngle},
        {-1, "scale", 1, &kScale},
        {-1, "color", 4, &kShare},
        {-1, "color.r", 1, &kShare},
        {-1, "color.g", 1, &kShare},
        {-1, "color.b", 1, &kShare},
        {-1, "color.a", 1, &kShare},
        {-1, "width", 1, &kWholeSize},
        {-1, "height", 1, &kWholeSize},
        {-1, "fading_akey", 1, &kShare},
        {-1, "localize", 1, &kSwitch},
        {-1, "expanded_hit_area", 1, &kSize},

        {UICOMP_BUTTON, "button.text_offset", 2, &kPosition},
        {UICOMP_BUTTON, "button.icon_offset", 2, &kPosition},
        {UICOMP_BUTTON, "button.text_scale_idle", 1, &kScale},
        {UICOMP_BUTTON, "button.text_scale_over", 1, &kScale},
        {UICOMP_BUTTON, "button.text_scale_pressed", 1, &kScale},
        {UICOMP_BUTTON, "button.text_scale_disabled", 1, &kScale},
        {UICOMP_BUTTON, "button.dynamic_text_scale_limits", 2, &kScale},
        {UICOMP_BUTTON, "button.textbox_size", 2, &kSize},
        {UICOMP_BUTTON, "button.scale_idle", 1, &kScale},
        {UICOMP_BUTTON, "button.scale_over", 1, &kScale},
        {UICOMP_BUTTON, "button.scale_pressed", 1, &kScale},
        {UICOMP_BUTTON, "button.scale_disabled", 1, &kScale},
        {UICOMP_BUTTON, "button.text_color_idle", 4, &kShare},
        {UICOMP_BUTTON, "button.text_color_over", 4, &kShare},
        {UICOMP_BUTTON, "button.text_color_pressed", 4, &kShare},
        {UICOMP_BUTTON, "button.text_color_disabled", 4, &kShare},
        {UICOMP_BUTTON, "button.max_text_width_percentage", 1, &kPercentage},

        {UICOMP_SLIDER, "slider.value", 1, &kShare},
        {UICOMP_SLIDER, "slider.padding", 2, &kPadding},

        {UICOMP_EDITBOX, "editbox.caps_only", 1, &kSwitch},
        {UICOMP_EDITBOX, "editbox.max_chars", 1, &kCount},
        {UICOMP_EDITBOX, "editbox.padding", 1, &kPadding},
        {UICOMP_EDITBOX, "editbox.text_offset", 2, &kPosition},
        {UICOMP_EDITBOX, "editbox.text_offset.x", 1, &kPosition},
        {UICOMP_EDITBOX, "editbox.text_offset.y", 1, &kPosition},
        {UICOMP_EDITBOX, "editbox.text_scale", 1, &kScale},
        {UICOMP_EDITBOX, "editbox.text_color", 3, &kShare},

        {UICOMP_CHECKBOX, "checkbox.value", 1, &kSwitch},

        {UICOMP_LISTBOX, "listbox.selected", 1, &kIndex},
        {UICOMP_LISTBOX, "listbox.text_color", 3, &kShare},
        {UICOMP_LISTBOX, "listbox.content_size", 2, &kWholeSize},
        {UICOMP_LISTBOX, "listbox.padding_left", 1, &kWholePadding},
        {UICOMP_LISTBOX, "listbox.padding_right", 1, &kWholePadding},
        {UICOMP_LISTBOX, "listbox.padding_top", 1, &kWholePadding},
        {UICOMP_LISTBOX, "listbox.padding_bottom", 1, &kWholePadding},

        {UICOMP_PATH, "path.point", 2, &kPosition},

        {UICOMP_EMITTER, "emitter.time_interval", 1, &kTime},
        {UICOMP_EMITTER, "emitter.initial_simulation_time", 1, &kTime},
        {UICOMP_EMITTER, "emitter.cam_x", 1, &kPosition},
        {UICOMP_EMITTER, "emitter.cam_y", 1, &kPosition},
        {UICOMP_EMITTER, "emitter.cam", 2, &kPosition},

        {UICOMP_TOUCHFIELD, "touchfield.value_x", 1, &kPosition},
        {UICOMP_TOUCHFIELD, "touchfield.value_y", 1, &kPosition},
        {UICOMP_TOUCHFIELD, "touchfield.target_value_x", 1, &kPosition},
        {UICOMP_TOUCHFIELD, "touchfield.target_value_y", 1, &kPosition},
        {UICOMP_TOUCHFIELD, "touchfield.area_width", 1, &kSize},
        {UICOMP_TOUCHFIELD, "touchfield.area_height", 1, &kSize},
        {UICOMP_TOUCHFIELD, "touchfield.content_width", 1, &kSize},
        {UICOMP_TOUCHFIELD, "touchfield.content_height", 1, &kSize},
        {UICOMP_TOUCHFIELD, "touchfield.limits_x", 2, &kPosition},
        {UICOMP_TOUCHFIELD, "touchfield.limits_y", 2, &kPosition},

        {UICOMP_TOUCHGRID, "touchgrid.selected_step_axis_x", 1, &kIndex},
        {UICOMP_TOUCHGRID, "touchgrid.selected_step_axis_y", 1, &kIndex},
        {UICOMP_TOUCHGRID, "touchgrid.offset_selected_step_axis_x", 1, &kIndex},
        {UICOMP_TOUCHGRID, "touchgrid.offset_selected_step_axis_y", 1, &kIndex},
        {UICOMP_TOUCHGRID, "touchgrid.selected_step_axis_x_instant", 1, &kIndex},
        {UICOMP_TOUCHGRID, "touchgrid.selected_step_axis_y_instant", 1, &kIndex},
        {UICOMP_TOUCHGRID, "touchgrid.step_size_axis_x", 1, &kSize},
        {UICOMP_TOUCHGRID, "touchgrid.step_size_axis_y", 1, &kSize},
        {UICOMP_TOUCHGRID, "touchgrid.num_steps_axis_x", 1, &kCount},
        {UICOMP_TOUCHGRID, "touchgrid.num_steps_axis_y", 1, &kCount},

        {UICOMP_NINEPATCH, "ninepatch.bitmap_client_rect", 4, &kPosition},
        {UICOMP_NINEPATCH, "ninepatch.client_size", 2, &kWholeSize},

        {UICOMP_TEXTBOX, "textbox.textbox_width", 1, &kWholeSize},

        {UICOMP_RECTANGLE, "rectangle.rect_width", 1, &kSize},
        {UICOMP_RECTANGLE, "rectangle.rect_height", 1, &kSize},

        {UICOMP_IMAGE, "image.anim_loop_time", 1, &kTime},
        {UICOMP_IMAGE, "image.anim_pause_time", 1, &kTime},
        {UICOMP_IMAGE, "image.anim_key", 1, &kTime},

        {UICOMP_MARKER, "marker.area_width", 1, &kSize},
        {UICOMP_MARKER, "marker.area_height", 1, &kSize},

        {UICOMP_RULER, "ruler.client_width", 1, &kSize},
        {UICOMP_RULER, "ruler.client_height", 1, &kSize},
        {UICOMP_RULER, "ruler.endpoint_offset", 1, &kPosition},

        {UICOMP_AD, "ad.rect_width", 1, &kSize},
        {UICOMP_AD, "ad.rect_height", 1, &kSize},

        {UICOMP_ALIGNER, "aligner.area_width", 1, &kSize},
        {UICOMP_ALIGNER, "aligner.area_height", 1, &kSize},
    };
    return t;
}

// What was said (each line once a run) and the reads without a declared range.
std::mutex said_lock;
std::set<std::string> &Said()
{
    static std::set<std::string> &said = *new std::set<std::string>();
    return said;
}
std::set<std::string> &Unranged()
{
    static std::set<std::string> &unranged = *new std::set<std::string>();
    return unranged;
}
// A script that sets a new wild value every frame would grow the list without end:
// past this many lines nothing more is said.
const size_t kMostSaid = 4096;

// A developer sees it as a popup (logged at warning level); every other run logs it as
// a warning: a modder's value out of range is counted in any mode.
void SayOnce(const std::string &line)
{
    {
        std::lock_guard<std::mutex> hold(said_lock);
        if (Said().size() >= kMostSaid || !Said().insert(line).second)
            return;
    }
    // A warning line in every mode (a developer popup would log it only as news before the
    // engine is up, and twice after).
    ov->OV_PrintDebugf(1, "%s", line.c_str());
}

// Where a value came from, for what is said: the UI file of the set whose script runs.
const char *SetFileOf(lua_State *L)
{
    const UISet *set = static_cast<const UISet *>(lua_man.GetLuaStateUserData(L));
    return set && set->file ? set->file : "(no UI file)";
}

// The value as written, for what is said.
std::string Given(lua_State *L, int index)
{
    char text[64];
    if (lua_type(L, index) == LUA_TNUMBER) {
        nTextNumberStatus read;
        const double v = LuaNumberSaidByCaller(L, index, &read);
        if (read == NTEXT_NO_NUMBER)
            return "nan";   // the one number that is none, whatever its sign bit
        snprintf(text, sizeof text, "%.9g", v);
        return text;
    }
    return LuaValueGiven(L, index);
}

std::string ReadAs(double v, bool whole)
{
    char text[48];
    if (whole)
        snprintf(text, sizeof text, "%d", (int)v);
    else
        snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

const std::vector<UINumberProperty> &UINumberProperties()
{
    static const std::vector<UINumberProperty> &table = *new std::vector<UINumberProperty>(MakeTable());
    return table;
}

const UINumberProperty *FindUINumberProperty(int kind, const char *name)
{
    if (!name)
        return nullptr;
    const UINumberProperty *base = nullptr;
    for (const UINumberProperty &p : UINumberProperties()) {
        if (strcmp(p.name, name) != 0)
            continue;
        if (p.kind == kind)
            return &p;
        if (p.kind == -1)
            base = &p;
    }
    return base;
}

double UIReadNumberProperty(UIComp *comp, lua_State *L, int index, const char *prop)
{
    const int kind = comp ? comp->type : 0;
    const char *comp_name = comp && comp->name ? comp->name : "";
    const UINumberProperty *entry = FindUINumberProperty(kind, prop);
    if (!entry) {
        {
            std::lock_guard<std::mutex> hold(said_lock);
            Unranged().insert(std::string(UIComp::GetCompTypeString(kind)) + "/" + (prop ? prop : ""));
        }
        SayOnce(std::string(SetFileOf(L)) + ": " + (prop ? prop : "") + " of '" + comp_name +
                "' is a number with no declared range.\n");
    }
    static const UINumberMeaning kUndeclared = {"a number", -1e9, 1e9, false};
    const UINumberMeaning &m = entry ? *entry->meaning : kUndeclared;
    // What Lua gives: a number, a text read by the rule of numbers in text, else 0 (a
    // missing argument or another type, as Lua converts them). A whole property given a
    // fraction takes its whole part, said: a number's by its value, a text's by its digits.
    double held = 0.0;
    nTextNumberStatus status = NTEXT_NUMBER;
    const int type = lua_type(L, index);
    if (type == LUA_TNUMBER) {
        const double v = LuaNumberSaidByCaller(L, index, &status);
        if (status == NTEXT_NO_NUMBER) {
        } else {
            held = Clamp(v, m.lowest, m.highest);
            if (held != v)
                status = NTEXT_OUT_OF_RANGE;
            else if (m.whole && held != trunc(held))
                status = NTEXT_NOT_WHOLE;
        }
    } else if (type == LUA_TSTRING) {
        bool cut = false;
        const char *text = LuaNumberText(L, index, &cut);
        if (m.whole) {
            int whole = 0;
            status = nTextReadInt(text, &whole, SaturatedInt(ceil(m.lowest)), SaturatedInt(floor(m.highest)),
                                  NTEXT_WHOLE_TEXT);
            held = whole;
        } else {
            status = nTextReadDoubleIn(text, &held, m.lowest, m.highest, NTEXT_WHOLE_TEXT);
        }
        if (cut && status == NTEXT_NUMBER)
            status = NTEXT_TEXT_AFTER;  // said below, whole, with the property
    }
    held = Clamp(held, m.lowest, m.highest);
    if (m.whole)
        held = trunc(held);
    if (status != NTEXT_NUMBER && entry) {
        char range[96];
        snprintf(range, sizeof range, "%s from %g to %g", m.word, m.lowest, m.highest);
        const char *problem = status == NTEXT_OUT_OF_RANGE ? "outside its range" : nTextNumberProblem(status);
        std::string line = std::string(SetFileOf(L)) + ": " + prop + " of '" + comp_name + "' given " +
                           Given(L, index);
        if (entry->values > 1)
            line += " (value " + std::to_string(index - 1) + ")";
        line += " is " + std::string(problem) + " (" + range + "); read as " + ReadAs(held, m.whole) + ".\n";
        SayOnce(line);
    }
    return held;
}

float UIPropertyFloat(UIComp *comp, lua_State *L, int index, const char *prop)
{
    return (float)UIReadNumberProperty(comp, L, index, prop);
}

int UIPropertyInt(UIComp *comp, lua_State *L, int index, const char *prop)
{
    return (int)UIReadNumberProperty(comp, L, index, prop);
}

std::vector<std::string> UIUnrangedNumberReads()
{
    std::lock_guard<std::mutex> hold(said_lock);
    return std::vector<std::string>(Unranged().begin(), Unranged().end());
}
