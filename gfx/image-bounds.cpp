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

namespace {

// What a JPEG frame header declares: the image size, the coding process and each
// component's sampling factors, so that the least coded data a scan needs is known.
struct JpegFrame {
    bool seen = false;
    bool progressive = false;
    bool lossless = false;
    uint32_t width = 0, height = 0;
    int count = 0;
    int id[4] = {0, 0, 0, 0};
    int h[4] = {1, 1, 1, 1}, v[4] = {1, 1, 1, 1};
    int hmax = 1, vmax = 1;
};

bool IsFrameMarker(int m)
{
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Reads a frame header's body (the bytes after its length field); false when it is too
// short or has more components than the library decodes, which the library refuses itself.
bool ReadFrame(int marker, const uint8_t *body, size_t n, JpegFrame *f)
{
    if (n < 6)
        return false;
    f->count = body[5];
    if (f->count < 1 || f->count > 4 || n < 6 + 3 * (size_t)f->count)
        return false;
    f->height = (uint32_t)body[1] << 8 | body[2];
    f->width = (uint32_t)body[3] << 8 | body[4];
    f->progressive = marker == 0xC2 || marker == 0xC6;
    f->lossless = marker == 0xC3 || marker == 0xC7;
    f->hmax = f->vmax = 1;
    for (int i = 0; i < f->count; i++) {
        const uint8_t *c = body + 6 + 3 * i;
        f->id[i] = c[0];
        f->h[i] = c[1] >> 4 ? c[1] >> 4 : 1;
        f->v[i] = c[1] & 15 ? c[1] & 15 : 1;
        f->hmax = f->h[i] > f->hmax ? f->h[i] : f->hmax;
        f->vmax = f->v[i] > f->vmax ? f->v[i] : f->vmax;
    }
    f->seen = true;
    return true;
}

// The fewest coded bits a scan over the components it names can take: every block of a
// sequential scan has a DC and an end-of-block code (one bit each at least), every block
// of a progressive DC scan one bit, every sample of a lossless scan one bit; progressive
// AC scans can skip whole runs of blocks and count for nothing.
uint64_t LeastScanBits(const JpegFrame &f, const uint8_t *body, size_t n)
{
    if (n < 1)
        return 0;
    size_t comps = body[0];
    if (n < 1 + 2 * comps + 3)
        return 0;  // the library refuses a short scan header itself
    int ss = body[1 + 2 * comps];
    uint64_t per_block = !f.progressive ? 2 : ss == 0 ? 1 : 0;
    uint64_t bits = 0;
    for (size_t k = 0; k < comps; k++) {
        for (int i = 0; i < f.count; i++) {
            if (f.id[i] != body[1 + 2 * k])
                continue;
            uint64_t w = ((uint64_t)f.width * f.h[i] + f.hmax - 1) / f.hmax;
            uint64_t h = ((uint64_t)f.height * f.v[i] + f.vmax - 1) / f.vmax;
            bits += f.lossless ? w * h : (w + 7) / 8 * ((h + 7) / 8) * per_block;
            break;
        }
    }
    return bits;
}

}  // namespace

bool OVI_CheckJpegBounds(const uint8_t *data, size_t size, OVI_BoundsFault *why)
{
    // Not a JPEG at all: the library says so by itself.
    if (!data || size < 2 || data[0] != 0xFF || data[1] != 0xD8)
        return true;
    size_t at = 2;
    int scans = 0;
    JpegFrame frame;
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
        // Cut inside a segment's length: the library finds the file's end there.
        if (left < 2)
            return true;
        size_t length = (size_t)data[at] << 8 | data[at + 1];
        if (length < 2)
            return Refuse(why, "segment FF%02X at byte %zu declares %zu bytes, fewer than its own length field", marker,
                          at - 2, length);
        if (length > left)
            return Refuse(why, "segment FF%02X at byte %zu declares %zu bytes but only %zu are left", marker, at - 2,
                          length, left);
        const uint8_t *body = data + at + 2;
        size_t body_size = length - 2;
        at += length;
        if (IsFrameMarker(marker)) {
            // Arithmetic coding packs a block into a fraction of a bit: no size of its
            // data bounds the image it fills, and nothing here writes it.
            if (marker >= 0xC9)
                return Refuse(why, "its frame FF%02X is arithmetic-coded", marker);
            if (!frame.seen)
                ReadFrame(marker, body, body_size, &frame);
            continue;
        }
        if (marker != 0xDA)
            continue;
        if (++scans > OV_JPEG_MAX_SCANS)
            return Refuse(why, "it has more than %d scans", (int)OV_JPEG_MAX_SCANS);
        // The scan's coded data run to the next marker that is not a stuffed byte or a restart.
        size_t coded = at;
        while (at + 1 < size &&
               !(data[at] == 0xFF && data[at + 1] != 0x00 && data[at + 1] != 0xFF && (data[at + 1] < 0xD0 || data[at + 1] > 0xD7)))
            at++;
        if (at + 1 >= size)
            at = size;
        uint64_t least = frame.seen ? LeastScanBits(frame, body, body_size) : 0;
        if ((uint64_t)(at - coded) * 8 < least)
            return Refuse(why, "scan %d holds %zu bytes of coded data, too few for the %ux%u image its frame declares "
                               "(at least %llu bits)",
                          scans, at - coded, frame.width, frame.height, (unsigned long long)least);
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
