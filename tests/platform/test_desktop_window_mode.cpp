// "Play in a window" as a desktop player meets it: the built program on a private Xvfb,
// played with real clicks (XTest). On a 1920 x 1080 screen the first start is a 1024 x
// 600 window; the Options checkbox shows the game full screen (the X window covers the
// screen, the picture scaled to 1843 x 1080 from x 38) and a click on the same checkbox
// in the scaled picture brings the window back; a run left in full screen keeps that in
// the profiles and starts full screen again. On screens with no room for the window and
// its frame (1024 x 600 and 1024 x 768) every start shows the game full screen, the
// picture at its own size between black bars, the choice of a window stays in the
// profiles, and the second start's main menu takes a click on Play. Under a window
// manager that frames windows, a window the player has moved comes back to the same
// place from full screen time after time. Every wait is for
// the program's own word in its log, or for the screen to show what is awaited, with a
// deadline. Pictures go to the build's shots/window-mode folder (ImageMagick's import,
// when installed). Skipped without Xvfb.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/program_on_xvfb.h"
#include "tests/support/program_run.h"
#include "tests/support/read_all.h"
#include "tests/support/stand_in_wm.h"

namespace fs = std::filesystem;

namespace {

const char kProgram[] = ORVEX_GAME;
const char kProgramDir[] = ORVEX_PROGRAM_DIR;
const char kShotsDir[] = ORVEX_SHOTS_DIR;
const char kUserDir[] = "data/Talvik/Orvex_Game";
const int kPictureW = 1024, kPictureH = 600;

// Places on the 1024 x 600 picture, from the shipped layouts (ui/main-menu.lua,
// ui/extras.lua, ui/options.lua): their 1024 x 768 layout fits the picture at 0.78125,
// centred (from x 112).
struct Spot {
    int x, y;
};
const Spot kPlay = {512, 341}, kExtras = {512, 396}, kOptions = {512, 180}, kWindowedCheckbox = {415, 348},
           kBack = {152, 39};

using testsupport::ReadAll;
using testsupport::WaitUntilDone;

class DesktopWindowMode : public ::testing::Test {
protected:
    // The X screen the test runs on, "WxHxDEPTH".
    virtual std::string ScreenGeometry() const { return "1920x1080x24"; }

    void SetUp() override
    {
        x_ = std::make_unique<testsupport::ProgramOnXvfb>(ScreenGeometry());
        if (x_->name().empty())
            GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs xvfb)";
        display_ = x_->display();
        ASSERT_NE(display_, nullptr);
        dir_ = testsupport::MakeRunFolder("window-mode", kProgramDir);
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override
    {
        if (x_)
            x_->Stop();
        wm_.reset();
        x_.reset();
        std::error_code ignored;
        if (!dir_.empty())
            fs::remove_all(dir_, ignored);
    }

    // Starts the program (run number run) and waits until its main menu is shown.
    void Launch(int run)
    {
        run_ = run;
        const std::string out = (dir_ / ("run" + std::to_string(run) + ".out")).string();
        ASSERT_NO_FATAL_FAILURE(x_->Start(kProgram, dir_.string(), out));
        ASSERT_TRUE(WaitForLog("Screen 'MainMenu' shown.")) << Log();
        window_ = x_->FindWindow("Orvex Game");
        ASSERT_NE(window_, 0u);
    }
    // Ends the run the normal way (SIGTERM; the profiles are saved) and waits for it.
    void Stop() { x_->Stop(); }

