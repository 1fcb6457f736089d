// The ruler drawn on the headless GLES renderer: a ruler of any length draws only the
// repeat tiles that can show on the screen (one a billion units long costs a screen's
// worth of tiles a frame, laid out horizontally, vertically, rotated or centred), and
// what a ruler shows, on the screen or partly off it, is what drawing every one of its
// tiles shows.
#include "app/ui/screen-manager.h"
#include "app/ui/uiset.h"
#include "app/ui/widgets/ui-ruler.h"
#include "app/ui/widgets/ui-widget-frame.h"
#include "ovrecords.h"
#include "tests/app/ui/widget_fixture.h"

#include <gtest/gtest.h>

#include <math.h>

#include <string>

namespace {

using widgettest::Rgba;

// The end point: 8 x 12, red with a dark left column (so its mirror shows); the repeat
// tile: 10 x 12, a green ramp across (so each tile's place shows).
const int kEndW = 8, kEndH = 12, kMidW = 10, kMidH = 12;

// What the drawing calls hand the renderer for the repeat bitmap, counted.
ov_bitmap_t *g_repeat = nullptr;
int g_repeat_draws = 0;
void (*g_draw_rs)(ov_bitmap_t *, float, float, float, float) = nullptr;
void CountingDrawBitmapRS(ov_bitmap_t *b, float x, float y, float angle, float scale)
{
    if (b == g_repeat)
        g_repeat_draws++;
    g_draw_rs(b, x, y, angle, scale);
}

class RulerDraw : public comptest::CompTest {
protected:
    void SetUp() override
    {
        CompTest::SetUp();
        StartUI();
        widgettest::WritePng("gfx/r-end.png", kEndW, kEndH,
                             [](int x, int) { return x == 0 ? Rgba{60, 0, 0, 255} : Rgba{230, 40, 40, 255}; });
        widgettest::WritePng("gfx/r-mid.png", kMidW, kMidH,
                             [](int x, int) { return Rgba{0, 60 + 19 * x, 80, 255}; });
    }
    // A ruler of the script's lines after its bitmaps (absolute position, point filter).
    UICompRuler *Make(const std::string &more)
    {
        s_ = MakeScreen(("Ruler" + std::to_string(made_++)).c_str(),
                        "CreateComp ('Ruler', 'r')\nSetProperty ('position_type', 'ABSOLUTE')\n"
                        "SetProperty ('pixel_filter', 'POINT')\nSetProperty ('cache_mode', 'PRELOAD')\n"
                        "SetProperty ('ruler.endpoint_bitmap', 'gfx/r-end.png')\n"
                        "SetProperty ('ruler.repeat_bitmap', 'gfx/r-mid.png')\n" +
                            more);
        UICompRuler *r = dynamic_cast<UICompRuler *>(s_->GetComp("r"));
        EXPECT_NE(r, nullptr);
        if (r) {
            EXPECT_NE(r->repeat_bitmap, nullptr);
            EXPECT_NE(r->endpoint_bitmap, nullptr);
        }
        return r;
    }
    // One frame of the ruler on black; the repeat tiles drawn in it are counted.
    widgettest::Frame DrawCounted(UICompRuler *r)
    {
        g_repeat = r->repeat_bitmap;
        g_repeat_draws = 0;
        g_draw_rs = ov->OV_DrawBitmapRS;
        ov->OV_DrawBitmapRS = CountingDrawBitmapRS;
        Screen *s = s_;
        apptest::draw = [s](float) {
            ov->OV_ClearScreen(0, 0, 0);
            s->DrawUI();
        };
        DrawFrame();
        ov->OV_DrawBitmapRS = g_draw_rs;
        return widgettest::ReadFrame();
    }
    // The same frame drawn the long way: every tile of the ruler, each at its place as
    // the ruler lays them out (the inner ends, whole tiles from the first end on, the two
    // end points, the second mirrored), in the ruler's drawing state and rotation.
    widgettest::Frame DrawEveryTile(UICompRuler *r)
    {
        apptest::draw = [r](float) {
            ov->OV_ClearScreen(0, 0, 0);
            uiwidget::SetDrawState(r, r->GetStaticAlpha() * r->color.a);
            const vec2_t s = r->GetStaticPos();
            const bool rotated = fabsf(r->GetStaticAngle()) >= 1e-6f;
            if (rotated)
                uiwidget::PushRotationAbout(s, r->GetStaticAngle());
            float x0 = s.x, y0 = s.y, x1 = s.x + r->width, y1 = s.y + r->height;
            if (r->align & UIALIGN_HCENTER) {
                x0 -= r->width / 2.0f;
                x1 -= r->width / 2.0f;
            }
            if (r->align & UIALIGN_VCENTER) {
                y0 -= r->height / 2.0f;
                y1 -= r->height / 2.0f;
            }
            const float ds = r->dynamic_scale;
            const float e = (float)(kEndW / 2) * ds, tile = (float)kMidW * ds, half = (float)(kMidW / 2) * ds;
            const bool horizontal = r->client_width > r->client_height;
            const float across = horizontal ? y0 + r->height / 2.0f : x0 + r->width / 2.0f;
            const float a = horizontal ? x0 + e : y0 + e, b = horizontal ? x1 - e : y1 - e;
            const float turn = horizontal ? 0.0f : kHalfPi;
            const int n = (int)(fabsf(b - a) / tile);
            for (int i = 0; i < n; i++) {
                const float along = a + half + (float)i * tile;
                if (horizontal)
                    ov->OV_DrawBitmapRS(r->repeat_bitmap, along, across, turn, ds);
                else
                    ov->OV_DrawBitmapRS(r->repeat_bitmap, across, along, turn, ds);
            }
            ov_bitmap_t *end = r->endpoint_bitmap;
            const float first = a - ds * r->endpoint_offset, second = b + ds * r->endpoint_offset;
            ov->OV_DrawBitmapRS(end, horizontal ? first : across, horizontal ? across : first, turn, ds);
            const float u0 = end->hw.u0;
            end->hw.u0 = end->hw.u1;
            end->hw.u1 = u0;
            ov->OV_DrawBitmapRS(end, horizontal ? second : across, horizontal ? across : second, turn, ds);
            end->hw.u1 = end->hw.u0;
            end->hw.u0 = u0;
            if (rotated)
                ov->OV_PopTransform();
        };
        DrawFrame();
        return widgettest::ReadFrame();
    }
    Screen *s_ = nullptr;
    int made_ = 0;
};

bool Lit(const Rgba &p)
{
    return p[0] + p[1] + p[2] > 60;
}

// Rulers asked to be a billion units long (held at the longest a size may be, a hundred
// thousand): each frame draws no more tiles than lie across the 800 x 600 screen (tiles
// are 10 units apart), and the tiles reach the screen's edges.
TEST_F(RulerDraw, ABillionUnitsLongDrawsAScreensWorthOfTilesAFrame)
{
    const struct {
        const char *what, *script;
        int most;                          // repeat tiles a frame, at most
        std::vector<std::array<int, 2>> lit;  // points the tiles cover
    } cases[] = {
        {"to the right", "SetProperty ('position', 100, 300)\nSetProperty ('ruler.client_width', 1e9)\n"
                         "SetProperty ('ruler.client_height', 12)\n",
         80, {{150, 306}, {790, 306}}},
        {"centred, both ways", "SetProperty ('position', 400, 300)\nSetProperty ('align', 'HCENTER')\n"
                               "SetProperty ('ruler.client_width', 1e9)\nSetProperty ('ruler.client_height', 12)\n",
         90, {{5, 306}, {400, 306}, {795, 306}}},
        {"downwards", "SetProperty ('position', 400, 50)\nSetProperty ('ruler.client_width', 12)\n"
                      "SetProperty ('ruler.client_height', 1e9)\n",
         65, {{406, 100}, {406, 595}}},
        {"turned by 30 degrees", "SetProperty ('position', 100, 100)\nSetProperty ('angle', 0.5235988)\n"
                                 "SetProperty ('ruler.client_width', 1e9)\nSetProperty ('ruler.client_height', 12)\n",
         100, {{197, 163}, {599, 395}}},
        {"far off the screen", "SetProperty ('position', 1e9, 300)\nSetProperty ('ruler.client_width', 1e9)\n"
                               "SetProperty ('ruler.client_height', 12)\n",
         0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        UICompRuler *r = Make(c.script);
        ASSERT_NE(r, nullptr);
        ASSERT_GE(r->width + r->height, 1e5f) << "a ruler as long as its property holds";
        const widgettest::Frame f = DrawCounted(r);
        EXPECT_LE(g_repeat_draws, c.most);
        if (c.most > 0) {
            EXPECT_GE(g_repeat_draws, c.most / 2) << "the screen's tiles are drawn";
        }
        for (const auto &p : c.lit) {
            EXPECT_TRUE(Lit(f.At(p[0], p[1]))) << p[0] << "," << p[1];
        }
    }
}

// Rulers of an ordinary size show what every tile drawn shows, pixel for pixel: wholly
// on the screen, over its left edge turned by 20 degrees, centred over its bottom edge
// upright, and scaled over the right edge with its end points set apart.
TEST_F(RulerDraw, WhatARulerShowsIsWhatAllItsTilesShow)
{
    const struct {
        const char *what, *script;
        bool whole;   // wholly on the screen: every tile drawn
    } cases[] = {
        {"on the screen", "SetProperty ('position', 100, 200)\nSetProperty ('ruler.client_width', 300)\n"
                          "SetProperty ('ruler.client_height', 12)\n",
         true},
        {"turned over the left edge", "SetProperty ('position', -150, 400)\nSetProperty ('angle', 0.3490659)\n"
                                      "SetProperty ('ruler.client_width', 500)\nSetProperty ('ruler.client_height', 12)\n",
         false},
        {"upright over the bottom", "SetProperty ('position', 600, 550)\nSetProperty ('align', 'VCENTER')\n"
                                    "SetProperty ('ruler.client_width', 12)\nSetProperty ('ruler.client_height', 400)\n",
         false},
        {"scaled over the right edge", "SetProperty ('position', 600, 100)\nSetProperty ('scale', 2)\n"
                                       "SetProperty ('ruler.endpoint_offset', 3)\n"
                                       "SetProperty ('ruler.client_width', 200)\nSetProperty ('ruler.client_height', 12)\n",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        UICompRuler *r = Make(c.script);
        ASSERT_NE(r, nullptr);
        const widgettest::Frame shown = DrawCounted(r);
        const int drawn = g_repeat_draws;
        const widgettest::Frame every = DrawEveryTile(r);
        ASSERT_EQ(shown.w, every.w);
        ASSERT_EQ(shown.h, every.h);
        int lit = 0, differ = 0;
        for (int y = 0; y < shown.h; y++)
            for (int x = 0; x < shown.w; x++) {
                const Rgba a = shown.At(x, y), b = every.At(x, y);
                lit += Lit(b) ? 1 : 0;
                differ += a[0] != b[0] || a[1] != b[1] || a[2] != b[2] ? 1 : 0;
            }
        EXPECT_EQ(differ, 0) << "pixels that differ";
        EXPECT_GT(lit, 1000) << "the ruler shows";
        if (c.whole) {
            EXPECT_EQ(drawn, (int)((r->width - (float)(kEndW / 2) * 2.0f) / (float)kMidW)) << "every tile";
        } else {
            EXPECT_GT(drawn, 0);
        }
    }
}

}  // namespace
