// Drawing of the stack on the headless GLES renderer, read back by pixel: the covering
// screen, the empty stack, a switch through the transition screen (and the news
// screen holding it), the loading indicator and the developer's frame.
#include "tests/app/ui/ui_fixture.h"

#include "app/services/featureman.h"
#include "app/services/luaman.h"
#include "app/services/prog.h"
#include "app/ui/transition.h"
#include "platform/headless.h"
#include "tests/support/scratch_files.h"

#include <png.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

using namespace uitest;
using apptest::Pixel;
using apptest::Rgba;
namespace hl = ovdev::headless;

namespace {

// The colours as read back from the display. The scripts give colour channels from 0 to 1, so "1,
// 0, 0" in Rect reads back as kRed.
const Rgba kBlack = {0, 0, 0, 255}, kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255},
           kWhite = {255, 255, 255, 255};

// A full-display or placed rectangle of one colour, as a UI script.
std::string Rect(const char *name, int x, int y, int w, int h, const char *rgb)
{
    char text[400];
    // The rgb text is put in unquoted as the colour's arguments, so "0, 0, 1" becomes
    // SetProperty('color', 0, 0, 1). The position and size are in display pixels, as the Pixel
    // reads in the tests show.
    snprintf(text, sizeof text,
             "CreateComp('Rectangle', '%s')\nSetProperty('position_type', 'ABSOLUTE')\n"
             "SetProperty('position', %d, %d)\nSetProperty('rectangle.rect_width', %d)\n"
             "SetProperty('rectangle.rect_height', %d)\nSetProperty('color', %s)\n",
             name, x, y, w, h, rgb);
    return text;
}

// An opaque white square PNG in the program directory.
void WriteWhitePng(const std::string &name, int size)
{
    std::string path = "app/native/" + name;
    // An empty reply means the folders exist. Any other text fails the test with that text. An
    // ASSERT here returns only from this helper, not from the calling test.
    ASSERT_EQ(testsupport::MakeFoldersAbove(path), "");
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    // The image is 8-bit RGBA, so each row is size * 4 bytes. Every byte is 255, which makes every
    // pixel white and opaque. For size 32, each of the 32 rows is 128 bytes.
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size * 4, 255);
    for (int y = 0; y < size; y++)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(f);
}

const char *features_reply = nullptr;
// This stands in as the program's extension hook. It answers only the ProgramInfo query for
// "Features", with whatever features_reply holds at the time, and answers nullptr to everything
// else.
const char *FeatureExtension(const char *command, const char *arg)
{
    if (strcmp(command, "ProgramInfo") == 0 && arg && strcmp(arg, "Features") == 0)
        return features_reply;
    return nullptr;
}

class Draw : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        StartUI();
        // The screens are preloaded after StartUI, so each test begins with the UI running and its
        // screens loaded.
        Screen::PreLoadAllScreens(false);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; i++)
            PumpFrame();
    }
};

}  // namespace

TEST_F(Draw, EmptyStackIsBlack)
{
    // Nothing is pushed, so both the corner and the middle must stay black.
    DrawFrame();
    EXPECT_EQ(Pixel(10, 10), kBlack);
    EXPECT_EQ(Pixel(300, 200), kBlack);
}

