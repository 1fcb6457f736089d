// The moments of a battle a tip may wait for, named in its "shows_when" in texts.xml: the
// game knows when each comes (tutorials.cpp), and the content check that a tip names only
// these. Plain data, read by both.
#ifndef GAME_TIP_MOMENTS_H
#define GAME_TIP_MOMENTS_H

enum TipMoment {
    TIP_MOMENT_SOMETHING_TO_BUY,  // the field shop lists an item the money pays for
    TIP_MOMENT_REPAIR_TO_BUY,     // the field shop lists the bunker's repair and the money pays for it
    TIP_MOMENT_COUNT
};

constexpr const char *kTipMomentNames[TIP_MOMENT_COUNT] = {"SOMETHING_TO_BUY", "REPAIR_TO_BUY"};

#endif
