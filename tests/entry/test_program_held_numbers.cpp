// The built program on numbers a UI file and a screen script give it that no drawing
// can take as they are: a main menu whose Play button has a text scale of 0, and an
// OnDraw that sets colours of 1.5, 1e9 and -1 and draws text at a scale of 1e-9 in a
// box 500 wide. The run folder's program directory is the built one with those two UI
// files of the shipped main menu edited. Headless, the run ends cleanly with no report
// of an undefined conversion (the sanitizer build reports them and, told to, ends the
// program) and no script failure (said in the log in developer mode); on a private Xvfb
// the window shows the colours held (1.5 and 1e9 white, -1 black) and the text drawn
// after them. Every wait is for the program's own word in its log or for the screen to
// show what is awaited, with a deadline.
#include "tests/entry/program_run_fixture.h"
#include "tests/support/program_on_xvfb.h"

#include <X11/Xutil.h>

#include <memory>
#include <string>

using namespace programrun;
using testsupport::WaitUntil;

namespace {

const char kShotsDir[] = ORVEX_SHOTS_DIR;
// A report of the undefined-behaviour sanitizer; in its build the program is told to end
// on the first one.
const char kReport[] = "runtime error";
const char kSanitizerOptions[] = "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1";

// What the edited screen script draws over the menu, in program pixels (the window's on
// the first start: 1024 x 600, no scaling): three squares and a line of text on black.
const char kOnDraw[] =
    "\nfunction OnDraw ()\n"
    "\tOV_SetAlpha (1);\n"
    "\tOV_SetColor (1.5, 1.5, 1.5);\n"
    "\tOV_DrawRect (20, 20, 100, 100);\n"
    "\tOV_SetColor (1e9, 1e9, 1e9);\n"
    "\tOV_DrawRect (140, 20, 100, 100);\n"
    "\tOV_SetColor (-1, -1, -1);\n"
    "\tOV_DrawRect (260, 20, 100, 100);\n"
    "\tOV_DrawRect (20, 140, 400, 100);\n"
    "\tOV_SetColor (1e9, 1e9, 1e9);\n"
    "\tOV_SetTextAlign (\"LEFT\");\n"
    "\tOV_SetTextTransform (1e-9, 1e-9, 0);\n"
    "\tOV_SetTextboxWidth (500);\n"
    "\tOV_DrawText (\"fonts/large.mft\", 30, 150, \"Held numbers\");\n"
    "\tOV_SetTextTransform (1, 1, 0);\n"
    "\tOV_SetTextboxWidth (0);\n"
    "\tOV_DrawText (\"fonts/large.mft\", 30, 150, \"HELD\");\n"
    "end\n";

// The run folder's program directory is the built one with the main menu's two UI
// files edited.
class ProgramHeldNumbers : public ProgramRunTest {
protected:
    void SetUp() override
    {
        ProgramRunTest::SetUp();
        const fs::path shipped_ui = fs::path(kProgramDir) / "ui";
        std::string layout = ReadAll(shipped_ui / "main-menu.lua");
        const std::string play = "SetProperty (\"button.text\", \"Play\");\n";
        const size_t at = layout.find(play);
        ASSERT_NE(at, std::string::npos) << "the shipped main menu has a Play button";
        layout.insert(at + play.size(), "SetProperty (\"button.text_scale_idle\", 0);\n");
        ReplaceProgramFile("ui/main-menu.lua", layout);
        ReplaceProgramFile("ui/main-menu-events.lua", ReadAll(shipped_ui / "main-menu-events.lua") + kOnDraw);
    }
};

TEST_F(ProgramHeldNumbers, HeadlessRunOfTheEditedMenuEndsCleanly)
{
    const int status = RunScript(Await(LogName(1), "Screen 'MainMenu' shown.") + "wait 500\nexit\n", "--developer",
                                 std::string("env ") + kSanitizerOptions);
    const std::string out = Output(), log = Log(1);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find(kReport), std::string::npos) << out;
    EXPECT_NE(log.find("Screen 'MainMenu' shown."), std::string::npos) << log;
    EXPECT_EQ(log.find("Unable to call"), std::string::npos) << log;
}

// The program on a private Xvfb, as a desktop player starts it.
class ProgramHeldNumbersOnScreen : public ProgramHeldNumbers {
protected:
    void SetUp() override
    {
        x_ = std::make_unique<testsupport::ProgramOnXvfb>("1920x1080x24");
        if (x_->name().empty())
            GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs xvfb)";
        ASSERT_NE(x_->display(), nullptr);
        ProgramHeldNumbers::SetUp();
    }
    void TearDown() override
    {
        x_.reset();
        ProgramHeldNumbers::TearDown();
    }
    void Launch()
    {
        ASSERT_NO_FATAL_FAILURE(x_->Start(kProgram, dir_.string(), (dir_ / "run.out").string(), {kSanitizerOptions}));
        ASSERT_TRUE(WaitUntil(60, [&] { return Log(1).find("Screen 'MainMenu' shown.") != std::string::npos; }))
            << Log(1) << Output();
        window_ = x_->FindWindow("Orvex Game");
        ASSERT_NE(window_, 0u);
    }
    // The window's picture as it stands: what it shows in the four places looked at.
    struct Seen {
        unsigned long at_1_5 = 0, at_1e9 = 0, at_minus_1 = 0;
        int text_pixels = 0;  // light pixels of the text's black field
    };
    bool Look(Seen *seen)
    {
        XImage *image = XGetImage(x_->display(), window_, 0, 0, 400, 250, AllPlanes, ZPixmap);
        if (!image)
            return false;
        auto rgb = [&](int x, int y) { return XGetPixel(image, x, y) & 0xffffff; };
        seen->at_1_5 = rgb(70, 70);
        seen->at_1e9 = rgb(190, 70);
        seen->at_minus_1 = rgb(310, 70);
        seen->text_pixels = 0;
        for (int y = 141; y < 239; y++)
            for (int x = 21; x < 419; x++) {
                const unsigned long p = rgb(x, y);
                if (((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) > 200 && (p & 0xff) > 200)
                    seen->text_pixels++;
            }
        XDestroyImage(image);
        return true;
    }
    std::unique_ptr<testsupport::ProgramOnXvfb> x_;
    Window window_ = 0;
};

TEST_F(ProgramHeldNumbersOnScreen, ColoursAreHeldAndTheTextIsDrawn)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    Seen seen;
    const bool shown = WaitUntil(20, [&] {
        return Look(&seen) && seen.at_1_5 == 0xffffff && seen.at_1e9 == 0xffffff && seen.at_minus_1 == 0 &&
               seen.text_pixels > 200;
    });
    x_->Shot(std::string(kShotsDir) + "/held-numbers", "menu-colours-and-text.png");
    EXPECT_TRUE(shown) << std::hex << "1.5 shows 0x" << seen.at_1_5 << ", 1e9 0x" << seen.at_1e9 << ", -1 0x"
                       << seen.at_minus_1 << std::dec << "; " << seen.text_pixels << " light pixels of text";
    EXPECT_EQ(x_->Stop(), 0);
    const std::string out = Output();
    EXPECT_EQ(out.find(kReport), std::string::npos) << out;
}

}  // namespace
