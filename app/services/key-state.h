// The key state as the screens, the game and the tools test it: whether a key is held
// down now (the "held" bit, 2, of the engine's key state; bit 1 is "pressed", which the
// engine clears when it is read so that a press is seen once), and which keys went down
// together as a chord.
//
// Main thread only, like the engine's key state.
#ifndef APP_SERVICES_KEY_STATE_H
#define APP_SERVICES_KEY_STATE_H

#include "orvex.h"
#include "ovkeynames.h"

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

// The two codes of a letter, by its capital: a keyboard gives the letter's own case, and
// a letter is read under both (events read it through OV_KeyLetter, ovkeynames.h).
inline int SmallLetter(char capital)
{
    return capital - 'A' + 'a';
}

// A letter key held, under its capital or its small code.
inline bool LetterHeld(char capital)
{
    return KeyHeld(capital) || KeyHeld(SmallLetter(capital));
}

// A letter's key state, under its capital and its small code together (reading takes
// the press of both).
inline int LetterState(char capital)
{
    return ov->OV_GetKeyStatei(capital) | ov->OV_GetKeyStatei(SmallLetter(capital));
}

// Chords: keys down together, in the order their events came. The engine decides a
// chord when its last key goes down, from the modifiers (OV_MOD_*) held at that moment,
// and keeps it in its own key record while the key is down; these read its decision and
// nothing else, so a modifier tapped and released before the key went down is no chord
// with it however quickly the two follow each other.

// At a key-down event: whether the modifier was held when this key went down.
inline bool ChordAtEvent(const ov_event_t &event, int modifier)
{
    return event.type == OV_EVENT_KEY_DOWN && (event.modifiers & modifier) != 0;
}

// At frame time: whether the key is down (held, or a tap between the last two frames)
// and went down together with the modifier, or the modifier went down while it was held,
// or the two are both held now. Asking takes nothing: the key's press stays for the
// reader that wants it.
inline bool ChordDown(int modifier, int code)
{
    auto chord = reinterpret_cast<ov_key_chord_fn>(ov->ext ? ov->ext[OV_EXT_KEY_CHORD] : nullptr);
    const int modifiers = chord ? chord(code) : -1;
    if (modifiers >= 0 && (modifiers & modifier) != 0)
        return true;
    const int modifier_key = modifier == OV_MOD_SHIFT ? OV_KEY_SHIFT : modifier == OV_MOD_CONTROL ? OV_KEY_CONTROL : OV_KEY_MENU;
    return KeyHeld(code) && KeyHeld(modifier_key);
}

// ChordDown of a letter, under its capital or its small code.
inline bool LetterChordDown(int modifier, char capital)
{
    return ChordDown(modifier, capital) || ChordDown(modifier, SmallLetter(capital));
}

#endif
