// Cutting glyphs out of a glyph strip (runs of non-transparent columns, "span" runs
// per glyph) and automatic kerning from the glyphs' alpha edges.
#include "gfx/font.h"

#include "core/data/dataman.h"
#include "core/file-numbers.h"
#include "core/ov_state.h"
#include "core/services.h"
#include "nnumber.h"

#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

// Pixels are 4 bytes each in rows of width pixels, and byte 3 is alpha. For example, with width 10
// the pixel (2,1) reads byte (1*10+2)*4+3 = 51. The row product is widened to long before it is
// scaled.
uint8_t Alpha(const ov_bitmap_t *b, int x, int y)
{
    return b->pixels[((long)y * b->width + x) * 4 + 3];
}

// Columns are what separate glyphs in the strip. A column is free only when every row of it has
// alpha 0.
bool ColumnFree(const ov_bitmap_t *b, int x)
{
    for (int y = 0; y < b->height; y++)
        if (Alpha(b, x, y))
            return false;
    return true;
}

// This checks columns x0 up to x1-1 of one row. An empty range (x0 >= x1) counts as free.
bool RowFreeSpan(const ov_bitmap_t *b, int y, int x0, int x1)
{
    for (int x = x0; x < x1; x++)
        if (Alpha(b, x, y))
            return false;
    return true;
}

// Alpha is scaled to 0..1 before the comparison. With a threshold of 0.5, alpha 128 (0.502) is
// solid and alpha 127 (0.498) is not.
bool IsSolid(const ov_bitmap_t *b, int x, int y, float threshold)
{
    return (float)Alpha(b, x, y) / 255.0f >= threshold;
}

}  // namespace

// Nodes are taken in order, and each claims the next span ink blocks to the right of x, so the
// strip must hold the glyphs in node order. A node with a bad id is skipped with a warning. The
// result is 0 for bad arguments, an empty strip or a strip that runs out, and 1 otherwise.
int OVI_LoadGlyphsFromBitmap(ov_font_t *f, ov_bitmap_t *strip, OV_DMArray *glyphs, int spacing, float scale)
{
    if (!f || !strip || !strip->pixels || strip->width < 1 || strip->height < 1 || !glyphs)
        return 0;
    const int W = strip->width, H = strip->height;
    // These are the first and last rows with ink anywhere in the strip. Every glyph's y_offset is
    // measured from top.
    int top = -1, bottom = -1;
    for (int y = 0; y < H; y++)
        if (!RowFreeSpan(strip, y, 0, W)) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    if (top < 0) {
        OV_Popupf(OV_WARNING, "No pixels found in font '%s' input bitmap.\n", f->name);
        return 0;
    }
    // The glyphs array is the font source's: its bad numbers are said as that file's.
    const std::string source = std::string(f->name ? f->name : "") + ".xml";
    int x = 0;
    int count = glyphs->GetSize();
    for (int n = 0; n < count; n++) {
        OV_DMNode *node = glyphs->GetNode(n);
        const char *id_text = node->GetValue("id");
        if (!id_text) {
            OV_Popupf(OV_WARNING, "No id defined for glyph #%d in font '%s'\n", n, f->name);
            continue;
        }
        // The id indexes f->glyphs, so it must lie in 32..255 and below glyph_count.
        int id = OVI_ReadFileInt(source.c_str(), "id", id_text);
        if (id < 32 || id > 255 || id >= f->glyph_count) {
            OV_Popupf(OV_WARNING, "Font '%s' Glyph #%d index %d is out of bounds\n", f->name, n, id);
            continue;
        }
        const char *sp = node->GetValue("spacing");
        // Pixels added to the advance, held within what the font file holds.
        int extra = sp ? SaturatedInt(OVI_ReadFileFloat(source.c_str(), "spacing", sp) * scale, -OV_MAX_GLYPH_SIDE,
                                      OV_MAX_GLYPH_SIDE)
                       : 0;
        const char *span_text = node->GetValue("span");
        // A span counts blocks of ink separated by free columns, so a glyph drawn as two separate
        // strokes needs span 2.
        int span = span_text ? OVI_ReadFileInt(source.c_str(), "span", span_text) : 1;
        ov_glyph_t &g = f->glyphs[id];
        // A glyph with a span of 0 or less takes no columns from the strip and gets no new image.
        // Its advance is the spacing alone, clamped to 0..OV_MAX_GLYPH_SIDE.
        if (span <= 0) {
            g.x_offset = 0;
            g.advance = (int16_t)SaturatedInt(extra + spacing, 0, OV_MAX_GLYPH_SIDE);
            continue;
        }
        if (x >= W) {
            OV_Popupf(OV_WARNING, "Input bitmap contains %d glyphs LESS than the XML definition file!\n", count - n);
            return 0;
        }
        int x0 = x;
        // This skips the gap before the glyph, so x0 lands on its first inked column.
        while (x0 < W && ColumnFree(strip, x0))
            x0++;
        int x1 = x0;
        // Each pass skips a gap and then consumes one ink run. For example, ink in columns 3-5 and
        // 7-8 with span 2 gives x0=3 and x1=9, a width of 6.
        for (int s = 0; s < span && x1 < W; s++) {  // a huge span stops at the strip's end
            while (x1 < W && ColumnFree(strip, x1))
                x1++;
            while (x1 < W && !ColumnFree(strip, x1))
                x1++;
        }
        if (x0 >= W) {
            OV_Popupf(OV_WARNING, "Input bitmap contains %d glyphs LESS than the XML definition file!\n", count - n);
            return 0;
        }
        // The crop starts from the strip-wide ink rows and shrinks to the first and last rows that
        // have ink inside columns x0..x1-1.
        int y0 = top, y1 = bottom;
        while (y0 <= bottom && RowFreeSpan(strip, y0, x0, x1))
            y0++;
        while (y1 >= top && RowFreeSpan(strip, y1, x0, x1))
            y1--;
        if (y0 >= y1 + 1) {
            OV_Popupf(OV_WARNING, "Sanity check failed: glyph_end_y <= glyph_start_y (%d <= %d). X0=%d X1=%d.\n", y1 + 1, y0,
                      x0, x1);
            return 0;
        }
        int gw = x1 - x0, gh = y1 - y0 + 1;
        // The old image is freed first so that loading into the same font again does not leak it.
        free(g.image.pixels);
        g.image.pixels = (uint8_t *)malloc((size_t)gw * gh * 4);
        for (int row = 0; row < gh; row++)
            memcpy(g.image.pixels + (size_t)row * gw * 4, strip->pixels + ((size_t)(y0 + row) * W + x0) * 4, (size_t)gw * 4);
        g.image.width = g.image.src_width = gw;
        g.image.height = g.image.src_height = gh;
        g.image.flags |= OV_BITMAP_ALPHA;
        g.x_offset = 0;
        // Measured from the strip's top ink row, so glyphs keep their vertical places relative to
        // each other.
        g.y_offset = (int16_t)(y0 - top);
        g.advance = (int16_t)SaturatedInt(extra + spacing + gw, 0, OV_MAX_GLYPH_SIDE);
        // The next glyph's search starts just after this glyph's last ink run.
        x = x1;
    }
    // Any ink blocks left after the last node are only counted for the warning; the result stays
    // 1.
    int unused = 0;
    while (x < W) {
        while (x < W && ColumnFree(strip, x))
            x++;
        if (x >= W)
            break;
        unused++;
        while (x < W && !ColumnFree(strip, x))
            x++;
    }
    if (unused)
        OV_Popupf(OV_WARNING, "Input bitmap has %d unused pixel blocks - all glyphs may not have been read properly!\n", unused);
    return 1;
}

