// The ".mft" font file: reading versions 1 to 6 into a font record and writing
// version 6. Every number is little-endian (converted on a big-endian host); pixels
// are stored R, G, B, A in versions 5 and 6 and with red and blue exchanged in 1 to 4.
// The file is read whole into memory and read from there, by one reading that the start's
// check of the program's files runs too (OVI_FontStructureDamage). A file that ends early
// fails the load, said with where it ends; glyph counts, sides and
// kerning rows are held to the bytes the file still holds before anything of their size
// is taken, so a font's memory follows what its file holds. A glyph has a kerning row
// only when its file gives it one (its flag 1; 0 for none, any other value refused). A
// font is taken only when its glyph table ends at the file's end.
#include "gfx/font.h"

#include "core/fs/fs.h"
#include "core/ov_state.h"
#include "core/refused-files.h"
#include "core/services.h"
#include "nstring.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

// Reads the file's fields in order from its bytes in memory. The first fault ends the read
// and keeps its reason in words: the part of the file the read was in when the data ended,
// or what a field declares that the file cannot hold.
struct Reader {
    Reader(const uint8_t *bytes, size_t length) : data(bytes), size(length) {}

    const uint8_t *data;
    size_t size;
    size_t at = 0;
    bool ok = true;
    std::string why;   // the first fault, in words
    std::string part;  // the part being read ("its header", "the record of its glyph 12")

    void Fail(const std::string &reason)
    {
        if (ok)
            why = reason;
        ok = false;
    }
    void Ended() { Fail("it ends after " + std::to_string(size) + " bytes, inside " + part); }
    void Bytes(void *dst, unsigned n)
    {
        if (!ok || !n)
            return;
        if (n > size - at) {
            at = size;
            Ended();
            return;
        }
        memcpy(dst, data + at, n);
        at += n;
    }
    int32_t I32()
    {
        uint32_t v = 0;
        Bytes(&v, 4);
        if (ov_state.byte_order == 4321)
            v = __builtin_bswap32(v);
        return (int32_t)v;
    }
    uint16_t U16()
    {
        uint16_t v = 0;
        Bytes(&v, 2);
        if (ov_state.byte_order == 4321)
            v = __builtin_bswap16(v);
        return v;
    }
    int16_t I16() { return (int16_t)U16(); }
    // Bytes between the read position and the end of the file.
    long Left() { return (long)(size - at); }
    // The NUL-terminated encoding text (at most 511 characters kept).
    void Text(char *out, int length)
    {
        int n = 0;
        while (ok) {
            if (at >= size) {
                Ended();
                break;
            }
            const char c = (char)data[at++];
            if (c == 0)
                break;
            if (n < length - 1)
                out[n++] = c;
        }
        out[n] = 0;
    }
};

// Font metrics a sane file holds: heights and advances from 0, offsets either way, none
// beyond the largest glyph side (larger values overflow text layout and measuring).
bool MetricsSane(const ov_font_t *f, Reader &r)
{
    if (f->height >= 0 && f->height <= OV_MAX_GLYPH_SIDE && f->line_height >= 0 &&
        f->line_height <= OV_MAX_GLYPH_SIDE && f->top_offset >= -OV_MAX_GLYPH_SIDE &&
        f->top_offset <= OV_MAX_GLYPH_SIDE)
        return true;
    r.Fail("its metrics are out of bounds (height " + std::to_string(f->height) + ", line height " +
           std::to_string(f->line_height) + ", top offset " + std::to_string(f->top_offset) + "; each within " +
           std::to_string((int)OV_MAX_GLYPH_SIDE) + ")");
    return false;
}

bool GlyphSane(const ov_glyph_t &g, Reader &r)
{
    auto offset_ok = [](int v) { return v >= -OV_MAX_GLYPH_SIDE && v <= OV_MAX_GLYPH_SIDE; };
    if (offset_ok(g.x_offset) && offset_ok(g.y_offset) && g.advance >= 0 && g.advance <= OV_MAX_GLYPH_SIDE)
        return true;
    r.Fail("its glyph " + std::to_string(g.code) + " has metrics out of bounds (x offset " +
           std::to_string(g.x_offset) + ", y offset " + std::to_string(g.y_offset) + ", advance " +
           std::to_string(g.advance) + ")");
    return false;
}

