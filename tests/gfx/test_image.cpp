// Image files: PNG decoding of every colour type (fixtures written with libpng),
// JPEG decoding with truncated and garbage data, TGA row order, run-length packets and
// refused kinds, save/load round trips, and malformed files failing cleanly.
#include "tests/gfx/gfx_fixture.h"
#include "tests/gfx/test_image_fixtures.h"
#include "tests/gfx/test_jpeg_codings.h"

#include "gfx/image.h"
#include "nbytes.h"

#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

using namespace imgtest;
using gfxtest::Logged;

namespace {

// Each test gets a started renderer and an empty bitmap named "fixture", and that name is what the
// loaders quote in their log lines, such as the refusal messages checked below; TearDown frees
// whatever pixels and name the bitmap holds, and free of a null pointer does nothing when no load
// succeeded.
class ImageTest : public gfxtest::GfxTest {
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        Start();
        // Zeroing first leaves pixels null and flags clear, so a failed load can be checked by
        // `bm.pixels == nullptr` without any earlier state in the way.
        memset(&bm, 0, sizeof bm);
        bm.name = strdup("fixture");
    }
    void TearDown() override
    {
        free(bm.pixels);
        free(bm.name);
        GfxTest::TearDown();
    }
    // Builds a PNG in memory from the shape through libpng and hands it to the memory loader, so
    // the PNG tests need no files on disk.
    bool Png(const PngShape &s)
    {
        std::vector<uint8_t> bytes = EncodePng(s);
        return OVI_LoadBitmapMemPNG(&bm, bytes.data(), (long)bytes.size());
    }
    ov_bitmap_t bm;
};

// Samples are given in file order at the stated bit depth: one byte per pixel for 8-bit grey or
// palette, two bytes per channel at depth 16, and packed bits at depth 1.
PngShape PngOf(int w, int h, int type, int depth, std::vector<uint8_t> samples)
{
    PngShape s;
    s.width = w;
    s.height = h;
    s.color_type = type;
    s.bit_depth = depth;
    s.samples = samples;
    return s;
}

