// Text layout shared by drawing and measuring: splitting text into lines (line feeds
// and word wrapping), word widths, markup blocks between '|' characters, image-block
// parsing, UTF-8 decoding and glyph lookup. Line breaks are written into the caller's
// private copy of the text as terminating zeros.
#include "gfx/font.h"

#include "core/ov_state.h"
#include "core/services.h"
#include "nnumber.h"
#include "ntextnumber.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Only tab, line feed, carriage return and the plain space count; they end a word in both
// word-width scanners and are wrap points in the LATIN-1 line splitter.
bool IsSpace(uint32_t c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// Gives 0 for a missing glyph (index -1). prev is the previous character code, with 0 meaning
// none, so the first glyph of a line or the one after an image takes no kerning. Example: advance
// 10 with kerning[prev] of -2 gives 8.
int Advance(ov_font_t *f, int index, int prev)
{
    if (index < 0)
        return 0;
    const ov_glyph_t &g = f->glyphs[index];
    int kern = (g.kerning && prev > 0 && prev < f->glyph_count) ? g.kerning[prev] : 0;
    return g.advance + kern;
}

// Width an image block takes, in font pixels (0 when its bitmap is not there).
int ImageWidth(ov_font_t *f, const char *block)
{
    float s = 1.0f;
    ov_bitmap_t *b = ParseImageBlock_LATIN1(block, nullptr, nullptr, &s);
    // At most as wide as a glyph may be either way, whatever scale the block gives, so
    // that the line's width stays a 16-bit number.
    return b ? SaturatedInt((float)b->width * s / f->scale, -OV_MAX_GLYPH_SIDE, OV_MAX_GLYPH_SIDE) : 0;
}

// Counts code points before the terminating zero, so that the shift in the UTF-32 splitter can
// move the rest of the text together with its terminator.
size_t Length32(const uint32_t *t)
{
    size_t n = 0;
    while (t[n])
        n++;
    return n;
}

}  // namespace

// The number starts at the block's seventh character ("scale=") and is at most 15 long.
float OVI_TextBlockScale(const char *block)
{
    char number[16] = {0};
    const char *end = strchr(block, '|');
    size_t len = end ? (size_t)(end - block) : strlen(block);
    // A block no longer than "scale=" holds no number, so 0 is returned, and callers ignore any
    // scale that is not positive.
    if (len <= 6)
        return 0;
    // Example: "scale=1.5|" has a length of 9, so the 3 characters "1.5" are copied. The cap of 15
    // leaves the last of the 16 bytes as the terminator.
    size_t n = len - 6 < 15 ? len - 6 : 15;
    memcpy(number, block + 6, n);
    return nTextLeadingFloat(number);
}

int OVI_GlyphIndexLATIN1(ov_font_t *f, unsigned char c)
{
    // A LATIN-1 character code is used directly as the glyph index, so any code at or above
    // glyph_count has no glyph.
    return (f->glyphs && c < f->glyph_count) ? c : -1;
}

int OVI_FindGlyphUTF32(ov_font_t *f, uint32_t code)
{
    // Linear search on each glyph's code. A miss raises a warning popup on every lookup, including
    // each measuring pass over the same text.
    for (int i = 0; f->glyphs && i < f->glyph_count; i++)
        if ((uint32_t)f->glyphs[i].code == code)
            return i;
    OV_Popupf(OV_WARNING, "Font '%s' Missing unicode %d (0x%x) ('%c')\n", f->name, (int)code, code, (char)(code & 0xff));
    return -1;
}

