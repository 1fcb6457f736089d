// The checkbox: its properties (values true, false and 5), export with Lua escapes,
// inheritance and clones, and its box, marker and label pixels; a click leaves the
// value to the screen's script.
#include "tests/app/ui/input_widgets_fixture.h"

#include "app/ui/widgets/ui-checkbox.h"

#include <stdio.h>

using namespace wtest;
using apptest::Logged;
using apptest::Pixel;
using uitest::ProbeScreen;

namespace {

// The PNGs are painted in kRed and kWhite, and kBlack is what the pixel checks expect where
// neither the box nor the marker is drawn.
const Rgba kRed = {255, 0, 0, 255}, kWhite = {255, 255, 255, 255}, kBlack = {0, 0, 0, 255};

// Runs the component's ExportLua into an anonymous temporary file, rewinds it and reads it back
// line by line, keeping only lines that contain prefix, or every line when prefix is null; the
// result is compared whole against expected Lua text.
std::string Exported(UIComp *c, const char *prefix)
{
    FILE *f = tmpfile();
    c->ExportLua(f);
    rewind(f);
    std::string out;
    char line[1024];
    while (fgets(line, sizeof line, f))
        if (!prefix || strstr(line, prefix))
            out += line;
    fclose(f);
    return out;
}

// Every test gets the shipped font, a 20 x 20 red box and a 10 x 10 white tick; the sizes matter,
// since the inherited width of 20 comes from the box and the pixel probes tell the tick's corner
// from the rest of the box.
class Checkbox : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        ASSERT_TRUE(CopyShippedFont("fonts/medium.mft"));
        WriteSolidPng("gfx/box.png", 20, 20, kRed);
        WriteSolidPng("gfx/tick.png", 10, 10, kWhite);
    }
    // The dynamic_cast gives null when the name is missing or names a component that is not a
    // checkbox.
    UICompCheckbox *Get(Screen *s, const char *name = "c")
    {
        return dynamic_cast<UICompCheckbox *>(s->GetComp(name));
    }
};

TEST_F(Checkbox, ValuesPropertiesAndExport)
{
    ProbeScreen *s = Show("Props", "CreateComp ('Checkbox', 'c')\nSetProperty ('checkbox.bm_idle', 'gfx/box.png')\n"
                                   "SetProperty ('checkbox.bm_marker', 'gfx/tick.png')\n"
                                   "SetProperty ('checkbox.font', 'fonts/medium.mft')\n"
                                   "SetProperty ('checkbox.text', 'Say \"yes\" \\\\ or\\nno')\n");
    UICompCheckbox *c = Get(s);
    ASSERT_NE(c, nullptr);
    // Each row gives the Lua argument, the integer the checkbox stores and the string GetProperty
    // returns: booleans become 1 and 0, the string '7' becomes 7, -2.9 truncates toward zero to
    // -2, nil gives 0, and 1e300 is held at 1000000000.
    const struct {
        const char *value;
        int stored;
        const char *read;
    } values[] = {{"true", 1, "1"}, {"false", 0, "0"}, {"5", 5, "5"}, {"'7'", 7, "7"}, {"-2.9", -2, "-2"},
                  {"nil", 0, "0"}, {"1e300", 1000000000, "1000000000"}};
    for (const auto &v : values) {
        SCOPED_TRACE(v.value);
        ASSERT_TRUE(Run(s, std::string("SetProperty ('c:checkbox.value', ") + v.value + ")"));
        EXPECT_EQ(c->value, v.stored);
        EXPECT_EQ(Eval(s, "GetProperty ('c:checkbox.value')"), v.read);
    }
    EXPECT_EQ(Eval(s, "GetProperty ('c:checkbox.bm_idle')"), "gfx/box.png");
    EXPECT_EQ(Eval(s, "GetProperty ('c:checkbox.font')"), "fonts/medium.mft");
    EXPECT_EQ(Eval(s, "GetProperty ('c:checkbox.text')"), "Say \"yes\" \\ or\nno");   // no escape pass
    // The marker bitmap can be set and is exported, but GetProperty does not know it, so it reads
    // nil and logs an unknown property.
    EXPECT_EQ(Eval(s, "GetProperty ('c:checkbox.bm_marker')"), "nil");
    EXPECT_TRUE(Logged("UICompCheckbox::GetProperty: Unknown Property 'checkbox.bm_marker'"));
    // Property names are matched case-sensitively: 'Value' is rejected with a log line and the
    // value stays as it was.
    ASSERT_TRUE(Run(s, "SetProperty ('c:checkbox.Value', 1)"));
    EXPECT_TRUE(Logged("UICompCheckbox::SetProperty: Unknown Property 'checkbox.Value'"));
    ASSERT_TRUE(Run(s, "SetProperty ('c:checkbox.value', 5)"));
    // The label is written with Lua escapes so that it reads back the same.
    EXPECT_EQ(Exported(c, "checkbox."),
              "SetProperty (\"checkbox.bm_idle\", \"gfx/box.png\");\n"
              "SetProperty (\"checkbox.bm_marker\", \"gfx/tick.png\");\n"
              "SetProperty (\"checkbox.font\", \"fonts/medium.mft\");\n"
              "SetProperty (\"checkbox.text\", \"Say \\\"yes\\\" \\\\ or\\nno\");\n"
              "SetProperty (\"checkbox.value\", \"5\");\n");
    // A round trip: the full export run as another screen's script must rebuild a checkbox with
    // the same text and value, whose own export is identical.
    const std::string first = Exported(c, nullptr);
    Screen *again = MakeScreen("Again", first.c_str());
    ASSERT_NE(Get(again), nullptr);
    EXPECT_STREQ(Get(again)->text, c->text);
    EXPECT_EQ(Get(again)->value, 5);
    EXPECT_EQ(Exported(Get(again), nullptr), first);
    // A new checkbox: unchecked, 1 x 1, no lines of its own.
    ASSERT_TRUE(Run(s, "CreateComp ('Checkbox', 'plain')"));
    EXPECT_EQ(Exported(Get(s, "plain"), "checkbox."), "");
    EXPECT_FLOAT_EQ(Get(s, "plain")->width, 1.0f);
    EXPECT_FLOAT_EQ(Get(s, "plain")->height, 1.0f);
    EXPECT_EQ(Eval(s, "GetProperty ('plain:checkbox.text')"), "");
}

