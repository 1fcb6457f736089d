// Engine events and key states: building pointer, key and character events, scaling
// positions into program coordinates, the key tables the application polls, the
// activation state, the queue for events raised off the main thread, and delivery to
// the log console and the application's event hook.
#include "core/console.h"
#include "core/ov_state.h"
#include "core/service-calls.h"
#include "nnumber.h"

#include <stdlib.h>
#include <string.h>

// The key-state slot of a key: a named key's own slot under its flag, any other key
// its index; -1 for a key with no slot.
int OVI_KeyStateSlot(int key)
{
    if (key & OV_KEY_NAMED) {
        const int slot = key & ~OV_KEY_NAMED;
        return slot >= OV_KEY_NAMED_FIRST && slot <= OV_KEY_NAMED_LAST ? slot : -1;
    }
    return key >= 0 && key < OV_KEY_STATES ? key : -1;
}

namespace {

// The keyboard's slots (the keys an activation change clears), which the engine's own
// key record follows: the characters' 1 to 255 and the named keys'. The navigator's
// gesture is a named key too.
bool KeyboardSlot(int slot)
{
    return (slot >= 1 && slot <= 255) || (slot >= OV_KEY_NAMED_FIRST && slot <= OV_KEY_NAMED_LAST);
}

template <typename F>
void ForEachKeyboardSlot(F f)
{
    for (int k = 1; k <= 255; k++)
        f(k);
    for (int k = OV_KEY_NAMED_FIRST; k <= OV_KEY_NAMED_LAST; k++)
        f(k);
}

ov_event_t NewEvent(int type)
{
    ov_event_t ev;
    memset(&ev, 0, sizeof ev);
    ev.type = type;
    return ev;
}

// Float key slot of a pointer's last position; pointers above 76 have none.
int PointerSlot(int pointer)
{
    int slot = 524 + 20 * pointer;
    return slot + 1 < OV_KEY_STATES ? slot : -1;
}

// Forgets a keyboard key's press in the engine's own record (its chord, and a tap the
// next frame was to see), by its slot.
void ForgetKey(int slot)
{
    ov_state.key_chord[slot] = 0;
    ov_state.key_seen_by_frame[slot] = 0;
    ov_state.key_tap_unseen[slot] = 0;
}

}  // namespace

// ---- key states
// The slots are read and written one at a time, relaxed, as atomics: besides the main
// thread's input, the memory estimates are written by whichever thread refreshes them
// (the loading worker as it loads a screen's UI, the memory watchdog on the main thread).

int OV_GetKeyStatei(int key)
{
    const int slot = OVI_KeyStateSlot(key);
    if (slot < 0)
        return 0;
    int v = __atomic_load_n(&ov_state.key_i[slot], __ATOMIC_RELAXED);
    if (slot < 1280)
        __atomic_store_n(&ov_state.key_i[slot], v & ~1, __ATOMIC_RELAXED);  // a press is seen once
    return v;
}

void OV_SetKeyStatei(int key, int value)
{
    const int slot = OVI_KeyStateSlot(key);
    if (slot >= 0)
        __atomic_store_n(&ov_state.key_i[slot], value, __ATOMIC_RELAXED);
}

float OV_GetKeyStatef(int key)
{
    float v = 0.0f;
    const int slot = OVI_KeyStateSlot(key);
    if (slot >= 0)
        __atomic_load(&ov_state.key_f[slot], &v, __ATOMIC_RELAXED);
    return v;
}

void OV_SetKeyStatef(int key, float value)
{
    const int slot = OVI_KeyStateSlot(key);
    if (slot >= 0)
        __atomic_store(&ov_state.key_f[slot], &value, __ATOMIC_RELAXED);
}

// The keyboard's keys as an activation change clears them: the characters' 0 to 254 (255
// keeps its state) and the named keys.
void OVI_ClearKeyStates(void)
{
    for (int k = 0; k < 255; k++) {
        OV_SetKeyStatei(k, 0);
        ForgetKey(k);
    }
    for (int k = OV_KEY_NAMED_FIRST; k <= OV_KEY_NAMED_LAST; k++) {
        OV_SetKeyStatei(k, 0);
        ForgetKey(k);
    }
}

void OVI_ResetKeyboardKeyStates(void)
{
    OVI_ClearKeyStates();
    OV_SetKeyStatei(255, 0);
    ForgetKey(255);
    for (int k = 510; k <= 517; k++)
        OV_SetKeyStatei(k, 0);
}

// ---- chords
// A chord is keys down together, in the order their events came: it is decided when its
// last key goes down, from the keys held at that moment. Every reader of a chord reads
// it as decided here: the key-down event carries the modifiers held at its moment, and
// the engine's own key record keeps them for a keyboard key's latest press (with a
// modifier pressed later while the key is held) for as long as the key is down, so that
// a frame reading after a quick tap still knows what the tap was pressed with. The
// public key states, integer and float, hold what the interface says of them and no
// chord.

