// Numbers a script hands the drawing calls, held where the calls take them: colour and
// alpha components above 1 (up to 1e9), below 0 or not a number draw as full, none and
// none, read back from the real OpenGL ES renderer headless; a text scale of 0 or a tiny
// one makes the text box wrap nothing, and text drawn afterwards is whole. In sanitizer
// builds a conversion out of range ends this program (tests/support/sanitizer_halt.cpp),
// so these tests fail there on an undefined conversion even where the normal build's
// result happens to be the held one.
#include "tests/gfx/gfx_fixture.h"
#include "tests/gfx/test_font_util.h"

#include "core/services.h"
#include "gfx/bitmap.h"
#include "gfx/draw.h"
#include "gfx/rendimp-gles.h"

#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

using namespace gfxtest;
using namespace fonttest;

namespace {

const Rgba kBlack = {0, 0, 0, 255};
const Rgba kWhite = {255, 255, 255, 255};
const Rgba kBlue = {0, 0, 255, 255};

// A 4 x 4 opaque white bitmap, "white4".
bool WhiteLoader(ov_bitmap_t *b)
{
    if (strcmp(b->name, "white4") != 0)
        return false;
    b->width = b->height = b->src_width = b->src_height = 4;
    b->pixels = (uint8_t *)malloc(4 * 4 * 4);
    memset(b->pixels, 255, 4 * 4 * 4);
    b->flags |= OV_BITMAP_ALPHA;
    return true;
}

struct ComponentCase {
    const char *name;
    float value;
    int byte;  // what the component reads back as
};

const ComponentCase kComponents[] = {
    {"1.5", 1.5f, 255}, {"1e9", 1e9f, 255}, {"inf", INFINITY, 255}, {"-1", -1.0f, 0},
    {"-1e9", -1e9f, 0},  {"nan", NAN, 0},     {"0.5", 0.5f, 127},    {"1", 1.0f, 255},
};
const int kComponentCount = (int)(sizeof kComponents / sizeof kComponents[0]);

class HeldNumbers : public GfxTest {
protected:
    // The engine up without sound (these tests read pixels only).
    void Up()
    {
        if (!started_)
            PreInit();
        ov_prog->parms.no_sound = 1;
        Start();
    }
    // Draws through the test application's hook on a blue screen, one frame.
    void Frame(std::function<void()> draw)
    {
        app.draw = [draw](float) {
            ov->OV_ClearScreen(0, 0, 1);
            ov->OV_SetPixelFilter(0);
            draw();
        };
        Up();
        OVI_Frame(16);
    }
    // One frame of a 20 x 20 square per component case, in a row 40 apart from 10, 10,
    // each drawn after set has been given the case's value.
    void DrawSquares(std::function<void(float)> set)
    {
        Frame([set] {
            for (int i = 0; i < kComponentCount; i++) {
                set(kComponents[i].value);
                ov->OV_DrawRect((float)(10 + 40 * i), 10, 20, 20);
            }
        });
    }
    // What the case's square shows at its middle.
    Rgba SquarePixel(int i) { return Pixel(20 + 40 * i, 20); }
};

TEST_F(HeldNumbers, ColourComponentsAreHeldInZeroToOne)
{
    DrawSquares([](float value) {
        ov->OV_SetAlpha(1);
        ov->OV_SetColor(value, value, value);
    });
    for (int i = 0; i < kComponentCount; i++) {
        SCOPED_TRACE(kComponents[i].name);
        Rgba p = SquarePixel(i);
        EXPECT_NEAR(p[0], kComponents[i].byte, 1);
        EXPECT_NEAR(p[1], kComponents[i].byte, 1);
        EXPECT_NEAR(p[2], kComponents[i].byte, 1);
    }
}

TEST_F(HeldNumbers, AlphaIsHeldInZeroToOne)
{
    DrawSquares([](float value) {
        ov->OV_SetColor(1, 1, 1);
        ov->OV_SetAlpha(value);
    });
    for (int i = 0; i < kComponentCount; i++) {
        SCOPED_TRACE(kComponents[i].name);
        // White over blue at the held alpha: red and green are the alpha's byte.
        Rgba p = SquarePixel(i);
        EXPECT_NEAR(p[0], kComponents[i].byte, 1);
        EXPECT_EQ(p[2], 255);
    }
}

TEST_F(HeldNumbers, BandColoursAreHeldInZeroToOne)
{
    OVI_SetBitmapFileLoader(WhiteLoader);
    Up();
    ov_bitmap_t *white = ov->OV_LoadBitmap("white4", OV_CACHE_GPU);
    ASSERT_NE(white, nullptr);
    ASSERT_TRUE(white->hw.uploaded);
    Frame([&] {
        vec2_t a = {10, 50}, z = {200, 50};
        color_t bright = {1.5f, 1e9f, INFINITY, 1e9f};
        color_t none = {-1.0f, NAN, -1e9f, 1.0f};
        ov->OV_DrawBitmapLine(white, &a, &z, 20, 20, &bright, &bright);
        vec2_t c = {10, 100}, d = {200, 100};
        ov->OV_DrawBitmapLine(white, &c, &d, 20, 20, &none, &none);
    });
    EXPECT_EQ(Pixel(100, 50), kWhite);
    EXPECT_EQ(Pixel(100, 100), kBlack);
    EXPECT_EQ(Pixel(100, 150), kBlue);
    OVI_SetBitmapFileLoader(nullptr);
}

// The engine's own setter (the table's default before a renderer installs its own)
// keeps the held values, which later drawing reads.
TEST_F(HeldNumbers, DefaultSetterKeepsTheHeldComponents)
{
    PreInit();
    OV_SetColor(1e9f, NAN, -3.0f);
    EXPECT_EQ(ov_state.color_r, 1.0f);
    EXPECT_EQ(ov_state.color_g, 0.0f);
    EXPECT_EQ(ov_state.color_b, 0.0f);
    EXPECT_EQ(ov_state.packed_color[0], 0);    // blue
    EXPECT_EQ(ov_state.packed_color[1], 0);    // green
    EXPECT_EQ(ov_state.packed_color[2], 255);  // red
    EXPECT_EQ(OVI_ColorByte(1.5f), 255);
    EXPECT_EQ(OVI_ColorByte(NAN), 0);
}

// A script's scissor rectangle as large as an int goes, scaled up by autoscaling: held
// as ints, it lets the whole picture through.
TEST_F(HeldNumbers, HugeScissorRectangleIsHeldWhenScaled)
{
    PreInit(1280, 720);
    ov_prog->parms.no_sound = 1;
    ov_state.autoscale = 1;
    ov_prog->parms.reference_width = 1024;
    ov_prog->parms.reference_height = 600;
    app.draw = [](float) {
        ov->OV_ClearScreen(0, 0, 1);
        ov->OV_SetScissorRect(0, 0, INT_MAX, INT_MAX);
        ov->OV_SetColor(1, 1, 1);
        ov->OV_DrawRect(0, 0, 1024, 600);
        ov->OV_DisableScissorRect();
    };
    ASSERT_TRUE(OVI_Init());
    ASSERT_FLOAT_EQ(ov_state.autoscale_scale_x, 1.25f);
    OVI_Frame(16);
    EXPECT_EQ(Pixel(10, 10), kWhite);
    EXPECT_EQ(Pixel(1270, 710), kWhite);
}

// Scissor rectangles whose edges lie past the int range (a script's draw function may
// give any ints; the far edge of one is its start plus its size, and GL counts rows from
// the bottom): clipped to the surface, each lets through what of it lies on the screen
// and nothing else. The probes are read after a frame that fills the screen in white
// through the case's rectangle on blue.
struct ScissorCase {
    const char *name;
    int x, y, w, h;
    int x0, y0, x1, y1;  // what shows white, in device pixels (x1 exclusive); none when x0 == x1
};
const ScissorCase kScissorCases[] = {
    {"below the screen, its far edge past the range", 0, 2000000000, 100, 2000000000, 0, 0, 0, 0},
    {"right of the screen, its far edge past the range", 2000000000, 0, 2000000000, 100, 0, 0, 0, 0},
    {"sizes below 0 past the range", -2000000000, -2000000000, -2000000000, -2000000000, 0, 0, 0, 0},
    {"across the width from far left", -2000000000, 100, INT_MAX, 50, 0, 100, 1024, 150},
    {"down the height from far above", 100, -2000000000, 50, INT_MAX, 100, 0, 150, 600},
    {"ending just left of the screen", INT_MIN, 10, INT_MAX, 10, 0, 0, 0, 0},
    {"the far corner to the int limit", 1000, 580, INT_MAX, INT_MAX, 1000, 580, 1024, 600},
    {"an ordinary one", 10, 20, 30, 40, 10, 20, 40, 60},
};
const int kProbes[][2] = {{5, 5},     {1018, 5},  {5, 594},  {1018, 594}, {512, 125},
                          {125, 300}, {1010, 590}, {20, 30}, {45, 30},    {512, 300}};

// One frame per case through the application's draw hook: white over the whole program
// through the case's rectangle, on blue.
class HeldScissors : public HeldNumbers {
protected:
    void SetUp() override
    {
        HeldNumbers::SetUp();
        app.draw = [this](float) {
            ov->OV_ClearScreen(0, 0, 1);
            ov->OV_SetScissorRect(case_->x, case_->y, case_->w, case_->h);
            ov->OV_SetColor(1, 1, 1);
            ov->OV_DrawRect(0, 0, (float)ov_prog->parms.width, (float)ov_prog->parms.height);
            ov->OV_DisableScissorRect();
        };
    }
    const ScissorCase *case_ = &kScissorCases[0];
};

TEST_F(HeldScissors, PastTheIntRangeTheyAreClippedToTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(Up());
    for (const ScissorCase &c : kScissorCases) {
        SCOPED_TRACE(c.name);
        case_ = &c;
        OVI_Frame(16);
        for (const auto &probe : kProbes) {
            const int x = probe[0], y = probe[1];
            const bool lit = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
            EXPECT_EQ(Pixel(x, y), lit ? kWhite : kBlue) << "at " << x << ", " << y;
        }
    }
}

// The first three while a render target is bound: clipped to the target's texture, they
// leave the target as it was cleared.
TEST_F(HeldScissors, PastTheIntRangeTheyAreClippedToARenderTarget)
{
    ASSERT_NO_FATAL_FAILURE(Up());
    ov_bitmap_t *target = ov->OV_CreateBitmap("scissored-target", 64, 32, 1);
    ASSERT_NE(target, nullptr);
    app.draw = [&](float) {
        ov->OV_ClearScreen(0, 0, 1);
        ASSERT_EQ(ov->OV_SetRenderTarget(target), 1);
        ov->OV_ClearScreen(0, 0, 0);
        ov->OV_SetScissorRect(case_->x, case_->y, case_->w, case_->h);
        ov->OV_SetColor(1, 1, 1);
        ov->OV_DrawRect(0, 0, 64, 32);
        ov->OV_DisableScissorRect();
        ASSERT_EQ(ov->OV_SetRenderTarget(nullptr), 1);
        ov->OV_DrawBitmap(target, 200, 100);
    };
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(kScissorCases[i].name);
        case_ = &kScissorCases[i];
        OVI_Frame(16);
        EXPECT_EQ(Pixel(202, 102), kBlack);
        EXPECT_EQ(Pixel(232, 116), kBlack);
        EXPECT_EQ(Pixel(261, 129), kBlack);
        EXPECT_EQ(Pixel(150, 50), kBlue);
    }
    ov->OV_ReleaseBitmap(target);
}

