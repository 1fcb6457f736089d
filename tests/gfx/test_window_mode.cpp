// The window mode on a device with a desktop (the headless display put on a 1920 x 1080
// desktop, as a desktop window is): the first start is windowed; OV_ReInit with the
// windowed flag cleared shows the window over the whole desktop with the 1024 x 600
// picture scaled to 1843 x 1080 from x 38 and black bars beside it, whatever the
// program clears to; scissor rectangles follow the picture; and the window comes back
// at its buffer size. On a desktop with no room for the window and its frame the
// window mode asked for at pre-initialisation stays in the record and the window is
// shown full screen; a size nothing shows starts at the device's own size. Pixels are
// read back from the whole surface.
#include "tests/gfx/gfx_fixture.h"

#include "gfx/gl-table.h"
#include "gfx/window.h"
#include "platform/headless.h"
#include "platform/picture_fit.h"
#include "platform/screen.h"

#include <vector>

using namespace gfxtest;

namespace {

bool UseHeadlessOnADesktop()
{
    return ovdev::UseHeadlessBackend() && ovdev::headless::set_desktop_size(1920, 1080);
}

// The desktop UseHeadlessOnTheDesktop puts the display on.
int s_desktop_w = 1920, s_desktop_h = 1080;

bool UseHeadlessOnTheDesktop()
{
    return ovdev::UseHeadlessBackend() && ovdev::headless::set_desktop_size(s_desktop_w, s_desktop_h);
}

class WindowMode : public GfxTest {
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        use_backend_ = UseHeadlessOnADesktop;
    }