namespace {

const struct {
    int key, bit;
} kModifiers[] = {{OV_KEY_SHIFT, OV_MOD_SHIFT}, {OV_KEY_CONTROL, OV_MOD_CONTROL}, {OV_KEY_MENU, OV_MOD_MENU}};

bool Held(int slot)
{
    return (__atomic_load_n(&ov_state.key_i[slot], __ATOMIC_RELAXED) & 2) != 0;
}

// A key goes down (by its code and its slot): its chord is the modifiers held now; a
// modifier going down joins the chord of every other key held at this moment.
int PressKey(int key, int slot)
{
    const int modifiers = OVI_HeldModifiers();
    for (const auto &m : kModifiers)
        if (m.key == key)
            ForEachKeyboardSlot([&](int k) {
                if (k != slot && Held(k))
                    ov_state.key_chord[k] |= m.bit;
            });
    if (KeyboardSlot(slot)) {
        ForgetKey(slot);
        ov_state.key_chord[slot] = modifiers;
    }
    OV_SetKeyStatei(slot, 3);
    return modifiers;
}

}  // namespace

int OVI_HeldModifiers(void)
{
    int modifiers = 0;
    for (const auto &m : kModifiers)
        if (Held(OVI_KeyStateSlot(m.key)))
            modifiers |= m.bit;
    return modifiers;
}

int OVE_KeyChord(int key)
{
    const int slot = OVI_KeyStateSlot(key);
    if (!KeyboardSlot(slot))
        return slot >= 0 && Held(slot) ? 0 : -1;
    return Held(slot) || ov_state.key_tap_unseen[slot] ? ov_state.key_chord[slot] : -1;
}

// Every key down now has been down through a frame: its release is no tap. The taps of
// the frame before are over: their presses and chords are forgotten.
void OVI_KeyFrameSeen(void)
{
    ForEachKeyboardSlot([](int k) {
        if (ov_state.key_tap_unseen[k]) {
            ForgetKey(k);
            if (__atomic_load_n(&ov_state.key_i[k], __ATOMIC_RELAXED) == 1)
                OV_SetKeyStatei(k, 0);
        } else if (Held(k)) {
            ov_state.key_seen_by_frame[k] = 1;
        }
    });
}

// ---- delivery

int OVI_SendEvent(ov_event_t *ev)
{
    if (ev->type == OV_EVENT_CHAR && ev->character == ov_con.toggle_key && ov_con.toggle_key != 0) {
        ov_con.Toggle();
        return 0;
    }
    if (ov_con.visible && ev->type != OV_EVENT_CONSOLE_COMMAND) {
        int answer = 0;
        if (OVI_ConsoleProcessEvent(ev, &answer))
            return answer;
    }
    if (ev->type == OV_EVENT_REDRAW_TARGETS)
        ov_gfx_calls.SendRenderTargetRedraws();
    if (ov_state.prog && ov_state.prog->EventProc && ov_state.core_ready)
        return ov_state.prog->EventProc(*ev);
    return 0;
}

void OVI_SendEventQueued(ov_event_t *ev)
{
    OVI_LockCoreMutex(OV_MUTEX_RESOURCE_QUEUE);
    ov_state.event_queue->push_back(*ev);
    OVI_UnlockCoreMutex(OV_MUTEX_RESOURCE_QUEUE);
}

// Queued events are swapped out under the lock and delivered outside it, so that a
// handler may queue further events without deadlocking.
void OVI_ProcessEventQueue(void)
{
    std::vector<ov_event_t> events;
    OVI_LockCoreMutex(OV_MUTEX_RESOURCE_QUEUE);
    events.swap(*ov_state.event_queue);
    OVI_UnlockCoreMutex(OV_MUTEX_RESOURCE_QUEUE);
    for (ov_event_t &ev : events) {
        OVI_SendEvent(&ev);
        OVI_FreeEvent(&ev);
    }
}

void OVI_FreeEvent(ov_event_t *ev)
{
    switch (ev->type) {
    case OV_EVENT_SERVICE_20:
    case OV_EVENT_SERVICE_22:
        free(ev->ptr);
        ev->ptr = nullptr;
        break;
    case OV_EVENT_SERVICE_21: {
        // A list of 12-byte entries whose first word is a text pointer; on a 64-bit
        // build each entry holds the full pointer first.
        struct Entry {
            char *text;
            int32_t a, b;
        };
        Entry *list = (Entry *)ev->list;
        for (int i = 0; list && i < ev->count; i++)
            free(list[i].text);
        free(list);
        ev->list = nullptr;
        break;
    }
    default:
        break;
    }
}

void OVI_SendCharEvent(int c)
{
    ov_event_t ev = NewEvent(OV_EVENT_CHAR);
    ev.character = (uint8_t)c;
    OVI_SendEvent(&ev);
}

