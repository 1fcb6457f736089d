// The input of fuzz_screen_values: the screens it shows, the values, texts, properties,
// component kinds, game values and messages its operations choose by index, and a Writer
// that the seed writer (make_seeds.cpp) builds inputs with by name. The layout of an
// input is described at the top of fuzz_screen_values.cpp.
#ifndef FUZZ_SCREEN_VALUES_OPS_H
#define FUZZ_SCREEN_VALUES_OPS_H

#include "app/ui/ui-comps.h"
#include "app/ui/ui-property-numbers.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace screenops {

// The screens, with the messages each gets before it is shown (as the game sends them).
struct Stop {
    const char *screen;
    std::vector<std::pair<const char *, const char *>> messages;
};
inline const Stop kStops[] = {
    {"Shop", {}},
    {"Leaderboards", {}},
    {"GameOver", {{"MissionId", "DUNE_SURVIVAL"}, {"ChapterId", "EXTRAS"}, {"Score", "18450"}}},
    {"LevelLost", {}},
    {"LevelWon", {{"RATING", "3"}}},
    {"FeatureUnlocked", {{"UNLOCK_FEAT_0", "SHOTGUN_TROOPER"}, {"UNLOCK_FEAT_1", "POWERUP_MONEY"}}},
    {"PickReinforcement", {}},
    {"ArmTroopers", {{"0", "MinigunTrooper"}, {"1", "ShotgunTrooper"}}},
    {"ChooseUpgrade", {{"trooper_type", "MinigunTrooper"}}},
    {"PickUpgrade", {{"a", "REARM_MinigunTrooper_MinigunAmmo"}, {"b", "REPAIR_BUNKER"}, {"c", "REPAIR_BUNKER"}}},
    {"MainMenu", {}},
    {"PlayMenu", {}},
    {"Options", {}},
    {"Achievements", {}},
    {"Tutorial", {}},
    {"Zedivevor", {}},
    {"Profiles", {}},
    {"PopupOk", {{"text", "That name is taken."}}},
};
constexpr int kStopCount = (int)(sizeof kStops / sizeof kStops[0]);

// Hostile numbers and a few ordinary ones.
inline constexpr float kValues[] = {
    0.0f,        -0.0f,     1.0f,       -1.0f,     0.5f,       2.0f,       3.0f,       100.0f,
    1024.0f,     768.0f,    1e-45f,     1e-9f,     1e-3f,      1e6f,       1e9f,       -1e9f,
    2e9f,        3e9f,      2147483647.0f, -2147483648.0f, 4294967296.0f, 1e18f, -1e18f, 1e30f,
    -1e30f,      3.4e38f,   -3.4e38f,   INFINITY,  -INFINITY,  NAN,        23200.0f,   65535.0f,
    7.8125e17f,  0.78125f,  -0.5f,      16777216.0f,
};
constexpr int kValueCount = (int)(sizeof kValues / sizeof kValues[0]);

inline constexpr const char *kTexts[] = {
    "",
    "ui/gfx/panel.png",
    "ui/gfx/button-idle.png",
    "fuzz/tile.png",
    "fuzz/wide.png",
    "fuzz/missing.png",
    "fonts/medium.mft",
    "fonts/large.mft",
    "CENTER",
    "HCENTER",
    "BOTTOM RIGHT",
    "ABSOLUTE",
    "RELATIVE_TO_PARENT",
    "RELATIVE_TO_SCREEN",
    "FIT_INSIDE_SCREEN",
    "STRETCH_TO_COVER_SCREEN",
    "RELATIVE_TO_SCREEN_HEIGHT",
    "LayoutCentre",
    "ButtonBig",
    "DefaultRuler",
    "fxs/menu-embers.lua",
    "Wave |ff8040|7|ffffffff| of 12\nReady |00ff0080|now",
    "|scale=1e30|Big |scale=0|none |i'fuzz/tile.png' scale=1e30|",
    "A long line that a text box wraps into several lines of words, again and again and again",
};
constexpr int kTextCount = (int)(sizeof kTexts / sizeof kTexts[0]);

