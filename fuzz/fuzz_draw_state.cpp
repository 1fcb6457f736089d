// Fuzzes the drawing state that a script's draw function and the application can set,
// and the drawing done with it, through the engine's interface calls on the real OpenGL
// ES renderer (the headless window), one engine frame per input: the scissor rectangle,
// transforms pushed and popped (translation, rotation, scale, any matrix), the blend mode
// and pixel filter, clears of the screen and of depth, the depth range and default depth,
// the generic render states, the render target, colour and alpha, the text transform, box
// width and alignment; and rectangles, lines, bitmaps (whole, turned and scaled, in part,
// along a line) and text (drawn and measured in one of the fonts made here: LATIN-1 and
// UTF-8, at their own size and at sizes the data manifest makes tiny or huge; markup
// included) drawn with it. The program is laid out for a reference size other than the
// display's, so every rectangle is autoscaled on its way, as the game's are.
//
// Input: a list of operations (draw_state_ops.h), at most kMaxOps of them, carried out in
// order inside the frame's draw. The frame ends with the state put back as it was (the
// screen as the target, no scissor, the input's transforms popped, default depth, render
// states, blend, filter, colour and text state), so that every input starts alike.
#include "core/data/dataman.h"
#include "core/ov_state.h"
#include "fuzz/draw_state_ops.h"
#include "fuzz/fuzz_env.h"
#include "fuzz/patterns.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "gfx/transform.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

using namespace drawops;

// More operations than this in one input are left out: each may draw over the whole
// screen on the software rasteriser.
const int kMaxOps = 256;

// The fonts by name: the manifest's height "h" (0: none) scales a font of height 9.
struct FontChoice {
    const char *name;
    int encoding;
    const char *manifest_height;
};
const FontChoice kFonts[] = {
    {"fonts/latin.mft", OV_FONT_LATIN1, nullptr},
    {"fonts/latin-tiny.mft", OV_FONT_LATIN1, "2"},
    {"fonts/latin-huge.mft", OV_FONT_LATIN1, "32767"},
    {"fonts/utf8.mft", OV_FONT_UTF8, nullptr},
    {"fonts/utf8-tiny.mft", OV_FONT_UTF8, "2"},
};
const int kFontCount = (int)(sizeof kFonts / sizeof kFonts[0]);
ov_font_t *s_fonts[kFontCount];

// The bitmaps drawn: a small image, and the render target (drawn while bound, too).
const int kBitmapCount = 2;
ov_bitmap_t *s_bitmaps[kBitmapCount];

// The current input, read by the frame's draw.
const uint8_t *s_data = nullptr;
size_t s_size = 0;

// The input's bytes, taken in order; a value past the end leaves the reader spent.
class Reader {
public:
    Reader(const uint8_t *data, size_t size) : p_(data), end_(data + size) {}
    bool Spent() const { return spent_; }
    bool AtEnd() const { return p_ >= end_; }
    uint8_t Byte()
    {
        uint8_t v = 0;
        Take(&v, 1);
        return v;
    }
    int32_t Int()
    {
        int32_t v = 0;
        Take(&v, sizeof v);
        return v;
    }
    float Float()
    {
        float v = 0;
        Take(&v, sizeof v);
        return v;
    }
    std::string Text()
    {
        const uint8_t *nul = (const uint8_t *)memchr(p_, 0, (size_t)(end_ - p_));
        std::string text((const char *)p_, (size_t)((nul ? nul : end_) - p_));
        p_ = nul ? nul + 1 : end_;
        return text;
    }

private:
    void Take(void *out, size_t n)
    {
        if ((size_t)(end_ - p_) < n) {
            spent_ = true;
            p_ = end_;
            return;
        }
        memcpy(out, p_, n);
        p_ += n;
    }
    const uint8_t *p_, *end_;
    bool spent_ = false;
};

// One operation's arguments, read ahead of carrying it out (so that one cut short by the
// input's end is left out whole).
struct Args {
    int32_t i[4];
    float f[16];
    uint8_t b[2];
    std::string s;
    int ni = 0, nf = 0, nb = 0;
};

bool ReadArgs(Reader &in, Kind kind, Args *a)
{
    for (const char *c = kArgs[kind]; *c; c++) {
        if (*c == 'i')
            a->i[a->ni++] = in.Int();
        else if (*c == 'f')
            a->f[a->nf++] = in.Float();
        else if (*c == 'b')
            a->b[a->nb++] = in.Byte();
        else
            a->s = in.Text();
    }
    return !in.Spent();
}

