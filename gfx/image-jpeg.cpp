// JPEG files through libjpeg (IJG interface 62): decoding from memory with an
// in-memory data source, and writing packed RGB rows as a baseline JPEG.
#include "gfx/image.h"

#include "gfx/image-bounds.h"
#include "gfx/image-jpeg-memory.h"

#include "core/fs/fs.h"
#include "core/ov_state.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// The error manager with the place to jump back to.
struct JpegError {
    jpeg_error_mgr pub;
    sigjmp_buf jump;
    bool ran_out;  // the data ended before the end-of-image marker
    bool quiet;    // decoding: the library's message is kept for the refusal, not logged
    char message[JMSG_LENGTH_MAX];
};

// The memory source: the caller's buffer and the fake end-of-image marker.
struct JpegMemorySource {
    jpeg_source_mgr pub;
    const JOCTET *data;
    size_t size;
    JOCTET eoi[2];
};

// Library messages go to the engine's debug output, not to stderr.
void OutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    OV_PrintDebugf(OV_INFO, "JPEG: %s\n", text);
}

}  // namespace

// Error exit: formats the library's message and jumps back to the loader.
void my_error_exit(j_common_ptr cinfo)
{
    JpegError *err = (JpegError *)cinfo->err;
    cinfo->err->format_message(cinfo, err->message);
    if (!err->quiet)
        OV_PrintDebugf(OV_INFO, "JPEG error: %s\n", err->message);
    siglongjmp(err->jump, 1);
}

namespace {

// The library's warnings while decoding: a picture is drawn whole or refused, and one that
// is drawn says nothing. The file ended before its end marker: noted (a picture may be
// whole, only its end marker cut off; one of several scans is drawn only when its scans
// are all there, see DecodeJpeg). The warnings that say the coded data are damaged end the
// decode as an error, told in the library's words: a marker came before a scan's data were
// complete (the file's end shows as one) while rows are still to come, a code that is no
// code of its table, bytes where a marker should be, a restart out of its place, a scan
// out of the order of a progression; the library would fill the picture in with what it
// guessed, or work through a scan again. Other warnings (a JFIF revision, an unknown
// colour transform) leave the picture as it is drawn everywhere.
void EmitMessage(j_common_ptr cinfo, int level)
{
    jpeg_error_mgr *err = cinfo->err;
    const jpeg_decompress_struct *d = cinfo->is_decompressor ? (const jpeg_decompress_struct *)cinfo : nullptr;
    bool rows_done = d && d->output_height > 0 && d->output_scanline >= d->output_height;
    if (level >= 0) {
        if (err->trace_level >= level)
            err->output_message(cinfo);
        return;
    }
    err->num_warnings++;
    switch (err->msg_code) {
    case JWRN_JPEG_EOF:
        ((JpegError *)err)->ran_out = true;
        break;
    case JWRN_HIT_MARKER:
        if (!rows_done)
            my_error_exit(cinfo);
        break;
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
        my_error_exit(cinfo);
        break;
    default:
        break;
    }
}

}  // namespace

void init_source(j_decompress_ptr)
{
}

void term_source(j_decompress_ptr)
{
}

// Reached only when the data ran out: warns (which ends the decode, see EmitMessage)
// and supplies an end-of-image marker.
boolean fill_input_buffer(j_decompress_ptr cinfo)
{
    JpegMemorySource *src = (JpegMemorySource *)cinfo->src;
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->eoi[0] = (JOCTET)0xFF;
    src->eoi[1] = (JOCTET)JPEG_EOI;
    src->pub.next_input_byte = src->eoi;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long n)
{
    if (n <= 0)
        return;
    jpeg_source_mgr *src = cinfo->src;
    while (n > (long)src->bytes_in_buffer) {
        n -= (long)src->bytes_in_buffer;
        fill_input_buffer(cinfo);
    }
    src->next_input_byte += n;
    src->bytes_in_buffer -= (size_t)n;
}

// Points the decompressor at the caller's buffer (source allocated once per decompressor).
void jpeg_memory_src(j_decompress_ptr cinfo, const JOCTET *data, size_t size)
{
    if (!cinfo->src)
        cinfo->src = (jpeg_source_mgr *)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_PERMANENT,
                                                                   sizeof(JpegMemorySource));
    JpegMemorySource *src = (JpegMemorySource *)cinfo->src;
    src->pub.init_source = init_source;
    src->pub.fill_input_buffer = fill_input_buffer;
    src->pub.skip_input_data = skip_input_data;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = term_source;
    src->data = data;
    src->size = size;
    src->pub.next_input_byte = data;
    src->pub.bytes_in_buffer = size;
}

