// Key names: the engine key code of a key's name, as the engine's settings name the
// console toggle key (and scripts name key states). Names match whole and
// case-sensitively.
#include "ovkeynames.h"

#include "orvex.h"

#include <string.h>

namespace {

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
    {"F1", OV_KEY_F1},
    {"F2", OV_KEY_F1 + 1},
    {"F3", OV_KEY_F1 + 2},
    {"F4", OV_KEY_F1 + 3},
    {"F5", OV_KEY_F1 + 4},
    {"F6", OV_KEY_F1 + 5},
    {"F7", OV_KEY_F1 + 6},
    {"F8", OV_KEY_F1 + 7},
    {"F9", OV_KEY_F1 + 8},
    {"F10", OV_KEY_F1 + 9},
    {"F11", OV_KEY_F1 + 10},
    {"F12", OV_KEY_F1 + 11},
    {"F13", OV_KEY_F1 + 12},
    {"F14", OV_KEY_F1 + 13},
    {"F15", OV_KEY_F1 + 14},
    {"F16", OV_KEY_F1 + 15},
    {"F17", OV_KEY_F1 + 16},
    {"F18", OV_KEY_F1 + 17},
    {"F19", OV_KEY_F1 + 18},
    {"F20", OV_KEY_F1 + 19},
    {"F21", OV_KEY_F1 + 20},
    {"F22", OV_KEY_F1 + 21},
    {"F23", OV_KEY_F1 + 22},
    {"F24", OV_KEY_F24},
    {"NUMPAD0", OV_KEY_PAD_0},
    {"NUMPAD1", OV_KEY_PAD_0 + 1},
    {"NUMPAD2", OV_KEY_PAD_0 + 2},
    {"NUMPAD3", OV_KEY_PAD_0 + 3},
    {"NUMPAD4", OV_KEY_PAD_0 + 4},
    {"NUMPAD5", OV_KEY_PAD_0 + 5},
    {"NUMPAD6", OV_KEY_PAD_0 + 6},
    {"NUMPAD7", OV_KEY_PAD_0 + 7},
    {"NUMPAD8", OV_KEY_PAD_0 + 8},
    {"NUMPAD9", OV_KEY_PAD_9},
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

}  // namespace

int OV_GetKeyByName(const char *name)
{
    if (!name)
        return 0;
    // A single digit or lower-case letter is its own character code.
    if (name[0] && !name[1] && ((name[0] >= '0' && name[0] <= '9') || (name[0] >= 'a' && name[0] <= 'z')))
        return (unsigned char)name[0];
    for (const KeyName &k : kKeyNames)
        if (strcmp(k.name, name) == 0)
            return k.code;
    return 0;
}

const char *OV_GetNameOfKey(int code)
{
    for (const KeyName &k : kKeyNames)
        if (k.code == code)
            return k.name;
    return nullptr;
}
