// The key state as the screens, the game and the tools test it: whether a key is held
// down now (the "held" bit, 2, of the engine's key state; bit 1 is "pressed", which the
// engine clears when it is read so that a press is seen once), and which keys went down
// together as a chord.
//
// Main thread only, like the engine's key state.
#ifndef APP_SERVICES_KEY_STATE_H
#define APP_SERVICES_KEY_STATE_H

#include "orvex.h"

// Whether the key (an engine key code) is held down now. Asking leaves its press for the
// reader that wants the press: the developer's slow motion holds keys 1-3 while the
// battle's tips are forced by a press of the same keys in the same frame.
inline bool KeyHeld(int code)
{
    const int state = ov->OV_GetKeyStatei(code);
    if (state & 1)
        ov->OV_SetKeyStatei(code, state);
    return (state & 2) != 0;
}

// Chords: keys down together, in the order their events came. The engine decides a
// chord when its last key goes down, from the modifiers (OV_MOD_*) held at that moment;
// these read its decision and nothing else, so a modifier tapped and released before
// the key went down is no chord with it however quickly the two follow each other.

// At a key-down event: whether the modifier was held when this key went down.
inline bool ChordAtEvent(const ov_event_t &event, int modifier)
{
    return event.type == OV_EVENT_KEY_DOWN && (event.modifiers & modifier) != 0;
}

// At frame time: whether the key is down (held, or a press not yet read, such as a tap
// between two frames) and went down together with the modifier, or the two are both
// held now. Asking leaves the press for the reader that wants it, as KeyHeld does.
inline bool ChordDown(int modifier, int code)
{
    const int state = ov->OV_GetKeyStatei(code);
    if (state & 1)
        ov->OV_SetKeyStatei(code, state);
    if ((state & 3) == 0)
        return false;
    const int modifier_key = modifier == OV_MOD_SHIFT ? OV_KEY_SHIFT : modifier == OV_MOD_CONTROL ? OV_KEY_CONTROL : OV_KEY_MENU;
    return ((int)ov->OV_GetKeyStatef(code) & modifier) != 0 || ((state & 2) && KeyHeld(modifier_key));
}

#endif