namespace {

// The components each scan of a sequential picture brought (a progressive one keeps its
// own record of every coefficient's precision), noted as the library reads each scan.
struct ScanRecord {
    jpeg_progress_mgr pub;
    int last_scan;
    unsigned components;
};

void NoteScan(j_common_ptr cinfo)
{
    j_decompress_ptr d = (j_decompress_ptr)cinfo;
    ScanRecord *r = (ScanRecord *)d->progress;
    if (d->input_scan_number == r->last_scan)
        return;
    r->last_scan = d->input_scan_number;
    for (int i = 0; i < d->comps_in_scan && i < MAX_COMPS_IN_SCAN; i++)
        r->components |= 1u << (d->cur_comp_info[i]->component_index & 31);
}

// True when the scans read bring the whole picture: every coefficient of every component
// at its full precision (progressive), or every component scanned (sequential).
bool ScansComplete(j_decompress_ptr d, const ScanRecord &r)
{
    if (d->progressive_mode) {
        if (!d->coef_bits)
            return false;
        for (int c = 0; c < d->num_components; c++)
            for (int k = 0; k < DCTSIZE2; k++)
                if (d->coef_bits[c][k] != 0)
                    return false;
        return true;
    }
    return r.components == (1u << d->num_components) - 1;
}

// What must survive a jump back out of the library.
struct JpegRun {
    jpeg_decompress_struct cinfo;
    JpegError err;
    OVI_JpegMemory mem;
    ScanRecord scans;
    bool created = false;
    char refusal[192];  // why the decoder refused the picture, or empty
};

// What a run of the decoder does: decode, read the size, or judge the file by decoding it
// whole (without a word to the log: the caller says the reason).
enum class JpegMode { kDecode, kDimensions, kJudge };

// The most memory the last decode on this thread held at once.
thread_local size_t last_peak = 0;

uint8_t Times(uint8_t a, uint8_t b)
{
    return (uint8_t)((a * b + 127) / 255);
}

// Stores one decoded scanline of any component count as 4-byte pixels. Four components
// are inks (cyan, magenta, yellow, black), each taking its share of the light the paper
// gives back, stored inverted (255 for no ink) as Adobe's programs write them and as
// other decoders read every such file, with Adobe's marker or without.
void StoreRow(const JSAMPLE *src, int components, int width, uint8_t *dst)
{
    bool bgr = ov_state.texture_format == 1;
    for (int x = 0; x < width; x++, dst += 4) {
        uint8_t r, g, bl;
        if (components == 4) {
            const JSAMPLE *p = src + x * 4;
            r = Times(p[0], p[3]);
            g = Times(p[1], p[3]);
            bl = Times(p[2], p[3]);
        } else if (components >= 3) {
            r = src[x * components];
            g = src[x * components + 1];
            bl = src[x * components + 2];
        } else {
            r = g = bl = src[x * components];
        }
        dst[0] = bgr ? bl : r;
        dst[1] = g;
        dst[2] = bgr ? r : bl;
        dst[3] = 255;
    }
}

// Returns 1 on success, 0 on failure with its popup raised, -1 after a library error.
int DecodeJpeg(ov_bitmap_t *b, JpegRun *run, const void *data, long size, JpegMode mode)
{
    run->cinfo.err = jpeg_std_error(&run->err.pub);
    run->err.quiet = true;
    run->err.pub.error_exit = my_error_exit;
    run->err.pub.output_message = OutputMessage;
    run->err.pub.emit_message = EmitMessage;
    if (sigsetjmp(run->err.jump, 0))
        return -1;
    jpeg_create_decompress(&run->cinfo);
    run->created = true;
    // What a picture of several scans keeps beyond its pixels is bounded once its header
    // is read (see image-jpeg-memory.h).
    OVI_JpegMemoryInstall(&run->cinfo, &run->mem, 0);
    run->scans.pub.progress_monitor = NoteScan;
    run->scans.last_scan = -1;
    run->cinfo.progress = &run->scans.pub;
    jpeg_memory_src(&run->cinfo, (const JOCTET *)data, (size_t)size);
    // No marker is kept beyond what decoding needs (none is asked for with jpeg_save_markers).
    jpeg_read_header(&run->cinfo, TRUE);
    const jpeg_decompress_struct &c = run->cinfo;
    if (!OVI_ImageSizeAllowed((long)c.image_width, (long)c.image_height)) {
        snprintf(run->refusal, sizeof run->refusal, "its %ux%u picture is larger than the %d pixels a side the "
                 "decoder draws", c.image_width, c.image_height, (int)OV_IMAGE_MAX_SIDE);
        return 0;
    }
    const uint64_t pixels = (uint64_t)c.image_width * c.image_height * 4;
    run->mem.allowance = (size_t)(OVI_JpegMemoryBound(c.image_width, c.image_height, 8 * c.max_h_samp_factor,
                                                      8 * c.max_v_samp_factor) - pixels);
    if (mode == JpegMode::kDimensions) {
        b->width = (int32_t)run->cinfo.image_width;
        b->height = (int32_t)run->cinfo.image_height;
        return 1;
    }
    J_COLOR_SPACE space = run->cinfo.jpeg_color_space;
    if (space == JCS_GRAYSCALE || space == JCS_YCbCr)
        run->cinfo.out_color_space = JCS_RGB;
    else if (space == JCS_CMYK || space == JCS_YCCK)
        run->cinfo.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&run->cinfo);
    // A picture of several scans has read them all by now. One whose file ended before
    // its end marker is drawn when its scans make the whole picture; one that lacks a
    // scan would be drawn with a part missing, without any other sign.
    if (run->err.ran_out && jpeg_has_multiple_scans(&run->cinfo) && !ScansComplete(&run->cinfo, run->scans)) {
        snprintf(run->refusal, sizeof run->refusal, "it ends before its last scan (its end marker missing, its "
                 "scans leave part of the picture unsent)");
        return 0;
    }
    int width = (int)run->cinfo.output_width, height = (int)run->cinfo.output_height;
    int components = run->cinfo.output_components;
    if (!OVI_ImageSizeAllowed(width, height) || components < 1)
        return 0;
    b->width = width;
    b->height = height;
    b->pixels = OVI_JpegMemoryTakePixels(&run->cinfo, &run->mem);
    if (!b->pixels) {
        snprintf(run->refusal, sizeof run->refusal, "there is no memory for its %dx%d pixels", width, height);
        return 0;
    }
    size_t taken = run->mem.pixels_size;
    JSAMPARRAY row = (*run->cinfo.mem->alloc_sarray)((j_common_ptr)&run->cinfo, JPOOL_IMAGE,
                                                     (JDIMENSION)(width * components), 1);
    while (run->cinfo.output_scanline < run->cinfo.output_height) {
        int y = (int)run->cinfo.output_scanline;
        if (jpeg_read_scanlines(&run->cinfo, row, 1) != 1)
            break;
        StoreRow(row[0], components, width, b->pixels + (size_t)y * width * 4);
    }
    jpeg_finish_decompress(&run->cinfo);
    // The coefficients' memory beyond the pixels goes back (shrinking in place).
    if (taken > pixels) {
        uint8_t *fit = (uint8_t *)realloc(b->pixels, (size_t)pixels);
        if (fit)
            b->pixels = fit;
    }
    return 1;
}

