// The image: its properties, frames per animation mode under an injected frame time, a
// sequence of one colour per frame read back from the headless GLES renderer, the
// mirrored draw modes, the stretch over the whole screen, and what templates and
// clones carry.
#include "app/ui/screen-manager.h"
#include "app/ui/uiset.h"
#include "app/ui/widgets/ui-image.h"
#include "ovrecords.h"
#include "tests/app/ui/widget_fixture.h"

#include <gtest/gtest.h>

namespace {

using apptest::Logged;
using widgettest::Rgba;

// One opaque colour per frame, in frame order. Frame i of four.bms is drawn in kFrameColours[i],
// which the colour test reads back.
const std::vector<Rgba> kFrameColours = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};

// Quadrants: red top left, green top right, blue bottom left, white bottom right.
Rgba Quadrant(int x, int y)
{
    // The 16 x 16 image splits at 8 on each axis, so a coordinate of 8 or more falls in the right
    // or bottom half.
    const bool right = x >= 8, bottom = y >= 8;
    if (!right && !bottom)
        return {255, 0, 0, 255};
    if (right && !bottom)
        return {0, 255, 0, 255};
    // Only bottom halves are left here: the left one is blue, and the fall-through is the white
    // bottom right.
    if (!right)
        return {0, 0, 255, 255};
    return {255, 255, 255, 255};
}

// Each test starts a UI and writes the four bitmaps afresh. Make, Draw and the tests then share
// one screen through s_.
class Image : public comptest::CompTest {
protected:
    void SetUp() override
    {
        CompTest::SetUp();
        StartUI();
        // Four 16 x 16 frames, one per colour, stamped 0, 1, 2, 3 at 30 per second. The
        // linear-mode cases below time them by anim_loop_time instead.
        widgettest::WriteBms("gfx/four.bms", 16, 16, kFrameColours, {0, 1, 2, 3}, 30.0f);
        // Stamps 0, 2, 3, 7 at 10 per second. The non-linear loop then spans (7 + 1 - 0) / 10 =
        // 0.8 s, which the frame test checks.
        widgettest::WriteBms("gfx/stamped.bms", 16, 16, kFrameColours, {0, 2, 3, 7}, 10.0f);
        // A single frame, for the non-linear case whose loop time comes out as 0.
        widgettest::WriteBms("gfx/single.bms", 16, 16, {kFrameColours[0]}, {0}, 10.0f);
        // A PNG coloured by Quadrant, read back by the mirroring and stretch tests.
        widgettest::WritePng("gfx/quad.png", 16, 16, Quadrant);
    }
    // An image at (100, 100) with the bitmap and extra script lines.
    // PRELOAD keeps the bitmap resident without entering the screen.
    UICompImage *Make(const char *screen, const char *bitmap, const std::string &more = "", bool preload = true)
    {
        std::string script = "CreateComp ('Image', 'img')\n";
        // Preload is on unless asked otherwise. The export test turns it off so that the only
        // reference it counts is the one taken on entering the screen.
        if (preload)
            script += "SetProperty ('cache_mode', 'PRELOAD')\n";
        script += "SetProperty ('position_type', 'ABSOLUTE')\nSetProperty ('position', 100, 100)\n";
        script += std::string("SetProperty ('image.bitmap', '") + bitmap + "')\n" + more;
        // The screen is kept in s_ so that Draw and the Run/Eval calls act on the same UI.
        s_ = MakeScreen(screen, script);
        // This is null if 'img' is missing or is not an image, which every test asserts against.
        return dynamic_cast<UICompImage *>(s_->GetComp("img"));
    }
    void Draw()
    {
        // The pointer is copied into the lambda rather than capturing the fixture. Each Draw
        // replaces apptest::draw, so it always renders the screen current at the call.
        Screen *s = s_;
        apptest::draw = [s](float) {
            // The black clear makes every pixel outside the image read 0, which the colour test
            // checks beside the image.
            ov->OV_ClearScreen(0, 0, 0);
            s->DrawUI();
        };
        DrawFrame();
    }
    Screen *s_ = nullptr;
};