uint32_t *OVI_DecodeUTF8(const char *text)
{
    size_t bytes = strlen(text);
    // Room for eight code points per input byte, plus spare. The UTF-32 splitter relies on this
    // spare room when it shifts text right by one slot at each wrap. The caller frees the buffer.
    uint32_t *out = (uint32_t *)malloc(sizeof(uint32_t) * 8 * (bytes + 1024));
    if (!out)
        return nullptr;
    size_t n = 0;
    const unsigned char *p = (const unsigned char *)text;
    while (*p) {
        int extra = 0;
        uint32_t c = *p;
        // The lead byte sets how many continuation bytes follow and keeps only its payload bits.
        // Example: C3 A9 gives extra 1 and c 0x03, then (0x03 << 6) | 0x29 = 0xE9. Any byte that
        // matches none of these patterns, such as ASCII, is kept as its own value.
        if ((c & 0xf8) == 0xf0)
            extra = 3, c &= 0x07;
        else if ((c & 0xf0) == 0xe0)
            extra = 2, c &= 0x0f;
        else if ((c & 0xe0) == 0xc0)
            extra = 1, c &= 0x1f;
        else if ((c & 0xc0) == 0x80) {
            p++;  // a stray continuation byte is skipped
            continue;
        }
        p++;
        bool valid = true;
        for (int k = 0; k < extra; k++) {
            if ((*p & 0xc0) != 0x80) {  // cut short (terminator included): skip the sequence
                valid = false;
                break;
            }
            c = (c << 6) | (*p & 0x3f);
            p++;
        }
        if (valid)
            out[n++] = c;
    }
    out[n] = 0;
    return out;
}

ov_bitmap_t *ParseImageBlock_LATIN1(const char *block, int *offset, float *angle, float *scale)
{
    // At most 255 characters of the block, up to its closing bar, are copied, so the key searches
    // below cannot run into the following text.
    char text[256];
    const char *end = strchr(block, '|');
    size_t len = end ? (size_t)(end - block) : strlen(block);
    if (len >= sizeof text)
        len = sizeof text - 1;
    memcpy(text, block, len);
    text[len] = 0;
    char *q0 = strchr(text, '\'');
    char *q1 = q0 ? strchr(q0 + 1, '\'') : nullptr;
    if (!q1)
        return nullptr;
    *q1 = 0;
    ov_bitmap_t *b = ov->OV_GetBitmap(q0 + 1);
    *q1 = '\'';
    if (!b || b->width < 1 || b->height < 1)
        return nullptr;
    const char *v;
    // Each out-pointer is optional and keeps its value when its key is absent. Callers therefore
    // preset the defaults (scale 1, angle 0).
    if (scale && (v = strstr(q1, "scale=")))
        *scale = nTextLeadingFloat(v + 6);
    if (angle && (v = strstr(q1, "angle=")))
        *angle = nTextLeadingFloat(v + 6);
    if (offset && (v = strstr(q1, "offset=")))
        *offset = nTextLeadingInt(v + 7);
    return b;
}

// Width of the word that starts at text, up to the next whitespace. Only images add width among
// the blocks. An unclosed block ends the word, and so does a block followed by the end or a space.
int GetNextWordLen_LATIN1(ov_font_t *f, const char *text)
{
    int width = 0, prev = 0;
    const char *p = text;
    while (*p && !IsSpace((unsigned char)*p)) {
        if (*p == '|') {
            if (p[1] == '|') {
                width += Advance(f, OVI_GlyphIndexLATIN1(f, '|'), prev);
                prev = '|';
                p += 2;
                continue;
            }
            const char *close = strchr(p + 1, '|');
            if (!close)
                break;
            if (p[1] == 'i' || p[1] == 'I') {
                width += ImageWidth(f, p + 1);
                prev = 0;
            }
            p = close + 1;
            if (*p == 0 || *p == ' ')
                break;
            continue;
        }
        unsigned char c = (unsigned char)*p;
        width += Advance(f, OVI_GlyphIndexLATIN1(f, c), prev);
        prev = c;
        p++;
    }
    return width;
}