// The header bytes as printable text: other bytes, quotes and backslashes escaped.
void EscapeHeader(const char *bytes, int n, char *out, size_t size)
{
    size_t k = 0;
    for (int i = 0; i < n && k + 5 <= size; i++) {
        unsigned char c = (unsigned char)bytes[i];
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '\'')
            out[k++] = (char)c;
        else
            k += (size_t)snprintf(out + k, size - k, "\\x%02x", c);
    }
    out[k] = 0;
}

void SwapRedBlue(uint8_t *p, long pixels)
{
    for (long i = 0; i < pixels; i++) {
        uint8_t t = p[i * 4];
        p[i * 4] = p[i * 4 + 2];
        p[i * 4 + 2] = t;
    }
}

// Reads a glyph image of w x h into the glyph (pixels only when both are at least 1).
bool ReadImage(Reader &r, ov_glyph_t &g, int w, int h, bool swap)
{
    if (!g.borrowed)
        free(g.image.pixels);
    g.borrowed = 0;
    g.image.pixels = nullptr;
    g.image.width = g.image.src_width = w;
    g.image.height = g.image.src_height = h;
    if (w < 1 || h < 1 || !r.ok)
        return r.ok;
    const std::string image = std::to_string(w) + "x" + std::to_string(h) + " image";
    if (w > OV_MAX_GLYPH_SIDE || h > OV_MAX_GLYPH_SIDE) {
        r.Fail("its glyph " + std::to_string(g.code) + " declares a " + image + ", larger than " +
               std::to_string((int)OV_MAX_GLYPH_SIDE) + " pixels a side");
        return false;
    }
    long left = r.Left();
    if ((long long)w * h * 4 > left) {
        r.Fail("its glyph " + std::to_string(g.code) + " declares a " + image + " (" +
               std::to_string((long long)w * h * 4) + " bytes) but only " + std::to_string(left) + " bytes are left");
        return false;
    }
    g.image.pixels = (uint8_t *)malloc((size_t)w * h * 4);
    if (!g.image.pixels) {
        r.Fail("there is no memory for the " + image + " of its glyph " + std::to_string(g.code));
        return false;
    }
    g.image.flags |= OV_BITMAP_ALPHA;
    r.part = "the image of its glyph " + std::to_string(g.code);
    r.Bytes(g.image.pixels, (unsigned)(w * h * 4));
    if (swap)
        SwapRedBlue(g.image.pixels, (long)w * h);
    return r.ok;
}

// The glyph's kerning row: read from the file when the file holds one (`bytes` long; a
// row holds an entry for every glyph, the missing ones zero), otherwise none, so that a
// font takes memory for the kerning its file holds and no more.
void ReadKerningRow(ov_font_t *f, ov_glyph_t &g, Reader &r, bool in_file, int bytes)
{
    if (!in_file || !r.ok) {
        free(g.kerning);
        g.kerning = nullptr;
        return;
    }
    long left = r.Left();
    if (bytes > left) {
        r.Fail("its glyph " + std::to_string(g.code) + " declares a kerning row of " + std::to_string(bytes) +
               " bytes but only " + std::to_string(left) + " bytes are left");
        return;
    }
    if (!g.kerning)
        g.kerning = (int8_t *)malloc((size_t)f->glyph_count);
    if (!g.kerning) {
        r.Fail("there is no memory for the kerning row of its glyph " + std::to_string(g.code) + " (" +
               std::to_string(f->glyph_count) + " bytes)");
        return;
    }
    memset(g.kerning, 0, (size_t)f->glyph_count);
    r.part = "the kerning row of its glyph " + std::to_string(g.code);
    r.Bytes(g.kerning, (unsigned)(bytes < f->glyph_count ? bytes : f->glyph_count));
}