TEST_F(Image, PropertiesDefaultsAndConversions)
{
    UICompImage *img = Make("Props", "gfx/quad.png");
    ASSERT_NE(img, nullptr);
    // An image takes no input by default.
    EXPECT_FALSE(img->interactive);
    const struct {
        const char *set;      // script line run first ("" for none)
        const char *get;      // property read back
        const char *expected;
    } cases[] = {
        {"", "img:image.bitmap", "gfx/quad.png"},
        {"", "img:image.anim_loop_time", "1"},
        {"", "img:image.anim_pause_time", "0"},
        {"", "img:image.anim_key", "0"},
        {"", "img:image.anim_mode", "LOOP_FOREVER"},
        {"SetProperty ('img:image.anim_loop_time', '2.5')", "img:image.anim_loop_time", "2.5"},  // numeric string
        {"SetProperty ('img:image.anim_pause_time')", "img:image.anim_pause_time", "0"},         // missing: 0
        {"SetProperty ('img:image.anim_key', 0.25)", "img:image.anim_key", "0.25"},
        {"SetProperty ('img:image.anim_mode', 'PINGPONG')", "img:image.anim_mode", "PINGPONG"},
        {"SetProperty ('img:image.anim_mode', 'LOOP_ONCE')", "img:image.anim_mode", "LOOP_ONCE"},
        {"SetProperty ('img:image.anim_mode', 'LOOP_FOREVER_NONLINEAR')", "img:image.anim_mode", "LOOP_FOREVER_NONLINEAR"},
        {"SetProperty ('img:image.anim_mode', 'LOOP')", "img:image.anim_mode", "LOOP_FOREVER"},
        {"SetProperty ('img:image.bitmap_switch', 'gfx/four.bms')", "img:image.bitmap", "gfx/four.bms"},
        {"", "img:image.bitmap_switch", "nil"},   // not readable
        {"", "img:image.shade", "nil"},
    };
    // The cases share one component and run in order, so later reads see earlier writes. For
    // example, bitmap_switch changes what image.bitmap returns.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.get);
        // An empty set string is run too and must still succeed.
        ASSERT_TRUE(Run(s_->ui, c.set));
        EXPECT_EQ(Eval(s_->ui, std::string("GetProperty ('") + c.get + "')"), c.expected);
    }
    EXPECT_TRUE(Logged("UICompImage::GetProperty: Unknown Property 'bitmap_switch'"));
    ASSERT_TRUE(Run(s_->ui, "SetProperty ('img:image.glow', 1)"));
    EXPECT_TRUE(Logged("UICompImage::SetProperty: Unknown Property 'glow' for UIComp 'img'"));
    // A name without the prefix is reported and looked up from its seventh character.
    ASSERT_TRUE(Run(s_->ui, "SetProperty ('img:IMAGE.anim_loop_time', 4)"));
    EXPECT_TRUE(Logged("UICompImage::GetProperty: Unknown Property 'IMAGE.anim_loop_time'"));
    // The value still lands in anim_loop_time although the name was reported.
    EXPECT_FLOAT_EQ(img->anim_loop_time, 4.0f);
    // Shorter than the prefix: unknown, nothing read past its end.
    ASSERT_TRUE(Run(s_->ui, "SetProperty ('img:im', 1)"));
    EXPECT_TRUE(Logged("UICompImage::SetProperty: Unknown Property 'im' for UIComp 'img'"));
    // Reading the short name back gives nil as well.
    EXPECT_EQ(Eval(s_->ui, "GetProperty ('img:im')"), "nil");
}

