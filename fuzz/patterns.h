// Patterns for the fuzz programs' pictures, fonts and seeds, made here as the art is not
// built for them.
#ifndef ORVEX_FUZZ_PATTERNS_H
#define ORVEX_FUZZ_PATTERNS_H

#include "gfx/bitmap.h"
#include "gfx/font.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

enum PatternAlpha {
    PATTERN_OPAQUE = 0,
    PATTERN_GRADIENT = 1,         // transparent at the left edge to opaque at the right
    PATTERN_BLOCKS = 2,           // blocks of transparent and solid
    PATTERN_CLEAR_BORDER = 3,     // opaque inside a transparent border
};

// A w x h bitmap: colour from the position, alpha from the kind. The caller frees its
// pixels.
inline ov_bitmap_t PatternBitmap(int w, int h, int alpha)
{
    ov_bitmap_t b;
    memset(&b, 0, sizeof b);
    b.width = b.src_width = w;
    b.height = b.src_height = h;
    b.pixels = (uint8_t *)malloc((size_t)w * h * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t *p = b.pixels + ((size_t)y * w + x) * 4;
            p[0] = (uint8_t)(x * 37);
            p[1] = (uint8_t)(y * 53);
            p[2] = (uint8_t)((x + y) * 11);
            switch (alpha) {
            case PATTERN_GRADIENT: p[3] = (uint8_t)(x * 255 / (w > 1 ? w - 1 : 1)); break;
            case PATTERN_BLOCKS: p[3] = (x / 3 + y / 2) % 2 ? 255 : 0; break;
            case PATTERN_CLEAR_BORDER: p[3] = x == 0 || y == 0 || x == w - 1 || y == h - 1 ? 0 : 255; break;
            default: p[3] = 255; break;
            }
        }
    if (alpha != PATTERN_OPAQUE)
        b.flags |= OV_BITMAP_ALPHA;
    return b;
}

// A font of height 9 for the engine's font writer: LATIN-1 with every code and a few
// kerning rows, or UTF-8 with scattered codes (the capitals and digits among them); a
// quarter of the glyphs have no image. The caller frees it with OVI_FreeFontGlyphs.
inline ov_font_t PatternFont(int encoding)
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
            g.image = PatternBitmap(1 + i % 5, 2 + i % 7, PATTERN_BLOCKS);
    }
    return f;
}

#endif
