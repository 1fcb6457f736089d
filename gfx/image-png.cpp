// PNG files through libpng: decoding from memory into 4-byte pixels (every colour type,
// bit depth and interlacing libpng handles) and writing RGBA pixels to a stdio stream.
#include "gfx/image.h"

#include "gfx/image-bounds.h"

#include "core/fs/fs.h"
#include "core/ov_state.h"

#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Where libpng's reads come from, and how much it reads once the image rows are done.
struct PngMemReader {
    const uint8_t *data;
    size_t size;
    size_t offset;
    bool rows_known;        // set once the image's row layout is read
    bool interlaced;
    png_uint_32 height;
    size_t read_after_rows;  // bytes read after the last row
    bool stopped;            // the read was ended there: the image is whole
};

const char *NameOf(const ov_bitmap_t *b)
{
    return b && b->name ? b->name : "";
}

// Warnings are not errors for us: keep them quiet.
void PngWarning(png_structp, png_const_charp)
{
}

}  // namespace

namespace {

// What libpng may still read once every row is decoded: the end of the compressed
// stream and its checksums take a few bytes; more is data the image does not need,
// which libpng would otherwise inflate to its end (4 GB behind a 100x100 image).
const size_t kPngReadAfterRows = 16384;

// True once libpng has decoded the last row of the last pass.
bool RowsDone(png_structp png, const PngMemReader *r)
{
    if (!r->rows_known)
        return false;
    if (r->interlaced)
        return png_get_current_pass_number(png) >= 7;
    return png_get_current_row_number(png) >= r->height;
}

}  // namespace

// libpng read callback: copies the next bytes of the buffer; a read past its end is an
// error, and so is reading on far past the image's last row (the decoder then keeps
// the image it has: see kPngReadAfterRows).
void png_read_buffer_func(png_structp png, png_bytep out, png_size_t length)
{
    PngMemReader *r = (PngMemReader *)png_get_io_ptr(png);
    if (!r || length > r->size - r->offset) {
        png_error(png, "read past the end of the PNG data");
        return;
    }
    if (RowsDone(png, r)) {
        r->read_after_rows += length;
        if (r->read_after_rows > kPngReadAfterRows) {
            r->stopped = true;
            png_error(png, "data past the image's last row");
            return;
        }
    }
    memcpy(out, r->data + r->offset, length);
    r->offset += length;
}

bool check_if_png(const void *data, long size)
{
    if (!data || size < 4)
        return false;
    return png_sig_cmp((png_const_bytep)data, 0, 4) == 0;
}

