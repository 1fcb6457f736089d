// Fuzzes the text and colour state and the text drawn and measured with it, through the
// engine's interface calls on the real OpenGL ES renderer (the headless window): the
// input sets the text transform (scales and angle), the text box width, the alignment,
// the colour and alpha, picks one of the fonts made here (LATIN-1 and UTF-8, at their own
// size and at sizes the data manifest makes tiny or huge) and gives the text, markup
// included (colour, scale and image blocks). The text is measured, then drawn in an
// engine frame.
//
// Input: a 45-byte header, little-endian, then the text (to its first NUL):
//   0      the font (its index, modulo the fonts made)
//   1-12   the text transform: scale x, scale y, angle (floats)
//   13-20  the text box width, the alignment (int32)
//   21-36  red, green, blue, alpha (floats)
//   37-44  where the text is drawn: x, y (floats)
#include "core/data/dataman.h"
#include "fuzz/fuzz_env.h"
#include "gfx/font.h"
#include "gfx/image.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

const size_t kHeader = 45;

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

// What the current input draws.
struct TextState {
    ov_font_t *font;
    float scale_x, scale_y, angle;
    int box_width, align;
    float r, g, b, a;
    float x, y;
    std::string text;
} s_in;

template <typename T>
T Take(const uint8_t *&p)
{
    T v;
    memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

// A glyph image of w x h in solid white with a transparent checker.
ov_bitmap_t GlyphImage(int w, int h)
{
    ov_bitmap_t b;
    memset(&b, 0, sizeof b);
    b.width = b.src_width = w;
    b.height = b.src_height = h;
    b.pixels = (uint8_t *)malloc((size_t)w * h * 4);
    for (int i = 0; i < w * h; i++) {
        memset(b.pixels + i * 4, 255, 3);
        b.pixels[i * 4 + 3] = (i / w + i % w) % 3 ? 255 : 0;
    }
    b.flags |= OV_BITMAP_ALPHA;
    return b;
}

// A font of height 9 written by the engine's font writer: LATIN-1 with every code and a
// few kerning rows, or UTF-8 with scattered codes (the capitals and digits among them).
bool WriteFont(const char *name, int encoding)
{
    ov_font_t f;
    memset(&f, 0, sizeof f);
    f.scale = 1.0f;
    f.encoding = (uint8_t)encoding;
    f.top_offset = 7;
    f.height = 9;
    f.line_height = 11;
    f.glyph_count = encoding == OV_FONT_UTF8 ? 120 : 256;
    f.glyphs = (ov_glyph_t *)calloc((size_t)f.glyph_count, sizeof(ov_glyph_t));
    for (int i = 0; i < f.glyph_count; i++) {
        ov_glyph_t &g = f.glyphs[i];
        g.code = encoding == OV_FONT_UTF8 ? (i < 96 ? 32 + i : 0x100 + i * 37) : i;
        g.advance = (int16_t)(3 + i % 5);
        g.x_offset = (int16_t)(i % 2);
        g.y_offset = (int16_t)(i % 3);
        if (encoding == OV_FONT_LATIN1 && i % 16 == 1) {
            g.kerning = (int8_t *)calloc((size_t)f.glyph_count, 1);
            g.kerning[(i + 1) % f.glyph_count] = -1;
        }
        if (i % 4 != 0)
            g.image = GlyphImage(1 + i % 5, 2 + i % 7);
    }
    bool ok = OV_SaveFont(&f, ("res://" + std::string(name)).c_str()) == 1;
    OVI_FreeFontGlyphs(&f);
    return ok;
}

void Draw()
{
    if (s_in.text.empty())
        return;
    ov->OV_SetTextTransform(s_in.scale_x, s_in.scale_y, s_in.angle);
    ov->OV_SetTextboxWidth(s_in.box_width);
    ov->OV_SetTextAlign(s_in.align);
    ov->OV_SetColor(s_in.r, s_in.g, s_in.b);
    ov->OV_SetAlpha(s_in.a);
    float w = 0, h = 0;
    ov->OV_GetTextSizef(s_in.font, &w, &h, "%s", s_in.text.c_str());
    ov->OV_GetTextWidthf(s_in.font, "%s", s_in.text.c_str());
    ov->OV_DrawTextf(s_in.font, s_in.x, s_in.y, "%s", s_in.text.c_str());
    // A box of the measured size, as a text box draws its frame, in the colour the
    // markup left.
    ov->OV_DrawRect(s_in.x, s_in.y, w, h);
    ov->OV_SetTextTransform(1, 1, 0);
    ov->OV_SetTextboxWidth(0);
    ov->OV_SetTextAlign(0);
    ov->OV_SetColor(1, 1, 1);
    ov->OV_SetAlpha(1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The software renderer draws on the fuzzing thread (as in the tests): the bounded
    // run gives each program one core.
    setenv("LP_NUM_THREADS", "0", 0);
    fuzzenv::StartDrawing(256, 160, Draw);
    ov->OV_CreateDirectory("res://fonts");
    ov_bitmap_t icon = GlyphImage(12, 10);
    bool ok = OVI_WritePNG(&icon, fuzzenv::ResPath("icon.png").c_str());
    free(icon.pixels);
    OV_DMDatabase *sizes = ov_dman.CreateDatabase("fuzz-font-sizes.xml");
    for (const FontChoice &c : kFonts) {
        ok = ok && WriteFont(c.name, c.encoding);
        if (c.manifest_height)
            sizes->SetValue("FONTS", c.name, "h", c.manifest_height);
    }
    if (!ok || !ov_dman.AddManifestDatabase(sizes)) {
        fprintf(stderr, "fuzz_text: cannot write the fonts\n");
        exit(1);
    }
    for (int i = 0; i < kFontCount; i++)
        s_fonts[i] = ov->OV_LoadFont(kFonts[i].name);
    // Their glyphs reach the GPU in the frames' resource steps.
    for (int i = 0; i < 3; i++)
        fuzzenv::Frame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < kHeader)
        return 0;
    fuzzenv::BeginInput();
    const uint8_t *p = data;
    s_in.font = s_fonts[Take<uint8_t>(p) % kFontCount];
    s_in.scale_x = Take<float>(p);
    s_in.scale_y = Take<float>(p);
    s_in.angle = Take<float>(p);
    s_in.box_width = Take<int32_t>(p);
    s_in.align = Take<int32_t>(p);
    s_in.r = Take<float>(p);
    s_in.g = Take<float>(p);
    s_in.b = Take<float>(p);
    s_in.a = Take<float>(p);
    s_in.x = Take<float>(p);
    s_in.y = Take<float>(p);
    s_in.text.assign((const char *)p, strnlen((const char *)p, size - kHeader));
    fuzzenv::Frame();
    s_in.text.clear();
    return 0;
}