    // The surface as the window shows it, read back whole.
    void ReadSurface()
    {
        int size[2] = {0, 0};
        ASSERT_EQ(ovdev::screen_get_window_property_iv(ov_qnx_screen_window, ovdev::SCREEN_PROPERTY_SURFACE_SIZE, size), 0);
        surface_w_ = size[0];
        surface_h_ = size[1];
        pixels_.assign((size_t)surface_w_ * surface_h_ * 4, 0);
        ovgl.ReadPixels(0, 0, surface_w_, surface_h_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }
    // A surface pixel read by ReadSurface, origin top left.
    Rgba At(int x, int y) const
    {
        const unsigned char *p = &pixels_[((size_t)(surface_h_ - 1 - y) * surface_w_ + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Asks for the window mode and lets the frame apply it.
    void SwitchTo(bool windowed)
    {
        ov_prog->parms.windowed = windowed ? 1 : 0;
        ASSERT_EQ(ov->OV_ReInit(), 1);
        OVI_Frame(16);
        OVI_Frame(16);
        ASSERT_EQ(ov_parms.windowed, windowed ? 1 : 0);
    }

    int surface_w_ = 0, surface_h_ = 0;
    std::vector<unsigned char> pixels_;
};

const Rgba kBlack = {0, 0, 0, 255}, kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255},
           kWhite = {255, 255, 255, 255};

// The program clears red, marks its corners green (top left) and blue (bottom right)
// and fills its left half white through a scissor rectangle.
void DrawScene(float)
{
    ov->OV_ClearScreen(1, 0, 0);
    ov->OV_SetAlpha(1);
    ov->OV_SetColor(0, 1, 0);
    ov->OV_DrawRect(0, 0, 10, 10);
    ov->OV_SetColor(0, 0, 1);
    ov->OV_DrawRect(1014, 590, 10, 10);
    ov->OV_SetScissorRect(0, 200, 512, 100);
    ov->OV_SetColor(1, 1, 1);
    ov->OV_DrawRect(0, 0, 1024, 600);
    ov->OV_DisableScissorRect();
}

TEST_F(WindowMode, FullScreenScalesThePictureBetweenBlackBarsAndReturns)
{
    app.draw = DrawScene;
    PreInit();
    EXPECT_EQ(ov_prog->parms.windowed, 1) << "a desktop starts windowed";
    EXPECT_EQ(ov_device_info.desktop_width, 1920);
    EXPECT_EQ(ov_device_info.desktop_height, 1080);
    Start();
    OVI_Frame(16);
    ReadSurface();
    ASSERT_EQ(surface_w_, 1024);
    ASSERT_EQ(surface_h_, 600);
    EXPECT_EQ(At(0, 0), kGreen);
    EXPECT_EQ(At(1023, 599), kBlue);
    EXPECT_EQ(At(511, 250), kWhite);
    EXPECT_EQ(At(512, 250), kRed);

    SwitchTo(false);
    EXPECT_EQ(ovdev::headless::window_property(ovdev::SCREEN_PROPERTY_FULLSCREEN), std::vector<int>{1});
    ReadSurface();
    ASSERT_EQ(surface_w_, 1920);
    ASSERT_EQ(surface_h_, 1080);
    // Bars: columns 0..37 and 1881..1919, from top to bottom.
    for (int y : {0, 540, 1079}) {
        for (int x : {0, 37, 1881, 1919})
            EXPECT_EQ(At(x, y), kBlack) << x << "," << y;
    }
    // The picture: its corners at the edges of 38..1880 x 0..1079, scaled by 1.8.
    EXPECT_EQ(At(38, 0), kGreen);
    EXPECT_EQ(At(38 + 17, 17), kGreen);
    EXPECT_EQ(At(38 + 19, 19), kRed);
    EXPECT_EQ(At(1880, 1079), kBlue);
    EXPECT_EQ(At(1880 - 17, 1079 - 17), kBlue);
    // The scissored half: device x 0..511, y 200..299 is 38..958 x 360..539 here.
    EXPECT_EQ(At(38, 360), kWhite);
    EXPECT_EQ(At(957, 539), kWhite);
    EXPECT_EQ(At(960, 450), kRed);
    EXPECT_EQ(At(500, 358), kRed);
    EXPECT_EQ(At(500, 541), kRed);

    SwitchTo(true);
    EXPECT_EQ(ovdev::headless::window_property(ovdev::SCREEN_PROPERTY_FULLSCREEN), std::vector<int>{0});
    ReadSurface();
    ASSERT_EQ(surface_w_, 1024);
    ASSERT_EQ(surface_h_, 600);
    EXPECT_EQ(At(0, 0), kGreen);
    EXPECT_EQ(At(1023, 599), kBlue);
    EXPECT_EQ(At(511, 250), kWhite);
}

// Without a desktop the device's screen is the window: the start keeps the program's
// full-screen flag and the surface is the buffer in both modes.
TEST_F(WindowMode, WithoutADesktopBothModesShowTheBuffer)
{
    use_backend_ = nullptr;
    app.draw = DrawScene;
    Start();
    EXPECT_EQ(ov_prog->parms.windowed, 0);
    EXPECT_EQ(ov_device_info.desktop_width, 0);
    OVI_Frame(16);
    ReadSurface();
    EXPECT_EQ(surface_w_, 1024);
    EXPECT_EQ(At(0, 0), kGreen);
    SwitchTo(true);
    ReadSurface();
    EXPECT_EQ(surface_w_, 1024);
    EXPECT_EQ(surface_h_, 600);
    EXPECT_EQ(At(1023, 599), kBlue);
}

// Desktops around the room a 1024 x 600 window needs (49 pixels across and 69 down
// for its frame): one pixel short either way is too small.
struct Desktop {
    int width, height;
    bool window_fits;
};
void PrintTo(const Desktop &d, std::ostream *out)
{
    *out << d.width << "x" << d.height;
}

class WindowModeOnADesktop : public WindowMode, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override
    {
        WindowMode::SetUp();
        s_desktop_w = GetParam().width;
        s_desktop_h = GetParam().height;
        use_backend_ = UseHeadlessOnTheDesktop;
    }
    void TearDown() override
    {
        WindowMode::TearDown();
        s_desktop_w = 1920;
        s_desktop_h = 1080;
    }
};

int s_preinit_reinit = -1;

// The application asks for a window at pre-initialisation, as the profiles' settings do.
int AskForAWindow(ov_event_t ev)
{
    if (ev.type == OV_EVENT_PREINIT) {
        ov_prog->parms.windowed = 1;
        s_preinit_reinit = ((orvex_t *)ev.ptr)->OV_ReInit();
    }
    return 0;
}

TEST_P(WindowModeOnADesktop, AWindowWithoutRoomIsShownFullScreenAndStaysTheChoice)
{
    const Desktop desktop = GetParam();
    s_preinit_reinit = -1;
    app.event = AskForAWindow;
    app.draw = DrawScene;
    ASSERT_NO_FATAL_FAILURE(Start());
    OVI_Frame(16);
    EXPECT_EQ(s_preinit_reinit, 1);
    EXPECT_EQ(ov_prog->parms.windowed, 1) << "the record keeps the mode asked for";
    EXPECT_EQ(ov_parms.width, 1024);
    EXPECT_EQ(ov_parms.height, 600);
    EXPECT_EQ(ovdev::headless::window_property(ovdev::SCREEN_PROPERTY_FULLSCREEN),
              std::vector<int>{desktop.window_fits ? 0 : 1});
    EXPECT_EQ(Logged("window does not fit"), !desktop.window_fits);
    ReadSurface();
    if (desktop.window_fits) {
        ASSERT_EQ(surface_w_, 1024);
        ASSERT_EQ(surface_h_, 600);
    } else {
        ASSERT_EQ(surface_w_, desktop.width);
        ASSERT_EQ(surface_h_, desktop.height);
    }
    // The picture where the fit puts it (scaled with its shape kept), black outside it.
    const ovdev::PictureRect r = ovdev::FitPicture(1024, 600, surface_w_, surface_h_);
    const double scale = r.width / 1024.0;
    EXPECT_EQ(At(r.x, r.y), kGreen);
    EXPECT_EQ(At(r.x + r.width - 1, r.y + r.height - 1), kBlue);
    EXPECT_EQ(At(r.x + (int)(500 * scale), r.y + (int)(250 * scale)), kWhite);
    EXPECT_EQ(At(r.x + (int)(524 * scale), r.y + (int)(250 * scale)), kRed);
    if (r.y > 0) {
        EXPECT_EQ(At(r.x + 512, r.y - 1), kBlack);
        EXPECT_EQ(At(r.x + 512, r.y + r.height), kBlack);
    }
    if (r.x > 0) {
        EXPECT_EQ(At(r.x - 1, r.y + 300), kBlack);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowModeOnADesktop,
                         ::testing::Values(Desktop{1024, 600, false}, Desktop{1024, 768, false},
                                           Desktop{1073, 670, false}, Desktop{1074, 669, false},
                                           Desktop{1074, 670, true}),
                         [](const ::testing::TestParamInfo<Desktop> &info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// The application asks at pre-initialisation for a window of a size that neither fits
// the desktop nor is the device's: nothing runs yet to go back to, so the start takes
// the device's own size in the mode asked for (never a size of 0).
int AskForAnOddWindow(ov_event_t ev)
{
    if (ev.type == OV_EVENT_PREINIT) {
        ov_prog->parms.width = 1000;
        ov_prog->parms.height = 740;
        ov_prog->parms.windowed = 1;
        s_preinit_reinit = ((orvex_t *)ev.ptr)->OV_ReInit();
    }
    return 0;
}

TEST_F(WindowMode, ASizeNothingShowsStartsAtTheDeviceSize)
{
    s_desktop_w = 1024;
    s_desktop_h = 768;
    use_backend_ = UseHeadlessOnTheDesktop;
    s_preinit_reinit = -1;
    app.event = AskForAnOddWindow;
    app.draw = DrawScene;
    Start();
    s_desktop_w = 1920;
    s_desktop_h = 1080;
    ASSERT_FALSE(HasFatalFailure());
    OVI_Frame(16);
    EXPECT_EQ(s_preinit_reinit, 0);
    EXPECT_TRUE(Logged("Requested resolution 1000x740 (windowed=1) not available."));
    EXPECT_TRUE(Logged("Starting at the device's size 1024x600 instead."));
    EXPECT_EQ(ov_prog->parms.width, 1024);
    EXPECT_EQ(ov_prog->parms.height, 600);
    EXPECT_EQ(ov_prog->parms.windowed, 1);
    EXPECT_EQ(ov_parms.width, 1024);
    EXPECT_EQ(ov_parms.height, 600);
    EXPECT_EQ(ovdev::headless::window_property(ovdev::SCREEN_PROPERTY_FULLSCREEN), std::vector<int>{1});
    ReadSurface();
    ASSERT_EQ(surface_w_, 1024);
    ASSERT_EQ(surface_h_, 768);
    EXPECT_EQ(At(0, 84), kGreen);
    EXPECT_EQ(At(1023, 683), kBlue);
    EXPECT_EQ(At(512, 83), kBlack);
}

}  // namespace