TEST_F(ImageTest, PalettePngWithoutTransparencyIsOpaqueRgb)
{
    // Two palette indices, 0 and 1, pick the two palette entries below; with no transparency chunk
    // both pixels come out with alpha 255 and the alpha flag stays clear.
    PngShape s = PngOf(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1});
    s.palette_rgb = {255, 0, 0, 0, 255, 0};
    ASSERT_TRUE(Png(s));
    EXPECT_EQ(bm.width, 2);
    EXPECT_EQ(bm.height, 1);
    EXPECT_EQ(PixelOf(&bm, 0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(PixelOf(&bm, 1, 0), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_FALSE(bm.flags & OV_BITMAP_ALPHA);
}

TEST_F(ImageTest, PalettePngWithTransparencyChunkGetsAlpha)
{
    PngShape s = PngOf(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1});
    s.palette_rgb = {255, 0, 0, 0, 0, 255};
    // A transparency chunk with one entry covers only palette index 0; index 1 has no entry and
    // stays at 255, yet the whole bitmap is flagged as having alpha.
    s.trns = {128};
    ASSERT_TRUE(Png(s));
    EXPECT_EQ(PixelOf(&bm, 0, 0), (std::vector<int>{255, 0, 0, 128}));
    EXPECT_EQ(PixelOf(&bm, 1, 0), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_TRUE(bm.flags & OV_BITMAP_ALPHA);
}

TEST_F(ImageTest, GreyPngIsWhiteWithGreyAsAlpha)
{
    // The grey level becomes alpha over white rather than a colour, so 0, 100 and 255 come out as
    // fully clear, partly covered and opaque white.
    ASSERT_TRUE(Png(PngOf(3, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 100, 255})));
    EXPECT_EQ(PixelOf(&bm, 0, 0), (std::vector<int>{255, 255, 255, 0}));
    EXPECT_EQ(PixelOf(&bm, 1, 0), (std::vector<int>{255, 255, 255, 100}));
    EXPECT_EQ(PixelOf(&bm, 2, 0), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_TRUE(bm.flags & OV_BITMAP_ALPHA);
}

TEST_F(ImageTest, OneBitGreyPngExpandsToEightBits)
{
    // 8 pixels in one byte: 1010 0000 -> 255, 0, 255, 0, ...
    ASSERT_TRUE(Png(PngOf(8, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0})));
    EXPECT_EQ(PixelOf(&bm, 0, 0)[3], 255);
    EXPECT_EQ(PixelOf(&bm, 1, 0)[3], 0);
    EXPECT_EQ(PixelOf(&bm, 2, 0)[3], 255);
    EXPECT_EQ(PixelOf(&bm, 7, 0)[3], 0);
}

TEST_F(ImageTest, GreyAlphaPngRepeatsGreyInColour)
{
    ASSERT_TRUE(Png(PngOf(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {50, 200})));
    EXPECT_EQ(PixelOf(&bm, 0, 0), (std::vector<int>{50, 50, 50, 200}));
    EXPECT_TRUE(bm.flags & OV_BITMAP_ALPHA);
}

TEST_F(ImageTest, SixteenBitPngIsStrippedToEightBits)
{
    // Each 16-bit channel keeps its high byte: 0xAB12 gives 0xAB, 0x40FF gives 0x40 and 0x0080
    // gives 0x00.
    ASSERT_TRUE(Png(PngOf(1, 1, PNG_COLOR_TYPE_RGB, 16, {0xAB, 0x12, 0x40, 0xFF, 0x00, 0x80})));
    EXPECT_EQ(PixelOf(&bm, 0, 0), (std::vector<int>{0xAB, 0x40, 0x00, 255}));
    EXPECT_FALSE(bm.flags & OV_BITMAP_ALPHA);
}

TEST_F(ImageTest, InterlacedPngDecodesEveryPixel)
{
    // A 9 x 7 size is not a multiple of the 8 x 8 interlace block, so the later passes cover
    // partial rows and columns and must still land every pixel in place.
    PngShape s = PngOf(9, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8, {});
    s.interlaced = true;
    for (int y = 0; y < 7; y++)
        for (int x = 0; x < 9; x++) {
            uint8_t c[4];
            Colour(x, y, 3, c);
            s.samples.insert(s.samples.end(), c, c + 4);
        }
    ASSERT_TRUE(Png(s));
    for (int y = 0; y < 7; y++)
        for (int x = 0; x < 9; x++) {
            uint8_t c[4];
            Colour(x, y, 3, c);
            EXPECT_EQ(PixelOf(&bm, x, y), (std::vector<int>{c[0], c[1], c[2], c[3]})) << x << "," << y;
        }
    EXPECT_TRUE(bm.flags & OV_BITMAP_ALPHA);
}

TEST_F(ImageTest, BadPngSignatureIsRefusedWithItsMessage)
{
    const uint8_t junk[16] = {'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_FALSE(OVI_LoadBitmapMemPNG(&bm, junk, sizeof junk));
    EXPECT_EQ(bm.pixels, nullptr);
    EXPECT_TRUE(Logged("PNG ERROR: Image 'fixture' refused: it is not a PNG picture."));
    // Shorter than the signature: refused without reading past the buffer.
    uint8_t *three = (uint8_t *)malloc(3);
    memcpy(three, "\x89PN", 3);
    EXPECT_FALSE(OVI_LoadBitmapMemPNG(&bm, three, 3));
    free(three);
}

TEST_F(ImageTest, TruncatedPngFailsWithoutPixels)
{
    std::vector<uint8_t> bytes = RgbaPng(16, 16, 1);
    // The cuts fall at the end of the 8-byte signature, inside the IHDR chunk, just after it, in
    // the middle of the data, and one byte before the final 12-byte IEND chunk, which leaves the
    // last data chunk short by its final byte.
    for (size_t cut : {8ul, 20ul, 40ul, bytes.size() / 2, bytes.size() - 13}) {
        uint8_t *copy = (uint8_t *)malloc(cut);
        memcpy(copy, bytes.data(), cut);
        EXPECT_FALSE(OVI_LoadBitmapMemPNG(&bm, copy, (long)cut)) << cut;
        EXPECT_EQ(bm.pixels, nullptr);
        free(copy);
    }
}

TEST_F(ImageTest, PngWithHugeDimensionsIsRefused)
{
    std::vector<uint8_t> bytes = RgbaPng(1, 1, 0);
    // IHDR data starts at byte 16: width 100000, then the chunk's CRC fixed up.
    bytes[16] = 0;
    bytes[17] = 0x01;
    bytes[18] = 0x86;
    bytes[19] = 0xA0;
    // The CRC covers the 4-byte chunk type at offset 12 and the 13 data bytes after it, 17 bytes
    // in all, and it is stored big-endian at bytes 29 to 32; without the fix-up libpng would fail
    // on the CRC before the size check is reached.
    uLong crc = crc32(0, bytes.data() + 12, 17);
    bytes[29] = (uint8_t)(crc >> 24);
    bytes[30] = (uint8_t)(crc >> 16);
    bytes[31] = (uint8_t)(crc >> 8);
    bytes[32] = (uint8_t)crc;
    EXPECT_FALSE(OVI_LoadBitmapMemPNG(&bm, bytes.data(), (long)bytes.size()));
    EXPECT_EQ(bm.pixels, nullptr);
}

// ---- JPEG

// A smooth opaque picture (JPEG keeps it well).
ov_bitmap_t *Smooth(int w, int h)
{
    // Red rises across the width and green down the height: with w = 128, x = 127 gives 127 x 255
    // / 128 = 253.
    ov_bitmap_t *b = MakeBitmap(w, h, 0, false);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t *p = b->pixels + (y * w + x) * 4;
            p[0] = (uint8_t)(x * 255 / w);
            p[1] = (uint8_t)(y * 255 / h);
            p[2] = 128;
        }
    return b;
}

std::vector<uint8_t> SavedJpeg(const std::string &name, int quality)
{
    // The JPEG is always 128 x 96, which is the size the dimensions test expects back.
    ov_bitmap_t *src = Smooth(128, 96);
    EXPECT_TRUE(ov_image_loader->SaveImage(src, name.c_str(), quality));
    FreeBitmap(src);
    return ReadBytes(name);
}

TEST_F(ImageTest, JpegRoundTripStaysWithinTolerance)
{
    ov_bitmap_t *src = Smooth(32, 24);
    ASSERT_TRUE(ov_image_loader->SaveImage(src, "user://round.jpg", 95));
    ASSERT_TRUE(ov_image_loader->LoadImagePixels(&bm, "user://round.jpg"));
    ASSERT_EQ(bm.width, 32);
    ASSERT_EQ(bm.height, 24);
    EXPECT_FALSE(bm.flags & OV_BITMAP_ALPHA);
    // The error is summed over the three colour channels and averaged per sample; at quality 95 on
    // a smooth ramp the mean must stay under 3 levels, while alpha must be exactly 255 since JPEG
    // stores none.
    double total = 0;
    for (int i = 0; i < 32 * 24; i++) {
        for (int c = 0; c < 3; c++)
            total += abs(bm.pixels[i * 4 + c] - src->pixels[i * 4 + c]);
        EXPECT_EQ(bm.pixels[i * 4 + 3], 255);
    }
    EXPECT_LT(total / (32 * 24 * 3), 3.0);
    FreeBitmap(src);
}

// Offset of the first byte after the start-of-scan segment (the entropy-coded data).
size_t ScanDataStart(const std::vector<uint8_t> &jpeg)
{
    // The scan starts at 2 to step over the start-of-image marker; the SOS length field counts its
    // own two bytes but not the marker, so marker offset + 2 + length is the first coded byte, and
    // 0 means no scan was found.
    for (size_t i = 2; i + 3 < jpeg.size(); i++)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA)
            return i + 2 + (size_t)Be16(&jpeg[i + 2]);
    return 0;
}

