// The layout checks (layout_checks.h) on a made-up screen built from the shipped
// templates and art on the device's 1024 x 600 display: the screen as laid out passes
// every check, and each fault planted in it (one per case) makes the check that guards
// against it fail, with the component named; a named exception lets its fault pass and
// one that lets nothing pass is found stale. The HUD and same-place checks on made-up
// pieces.
#include "tests/game/screens/screen_layout_fixture.h"
#include "tests/support/headless_engine.h"

#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using layouttest::Check;
using layouttest::Report;

// A screen laid out by the script of the case at hand.
class MadeUpScreen : public Screen {
public:
    // The screen's name, "MadeUp", is the one each case's look names and the prefix the expected
    // faults carry, as in "MadeUp/OK: drawn nowhere".
    MadeUpScreen() : Screen("MadeUp") {}
    // Loads whatever script `file` names at that moment, so one screen object can be laid out anew
    // by each case.
    bool PreLoad() override { return LoadUI(file.c_str()); }
    std::string file;
};

// All cases share this one instance. `Check` frees its UI and clears its preloaded flag before
// each new script, and the manager only ever sees this same screen.
MadeUpScreen &TheMadeUpScreen()
{
    static MadeUpScreen screen;
    return screen;
}

// The screen as it should be: a panel with a title, a checkbox with its caption beside it,
// a button in the middle, all on the device's layout frame. `change` replaces lines
// (each "old\nnew" pair) or is appended.
std::string MadeUpScript(const std::vector<std::pair<std::string, std::string>> &changes)
{
    std::string s =
        "CreateComp (\"Marker\", \"centre\");\n"
        "SetProperty (\"inherit\", \"LayoutCentre\");\n"
        "SetProperty (\"marker.area_width\", 1024);\n"
        "SetProperty (\"marker.area_height\", 768);\n"
        "CreateComp (\"Marker\", \"layout\");\n"
        "SetProperty (\"inherit\", \"LayoutFrame\");\n"
        "SetProperty (\"parent\", \"centre\");\n"
        "SetProperty (\"marker.area_width\", 1024);\n"
        "SetProperty (\"marker.area_height\", 768);\n"
        "CreateComp (\"NinePatch\", \"frame\");\n"
        "SetProperty (\"inherit\", \"Panel\");\n"
        "SetProperty (\"parent\", \"layout\");\n"
        "SetProperty (\"position\", 0.5, 0.5);\n"
        "SetProperty (\"align\", \"CENTER\");\n"
        "SetProperty (\"ninepatch.client_size\", 600, 400);\n"
        "CreateComp (\"Textbox\", \"Title\");\n"
        "SetProperty (\"inherit\", \"TextHeading\");\n"
        "SetProperty (\"parent\", \"layout\");\n"
        "SetProperty (\"position\", 0.5, 0.3);\n"
        "SetProperty (\"textbox.text\", \"Made up\");\n"
        "CreateComp (\"Checkbox\", \"Box\");\n"
        "SetProperty (\"inherit\", \"CheckboxDefault\");\n"
        "SetProperty (\"parent\", \"layout\");\n"
        "SetProperty (\"position\", 0.4, 0.45);\n"
        "CreateComp (\"Textbox\", \"BoxLabel\");\n"
        "SetProperty (\"inherit\", \"DefaultTextbox\");\n"
        "SetProperty (\"parent\", \"layout\");\n"
        "SetProperty (\"position\", 0.45, 0.45);\n"
        "SetProperty (\"align\", \"VCENTER\");\n"
        "SetProperty (\"textbox.text\", \"A caption\");\n"
        "CreateComp (\"Button\", \"OK\");\n"
        "SetProperty (\"inherit\", \"ButtonBig\");\n"
        "SetProperty (\"parent\", \"layout\");\n"
        "SetProperty (\"position\", 0.5, 0.6);\n"
        "SetProperty (\"button.text\", \"Back\");\n";
    // Changes apply in order, each to the script the previous ones left. A pair whose first half
    // is empty, or is not found, appends its second half after all the base components. Otherwise
    // only the first match is replaced: "position, 0.45, 0.45" belongs to BoxLabel alone (Box
    // stands at 0.4, 0.45), so replacing it moves only the caption.
    for (const auto &c : changes) {
        const size_t at = c.first.empty() ? std::string::npos : s.find(c.first);
        if (at == std::string::npos)
            s += c.second;
        else
            s.replace(at, c.first.size(), c.second);
    }
    return s;
}

// The OK button's position line, which no other component shares, so cases that replace it move
// only the button.
const char kOkAt[] = "SetProperty (\"position\", 0.5, 0.6);\n";