// Codes 32, 45 and 95 (space, hyphen and underscore in ASCII) never get an automatic offset.
bool OVI_CanGlyphAutoKern(int code)
{
    return code != 32 && code != 45 && code != 95;
}

// Every ordered pair (a, b) is stored in glyph b's kerning row at index a, the glyph drawn before
// it. A pair that cannot be kerned gets kern_padding alone. A total outside -120..120 only warns
// and is still kept in its low 8 bits, so 130 is stored as -126. A glyph without a kerning row is
// skipped.
void OVI_DetermineKernPairs(ov_font_t *f, int kern_padding, float threshold)
{
    for (int a = 0; a < f->glyph_count; a++) {
        for (int b = 0; b < f->glyph_count; b++) {
            int offset = 0;
            if (OVI_CanGlyphAutoKern(a) && OVI_CanGlyphAutoKern(b))
                offset = OVI_GetGlyphsKernOffset(f, a, b, threshold);
            int total = offset + kern_padding;
            if (total > 120 || total < -120)
                OV_Popupf(OV_WARNING,
                          "Sanity check fail: OVI_DetermineKernPairs for chars #%d and #%d has too large padding (%d) and "
                          "kern_padding (%d) total. Total needs to fit into 8-bit signed int in selected mft format!\n",
                          a, b, offset, kern_padding);
            if (f->glyphs[b].kerning)
                f->glyphs[b].kerning[a] = (int8_t)(uint8_t)(total & 0xff);
        }
    }
}

// Rows of the two glyphs are lined up by y_offset. For each row the transparent columns at the
// right edge of the first glyph are added to those at the left edge of the second. The smallest
// sum, capped at the narrower width minus 1, is returned negated. For example, widths 10 and 8
// give a cap of 7, and a tightest row with gaps 2 and 3 returns -5.
int OVI_GetGlyphsKernOffset(ov_font_t *f, int first, int second, float threshold)
{
    const ov_bitmap_t *a = &f->glyphs[first].image, *b = &f->glyphs[second].image;
    // A glyph without an image gives an offset of 0.
    if (!a->pixels || !b->pixels || a->width * a->height == 0 || b->width * b->height == 0)
        return 0;
    int limit = (a->width < b->width ? a->width : b->width) - 1;
    int ya = f->glyphs[first].y_offset, yb = f->glyphs[second].y_offset;
    int top = ya < yb ? ya : yb;
    int rows = a->height > b->height ? a->height : b->height;
    int smallest = limit;
    for (int r = top; r < top + rows; r++) {
        // A row outside a glyph, or a row with no solid pixel, counts that glyph's gap as the full
        // cap.
        int gap_a = limit, gap_b = limit;
        int ra = r - ya, rb = r - yb;
        if (ra >= 0 && ra < a->height)
            for (int k = 0; k < a->width; k++)
                if (IsSolid(a, a->width - 1 - k, ra, threshold)) {
                    gap_a = k;
                    break;
                }
        if (rb >= 0 && rb < b->height)
            for (int k = 0; k < b->width; k++)
                if (IsSolid(b, k, rb, threshold)) {
                    gap_b = k;
                    break;
                }
        if (gap_a + gap_b < smallest)
            smallest = gap_a + gap_b;
    }
    return -smallest;
}