// Properties and their arguments: 'n' a number, 's' a text, 'c' a component's name.
struct Property {
    const char *name;
    const char *args;
};
inline constexpr Property kProperties[] = {
    {"alpha", "n"}, {"position", "nn"}, {"position.x", "n"}, {"position.y", "n"}, {"position.z", "n"},
    {"position_offset", "nn"}, {"angle", "n"}, {"scale", "n"}, {"color", "nnnn"}, {"width", "n"},
    {"height", "n"}, {"expanded_hit_area", "n"}, {"fading_akey", "n"}, {"time_cursor_over", "n"},
    {"align", "s"}, {"scale_type", "s"}, {"position_type", "s"}, {"parent", "c"}, {"inherit", "s"},
    {"visible", "n"}, {"active", "n"}, {"custom_draw", "n"}, {"draw_mode", "n"}, {"blend_mode", "n"},
    {"pixel_filter", "n"}, {"parent_anchor", "s"}, {"snap_position_to_pixels", "n"}, {"inherit_scale", "n"},
    {"inherit_angle", "n"}, {"cache_mode", "n"},
    {"button.text", "s"}, {"button.text_scale_idle", "n"}, {"button.scale_idle", "n"}, {"button.scale_over", "n"},
    {"button.text_offset", "nn"}, {"button.icon_offset", "nn"}, {"button.max_text_width_percentage", "n"},
    {"button.dynamic_text_scale_limits", "nn"}, {"button.textbox_size", "nn"}, {"button.bm_idle", "s"},
    {"button.bm_icon", "s"}, {"button.text_align", "s"},
    {"checkbox.value", "n"}, {"checkbox.bm_idle", "s"},
    {"editbox.max_chars", "n"}, {"editbox.padding", "n"}, {"editbox.text_scale", "n"}, {"editbox.text_offset", "nn"},
    {"editbox.text", "s"},
    {"emitter.time_interval", "n"}, {"emitter.initial_simulation_time", "n"}, {"emitter.cam", "nn"},
    {"emitter.fx", "s"},
    {"image.bitmap", "s"}, {"image.rect_width", "n"}, {"image.rect_height", "n"},
    {"rectangle.rect_width", "n"}, {"rectangle.rect_height", "n"},
    {"listbox.padding_left", "n"}, {"listbox.padding_top", "n"}, {"listbox.selected", "n"}, {"listbox.content_size", "n"},
    {"marker.area_width", "n"}, {"marker.area_height", "n"}, {"aligner.area_width", "n"}, {"aligner.area_height", "n"},
    {"ninepatch.client_width", "n"}, {"ninepatch.client_height", "n"}, {"ninepatch.client_size", "nn"},
    {"ninepatch.bitmap_client_rect", "nnnn"}, {"ninepatch.bitmap", "s"},
    {"path.num_points", "n"},
    {"ruler.client_width", "n"}, {"ruler.client_height", "n"}, {"ruler.endpoint_offset", "n"},
    {"ruler.endpoint_bitmap", "s"}, {"ruler.repeat_bitmap", "s"},
    {"slider.value", "n"}, {"slider.padding", "n"}, {"slider.bm_panel", "s"}, {"slider.bm_full", "s"},
    {"textbox.text", "s"}, {"textbox.textbox_width", "n"}, {"textbox.text_align", "s"}, {"textbox.font", "s"},
    {"textbox.textbox_align", "s"},
    {"touchfield.area_width", "n"}, {"touchfield.area_height", "n"}, {"touchfield.content_width", "n"},
    {"touchfield.content_height", "n"}, {"touchfield.value_x", "n"}, {"touchfield.value_y", "n"},
    {"touchfield.target_value_x", "n"}, {"touchfield.limits_x", "nn"}, {"touchfield.values", "nn"},
    {"touchgrid.num_steps_axis_x", "n"}, {"touchgrid.num_steps_axis_y", "n"}, {"touchgrid.step_size_axis_x", "n"},
    {"touchgrid.step_size_axis_y", "n"}, {"touchgrid.selected_step_axis_x", "n"}, {"touchgrid.current_offset_x", "n"},
    {"touchgrid.offset_selected_step_axis_x", "n"},
    {"ad.rect_width", "n"}, {"ad.rect_height", "n"},
};
constexpr int kPropertyCount = (int)(sizeof kProperties / sizeof kProperties[0]);

// Every property the operations choose from: kProperties (in their order, so that the
// inputs kept stay as they were), then every numeric property of the components' table
// of ranges that kProperties does not name, each number an 'n'.
inline const std::vector<Property> &Properties()
{
    static const std::vector<Property> &all = *[] {
        static const char *const kNumbers[] = {"", "n", "nn", "nnn", "nnnn"};
        auto *list = new std::vector<Property>(kProperties, kProperties + kPropertyCount);
        for (const UINumberProperty &p : UINumberProperties()) {
            bool named = false;
            for (const Property &q : *list)
                named = named || strcmp(q.name, p.name) == 0;
            if (!named)
                list->push_back({p.name, kNumbers[p.values < 0 ? 0 : p.values > 4 ? 4 : p.values]});
        }
        return list;
    }();
    return all;
}

inline constexpr const char *kKinds[] = {"Button",   "Slider",     "Editbox",   "Checkbox",  "Listbox", "Path",  "Emitter",
                              "Touchfield", "Touchgrid", "Ninepatch", "Textbox",  "Rectangle", "Image", "Marker",
                              "Ruler",    "Ad",         "Aligner",   "Unknown"};
