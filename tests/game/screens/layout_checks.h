// Layout checks on what a screen draws: each visible component of the screen drawn on
// its own under a draw recorder gives its drawn rectangle and its texts; the checks
// compare them with the display, with the panel each component is drawn on, with each
// other and with the pixels of the finished frame. Every fault names the screen, the
// component and the measure in pixels. What a screen does on purpose that a check would
// take for a fault is named in a list of exceptions, each with its reason.
#ifndef TESTS_GAME_SCREENS_LAYOUT_CHECKS_H
#define TESTS_GAME_SCREENS_LAYOUT_CHECKS_H

#include "tests/app/ui/widget_fixture.h"
#include "tests/support/draw_recorder.h"

#include <string>
#include <vector>

class Screen;
class UIComp;

namespace layouttest {

using enginetest::Box;
using enginetest::DrawnPiece;

// One component as drawn.
struct Drawn {
    UIComp *comp = nullptr;
    std::string name;
    Box box;                          // everything it drew (empty: it drew nothing)
    std::vector<DrawnPiece> pieces;
};

// The screen's visible components, each drawn alone in the screen's order (its custom
// drawing included), with what they drew; a component that drew nothing (a marker, or
// one wholly off the display, which the framework does not draw) has an empty box.
std::vector<Drawn> MeasureScreen(Screen *screen);

// The kinds of check, in the order of the table.
enum Check {
    DRAWN,             // every component a player needs (a control, a text that says
                       // something, what the screen names) is drawn
    INSIDE_SCREEN,     // everything drawn lies on the display
    INSIDE_PANEL,      // on a screen with panels everything drawn lies inside one: its
                       // parent panel, else the smallest panel drawn under it
    TEXT_IN_BOX,       // no text wider or taller than its text box or its button; a
                       // control's caption beside it stands clear of it
    TEXT_SIZE,         // no text smaller than the small font at its size (1024 x 600 only)
    TEXT_CONTRAST,     // text against what is drawn under it, at least 4.5 : 1
    APART,             // nothing drawn over anything else (a panel and what lies on it,
                       // a component and its own parts aside); touch areas apart
    CENTRED,           // what a screen centres stands at the display's centre
    SAME_PLACE,        // a control every screen has (the back button) is in one place
    HIGHLIGHT,         // a row's highlight shows under all the row holds
    COVERS_BELOW,      // a screen over another dims it
    HUD_APART,         // the battle HUD's pieces keep apart
    NUM_CHECKS
};
const char *CheckName(Check c);

// A deliberate exception: `check` lets the component (for APART the pair "a|b", in
// either order) pass on the screen, for the reason given.
struct Exception {
    const char *screen;     // the screen as checked; it also covers "<screen> <moment>"
    const char *component;  // a name, or several as "a,b,c" (pairs: "a|b,c|d")
    Check check;
    const char *why;
};

// Faults found, by check, and the exceptions that let something pass.
struct Report {
    std::vector<std::string> faults[NUM_CHECKS];
    int checked[NUM_CHECKS] = {};
    std::vector<const Exception *> excused;
    void Fault(Check c, const std::string &text) { faults[c].push_back(text); }
    int Total() const;
};

struct Display {
    int w, h;
    float min_text_height;  // 0: no size check at this display
};

// What a screen is checked as: its name; whether it is shown over another screen; the
// groups of components it centres on the display ('+' between the names of a group;
// the group is what of it is drawn); the components it keeps moving (a crawl), which
// may run off the display; the components whose drawing the player needs besides the
// controls and texts (a list the screen's code draws); the components it keeps off the
// display at this moment (slid out, with all that hangs on them); its exceptions.
struct ScreenLook {
    std::string name;
    bool over_another = false;
    std::vector<std::string> centred;
    std::vector<UIComp *> moving;
    std::vector<std::string> needed;
    std::vector<std::string> away;
    const std::vector<Exception> *exceptions = nullptr;
};

// Whether the look's exceptions let the component (or the pair "a|b") pass the check;
// the exception that does is noted in the report.
bool Excused(const ScreenLook &look, Check check, const std::string &component, Report *report);

// The exceptions of the list that let nothing pass in the report (stale ones).
std::vector<const Exception *> Unused(const std::vector<Exception> &list, const Report &report);

// The components whose drawn rectangle differs between two measures of the same screen.
std::vector<UIComp *> Moved(const std::vector<Drawn> &before, const std::vector<Drawn> &after);

// The checks of one screen over the components measured and the finished frame.
void CheckScreen(const ScreenLook &look, const std::vector<Drawn> &drawn, const widgettest::Frame &frame,
                 const Display &display, Report *report);

// The battle's HUD (pieces drawn by the game over the world) with the battle screen's
// components: every piece on the display, a text on the wave panel inside it, no piece
// over one of the screen's controls, no picture over another it does not stand on, no
// text over another text or over a box it does not belong to, and the texts' size and
// contrast.
void CheckHud(const std::string &where, const std::vector<DrawnPiece> &hud, const std::vector<Drawn> &comps,
              const widgettest::Frame &frame, const Display &display, Report *report);

// Text checks (size, contrast) of pieces drawn outside components (the battle HUD).
void CheckTexts(const std::string &where, const std::vector<DrawnPiece> &pieces, const widgettest::Frame &frame,
                const Display &display, Report *report);

// One control of many screens drawn at the same place on each (within a pixel): the
// screens' names with the control's drawn rectangle.
void CheckSamePlace(const std::string &control, const std::vector<std::pair<std::string, Box>> &places,
                    Report *report);

// The WCAG contrast ratio of two colours (0..1 each channel).
float ContrastRatio(const float a[3], const float b[3]);

// The most common colour of a ring of pixels just outside the box (its background).
void BackgroundAround(const widgettest::Frame &frame, const Box &box, float out[3]);

}  // namespace layouttest

#endif
