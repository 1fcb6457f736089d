// The memory libjpeg decodes a picture in (see image-jpeg-memory.h).
#include "gfx/image-jpeg-memory.h"

#include <stdlib.h>
#include <string.h>

#include <jerror.h>

// One allocation of a pool: this header, then the object at kAlign bytes.
struct OVI_JpegBlock {
    OVI_JpegBlock *next;
    size_t size;
};

// A whole-image array asked for before the arrays are placed.
struct OVI_JpegArray {
    OVI_JpegArray *next;
    bool blocks;          // coefficient blocks, else samples
    bool pre_zero;
    JDIMENSION per_row;   // blocks or samples in a row
    JDIMENSION rows;
    void **row;           // each row's place, once placed
};

namespace {

// The library's vector code reads and writes whole 32-byte words (and sample rows in
// whole 64-byte runs): every object starts at a multiple of 64 bytes.
const size_t kAlign = 64;

// Bands of coefficient rows the library may still read behind the band it turns into
// pixel rows: block smoothing looks two block rows up, and the band below is made before
// the last rows of the one above are handed out.
const size_t kBandsBehind = 3;

OVI_JpegMemory *Of(j_common_ptr cinfo)
{
    return (OVI_JpegMemory *)cinfo->mem;
}

void Count(OVI_JpegMemory *m, size_t bytes)
{
    m->in_use += bytes;
    if (m->in_use > m->peak)
        m->peak = m->in_use;
}

void *Allocate(j_common_ptr cinfo, int pool, size_t size)
{
    OVI_JpegMemory *m = Of(cinfo);
    if (pool < 0 || pool >= JPOOL_NUMPOOLS)
        ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
    void *p = nullptr;
    if (size > ((size_t)1 << 40) || posix_memalign(&p, kAlign, kAlign + size) != 0)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
    OVI_JpegBlock *b = (OVI_JpegBlock *)p;
    b->size = size;
    b->next = m->pools[pool];
    m->pools[pool] = b;
    Count(m, kAlign + size);
    return (uint8_t *)p + kAlign;
}

void *AllocSmall(j_common_ptr cinfo, int pool, size_t size)
{
    return Allocate(cinfo, pool, size);
}

// Rows of samples padded to whole 64-byte runs, as the library's vector code expects.
size_t SampleRowBytes(JDIMENSION samples)
{
    return ((size_t)samples * sizeof(JSAMPLE) + kAlign - 1) / kAlign * kAlign;
}

size_t BlockRowBytes(JDIMENSION blocks)
{
    return (size_t)blocks * sizeof(JBLOCK);
}

size_t RowBytes(const OVI_JpegArray *a)
{
    return a->blocks ? BlockRowBytes(a->per_row) : SampleRowBytes(a->per_row);
}

// Row pointers and rows in one allocation.
void **AllocRows(j_common_ptr cinfo, int pool, size_t row_bytes, JDIMENSION rows)
{
    if (rows == 0 || row_bytes > ((size_t)1 << 32) || (uint64_t)row_bytes * rows > ((uint64_t)1 << 40))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 2);
    size_t table = ((size_t)rows * sizeof(void *) + kAlign - 1) / kAlign * kAlign;
    uint8_t *p = (uint8_t *)Allocate(cinfo, pool, table + row_bytes * rows);
    void **row = (void **)p;
    for (JDIMENSION i = 0; i < rows; i++)
        row[i] = p + table + row_bytes * i;
    return row;
}

JSAMPARRAY AllocSarray(j_common_ptr cinfo, int pool, JDIMENSION samples, JDIMENSION rows)
{
    return (JSAMPARRAY)AllocRows(cinfo, pool, SampleRowBytes(samples), rows);
}

JBLOCKARRAY AllocBarray(j_common_ptr cinfo, int pool, JDIMENSION blocks, JDIMENSION rows)
{
    return (JBLOCKARRAY)AllocRows(cinfo, pool, BlockRowBytes(blocks), rows);
}

