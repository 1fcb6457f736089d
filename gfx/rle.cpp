// The run-length bitmap format of rle.h: reader over the engine's file calls and
// writer to a stdio stream, in either texture byte order.
#include "gfx/rle.h"

#include "gfx/image.h"
#include "gfx/image-bounds.h"
#include "core/ov_state.h"
#include "core/services.h"
#include "nbytes.h"

#include <stdlib.h>
#include <string.h>

// Reads an 8-byte header of two little-endian 32-bit sides, then 5-byte runs of a count and four
// channel bytes until width x height pixels are filled. b's old pixels are freed first, so b ends
// with no pixels on every failure.
bool OVI_ReadRLEBitmap(ov_bitmap_t *b, ov_file_t *f)
{
    if (!b || !f)
        return false;
    uint8_t header[8];
    if (OV_ReadFile(header, 8, f) != 8) {
        OV_PrintDebugf(OV_WARNING, "RLE bitmap header truncated.\n");
        return false;
    }
    int32_t w = LeInt32(header), h = LeInt32(header + 4);
    free(b->pixels);
    b->pixels = nullptr;
    b->width = b->height = 0;
    // An image is empty when one side is 0 and the other is not negative: 0x5 is empty, but 0x-1
    // is not and goes on to the size check.
    bool empty = (w == 0 && h >= 0) || (h == 0 && w >= 0);
    if (!empty && !OVI_ImageSizeAllowed(w, h)) {
        OV_PrintDebugf(OV_WARNING, "RLE bitmap size %dx%d not supported.\n", w, h);
        return false;
    }
    b->width = w;
    b->height = h;
    uint8_t run[5];
    // An empty image still takes one 5-byte run, the zero-count run the writer emits for it, so
    // the stream stays aligned for whatever follows.
    if (empty) {
        // The lone run of count 0 that stands for the empty image.
        if (OV_ReadFile(run, 5, f) != 5) {
            OV_PrintDebugf(OV_WARNING, "RLE bitmap data truncated.\n");
            return false;
        }
        return true;
    }
    OVI_BoundsFault fault;
    long pos = OV_GetFilePosition(f);
    if (!OVI_CheckRleBounds(w, h, pos >= 0 && f->size >= pos ? f->size - pos : 0, &fault)) {
        OV_PrintDebugf(OV_WARNING, "RLE bitmap refused: %s.\n", fault.reason);
        b->width = b->height = 0;
        return false;
    }
    size_t total = (size_t)w * h;
    uint8_t *pixels = (uint8_t *)malloc(total * 4);
    if (!pixels)
        return false;
    // Texture format 1 takes the run's channel bytes in file order, and any other format swaps the
    // first and third: run 5,10,20,30,255 gives pixel 10,20,30,255 in format 1 and 30,20,10,255
    // otherwise.
    bool bgr = ov_state.texture_format == 1;
    size_t i = 0;
    while (i < total) {
        if (OV_ReadFile(run, 5, f) != 5) {
            OV_PrintDebugf(OV_WARNING, "RLE bitmap data truncated at pixel %ld of %ld.\n", (long)i, (long)total);
            free(pixels);
            b->width = b->height = 0;
            return false;
        }
        uint8_t px[4] = {bgr ? run[1] : run[3], run[2], bgr ? run[3] : run[1], run[4]};
        size_t count = run[0];
        // A run past the last pixel is cut short: with 3 pixels left, a count of 10 writes 3. A
        // count of 0 writes nothing and the loop reads on.
        if (count > total - i)
            count = total - i;
        for (size_t k = 0; k < count; k++, i++)
            memcpy(pixels + i * 4, px, 4);
    }
    b->pixels = pixels;
    return true;
}

bool OVI_WriteRLEBitmap(ov_bitmap_t *b, FILE *stream)
{
    if (!b || !stream)
        return false;
    uint8_t header[8];
    PutLe32(header, (uint32_t)b->width);
    PutLe32(header + 4, (uint32_t)b->height);
    if (fwrite(header, 1, 8, stream) != 8)
        return false;
    size_t total = (b->width > 0 && b->height > 0) ? (size_t)b->width * b->height : 0;
    if (total == 0 || !b->pixels) {
        uint8_t none[5] = {0, 0, 0, 0, 0};
        return fwrite(none, 1, 5, stream) == 5;
    }
    bool bgr = ov_state.texture_format == 1;
    size_t i = 0;
    while (i < total) {
        const uint8_t *p = b->pixels + i * 4;
        size_t count = 1;
        // The run grows while the next pixel's four bytes equal this one's, capped at 255 to fit
        // the count byte: 300 equal pixels become runs of 255 and 45.
        while (count < 255 && i + count < total && memcmp(p, b->pixels + (i + count) * 4, 4) == 0)
            count++;
        uint8_t run[5] = {(uint8_t)count, bgr ? p[0] : p[2], p[1], bgr ? p[2] : p[0], p[3]};
        if (fwrite(run, 1, 5, stream) != 5)
            return false;
        i += count;
    }
    return true;
}
