// Building a font from its source description (the font's name + ".xml", a data-
// manifest database): settings, the choice of the glyph strip for the scale, loading
// and cleaning the strip, then metrics, kerning and the DISABLE_AUTOKERN tags. The
// TrueType kind of source is described but not built on this platform.
#include "gfx/font.h"

#include "core/data/dataman.h"
#include "core/file-numbers.h"
#include "core/fs/fs.h"
#include "core/ov_state.h"
#include "core/services.h"
#include "gfx/image.h"
#include "gfx/pixels.h"
#include "gfx/resize.h"
#include "nnumber.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

// Given to Fail as its reason when the source database is missing or has no arrays at all.
const char *kNoDatabase = "Database not found or doesn't contain any arrays.";
// Also given when no input strip is named, when the strip cannot be loaded, and for every TrueType
// source.
const char *kBadSettings = "Array 'settings' is missing or has bad parms - see specifications.";
// Given when the strip could not be resized, or when the glyphs array is missing or its glyphs do
// not load from the strip.
const char *kBadGlyphs = "Array 'glyphs' is missing or has bad parms - see specifications.";

// The number of key in the settings node id of the source file; fallback when absent.
float NodeFloat(const std::string &source, OV_DMArray *a, const char *id, const char *key, float fallback)
{
    // A missing key yields the fallback. A present value is read by OVI_ReadFileFloat, which is
    // given the source file's name and the node id along with the text.
    const char *v = a->GetNodeValue(id, key);
    return v ? OVI_ReadFileFloat(source.c_str(), id, v) : fallback;
}

std::string DirectoryOf(const std::string &path)
{
    // For "fonts/big.xml" this gives "fonts". A path with no slash, or with its only slash first
    // as in "/big.xml", gives the empty string, which Locate treats as no directory.
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The name as written when it opens, else relative to the source file's directory.
std::string Locate(const char *name, const std::string &source)
{
    // The name as written wins when it opens. Otherwise "big.png" with source "fonts/big.xml"
    // becomes "fonts/big.png". With no directory the name is returned unchanged, whether or not it
    // exists.
    if (OV_FileExists(name))
        return name;
    std::string dir = DirectoryOf(source);
    return dir.empty() ? std::string(name) : dir + "/" + name;
}

bool HasWord(const char *list, const char *word)
{
    size_t n = strlen(word);
    auto sep = [](char c) { return c == ' ' || c == ',' || c == ';' || c == '\t'; };
    // Matches whole words only, so "NO_DISABLE_AUTOKERN" is skipped because '_' is no separator.
    // The search then resumes one character later, so a later "DISABLE_AUTOKERN" in the same list
    // is still found.
    for (const char *p = strstr(list, word); p; p = strstr(p + 1, word)) {
        bool start = p == list || sep(p[-1]);
        bool end = p[n] == 0 || sep(p[n]);
        if (start && end)
            return true;
    }
    return false;
}

// The strip through the image loader (the bitmap file loader when there is none).
bool LoadStrip(ov_bitmap_t *strip)
{
    if (ov_image_loader)
        return ov_image_loader->LoadImagePixels(strip, strip->name);
    return OVI_LoadBitmap(strip);
}

int Fail(const std::string &source, const char *reason)
{
    // Returns 0 so that callers can report and fail in one statement.
    OV_Popupf(OV_WARNING, "Failed to generate font from source '%s': %s\n", source.c_str(), reason);
    return 0;
}

// The TrueType kind: inputs are resolved and reported, the building steps are not available.
int FromTrueType(ov_font_t *f, OV_DMDatabase *db, OV_DMArray *settings, const std::string &source)
{
    const char *ttf = settings->GetNodeValue("INPUT", "ttf");
    std::string ttf_path = Locate(ttf, source);
    if (!OV_FileExists(ttf_path.c_str()))
        OV_Popupf(OV_WARNING, "Unable to find font source file %s\n", ttf_path.c_str());
    const char *strings = settings->GetNodeValue("INPUT", "strings");
    // Without a strings file the font gets 256 empty glyph records whose codes equal their
    // indices, replacing its previous glyphs.
    if (!strings) {
        OVI_FreeFontGlyphs(f);
        f->glyph_count = 256;
        f->glyphs = (ov_glyph_t *)calloc(256, sizeof(ov_glyph_t));
        for (int i = 0; i < 256; i++)
            f->glyphs[i].code = i;
    } else {
        std::string s = strings;
        // A "../" path is taken relative to the directory of the source file's full path and then
        // collapsed. If that file is not found there, it is looked for beside the ttf file.
        if (strncmp(strings, "../", 3) == 0) {
            const char *full = OVI_GetFileFullPath(source.c_str(), true);
            if (!full)
                OV_Popupf(OV_WARNING, "Unable to locate file '%s' in file system.", source.c_str());
            else
                s = OVI_CollapseFileNameRelativePaths((DirectoryOf(full) + "/" + strings).c_str()).Get();
        }
        if (!OV_FileExists(s.c_str()))
            s = DirectoryOf(ttf_path) + "/" + strings;
        if (!OV_FileExists(s.c_str()))
            OV_Popupf(OV_ERROR, "Unable to find font language strings xml source file %s\n", s.c_str());
        db->GetArray("additional_utf_characters");
        OVI_CreateFontGlyphsArrayFromStrings();
    }
    settings->GetNodeValue("INPUT", "size_px");
    settings->GetNodeValue("INPUT", "style");
    char *native = OV_ConvertStaticPathToNativeOSPath(ttf_path.c_str());
    nStringFree(native);
    OVI_CreateFontGlyphBitmapsFromTTF();
    // Returns 0 in every case, so the caller reports kBadSettings for the TrueType kind.
    return 0;
}

}  // namespace

