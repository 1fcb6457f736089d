// The built program on component properties a UI file gives out of their range or as
// text: the main menu's UI file (the built one, edited in the run folder's program
// directory) adds three list boxes with the shipped style, one with a top padding of
// -3e9, one with top and bottom paddings of 1.1e9 each (whose sums overflowed an int),
// one with a top padding of "12abc". In a developer run the menu is shown with no report
// of undefined behaviour (the sanitizer build, told to, ends the program on the first)
// and each value is said once, held; on a private Xvfb the third list shows its lines
// below its padding of 12.
#include "tests/entry/program_on_screen_fixture.h"

#include <X11/Xutil.h>

#include <string>

using namespace programrun;
using testsupport::WaitUntilDone;

namespace {

const char kShotsDir[] = ORVEX_SHOTS_DIR;

// Three list boxes at the menu's top left (layout units of 1024 x 768), each with lines.
const char kLists[] =
    "\nfor i, padding in ipairs ({{'HeldTop', -3e9}, {'HeldSums', 1.1e9, 1.1e9}, {'HeldText', '12abc'}}) do\n"
    "\tCreateComp (\"Listbox\", padding[1]);\n"
    "\tSetProperty (\"position_type\", \"ABSOLUTE\");\n"
    "\tSetProperty (\"position\", 20 + (i - 1) * 110, 20);\n"
    "\tSetProperty (\"listbox.padding_top\", padding[2]);\n"
    "\tif padding[3] then SetProperty (\"listbox.padding_bottom\", padding[3]); end\n"
    "\tfor line = 1, 8 do AddListboxLine (padding[1], \"Line \" .. line); end\n"
    "end\n";

class ProgramHeldProperties : public ProgramRunTest {
protected:
    void SetUp() override
    {
        ProgramRunTest::SetUp();
        ReplaceProgramFile("ui/main-menu.lua", ReadAll(fs::path(kProgramDir) / "ui/main-menu.lua") + kLists);
    }
};

TEST_F(ProgramHeldProperties, ListboxPaddingsAreHeldAndSaidOnceAndTheMenuShows)
{
    const int status = RunScript(Await(LogName(1), "Screen 'MainMenu' shown.") + "wait 500\nexit\n", "--developer",
                                 std::string("env ") + kHaltOnSanitizerReport);
    const std::string out = Output(), log = Log(1);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(AllAwaitsSeen()) << out;
    EXPECT_EQ(out.find(kSanitizerReport), std::string::npos) << out;
    const char *const said[] = {
        "ui/main-menu.lua: listbox.padding_top of 'HeldTop' given -3e+09 is outside its range (a padding from "
        "-10000 to 10000); read as -10000.\n",
        "ui/main-menu.lua: listbox.padding_top of 'HeldSums' given 1.1e+09 is outside its range (a padding from "
        "-10000 to 10000); read as 10000.\n",
        "ui/main-menu.lua: listbox.padding_bottom of 'HeldSums' given 1.1e+09 is outside its range (a padding from "
        "-10000 to 10000); read as 10000.\n",
        "ui/main-menu.lua: listbox.padding_top of 'HeldText' given '12abc' is not wholly a number (a padding from "
        "-10000 to 10000); read as 12.\n",
    };
    // Each is one warning line of the log, in a developer run too (no popup's "OV: " copy).
    for (const char *line : said) {
        EXPECT_EQ(Count(log, line), 1u) << line << "\n" << log;
        EXPECT_EQ(Count(log, std::string("OV: ") + line), 0u) << line << "\n" << log;
    }
    EXPECT_EQ(Count(log, "Screen 'MainMenu' shown."), 1u) << log;
}

// The same menu on a private Xvfb, as a desktop player starts it: the third list's lines
// are drawn below its frame's top by its padding of 12.
using ProgramHeldPropertiesOnScreen = OnScreen<ProgramHeldProperties>;

TEST_F(ProgramHeldPropertiesOnScreen, TheListWithATextPaddingShowsItsLines)
{
    ASSERT_NO_FATAL_FAILURE(LaunchToMainMenu());
    // Light pixels of text in the third list's frame, and in the first two lists' frames.
    auto light = [&](int x0, int x1, int *first_row) {
        XImage *image = XGetImage(x_->display(), window_, 0, 0, 360, 140, AllPlanes, ZPixmap);
        int n = 0;
        *first_row = -1;
        if (!image)
            return -1;
        for (int y = 0; y < 140; y++)
            for (int x = x0; x < x1; x++) {
                const unsigned long p = XGetPixel(image, x, y) & 0xffffff;
                if (((p >> 16) & 0xff) > 220 && ((p >> 8) & 0xff) > 220 && (p & 0xff) > 220) {
                    n++;
                    if (*first_row < 0)
                        *first_row = y;
                }
            }
        XDestroyImage(image);
        return n;
    };
    int top = -1, unused = -1;
    const bool shown = WaitUntilDone([&] { return light(250, 340, &top) > 50; });
    x_->Shot(std::string(kShotsDir) + "/held-properties", "menu-listbox-paddings.png");
    EXPECT_TRUE(shown) << "the third list's lines are drawn";
    EXPECT_GE(top, 20) << "below the list's top padding";
    EXPECT_EQ(light(30, 110, &unused), 0) << "the first list's lines lie above it, clipped";
    EXPECT_EQ(light(140, 220, &unused), 0) << "the second list has no band for lines";
    EXPECT_EQ(x_->Stop(), 0);
    const std::string out = Output();
    EXPECT_EQ(out.find(kSanitizerReport), std::string::npos) << out;
}

}  // namespace