// How many times the log said a JPEG's coded picture was incomplete.
int SaidIncomplete()
{
    // The three phrasings are summed so that the test counts one report per refusal whichever of
    // them the loader used.
    return gfxtest::CountLogged("premature end of data segment") + gfxtest::CountLogged("ends before its last scan") +
           gfxtest::CountLogged("bytes of coded data, too few for the");
}

TEST_F(ImageTest, JpegCutInsideItsPictureIsRefused)
{
    std::vector<uint8_t> bytes = SavedJpeg("half.jpg", 90);
    size_t scan = ScanDataStart(bytes);
    ASSERT_GT(scan, 0u);
    ASSERT_GT(bytes.size(), scan + 100);
    // Cut inside the coded picture, anywhere up to its last byte: the picture has a part
    // missing and is refused, not shown with the rest filled in. Where the cut falls is
    // taken from the file, not from its length alone (a cut inside the tables before the
    // picture is a different case, below). Cut only after its picture (the end marker
    // missing) or whole, the file loads.
    for (size_t cut : {scan + 10, (scan + bytes.size()) / 2, bytes.size() - 3, bytes.size() - 2, bytes.size()}) {
        SCOPED_TRACE(cut);
        uint8_t *copy = (uint8_t *)malloc(cut);
        memcpy(copy, bytes.data(), cut);
        int said = SaidIncomplete();
        // The last two bytes are the end marker, so a cut at size - 2 loses only that marker and
        // still loads, while a cut at size - 3 drops a coded byte and must be refused with exactly
        // one new incomplete report.
        bool whole = cut >= bytes.size() - 2;
        EXPECT_EQ(OVI_LoadBitmapMemJPG(&bm, copy, (long)cut), whole);
        free(copy);
        EXPECT_EQ(bm.pixels != nullptr, whole);
        EXPECT_EQ(SaidIncomplete(), said + (whole ? 0 : 1));
    }
}