TEST_F(Image, BadAnimModeFallsBackWithTheMessage)
{
    // PINGPONG is set first so that the fallback shows as a change. Mode names are matched
    // case-sensitively, so 'loop_forever' is rejected.
    UICompImage *img = Make("Modes", "gfx/quad.png", "SetProperty ('image.anim_mode', 'PINGPONG')\n"
                                                     "SetProperty ('image.anim_mode', 'loop_forever')\n");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->anim_mode, UIIMAGE_LOOP_FOREVER);
    EXPECT_TRUE(Logged("Supported image anim modes are e.g. 'LOOP_FOREVER', 'LOOP_ONCE', 'PINGPONG', "
                       "'LOOP_FOREVER_NONLINEAR'. Value 'loop_forever' is not valid, using 'LOOP_FOREVER'."));
    // A number is not accepted as a mode name either. The message then quotes an empty value.
    ASSERT_TRUE(Run(s_->ui, "SetProperty ('img:image.anim_mode', 'PINGPONG')\nSetProperty ('img:image.anim_mode', 3)"));
    EXPECT_EQ(img->anim_mode, UIIMAGE_LOOP_FOREVER);   // no string
    EXPECT_TRUE(Logged("Value '' is not valid"));
}

TEST_F(Image, SizeFollowsTheBitmapAndStretch)
{
    // Scale 2 doubles the 16 x 16 bitmap to 32 x 32.
    UICompImage *img = Make("Size", "gfx/quad.png", "SetProperty ('scale', 2)\n");
    ASSERT_NE(img, nullptr);
    EXPECT_FLOAT_EQ(img->width, 32.0f);
    EXPECT_FLOAT_EQ(img->height, 32.0f);
    // A component never given a bitmap still measures 16 x 16.
    UICompImage bare;
    bare.UpdateDimensions();
    EXPECT_FLOAT_EQ(bare.width, 16.0f);
    EXPECT_FLOAT_EQ(bare.height, 16.0f);
    ASSERT_TRUE(Run(s_->ui, "SetProperty ('img:scale_type', 'STRETCH_TO_COVER_SCREEN')"));
    // The size is recomputed directly after the script change and becomes the 800 x 600 screen.
    img->UpdateDimensions();
    EXPECT_FLOAT_EQ(img->width, 800.0f);
    EXPECT_FLOAT_EQ(img->height, 600.0f);
}

