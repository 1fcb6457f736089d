// The key state as the screens, the game and the tools test it: whether a key is held
// down now (the "held" bit, 2, of the engine's key state; bit 1 is "pressed", which the
// engine clears when it is read so that a press is seen once).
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

#endif
