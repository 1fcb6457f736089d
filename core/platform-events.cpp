// Platform events turned into engine events: touches, the pointer (with its wheel) and keys from the
// screen service; window state, swipe-down and exit from the navigator.
#include "core/ov_state.h"
#include "platform/navigator.h"
#include "platform/screen.h"

using namespace ovdev;

namespace {

struct KeyMapEntry {
    int sym;
    int key;
};

// The engine's code of each named key of the device. Backspace and return type their
// character and have its code; every other named key has a code of its own, never a
// character's (include/orvex.h).
constexpr KeyMapEntry kNamedKeys[] = {
    {KEYCODE_BACKSPACE, OV_KEY_BACKSPACE},   {KEYCODE_RETURN, OV_KEY_RETURN},
    {KEYCODE_TAB, OV_KEY_TAB},               {KEYCODE_ESCAPE, OV_KEY_ESCAPE},
    {KEYCODE_PAUSE, OV_KEY_PAUSE},           {KEYCODE_SCROLL_LOCK, OV_KEY_SCROLL_LOCK},
    {KEYCODE_PG_UP, OV_KEY_PAGE_UP},         {KEYCODE_PG_DOWN, OV_KEY_PAGE_DOWN},
    {KEYCODE_END, OV_KEY_END},               {KEYCODE_HOME, OV_KEY_HOME},
    {KEYCODE_LEFT, OV_KEY_LEFT},             {KEYCODE_UP, OV_KEY_UP},
    {KEYCODE_RIGHT, OV_KEY_RIGHT},           {KEYCODE_DOWN, OV_KEY_DOWN},
    {KEYCODE_PRINT, OV_KEY_PRINT},           {KEYCODE_INSERT, OV_KEY_INSERT},
    {KEYCODE_MENU, OV_KEY_APPS},             {KEYCODE_NUM_LOCK, OV_KEY_NUM_LOCK},
    {KEYCODE_DELETE, OV_KEY_DELETE},         {KEYCODE_CAPS_LOCK, OV_KEY_CAPS_LOCK},
    {KEYCODE_KP_MULTIPLY, OV_KEY_PAD_MULTIPLY},
    {KEYCODE_KP_PLUS, OV_KEY_PAD_PLUS},      {KEYCODE_KP_MINUS, OV_KEY_PAD_MINUS},
    {KEYCODE_KP_POINT, OV_KEY_PAD_POINT},    {KEYCODE_KP_DIVIDE, OV_KEY_PAD_DIVIDE},
    {KEYCODE_LEFT_SHIFT, OV_KEY_SHIFT},      {KEYCODE_RIGHT_SHIFT, OV_KEY_SHIFT},
    {KEYCODE_LEFT_CTRL, OV_KEY_CONTROL},     {KEYCODE_RIGHT_CTRL, OV_KEY_CONTROL},
    {KEYCODE_LEFT_ALT, OV_KEY_MENU},         {KEYCODE_RIGHT_ALT, OV_KEY_MENU},
};

static_assert(OV_KEY_F24 - OV_KEY_F1 == KEYCODE_F24 - KEYCODE_F1, "F1 to F24 map one to one");
static_assert(OV_KEY_PAD_9 - OV_KEY_PAD_0 == KEYCODE_KP_9 - KEYCODE_KP_0, "the keypad's digits map one to one");

// The engine's code of a device key symbol; 0 for a key the engine has no code for.
constexpr int MapKeySymbol(int sym)
{
    if ((sym >= 'a' && sym <= 'z') || (sym >= 'A' && sym <= 'Z') || (sym >= '0' && sym <= '9') || sym == ' ')
        return sym;
    if (sym >= KEYCODE_F1 && sym <= KEYCODE_F24)
        return OV_KEY_F1 + (sym - KEYCODE_F1);
    if (sym >= KEYCODE_KP_0 && sym <= KEYCODE_KP_9)
        return OV_KEY_PAD_0 + (sym - KEYCODE_KP_0);
    for (const KeyMapEntry &e : kNamedKeys)
        if (e.sym == sym)
            return e.key;
    return 0;
}

// The device's named keys have codes no character has (the two that type their
// character aside), each in the key-state tables: no F-key, arrow or modifier reads as
// a letter, a digit or punctuation.
constexpr bool NamedKeysShareNoCodeWithACharacter()
{
    for (const NamedKeycode &k : kNamedKeycodes) {
        const int key = MapKeySymbol(k.sym);
        if (k.sym == KEYCODE_BACKSPACE || k.sym == KEYCODE_RETURN) {
            if (key != (k.sym & 0xFF))
                return false;
            continue;
        }
        const int slot = key & ~OV_KEY_NAMED;
        if (!(key & OV_KEY_NAMED) || key <= 0x10FFFF || slot < OV_KEY_NAMED_FIRST || slot > OV_KEY_NAMED_LAST)
            return false;
    }
    return true;
}
static_assert(NamedKeysShareNoCodeWithACharacter(), "a named key's code is never a character's");

// The named keys other than backspace and return.
bool IsNonTypingKey(int sym)
{
    if (sym == KEYCODE_BACKSPACE || sym == KEYCODE_RETURN)
        return false;
    for (const NamedKeycode &k : kNamedKeycodes)
        if (k.sym == sym)
            return true;
    return false;
}

// The character a key types: the printable codes 0x21-0x7E and 0xA0-0xFF are their own
// character (so '.', '@', 'ä' and the console's '§' can be typed); every other key types
// its key code, which is 0 for keys without one.
int CharacterOfKey(int sym, int key)
{
    if ((sym >= 0x21 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF))
        return sym;
    return key;
}

// Sends the character a key's press types, unless the key types none: arrows, function
// keys and the like would read as punctuation and letters in a text field.
void SendTypedCharacter(int sym)
{
    if (!IsNonTypingKey(sym))
        OVI_SendCharEvent(CharacterOfKey(sym, OVI_MapKeySymbol(sym)));
}

// A keyboard event (the forms are described with the key flags in platform/screen.h):
// every key is held from its press to its release, and a press types its character
// after the key-down. A character typed without a key of its own is a character alone.
void HandleKeyboardEvent(screen_event_t se)
{
    int flags = 0, sym = 0;
    screen_get_event_property_iv(se, SCREEN_PROPERTY_KEY_FLAGS, &flags);
    screen_get_event_property_iv(se, SCREEN_PROPERTY_KEY_SYM, &sym);
    const bool down = (flags & KEY_DOWN) != 0;
    const bool has_cap = (flags & KEY_CAP_VALID) != 0;
    const bool has_sym = (flags & KEY_SYM_VALID) != 0;
    if (!has_cap && has_sym) {
        if (down)
            SendTypedCharacter(sym);
        return;
    }
    int cap = sym;
    if (has_cap && screen_get_event_property_iv(se, SCREEN_PROPERTY_KEY_CAP, &cap) != 0)
        cap = 0;
    OVI_SendKeyEvent(down ? OV_EVENT_KEY_DOWN : OV_EVENT_KEY_UP, OVI_MapKeySymbol(cap));
    if (down && (!has_cap || has_sym))
        SendTypedCharacter(sym);
}

}  // namespace

