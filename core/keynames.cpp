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

const KeyName kKeyNames[] = {
    {"BACK", OV_KEY_BACKSPACE},
    {"BACKSPACE", OV_KEY_BACKSPACE},
    {"TAB", OV_KEY_TAB},
    {"CLEAR", 12},
    {"RETURN", OV_KEY_RETURN},
    {"SHIFT", OV_KEY_SHIFT},
    {"CONTROL", OV_KEY_CONTROL},
    {"MENU", OV_KEY_MENU},
    {"PAUSE", 19},
    {"CAPITAL", 20},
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
    {"SELECT", 41},
    {"PRINT", 42},
    {"EXECUTE", 43},
    {"INSERT", OV_KEY_INSERT},
    {"DELETE", OV_KEY_DELETE},
    {"HELP", 47},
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
