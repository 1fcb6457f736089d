// The walker of a JPEG's marker segments and scans (see image-bounds.h): the decoder runs
// it before handing a file to libjpeg, and the start's check of the program's files runs
// it, then the decoder's own reading of the header, through the engine's file-structure
// slot, so both refuse the same files.
#include "gfx/image-bounds.h"

#include "gfx/image.h"
#include "nbytes.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <stdint.h>

namespace {

// What a JPEG frame header declares: the image size, the coding process and each
// component's sampling factors, so that the least coded data a scan needs is known.
struct JpegFrame {
    bool seen = false;
    bool progressive = false;
    bool lossless = false;
    int precision = 8;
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
    f->precision = body[0];
    f->height = Be16(body + 1);
    f->width = Be16(body + 3);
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

// The component of the frame a scan names by its id (-1 for none).
int ComponentOf(const JpegFrame &f, int id)
{
    for (int i = 0; i < f.count; i++)
        if (f.id[i] == id)
            return i;
    return -1;
}

uint64_t Ceil(uint64_t a, uint64_t b)
{
    return (a + b - 1) / b;
}

// A component's blocks across and down, as the library counts them.
uint64_t BlocksAcross(const JpegFrame &f, int i)
{
    return Ceil(Ceil((uint64_t)f.width * f.h[i], f.hmax), 8);
}

uint64_t BlocksDown(const JpegFrame &f, int i)
{
    return Ceil(Ceil((uint64_t)f.height * f.v[i], f.vmax), 8);
}

// The units a scan is coded in: whole MCUs of every component it names when it names
// several, else that component's blocks.
uint64_t ScanUnits(const JpegFrame &f, int comps, int first)
{
    if (comps > 1 || first < 0)
        return Ceil(f.width, 8 * (uint64_t)f.hmax) * Ceil(f.height, 8 * (uint64_t)f.vmax);
    return BlocksAcross(f, first) * BlocksDown(f, first);
}

// The coefficient bytes a picture of several scans keeps until its last (each component's
// blocks rounded up to whole MCUs, 64 coefficients of 2 bytes a block).
uint64_t CoefficientBytes(const JpegFrame &f)
{
    uint64_t bytes = 0;
    for (int i = 0; i < f.count; i++)
        bytes += Ceil(BlocksAcross(f, i), f.h[i]) * f.h[i] * Ceil(BlocksDown(f, i), f.v[i]) * f.v[i] * 128;
    return bytes;
}

// The scans read so far: how far each coefficient of each component has been refined
// (-1 before its first scan), and the restart interval in force.
struct JpegScans {
    int coef_bits[4][64];
    unsigned restart_interval = 0;
    JpegScans()
    {
        memset(coef_bits, 0xFF, sizeof coef_bits);
    }
};

// The library's rules for a progressive scan's parameters and for the order of its scans
// (its own checks, made here before any scan is decoded): a DC scan covers the DC
// coefficient alone; an AC scan one component and a band within 1..63 after the
// component's DC; a refinement goes down one bit from where the scans before left every
// coefficient it covers; no scan is shifted by more than 13 bits. The library would stop
// at a bad scan but carry on past one out of order, working through every scan again.
bool ProgressionAllowed(const JpegFrame &f, JpegScans *s, const int *comps, int n, int ss, int se, int ah,
                        int al, int scan, OVI_BoundsFault *why)
{
    bool dc = ss == 0;
    if ((dc && se != 0) || (!dc && (ss > se || se > 63 || n != 1)) || (ah != 0 && al != ah - 1) || al > 13)
        return OVI_RefuseBounds(why, "its scan %d (coefficients %d to %d, bits %d to %d) is not a progressive scan "
                                     "the standard allows", scan, ss, se, ah, al);
    for (int k = 0; k < n; k++) {
        int *bits = s->coef_bits[comps[k]];
        if (!dc && bits[0] < 0)
            return OVI_RefuseBounds(why, "its scans do not follow a progression the standard allows: scan %d "
                                         "sends component %d's AC coefficients before its DC", scan, f.id[comps[k]]);
        for (int c = ss; c <= se; c++) {
            int expected = bits[c] < 0 ? 0 : bits[c];
            if (ah != expected && bits[c] < 0)
                return OVI_RefuseBounds(why, "its scans do not follow a progression the standard allows: scan %d "
                                             "refines component %d's coefficient %d before any scan sent it", scan,
                                        f.id[comps[k]], c);
            if (ah != expected)
                return OVI_RefuseBounds(why, "its scans do not follow a progression the standard allows: scan %d "
                                             "refines component %d's coefficient %d from bit %d, where the scans "
                                             "before left it at bit %d", scan, f.id[comps[k]], c, ah, expected);
            bits[c] = al;
        }
    }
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

// Whether a segment's length is what its own fields say it holds (the library refuses a
// table, frame or scan header of another length).
bool LengthFitsTables(int marker, const uint8_t *body, size_t n)
{
    size_t need = 0;
    switch (marker) {
    case 0xDB:  // quantisation tables: a precision and index byte, 64 entries of 1 or 2 bytes
        while (need < n)
            need += 1 + 64 * ((body[need] >> 4) ? 2 : 1);
        return n > 0 && need == n;
    case 0xC4:  // Huffman tables: a class and index byte, 16 counts, the values they count
        while (need < n) {
            if (n - need < 17)
                return false;
            size_t values = 0;
            for (int i = 1; i <= 16; i++)
                values += body[need + i];
            need += 17 + values;
        }
        return n > 0 && need == n;
    case 0xDA:  // scan header: the count, two bytes a component, three of spectral selection
        return n >= 1 && n == 1 + 2 * (size_t)body[0] + 3;
    case 0xDD:  // restart interval
        return n == 2;
    default:
        if (IsFrameMarker(marker))  // frame header: six bytes, three a component
            return n >= 6 && n == 6 + 3 * (size_t)body[5];
        return true;
    }
}

// What the walk found: the file whole; damaged in a way the library would work through
// (refused before it is handed the file); or damaged in a way the library refuses by
// itself at once (no start marker; cut before any picture or between two scans), which
// the decoder leaves to it so that it tells it in its own words.
// A file that ends without its end marker after a scan is left to the library: whether
// its scans make the whole picture only decoding tells (the decoder draws a file whose
// end marker alone is cut off, and refuses one cut inside or before a scan).
enum JpegVerdict { kJpegDamaged, kJpegWhole, kJpegLibraryRefuses, kJpegLibraryDecides };

// The verdict, once its reason is in why.
JpegVerdict Verdict(JpegVerdict verdict, bool)
{
    return verdict;
}

JpegVerdict WalkJpeg(const uint8_t *data, size_t size, OVI_BoundsFault *why)
{
    if (!data || size < 2 || data[0] != 0xFF || data[1] != 0xD8)
        return Verdict(kJpegLibraryRefuses, OVI_RefuseBounds(why, "it is not a JPEG picture"));
    size_t at = 2;
    int scans = 0;
    JpegFrame frame;
    JpegScans progress;
    while (at < size) {
        // Bytes between segments: the library skips them with a warning, but they are
        // where a damaged length has left the walk, and what follows is no longer known.
        if (data[at] != 0xFF)
            return Verdict(kJpegDamaged, OVI_RefuseBounds(
                why, "it holds stray bytes at byte %zu where a JPEG marker should be", at));
        while (at < size && data[at] == 0xFF)
            at++;
        if (at >= size)
            break;
        int marker = data[at++];
        // The end marker ends the picture; what follows it (a camera's or an editor's
        // trailer) is no part of it, and the library never reads it.
        if (marker == 0xD9) {
            return kJpegWhole;
        }
        if (marker == 0x00 || marker == 0xD8)
            return Verdict(kJpegDamaged, OVI_RefuseBounds(
                why, "it holds FF%02X at byte %zu where a JPEG marker should be", marker, at - 2));
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        size_t left = size - at;
        if (left < 2) {
            if (scans == 0)
                return Verdict(kJpegLibraryRefuses, OVI_RefuseBounds(
                    why, "it ends inside a JPEG segment's header at byte %zu", at - 2));
            return Verdict(kJpegDamaged, OVI_RefuseBounds(
                why, "it ends inside a JPEG segment's header at byte %zu", at - 2));
        }
        size_t length = Be16(data + at);
        if (length < 2)
            return Verdict(kJpegDamaged, OVI_RefuseBounds(
                why, "segment FF%02X at byte %zu declares %zu bytes, fewer than its own length field", marker,
                          at - 2, length));
        if (length > left)
            return Verdict(kJpegDamaged, OVI_RefuseBounds(
                why, "segment FF%02X at byte %zu declares %zu bytes but only %zu are left", marker, at - 2,
                          length, left));
        const uint8_t *body = data + at + 2;
        size_t body_size = length - 2;
        at += length;
        if (marker != 0xDA && !(IsFrameMarker(marker) && marker >= 0xC9) && !LengthFitsTables(marker, body, body_size))
            return Verdict(kJpegDamaged, OVI_RefuseBounds(
                why, "segment FF%02X at byte %zu declares %zu bytes, not what its tables hold", marker,
                       at - length - 2, length));
        if (IsFrameMarker(marker)) {
            // Arithmetic coding packs a block into a fraction of a bit: no size of its
            // data bounds the image it fills, and nothing here writes it.
            if (marker >= 0xC9)
                return Verdict(kJpegDamaged, OVI_RefuseBounds(why, "its frame FF%02X is arithmetic-coded", marker));
            if (frame.seen)
                return Verdict(kJpegDamaged, OVI_RefuseBounds(
                    why, "it has a second frame header (FF%02X at byte %zu)", marker, at - length - 2));
            if (!ReadFrame(marker, body, body_size, &frame))
                continue;  // the library refuses it by itself
            if (frame.precision != 8)
                return Verdict(kJpegDamaged, OVI_RefuseBounds(
                    why, "its samples have %d bits, not the 8 the decoder reads", frame.precision));
            for (int i = 0; i < frame.count; i++)
                for (int j = 0; j < i; j++)
                    if (frame.id[i] == frame.id[j])
                        return Verdict(kJpegDamaged, OVI_RefuseBounds(
                            why, "its frame names component %d twice", frame.id[i]));
            continue;
        }
        if (marker == 0xDD) {
            progress.restart_interval = Be16(body);
            continue;
        }
        if (marker != 0xDA)
            continue;
        if (++scans > OV_JPEG_MAX_SCANS)
            return Verdict(kJpegDamaged, OVI_RefuseBounds(why, "it has more than %d scans", (int)OV_JPEG_MAX_SCANS));
        if (!LengthFitsTables(marker, body, body_size))
            return Verdict(kJpegDamaged, OVI_RefuseBounds(
                why, "segment FF%02X at byte %zu declares %zu bytes, not what its tables hold", marker,
                       at - length - 2, length));
        // The components the scan names, each once and each of the frame.
        const int named = body[0];
        int comps[4] = {-1, -1, -1, -1};
        if (frame.seen) {
            if (named < 1 || named > 4)
                return Verdict(kJpegDamaged, OVI_RefuseBounds(why, "its scan %d names %d components", scans, named));
            for (int k = 0; k < named; k++) {
                comps[k] = ComponentOf(frame, body[1 + 2 * k]);
                if (comps[k] < 0)
                    return Verdict(kJpegDamaged, OVI_RefuseBounds(
                        why, "its scan %d names component %d, which its frame does not have", scans, body[1 + 2 * k]));
                for (int j = 0; j < k; j++)
                    if (comps[j] == comps[k])
                        return Verdict(kJpegDamaged, OVI_RefuseBounds(
                            why, "its scan %d names component %d twice", scans, body[1 + 2 * k]));
            }
            const uint8_t *p = body + 1 + 2 * named;
            if (frame.progressive && !ProgressionAllowed(frame, &progress, comps, named, p[0], p[1], p[2] >> 4,
                                                         p[2] & 15, scans, why))
                return kJpegDamaged;
            // A picture of several scans keeps its coefficients until the last.
            if (scans == 1 && (frame.progressive || named < frame.count) && !frame.lossless) {
                const uint64_t pixels = (uint64_t)frame.width * frame.height * 4;
                const uint64_t need = pixels + CoefficientBytes(frame);
                const uint64_t bound = OVI_JpegMemoryBound(frame.width, frame.height, 8 * frame.hmax, 8 * frame.vmax);
                if (need > bound)
                    return Verdict(kJpegDamaged, OVI_RefuseBounds(
                        why, "its pixels and the coefficients its scans keep until the last take %llu bytes, more "
                             "than the %llu its %ux%u pixels are allowed",
                        (unsigned long long)need, (unsigned long long)bound, frame.width, frame.height));
            }
        }
        // The scan's coded data run to the next marker that is not a stuffed byte or a
        // restart; restarts come in order, one after every interval but the last.
        size_t coded = at;
        uint64_t restarts = 0;
        while (at + 1 < size &&
               !(data[at] == 0xFF && data[at + 1] != 0x00 && data[at + 1] != 0xFF && (data[at + 1] < 0xD0 || data[at + 1] > 0xD7))) {
            if (data[at] == 0xFF && data[at + 1] >= 0xD0 && data[at + 1] <= 0xD7) {
                if (data[at + 1] != 0xD0 + (restarts & 7))
                    return Verdict(kJpegDamaged, OVI_RefuseBounds(
                        why, "its scan %d has restart marker FF%02X at byte %zu where RST%d should be", scans,
                        data[at + 1], at, (int)(restarts & 7)));
                restarts++;
            }
            at++;
        }
        if (at + 1 >= size)
            at = size;
        uint64_t least = frame.seen ? LeastScanBits(frame, body, body_size) : 0;
        if ((uint64_t)(at - coded) * 8 < least)
            return Verdict(kJpegDamaged, OVI_RefuseBounds(
                why, "scan %d holds %zu bytes of coded data, too few for the %ux%u image its frame declares "
                               "(at least %llu bits)",
                          scans, at - coded, frame.width, frame.height, (unsigned long long)least));
        if (frame.seen && progress.restart_interval > 0 && at < size) {
            const uint64_t expected = (ScanUnits(frame, named, comps[0]) - 1) / progress.restart_interval;
            if (restarts != expected)
                return Verdict(kJpegDamaged, OVI_RefuseBounds(
                    why, "its scan %d holds %llu restart markers where its restart interval of %u asks for %llu",
                    scans, (unsigned long long)restarts, progress.restart_interval, (unsigned long long)expected));
        }
    }
    // Before any scan the library finds no picture; after one, it would make a picture of
    // what there is.
    if (scans == 0)
        return Verdict(kJpegLibraryRefuses, OVI_RefuseBounds(why, "its JPEG data ends before its end marker"));
    return Verdict(kJpegLibraryDecides, OVI_RefuseBounds(
        why, "its JPEG data ends before its end marker, and its scans do not make the "
                                         "whole picture"));
}

}  // namespace

bool OVI_CheckJpegBounds(const uint8_t *data, size_t size, OVI_BoundsFault *why)
{
    return WalkJpeg(data, size, why) != kJpegDamaged;
}
