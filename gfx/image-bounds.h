// Checks made on an image file's bytes before a decoder library is handed them: every
// length the file declares (a PNG chunk, a JPEG segment, a TGA's pixel data, an RLE
// bitmap's runs) must fit in the bytes that remain, and the image the header declares
// must be one the data can fill, so that a decoder's work and memory stay bounded by
// the size of the file. Each check answers true, or false with the reason in `why`.
#ifndef OV_IMAGE_BOUNDS_H
#define OV_IMAGE_BOUNDS_H

#include <stddef.h>
#include <stdint.h>

// Why a file was refused: which part of it, what it declares and what is left.
struct OVI_BoundsFault {
    char reason[256];  // said in the log only
};

// The one walker of a PNG's structure, run by the decoder before libpng: the signature,
// then the chunk list from its header chunk, each length at most 2^31 - 1 and within the
// bytes after its header, no critical chunk the decoder does not know, up to IEND, which
// ends the picture (bytes after it are no part of it, as libpng never reads them); the
// image data must hold enough compressed bytes for the size the header declares
// (deflate packs at most 1032 bytes into one).
bool OVI_CheckPngBounds(const uint8_t *data, size_t size, OVI_BoundsFault *why);
// The start's check of a PNG: the decoder's own decode of the whole picture (the walker,
// then libpng), saying nothing; false with the reason the load would give.
bool OVI_PngDecodes(const uint8_t *data, size_t size, OVI_BoundsFault *why);
// The one walker of a JPEG's structure, for the decoder and for the start's check of the
// program's files alike (image-bounds-jpeg.cpp): the start-of-image marker, then the
// marker segments and scans up to the end-of-image marker (bytes after it are no part of
// the picture): each segment's length at least 2 and within the bytes left; one frame
// header, of 8-bit samples, naming each component once; at most OV_JPEG_MAX_SCANS scans,
// each naming components of the frame, once each; no arithmetic coding; each scan's coded
// data at least the bits its blocks need at the least (two a block for a sequential scan,
// one for a progressive DC scan) and its restart markers all there, in order; a
// progressive file's scans in a progression the standard allows (libjpeg's own rules,
// checked before any scan is decoded, so that no scan is worked through twice); a picture
// of several scans within OVI_JpegMemoryBound.
// The decoder's OVI_CheckJpegBounds refuses the damaged files before libjpeg and leaves to
// it those it refuses by itself (no start marker; cut before its first scan), so that they
// are told in its words, and those that lack their end marker.
// OVI_JpegWhole answers whether the file is one the decoder draws, for the start's check:
// the decoder's own decode of the whole picture (the walk, then libjpeg, saying nothing),
// false with the reason its load gives (a table missing, a scan's data damaged, a scan
// missing from a file cut before its end marker) (image-jpeg.cpp).
bool OVI_JpegWhole(const uint8_t *data, size_t size, OVI_BoundsFault *why);
bool OVI_CheckJpegBounds(const uint8_t *data, size_t size, OVI_BoundsFault *why);
// The id field within the file; uncompressed pixel data present whole, run-length data
// at least one packet for every 128 pixels.
bool OVI_CheckTgaBounds(const uint8_t *data, size_t size, OVI_BoundsFault *why);
// The start's check of a TGA picture: the reader's own decode, saying nothing; false with
// the reason its load would give (image-tga.cpp).
bool OVI_TgaDecodes(const uint8_t *data, size_t size, OVI_BoundsFault *why);
// An RLE bitmap of w x h pixels: its runs (5 bytes, at most 255 pixels each) must fit in
// the bytes left after its header.
bool OVI_CheckRleBounds(long w, long h, long bytes_left, OVI_BoundsFault *why);

// Fills why's reason from the format and answers false (for the walkers).
bool OVI_RefuseBounds(OVI_BoundsFault *why, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

enum {
    // The most scans a JPEG may have (a progressive file needs about a dozen; each
    // scan is a pass over the whole image).
    OV_JPEG_MAX_SCANS = 256,
    // The multiple of a JPEG's pixels' memory it may hold (see OVI_JpegMemoryBound).
    OV_JPEG_MEMORY_TIMES = 3,
};

// The most memory the JPEG decoder may hold for a picture of w x h pixels coded in MCUs of
// mcu_w x mcu_h pixels, beyond what its file warrants (OVI_DecoderMemoryFor): its pixels
// and the coefficients a picture of several scans keeps until its last, which take at most
// OV_JPEG_MEMORY_TIMES times the memory of its pixels counted over whole MCUs (4 bytes a
// pixel; up to four components of 2 bytes a sample). Every coding the library reads fits.
uint64_t OVI_JpegMemoryBound(uint64_t w, uint64_t h, uint64_t mcu_w, uint64_t mcu_h);

// The graphics service's walker of a program file (core/service-calls.h): a picture's
// (PNG, JPEG, TGA) by its decoder's decode, a font's by the font reader; -1 for another
// name.
int OVI_GraphicsStructureDamage(const char *name, const void *data, size_t size, char *why, size_t why_size);

// A decoder's judgement of a whole file: `decode` (saying nothing, its reason into its
// last argument) run on a bitmap of its own, whose pixels are given back at once.
bool OVI_DecodesQuietly(bool (*decode)(struct ov_bitmap_t *, const void *, long, OVI_BoundsFault *),
                        const uint8_t *data, size_t size, OVI_BoundsFault *why);

// Heap memory a decoder library may take for one file of `size` bytes beyond the
// image itself (its tables, buffers and ancillary chunks).
size_t OVI_DecoderMemoryFor(size_t size);

#endif