// One planted fault: the script changes that make it, the check expected to fail, and the look the
// screen is checked against (components that must be drawn, those that must stand centred, whether
// it is shown over another screen).
struct Case {
    const char *what;
    std::vector<std::pair<std::string, std::string>> changes;  // to the script
    Check check;                                              // the check that must fail
    // A substring that at least one fault of `check` must contain, not the whole message.
    const char *names;                                        // in its fault
    std::vector<std::string> needed, centred;                 // the screen's look
    bool over_another;
};

const std::vector<Case> &Cases()
{
    // Built once. Each entry plants a single fault into the otherwise clean script. The two
    // caption cases differ only in how far BoxLabel moves from 0.45 toward the checkbox at 0.4: to
    // 0.4385 it is expected to touch, to 0.42 to be drawn over it. The last case changes no line
    // and only sets `over_another`.
    static const std::vector<Case> cases = {
        {"the exit moved wholly off the display", {{kOkAt, "SetProperty (\"position\", 1.8, 0.6);\n"}},
         layouttest::DRAWN, "MadeUp/OK: drawn nowhere", {}, {}, false},
        {"a list its code draws that draws nothing",
         {{"", "CreateComp (\"Marker\", \"Items\");\nSetProperty (\"parent\", \"layout\");\n"}},
         layouttest::DRAWN, "MadeUp/Items: drawn nowhere", {"Items"}, {}, false},
        {"the exit half off the display", {{kOkAt, "SetProperty (\"position\", 1.12, 0.6);\n"}},
         layouttest::INSIDE_SCREEN, "MadeUp/OK", {}, {}, false},
        {"the exit over the panel's edge", {{kOkAt, "SetProperty (\"position\", 0.5, 0.77);\n"}},
         layouttest::INSIDE_PANEL, "MadeUp/OK: ", {}, {}, false},
        {"the exit in the margin beside the panel", {{kOkAt, "SetProperty (\"position\", 0.97, 0.6);\n"}},
         layouttest::INSIDE_PANEL, "MadeUp/OK: on no panel", {}, {}, false},
        {"a caption drawn by its checkbox, touching it",
         {{"", "SetProperty (\"Box:checkbox.text\", \"Touching\");\n"}}, layouttest::TEXT_IN_BOX,
         "MadeUp/Box 'Touching'", {}, {}, false},
        {"a text wider than its box",
         {{"SetProperty (\"textbox.text\", \"A caption\");\n",
           "SetProperty (\"textbox.textbox_width\", 40);\nSetProperty (\"textbox.text\", \"Unbreakable\");\n"}},
         layouttest::TEXT_IN_BOX, "MadeUp/BoxLabel", {}, {}, false},
        {"a caption touching its checkbox",
         {{"SetProperty (\"position\", 0.45, 0.45);\n", "SetProperty (\"position\", 0.4385, 0.45);\n"}},
         layouttest::APART, "'BoxLabel' stands", {}, {}, false},
        {"a caption over its checkbox",
         {{"SetProperty (\"position\", 0.45, 0.45);\n", "SetProperty (\"position\", 0.42, 0.45);\n"}},
         layouttest::APART, "'BoxLabel' is drawn over 'Box'", {}, {}, false},
        {"two buttons over each other",
         {{"", "CreateComp (\"Button\", \"More\");\nSetProperty (\"inherit\", \"ButtonBig\");\n"
               "SetProperty (\"parent\", \"layout\");\nSetProperty (\"position\", 0.55, 0.62);\n"
               "SetProperty (\"button.text\", \"More\");\n"}},
         layouttest::APART, "the touch areas of 'OK' and 'More'", {}, {}, false},
        {"a text too small to read",
         {{"", "SetProperty (\"Title:textbox.font\", \"fonts/small.mft\");\nSetProperty (\"Title:scale\", 0.6);\n"}},
         layouttest::TEXT_SIZE, "MadeUp/Title 'Made up'", {}, {}, false},
        {"a dark text on the dark panel",
         {{"", "SetProperty (\"Title:color\", 0.2, 0.22, 0.25, 1);\n"}}, layouttest::TEXT_CONTRAST,
         "MadeUp/Title 'Made up'", {}, {}, false},
        {"the lone button off the middle", {{kOkAt, "SetProperty (\"position\", 0.6, 0.6);\n"}},
         layouttest::CENTRED, "MadeUp: OK stands", {}, {"OK"}, false},
        {"shown over another screen without a veil", {}, layouttest::COVERS_BELOW, "MadeUp: drawn over", {}, {},
         true},
    };
    return cases;
}