// Breaks are made by writing zeros into text. lines and widths get one entry per line, never more
// than max, and the count is returned.
int OVI_ParseTextLines_LATIN1(ov_font_t *f, int wrap, char *text, char **lines, int16_t *widths, int max)
{
    if (max < 1)
        return 0;
    int space = OVI_GlyphIndexLATIN1(f, ' ') >= 0 ? f->glyphs[(unsigned char)' '].advance : 0;
    int n = 0, width = 0, prev = 0;
    lines[0] = text;
    char *p = text;
    auto end_line = [&](char *at) {
        *at = 0;
        widths[n++] = (int16_t)width;
        if (n < max)
            lines[n] = at + 1;
        width = 0;
    };
    while (*p) {
        unsigned char c = (unsigned char)*p;
        // Wrapping at a space: with width 150, a space of 5, a next word of 50 and wrap 200, the
        // total is 205, which reaches 200, so this space becomes the line's terminator.
        if (IsSpace(c) && width + space + GetNextWordLen_LATIN1(f, p + 1) >= wrap) {
            end_line(p);
            if (n >= max)
                return n;
            p++;
            continue;
        }
        if (c == '\n') {
            end_line(p);
            prev = 0;
            if (n >= max)
                return n;
            p++;
            continue;
        }
        if (c == '|' && p[1] != '|') {
            char *close = strchr(p + 1, '|');
            if (!close) {
                *p = 0;
                break;
            }
            if (p[1] == 'i' || p[1] == 'I') {
                width += ImageWidth(f, p + 1);
                prev = 0;
            } else if (p[1] == 's' || p[1] == 'S') {
                float s = OVI_TextBlockScale(p + 1);
                if (s > 0)
                    wrap = SaturatedInt((float)wrap / s);
            }
            p = close + 1;
            continue;
        }
        width += Advance(f, OVI_GlyphIndexLATIN1(f, c), prev);
        prev = c;
        // "||" stands for a literal bar: it is measured as one '|' glyph, and both bytes are
        // stepped over.
        p += (c == '|') ? 2 : 1;
    }
    widths[n++] = (int16_t)width;
    return n;
}

int GetNextWordLen_UTF32(ov_font_t *f, const uint32_t *text)
{
    int width = 0;
    for (const uint32_t *p = text; *p && !IsSpace(*p);) {
        if (*p == '|') {
            const uint32_t *close = p + 1;
            while (*close && *close != '|')
                close++;
            if (!*close)
                break;
            p = close + 1;
            continue;
        }
        int index = OVI_FindGlyphUTF32(f, *p);
        if (index >= 0)
            width += f->glyphs[index].advance;
        // Scanning stops right after the first code above 255. A word beyond LATIN-1 is therefore
        // measured only up to that code, which gives a break chance at each such character.
        if (*p > 255)
            break;
        p++;
    }
    return width;
}

int OVI_ParseTextLines_UTF32(ov_font_t *f, int wrap, uint32_t *text, uint32_t **lines, int16_t *widths, int max)
{
    if (max < 1)
        return 0;
    int space_index = OVI_FindGlyphUTF32(f, 32);
    // Without a space glyph, a gap of 4 font pixels is assumed. Spaces add this gap rather than
    // being looked up per character.
    int space = space_index >= 0 ? f->glyphs[space_index].advance : 4;
    int n = 0, width = 0;
    lines[0] = text;
    uint32_t *p = text;
    auto end_line = [&](uint32_t *at) {
        *at = 0;
        widths[n++] = (int16_t)width;
        if (n < max)
            lines[n] = at + 1;
        width = 0;
    };
    while (*p) {
        uint32_t c = *p;
        // Blocks take no width here, images included, and scale blocks do not change wrap.
        if (c == '|') {
            uint32_t *close = p + 1;
            while (*close && *close != '|')
                close++;
            if (!*close) {
                *p = 0;
                break;
            }
            p = close + 1;
            continue;
        }
        if (c == 32 || c == '\n') {
            if (c == '\n' || width + space + GetNextWordLen_UTF32(f, p + 1) >= wrap) {
                end_line(p);
                if (n >= max)
                    return n;
            } else {
                width += space;
            }
            p++;
            continue;
        }
        int index = OVI_FindGlyphUTF32(f, c);
        if (index < 0) {
            p++;
            continue;
        }
        int adv = f->glyphs[index].advance;
        // A glyph that would reach wrap on a non-empty line starts a new line. The rest of the
        // text is shifted right one slot, end_line turns the old slot into a zero, and the next
        // line begins at the shifted glyph. The two listed codes never start a line this way.
        if (width > 0 && width + adv >= wrap && c != 0xFF0C && c != 0x3002) {
            memmove(p + 1, p, (Length32(p) + 1) * sizeof(uint32_t));
            end_line(p);
            if (n >= max)
                return n;
            p++;
            continue;
        }
        width += adv;
        p++;
    }
    widths[n++] = (int16_t)width;
    return n;
}
