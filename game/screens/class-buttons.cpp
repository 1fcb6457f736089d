// The rows of trooper class buttons (see class-buttons.h).
#include "game/screens/class-buttons.h"

#include "app/services/profiles.h"
#include "app/ui/screen.h"
#include "app/ui/ui-comps.h"

#include <stdio.h>

// A class counts as open only while a profile is active and its "features" tag holds the class's
// feature id; with no profile, every class is closed.
bool TrooperClassOpen(const TrooperClass &trooper_class)
{
    return prof && prof->TagExists("features", trooper_class.feature);
}

int ShowClassButtons(Screen *screen, const char *format, const bool (&shown)[kTrooperClassCount])
{
    if (!screen || !format)
        return 0;
    UIComp *buttons[kTrooperClassCount];
    int count = 0;
    // Every button is looked up before any is changed, so a missing one returns 0 and leaves the
    // whole row as it was.
    for (int i = 0; i < kTrooperClassCount; i++) {
        char name[64];
        snprintf(name, sizeof name, format, kTrooperClasses[i].word);
        buttons[i] = screen->GetComp(name);
        if (!buttons[i])
            return 0;
        count += shown[i] ? 1 : 0;
    }
    // The buttons along the row as the layout places them, whatever the classes' order.
    int order[kTrooperClassCount];
    // An insertion sort of the class indexes by each button's layout x, so that order[0] is the
    // leftmost button.
    for (int i = 0; i < kTrooperClassCount; i++) {
        int k = i;
        for (; k > 0 && buttons[order[k - 1]]->position_x > buttons[i]->position_x; k--)
            order[k] = order[k - 1];
        order[k] = i;
    }
    const float first = buttons[order[0]]->position_x, last = buttons[order[kTrooperClassCount - 1]]->position_x;
    // The spacing is taken as even between the outermost buttons: with three buttons at x 100, 200
    // and 300, the step is 100 and the middle 200.
    const float step = (last - first) / (float)(kTrooperClassCount - 1);
    const float middle = (first + last) / 2.0f;
    int k = 0;
    for (int i : order) {
        UIComp *button = buttons[i];
        button->visible = shown[i];
        // Hidden buttons drop any offset from an earlier call and keep their layout place.
        button->position_offset_x = 0.0f;
        if (!shown[i])
            continue;
        // This places the k-th shown button about the middle. With two shown, step 100 and middle
        // 200, they land at 150 and 250, whichever two the layout had.
        button->position_offset_x = middle + step * ((float)k - (float)(count - 1) / 2.0f) - button->position_x;
        k++;
    }
    return count;
}
