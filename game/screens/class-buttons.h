// The trooper classes the player has open, and the rows of class buttons the screens
// show them by (the reinforcement choice, the field upgrade): a class is open when the
// active profile's "features" holds its feature id (a won mission or the shop opens it).
// Main thread only.
#ifndef GAME_SCREENS_CLASS_BUTTONS_H
#define GAME_SCREENS_CLASS_BUTTONS_H

#include "game/trooper-classes.h"

class Screen;

// Whether the player has this class open.
bool TrooperClassOpen(const TrooperClass &trooper_class);

// The screen's row of class buttons, one per class in the table's order, each named by
// `format` with the class word (for example "%s_Upgrades"): the buttons of `shown`
// classes are shown and the others hidden, and the shown ones close up into a row of
// their own about the middle button's place, at the layout's own spacing. The number
// shown; nothing is changed (and 0 returned) when a button is missing.
int ShowClassButtons(Screen *screen, const char *format, const bool (&shown)[kTrooperClassCount]);

#endif