// A new array of `count` zeroed glyph records; false, said, when there is no memory for it
// (the font is then left without glyphs).
bool ReplaceGlyphArray(ov_font_t *f, int count, Reader &r)
{
    OVI_FreeFontGlyphs(f);
    f->glyph_count = count;
    f->glyphs = count > 0 ? (ov_glyph_t *)calloc((size_t)count, sizeof(ov_glyph_t)) : nullptr;
    if (count > 0 && !f->glyphs) {
        r.Fail("there is no memory for its " + std::to_string(count) + " glyph records");
        f->glyph_count = 0;
        return false;
    }
    return true;
}

// Whether `count` version 6 glyph records can be in the `left` bytes that follow: each
// takes at least 15, so the records in memory stay within a multiple of the file's size.
bool GlyphTableFits(int count, long left, Reader &r)
{
    const long long kRecordBytes = 15;
    if ((long long)count * kRecordBytes <= left)
        return true;
    r.Fail("it declares " + std::to_string(count) + " glyphs (at least " + std::to_string(count * kRecordBytes) +
           " bytes) but only " + std::to_string(left) + " bytes are left");
    return false;
}

// Versions 1 to 5 after the magic: 256 records without a code field.
int ReadOldVersion(ov_font_t *f, Reader &r, int version)
{
    char encoding[512];
    r.part = "its header";
    r.Text(encoding, sizeof encoding);
    f->encoding = strcmp(encoding, "UTF-8") == 0 ? OV_FONT_UTF8 : OV_FONT_LATIN1;
    f->top_offset = r.I32();
    f->height = r.I32();
    f->line_height = r.I32();
    if (!r.ok || !MetricsSane(f, r))
        return 0;
    uint8_t skipped[256];
    r.Bytes(skipped, sizeof skipped);
    if (r.ok && (f->glyph_count != 256 || !f->glyphs) && !ReplaceGlyphArray(f, 256, r))
        return 0;
    bool swap = version == 5 ? ov_state.texture_format == 1 : ov_state.texture_format != 1;
    for (int i = 0; i < 256 && r.ok; i++) {
        ov_glyph_t &g = f->glyphs[i];
        g.code = i;
        r.part = "the record of its glyph " + std::to_string(i);
        g.y_offset = r.I16();
        g.x_offset = version >= 2 ? r.I16() : 0;
        g.advance = r.I16();
        ReadKerningRow(f, g, r, version >= 4, 256);
        r.part = "the record of its glyph " + std::to_string(i);
        int w = r.U16(), h = r.U16();
        if (version >= 3)
            g.advance = r.I16();
        else
            g.advance = (int16_t)(w + 1);
        if (r.ok && !GlyphSane(g, r))
            return 0;
        ReadImage(r, g, w, h, swap);
    }
    return r.ok ? 1 : 0;
}

int ReadVersion6(ov_font_t *f, Reader &r)
{
    char encoding[512];
    r.part = "its header";
    r.Text(encoding, sizeof encoding);
    f->encoding = strcmp(encoding, "UTF-8") == 0 ? OV_FONT_UTF8 : OV_FONT_LATIN1;
    f->top_offset = r.I32();
    f->height = r.I32();
    f->line_height = r.I32();
    int count = r.I32();
    if (!r.ok || !MetricsSane(f, r))
        return 0;
    // A negative count is as damaged as one over the cap (it used to load as an empty font).
    if (count < 0 || count > OV_MAX_FONT_GLYPHS) {
        r.Fail("its glyph count " + std::to_string(count) + " is not from 0 to " +
               std::to_string((int)OV_MAX_FONT_GLYPHS));
        return 0;
    }
    if (!GlyphTableFits(count, r.Left(), r))
        return 0;
    if ((count != 256 || f->glyph_count != 256 || !f->glyphs) && !ReplaceGlyphArray(f, count, r))
        return 0;
    f->glyph_count = count;
    bool swap = ov_state.texture_format == 1;
    for (int i = 0; i < count && r.ok; i++) {
        ov_glyph_t &g = f->glyphs[i];
        r.part = "the record of its glyph number " + std::to_string(i);
        g.code = r.I32();
        r.part = "the record of its glyph " + std::to_string(g.code);
        g.y_offset = r.I16();
        g.x_offset = r.I16();
        g.advance = r.I16();
        if (r.ok && !GlyphSane(g, r))
            return 0;
        uint8_t flag = 0;
        r.Bytes(&flag, 1);
        // The flag says whether a kerning row follows: 0 or 1, nothing else.
        if (r.ok && flag > 1) {
            r.Fail("its glyph " + std::to_string(g.code) + " has the kerning flag " + std::to_string(flag) +
                   ", not 0 or 1");
            return 0;
        }
        ReadKerningRow(f, g, r, flag == 1, count);
        r.part = "the record of its glyph " + std::to_string(g.code);
        int w = r.U16(), h = r.U16();
        ReadImage(r, g, w, h, swap);
    }
    return r.ok ? 1 : 0;
}

}  // namespace