// A wide program on a portrait screen turns its rectangles with the picture (the turn
// adds a rectangle's sides): past the range, the first three draw nothing there either.
TEST_F(HeldScissors, PastTheIntRangeTheyDrawNothingOnAPortraitScreen)
{
    PreInit(600, 1024);
    ASSERT_NO_FATAL_FAILURE(Up());
    ASSERT_GT(ov_prog->parms.width, ov_prog->parms.height);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(kScissorCases[i].name);
        case_ = &kScissorCases[i];
        OVI_Frame(16);
        for (int y = 8; y < 1024; y += 100)
            for (int x = 8; x < 600; x += 100)
                EXPECT_EQ(Pixel(x, y), kBlue) << "at " << x << ", " << y;
    }
}

// Render targets of any size a script may ask for: one no texture can hold (a side past
// the driver's longest, or below 0) is refused with a word, not handed to the driver, and
// a target of an ordinary size is made and drawn into afterwards.
TEST_F(HeldNumbers, RenderTargetsNoTextureCanHoldAreRefused)
{
    ASSERT_NO_FATAL_FAILURE(Up());
    const int side = gl_caps.max_texture_size;
    ASSERT_GE(side, 64);
    const struct {
        const char *name;
        int w, h;
    } kCases[] = {
        {"target-2e9", 2000000000, 2000000000}, {"target-int-max", INT_MAX, INT_MAX},
        {"target-wide", side + 1, 16},          {"target-tall", 16, side + 1},
        {"target-negative", -5, 7},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        ov_bitmap_t *b = ov->OV_CreateBitmap(c.name, c.w, c.h, 1);
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->hw.uploaded);
        EXPECT_EQ(ov->OV_SetRenderTarget(b), 0);
        char said[160];
        snprintf(said, sizeof said, "Render target '%s' of %dx%d does not fit a texture (%d a side at most).", c.name,
                 c.w, c.h, side);
        EXPECT_TRUE(Logged(said)) << said;
    }
    ov_bitmap_t *target = ov->OV_CreateBitmap("target-ordinary", 64, 32, 1);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->hw.uploaded);
    Frame([target] {
        ASSERT_EQ(ov->OV_SetRenderTarget(target), 1);
        ov->OV_ClearScreen(1, 1, 1);
        ASSERT_EQ(ov->OV_SetRenderTarget(nullptr), 1);
        ov->OV_DrawBitmap(target, 300, 200);
    });
    EXPECT_EQ(Pixel(330, 215), kWhite);
    EXPECT_EQ(Pixel(290, 215), kBlue);
}

