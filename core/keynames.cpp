// Key names: the engine key code of a key's name, as the engine's settings name the
// console toggle key (and scripts name key states). Names match whole and
// case-sensitively.
#include "ovkeynames.h"

#include "orvex.h"

#include <string.h>

namespace {

// One row of the name table: a literal name and the engine key code it stands for. Several rows
// may share one code, as "MOUSE_BUTTON_0" and "MOUSE_BUTTON_LEFT" do.
struct KeyName {
    const char *name;
    int code;
};

// The first name of a code is the one OV_GetNameOfKey gives.
const KeyName kKeyNames[] = {
    {"BACKSPACE", OV_KEY_BACKSPACE},
    {"BACK", OV_KEY_BACKSPACE},
    {"TAB", OV_KEY_TAB},
    {"RETURN", OV_KEY_RETURN},
    {"SHIFT", OV_KEY_SHIFT},
    {"CONTROL", OV_KEY_CONTROL},
    {"MENU", OV_KEY_MENU},
    {"PAUSE", OV_KEY_PAUSE},
    {"CAPITAL", OV_KEY_CAPS_LOCK},
    {"NUMLOCK", OV_KEY_NUM_LOCK},
    {"SCROLL", OV_KEY_SCROLL_LOCK},
    {"ESCAPE", OV_KEY_ESCAPE},
    {"SPACE", OV_KEY_SPACE},
    {"PAGEUP", OV_KEY_PAGE_UP},
    {"PAGEDOWN", OV_KEY_PAGE_DOWN},
    {"END", OV_KEY_END},
    {"HOME", OV_KEY_HOME},
    {"LEFT", OV_KEY_LEFT},
    {"UP", OV_KEY_UP},
    {"RIGHT", OV_KEY_RIGHT},
    {"DOWN", OV_KEY_DOWN},
    {"PRINT", OV_KEY_PRINT},
    {"INSERT", OV_KEY_INSERT},
    {"DELETE", OV_KEY_DELETE},
    {"APPS", OV_KEY_APPS},
    {"SWIPE_DOWN", OV_KEY_SWIPE_DOWN},
    {"DECIMAL", OV_KEY_PAD_POINT},
    {"DIVIDE", OV_KEY_PAD_DIVIDE},
    {"MULTIPLY", OV_KEY_PAD_MULTIPLY},
    {"SUBTRACT", OV_KEY_PAD_MINUS},
    {"ADD", OV_KEY_PAD_PLUS},
    {"MOUSE_X", OV_KEY_POINTER_X},
    {"MOUSE_Y", OV_KEY_POINTER_Y},
    {"MOUSE_Z", 506},
    {"MOUSE_WHEEL", 507},
    {"MOUSE_BUTTON_0", OV_KEY_POINTER_BUTTON},
    {"MOUSE_BUTTON_LEFT", OV_KEY_POINTER_BUTTON},
    {"MOUSE_BUTTON_1", OV_KEY_POINTER_BUTTON_RIGHT},
    {"MOUSE_BUTTON_RIGHT", OV_KEY_POINTER_BUTTON_RIGHT},
    {"MOUSE_BUTTON_2", 512},
    {"MOUSE_BUTTON_3", 513},
    {"MOUSE_BUTTON_4", 514},
    {"MOUSE_BUTTON_5", 515},
    {"MOUSE_BUTTON_6", 516},
    {"MOUSE_BUTTON_7", 517},
    {"ACCELEROMETER_X", 1610},
    {"ACCELEROMETER_Y", 1611},
    {"ACCELEROMETER_Z", 1612},
    {"VOLUME_UP", 1632},
    {"VOLUME_DOWN", 1633},
};

// F1 to F24 and the keypad's digits, in the order of their codes.
const char *const kFunctionKeyNames[] = {"F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                         "F9",  "F10", "F11", "F12", "F13", "F14", "F15", "F16",
                                         "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
const char *const kPadDigitNames[] = {"NUMPAD0", "NUMPAD1", "NUMPAD2", "NUMPAD3", "NUMPAD4",
                                      "NUMPAD5", "NUMPAD6", "NUMPAD7", "NUMPAD8", "NUMPAD9"};
// These checks tie each array's length to the span of its codes, so the index arithmetic in both
// lookups stays inside the arrays. If the header widens or narrows either range, the build stops.
static_assert(sizeof kFunctionKeyNames / sizeof *kFunctionKeyNames == OV_KEY_F24 - OV_KEY_F1 + 1, "F1 to F24");
static_assert(sizeof kPadDigitNames / sizeof *kPadDigitNames == OV_KEY_PAD_9 - OV_KEY_PAD_0 + 1, "0 to 9");

}  // namespace

// Tries a one-character name first, then the table, the function keys and the keypad digits, and
// the first match wins. Null, empty and unknown names give 0.
int OV_GetKeyByName(const char *name)
{
    if (!name)
        return 0;
    // A single digit or lower-case letter is its own character code.
    if (name[0] && !name[1] && ((name[0] >= '0' && name[0] <= '9') || (name[0] >= 'a' && name[0] <= 'z')))
        return (unsigned char)name[0];
    // Single upper-case letters are in no table, so "A" ends as 0, while "a" gives 97.
    for (const KeyName &k : kKeyNames)
        if (strcmp(k.name, name) == 0)
            return k.code;
    // The bound is the code span, which the static_assert makes equal to the array's length. For
    // example, "F10" matches at i = 9 and yields OV_KEY_F1 + 9.
    for (int i = 0; i <= OV_KEY_F24 - OV_KEY_F1; i++)
        if (strcmp(kFunctionKeyNames[i], name) == 0)
            return OV_KEY_F1 + i;
    // Likewise, "NUMPAD3" yields OV_KEY_PAD_0 + 3.
    for (int i = 0; i <= OV_KEY_PAD_9 - OV_KEY_PAD_0; i++)
        if (strcmp(kPadDigitNames[i], name) == 0)
            return OV_KEY_PAD_0 + i;
    return 0;
}

// Checks the two ranges before the table. A name does not always round-trip: "BACK" reads as
// OV_KEY_BACKSPACE, whose name is "BACKSPACE".
const char *OV_GetNameOfKey(int code)
{
    if (code >= OV_KEY_F1 && code <= OV_KEY_F24)
        return kFunctionKeyNames[code - OV_KEY_F1];
    if (code >= OV_KEY_PAD_0 && code <= OV_KEY_PAD_9)
        return kPadDigitNames[code - OV_KEY_PAD_0];
    for (const KeyName &k : kKeyNames)
        if (k.code == code)
            return k.name;
    // The codes with no name. A non-null result points at a string literal, which the caller must
    // not free or change.
    return nullptr;
}