// Refused in the library's own words, with the file, on one line.
TEST_F(ImageTest, JpegCutBeforeItsPictureIsRefusedWithTheLibrarysReason)
{
    std::vector<uint8_t> bytes = SavedJpeg("head.jpg", 90);
    size_t scan = ScanDataStart(bytes);
    ASSERT_GT(scan, 40u);
    // All three cuts fall before the scan data, so each one fails while the header and tables are
    // still being read, and the count below expects one refusal line per cut.
    for (size_t cut : {(size_t)4, scan / 3, scan / 2}) {
        uint8_t *copy = (uint8_t *)malloc(cut);
        memcpy(copy, bytes.data(), cut);
        EXPECT_FALSE(OVI_LoadBitmapMemJPG(&bm, copy, (long)cut)) << cut;
        free(copy);
        EXPECT_EQ(bm.pixels, nullptr);
    }
    // (Where the walker cannot tell, the library tells: its reason is a whole sentence.)
    EXPECT_EQ(gfxtest::CountLogged("Load JPG - image 'fixture' refused: "), 3);
    EXPECT_FALSE(Logged("setjmp failed"));
}

TEST_F(ImageTest, GarbageJpegIsRefusedWithTheLibrarysReason)
{
    std::vector<uint8_t> junk(300);
    // The first two bytes are 11 and 48, that is 0x0b and 0x30, which are the two bytes the
    // expected refusal message quotes.
    for (size_t i = 0; i < junk.size(); i++)
        junk[i] = (uint8_t)(i * 37 + 11);
    const char *said = "Load JPG - image 'fixture' refused: Not a JPEG file: starts with 0x0b 0x30.";
    EXPECT_FALSE(OVI_LoadBitmapMemJPG(&bm, junk.data(), (long)junk.size()));
    EXPECT_EQ(bm.pixels, nullptr);
    EXPECT_EQ(gfxtest::CountLogged(said), 1);
    // The header-only reader gives the same refusal, so the count of the identical line rises from
    // 1 to 2.
    EXPECT_FALSE(OVI_GetImageDimensionsJPG(&bm, junk.data(), (long)junk.size()));
    EXPECT_EQ(gfxtest::CountLogged(said), 2);
}

TEST_F(ImageTest, JpegHeaderGivesDimensionsWithoutPixels)
{
    std::vector<uint8_t> bytes = SavedJpeg("dims.jpg", 80);
    // Only the header is read, so size comes back while pixels stay null.
    EXPECT_TRUE(OVI_GetImageDimensionsJPG(&bm, bytes.data(), (long)bytes.size()));
    EXPECT_EQ(bm.width, 128);
    EXPECT_EQ(bm.height, 96);
    EXPECT_EQ(bm.pixels, nullptr);
}