// What the frame changed that outlives it, put back at its end.
struct Saved {
    int transform_top;
    int blend_mode;
    int pixel_filter;
};

// A render state within the values the enumeration can hold (0 to 15): a caller cannot
// make another without undefined behaviour of its own.
ov_render_state_e State(int32_t v)
{
    return (ov_render_state_e)(v & 15);
}

void Carry(Kind kind, const Args &a, int *pushed)
{
    const float *f = a.f;
    ov_bitmap_t *bitmap = s_bitmaps[a.b[0] % kBitmapCount];
    ov_font_t *font = s_fonts[a.b[0] % kFontCount];
    switch (kind) {
    case SCISSOR:
        ov->OV_SetScissorRect(a.i[0], a.i[1], a.i[2], a.i[3]);
        break;
    case NO_SCISSOR:
        ov->OV_DisableScissorRect();
        break;
    case PUSH_TRANSLATION:
    case PUSH_ROTATION:
    case PUSH_SCALE:
    case PUSH_MATRIX: {
        nTransform t = kind == PUSH_TRANSLATION ? OVI_Translation(f[0], f[1], f[2])
                       : kind == PUSH_ROTATION  ? OVI_RotationZ(f[0])
                       : kind == PUSH_SCALE     ? OVI_Scaling(f[0], f[1], 1)
                                                : OVI_Identity();
        if (kind == PUSH_MATRIX)
            memcpy(t.m, f, sizeof t.m);
        // A full stack drops a push (and then the render target's own push of the
        // identity, whose pop on the way back would take one of the frame's): the input
        // leaves room for it.
        if (ov_state.transform_top < OV_TRANSFORM_DEPTH - 2) {
            ov->OV_PushTransform(&t);
            (*pushed)++;
        }
        break;
    }
    case POP_TRANSFORM:
        if (*pushed > 0) {
            ov->OV_PopTransform();
            (*pushed)--;
        }
        break;
    case BLEND:
        ov->OV_SetBlend(a.i[0]);
        break;
    case PIXEL_FILTER:
        ov->OV_SetPixelFilter(a.i[0]);
        break;
    case CLEAR_SCREEN:
        ov->OV_ClearScreen(f[0], f[1], f[2]);
        break;
    case CLEAR_DEPTH:
        ov->OV_ClearDepth(f[0]);
        break;
    case DEPTH_RANGE:
        ov->OV_SetDepthRange(f[0], f[1], f[2]);
        break;
    case DEPTH_DEFAULT:
        ov->OV_SetDepthDefault(f[0]);
        break;
    case RENDER_STATE_B:
        ov->OV_SetRenderStateb(State(a.i[0]), a.b[0] & 1);
        break;
    case RENDER_STATE_F:
        ov->OV_SetRenderStatef(State(a.i[0]), f[0]);
        break;
    case RENDER_STATE_I:
        ov->OV_SetRenderStatei(State(a.i[0]), a.i[1]);
        break;
    case RENDER_TARGET:
        ov->OV_SetRenderTarget(a.b[0] & 1 ? s_bitmaps[1] : nullptr);
        break;
    case COLOR:
        ov->OV_SetColor(f[0], f[1], f[2]);
        break;
    case ALPHA:
        ov->OV_SetAlpha(f[0]);
        break;
    case TEXT_TRANSFORM:
        ov->OV_SetTextTransform(f[0], f[1], f[2]);
        break;
    case TEXTBOX_WIDTH:
        ov->OV_SetTextboxWidth(a.i[0]);
        break;
    case TEXT_ALIGN:
        ov->OV_SetTextAlign(a.i[0]);
        break;
    case RECT:
        ov->OV_DrawRect(f[0], f[1], f[2], f[3]);
        break;
    case LINE:
        ov->OV_DrawLine(f[0], f[1], f[2], f[3]);
        break;
    case BITMAP:
        ov->OV_DrawBitmap(bitmap, f[0], f[1]);
        break;
    case BITMAP_RS:
        ov->OV_DrawBitmapRS(bitmap, f[0], f[1], f[2], f[3]);
        break;
    case SUB_BITMAP:
        ov->OV_DrawSubBitmap(bitmap, f[0], f[1], f[2], f[3], f[4], f[5]);
        break;
    case BITMAP_LINE: {
        vec2_t from = {f[0], f[1]}, to = {f[2], f[3]};
        color_t c0 = {f[6], f[7], f[8], f[9]}, c1 = {f[10], f[11], f[12], f[13]};
        ov->OV_DrawBitmapLine(bitmap, &from, &to, f[4], f[5], &c0, &c1);
        break;
    }
    case TEXT:
        ov->OV_DrawTextf(font, f[0], f[1], "%s", a.s.c_str());
        break;
    case MEASURE_TEXT: {
        float w = 0, h = 0;
        ov->OV_GetTextSizef(font, &w, &h, "%s", a.s.c_str());
        ov->OV_GetTextWidthf(font, "%s", a.s.c_str());
        ov->OV_GetTextHeightf(font, "%s", a.s.c_str());
        break;
    }
    case KIND_COUNT:
        break;
    }
}