// Decodes the file (or reads its header). A refusal is said with the file and the
// decoder's reason (the walker's, the memory bound's or the library's own message) and
// noted for the loader's notice; when judging, nothing is said and the reason goes to why.
// A picture drawn says nothing.
bool LoadJpeg(ov_bitmap_t *b, const void *data, long size, JpegMode mode, OVI_BoundsFault *why = nullptr)
{
    const bool judging = mode == JpegMode::kJudge;
    if (!b)
        return false;
    b->width = b->height = 0;
    free(b->pixels);
    b->pixels = nullptr;
    b->flags &= (uint16_t)~OV_BITMAP_ALPHA;
    b->flags |= OV_BITMAP_RELOADABLE;
    auto refuse = [&](const char *reason) {
        if (judging) {
            snprintf(why->reason, sizeof why->reason, "%s", reason);
            return;
        }
        OV_PrintDebugf(OV_WARNING, "Load JPG - image '%s' refused: %s.\n", b->name ? b->name : "", reason);
        OVI_NoteImageRefusal(reason);
    };
    OVI_BoundsFault fault;
    if (!data || size < 1 || !OVI_CheckJpegBounds((const uint8_t *)data, (size_t)size, &fault)) {
        refuse(data && size > 0 ? fault.reason : "it is empty");
        return false;
    }
    JpegRun *run = (JpegRun *)calloc(1, sizeof(JpegRun));
    if (!run) {
        refuse("there is no memory to decode it");
        return false;
    }
    int result = DecodeJpeg(b, run, data, size, mode);
    if (run->created)
        jpeg_destroy_decompress(&run->cinfo);
    last_peak = run->mem.peak;
    if (result <= 0) {
        const char *refusal = run->mem.refusal[0] ? run->mem.refusal : run->refusal;
        refuse(refusal[0] ? refusal : run->err.message[0] ? run->err.message : "it does not decode");
    }
    free(run);
    if (result <= 0) {
        free(b->pixels);
        b->pixels = nullptr;
        return false;
    }
    return true;
}

}  // namespace