// A greyscale JPEG (one sample a pixel) comes out as R = G = B with full alpha; an odd
// width keeps the decoded row short of any rounding, and the file sits in a buffer of
// exactly its size (AddressSanitizer stops a read past either).
TEST_F(ImageTest, GreyJpegLoadsAsEqualChannelsWithFullAlpha)
{
    const int w = 37, h = 23;
    std::vector<uint8_t> bytes = EncodeJpeg(*FindJpegCoding("baseline grey"), w, h);
    ASSERT_GT(bytes.size(), 100u);
    // The copy is made at exactly the encoded size, so any read past the end goes outside the heap
    // block instead of into the vector's spare capacity.
    uint8_t *copy = (uint8_t *)malloc(bytes.size());
    ASSERT_NE(copy, nullptr);
    memcpy(copy, bytes.data(), bytes.size());
    bool ok = OVI_LoadBitmapMemJPG(&bm, copy, (long)bytes.size());
    free(copy);
    ASSERT_TRUE(ok);
    ASSERT_NE(bm.pixels, nullptr);
    ASSERT_EQ(bm.width, w);
    ASSERT_EQ(bm.height, h);
    EXPECT_FALSE(bm.flags & OV_BITMAP_ALPHA);
    double total = 0;
    int worst = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint8_t *p = bm.pixels + ((size_t)y * w + x) * 4;
            ASSERT_EQ(p[0], p[1]) << x << "," << y;
            ASSERT_EQ(p[1], p[2]) << x << "," << y;
            ASSERT_EQ(p[3], 255) << x << "," << y;
            uint8_t grey[3];
            JpegExpected(JpegModel::kGrey, x, y, grey);
            int d = abs((int)p[0] - (int)grey[0]);
            total += d;
            if (d > worst)
                worst = d;
        }
    EXPECT_LT(total / (w * h), 3.0);
    // Besides a mean error under 3, no single pixel may be off by more than 16 levels from the
    // model's grey.
    EXPECT_LE(worst, 16);
}

// ---- Ink pictures (CMYK and YCCK JPEG), against another decoder: ImageMagick's
// convert, run on the same files, gives the colours they are drawn in.

TEST_F(ImageTest, InkJpegsAreDrawnInTheColoursAnotherDecoderGives)
{
    const int w = 96, h = 64;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    // Only the ink codings are taken: CMYK, YCCK, and CMYK without the Adobe marker.
    for (const JpegCoding &c : JpegCodings())
        if (c.model == JpegModel::kCmyk || c.model == JpegModel::kYcck || c.model == JpegModel::kCmykWithoutAdobe)
            files.push_back({c.name, EncodeJpeg(c, w, h)});
    // ImageMagick's own file of the same inks (it writes them inverted, with Adobe's marker).
    std::vector<uint8_t> inks;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t s[4];
            JpegSample(JpegModel::kCmyk, x, y, s);
            for (int i = 0; i < 4; i++)
                inks.push_back((uint8_t)(255 - s[i]));
        }
    ASSERT_TRUE(WriteBytes("inks.cmyk", inks));
    // ImageMagick encodes the inverted raw inks as its own JPEG, which adds a third kind of ink
    // file to the encoder's ones.
    ASSERT_TRUE(Convert({"-size", std::to_string(w) + "x" + std::to_string(h), "-depth", "8", "cmyk:inks.cmyk",
                         "-quality", "92", "magick.jpg"}));
    files.push_back({"ImageMagick's", ReadBytes("magick.jpg")});
    for (int format : {0, 1}) {
        ov_state.texture_format = format;
        for (const auto &f : files) {
            SCOPED_TRACE(f.first + (format ? " BGR" : " RGB"));
            ASSERT_TRUE(WriteBytes("ink.jpg", f.second));
            // The old output is removed so that a failed conversion cannot leave the previous file
            // behind to pass the size check.
            remove("ink.rgb");
            ASSERT_TRUE(Convert({"ink.jpg", "-colorspace", "sRGB", "-depth", "8", "rgb:ink.rgb"}));
            std::vector<uint8_t> theirs = ReadBytes("ink.rgb");
            ASSERT_EQ(theirs.size(), (size_t)w * h * 3);
            ASSERT_TRUE(OVI_LoadBitmapMemJPG(&bm, f.second.data(), (long)f.second.size()));
            ASSERT_EQ(bm.width, w);
            ASSERT_EQ(bm.height, h);
            int worst = 0;
            for (int i = 0; i < w * h; i++) {
                const uint8_t *p = bm.pixels + i * 4;
                uint8_t rgb[3] = {p[format ? 2 : 0], p[1], p[format ? 0 : 2]};
                for (int c = 0; c < 3; c++)
                    worst = std::max(worst, abs((int)rgb[c] - theirs[(size_t)i * 3 + c]));
                EXPECT_EQ(p[3], 255);
            }
            // Within 2 levels on every channel of every pixel, across all inks and both formats.
            EXPECT_LE(worst, 2);
        }
    }
    // The texture format lives in global state, so it is set back to 0 for the tests that follow.
    ov_state.texture_format = 0;
}