// A bitmap whose pixels came without their size is uploaded at its drawn size, which the
// data manifest may have made as large as an int goes: refused, not turned into a texture
// size past the int range.
bool SizelessLoader(ov_bitmap_t *b)
{
    if (strcmp(b->name, "sizeless") != 0)
        return false;
    b->width = b->height = INT_MAX;
    b->src_width = b->src_height = 0;
    b->pixels = (uint8_t *)malloc(4 * 4 * 4);
    memset(b->pixels, 255, 4 * 4 * 4);
    return true;
}

TEST_F(HeldNumbers, BitmapsNoTextureCanHoldAreNotUploaded)
{
    OVI_SetBitmapFileLoader(SizelessLoader);
    ASSERT_NO_FATAL_FAILURE(Up());
    ov_bitmap_t *b = ov->OV_LoadBitmap("sizeless", OV_CACHE_GPU | OV_CACHE_PIXELS);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->hw.uploaded);
    char said[160];
    snprintf(said, sizeof said, "Bitmap 'sizeless' of %dx%d does not fit a texture (%d a side at most).", INT_MAX,
             INT_MAX, gl_caps.max_texture_size);
    EXPECT_TRUE(Logged(said)) << said;
    OVI_SetBitmapFileLoader(nullptr);
}

// Blank bitmaps of any size a script may ask for: pixels are made only for a size an image
// may have; another (a side below 0, which once wrapped the byte count to a small or
// a huge one, or past the longest side) gets none, with a word, and refreshing and drawing
// it afterwards draws nothing and reads nothing.
TEST_F(HeldNumbers, BlankBitmapsOfSizesNoImageMayHaveGetNoPixels)
{
    ASSERT_NO_FATAL_FAILURE(Up());
    const struct {
        const char *name;
        int w, h;
        bool pixels;
    } kCases[] = {
        {"blank-ordinary", 8, 4, true},         {"blank-empty", 0, 0, true},
        {"blank-longest", 8192, 1, true},       {"blank-both-negative", -5, -5, false},
        {"blank-negative", -5, 7, false},       {"blank-wide", 8193, 1, false},
        {"blank-1e5", 100000, 100000, false},   {"blank-int-max", INT_MAX, INT_MAX, false},
        {"blank-int-min", INT_MIN, INT_MIN, false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        ov_bitmap_t *b = ov->OV_CreateBitmap(c.name, c.w, c.h, 0);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->pixels != nullptr, c.pixels);
        char said[160];
        snprintf(said, sizeof said, "Bitmap '%s' of %dx%d gets no pixels: a side is below 0 or past 8192.", c.name,
                 c.w, c.h);
        EXPECT_EQ(Logged(said), !c.pixels) << said;
        if (b->pixels && c.w > 0 && c.h > 0)
            memset(b->pixels, 255, (size_t)c.w * c.h * 4);
        ov->OV_RefreshBitmap(b);
        Frame([b] { ov->OV_DrawBitmap(b, 300, 200); });
        EXPECT_EQ(Pixel(150, 50), kBlue);
        if (c.pixels && c.w > 1 && c.h > 1) {
            EXPECT_EQ(Pixel(301, 201), kWhite);
        }
        ov->OV_ReleaseBitmap(b);
    }
}