class LayoutChecks : public layouttest::ScreenLayoutTest {
protected:
    // The made-up screen from the script, alone on the stack, measured and checked.
    Report Check(const std::string &script, const layouttest::ScreenLook &look)
    {
        // Popping takes effect over updates, so the loop runs until the stack is empty. The bound
        // of 100 steps keeps a screen that never leaves from hanging the test.
        sman.PopAllScreens();
        for (int i = 0; i < 100 && sman.stack.Count() > 0; i++)
            sman.Update(0.05f);
        MadeUpScreen &s = TheMadeUpScreen();
        s.FreeUI();
        // Clearing the flag lets `PreLoadScreen` load the new script into the same object.
        s.preloaded.store(false);
        // Each call writes a new path (made-up-1.lua, made-up-2.lua, ...), so no two scripts share
        // a file.
        s.file = "ui/made-up-" + std::to_string(++files_) + ".lua";
        apptest::WriteFile(s.file, script);
        EXPECT_TRUE(Screen::PreLoadScreen(&s));
        sman.PushScreen(&s, 0);
        SettleQuickly(30);
        // Only the top screen is measured below, so the made-up screen must be it.
        EXPECT_EQ(sman.PeekScreen(0), &s);
        std::vector<layouttest::Drawn> drawn;
        // The hook measures the top screen inside the frame it draws. It captures the local
        // `drawn` by reference, so it is replaced below before this method returns.
        apptest::draw = [&drawn](float dt) {
            drawn = layouttest::MeasureScreen(sman.PeekScreen(0));
            screentest::DrawStackOnBlack(dt);
        };
        DrawFrame();
        // The pixels of that same frame go to the checks alongside the measured components.
        const widgettest::Frame frame = widgettest::ReadFrame();
        apptest::draw = screentest::DrawStackOnBlack;
        Report report;
        layouttest::CheckScreen(look, drawn, frame, TheDisplay(), &report);
        return report;
    }
    // Joins every fault, one per line, prefixed with its check's name, for the failure messages.
    static std::string All(const Report &r)
    {
        std::string all;
        for (int c = 0; c < layouttest::NUM_CHECKS; c++)
            for (const std::string &f : r.faults[c])
                all += std::string(layouttest::CheckName((layouttest::Check)c)) + ": " + f + "\n";
        return all;
    }
    int files_ = 0;
};

// The clean screen must show no fault, and each listed check must have looked at something.
// Otherwise a planted fault could pass unnoticed by a check that measured nothing.
TEST_P(LayoutChecks, EachPlantedFaultFailsItsCheck)
{
    layouttest::ScreenLook plain;
    plain.name = "MadeUp";
    plain.centred = {"OK"};
    const Report clean = Check(MadeUpScript({}), plain);
    EXPECT_EQ(clean.Total(), 0) << "the made-up screen as laid out:\n" << All(clean);
    // COVERS_BELOW is left out of this list; the plain look does not set `over_another`.
    for (int c : {layouttest::DRAWN, layouttest::INSIDE_SCREEN, layouttest::INSIDE_PANEL, layouttest::TEXT_IN_BOX,
                  layouttest::TEXT_SIZE, layouttest::TEXT_CONTRAST, layouttest::APART, layouttest::CENTRED})
        EXPECT_GT(clean.checked[c], 0) << layouttest::CheckName((layouttest::Check)c) << " looked at nothing";

    // Each case builds its own look and script. Faults of checks other than the expected one are
    // not asserted on.
    for (const Case &k : Cases()) {
        SCOPED_TRACE(k.what);
        layouttest::ScreenLook look;
        look.name = "MadeUp";
        look.needed = k.needed;
        look.centred = k.centred;
        look.over_another = k.over_another;
        const Report r = Check(MadeUpScript(k.changes), look);
        bool named = false;
        // Passes if any fault of the expected check contains the case's substring.
        for (const std::string &f : r.faults[k.check])
            named = named || f.find(k.names) != std::string::npos;
        EXPECT_TRUE(named) << "no " << layouttest::CheckName(k.check) << " fault naming \"" << k.names
                           << "\"; the faults:\n"
                           << All(r);
    }
}