// A key is held from its press to its release, and its key-up event reads it released.
// A keyboard key pressed and released between two frames' updates (a tap quicker than a
// frame) whose press no reader has taken stays a press, bit 1 without the held bit, once
// the key-up event has gone, until every reader of the next frame has run (its update,
// its draw, the overlays): that frame sees it once, as a press and not as a key held on.
// A key that was down through a frame is released at its release.
void OVI_SendKeyEvent(int type, int key)
{
    ov_event_t ev = NewEvent(type);
    ev.key = key;
    bool unseen_tap = false;
    const int slot = OVI_KeyStateSlot(key);
    if (slot >= 1) {
        if (type == OV_EVENT_KEY_DOWN) {
            ev.modifiers = PressKey(key, slot);
        } else if (type == OV_EVENT_KEY_UP) {
            unseen_tap = KeyboardSlot(slot) && !ov_state.key_seen_by_frame[slot] &&
                         (__atomic_load_n(&ov_state.key_i[slot], __ATOMIC_RELAXED) & 1) != 0;
            OV_SetKeyStatei(slot, 0);
            if (KeyboardSlot(slot) && !unseen_tap)
                ForgetKey(slot);
        }
    }
    if (ov_state.queue_events)
        OVI_SendEventQueued(&ev);
    else
        OVI_SendEvent(&ev);
    if (unseen_tap) {
        if (__atomic_load_n(&ov_state.key_i[slot], __ATOMIC_RELAXED) == 0) {
            OV_SetKeyStatei(slot, 1);
            ov_state.key_tap_unseen[slot] = 1;
        } else {
            ForgetKey(slot);
        }
    }
}

void OVI_SendMouseEvent(ov_event_t *ev)
{
    if (ov_state.input_scaling) {
        // The input scale comes of the settings' reference size, which may be anything.
        ev->x = SaturatedInt((float)SaturatedInt((float)ev->x - ov_state.input_offset_x) * ov_state.input_scale_x);
        ev->y = SaturatedInt((float)SaturatedInt((float)ev->y - ov_state.input_offset_y) * ov_state.input_scale_y);
    }
    int p = ev->index;
    int slot = PointerSlot(p);
    if (slot >= 0) {
        ev->prev_x = SaturatedInt(ov_state.key_f[slot]);
        ev->prev_y = SaturatedInt(ov_state.key_f[slot + 1]);
        ov_state.key_f[slot] = (float)ev->x;
        ov_state.key_f[slot + 1] = (float)ev->y;
    }
    if (p == 0) {
        ov_state.key_i[OV_KEY_POINTER_X] = ev->x;
        ov_state.key_i[OV_KEY_POINTER_Y] = ev->y;
        ov_state.key_f[OV_KEY_POINTER_X] = (float)ev->x;
        ov_state.key_f[OV_KEY_POINTER_Y] = (float)ev->y;
        if (ev->type == OV_EVENT_BUTTON_DOWN)
            ov_state.key_i[OV_KEY_POINTER_BUTTON] = 2;
        else if (ev->type == OV_EVENT_BUTTON_UP)
            ov_state.key_i[OV_KEY_POINTER_BUTTON] = 0;
    }
    if (ov_state.queue_events)
        OVI_SendEventQueued(ev);
    else
        OVI_SendEvent(ev);
}

void OVI_SendMouseMoveEvent(int pointer, float x, float y)
{
    ov_event_t ev = NewEvent(OV_EVENT_POINTER_MOVE);
    ev.index = (uint8_t)pointer;
    ev.x = SaturatedInt(x);
    ev.y = SaturatedInt(y);
    OVI_SendMouseEvent(&ev);
}

void OVI_SendMouseButtonEvent(int type, int pointer, int button, float x, float y)
{
    ov_event_t ev = NewEvent(type);
    ev.index = (uint8_t)pointer;
    ev.x = SaturatedInt(x);
    ev.y = SaturatedInt(y);
    ev.button = (uint16_t)button;
    OVI_SendMouseEvent(&ev);
}

void OVI_SendMouseWheelEvent(int type, int pointer, int wheel, float x, float y)
{
    ov_event_t ev = NewEvent(type);
    ev.index = (uint8_t)pointer;
    ev.x = SaturatedInt(x);
    ev.y = SaturatedInt(y);
    ev.wheel = (int16_t)wheel;
    OVI_SendMouseEvent(&ev);
}

void OVI_SendWindowActivationEvent(bool active)
{
    if (ov_state.shutdown_requested)
        return;
    ov_event_t ev = NewEvent(OV_EVENT_ACTIVATION);
    ev.inactive = active ? 0 : 1;
    OVI_SendEvent(&ev);
}

void OVI_ActivateApp(bool active)
{
    if ((bool)ov_state.app_active == active)
        return;
    ov_state.app_active = active ? 1 : 0;
    OVI_SendWindowActivationEvent(active);
    if (ov_gfx_calls.RendererLoaded() && ov_state.renderer_ready)
        ov_gfx_calls.RendererActivateWindow(active);
    for (int i = 0; i < ov_state.num_input_imps; i++)
        ov_state.input_imps[i]->ActivateWindow(active);
    if (ov_state.sound_imp)
        ov_sound_calls.ActivateWindow(active);
    OVI_ClearKeyStates();
}

// The program answers 2 when it asks the player first (and ends itself on a yes);
// any other answer closes.
void OVI_SendWindowCloseEvent(void)
{
    ov_event_t ev = NewEvent(OV_EVENT_WINDOW_CLOSED);
    if (OVI_SendEvent(&ev) != 2)
        ov_state.shutdown_requested = 1;
}