OVI_JpegArray *Request(j_common_ptr cinfo, int pool, boolean pre_zero, JDIMENSION per_row, JDIMENSION rows,
                       bool blocks)
{
    // Whole-image arrays live as long as the picture.
    if (pool != JPOOL_IMAGE)
        ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
    OVI_JpegMemory *m = Of(cinfo);
    OVI_JpegArray *a = (OVI_JpegArray *)Allocate(cinfo, JPOOL_IMAGE, sizeof(OVI_JpegArray));
    memset(a, 0, sizeof *a);
    a->blocks = blocks;
    a->pre_zero = pre_zero != 0;
    a->per_row = per_row;
    a->rows = rows;
    a->next = m->arrays;
    m->arrays = a;
    return a;
}

jvirt_sarray_ptr RequestSarray(j_common_ptr cinfo, int pool, boolean pre_zero, JDIMENSION samples, JDIMENSION rows,
                               JDIMENSION)
{
    return (jvirt_sarray_ptr)Request(cinfo, pool, pre_zero, samples, rows, false);
}

jvirt_barray_ptr RequestBarray(j_common_ptr cinfo, int pool, boolean pre_zero, JDIMENSION blocks, JDIMENSION rows,
                               JDIMENSION)
{
    return (jvirt_barray_ptr)Request(cinfo, pool, pre_zero, blocks, rows, true);
}

// Lays the coefficient arrays into the end of the pixels' memory, band by band: band k
// (the blocks that make the k-th row of iMCUs, of every component) follows band k - 1.
// Pixel rows of band k end at (k + 1) x `band_pixels` bytes (or the pixels' end) and must
// stay below the coefficients of band k - kBandsBehind; the memory is the largest such
// end, and never less than the pixels.
void PlaceCoefficients(j_common_ptr cinfo, OVI_JpegMemory *m)
{
    j_decompress_ptr d = (j_decompress_ptr)cinfo;
    uint64_t bands = d->total_iMCU_rows > 0 ? d->total_iMCU_rows : 1;
    uint64_t band = 0;  // coefficient bytes of one band
    for (OVI_JpegArray *a = m->arrays; a; a = a->next)
        if (a->blocks)
            band += (a->rows + bands - 1) / bands * RowBytes(a);
    if (band == 0)
        return;
    uint64_t pixels = (uint64_t)d->output_width * d->output_height * 4;
    uint64_t band_pixels = (uint64_t)d->output_width * 4 * d->max_v_samp_factor * d->min_DCT_scaled_size;
    uint64_t coefficients = bands * band, size = pixels;
    for (uint64_t k = 0; k < bands; k++) {
        uint64_t kept = k > kBandsBehind ? k - kBandsBehind : 0;
        uint64_t rows_end = (k + 1) * band_pixels < pixels ? (k + 1) * band_pixels : pixels;
        uint64_t end = coefficients + rows_end - kept * band;
        size = end > size ? end : size;
    }
    size = (size + kAlign - 1) / kAlign * kAlign;
    if (size - pixels > m->allowance) {
        snprintf(m->refusal, sizeof m->refusal,
                 "its scans keep %llu bytes of coefficients until the last is read, %llu beyond its %llu bytes "
                 "of pixels, more than the %zu its pixels are allowed",
                 (unsigned long long)coefficients, (unsigned long long)(size - pixels), (unsigned long long)pixels,
                 m->allowance);
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 3);
    }
    void *p = nullptr;
    if (posix_memalign(&p, kAlign, (size_t)size) != 0)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 4);
    m->pixels = (uint8_t *)p;
    m->pixels_size = (size_t)size;
    Count(m, m->pixels_size);
    uint8_t *base = m->pixels + (size - coefficients);
    memset(base, 0, (size_t)coefficients);
    uint64_t offset = 0;  // of each array's rows within a band
    for (OVI_JpegArray *a = m->arrays; a; a = a->next) {
        if (!a->blocks)
            continue;
        uint64_t per_band = (a->rows + bands - 1) / bands, row_bytes = RowBytes(a);
        a->row = (void **)Allocate(cinfo, JPOOL_IMAGE, (size_t)a->rows * sizeof(void *));
        for (JDIMENSION j = 0; j < a->rows; j++)
            a->row[j] = base + (j / per_band) * band + offset + (j % per_band) * row_bytes;
        offset += per_band * row_bytes;
    }
}

void RealizeArrays(j_common_ptr cinfo)
{
    OVI_JpegMemory *m = Of(cinfo);
    if (cinfo->is_decompressor)
        PlaceCoefficients(cinfo, m);
    for (OVI_JpegArray *a = m->arrays; a; a = a->next) {
        if (a->row)
            continue;
        a->row = AllocRows(cinfo, JPOOL_IMAGE, RowBytes(a), a->rows);
        if (a->pre_zero)
            for (JDIMENSION j = 0; j < a->rows; j++)
                memset(a->row[j], 0, RowBytes(a));
    }
}

