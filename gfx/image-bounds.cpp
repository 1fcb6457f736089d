// Length checks on image files before a decoder library reads them (see image-bounds.h).
#include "gfx/image-bounds.h"

#include "core/services.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "nbytes.h"
#include "nstring.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

bool OVI_RefuseBounds(OVI_BoundsFault *why, const char *fmt, ...)
{
    if (why) {
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(why->reason, sizeof why->reason, fmt, ap);
        va_end(ap);
    }
    return false;
}

namespace {

// The chunk type as text ("?" for bytes that are not letters).
void ChunkName(const uint8_t *p, char out[5])
{
    for (int i = 0; i < 4; i++)
        out[i] = (p[i] >= 'A' && p[i] <= 'Z') || (p[i] >= 'a' && p[i] <= 'z') ? (char)p[i] : '?';
    out[4] = 0;
}

// Channels of a PNG colour type (0 for a type libpng refuses on its own).
int PngChannels(int colour_type)
{
    switch (colour_type) {
    case 0:
    case 3:
        return 1;
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 0;
    }
}

// The most bytes deflate can unpack from one compressed byte.
const uint64_t kDeflateMaxRatio = 1032;

}  // namespace

size_t OVI_DecoderMemoryFor(size_t size)
{
    // A floor for the libraries' tables and buffers, and a few times the file for what it
    // carries compressed (a colour profile, a text).
    return ((size_t)1 << 20) + 4 * size;
}

uint64_t OVI_JpegMemoryBound(uint64_t w, uint64_t h, uint64_t mcu_w, uint64_t mcu_h)
{
    const uint64_t across = mcu_w ? (w + mcu_w - 1) / mcu_w * mcu_w : w;
    const uint64_t down = mcu_h ? (h + mcu_h - 1) / mcu_h * mcu_h : h;
    return (uint64_t)OV_JPEG_MEMORY_TIMES * across * down * 4;
}

bool OVI_CheckPngBounds(const uint8_t *data, size_t size, OVI_BoundsFault *why)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!data || size < 8 || memcmp(data, kSignature, 8) != 0)
        return OVI_RefuseBounds(why, "it is not a PNG picture");
    size_t at = 8;
    uint64_t width = 0, height = 0, idat = 0;
    int depth = 0, channels = 0;
    bool ended = false;
    while (at < size && !ended) {
        size_t left = size - at;
        if (left < 12)
            return OVI_RefuseBounds(why, "it ends inside a chunk header at byte %zu (%zu bytes left)", at, left);
        uint32_t length = Be32(data + at);
        char name[5];
        ChunkName(data + at + 4, name);
        // The data and the 4-byte checksum after the header.
        size_t after = left - 8;
        if (length > 0x7FFFFFFFu || (uint64_t)length + 4 > after)
            return OVI_RefuseBounds(why, "its PNG chunk '%s' at byte %zu declares %u bytes but only %zu are left", name, at,
                          length, after - 4);
        const uint8_t *body = data + at + 8;
        // A critical chunk (its type's first letter a capital) must have its checksum,
        // as libpng requires; an ancillary one with a wrong checksum is left to libpng,
        // which drops it.
        // (Fuzz builds leave checksums unchecked, as their libpng does, so that mutated
        // chunks reach the decoder.)
        bool critical = (data[at + 4] & 0x20) == 0;
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
        critical = false;
#endif
        if (critical) {
            const uint32_t stored = Be32(body + length);
            const uint32_t computed = (uint32_t)crc32(crc32(0L, Z_NULL, 0), data + at + 4, (uInt)length + 4);
            if (stored != computed)
                return OVI_RefuseBounds(why, "its PNG chunk '%s' at byte %zu has the checksum %08x, not %08x: it is damaged",
                                        name, at, (unsigned)stored, (unsigned)computed);
        }
        // A critical chunk the decoder does not know is one it cannot draw the picture
        // without (libpng refuses it wherever it stands).
        static const char kCritical[] = "IHDRPLTEIDATIEND";
        bool known = false;
        for (int k = 0; k < 4; k++)
            known = known || memcmp(data + at + 4, kCritical + 4 * k, 4) == 0;
        if ((data[at + 4] & 0x20) == 0 && !known)
            return OVI_RefuseBounds(why, "its PNG chunk '%s' at byte %zu is critical, and not one the decoder knows",
                                    name, at);
        if (at == 8 && memcmp(data + at + 4, "IHDR", 4) != 0)
            return OVI_RefuseBounds(why, "its first PNG chunk is '%s', not its header chunk (IHDR)", name);
        if (memcmp(data + at + 4, "IHDR", 4) == 0 && length == 13) {
            width = Be32(body);
            height = Be32(body + 4);
            depth = body[8];
            channels = PngChannels(body[9]);
        } else if (memcmp(data + at + 4, "IDAT", 4) == 0) {
            idat += length;
        } else if (memcmp(data + at + 4, "IEND", 4) == 0) {
            ended = true;
        }
        at += 8 + (size_t)length + 4;
    }
    // Bytes after the end chunk (a tool's trailer) are no part of the picture: the
    // decoder never reads them.
    if (!ended)
        return OVI_RefuseBounds(why, "its PNG data ends before its end chunk");
    // The header's rules libpng keeps, so that the start refuses what the decoder will.
    if (width == 0 && height == 0)
        return OVI_RefuseBounds(why, "it has no PNG header chunk of 13 bytes");
    if (idat == 0)
        return OVI_RefuseBounds(why, "it has no PNG image data chunk (IDAT)");
    if (!OVI_ImageSizeAllowed((long)width, (long)height))
        return OVI_RefuseBounds(why, "its PNG header declares a %llux%llu image, not 1 to %d pixels a side",
                                (unsigned long long)width, (unsigned long long)height, (int)OV_IMAGE_MAX_SIDE);
    if (channels == 0 || (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16))
        return OVI_RefuseBounds(why, "its PNG header declares a colour type or bit depth PNG does not have");
    uint64_t raw = height * (1 + (width * (uint64_t)channels * (uint64_t)depth + 7) / 8);
    if (idat * kDeflateMaxRatio < raw)
        return OVI_RefuseBounds(why, "its image data hold %llu bytes, too few for the %llux%llu image its header declares",
                      (unsigned long long)idat, (unsigned long long)width, (unsigned long long)height);
    return true;
}