TEST_F(Checkbox, InheritAndCloneCopyBitmapsFontTextAndValue)
{
    Screen *s = Show("Inherit", "CreateComp ('Checkbox', 'c')\nSetProperty ('checkbox.bm_idle', 'gfx/box.png')\n"
                                "SetProperty ('checkbox.bm_marker', 'gfx/tick.png')\n"
                                "SetProperty ('checkbox.font', 'fonts/medium.mft')\n"
                                "SetProperty ('checkbox.text', 'Sound')\nSetProperty ('checkbox.value', 3)\n"
                                "CreateComp ('Checkbox', 'other')\nSetProperty ('checkbox.text', 'Mine')\n");
    UICompCheckbox *c = Get(s), *other = Get(s, "other");
    EXPECT_TRUE(other->InheritFrom(c));
    EXPECT_EQ(other->bm_idle, c->bm_idle);
    EXPECT_EQ(other->bm_marker, c->bm_marker);
    EXPECT_EQ(other->font, c->font);
    EXPECT_STREQ(other->text, "Sound");
    EXPECT_NE(other->text, c->text);   // its own copy
    EXPECT_EQ(other->value, 3);
    // The width of 20 comes from the inherited 20 x 20 box bitmap, not from the 'other' checkbox's
    // own setup.
    EXPECT_FLOAT_EQ(other->width, 20.0f);
    UIComp *copy = c->Clone("copy");
    UICompCheckbox *cc = dynamic_cast<UICompCheckbox *>(copy);
    ASSERT_NE(cc, nullptr);
    EXPECT_STREQ(cc->text, "Sound");
    EXPECT_EQ(cc->value, 3);
    // The clone shares the template of its source; the test owns the returned component and
    // deletes it.
    EXPECT_EQ(cc->template_comp, c->template_comp);
    delete copy;
}

TEST_F(Checkbox, BoxMarkerAndLabelPixelsAndAClickKeepsTheValue)
{
    ProbeScreen *s = Show("Pixels", "CreateComp ('Checkbox', 'c')\nSetProperty ('position_type', 'ABSOLUTE')\n"
                                    "SetProperty ('position', 100, 100)\nSetProperty ('checkbox.bm_idle', 'gfx/box.png')\n"
                                    "SetProperty ('checkbox.bm_marker', 'gfx/tick.png')\n"
                                    "SetProperty ('checkbox.font', 'fonts/medium.mft')\n"
                                    "SetProperty ('checkbox.text', 'WWW')\n");
    UICompCheckbox *c = Get(s);
    // Counts near-white pixels in a strip starting at x 121, just right of the box that spans 100
    // to 120, over rows 95 to 124; more than 20 lit pixels means the label was drawn.
    auto label_lit = [] {
        int lit = 0;
        for (int x = 121; x < 200; x++)
            for (int y = 95; y < 125; y++) {
                Rgba p = Pixel(x, y);
                lit += p[0] > 128 && p[1] > 128 && p[2] > 128;
            }
        return lit;
    };
    Frame();
    // The box covers 100 to 120 on both axes; (104, 104) falls inside the tick's 10 x 10 corner
    // and (115, 115) outside it, so the first probe shows the marker state and the second always
    // shows the box.
    EXPECT_TRUE(Near(Pixel(104, 104), kRed));   // the box, no marker at value 0
    EXPECT_TRUE(Near(Pixel(115, 115), kRed));
    EXPECT_GT(label_lit(), 20);                   // the label right of the box
    EXPECT_TRUE(Near(Pixel(99, 110), kBlack));
    // A tap reports a click and leaves the value as it is.
    Touch(hl::TouchPhase::Down, 110, 110);
    Touch(hl::TouchPhase::Up, 110, 110);
    EXPECT_EQ(Clicks("c"), 1);
    EXPECT_EQ(c->value, 0);
    ASSERT_TRUE(Run(s, "SetProperty ('c:checkbox.value', 5)"));
    Frame();
    EXPECT_TRUE(Near(Pixel(104, 104), kWhite));   // the marker over the box's top-left
    EXPECT_TRUE(Near(Pixel(115, 115), kRed));
    // Inactive without a disabled bitmap: no box, still the marker and the label.
    ASSERT_TRUE(Run(s, "SetProperty ('c:active', false)"));
    Frame();
    EXPECT_TRUE(Near(Pixel(104, 104), kWhite));
    EXPECT_TRUE(Near(Pixel(115, 115), kBlack));
    EXPECT_GT(label_lit(), 20);
}

}  // namespace