// ---- TGA

// 2 x 2 pixels in file order, B, G, R, A.
const std::vector<uint8_t> kFour = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

TEST_F(ImageTest, TgaTopLeftOriginKeepsFileRowOrder)
{
    // Kind 2 is uncompressed true colour; descriptor 0x28 sets the top-left origin bit (0x20) and
    // 8 alpha bits (0x08), so file order is kept and each B, G, R, A quad is reordered to R, G, B,
    // A.
    std::vector<uint8_t> f = Tga(2, 2, 2, 32, 0x28, kFour);
    ASSERT_TRUE(OVI_LoadBitmapMemTGA(&bm, f.data(), (long)f.size()));
    EXPECT_EQ(PixelOf(&bm, 0, 0), (std::vector<int>{3, 2, 1, 4}));
    EXPECT_EQ(PixelOf(&bm, 1, 0), (std::vector<int>{7, 6, 5, 8}));
    EXPECT_EQ(PixelOf(&bm, 0, 1), (std::vector<int>{11, 10, 9, 12}));
    EXPECT_TRUE(bm.flags & OV_BITMAP_ALPHA);
}

TEST_F(ImageTest, TgaBottomLeftOriginFlipsRows)
{
    // Without the 0x20 bit the origin is bottom-left, so the file's second row becomes row 0.
    std::vector<uint8_t> f = Tga(2, 2, 2, 32, 0x08, kFour);
    ASSERT_TRUE(OVI_LoadBitmapMemTGA(&bm, f.data(), (long)f.size()));
    EXPECT_EQ(PixelOf(&bm, 0, 0), (std::vector<int>{11, 10, 9, 12}));
    EXPECT_EQ(PixelOf(&bm, 0, 1), (std::vector<int>{3, 2, 1, 4}));
}

TEST_F(ImageTest, TgaRightToLeftBitMirrorsRows)
{
    // Bit 0x10 marks right-to-left pixels, so each row is mirrored: the file's first pixel lands
    // at x = 1.
    std::vector<uint8_t> f = Tga(2, 2, 2, 32, 0x30, kFour);
    ASSERT_TRUE(OVI_LoadBitmapMemTGA(&bm, f.data(), (long)f.size()));
    EXPECT_EQ(PixelOf(&bm, 0, 0), (std::vector<int>{7, 6, 5, 8}));
    EXPECT_EQ(PixelOf(&bm, 1, 0), (std::vector<int>{3, 2, 1, 4}));
}

TEST_F(ImageTest, Tga24BitGetsOpaqueAlphaAndSkipsImageId)
{
    // The trailing 5 is an image ID length; those bytes sit between the header and the pixels and
    // must be skipped, and a 24-bit pixel gets alpha 255.
    std::vector<uint8_t> f = Tga(2, 1, 1, 24, 0x20, {10, 20, 30}, 5);
    ASSERT_TRUE(OVI_LoadBitmapMemTGA(&bm, f.data(), (long)f.size()));
    EXPECT_EQ(PixelOf(&bm, 0, 0), (std::vector<int>{30, 20, 10, 255}));
}