TEST_F(Draw, StackIsDrawnFromTheTopCoveringScreen)
{
    // Only the top screen's blue square is partial, at 100..150 on both axes. (120,120) falls
    // inside it, and (10,10) shows what lies beneath.
    ProbeScreen *bottom = MakeScreen("Bottom", Rect("r", 0, 0, 320, 240, "1, 0, 0").c_str());
    ProbeScreen *middle = MakeScreen("Middle", Rect("g", 0, 0, 320, 240, "0, 1, 0").c_str());
    ProbeScreen *top = MakeScreen("Top", Rect("b", 100, 100, 50, 50, "0, 0, 1").c_str());
    Script(bottom, "drawn = 0\nfunction OnDraw() drawn = drawn + 1 end\n");
    Script(middle, "drawn = 0\nfunction OnDraw() drawn = drawn + 1 end\n");
    sman.PushScreen(bottom, 0);
    sman.PushScreen(middle, 0);
    sman.PushScreen(top, 0);
    // The call log is cleared, so the Draw counts below cover this frame alone.
    calls.clear();
    DrawFrame();
    EXPECT_EQ(CallsOf("Bottom:Draw").size(), 1u) << "no screen covers the display: all are drawn";
    EXPECT_EQ(Pixel(10, 10), kGreen);
    EXPECT_EQ(Pixel(120, 120), kBlue);
    middle->covers_screen = true;
    calls.clear();
    DrawFrame();
    EXPECT_EQ(Pixel(10, 10), kGreen);
    EXPECT_EQ(Pixel(120, 120), kBlue);
    // (99,99) lies just outside the blue square, so it must show the covering middle screen.
    EXPECT_EQ(Pixel(99, 99), kGreen);
    EXPECT_TRUE(CallsOf("Bottom:Draw").empty()) << "screens below the covering one are not drawn";
    EXPECT_EQ(CallsOf("Middle:Draw").size(), 1u);
    // Both globals are pushed onto their own states. Bottom's counter stays at 1 from the first
    // frame, while middle's reaches 2. The settop calls then empty both stacks.
    lua_getglobal(bottom->ui->L, "drawn");
    lua_getglobal(middle->ui->L, "drawn");
    EXPECT_EQ(lua_tonumber(bottom->ui->L, -1), 1.0) << "only the first frame called its OnDraw";
    EXPECT_EQ(lua_tonumber(middle->ui->L, -1), 2.0);
    lua_settop(bottom->ui->L, 0);
    lua_settop(middle->ui->L, 0);
}

TEST_F(Draw, SwitchFromAClickShowsTheTargetAndTheTransitionLeaves)
{
    // The transition screen is reloaded from a one-rectangle black script, so its drawing is
    // known.
    apptest::WriteFile("ui/fw/screen-transition.lua", Rect("curtain", 0, 0, 320, 240, "0, 0, 0"));
    screen_transition.FreeUI();
    Screen::PreLoadScreen(&screen_transition);
    screen_transition.LoadUI("ui/fw/screen-transition.lua");
    ProbeScreen *from = MakeScreen("From", (Rect("go", 0, 0, 320, 240, "1, 0, 0") +
                                            "SetProperty('interactive', 1)\n"
                                            "function OnClick(name) SwitchScreen('To') end\n")
                                               .c_str());
    Script(from, "");
    ProbeScreen *to = MakeScreen("To", Rect("b", 0, 0, 320, 240, "0, 0, 1").c_str());
    sman.PushScreen(from, 0);
    // The 30 frames let From be drawn before the touch, which the red pixel confirms.
    Frames(30);
    EXPECT_EQ(Pixel(160, 120), kRed);
    // Down and up come in separate frames at the centre, inside the interactive 'go' rectangle,
    // whose OnClick asks for the switch to To.
    ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Down, 0, 160, 120));
    PumpFrame();
    ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Up, 0, 160, 120));
    PumpFrame();
    ASSERT_TRUE(sman.IsScreenInStack(&screen_transition)) << "the click started the switch";
    // After 60 frames, the transition and From must both be gone, leaving To alone on the stack.
    Frames(60);
    EXPECT_FALSE(sman.IsScreenInStack(&screen_transition));
    EXPECT_FALSE(sman.IsScreenInStack(from));
    ASSERT_EQ(sman.stack.Count(), 1);
    EXPECT_EQ(sman.PeekScreen(0), to);
    EXPECT_EQ(Pixel(160, 120), kBlue);
}

TEST_F(Draw, TheNewsScreenOnTopHoldsTheSwitch)
{
    ov->OV_CallExtension = FeatureExtension;
    // The hook reports "NEWS" as the features, and Initialize reads it again.
    features_reply = "NEWS";
    feature_man.Initialize();
    ProbeScreen *from = MakeScreen("Old", Rect("r", 0, 0, 320, 240, "1, 0, 0").c_str());
    ProbeScreen *to = MakeScreen("New", Rect("b", 0, 0, 320, 240, "0, 0, 1").c_str());
    ProbeScreen *news = MakeScreen("TalvikNews");
    sman.PushScreen(from, 0);
    Frames(5);
    sman.SwitchScreen("New");
    // The news screen goes on top while the switch is under way, so the transition sits beneath
    // it.
    sman.PushScreen(news, 0);
    Frames(40);
    EXPECT_TRUE(sman.IsScreenInStack(&screen_transition)) << "held while the news shows";
    EXPECT_FALSE(sman.IsScreenInStack(to));
    // The transition's timer is taken here and must be unchanged three frames later.
    double timer = screen_transition.timer;
    Frames(3);
    EXPECT_EQ(screen_transition.timer, timer) << "its time stands still";
    // Popping the news lets the held transition run on to To.
    sman.PopScreen(news, true);
    Frames(60);
    EXPECT_EQ(sman.PeekScreen(0), to);
    EXPECT_FALSE(sman.IsScreenInStack(&screen_transition));
    // The global reply and the feature state are put back for the tests that follow.
    features_reply = nullptr;
    feature_man.Initialize();
}