void Restore(const Saved &saved, int pushed)
{
    ov->OV_SetRenderTarget(nullptr);
    ov->OV_DisableScissorRect();
    for (; pushed > 0; pushed--)
        ov->OV_PopTransform();
    if (ov_state.transform_top != saved.transform_top) {
        fprintf(stderr, "fuzz_draw_state: the transform stack was left at %d, not %d\n", ov_state.transform_top,
                saved.transform_top);
        __builtin_trap();
    }
    ov->OV_SetDepthRange(0.1f, 0.5f, 200.0f);
    ov->OV_SetDepthDefault(0.5f);
    ov->OV_SetRenderStateb(OV_RS_DEPTH_TEST, false);
    ov->OV_SetRenderStateb(OV_RS_DEPTH_WRITE, false);
    ov->OV_SetRenderStatei(OV_RS_CULL_MODE, 0);
    ov->OV_SetBlend(saved.blend_mode);
    ov->OV_SetPixelFilter(saved.pixel_filter);
    ov->OV_SetTextTransform(1, 1, 0);
    ov->OV_SetTextboxWidth(0);
    ov->OV_SetTextAlign(0);
    ov->OV_SetColor(1, 1, 1);
    ov->OV_SetAlpha(1);
}

void Draw()
{
    if (!s_data)
        return;
    const Saved saved = {ov_state.transform_top, ov_state.blend_mode, ov_state.pixel_filter};
    int pushed = 0;
    Reader in(s_data, s_size);
    for (int n = 0; n < kMaxOps && !in.AtEnd(); n++) {
        const Kind kind = (Kind)(in.Byte() % KIND_COUNT);
        Args args;
        if (!ReadArgs(in, kind, &args))
            break;
        Carry(kind, args, &pushed);
    }
    Restore(saved, pushed);
}

// A font of the pattern under `name`.
bool WriteFont(const char *name, int encoding)
{
    ov_font_t f = PatternFont(encoding);
    bool ok = OV_SaveFont(&f, ("res://" + std::string(name)).c_str()) == 1;
    OVI_FreeFontGlyphs(&f);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The software renderer draws on the fuzzing thread (as in the tests): the bounded
    // run gives each program one core.
    setenv("LP_NUM_THREADS", "0", 0);
    // A 256 x 160 display for a program laid out at 320 x 240: scaled by 0.8 and 0.667.
    fuzzenv::StartDrawing(256, 160, Draw, 320, 240);
    ov->OV_CreateDirectory("res://fonts");
    ov_bitmap_t icon = PatternBitmap(12, 10, PATTERN_BLOCKS);
    bool ok = OVI_WritePNG(&icon, fuzzenv::ResPath("icon.png").c_str());
    free(icon.pixels);
    OV_DMDatabase *sizes = ov_dman.CreateDatabase("fuzz-font-sizes.xml");
    for (const FontChoice &c : kFonts) {
        ok = ok && WriteFont(c.name, c.encoding);
        if (c.manifest_height)
            sizes->SetValue("FONTS", c.name, "h", c.manifest_height);
    }
    if (!ok || !ov_dman.AddManifestDatabase(sizes)) {
        fprintf(stderr, "fuzz_draw_state: cannot write the fonts\n");
        exit(1);
    }
    for (int i = 0; i < kFontCount; i++)
        s_fonts[i] = ov->OV_LoadFont(kFonts[i].name);
    s_bitmaps[0] = ov->OV_LoadBitmap("icon.png", OV_CACHE_GPU);
    s_bitmaps[1] = ov->OV_CreateBitmap("fuzz-target", 64, 48, 1);
    if (!s_bitmaps[0] || !s_bitmaps[1]) {
        fprintf(stderr, "fuzz_draw_state: cannot make the bitmaps\n");
        exit(1);
    }
    // The glyphs reach the GPU in the frames' resource steps.
    for (int i = 0; i < 3; i++)
        fuzzenv::Frame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzenv::BeginInput();
    s_data = data;
    s_size = size;
    fuzzenv::Frame();
    s_data = nullptr;
    return 0;
}
