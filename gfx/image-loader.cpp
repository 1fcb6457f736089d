// The image loader: reads an image file whole through the engine's file calls, picks
// the codec by the file name's ending, and writes images by the ending of the path.
#include "gfx/image.h"

#include "core/ov_state.h"
#include "core/fs/ovfile.h"
#include "core/refused-files.h"
#include "core/services.h"
#include "nstring.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

// Null until OVID_InitImageLoader stores the loader returned by GetImageLoaderImp here.
ImageLoaderImp *ov_image_loader = nullptr;

namespace {

enum Codec { CODEC_NONE, CODEC_TGA, CODEC_PNG, CODEC_JPG };

// The codec named by the path's ending, in any case (".jpeg" as ".jpg").
Codec CodecOf(const char *path)
{
    // Only the last four characters are compared, or five for ".jpeg". For example, "a.PNG" has
    // n=5 and ends ".PNG", so it picks PNG. Any path shorter than four characters has no codec.
    size_t n = strlen(path);
    if (n < 4)
        return CODEC_NONE;
    const char *end = path + n - 4;
    if (strcasecmp(end, ".tga") == 0)
        return CODEC_TGA;
    if (strcasecmp(end, ".png") == 0)
        return CODEC_PNG;
    if (strcasecmp(end, ".jpg") == 0 || (n >= 5 && strcasecmp(path + n - 5, ".jpeg") == 0))
        return CODEC_JPG;
    return CODEC_NONE;
}

// The whole file in a heap buffer (null when it does not open or read).
uint8_t *ReadWhole(const char *path, long *size)
{
    ov_file_t *f = OV_OpenFile(path, "rb");
    if (!f)
        return nullptr;
    long n = f->size;
    // At least one byte is allocated, so an empty file still gives a non-null buffer. With n=0 the
    // read is skipped, and the caller gets that buffer with size 0.
    uint8_t *data = (uint8_t *)malloc(n > 0 ? (size_t)n : 1);
    if (data && n > 0 && OV_ReadFile(data, (unsigned)n, f) != (unsigned)n) {
        free(data);
        data = nullptr;
    }
    OV_CloseFile(f);
    *size = n;
    return data;
}

class ImageLoaderImpPortable : public ImageLoaderImp {
public:
    bool GetImageDimensions(ov_bitmap_t *b, const char *path) override;
    bool LoadImagePixels(ov_bitmap_t *b, const char *path) override;
    void FreeImagePixels(ov_bitmap_t *b) override;
    bool SaveImage(ov_bitmap_t *b, const char *path, int quality) override;

private:
    // Reads the file and runs the header reader or the decoder on it.
    bool Decode(ov_bitmap_t *b, const char *path, bool header_only, bool *decoded);
};

bool ImageLoaderImpPortable::Decode(ov_bitmap_t *b, const char *path, bool header_only, bool *decoded)
{
    *decoded = false;
    long size = 0;
    uint8_t *data = ReadWhole(path, &size);
    if (!data)
        return false;
    // The flag is set as soon as the file is read, whether or not it then decodes.
    b->flags |= OV_BITMAP_RELOADABLE;
    // Clears this thread's refusal note, so a reason left by an earlier decode is not reported for
    // this file.
    OVI_NoteImageRefusal(nullptr);
    bool ok = false;
    switch (CodecOf(path)) {
    case CODEC_TGA:
        ok = header_only ? OVI_GetImageDimensionsTGA(b, data, size) : OVI_LoadBitmapMemTGA(b, data, size);
        break;
    case CODEC_PNG:
        ok = header_only ? OVI_GetImageDimensionsPNG(b, data, size) : OVI_LoadBitmapMemPNG(b, data, size);
        break;
    case CODEC_JPG:
        ok = header_only ? OVI_GetImageDimensionsJPG(b, data, size) : OVI_LoadBitmapMemJPG(b, data, size);
        break;
    default:
        OV_Popupf(OV_WARNING, "Unsupported image format in file '%s'\n", path);
        break;
    }
    // From here on, decoded means the file was read, even if the codec was unknown or failed. It
    // stays false only when ReadWhole returned null.
    free(data);
    *decoded = true;
    return ok;
}

bool ImageLoaderImpPortable::GetImageDimensions(ov_bitmap_t *b, const char *path)
{
    // A null bitmap or path counts as success, and nothing is done.
    if (!b || !path)
        return true;
    bool decoded;
    bool ok = Decode(b, path, true, &decoded);
    // A dimension query leaves the bitmap with no pixels. Any buffer it holds after Decode is
    // freed.
    if (b->pixels) {
        free(b->pixels);
        b->pixels = nullptr;
    }
    return ok;
}

bool ImageLoaderImpPortable::LoadImagePixels(ov_bitmap_t *b, const char *path)
{
    if (!b || !path)
        return true;
    // Clears a refusal left by an earlier load of this bitmap.
    b->flags = (uint16_t)(b->flags & ~OV_BITMAP_REFUSED);
    bool decoded;
    Decode(b, path, false, &decoded);
    // An unreadable file returns false without the refusal notice or the REFUSED flag.
    if (!decoded)
        return false;
    // Success is judged by the pixels being set, not by the codec's return value.
    if (b->pixels)
        return true;
    // A codec that noted its reason has said it, with the file, in its own line.
    const char *why = OVI_ImageRefusal();
    // An empty note means the codec gave no reason of its own, so a general warning is logged
    // instead.
    if (!why[0])
        OV_PrintDebugf(OV_WARNING, "Unable to load image '%s': it does not decode.\n", path);
    OVI_TellRefusedFile("picture", path, why);
    b->flags |= OV_BITMAP_REFUSED;
    return false;
}

void ImageLoaderImpPortable::FreeImagePixels(ov_bitmap_t *b)
{
    if (!b) {
        OV_PrintDebugf(OV_WARNING, "ImageLoader trying to free null bitmap.\n");
        return;
    }
    free(b->pixels);
    b->pixels = nullptr;
}

bool ImageLoaderImpPortable::SaveImage(ov_bitmap_t *b, const char *path, int quality)
{
    if (!b || !path)
        return false;
    OV_Printf("Saving image to file '%s'..\n", path);
    // Paths containing "://" are converted to a native path. The converted string is freed after
    // writing.
    char *native = strstr(path, "://") ? OV_ConvertStaticPathToNativeOSPath(path) : nullptr;
    const char *target = native ? native : path;
    size_t n = strlen(path);
    // The format is picked by the last three characters, with no dot. So "x.jpeg" (ending "peg")
    // is unsupported, and a path shorter than three characters is compared whole.
    const char *end = n >= 3 ? path + n - 3 : path;
    bool ok = false;
    if (strcasecmp(end, "png") == 0) {
        ok = OVI_WritePNG(b, target);
    } else if (strcasecmp(end, "jpg") == 0) {
        ok = OVI_WriteJPG(b, target, quality);
    } else if (strcasecmp(end, "tga") == 0) {
        ok = OVI_WriteTGA(b, target);
    } else {
        OV_Popupf(OV_WARNING, "SaveImage - file format for '%s' not supported. Use .png format.\n", path);
    }
    if (native)
        nStringFree(native);
    return ok;
}

// Each thread keeps its own note. snprintf cuts reasons longer than 199 characters.
thread_local char t_image_refusal[200];

}  // namespace

void OVI_NoteImageRefusal(const char *reason)
{
    // A null reason stores an empty string, which clears the note.
    snprintf(t_image_refusal, sizeof t_image_refusal, "%s", reason ? reason : "");
}

const char *OVI_ImageRefusal(void)
{
    return t_image_refusal;
}

ImageLoaderImp *GetImageLoaderImp()
{
    // A function-local static, built on the first call, so every call returns the same object.
    static ImageLoaderImpPortable loader;
    return &loader;
}

int OVID_InitImageLoader()
{
    OV_PrintDebugf(OV_SYSTEM, "Portable Image loader initializing..\n");
    ov_image_loader = GetImageLoaderImp();
    return 1;
}

// Called by the engine's pre-initialisation.
bool OVI_InitImageLoader(void)
{
    return OVID_InitImageLoader() != 0;
}

bool OVI_ImageSizeAllowed(long w, long h)
{
    // Both sides must lie from 1 to OV_IMAGE_MAX_SIDE, inclusive.
    return w >= 1 && h >= 1 && w <= OV_IMAGE_MAX_SIDE && h <= OV_IMAGE_MAX_SIDE;
}