// Frame per mode after one update of t seconds from a clock of 0: loop 1 s, pause 0.5 s,
// four frames (the non-linear sequence stamps 0, 2, 3, 7 at 10 per second).
TEST_F(Image, FramesPerModeUnderAnInjectedClock)
{
    UICompImage *img = Make("Frames", "gfx/four.bms");
    ASSERT_NE(img, nullptr);
    ASSERT_NE(img->bitmap, nullptr);
    // The bitmap must hold four frames, or the expected frame numbers below would not apply.
    ASSERT_EQ(img->bitmap->num_frames, 4);
    const struct {
        int mode;
        const char *bitmap;
        float t;
        int frame;
    } cases[] = {
        {UIIMAGE_LOOP_FOREVER, "gfx/four.bms", 0.1f, 0},
        {UIIMAGE_LOOP_FOREVER, "gfx/four.bms", 0.3f, 1},
        {UIIMAGE_LOOP_FOREVER, "gfx/four.bms", 0.6f, 2},
        {UIIMAGE_LOOP_FOREVER, "gfx/four.bms", 0.9f, 3},
        {UIIMAGE_LOOP_FOREVER, "gfx/four.bms", 1.2f, 3},   // the pause holds the last frame
        {UIIMAGE_LOOP_FOREVER, "gfx/four.bms", 1.6f, 0},   // past loop + pause: wrapped once
        {UIIMAGE_PINGPONG, "gfx/four.bms", 0.1f, 0},
        {UIIMAGE_PINGPONG, "gfx/four.bms", 0.3f, 2},
        {UIIMAGE_PINGPONG, "gfx/four.bms", 0.5f, 4},       // drawn as frame 0 (modulo 4)
        {UIIMAGE_PINGPONG, "gfx/four.bms", 0.6f, 3},
        {UIIMAGE_PINGPONG, "gfx/four.bms", 0.9f, 0},
        {UIIMAGE_PINGPONG, "gfx/four.bms", 1.2f, 3},
        {UIIMAGE_LOOP_ONCE, "gfx/four.bms", 0.3f, 1},
        {UIIMAGE_LOOP_ONCE, "gfx/four.bms", 5.0f, 3},      // holds the last frame
        {UIIMAGE_LOOP_FOREVER_NONLINEAR, "gfx/stamped.bms", 0.05f, 3},  // s = first stamp: none matches
        {UIIMAGE_LOOP_FOREVER_NONLINEAR, "gfx/stamped.bms", 0.15f, 0},
        {UIIMAGE_LOOP_FOREVER_NONLINEAR, "gfx/stamped.bms", 0.3f, 1},
        {UIIMAGE_LOOP_FOREVER_NONLINEAR, "gfx/stamped.bms", 0.5f, 2},
        {UIIMAGE_LOOP_FOREVER_NONLINEAR, "gfx/stamped.bms", 0.75f, 2},
        {UIIMAGE_LOOP_FOREVER_NONLINEAR, "gfx/single.bms", 0.3f, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.bitmap << " t=" << c.t);
        // The bitmap is set on each case because the non-linear cases switch to other files.
        img->SetBitmap(c.bitmap);
        img->anim_mode = c.mode;
        img->anim_loop_time = 1.0f;
        img->anim_pause_time = 0.5f;
        // The clock is reset so that each Update(t) starts from 0 and t alone picks the frame.
        // Without it, time would accumulate across cases.
        img->cycle_time = 0.0f;
        img->Update(c.t);
        // For LOOP_FOREVER each of the four frames lasts 0.25 s of the 1 s loop: t = 0.6 gives 0.6
        // / 0.25 = 2.4, so frame 2.
        EXPECT_EQ(img->current_frame, c.frame);
    }
    // The non-linear loop time comes from the stamps: (7 + 1 - 0) / 10; one frame gives 0.
    img->SetBitmap("gfx/stamped.bms");
    img->anim_mode = UIIMAGE_LOOP_FOREVER_NONLINEAR;
    img->anim_loop_time = 1.0f;
    // In non-linear mode Update replaces the 1.0 set just before with the value taken from the
    // stamps.
    img->Update(0.0f);
    EXPECT_FLOAT_EQ(img->anim_loop_time, 0.8f);
    img->SetBitmap("gfx/single.bms");
    img->Update(0.1f);
    EXPECT_FLOAT_EQ(img->anim_loop_time, 0.0f);
    // A loop time of 0 keeps frame 0 in every mode; LOOP_ONCE replays from anim_key 0.
    img->SetBitmap("gfx/four.bms");
    // Mode values 0 to 2 are set as plain integers.
    for (int mode = 0; mode < 3; mode++) {
        img->anim_mode = mode;
        img->anim_loop_time = 0.0f;
        // With a 1 s loop, 0.7 s would be a middle frame. A loop time of 0 must still give frame
        // 0.
        img->Update(0.7f);
        EXPECT_EQ(img->current_frame, 0);
    }
    img->anim_mode = UIIMAGE_LOOP_ONCE;
    img->anim_loop_time = 1.0f;
    // Three seconds is past the loop and the pause, so LOOP_ONCE stays on frame 3.
    img->Update(3.0f);
    EXPECT_EQ(img->current_frame, 3);
    // Resetting anim_key through the script restarts the single run, so 0.3 s again gives frame 1,
    // as at the start.
    ASSERT_TRUE(Run(s_->ui, "SetProperty ('img:image.anim_key', 0)"));
    img->Update(0.3f);
    EXPECT_EQ(img->current_frame, 1);
}