namespace {

// A font's glyph table ends where its file ends: bytes after its last glyph mean a count,
// a side or a flag that does not say what the file holds (read so, its glyphs would be
// taken from the wrong bytes).
int EndsWithItsTable(Reader &r)
{
    if (r.ok && r.at != r.size)
        r.Fail("its glyph table ends at byte " + std::to_string(r.at) + " but the file goes on to byte " +
               std::to_string(r.size) + " (" + std::to_string(r.size - r.at) + " bytes more)");
    return r.ok ? 1 : 0;
}

// The one reading of a font file's bytes, for the loader and for the start's check alike:
// 1 when they make a whole font (read into f) whose glyph table ends at the file's end, 0
// with the reason in r.why, or 0 with *bad_header set (and the 11 bytes read in magic)
// when they begin with no font header.
int ReadFontBytes(ov_font_t *f, Reader &r, char magic[12], bool *bad_header)
{
    *bad_header = false;
    memset(magic, 0, 12);
    r.part = "its header";
    r.Bytes(magic, 11);
    int version = 0;
    for (int v = 1; v <= 6 && r.ok; v++) {
        char expect[24];
        snprintf(expect, sizeof expect, "TSK_Font_v%d", v);
        if (memcmp(magic, expect, 11) == 0)
            version = v;
    }
    if (!version) {
        *bad_header = true;
        return 0;
    }
    uint8_t zero;
    r.Bytes(&zero, 1);
    const int read = version < 6 ? ReadOldVersion(f, r, version) : ReadVersion6(f, r);
    return read ? EndsWithItsTable(r) : 0;
}

}  // namespace

int OVI_LoadFontMFT(ov_font_t *f)
{
    if (!f || !f->name)
        return 0;
    ov_file_t *file = ov->OV_OpenFile(f->name, "rb");
    if (!file) {
        OV_Printf("(not found)");
        return 0;
    }
    // The whole file, read at once and read from memory.
    const size_t length = file->size > 0 ? (size_t)file->size : 0;
    uint8_t *bytes = (uint8_t *)malloc(length ? length : 1);
    const bool read = bytes && (!length || ov->OV_fread(bytes, 1, (unsigned)length, file) == length);
    ov->OV_CloseFile(file);
    if (!read) {
        free(bytes);
        OV_PrintDebugf(OV_WARNING, "Font file '%s' is refused: %s.\n", f->name,
                       bytes ? "it cannot be read whole" : "there is no memory to read it");
        return 0;
    }
    Reader r(bytes, length);
    char magic[12];
    bool bad_header = false;
    const int result = ReadFontBytes(f, r, magic, &bad_header);
    free(bytes);
    if (bad_header) {
        char shown[11 * 4 + 1];
        EscapeHeader(magic, 11, shown, sizeof shown);
        OV_Popupf(OV_WARNING, "Font '%s' has unknown or bad header ('%s')\n", f->name, shown);
        OVI_TellRefusedFile("font", f->name, (std::string("its header is unknown or bad ('") + shown + "')").c_str());
        return 0;
    }
    if (!result) {
        OV_PrintDebugf(OV_WARNING, "Font file '%s' is refused: %s.\n", f->name,
                       r.why.empty() ? "it does not read whole" : r.why.c_str());
        OVI_TellRefusedFile("font", f->name, r.why.c_str());
        // Nothing of a refused file is measured or drawn.
        f->height = f->line_height = f->top_offset = 0;
    }
    return result;
}