TEST_F(Draw, LoadingIndicatorFadesInAndOutInAThirdOfASecond)
{
    WriteWhitePng("loader/windmill.png", 32);
    // The windmill sits 16 units plus half its size in from the bottom-right corner.
    const int x = 320 - 32, y = 240 - 32;
    DrawFrame();
    EXPECT_EQ(Pixel(x, y), kBlack) << "nothing loads: no windmill";
    // A nonzero loader_count starts the fade in. Each step is 1/6 s, so two steps make the third
    // of a second. Halfway, the red channel must lie strictly between 40 and 215 of 255.
    sman.loader_count.store(1);
    Steps(1, 1.0f / 6.0f);
    DrawFrame();
    const Rgba halfway_in = Pixel(x, y);
    EXPECT_GT(halfway_in[0], 40) << "half way in, it shows";
    EXPECT_LT(halfway_in[0], 215) << "half way in, it is not yet whole";
    Steps(1, 1.0f / 6.0f);
    DrawFrame();
    EXPECT_EQ(Pixel(x, y), kWhite) << "a third of a second in, it is whole";
    // The indicator draws only in its corner, so the centre stays black.
    EXPECT_EQ(Pixel(160, 120), kBlack);
    // Setting the count back to zero starts the fade out, which the same two steps of 1/6 s
    // mirror.
    sman.loader_count.store(0);
    Steps(1, 1.0f / 6.0f);
    DrawFrame();
    const Rgba halfway_out = Pixel(x, y);
    EXPECT_GT(halfway_out[0], 40) << "half way out, it still shows";
    EXPECT_LT(halfway_out[0], 215);
    Steps(1, 1.0f / 6.0f);
    DrawFrame();
    EXPECT_EQ(Pixel(x, y), kBlack) << "a third of a second after loading ends, it is gone";
}

TEST_F(Draw, DeveloperFrameAroundASmallerVirtualScreen)
{
    // The frame drawn around the virtual screen is checked only with developer mode on.
    ASSERT_TRUE(prog.parms.developer_mode);
    // The 200x150 virtual screen sits inside the 320x240 display. (203,50) and (100,153) lie three
    // pixels past its right and bottom edges, and (280,50) lies well beyond both.
    sman.SetVirtualScreenDimensions(200, 150);
    ProbeScreen *s = MakeScreen("Small", Rect("r", 0, 0, 200, 150, "1, 0, 0").c_str());
    sman.PushScreen(s, 0);
    DrawFrame();
    EXPECT_EQ(Pixel(100, 75), kRed);
    EXPECT_EQ(Pixel(203, 50), kWhite) << "the frame right of the virtual screen";
    EXPECT_EQ(Pixel(100, 153), kWhite) << "and below it";
    EXPECT_EQ(Pixel(280, 50), kBlack) << "black outside the frame";
}

TEST_F(Draw, ResolutionNames)
{
    struct Case {
        int w, h;
        const char *name;
    } cases[] = {{320, 240, "QVGA: Android 1.x"}, {240, 320, "QVGA: Android 1.x"}, {480, 272, "Sony PSP"},
                 {480, 320, "HVGA: iPhone 3G/S"}, {320, 400, "Palm Pixi/+, HP Veer"}, {640, 360, "Nokia N8"},
                 {640, 480, "VGA"}, {720, 480, "DVD NTSC"},
                 {800, 480, "WVGA: Samsung bada Wave, Nokia N900, Android 2.x"},
                 {854, 480, "WVGA: Android 2.x, Motorola Droid/Milestone"}, {960, 544, "Sony PS Vita"},
                 {960, 640, "iPhone 4 (Retina)"}, {1024, 768, "iPad, PC/Mac default"}, {1280, 720, "720p"},
                 {1920, 1080, "1080p"}, {1536, 2048, "iPad (Retina)"}, {800, 600, ""}, {0, 0, ""}};
    for (const Case &k : cases)
        EXPECT_STREQ(ScreenMan::GetResolutionName(k.w, k.h), k.name) << k.w << " x " << k.h;
}