    std::string Log() const
    {
        char name[32];
        snprintf(name, sizeof name, "orvex-%04d.log", run_);
        return ReadAll(dir_ / kUserDir / "logs" / name);
    }
    std::string Index() const { return ReadAll(dir_ / kUserDir / "profiles/index.xml"); }
    // Waits (up to the test's limit) until the log has the text at or after offset from.
    bool WaitForLog(const std::string &text, size_t from = 0)
    {
        return WaitUntilDone([&] {
            const std::string log = Log();
            return log.size() > from && log.find(text, from) != std::string::npos;
        });
    }
    // Clicks the button at spot of the screen shown and waits until the screen it
    // opens has faded in.
    void Open(const char *screen, Spot spot)
    {
        const size_t mark = Log().size();
        Click(spot);
        ASSERT_TRUE(WaitForLog(std::string("Screen '") + screen + "' shown.", mark)) << Log();
    }
    // Clicks "Back" on Options (the profiles are saved) and waits until Options is gone.
    void BackFromOptions()
    {
        const size_t mark = Log().size();
        Click(kBack);
        ASSERT_TRUE(WaitForLog("Removing 'Options' from Screen Stack", mark)) << Log();
    }

    // The window's x, y on the screen and its width and height.
    std::vector<int> Geometry()
    {
        XWindowAttributes a;
        Window child;
        int x = 0, y = 0;
        if (!XGetWindowAttributes(display_, window_, &a) ||
            !XTranslateCoordinates(display_, window_, a.root, 0, 0, &x, &y, &child))
            return {};
        return {x, y, a.width, a.height};
    }
    // Waits (up to the test's limit) for the window to take the size; its geometry then.
    std::vector<int> WaitForSize(int w, int h)
    {
        std::vector<int> g;
        WaitUntilDone([&] {
            g = Geometry();
            return g.size() == 4 && g[2] == w && g[3] == h;
        });
        return g;
    }
    // Waits (up to the test's limit) for the window to take the place and size; its geometry then.
    std::vector<int> WaitForGeometry(const std::vector<int> &want)
    {
        std::vector<int> g;
        WaitUntilDone([&] { return (g = Geometry()) == want; });
        return g;
    }