namespace {

// One decoding run; everything libpng's jump may leave behind lives here, not on the stack.
struct PngRun {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep *rows = nullptr;
    char error[160] = "";  // libpng's reason for ending the decode
};

// libpng's errors: the reason kept for the refusal's message, then back to the jump.
void PngError(png_structp png, png_const_charp message)
{
    PngRun *run = (PngRun *)png_get_error_ptr(png);
    if (run)
        snprintf(run->error, sizeof run->error, "%s", message ? message : "");
    png_longjmp(png, 1);
}

// Widens a row decoded with 1..3 channels at the start of its 4-byte pixels, in place:
// from the last pixel back, so that no sample is overwritten before it is read. Grey
// alone is coverage (white, its value as alpha); grey and alpha keep both; RGB is opaque.
void WidenRow(uint8_t *row, int width, int channels)
{
    if (channels == 1) {
        // The commonest large case (masks, 1-bit art): eight samples at a time, read whole
        // before their 32 bytes of pixels are written; the odd ones at the end first.
        int x = width;
        for (; x % 8; x--) {
            const uint8_t pixel[4] = {255, 255, 255, row[x - 1]};
            memcpy(row + (size_t)(x - 1) * 4, pixel, 4);
        }
        while (x > 0) {
            x -= 8;
            uint8_t grey[8], pixels[32];
            memcpy(grey, row + x, 8);
            for (int k = 0; k < 8; k++) {
                pixels[k * 4] = pixels[k * 4 + 1] = pixels[k * 4 + 2] = 255;
                pixels[k * 4 + 3] = grey[k];
            }
            memcpy(row + (size_t)x * 4, pixels, 32);
        }
        return;
    }
    for (int x = width - 1; x >= 0; x--) {
        const uint8_t *src = row + (size_t)x * channels;
        uint8_t *dst = row + (size_t)x * 4;
        uint8_t r, g, b, a;
        switch (channels) {
        case 3:
            r = src[0], g = src[1], b = src[2], a = 255;
            break;
        case 2:
            r = g = b = src[0], a = src[1];
            break;
        default:
            r = g = b = 255, a = src[0];
            break;
        }
        dst[0] = r, dst[1] = g, dst[2] = b, dst[3] = a;
    }
}

// The decode proper; returns false on any failure (libpng errors come back through the jump).
bool DecodePng(ov_bitmap_t *b, PngRun *run, PngMemReader *reader, bool header_only)
{
    run->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, run, PngError, PngWarning);
    if (run->png)
        run->info = png_create_info_struct(run->png);
    if (!run->png || !run->info) {
        OV_PrintDebugf(OV_WARNING, "PNG ERROR: Image '%s' load failed.", NameOf(b));
        return false;
    }
    if (setjmp(png_jmpbuf(run->png)))
        return false;
    png_set_read_fn(run->png, reader, png_read_buffer_func);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Fuzz builds only: bad chunk and zlib checksums are ignored, so that mutated
    // headers and image data reach the decoder instead of failing the checksum.
    png_set_crc_action(run->png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(run->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_set_user_limits(run->png, OV_IMAGE_MAX_SIDE, OV_IMAGE_MAX_SIDE);
    // Memory for any one chunk (a colour profile unpacked, say) bounded by the file, a
    // handful of kept ancillary chunks, and the texts and palettes suggested, which
    // nothing here reads, skipped unread.
    png_set_chunk_malloc_max(run->png, OVI_DecoderMemoryFor(reader->size));
    png_set_chunk_cache_max(run->png, 32);
    static const png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0sPLT\0eXIf";
    png_set_keep_unknown_chunks(run->png, PNG_HANDLE_CHUNK_NEVER, kSkipped, (int)(sizeof kSkipped / 5));
    png_read_info(run->png, run->info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, color_type = 0;
    png_get_IHDR(run->png, run->info, &width, &height, &depth, &color_type, nullptr, nullptr, nullptr);
    if (!OVI_ImageSizeAllowed((long)width, (long)height))
        return false;
    b->width = (int32_t)width;
    b->height = (int32_t)height;
    if (header_only)
        return true;
    png_set_interlace_handling(run->png);
    double file_gamma = 0.0;
    if (png_get_gAMA(run->png, run->info, &file_gamma))
        png_set_gamma(run->png, 2.2, file_gamma);
    else
        png_set_gamma(run->png, 2.2, 0.45455);
    png_set_expand(run->png);
    png_set_strip_16(run->png);
    if (color_type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(run->png);
    if (color_type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(run->png);
    if (ov_state.texture_format == 1 && (color_type & PNG_COLOR_MASK_COLOR))
        png_set_bgr(run->png);
    if (png_get_valid(run->png, run->info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(run->png);
    png_read_update_info(run->png, run->info);

    size_t rowbytes = png_get_rowbytes(run->png, run->info);
    int channels = (int)(rowbytes / width);
    if (channels < 1 || channels > 4) {
        OV_Popupf(OV_WARNING, "Unsupported png '%s' with %d channels.\n", NameOf(b), channels);
        return false;
    }
    // Every row is decoded straight into the final pixels (a row of fewer channels at
    // the start of its own 4-byte row, widened in place afterwards): no whole-image
    // buffer in another format beside them.
    b->pixels = (uint8_t *)malloc((size_t)width * height * 4);
    run->rows = (png_bytep *)malloc(sizeof(png_bytep) * height);
    if (!b->pixels || !run->rows)
        return false;
    for (png_uint_32 y = 0; y < height; y++)
        run->rows[y] = b->pixels + (size_t)y * width * 4;
    reader->interlaced = png_get_interlace_type(run->png, run->info) != PNG_INTERLACE_NONE;
    reader->height = height;
    reader->rows_known = true;
    png_read_image(run->png, run->rows);
    return true;
}

// Gives the decoded rows their 4-byte pixels and the bitmap its alpha flag.
void FinishPixels(ov_bitmap_t *b, PngRun *run)
{
    size_t rowbytes = png_get_rowbytes(run->png, run->info);
    int channels = (int)(rowbytes / (size_t)b->width);
    if (channels < 4)
        for (int32_t y = 0; y < b->height; y++)
            WidenRow(run->rows[y], b->width, channels);
    if (channels == 3)
        b->flags &= (uint16_t)~OV_BITMAP_ALPHA;
    else
        b->flags |= OV_BITMAP_ALPHA;
}

// Decodes the file (or reads its header). A refusal is said with the file and noted for the
// loader's notice; when judging (judge given), nothing is said and the reason goes there.
bool LoadPng(ov_bitmap_t *b, const void *data, long size, bool header_only, OVI_BoundsFault *judge = nullptr)
{
    if (!b)
        return false;
    b->width = b->height = 0;
    free(b->pixels);
    b->pixels = nullptr;
    b->flags |= OV_BITMAP_RELOADABLE;
    b->flags &= (uint16_t)~OV_BITMAP_ALPHA;
    auto refuse = [&](const char *reason) {
        if (judge) {
            snprintf(judge->reason, sizeof judge->reason, "%s", reason);
            return;
        }
        OV_PrintDebugf(OV_WARNING, "PNG ERROR: Image '%s' refused: %s.\n", NameOf(b), reason);
        OVI_NoteImageRefusal(reason);
    };
    OVI_BoundsFault fault;
    if (!OVI_CheckPngBounds((const uint8_t *)data, data && size > 0 ? (size_t)size : 0, &fault)) {
        refuse(fault.reason);
        return false;
    }
    PngMemReader reader = {(const uint8_t *)data, (size_t)size, 0, false, false, 0, 0, false};
    PngRun run;
    bool ok = DecodePng(b, &run, &reader, header_only);
    // Reading was ended after the last row: the image is whole, the surplus unread. The
    // chunks after the image data (nothing here reads them) are not read either.
    // (Noted in the log, not warned of: the picture is drawn whole.)
    if (!ok && reader.stopped && run.rows) {
        if (!judge)
            OV_PrintDebugf(OV_INFO, "PNG: Image '%s' has data past its last row; not decoded.\n", NameOf(b));
        ok = true;
    }
    if (!ok) {
        char reason[200];
        if (run.error[0])
            snprintf(reason, sizeof reason, "its image data do not decode (%s)", run.error);
        else if (b->width == 0 || b->height == 0)
            snprintf(reason, sizeof reason, "its PNG header declares a picture larger than %d pixels a side",
                     (int)OV_IMAGE_MAX_SIDE);
        else
            snprintf(reason, sizeof reason, "there is no memory to decode it");
        refuse(reason);
    }
    if (ok && !header_only)
        FinishPixels(b, &run);
    if (run.png)
        png_destroy_read_struct(&run.png, run.info ? &run.info : nullptr, nullptr);
    free(run.rows);
    if (!ok) {
        free(b->pixels);
        b->pixels = nullptr;
    }
    return ok;
}

}  // namespace

bool OVI_LoadBitmapMemPNG(ov_bitmap_t *b, const void *data, long size)
{
    return LoadPng(b, data, size, false);
}

bool OVI_GetImageDimensionsPNG(ov_bitmap_t *b, const void *data, long size)
{
    return LoadPng(b, data, size, true);
}

bool OVI_PngDecodes(const uint8_t *data, size_t size, OVI_BoundsFault *why)
{
    return OVI_DecodesQuietly(
        [](ov_bitmap_t *b, const void *d, long n, OVI_BoundsFault *j) { return LoadPng(b, d, n, false, j); }, data,
        size, why);
}

namespace {

struct PngWriteRun {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep *rows = nullptr;
};

bool EncodePng(ov_bitmap_t *b, FILE *stream, PngWriteRun *run)
{
    run->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, PngWarning);
    if (run->png)
        run->info = png_create_info_struct(run->png);
    if (!run->png || !run->info)
        return false;
    if (setjmp(png_jmpbuf(run->png)))
        return false;
    png_init_io(run->png, stream);
    png_uint_32 width = (png_uint_32)b->width, height = (png_uint_32)b->height;
    png_set_IHDR(run->png, run->info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_8 bits = {8, 8, 8, 0, 8};
    png_set_sBIT(run->png, run->info, &bits);
    png_write_info(run->png, run->info);
    if (ov_state.texture_format == 1)
        png_set_bgr(run->png);
    if (height > PNG_UINT_32_MAX / sizeof(png_bytep) || height > 0x3FFFFFFF)
        png_error(run->png, "Image is too tall to process in memory");
    run->rows = (png_bytep *)malloc(sizeof(png_bytep) * (height ? height : 1));
    if (!run->rows)
        return false;
    for (png_uint_32 y = 0; y < height; y++)
        run->rows[y] = b->pixels + (size_t)y * width * 4;
    png_write_image(run->png, run->rows);
    png_write_end(run->png, run->info);
    return true;
}

}  // namespace

bool OVI_WritePNG(ov_bitmap_t *b, FILE *stream)
{
    if (!stream || !b || !b->pixels || b->width < 1 || b->height < 1)
        return false;
    PngWriteRun run;
    bool ok = EncodePng(b, stream, &run);
    if (run.png)
        png_destroy_write_struct(&run.png, run.info ? &run.info : nullptr);
    free(run.rows);
    return ok;
}

bool OVI_WritePNG(ov_bitmap_t *b, const char *native_path)
{
    if (!native_path)
        return false;
    // Written beside the file and put in place whole, so a failure leaves the old file.
    FILE *f = OVFS_OpenTempSibling(native_path, "wb");
    if (!f)
        return false;
    bool ok = OVI_WritePNG(b, f);
    return OVFS_FinishTempSibling(f, native_path, ok);
}