bool OVI_LoadBitmapMemJPG(ov_bitmap_t *b, const void *data, long size)
{
    return LoadJpeg(b, data, size, JpegMode::kDecode);
}

bool OVI_GetImageDimensionsJPG(ov_bitmap_t *b, const void *data, long size)
{
    return LoadJpeg(b, data, size, JpegMode::kDimensions);
}

bool OVI_JpegWhole(const uint8_t *data, size_t size, OVI_BoundsFault *why)
{
    return OVI_DecodesQuietly(
        [](ov_bitmap_t *b, const void *d, long n, OVI_BoundsFault *j) { return LoadJpeg(b, d, n, JpegMode::kJudge, j); },
        data, size, why);
}

size_t OVI_JpegPeakMemory()
{
    return last_peak;
}

namespace {

struct JpegWriteRun {
    jpeg_compress_struct cinfo;
    JpegError err;
    FILE *file;
    bool created;
};

bool EncodeJpeg(JpegWriteRun *run, const uint8_t *rgb, int width, int height, int quality)
{
    run->cinfo.err = jpeg_std_error(&run->err.pub);
    run->err.pub.error_exit = my_error_exit;
    run->err.pub.output_message = OutputMessage;
    if (sigsetjmp(run->err.jump, 0))
        return false;
    jpeg_create_compress(&run->cinfo);
    run->created = true;
    jpeg_stdio_dest(&run->cinfo, run->file);
    run->cinfo.image_width = (JDIMENSION)width;
    run->cinfo.image_height = (JDIMENSION)height;
    run->cinfo.input_components = 3;
    run->cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&run->cinfo);
    jpeg_set_quality(&run->cinfo, quality, TRUE);
    jpeg_start_compress(&run->cinfo, TRUE);
    while (run->cinfo.next_scanline < run->cinfo.image_height) {
        JSAMPROW row = (JSAMPROW)(rgb + (size_t)run->cinfo.next_scanline * width * 3);
        jpeg_write_scanlines(&run->cinfo, &row, 1);
    }
    jpeg_finish_compress(&run->cinfo);
    return true;
}

}  // namespace

int write_JPEG_file(const char *native_path, const uint8_t *rgb, int width, int height, int quality)
{
    // Written beside the file and put in place whole, so a failure leaves the old file.
    FILE *f = OVFS_OpenTempSibling(native_path, "wb");
    if (!f)
        return 0;
    JpegWriteRun *run = (JpegWriteRun *)calloc(1, sizeof(JpegWriteRun));
    if (!run) {
        OVFS_FinishTempSibling(f, native_path, false);
        return 0;
    }
    run->file = f;
    bool ok = EncodeJpeg(run, rgb, width, height, quality);
    if (run->created)
        jpeg_destroy_compress(&run->cinfo);
    free(run);
    return OVFS_FinishTempSibling(f, native_path, ok) ? 1 : 0;
}

bool OVI_WriteJPG(ov_bitmap_t *b, const char *native_path, int quality)
{
    if (!b || !b->pixels || b->width < 1 || b->height < 1 || !native_path)
        return false;
    size_t count = (size_t)b->width * b->height;
    uint8_t *rgb = (uint8_t *)malloc(count * 3);
    if (!rgb)
        return false;
    bool bgr = ov_state.texture_format == 1;
    for (size_t i = 0; i < count; i++) {
        const uint8_t *p = b->pixels + i * 4;
        rgb[i * 3] = bgr ? p[2] : p[0];
        rgb[i * 3 + 1] = p[1];
        rgb[i * 3 + 2] = bgr ? p[0] : p[2];
    }
    int ok = write_JPEG_file(native_path, rgb, b->width, b->height, quality);
    free(rgb);
    return ok != 0;
}
