// The game's screens in the fuzz programs that run them (on the program directory of
// program_dir.h): started as the program starts them, and the stack emptied between
// inputs.
#ifndef ORVEX_FUZZ_SCREENS_H
#define ORVEX_FUZZ_SCREENS_H

#include "app/services/featureman.h"
#include "app/services/luaman.h"
#include "app/ui/partfx.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "fuzz/fuzz_env.h"

namespace fuzzscreens {

// One frame lays the program out at its reference size (the screens measure it); then
// the script and feature managers, the screen manager for the game's 1024 x 768 layout
// and the particle bursts start.
inline void Start()
{
    fuzzenv::Frame();
    lua_man.Initialize();
    feature_man.Initialize();
    sman.InitScreens(1024, 768);
    pbman.Init();
}

// Every screen leaves the stack at once (no fade; a frame's update takes the left ones
// off it, and a screen may leave a follow-up behind), and no cursor keeps a component.
inline void EmptyStack()
{
    for (int round = 0; round < 8 && sman.stack.Count() > 0; round++) {
        const nArray<Screen *> stacked = sman.stack;
        for (int i = 0; i < stacked.Count(); i++)
            sman.PopScreen(stacked[i], false);
        sman.Update(0.0f);
    }
    sman.UnlockCursors();
}

}  // namespace fuzzscreens

#endif
