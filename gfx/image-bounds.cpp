// Length checks on image files before a decoder library reads them (see image-bounds.h).
#include "gfx/image-bounds.h"

#include "gfx/image.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace {

bool Refuse(OVI_BoundsFault *why, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

bool Refuse(OVI_BoundsFault *why, const char *fmt, ...)
{
    if (why) {
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(why->reason, sizeof why->reason, fmt, ap);
        va_end(ap);
    }
    return false;
}

uint32_t Be32(const uint8_t *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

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

bool OVI_CheckPngBounds(const uint8_t *data, size_t size, OVI_BoundsFault *why)
{
    if (!data || size < 8)
        return Refuse(why, "the file ends inside the PNG signature (%zu bytes)", size);
    size_t at = 8;
    uint64_t width = 0, height = 0, idat = 0;
    int depth = 0, channels = 0;
    while (at < size) {
        size_t left = size - at;
        if (left < 8)
            return Refuse(why, "the file ends inside a chunk header at byte %zu (%zu bytes left)", at, left);
        uint32_t length = Be32(data + at);
        char name[5];
        ChunkName(data + at + 4, name);
        // The data and the 4-byte checksum after the header.
        size_t after = left - 8;
        if (length > 0x7FFFFFFFu || (uint64_t)length + 4 > after)
            return Refuse(why, "chunk '%s' at byte %zu declares %u bytes but only %zu are left", name, at, length,
                          after >= 4 ? after - 4 : 0);
        const uint8_t *body = data + at + 8;
        if (memcmp(name, "IHDR", 4) == 0 && length == 13) {
            width = Be32(body);
            height = Be32(body + 4);
            depth = body[8];
            channels = PngChannels(body[9]);
        } else if (memcmp(name, "IDAT", 4) == 0) {
            idat += length;
        } else if (memcmp(name, "IEND", 4) == 0) {
            break;
        }
        at += 8 + (size_t)length + 4;
    }
    // A header libpng refuses by itself is left to it.
    if (!OVI_ImageSizeAllowed((long)width, (long)height) || channels == 0 || depth < 1 || depth > 16)
        return true;
    uint64_t raw = height * (1 + (width * (uint64_t)channels * (uint64_t)depth + 7) / 8);
    if (idat * kDeflateMaxRatio < raw)
        return Refuse(why, "its image data hold %llu bytes, too few for the %llux%llu image its header declares",
                      (unsigned long long)idat, (unsigned long long)width, (unsigned long long)height);
    return true;
}

bool OVI_CheckJpegBounds(const uint8_t *data, size_t size, OVI_BoundsFault *why)
{
    // Not a JPEG at all: the library says so by itself.
    if (!data || size < 2 || data[0] != 0xFF || data[1] != 0xD8)
        return true;
    size_t at = 2;
    int scans = 0;
    while (at < size) {
        if (data[at] != 0xFF) {
            // Bytes between segments: the library skips them looking for the next marker.
            at++;
            continue;
        }
        while (at < size && data[at] == 0xFF)
            at++;
        if (at >= size)
            break;
        int marker = data[at++];
        if (marker == 0xD9)
            return true;
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        size_t left = size - at;
        // A file cut inside its image data is decoded as far as it goes; cut inside a
        // segment's length it ends here the same way.
        if (left < 2)
            return true;
        size_t length = (size_t)data[at] << 8 | data[at + 1];
        if (length < 2)
            return Refuse(why, "segment FF%02X at byte %zu declares %zu bytes, fewer than its own length field", marker,
                          at - 2, length);
        if (length > left)
            return Refuse(why, "segment FF%02X at byte %zu declares %zu bytes but only %zu are left", marker, at - 2,
                          length, left);
        at += length;
        if (marker != 0xDA)
            continue;
        if (++scans > OV_JPEG_MAX_SCANS)
            return Refuse(why, "it has more than %d scans", (int)OV_JPEG_MAX_SCANS);
        // The scan's coded data run to the next marker that is not a stuffed byte or a restart.
        while (at + 1 < size &&
               !(data[at] == 0xFF && data[at + 1] != 0x00 && data[at + 1] != 0xFF && (data[at + 1] < 0xD0 || data[at + 1] > 0xD7)))
            at++;
        if (at + 1 >= size)
            return true;
    }
    return true;
}

bool OVI_CheckTgaBounds(const uint8_t *data, size_t size, OVI_BoundsFault *why)
{
    const size_t kHeader = 18;
    if (!data || size < kHeader)
        return true;  // the reader refuses a short header by itself
    size_t start = kHeader + data[0];
    if (start > size)
        return Refuse(why, "its id field declares %d bytes but only %zu are left", data[0], size - kHeader);
    int type = data[2], bpp = data[16];
    uint64_t width = (uint64_t)(data[12] | data[13] << 8), height = (uint64_t)(data[14] | data[15] << 8);
    // Kinds the reader does not take are refused there, without a word.
    if (data[1] != 0 || (type != 2 && type != 10) || (bpp != 24 && bpp != 32) ||
        !OVI_ImageSizeAllowed((long)width, (long)height))
        return true;
    uint64_t bytes = (uint64_t)bpp / 8, pixels = width * height, left = size - start;
    if (type == 2 && pixels * bytes > left)
        return Refuse(why, "its %llux%llu pixels need %llu bytes but only %llu are left", (unsigned long long)width,
                      (unsigned long long)height, (unsigned long long)(pixels * bytes), (unsigned long long)left);
    // Each packet (a count byte and at least one pixel) covers at most 128 pixels.
    uint64_t least = (pixels + 127) / 128 * (1 + bytes);
    if (type == 10 && least > left)
        return Refuse(why, "its %llux%llu run-length pixels need at least %llu bytes but only %llu are left",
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
        return Refuse(why, "its %ldx%ld pixels need at least %llu bytes of runs but only %ld are left", w, h,
                      (unsigned long long)least, bytes_left < 0 ? 0 : bytes_left);
    return true;
}