TEST_F(Image, EachFrameOfTheSequenceIsDrawnInItsColour)
{
    // The script's PINGPONG is overridden by the member write below, and LOOP_FOREVER takes
    // effect.
    UICompImage *img = Make("Colours", "gfx/four.bms", "SetProperty ('image.anim_mode', 'PINGPONG')\n");
    ASSERT_NE(img, nullptr);
    img->anim_mode = UIIMAGE_LOOP_FOREVER;
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        img->cycle_time = 0.0f;
        // This is the middle of frame i's quarter second. For i = 2, 2.5 / 4 = 0.625 s, which lies
        // inside 0.5 to 0.75 s.
        img->Update((i + 0.5f) / 4.0f);
        ASSERT_EQ(img->current_frame, i);
        Draw();
        // This pixel lies 8 pixels inside the image placed at (100, 100), well within its 16 x 16
        // area.
        const apptest::Rgba p = apptest::Pixel(108, 108);
        EXPECT_EQ(p[0], kFrameColours[i][0]);
        EXPECT_EQ(p[1], kFrameColours[i][1]);
        EXPECT_EQ(p[2], kFrameColours[i][2]);
        // x = 120 is past 100 + 16, so it shows the black clear.
        EXPECT_EQ(apptest::Pixel(120, 108)[0], 0);   // 16 pixels wide, nothing beside
    }
    // PINGPONG at t = 0.5 asks for frame 4, which the engine draws as frame 0.
    img->anim_mode = UIIMAGE_PINGPONG;
    img->cycle_time = 0.0f;
    img->Update(0.5f);
    Draw();
    // Full red with no green is frame 0's colour.
    EXPECT_EQ(apptest::Pixel(108, 108)[0], 255);
    EXPECT_EQ(apptest::Pixel(108, 108)[1], 0);
}

TEST_F(Image, MirroredModesAndStretchOverTheScreen)
{
    UICompImage *img = Make("Mirror", "gfx/quad.png", "SetProperty ('pixel_filter', 'POINT')\n");
    ASSERT_NE(img, nullptr);
    const struct {
        const char *draw_mode;
        Rgba top_left;
    } cases[] = {
        {"NORMAL", {255, 0, 0, 255}},
        {"MIRRORED_HORIZONTAL", {0, 255, 0, 255}},
        {"MIRRORED_VERTICAL", {0, 0, 255, 255}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.draw_mode);
        ASSERT_TRUE(Run(s_->ui, std::string("SetProperty ('img:draw_mode', '") + c.draw_mode + "')"));
        Draw();
        // (103, 103) lies in the drawn image's top-left quadrant. Horizontal mirroring brings the
        // green top-right quadrant there, and vertical mirroring brings the blue bottom-left one.
        const apptest::Rgba p = apptest::Pixel(103, 103);
        EXPECT_EQ(p[0], c.top_left[0]);
        EXPECT_EQ(p[1], c.top_left[1]);
        EXPECT_EQ(p[2], c.top_left[2]);
        EXPECT_EQ(img->bitmap->hw.u0, 0.0f);   // the texture rectangle is restored
    }
    // The image goes back to normal, moves to the origin and stretches over the screen, so each
    // screen corner should show its own quadrant.
    ASSERT_TRUE(Run(s_->ui, "SetProperty ('img:draw_mode', 'NORMAL')\nSetProperty ('img:position', 0, 0)\n"
                            "SetProperty ('img:scale_type', 'STRETCH_TO_COVER_SCREEN')"));
    Draw();
    const struct {
        int x, y;
        Rgba rgba;
    } corners[] = {{20, 20, {255, 0, 0, 255}},
                   {780, 20, {0, 255, 0, 255}},
                   {20, 580, {0, 0, 255, 255}},
                   {780, 580, {255, 255, 255, 255}}};
    for (const auto &c : corners) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const apptest::Rgba p = apptest::Pixel(c.x, c.y);
        EXPECT_EQ(p[0], c.rgba[0]);
        EXPECT_EQ(p[1], c.rgba[1]);
        EXPECT_EQ(p[2], c.rgba[2]);
    }
}