TEST_F(ImageTest, TgaRunLengthPackets)
{
    // 3 x 2, top first: repeated packet of 4 (crosses the row end), then raw packet of 2.
    std::vector<uint8_t> data = {0x83, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9};
    // Kind 10 is run-length true colour: 0x83 has the run bit set and a count of 3 + 1 = 4 copies
    // of one pixel, filling row 0 and the first pixel of row 1; 0x01 is a raw packet of 1 + 1 = 2
    // pixels, which fills the rest of the 6.
    std::vector<uint8_t> f = Tga(10, 3, 2, 24, 0x20, data);
    ASSERT_TRUE(OVI_LoadBitmapMemTGA(&bm, f.data(), (long)f.size()));
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(PixelOf(&bm, i % 3, i / 3), (std::vector<int>{3, 2, 1, 255})) << i;
    EXPECT_EQ(PixelOf(&bm, 1, 1), (std::vector<int>{6, 5, 4, 255}));
    EXPECT_EQ(PixelOf(&bm, 2, 1), (std::vector<int>{9, 8, 7, 255}));
}

TEST_F(ImageTest, TgaRunPastTheImageStopsWithOverrunMessage)
{
    // The image holds 4 pixels; after the 2 raw ones, the run of 5 (0x84) would write past the
    // end, so the loader stops, logs the overrun and still succeeds with the pixels it has.
    std::vector<uint8_t> data = {0x01, 1, 2, 3, 4, 5, 6, 0x84, 9, 9, 9};  // 2 raw, then 5 repeated into 4 pixels
    std::vector<uint8_t> f = Tga(10, 2, 2, 24, 0x20, data);
    EXPECT_TRUE(OVI_LoadBitmapMemTGA(&bm, f.data(), (long)f.size()));
    EXPECT_TRUE(Logged("TGA buffer overrun #1: (5)"));
    ASSERT_NE(bm.pixels, nullptr);
    EXPECT_EQ(PixelOf(&bm, 0, 0), (std::vector<int>{3, 2, 1, 255}));
    // A raw packet of 3, then one of 2, asks for 5 of 4 pixels; the overrun number in the message
    // goes on from the first load, so this one logs #2.
    std::vector<uint8_t> raw = {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0x01, 1, 1, 1, 2, 2, 2};
    f = Tga(10, 2, 2, 24, 0x20, raw);
    EXPECT_TRUE(OVI_LoadBitmapMemTGA(&bm, f.data(), (long)f.size()));
    EXPECT_TRUE(Logged("TGA buffer overrun #2: (2)"));
}

TEST_F(ImageTest, TgaOtherKindsAreRefusedSilently)
{
    // 16-bit true colour, grey (kind 3) and colour-mapped (kind 1 with the colour-map byte at
    // offset 1 set) are all refused without a log line checked here.
    std::vector<uint8_t> f16 = Tga(2, 1, 1, 16, 0, {1, 2});
    EXPECT_FALSE(OVI_LoadBitmapMemTGA(&bm, f16.data(), (long)f16.size()));
    std::vector<uint8_t> grey = Tga(3, 1, 1, 8, 0, {1});
    EXPECT_FALSE(OVI_LoadBitmapMemTGA(&bm, grey.data(), (long)grey.size()));
    std::vector<uint8_t> mapped = Tga(1, 1, 1, 8, 0, {0});
    mapped[1] = 1;
    EXPECT_FALSE(OVI_LoadBitmapMemTGA(&bm, mapped.data(), (long)mapped.size()));
    EXPECT_EQ(bm.pixels, nullptr);
}