    // Where the picture lies on the screen: in a window, over the window; full screen,
    // scaled with its aspect kept and centred on the window. x, y, width, height.
    std::vector<int> PictureRect()
    {
        const std::vector<int> g = Geometry();
        if (g.size() != 4)
            return {};
        const double scale = std::min(g[2] / (double)kPictureW, g[3] / (double)kPictureH);
        const int w = (int)(kPictureW * scale), h = (int)(kPictureH * scale);
        return {g[0] + (g[2] - w) / 2, g[1] + (g[3] - h) / 2, w, h};
    }
    // What the screen shows where the picture should be: the share of 16 x 10 points
    // spread over the picture's rectangle that are not black, and whether every point
    // of the bands beside or above and below it (the rest of the window) is black.
    void LookAtPicture(double *covered, bool *bars_black)
    {
        *covered = 0;
        *bars_black = false;
        const std::vector<int> g = Geometry(), r = PictureRect();
        if (g.size() != 4 || r.size() != 4)
            return;
        const int sw = DisplayWidth(display_, DefaultScreen(display_));
        const int sh = DisplayHeight(display_, DefaultScreen(display_));
        XImage *image = XGetImage(display_, DefaultRootWindow(display_), 0, 0, sw, sh, AllPlanes, ZPixmap);
        if (!image)
            return;
        auto lit = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= sw || y >= sh)
                return false;
            const unsigned long p = XGetPixel(image, x, y);
            return ((p >> 16) & 0xff) > 24 || ((p >> 8) & 0xff) > 24 || (p & 0xff) > 24;
        };
        int hits = 0;
        for (int i = 0; i < 16; i++)
            for (int j = 0; j < 10; j++)
                hits += lit(r[0] + r[2] * (2 * i + 1) / 32, r[1] + r[3] * (2 * j + 1) / 20) ? 1 : 0;
        *covered = hits / 160.0;
        *bars_black = true;
        for (int k = 0; k < 10; k++) {
            const int along_x = g[0] + g[2] * (2 * k + 1) / 20, along_y = g[1] + g[3] * (2 * k + 1) / 20;
            if (r[1] - g[1] >= 4)  // bands above and below
                *bars_black = *bars_black && !lit(along_x, g[1] + (r[1] - g[1]) / 2) &&
                              !lit(along_x, r[1] + r[3] + (r[1] - g[1]) / 2);
            if (r[0] - g[0] >= 4)  // bands left and right
                *bars_black = *bars_black && !lit(g[0] + (r[0] - g[0]) / 2, along_y) &&
                              !lit(r[0] + r[2] + (r[0] - g[0]) / 2, along_y);
        }
        XDestroyImage(image);
    }
    // Waits (up to 10 s) until the picture fills its rectangle (at least 90 % of the
    // points lit) with black bands beside it; false with what was seen last.
    ::testing::AssertionResult WaitForPicture()
    {
        double covered = 0;
        bool bars_black = false;
        if (WaitUntilDone([&] {
                LookAtPicture(&covered, &bars_black);
                return covered >= 0.9 && bars_black;
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the picture covers " << covered * 100 << " % of its place"
                                             << (bars_black ? "" : ", the bands beside it are not black");
    }

    // Where a spot of the picture lies on the screen.
    void ScreenPosition(Spot spot, int *x, int *y)
    {
        const std::vector<int> r = PictureRect();
        ASSERT_EQ(r.size(), 4u);
        const double scale = r[2] / (double)kPictureW;
        *x = r[0] + (int)((spot.x + 0.5) * scale);
        *y = r[1] + (int)((spot.y + 0.5) * scale);
    }
    // A real click: the pointer moves there, the button goes down and up.
    void Click(Spot spot)
    {
        int x = 0, y = 0;
        ScreenPosition(spot, &x, &y);
        XTestFakeMotionEvent(display_, -1, x, y, 0);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XSync(display_, False);
    }
    void Shot(const std::string &name) { x_->Shot(std::string(kShotsDir) + "/window-mode", name); }

    std::unique_ptr<testsupport::ProgramOnXvfb> x_;
    std::unique_ptr<testsupport::StandInWindowManager> wm_;  // when a test starts one
    Display *display_ = nullptr;  // the test's connection, x_'s
    fs::path dir_;
    int run_ = 0;
    Window window_ = 0;
};

TEST_F(DesktopWindowMode, OptionsCheckboxSwitchesFullScreenAndBackAndTheChoiceIsKept)
{
    const std::vector<int> full = {0, 0, 1920, 1080};
    ASSERT_NO_FATAL_FAILURE(Launch(1));
    const std::vector<int> windowed = WaitForSize(1024, 600);
    ASSERT_EQ(windowed.size(), 4u);
    EXPECT_EQ(windowed[2], 1024) << "the first start is windowed";
    EXPECT_EQ(windowed[3], 600);
    EXPECT_TRUE(WaitForPicture());
    ASSERT_NO_FATAL_FAILURE(Open("Extras", kExtras));
    ASSERT_NO_FATAL_FAILURE(Open("Options", kOptions));

    Click(kWindowedCheckbox);
    EXPECT_EQ(WaitForGeometry(full), full) << Log();
    EXPECT_TRUE(WaitForPicture());
    Shot("fullscreen-options.png");

    // The checkbox where the scaled picture shows it.
    Click(kWindowedCheckbox);
    EXPECT_EQ(WaitForGeometry(windowed), windowed) << Log();
    EXPECT_TRUE(WaitForPicture());
    Shot("windowed-options.png");

    // Full screen again, then back to Extras (the profiles are saved) and quit.
    Click(kWindowedCheckbox);
    ASSERT_EQ(WaitForGeometry(full), full) << Log();
    ASSERT_NO_FATAL_FAILURE(BackFromOptions());
    Stop();
    EXPECT_NE(Index().find("<node id=\"WINDOWED\" value=\"0\" />"), std::string::npos) << Index();

    ASSERT_NO_FATAL_FAILURE(Launch(2));
    EXPECT_EQ(WaitForGeometry(full), full) << "the kept choice\n" << Log();
    EXPECT_TRUE(WaitForPicture());
    Shot("fullscreen-restart.png");
}

// Under a window manager that frames windows (edges of 4 pixels, a title bar of 27) the
// player moves the window: its frame's corner goes to 300, 200, the window inside to
// 304, 227. Nine round trips through the Options checkbox bring it back there each time.
TEST_F(DesktopWindowMode, UnderAFramingWindowManagerRoundTripsToFullScreenKeepThePlace)
{
    testsupport::FrameEdges edges;
    edges.left = edges.right = edges.bottom = 4;
    edges.top = 27;
    wm_ = std::make_unique<testsupport::StandInWindowManager>(x_->name(), edges);
    ASSERT_TRUE(wm_->running());
    const std::vector<int> full = {0, 0, 1920, 1080}, placed = {304, 227, 1024, 600};
    ASSERT_NO_FATAL_FAILURE(Launch(1));
    ASSERT_EQ(WaitForSize(1024, 600).size(), 4u);
    XMoveWindow(display_, window_, 300, 200);
    XSync(display_, False);
    ASSERT_EQ(WaitForGeometry(placed), placed);
    EXPECT_TRUE(WaitForPicture());
    ASSERT_NO_FATAL_FAILURE(Open("Extras", kExtras));
    ASSERT_NO_FATAL_FAILURE(Open("Options", kOptions));
    Shot("framed-before.png");

    for (int trip = 1; trip <= 9; trip++) {
        SCOPED_TRACE("round trip " + std::to_string(trip));
        Click(kWindowedCheckbox);
        ASSERT_EQ(WaitForGeometry(full), full) << Log();
        ASSERT_TRUE(WaitForPicture());
        Click(kWindowedCheckbox);
        EXPECT_EQ(WaitForGeometry(placed), placed) << Log();
        ASSERT_TRUE(WaitForPicture());
    }
    Shot("framed-after-nine-round-trips.png");
}

// A desktop screen the 1024 x 600 window and its frame do not fit on.
struct SmallScreen {
    int width, height;
};
void PrintTo(const SmallScreen &screen, std::ostream *out)
{
    *out << screen.width << "x" << screen.height;
}

class SmallScreenStarts : public DesktopWindowMode, public ::testing::WithParamInterface<SmallScreen> {
protected:
    std::string ScreenGeometry() const override
    {
        return std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) + "x24";
    }
};

// Two starts in one run folder, as a new player has them: each one full screen with the
// picture at a usable size, the window still the kept choice, and the second start's
// main menu answers a click on Play.
TEST_P(SmallScreenStarts, EveryStartIsFullScreenAndTheSecondMenuTakesAClick)
{
    const SmallScreen screen = GetParam();
    const std::vector<int> full = {0, 0, screen.width, screen.height};
    const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
    for (int run : {1, 2}) {
        SCOPED_TRACE("start " + std::to_string(run));
        ASSERT_NO_FATAL_FAILURE(Launch(run));
        EXPECT_EQ(WaitForGeometry(full), full) << Log();
        EXPECT_TRUE(WaitForPicture()) << Log();
        EXPECT_NE(Log().find("Initializing RendImp: 1024x600 windowed"), std::string::npos) << Log();
        Shot("small-" + size + "-start" + std::to_string(run) + ".png");
        if (run == 2) {
            ASSERT_NO_FATAL_FAILURE(Open("PlayMenu", kPlay));
            EXPECT_TRUE(WaitForPicture());
            Shot("small-" + size + "-play.png");
        }
        Stop();
        EXPECT_NE(Index().find("<node id=\"WINDOWED\" value=\"1\" />"), std::string::npos)
            << "the choice of a window is kept\n"
            << Index();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktop, SmallScreenStarts, ::testing::Values(SmallScreen{1024, 600}, SmallScreen{1024, 768}),
                         [](const ::testing::TestParamInfo<SmallScreen> &info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