// A named exception lets exactly its fault pass and is counted as used; one that lets
// nothing pass is stale.
TEST_P(LayoutChecks, ExceptionsLetTheirFaultPassAndStaleOnesAreFound)
{
    // The first entry should excuse OK beside the panel. The second names a pair whose fault the
    // script never raises, so it excuses nothing.
    const std::vector<layouttest::Exception> list = {
        {"MadeUp", "OK", layouttest::INSIDE_PANEL, "the exit stands beside the panel on purpose"},
        {"MadeUp", "Title|OK", layouttest::APART, "never needed"},
    };
    layouttest::ScreenLook look;
    // The look's name differs from the exception's "MadeUp", yet the exception is expected to
    // apply; on "Other" below it is not.
    look.name = "MadeUp later";
    look.exceptions = &list;
    // OK at 0.97 is the "margin beside the panel" case, which without the exception is an
    // INSIDE_PANEL fault.
    const Report r = Check(MadeUpScript({{kOkAt, "SetProperty (\"position\", 0.97, 0.6);\n"}}), look);
    EXPECT_EQ(r.Total(), 0) << All(r);
    // Only the entry that excused nothing may come back, and the check is by address.
    const std::vector<const layouttest::Exception *> stale = layouttest::Unused(list, r);
    ASSERT_EQ(stale.size(), 1u);
    EXPECT_EQ(stale[0], &list[1]);
    // On another screen the exception does not apply.
    look.name = "Other";
    const Report other = Check(MadeUpScript({{kOkAt, "SetProperty (\"position\", 0.97, 0.6);\n"}}), look);
    EXPECT_EQ(other.faults[layouttest::INSIDE_PANEL].size(), 1u) << All(other);
}

// The battle HUD: a picture half over another fails, one standing wholly on another and
// a row of one picture do not; a control every screen has in another place fails.
TEST_P(LayoutChecks, HudAndSamePlaceChecksFailOnMadeUpPieces)
{
    // Builds a fully opaque bitmap piece whose box spans the two given corners.
    auto piece = [](const char *label, float x0, float y0, float x1, float y1) {
        layouttest::DrawnPiece p;
        p.kind = layouttest::DrawnPiece::BITMAP;
        p.label = label;
        p.max_alpha = 1.0f;
        p.box.Add(x0, y0);
        p.box.Add(x1, y1);
        return p;
    };
    // The pieces are made up; the frame is only whatever the display currently holds.
    const widgettest::Frame frame = widgettest::ReadFrame();
    // The notch (320..330, 10..30) stands wholly on the panel (300..700, 0..40). The two stars
    // overlap by 5 px (127..132) as one row. The sign stands below the panel from y 60.
    const std::vector<layouttest::DrawnPiece> fine = {
        piece("panel.png", 300, 0, 700, 40), piece("notch.png", 320, 10, 330, 30), piece("star.png", 100, 5, 132, 37),
        piece("star.png", 127, 5, 159, 37), piece("sign.png", 400, 60, 440, 100)};
    Report ok;
    layouttest::CheckHud("Made-up HUD", fine, {}, frame, TheDisplay(), &ok);
    EXPECT_EQ(ok.Total(), 0) << All(ok);
    std::vector<layouttest::DrawnPiece> crowded = fine;
    // Now y 20..60: its upper 20 of 40 px lie on the panel's 0..40, which is half over.
    crowded.back() = piece("sign.png", 400, 20, 440, 60);  // half under the panel
    Report bad;
    layouttest::CheckHud("Made-up HUD", crowded, {}, frame, TheDisplay(), &bad);
    ASSERT_EQ(bad.faults[layouttest::HUD_APART].size(), 1u) << All(bad);
    EXPECT_NE(bad.faults[layouttest::HUD_APART][0].find("panel.png and sign.png"), std::string::npos)
        << bad.faults[layouttest::HUD_APART][0];

    layouttest::Box here, there;
    here.Add(19, 18);
    here.Add(83, 82);
    // `there` is `here` shifted 10 px to the right.
    there.Add(29, 18);
    there.Add(93, 82);
    Report same;
    // `same` is reused. The second call must add exactly one fault, and it must name the screen
    // whose Back stands elsewhere.
    layouttest::CheckSamePlace("Back", {{"Options", here}, {"Credits", here}}, &same);
    EXPECT_EQ(same.Total(), 0);
    layouttest::CheckSamePlace("Back", {{"Options", here}, {"Credits", there}}, &same);
    ASSERT_EQ(same.faults[layouttest::SAME_PLACE].size(), 1u);
    EXPECT_NE(same.faults[layouttest::SAME_PLACE][0].find("Credits/Back"), std::string::npos);
}

// A single display size, 1024 x 600. `DisplayName` names the instance after it.
INSTANTIATE_TEST_SUITE_P(Device, LayoutChecks, ::testing::Values(layouttest::DisplaySize{1024, 600}),
                         layouttest::DisplayName);

}  // namespace