TEST_F(ImageTest, MalformedTgaFailsCleanly)
{
    // 4 x 4 at 32 bits needs 64 bytes of pixels and only 3 are given.
    std::vector<uint8_t> shortraw = Tga(2, 4, 4, 32, 0, {1, 2, 3});
    EXPECT_FALSE(OVI_LoadBitmapMemTGA(&bm, shortraw.data(), (long)shortraw.size()));
    // A run of 6 (0x85) needs a whole 4-byte pixel value, but only 2 bytes follow.
    std::vector<uint8_t> shortrle = Tga(10, 4, 4, 32, 0, {0x85, 1, 2});
    EXPECT_FALSE(OVI_LoadBitmapMemTGA(&bm, shortrle.data(), (long)shortrle.size()));
    // 65535 x 65535 at 4 bytes a pixel is far more than the 4 data bytes given, and it must be
    // refused before any buffer of that size is made.
    std::vector<uint8_t> huge = Tga(2, 65535, 65535, 32, 0, {1, 2, 3, 4});
    EXPECT_FALSE(OVI_LoadBitmapMemTGA(&bm, huge.data(), (long)huge.size()));
    std::vector<uint8_t> bigid = Tga(2, 1, 1, 32, 0, {});
    // The ID length at offset 0 claims 200 bytes that the file does not have.
    bigid[0] = 200;
    EXPECT_FALSE(OVI_LoadBitmapMemTGA(&bm, bigid.data(), (long)bigid.size()));
    // Five bytes are shorter than the fixed TGA header.
    uint8_t tiny[5] = {0, 0, 2, 0, 0};
    EXPECT_FALSE(OVI_LoadBitmapMemTGA(&bm, tiny, 5));
    EXPECT_EQ(bm.pixels, nullptr);
}

// ---- saving

TEST_F(ImageTest, PngAndTgaRoundTripsAreExact)
{
    ov_bitmap_t *src = MakeBitmap(13, 7, 5);
    // The upper-case ".PNG" checks that the format is chosen from the file ending without regard
    // to case; each format must give back every byte, alpha included.
    for (const char *name : {"user://rt.png", "user://rt.PNG", "user://rt.tga"}) {
        ASSERT_TRUE(ov_image_loader->SaveImage(src, name, 90)) << name;
        ASSERT_TRUE(ov_image_loader->LoadImagePixels(&bm, name)) << name;
        ASSERT_EQ(bm.width, 13);
        ASSERT_EQ(bm.height, 7);
        EXPECT_EQ(memcmp(bm.pixels, src->pixels, 13 * 7 * 4), 0) << name;
    }
    // The upper-case ending wrote a PNG.
    char *native_path = OV_ConvertStaticPathToNativeOSPath("user://rt.PNG");
    std::string native = native_path;
    free(native_path);
    std::vector<uint8_t> bytes = ReadBytes(native);
    ASSERT_GE(bytes.size(), 8u);
    // `png_sig_cmp` returns 0 when the first 8 bytes match the PNG signature.
    EXPECT_EQ(png_sig_cmp(bytes.data(), 0, 8), 0);
    FreeBitmap(src);
}

TEST_F(ImageTest, SavingBmpIsRefusedWithItsMessage)
{
    ov_bitmap_t *src = MakeBitmap(4, 4, 1);
    EXPECT_FALSE(ov_image_loader->SaveImage(src, "picture.bmp", 90));
    EXPECT_TRUE(Logged("SaveImage - file format for 'picture.bmp' not supported. Use .png format."));
    FreeBitmap(src);
}

TEST_F(ImageTest, LoadingUnknownEndingRaisesUnsupportedFormat)
{
    // The file is written under `app/native` but loaded as plain "pic.gif", which relies on the
    // loader resolving a bare name in that directory; the ".gif" ending, not the content, is what
    // gets refused.
    ASSERT_TRUE(WriteBytes("app/native/pic.gif", {1, 2, 3}));
    EXPECT_FALSE(ov_image_loader->LoadImagePixels(&bm, "pic.gif"));
    EXPECT_TRUE(Logged("Unsupported image format in file 'pic.gif'"));
}

TEST_F(ImageTest, HeaderReadersGiveSizeOnly)
{
    ASSERT_TRUE(WriteBytes("app/native/size.png", RgbaPng(21, 9, 0)));
    // Only the header is read, so width and height come back while pixels stay null.
    EXPECT_TRUE(ov_image_loader->GetImageDimensions(&bm, "size.png"));
    EXPECT_EQ(bm.width, 21);
    EXPECT_EQ(bm.height, 9);
    EXPECT_EQ(bm.pixels, nullptr);
}

}  // namespace