constexpr int kKindCount = (int)(sizeof kKinds / sizeof kKinds[0]);

inline constexpr const char *kMessages[] = {"Score", "RATING", "MissionId", "Level", "UNLOCK_FEAT_0", "text", "0", "a",
                                 "trooper_type", "setNextScreen"};
constexpr int kMessageCount = (int)(sizeof kMessages / sizeof kMessages[0]);


enum GameField {
    MONEY, SCORE, WAVE, LIVING_TROOPERS, SQUAD_SIZE, BOSS_KILLS, REGULAR_KILLS, GAME_CLOCK, STAR_RATING,
    BUNKER_REPAIR, DAMAGE_0, DAMAGE_1, DAMAGE_2, KILLS_0, SHOTS_0, KILLS_2, GAME_FIELD_COUNT
};

enum Op : uint8_t { PROPERTY, CREATE, GAME, MESSAGE, FRAMES, OP_COUNT };

// A number byte from this one on is followed by the number itself (a float); below it
// picks an entry of kValues.
constexpr uint8_t kRawNumber = 128;
// A component byte of this value is followed by the component's name (to its NUL);
// another picks a component of the set by index.
constexpr uint8_t kNamedComp = 255;

// The index of a name in a table of names, or -1.
template <typename T, typename Name>
int IndexOf(const T *table, int count, const char *wanted, Name name)
{
    for (int i = 0; i < count; i++)
        if (strcmp(name(table[i]), wanted) == 0)
            return i;
    return -1;
}

// An input built by name; a name not in its table is a mistake of the caller (the seed
// writer fails on it).
class Writer {
public:
    explicit Writer(const char *screen)
    {
        Index(IndexOf(kStops, kStopCount, screen, [](const Stop &s) { return s.screen; }));
    }
    // SetProperty of a component named in the screen's UI, its numbers and texts in the
    // order the property takes them ('n' from numbers, 's' from texts, 'c' from comps).
    Writer &Property(const char *comp, const char *property, const std::vector<float> &numbers,
                     std::initializer_list<const char *> texts = {}, std::initializer_list<const char *> comps = {})
    {
        const std::vector<struct Property> &all = Properties();
        const int p = IndexOf(all.data(), (int)all.size(), property, [](const struct Property &q) { return q.name; });
        Byte(PROPERTY).Comp(comp).Index(p);
        auto n = numbers.begin();
        const char *const *t = texts.begin();
        const char *const *c = comps.begin();
        for (const char *a = p >= 0 ? all[(size_t)p].args : ""; *a; a++) {
            if (*a == 'n')
                Number(n != numbers.end() ? *n++ : 0.0f);
            else if (*a == 's')
                Index(t != texts.end() ? IndexOf(kTexts, kTextCount, *t++, [](const char *x) { return x; }) : 0);
            else
                Comp(c != comps.end() ? *c++ : "");
        }
        return *this;
    }
    Writer &Create(const char *kind)
    {
        return Byte(CREATE).Index(IndexOf(kKinds, kKindCount, kind, [](const char *x) { return x; }));
    }
    Writer &Game(GameField field, float v) { return Byte(GAME).Byte((uint8_t)field).Number(v); }
    Writer &Message(const char *message, float v)
    {
        return Byte(MESSAGE).Index(IndexOf(kMessages, kMessageCount, message, [](const char *x) { return x; })).Number(v);
    }
    // updates: 1 to 64; step: 0 to 255 (255 is 1/15 s).
    Writer &Frames(int updates, uint8_t step) { return Byte(FRAMES).Byte((uint8_t)(updates - 1)).Byte(step); }
    const std::string &Bytes() const { return bytes_; }
    bool Valid() const { return valid_; }

private:
    Writer &Byte(uint8_t b)
    {
        bytes_ += (char)b;
        return *this;
    }
    Writer &Index(int i)
    {
        valid_ = valid_ && i >= 0;
        return Byte((uint8_t)(i >= 0 ? i : 0));
    }
    Writer &Comp(const char *name)
    {
        Byte(kNamedComp);
        bytes_.append(name, strlen(name) + 1);
        return *this;
    }
    // A number of the table of values is written as its index, so that a change of one
    // byte turns it into another value of the table; any other number as itself.
    Writer &Number(float v)
    {
        for (int i = 0; i < kValueCount; i++)
            if (memcmp(&kValues[i], &v, sizeof v) == 0)
                return Byte((uint8_t)i);
        Byte(kRawNumber);
        bytes_.append((const char *)&v, sizeof v);
        return *this;
    }
    std::string bytes_;
    bool valid_ = true;
};

}  // namespace screenops

#endif
