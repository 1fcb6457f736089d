// Image resizing (see resize.h): bilinear in 11-bit fixed point for ratios up to 1.5,
// box averages of bilinear samples above it.
#include "gfx/resize.h"

#include "gfx/pixels.h"
#include "core/ov_state.h"
#include "nmaths.h"

#include <stdlib.h>
#include <string.h>

namespace {

// The bilinear value at source position (sx, sy), clamped fetches as in OVI_GetClampedPixel.
void Bilinear(const ov_bitmap_t *src, double sx, double sy, uint8_t out[4])
{
    // The integer part picks the top-left source pixel and the fraction becomes an 11-bit weight
    // from 0 to 2047; for example sx = 3.5 gives ix = 3 and fx = 1024.
    int ix = (int)sx, iy = (int)sy;
    int fx = (int)((sx - ix) * 2048), fy = (int)((sy - iy) * 2048);
    // The four weights always sum to 2048 * 2048 = 2^22, so shifting the weighted sum right by 22
    // divides it back to a byte; with fx = 1024 and fy = 0, pixels ix and ix + 1 each get half.
    uint32_t w[4] = {(uint32_t)((2048 - fx) * (2048 - fy)), (uint32_t)(fx * (2048 - fy)),
                     (uint32_t)((2048 - fx) * fy), (uint32_t)(fx * fy)};
    uint32_t p[4] = {OVI_GetClampedPixel(src, ix, iy), OVI_GetClampedPixel(src, ix + 1, iy),
                     OVI_GetClampedPixel(src, ix, iy + 1), OVI_GetClampedPixel(src, ix + 1, iy + 1)};
    for (int c = 0; c < 4; c++) {
        uint64_t sum = 0;
        for (int k = 0; k < 4; k++) {
            uint8_t bytes[4];
            // Each channel is taken in memory order, so the byte layout of the pixel is kept
            // whatever it is.
            memcpy(bytes, &p[k], 4);
            sum += (uint64_t)bytes[c] * w[k];
        }
        uint64_t v = sum >> 22;
        out[c] = (uint8_t)(v > 255 ? 255 : v);
    }
}

uint8_t Unit(float v)
{
    // Clamps to 0..1 and truncates, so 0.5 gives 127.
    return (uint8_t)(Clamp01(v) * 255.0f);
}

// Average of the bilinear samples over the footprint of destination pixel (x, y).
void Average(const ov_bitmap_t *src, double sx0, double sy0, double rx, double ry, uint8_t out[4])
{
    float colour[3] = {0, 0, 0}, alpha = 0;
    int samples = 0, opaque = 0;
    // Both bounds are inclusive and the step is one source pixel, so a ratio of 3 takes 4 by 4
    // samples.
    for (double sy = sy0; sy <= sy0 + ry; sy += 1.0) {
        for (double sx = sx0; sx <= sx0 + rx; sx += 1.0) {
            uint8_t p[4];
            Bilinear(src, sx, sy, p);
            samples++;
            alpha += p[3] / 255.0f;
            // Colour is averaged only over samples with some alpha, so fully transparent
            // neighbours do not darken an edge; alpha is averaged over all samples, so one white
            // opaque sample and one transparent one give white at alpha 127.
            if (p[3]) {
                opaque++;
                for (int c = 0; c < 3; c++)
                    colour[c] += p[c] / 255.0f;
            }
        }
    }
    for (int c = 0; c < 3; c++)
        out[c] = opaque ? Unit(colour[c] / opaque) : 0;
    out[3] = samples ? Unit(alpha / samples) : 0;
}

}  // namespace

void OVI_ResizeImageChunk(ov_bitmap_t *dst, ov_bitmap_t *src, int width, int height, int first_row, int end_row)
{
    if (!dst || !src || !dst->pixels || !src->pixels || width < 1 || height < 1)
        return;
    // The band of rows is held within [0, height); an empty or inverted band writes nothing.
    if (first_row < 0)
        first_row = 0;
    if (end_row > height)
        end_row = height;
    // At the same size the rows are copied unchanged, with a stride of width * 4 bytes.
    if (width == src->width && height == src->height) {
        for (int y = first_row; y < end_row; y++)
            memcpy(dst->pixels + (size_t)y * width * 4, src->pixels + (size_t)y * width * 4, (size_t)width * 4);
    } else {
        double rx = (double)src->width / width, ry = (double)src->height / height;
        // A source up to 1.5 times larger per axis, or any enlargement, is sampled once per pixel;
        // larger reductions average the footprint.
        bool bilinear = rx <= 1.5 && ry <= 1.5;
        for (int y = first_row; y < end_row; y++) {
            double sy = (double)y / height * src->height;
            for (int x = 0; x < width; x++) {
                double sx = (double)x / width * src->width;
                uint8_t *out = dst->pixels + ((size_t)y * width + x) * 4;
                if (bilinear)
                    Bilinear(src, sx, sy, out);
                else
                    Average(src, sx, sy, rx, ry, out);
            }
        }
    }
    // Runs once per chunk, on the destination bitmap.
    if (src->flags & OV_BITMAP_ALPHA)
        OVI_FixAlphaBleeding(dst);
}

bool OVI_CreateImageResized(ov_bitmap_t *dst, ov_bitmap_t *src, int width, int height)
{
    if (!dst) {
        OV_Popupf(OV_WARNING, "OVI_CreateImageResized bm_target is null.");
        return false;
    }
    if (!src) {
        OV_Popupf(OV_WARNING, "OVI_CreateImageResized bm_source is null.");
        return false;
    }
    if (!src->pixels) {
        OV_Popupf(OV_WARNING, "OVI_CreateImageResized bm_source '%s' has no pixels.", src->name ? src->name : "(null)");
        return false;
    }
    if (width < 1 || width > 65534 || height < 1 || height > 65534)
        return false;
    // The new buffer is allocated before the old one is freed, so a failed allocation leaves dst
    // as it was.
    uint8_t *pixels = (uint8_t *)malloc((size_t)width * height * 4);
    if (!pixels) {
        OV_PrintDebugf(OV_WARNING, "OVI_CreateImageResized out of memory for %dx%d.\n", width, height);
        return false;
    }
    free(dst->pixels);
    dst->pixels = pixels;
    dst->width = dst->src_width = width;
    dst->height = dst->src_height = height;
    // The source bitmap itself is modified here, before any sampling.
    OVI_FixAlphaBleeding(src);
    dst->flags = (uint16_t)((dst->flags & ~OV_BITMAP_ALPHA) | (src->flags & OV_BITMAP_ALPHA));
    OVI_ResizeImageChunk(dst, src, width, height, 0, height);
    return true;
}

void OVI_ScalerThread(void *job)
{
    ov_resize_job_t *j = (ov_resize_job_t *)job;
    // A null job does nothing; each job resizes only its own band of rows.
    if (j)
        OVI_ResizeImageChunk(j->dst, j->src, j->width, j->height, j->first_row, j->end_row);
}