int OVI_ReadFontMemory(ov_font_t *f, const void *data, size_t size, char *why, size_t why_size)
{
    Reader r((const uint8_t *)data, data ? size : 0);
    char magic[12];
    bool bad_header = false;
    const int result = ReadFontBytes(f, r, magic, &bad_header);
    if (result)
        return 1;
    if (why && why_size) {
        if (bad_header) {
            char shown[11 * 4 + 1];
            EscapeHeader(magic, 11, shown, sizeof shown);
            snprintf(why, why_size, "its header is unknown or bad ('%s'), not a font's", shown);
        } else {
            snprintf(why, why_size, "%s", r.why.empty() ? "it does not read whole" : r.why.c_str());
        }
    }
    return 0;
}

int OVI_FontStructureDamage(const char *name, const void *data, size_t size, char *why, size_t why_size)
{
    if (!name || !nStringEndsWithIncaseSensitive(name, ".mft"))
        return -1;
    // Read into a record of its own, given back at once.
    ov_font_t scratch;
    memset(&scratch, 0, sizeof scratch);
    const int result = OVI_ReadFontMemory(&scratch, data, size, why, why_size);
    OVI_FreeFontGlyphs(&scratch);
    return result;
}

int OVI_SaveFont(ov_font_t *f, const char *path)
{
    if (!f || !path)
        return 0;
    OV_Printf("..saving font '%s'..", path);
    // Written beside the file and put in place whole, so a failure leaves the old file.
    ov_file_t *file = OVFS_OpenTempSiblingFile(path);
    if (!file) {
        OV_Popupf(OV_WARNING, "Failed to save font '%s'\n", path);
        return 0;
    }
    OV_Printf("\n");
    bool ok = true;
    auto put = [&](const void *p, unsigned n) {
        if (n && ov->OV_fwrite(p, 1, n, file) != n)
            ok = false;
    };
    put("TSK_Font_v6", 12);
    const char *encoding = f->encoding == OV_FONT_UTF8 ? "UTF-8" : "LATIN-1";
    put(encoding, (unsigned)strlen(encoding) + 1);
    int32_t head[4] = {f->top_offset, f->height, f->line_height, f->glyph_count};
    put(head, sizeof head);
    bool swap = ov_state.texture_format == 1;
    for (int i = 0; i < f->glyph_count && f->glyphs; i++) {
        ov_glyph_t &g = f->glyphs[i];
        put(&g.code, 4);
        put(&g.y_offset, 2);
        put(&g.x_offset, 2);
        put(&g.advance, 2);
        uint8_t flag = g.kerning ? 1 : 0;
        put(&flag, 1);
        if (g.kerning)
            put(g.kerning, (unsigned)f->glyph_count);
        uint16_t wh[2] = {(uint16_t)g.image.width, (uint16_t)g.image.height};
        put(wh, 4);
        if (g.image.width >= 1 && g.image.height >= 1 && g.image.pixels) {
            long n = (long)g.image.width * g.image.height;
            if (swap)
                SwapRedBlue(g.image.pixels, n);
            put(g.image.pixels, (unsigned)(n * 4));
            if (swap)
                SwapRedBlue(g.image.pixels, n);
        }
    }
    if (!OVFS_FinishTempSiblingFile(file, path, ok)) {
        OV_Popupf(OV_WARNING, "Failed to save font '%s'\n", path);
        return 0;
    }
    return 1;
}

// Writes the font as a version 6 file.
int OV_SaveFont(ov_font_t *f, const char *path)
{
    return OVI_SaveFont(f, path);
}