int OVI_MapKeySymbol(int sym)
{
    return MapKeySymbol(sym);
}

void HandleScreenEvent(bps_event_t *event)
{
    screen_event_t se = screen_event_get_event(event);
    int type = 0;
    int pos[2] = {0, 0};
    int touch_id = 0;
    screen_get_event_property_iv(se, SCREEN_PROPERTY_TYPE, &type);
    screen_get_event_property_iv(se, SCREEN_PROPERTY_POSITION, pos);
    if (screen_get_event_property_iv(se, SCREEN_PROPERTY_TOUCH_ID, &touch_id) != 0)
        touch_id = 0;
    float x = (float)pos[0], y = (float)pos[1];

    switch (type) {
    case SCREEN_EVENT_MTOUCH_TOUCH:
        OVI_SendMouseButtonEvent(OV_EVENT_BUTTON_DOWN, touch_id, OV_KEY_POINTER_BUTTON, x, y);
        break;
    case SCREEN_EVENT_MTOUCH_MOVE:
        OVI_SendMouseMoveEvent(touch_id, x, y);
        break;
    case SCREEN_EVENT_MTOUCH_RELEASE:
        OVI_SendMouseButtonEvent(OV_EVENT_BUTTON_UP, touch_id, OV_KEY_POINTER_BUTTON, x, y);
        break;
    case SCREEN_EVENT_POINTER: {
        int buttons = 0;
        screen_get_event_property_iv(se, SCREEN_PROPERTY_BUTTONS, &buttons);
        OVI_SendMouseMoveEvent(touch_id, x, y);
        if (buttons == 1 && !ov_state.mouse_button_down) {
            ov_state.mouse_button_down = 1;
            OVI_SendMouseButtonEvent(OV_EVENT_BUTTON_DOWN, touch_id, OV_KEY_POINTER_BUTTON, x, y);
        } else if (buttons != 1 && ov_state.mouse_button_down) {
            ov_state.mouse_button_down = 0;
            OVI_SendMouseButtonEvent(OV_EVENT_BUTTON_UP, touch_id, OV_KEY_POINTER_BUTTON, x, y);
        }
        // A wheel turn at the pointer: 120 a notch, positive away from the player.
        int wheel = 0;
        if (screen_get_event_property_iv(se, SCREEN_PROPERTY_MOUSE_WHEEL, &wheel) == 0 && wheel != 0)
            OVI_SendMouseWheelEvent(OV_EVENT_WHEEL, touch_id, wheel, x, y);
        break;
    }
    case SCREEN_EVENT_KEYBOARD:
        HandleKeyboardEvent(se);
        break;
    default:
        break;
    }
}

void HandleNavigatorEvent(bps_event_t *event)
{
    switch (bps_event_get_code(event)) {
    case NAVIGATOR_WINDOW_STATE:
        OVI_ActivateApp(navigator_event_get_window_state(event) == NAVIGATOR_WINDOW_FULLSCREEN);
        break;
    case NAVIGATOR_SWIPE_DOWN:
        OVI_SendKeyEvent(OV_EVENT_KEY_DOWN, OV_KEY_SWIPE_DOWN);
        OVI_SendKeyEvent(OV_EVENT_KEY_UP, OV_KEY_SWIPE_DOWN);
        break;
    case NAVIGATOR_EXIT:
        ov_state.shutdown_requested = 1;
        break;
    case NAVIGATOR_WINDOW_CLOSE:
        OVI_SendWindowCloseEvent();
        break;
    default:
        break;
    }
}
