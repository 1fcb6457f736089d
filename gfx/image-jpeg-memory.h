// The memory libjpeg decodes a picture in, for the JPEG reader (gfx/image-jpeg.cpp).
//
// A file of several scans (a progressive one, or one whose components come in scans of
// their own) keeps every block's coefficients (2 bytes a sample of each component) until
// its last scan is read, and only then makes its rows. This manager lays those
// coefficients into the far end of the memory the decoded pixels will take, each band of
// blocks ordered by the rows it makes, so that the pixels, written from the top, only
// ever cover coefficients already turned into rows: the picture takes its pixels and the
// part of its coefficients that does not fit under them. That part is what it costs
// beyond a baseline picture of its size; with the pixels it stays within
// OVI_JpegMemoryBound (gfx/image-bounds.h), which every coding fits: the walker refuses a
// file beyond it before the library is handed it, and this manager before a scan is read.
//
// Every allocation the library makes for the picture passes through here and is counted,
// with the pixels, so that the most memory a decode held at once is known.
#ifndef OV_IMAGE_JPEG_MEMORY_H
#define OV_IMAGE_JPEG_MEMORY_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <jpeglib.h>

struct OVI_JpegArray;
struct OVI_JpegBlock;

struct OVI_JpegMemory {
    jpeg_memory_mgr pub;        // first: the library reaches the manager through it
    jpeg_memory_mgr *library;   // the library's own manager, holding what was made before
    OVI_JpegBlock *pools[JPOOL_NUMPOOLS];
    OVI_JpegArray *arrays;      // whole-image arrays asked for, placed by realize
    uint8_t *pixels;            // pixels with the coefficients at their end, until taken
    size_t pixels_size;
    size_t allowance;           // the most they may add
    size_t in_use, peak;
    char refusal[224];          // why the picture was refused, or empty
};

// Puts the manager in place of the library's on a decompressor just created; the
// coefficients may add at most `allowance` bytes beyond the pixels (the caller sets
// mem->allowance once the header is read).
void OVI_JpegMemoryInstall(j_decompress_ptr cinfo, OVI_JpegMemory *mem, size_t allowance);
// The decoded picture's pixels, output width x height x 4 bytes or more (the memory its
// coefficients lie in when it has them), counted with the rest; null when out of memory.
// The caller owns them (free()).
uint8_t *OVI_JpegMemoryTakePixels(j_decompress_ptr cinfo, OVI_JpegMemory *mem);

#endif