void **Access(j_common_ptr cinfo, OVI_JpegArray *a, JDIMENSION start, JDIMENSION count)
{
    if (!a->row || count == 0 || start > a->rows || count > a->rows - start)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    return a->row + start;
}

JSAMPARRAY AccessSarray(j_common_ptr cinfo, jvirt_sarray_ptr ptr, JDIMENSION start, JDIMENSION count, boolean)
{
    return (JSAMPARRAY)Access(cinfo, (OVI_JpegArray *)ptr, start, count);
}

JBLOCKARRAY AccessBarray(j_common_ptr cinfo, jvirt_barray_ptr ptr, JDIMENSION start, JDIMENSION count, boolean)
{
    return (JBLOCKARRAY)Access(cinfo, (OVI_JpegArray *)ptr, start, count);
}

// Calls the library's own manager on what it made before this one took over.
void WithLibrary(j_common_ptr cinfo, void (*call)(j_common_ptr, int), int pool)
{
    jpeg_memory_mgr *ours = cinfo->mem;
    cinfo->mem = Of(cinfo)->library;
    call(cinfo, pool);
    cinfo->mem = ours;
}

void LibraryFreePool(j_common_ptr cinfo, int pool)
{
    cinfo->mem->free_pool(cinfo, pool);
}

void FreeOwn(OVI_JpegMemory *m, int pool)
{
    for (OVI_JpegBlock *b = m->pools[pool]; b;) {
        OVI_JpegBlock *next = b->next;
        m->in_use -= kAlign + b->size;
        free(b);
        b = next;
    }
    m->pools[pool] = nullptr;
    if (pool == JPOOL_IMAGE) {
        m->arrays = nullptr;
        if (m->pixels) {
            free(m->pixels);
            m->in_use -= m->pixels_size;
            m->pixels = nullptr;
        }
    }
}

void FreePool(j_common_ptr cinfo, int pool)
{
    if (pool < 0 || pool >= JPOOL_NUMPOOLS)
        ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
    FreeOwn(Of(cinfo), pool);
    WithLibrary(cinfo, LibraryFreePool, pool);
}

void SelfDestruct(j_common_ptr cinfo)
{
    OVI_JpegMemory *m = Of(cinfo);
    for (int pool = JPOOL_NUMPOOLS - 1; pool >= 0; pool--)
        FreeOwn(m, pool);
    cinfo->mem = m->library;
    cinfo->mem->self_destruct(cinfo);
}

}  // namespace

void OVI_JpegMemoryInstall(j_decompress_ptr cinfo, OVI_JpegMemory *mem, size_t allowance)
{
    memset(mem, 0, sizeof *mem);
    mem->library = cinfo->mem;
    mem->allowance = allowance;
    mem->pub.alloc_small = AllocSmall;
    mem->pub.alloc_large = AllocSmall;
    mem->pub.alloc_sarray = AllocSarray;
    mem->pub.alloc_barray = AllocBarray;
    mem->pub.request_virt_sarray = RequestSarray;
    mem->pub.request_virt_barray = RequestBarray;
    mem->pub.realize_virt_arrays = RealizeArrays;
    mem->pub.access_virt_sarray = AccessSarray;
    mem->pub.access_virt_barray = AccessBarray;
    mem->pub.free_pool = FreePool;
    mem->pub.self_destruct = SelfDestruct;
    mem->pub.max_memory_to_use = mem->library->max_memory_to_use;
    mem->pub.max_alloc_chunk = mem->library->max_alloc_chunk;
    cinfo->mem = &mem->pub;
}

uint8_t *OVI_JpegMemoryTakePixels(j_decompress_ptr cinfo, OVI_JpegMemory *mem)
{
    uint8_t *p = mem->pixels;
    if (p) {
        // Still counted: the decode holds them until it ends.
        mem->pixels = nullptr;
        return p;
    }
    size_t size = (size_t)cinfo->output_width * cinfo->output_height * 4;
    p = (uint8_t *)malloc(size);
    if (p) {
        mem->pixels_size = size;
        Count(mem, size);
    }
    return p;
}