// Text of the blocks font (test_font_util.h): 'A' 4 x 6 white, advance 6, and the space,
// advance 4.
class HeldTextScales : public HeldNumbers {
protected:
    void Run(std::function<void(ov_font_t *)> draw)
    {
        Up();
        WriteBlocksFont();
        Frame([this, draw] {
            if (!font_)
                font_ = ov->OV_LoadFont("fonts/blocks.mft");
            ov->OV_SetColor(1, 1, 1);
            ov->OV_SetAlpha(1);
            draw(font_);
        });
    }
    ov_font_t *font_ = nullptr;
};

TEST_F(HeldTextScales, ScaleZeroOrTinyWrapsNothing)
{
    struct Case {
        const char *name;
        int box;
        float scale;
        float widest;  // of "AA AA": 12 on two lines, 28 on one
    };
    const Case kCases[] = {
        {"scale 1 wraps at 20", 20, 1.0f, 12},
        {"scale 0, box 20 (infinite)", 20, 0.0f, 28},
        {"scale 0, box 0 (not a number)", 0, 0.0f, 28},
        {"scale 1e-9, box 500 (5e11)", 500, 1e-9f, 28},
        {"scale 1e-30, box 500 (infinite in float)", 500, 1e-30f, 28},
        {"scale -1e-9, box 500", 500, -1e-9f, 28},
    };
    float widest[6] = {};
    Run([&](ov_font_t *font) {
        for (int i = 0; i < 6; i++) {
            ov->OV_SetTextboxWidth(kCases[i].box);
            ov->OV_SetTextTransform(kCases[i].scale, kCases[i].scale, 0);
            widest[i] = ov->OV_DrawTextf(font, 100, 300, "AA AA");
        }
        // Later text, at its own scale, is drawn whole.
        ov->OV_SetTextboxWidth(0);
        ov->OV_SetTextTransform(1, 1, 0);
        ov->OV_DrawTextf(font, 100, 50, "A");
    });
    for (int i = 0; i < 6; i++) {
        SCOPED_TRACE(kCases[i].name);
        EXPECT_EQ(widest[i], kCases[i].widest);
    }
    EXPECT_EQ(Pixel(100, 52), kWhite);
    EXPECT_EQ(Pixel(103, 57), kWhite);
    EXPECT_EQ(Pixel(104, 52), kBlue);
}

TEST_F(HeldTextScales, MeasuringAtScaleZeroGivesNoSize)
{
    float w = -1, h = -1;
    Run([&](ov_font_t *font) {
        ov->OV_SetTextboxWidth(0);
        ov->OV_SetTextTransform(0, 0, 0);
        ov->OV_GetTextSizef(font, &w, &h, "AA AA");
    });
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 0.0f);
}

}  // namespace