int OVI_GenerateFontFromSource(ov_font_t *f, double scale)
{
    if (!f || !f->name)
        return 0;
    // For the font "ui/big" the source is "ui/big.xml". Names longer than 259 characters are cut
    // to 259.
    std::string source = std::string(f->name) + ".xml";
    if (source.size() > 259)
        source.resize(259);
    OV_Printf("Attempting to generate font from source '%s'\n", source.c_str());
    OV_DMDatabase *db = ov_dman.GetDatabase(source.c_str());
    if (!db || db->GetNumberOfArrays() == 0)
        return Fail(source, kNoDatabase);
    OV_DMArray *settings = db->GetArray("settings");
    if (!settings)
        return Fail(source, kBadSettings);
    // When a source names both kinds, the ttf input wins. With neither, no strip is loaded, and
    // the steps from alpha cleaning on work on the glyphs the font already has.
    bool ttf = settings->GetNodeValue("INPUT", "ttf") != nullptr;
    bool bitmap = !ttf && settings->GetNodeValue("INPUT", "bitmap") != nullptr;

    // Spacing and padding are pixels added to the glyphs' advances and to the height:
    // held within what the font file holds.
    int spacing = SaturatedInt(NodeFloat(source, settings, "SPACING", "value", 0), -OV_MAX_GLYPH_SIDE, OV_MAX_GLYPH_SIDE);
    float threshold = NodeFloat(source, settings, "AUTO_KERN_THRESHOLD", "value", 0.75f);
    int padding = SaturatedInt(NodeFloat(source, settings, "LINE_PADDING_OFFSET", "value", 0), -OV_MAX_GLYPH_SIDE,
                               OV_MAX_GLYPH_SIDE);
    // The scale as passed in is kept for OVI_LoadGlyphsFromBitmap, while scale itself becomes the
    // output scale and later the scale relative to the chosen strip.
    const double caller_scale = scale;
    if (const char *out = settings->GetNodeValue("OUTPUT", "scale")) {
        double output = OVI_ReadFileDouble(source.c_str(), "OUTPUT", out);
        // A value like "x/y" is divided by the number after the slash. A zero divisor makes the
        // output 0, which the range check below turns into 1.0.
        if (const char *bar = strchr(out, '/')) {
            double den = OVI_ReadFileDouble(source.c_str(), "OUTPUT", bar + 1);
            output = den != 0 ? output / den : 0;
        }
        scale = output * scale;
        // The check is negated so that a NaN scale also falls back to 1.0.
        if (!(scale >= 0.001 && scale <= 10)) {  // not a number included
            OV_Popupf(OV_WARNING, "OVI_GenerateFontFromSource: scale factor %g for font %s is invalid. Use values > 0 and < 10.\n",
                      scale, f->name);
            scale = 1.0;
        }
        // Spacing follows the output scale only when one is given. For example, spacing 2 at scale
        // 1.5 gives 3.3 before the clamp.
        spacing = SaturatedInt(spacing * scale + 0.3, -OV_MAX_GLYPH_SIDE, OV_MAX_GLYPH_SIDE);
    }

    if (ttf)
        return FromTrueType(f, db, settings, source) ? 1 : Fail(source, kBadSettings);

    if (bitmap) {
        // "INPUT" or the "INPUT@<factor>x" strip nearest the scale; a factor may be a
        // fraction ("INPUT@1/2x" is drawn at half size).
        const char *input = OVIF_SelectBestInputBitmapForScaling(settings, (float)scale);
        const char *written = input ? settings->GetNodeValue(input, "bitmap") : nullptr;
        if (!written)
            return Fail(source, kBadSettings);
        // Scale 1 with an "INPUT@2x" strip gives 0.5, so the strip is halved. A result within 1%
        // of 1 is snapped to 1 so that no resize is done.
        scale = scale / OVIF_GetInputBitmapScaleFactor(input);
        if (fabs(scale - 1.0) <= 0.01)
            scale = 1.0;
        OV_Printf("Adjusted scale with %s is %g.\n", input, scale);
        std::string file = Locate(written, source);
        ov_bitmap_t strip;
        OVI_InitBitmap(&strip, file.c_str());
        // On failure the strip's pixels and name are freed here, because the strip goes out of
        // scope.
        if (!LoadStrip(&strip) || !strip.pixels) {
            free(strip.pixels);
            free(strip.name);
            OV_Popupf(OV_WARNING, "Unable to open image file '%s'. Make sure the file '%s' exist.\n", written, file.c_str());
            return Fail(source, kBadSettings);
        }
        // Alpha is cleaned before the resize so that the filtering does not spread the low-alpha
        // fringe.
        OVI_ForceLowAlphaToZero(&strip, 4);
        OVI_FixAlphaBleeding(&strip);
        bool ok = true;
        if (fabs(scale - 1.0) >= 0.000001) {
            ov_bitmap_t resized;
            memset(&resized, 0, sizeof resized);
            // Within what a bitmap may measure (the resize refuses 0 and beyond).
            int w = SaturatedInt(strip.width * scale, 0, 65535), h = SaturatedInt(strip.height * scale, 0, 65535);
            ok = OVI_CreateImageResized(&resized, &strip, w, h);
            if (ok) {
                free(strip.pixels);
                strip.pixels = resized.pixels;
                strip.width = strip.src_width = w;
                strip.height = strip.src_height = h;
            }
        }
        // The glyph array is replaced even when the resize has failed, so a failed build leaves
        // 256 empty glyphs.
        OVI_FreeFontGlyphs(f);
        f->glyph_count = 256;
        f->glyphs = (ov_glyph_t *)calloc(256, sizeof(ov_glyph_t));
        for (int i = 0; i < 256; i++)
            f->glyphs[i].code = i;
        OV_DMArray *glyphs = db->GetArray("glyphs");
        ok = ok && glyphs && OVI_LoadGlyphsFromBitmap(f, &strip, glyphs, spacing, (float)caller_scale);
        free(strip.pixels);
        free(strip.name);
        if (!ok)
            return Fail(source, kBadGlyphs);
    }

    for (int i = 0; i < f->glyph_count; i++)
        if (f->glyphs[i].image.pixels)
            OVI_FixAlphaBleeding(&f->glyphs[i].image);
    // LATIN-1 fonts get a zeroed kerning row per glyph, which OVI_DetermineKernPairs then fills
    // using the threshold. Other encodings instead add spacing to each advance, clamped at 0:
    // advance 10 with spacing -12 gives 0.
    if (f->encoding == OV_FONT_LATIN1) {
        for (int i = 0; i < f->glyph_count; i++) {
            free(f->glyphs[i].kerning);
            f->glyphs[i].kerning = (int8_t *)calloc((size_t)f->glyph_count, 1);
        }
        OVI_DetermineKernPairs(f, 0, threshold);
    } else {
        for (int i = 0; i < f->glyph_count; i++)
            f->glyphs[i].advance = (int16_t)SaturatedInt(f->glyphs[i].advance + spacing, 0, OV_MAX_GLYPH_SIDE);
    }
    // Height is only ever raised, to the tallest glyph image.
    for (int i = 0; i < f->glyph_count; i++)
        if (f->glyphs[i].image.height > f->height)
            f->height = f->glyphs[i].image.height;

    if (OV_DMArray *glyphs = db->GetArray("glyphs")) {
        for (int n = 0; n < glyphs->GetSize(); n++) {
            OV_DMNode *node = glyphs->GetNode(n);
            const char *tags = node->GetValue("tags");
            const char *id = node->GetValue("id");
            if (!tags || !id || !HasWord(tags, "DISABLE_AUTOKERN"))
                continue;
            // Ids outside the glyph array are skipped. For a valid id, the glyph's own row and its
            // column in every other row are zeroed, so it kerns neither before nor after any
            // glyph.
            int c = OVI_ReadFileInt(source.c_str(), "id", id);
            if (c < 0 || c >= f->glyph_count)
                continue;
            for (int i = 0; i < f->glyph_count; i++) {
                if (f->glyphs[c].kerning)
                    f->glyphs[c].kerning[i] = 0;
                if (f->glyphs[i].kerning)
                    f->glyphs[i].kerning[c] = 0;
            }
        }
    }
    // Height 20 with padding -4 gives a line height of 16. The top offset is not clamped.
    f->line_height = SaturatedInt(f->height + padding, 0, OV_MAX_GLYPH_SIDE);
    f->top_offset = f->height - 2;
    return 1;
}

int OVI_CreateFontGlyphBitmapsFromTTF(void)
{
    // This and the two functions below only warn and return 0.
    OV_Popupf(OV_WARNING, "OVI_CreateFontGlyphBitmapsFromTTF not available.\n");
    return 0;
}

int OVI_CreateFontGlyphsArrayFromStrings(void)
{
    OV_Popupf(OV_WARNING, "OVI_CreateFontGlyphsArrayFromStrings not available.\n");
    return 0;
}

int OVI_CreateFontSourceBitmapFromTTF(void)
{
    OV_Popupf(OV_WARNING, "OVI_CreateFontSourceBitmapFromTTF not available.\n");
    return 0;
}

int OVI_LoadFontXML(ov_font_t *)
{
    // Returns 0 without any message.
    return 0;
}