bool OVI_CheckTgaBounds(const uint8_t *data, size_t size, OVI_BoundsFault *why)
{
    const size_t kHeader = 18;
    if (!data || size < kHeader)
        return true;  // the reader refuses a short header by itself
    size_t start = kHeader + data[0];
    if (start > size)
        return OVI_RefuseBounds(why, "its id field declares %d bytes but only %zu are left", data[0], size - kHeader);
    int type = data[2], bpp = data[16];
    uint64_t width = Le16(data + 12), height = Le16(data + 14);
    // Kinds the reader does not take are refused there, without a word.
    if (data[1] != 0 || (type != 2 && type != 10) || (bpp != 24 && bpp != 32) ||
        !OVI_ImageSizeAllowed((long)width, (long)height))
        return true;
    uint64_t bytes = (uint64_t)bpp / 8, pixels = width * height, left = size - start;
    if (type == 2 && pixels * bytes > left)
        return OVI_RefuseBounds(why, "its %llux%llu pixels need %llu bytes but only %llu are left", (unsigned long long)width,
                      (unsigned long long)height, (unsigned long long)(pixels * bytes), (unsigned long long)left);
    // Each packet (a count byte and at least one pixel) covers at most 128 pixels.
    uint64_t least = (pixels + 127) / 128 * (1 + bytes);
    if (type == 10 && least > left)
        return OVI_RefuseBounds(why, "its %llux%llu run-length pixels need at least %llu bytes but only %llu are left",
                      (unsigned long long)width, (unsigned long long)height, (unsigned long long)least,
                      (unsigned long long)left);
    return true;
}

bool OVI_CheckRleBounds(long w, long h, long bytes_left, OVI_BoundsFault *why)
{
    if (w <= 0 || h <= 0)
        return true;
    // Each 5-byte run covers at most 255 pixels.
    uint64_t least = ((uint64_t)w * (uint64_t)h + 254) / 255 * 5;
    if (bytes_left < 0 || least > (uint64_t)bytes_left)
        return OVI_RefuseBounds(why, "its %ldx%ld pixels need at least %llu bytes of runs but only %ld are left", w, h,
                      (unsigned long long)least, bytes_left < 0 ? 0 : bytes_left);
    return true;
}

bool OVI_DecodesQuietly(bool (*decode)(ov_bitmap_t *, const void *, long, OVI_BoundsFault *), const uint8_t *data,
                        size_t size, OVI_BoundsFault *why)
{
    OVI_BoundsFault ignored;
    ov_bitmap_t b;
    memset(&b, 0, sizeof b);
    const bool drawn = decode(&b, data, (long)size, why ? why : &ignored);
    free(b.pixels);
    return drawn;
}

int OVI_GraphicsStructureDamage(const char *name, const void *data, size_t size, char *why, size_t why_size)
{
    if (!name)
        return -1;
    bool (*walk)(const uint8_t *, size_t, OVI_BoundsFault *) = nullptr;
    if (nStringEndsWithIncaseSensitive(name, ".png"))
        walk = OVI_PngDecodes;
    else if (nStringEndsWithIncaseSensitive(name, ".jpg") || nStringEndsWithIncaseSensitive(name, ".jpeg"))
        walk = OVI_JpegWhole;
    else if (nStringEndsWithIncaseSensitive(name, ".tga"))
        walk = OVI_TgaDecodes;
    if (!walk)
        return OVI_FontStructureDamage(name, data, size, why, why_size);
    OVI_BoundsFault fault;
    if (walk((const uint8_t *)data, size, &fault))
        return 1;
    if (why && why_size)
        snprintf(why, why_size, "%s", fault.reason);
    return 0;
}