TEST_F(Image, ExportTemplatesClonesAndReferences)
{
    UICompImage *img = Make("Copies", "gfx/quad.png", "SetProperty ('image.anim_loop_time', 2)\n"
                                                      "SetProperty ('image.anim_pause_time', 0.25)\n"
                                                      "SetProperty ('image.anim_mode', 'PINGPONG')\n",
                            false);
    ASSERT_NE(img, nullptr);
    const std::string out = widgettest::Export(img);
    const char *lines[] = {"SetProperty (\"image.bitmap\", \"gfx/quad.png\");\n",
                           "SetProperty (\"image.anim_loop_time\", 2);\n",
                           "SetProperty (\"image.anim_pause_time\", 0.25);\n",
                           "SetProperty (\"image.anim_mode\", \"PINGPONG\");\n"};
    // The search resumes from the last match, so the four lines must appear in this order.
    size_t at = 0;
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        const size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << out;
        at = found;
    }
    // InheritFrom takes only the bitmap; Clone also the animation values.
    UICompImage plain;
    // Inheriting keeps this component's own animation defaults: LOOP_FOREVER and a 1 s loop.
    plain.InheritFrom(img);
    EXPECT_EQ(plain.bitmap, img->bitmap);
    EXPECT_EQ(plain.anim_mode, UIIMAGE_LOOP_FOREVER);
    EXPECT_FLOAT_EQ(plain.anim_loop_time, 1.0f);
    // Clone returns a new component that the caller owns and deletes below.
    UIComp *clone = img->Clone("twin");
    UICompImage *twin = dynamic_cast<UICompImage *>(clone);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->bitmap, img->bitmap);
    EXPECT_EQ(twin->anim_mode, UIIMAGE_PINGPONG);
    EXPECT_FLOAT_EQ(twin->anim_loop_time, 2.0f);
    EXPECT_FLOAT_EQ(twin->anim_pause_time, 0.25f);
    // The clone points to the same template as its source.
    EXPECT_EQ(twin->template_comp, img->template_comp);
    delete clone;
    // Entering takes one reference on the bitmap, leaving gives it back.
    const int before = img->bitmap->refcount;
    // Entering adds one reference and popping removes it, so the count returns exactly to its
    // earlier value.
    sman.PushScreen(s_, 0);
    EXPECT_EQ(img->bitmap->refcount, before + 1);
    sman.PopScreen(s_, false);
    EXPECT_EQ(img->bitmap->refcount, before);
}

// A component gives back the references it took when it goes with its screen's UI:
// the preloaded bitmap, and one taken again while the screen was shown and left.
TEST_F(Image, TheReferencesAComponentTookGoWithIt)
{
    // Each pass builds its own screen under its own name, first only preloaded, then also shown
    // and left.
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown and left" : "preloaded only");
        UICompImage *img = Make(shown ? "HeldShown" : "Held", "gfx/quad.png");
        ASSERT_NE(img, nullptr);
        ov_bitmap_t *quad = img->bitmap;
        ASSERT_NE(quad, nullptr);
        // Before any entering, the single reference is the preload's.
        EXPECT_EQ(quad->refcount, 1);
        if (shown) {
            sman.PushScreen(s_, 0);
            sman.PopScreen(s_, false);
        }
        s_->FreeUI();
        // Freeing the UI must leave no reference behind, including after a show and leave.
        EXPECT_EQ(quad->refcount, 0);
    }
}

TEST_F(Image, EditTransformFollowsTheCursor)
{
    UICompImage *img = Make("Edit", "gfx/quad.png");
    ASSERT_NE(img, nullptr);
    // The static position is the anchor. The cursor's distance from it sets the scale and its
    // direction sets the angle.
    const vec2_t s = img->GetStaticPos();
    mpos = {s.x + 16.0f, s.y};
    img->EditUpdate(0.0f);
    EXPECT_FLOAT_EQ(img->scale, 2.0f);   // 16 / (16 / 2)
    EXPECT_NEAR(img->angle, 0.0f, 1e-6);
    // Four units straight down give 4 / 8 = 0.5 and an angle of pi / 2.
    mpos = {s.x, s.y + 4.0f};
    img->EditUpdate(0.0f);
    EXPECT_FLOAT_EQ(img->scale, 0.5f);
    EXPECT_NEAR(img->angle, 1.5707963f, 1e-5);
    // A one-pixel bitmap: halves below 1 count as 1.
    widgettest::WritePng("gfx/dot.png", 1, 1, [](int, int) { return Rgba{255, 255, 255, 255}; });
    img->SetBitmap("gfx/dot.png");
    // The dot's half width of 0.5 counts as 1, so 3 units give a scale of 3.
    mpos = {s.x + 3.0f, s.y};
    img->EditUpdate(0.0f);
    EXPECT_FLOAT_EQ(img->scale, 3.0f);
}

}  // namespace
