// Hostile image files whose declared lengths run past their ends: every decoder refuses
// them before its library works on them, says which part and why, and stays within a
// small address-space allowance while doing so (a library handed such a file reserves
// what the file declares: a gigabyte for one 57-byte PNG).
#include "tests/gfx/gfx_fixture.h"
#include "tests/gfx/test_image_fixtures.h"
#include "tests/gfx/test_jpeg_codings.h"

#include "core/fs/fs.h"
#include "core/ov_state.h"
#include "core/services.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "gfx/image-bounds.h"
#include "gfx/rle.h"
#include "tests/support/address_space_cap.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <zlib.h>

#include <jpeglib.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace imgtest;
using gfxtest::Logged;

namespace {

typedef std::vector<uint8_t> Bytes;

void Put32Be(Bytes &b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back((uint8_t)(v >> s));
}

// A PNG chunk with the given declared length (the data as given), checksum included.
void Chunk(Bytes &b, const char *type, const Bytes &data, uint32_t declared)
{
    Put32Be(b, declared);
    size_t at = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), data.begin(), data.end());
    Put32Be(b, (uint32_t)crc32(0, b.data() + at, (uInt)(b.size() - at)));
}

// Signature and an IHDR of w x h, 8-bit RGBA.
Bytes PngStart(uint32_t w, uint32_t h)
{
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    Put32Be(ihdr, w);
    Put32Be(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    Chunk(b, "IHDR", ihdr, 13);
    return b;
}

// A 1x1 PNG whose chunk of `type` declares `declared` bytes and holds four.
Bytes PngWithLongChunk(const char *type, uint32_t declared)
{
    Bytes b = PngStart(1, 1);
    Chunk(b, type, {'k', 0, 'a', 'b'}, declared);
    return b;
}

Bytes BigPngWithLittleData()
{
    Bytes b = PngStart(8192, 8192);
    Bytes z(20, 0x78);
    Chunk(b, "IDAT", z, 20);
    Chunk(b, "IEND", {}, 0);
    return b;
}

Bytes Jpeg(std::initializer_list<uint8_t> after_soi)
{
    Bytes b = {0xFF, 0xD8};
    b.insert(b.end(), after_soi);
    return b;
}

Bytes JpegWithManyScans(int scans)
{
    Bytes b = {0xFF, 0xD8};
    for (int i = 0; i < scans; i++)
        b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x00});  // one component, a byte
    return b;
}

Bytes RleHeader(int32_t w, int32_t h, int runs)
{
    Bytes b;
    for (int32_t v : {w, h})
        for (int s = 0; s < 32; s += 8)
            b.push_back((uint8_t)((uint32_t)v >> s));
    for (int i = 0; i < runs; i++)
        b.insert(b.end(), {255, 1, 2, 3, 4});
    return b;
}

struct Hostile {
    const char *what;
    const char *file;  // under res://
    Bytes bytes;
    std::string said;  // the reason the log must give
};

std::vector<Hostile> Table()
{
    std::vector<Hostile> t;
    // Every chunk kind alike, known or not: a text, a compressed text, a profile, image data.
    for (const char *type : {"tEXt", "zTXt", "iTXt", "iCCP", "IDAT", "vpAg"})
        t.push_back({type, "long.png", PngWithLongChunk(type, 0x3FFFFFFF),
                     std::string("chunk '") + type + "' at byte 33 declares 1073741823 bytes but only 4 are left"});
    t.push_back({"length past 2^31-1", "huge.png", PngWithLongChunk("tEXt", 0x80000000u),
                 "chunk 'tEXt' at byte 33 declares 2147483648 bytes"});
    Bytes cut = PngStart(1, 1);
    cut.insert(cut.end(), {0, 0, 0});
    t.push_back({"cut inside a chunk header", "cut.png", cut, "ends inside a chunk header at byte 33 (3 bytes left)"});
    t.push_back({"8192x8192 from 20 bytes", "big.png", BigPngWithLittleData(),
                 "image data hold 20 bytes, too few for the 8192x8192 image"});
    t.push_back({"APP1 past the end", "long.jpg", Jpeg({0xFF, 0xE1, 0xFF, 0xFF, 1, 2, 3, 4}),
                 "segment FFE1 at byte 2 declares 65535 bytes but only 6 are left"});
    t.push_back({"segment length under 2", "short.jpg", Jpeg({0xFF, 0xDB, 0x00, 0x01, 0, 0, 0, 0}),
                 "segment FFDB at byte 2 declares 1 bytes, fewer than its own length field"});
    t.push_back({"thousands of scans", "scans.jpg", JpegWithManyScans(3000), "it has more than 256 scans"});
    Bytes id = Tga(2, 1, 1, 32, 0x08, {1, 2, 3, 4});
    id[0] = 200;
    t.push_back({"id past the end", "id.tga", id,
                 "its id field declares 200 bytes but only 4 are left"});
    t.push_back({"raw 8192x8192 from 16 bytes", "raw.tga", Tga(2, 8192, 8192, 32, 0x08, Bytes(16, 7)),
                 "its 8192x8192 pixels need 268435456 bytes but only 16 are left"});
    t.push_back({"run-length 8192x8192 from 10 bytes", "rle.tga", Tga(10, 8192, 8192, 24, 0x08, Bytes(10, 0xFF)),
                 "its 8192x8192 run-length pixels need at least 2097152 bytes but only 10 are left"});
    t.push_back({"RLE bitmap 8192x8192 from one run", "big.rle", RleHeader(8192, 8192, 1),
                 "its 8192x8192 pixels need at least 1315865 bytes of runs but only 5 are left"});
    return t;
}

class ImageBounds : public gfxtest::GfxTest {
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        Start();
    }
};

// Loads res://file the way the game does: images through the image loader (the header
// reader, then the decoder), RLE bitmaps through the engine's file calls.
bool Load(const std::string &file, bool header_only)
{
    ov_bitmap_t bm;
    memset(&bm, 0, sizeof bm);
    bm.name = strdup(file.c_str());
    bool ok;
    std::string path = "res://" + file;
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".rle") == 0) {
        ov_file_t *f = OV_OpenFile(file.c_str(), "rb");
        ok = f && OVI_ReadRLEBitmap(&bm, f);
        if (f)
            OV_CloseFile(f);
    } else if (header_only) {
        ok = ov_image_loader->GetImageDimensions(&bm, path.c_str());
    } else {
        ok = ov_image_loader->LoadImagePixels(&bm, path.c_str());
    }
    ok = ok && (header_only || bm.pixels);
    free(bm.pixels);
    free(bm.name);
    return ok;
}

TEST_F(ImageBounds, LengthsPastTheEndAreRefusedWithTheirReasonInLittleMemory)
{
    ASSERT_NE(ov_image_loader, nullptr);
    for (const Hostile &h : Table()) {
        SCOPED_TRACE(std::string(h.what) + " (" + h.file + ")");
        ASSERT_TRUE(WriteBytes(std::string("app/native/") + h.file, h.bytes));
        // Header reading reaches the same lengths for the formats with chunks and segments.
        for (bool header_only : {false, true}) {
            if (header_only && (strstr(h.file, ".tga") || strstr(h.file, ".rle")))
                continue;
            int said_before = gfxtest::CountLogged(h.said);
            bool ok;
            {
                testsupport::AddressSpaceCap cap((size_t)64 << 20);
                ok = Load(h.file, header_only);
            }
            EXPECT_FALSE(ok) << (header_only ? "header" : "decode");
            EXPECT_EQ(gfxtest::CountLogged(h.said), said_before + 1)
                << (header_only ? "header" : "decode") << ": not said: " << h.said;
        }
    }
}

// The same files with their lengths made true load (the checks refuse only what does
// not fit, not the chunks and segments themselves).
TEST_F(ImageBounds, TheSameKindsWithinTheirFilesStillLoad)
{
    Bytes png = PngStart(2, 2);
    Chunk(png, "tEXt", {'k', 0, 'a', 'b'}, 4);
    Bytes rgba = RgbaPng(2, 2, 3);
    // The image data and end of a real 2x2 RGBA PNG after our text chunk.
    png.insert(png.end(), rgba.begin() + 33, rgba.end());
    ASSERT_TRUE(WriteBytes("app/native/text.png", png));
    EXPECT_TRUE(Load("text.png", false));
    ASSERT_TRUE(WriteBytes("app/native/small.tga", Tga(10, 256, 1, 24, 0x08, {0xFF, 1, 2, 3, 0xFF, 4, 5, 6})));
    EXPECT_TRUE(Load("small.tga", false));
    ASSERT_TRUE(WriteBytes("app/native/small.rle", RleHeader(17, 15, 1)));
    EXPECT_TRUE(Load("small.rle", false));
}

}  // namespace

namespace {

// ---- Work bounded by the image: generated files of every decoder, each an image of
// `held` x `held` pixels whose header declares `declared` x `declared`.

void SetBe32(Bytes &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (uint8_t)(v >> (24 - 8 * i));
}

// A 1-bit PNG of side x side (every row one colour), grey or a palette of two colours;
// tiny for any side.
Bytes OneBitPng(int side, bool palette)
{
    PngShape s;
    s.width = s.height = side;
    s.color_type = palette ? 3 : 0;
    s.bit_depth = 1;
    if (palette)
        s.palette_rgb = {10, 20, 30, 200, 150, 100};
    size_t rowbytes = ((size_t)side + 7) / 8;
    s.samples.assign(rowbytes * side, 0);
    for (int y = 0; y < side; y += 2)
        memset(s.samples.data() + (size_t)y * rowbytes, 0xFF, rowbytes);
    return EncodePng(s);
}

// A PNG made for `held` with its header saying `declared` (checksum made true again).
Bytes PngDeclaring(int held, int declared, bool palette)
{
    Bytes b = OneBitPng(held, palette);
    SetBe32(b, 16, (uint32_t)declared);
    SetBe32(b, 20, (uint32_t)declared);
    SetBe32(b, 29, (uint32_t)crc32(0, b.data() + 12, 17));
    return b;
}

// A file of `coding` made for held x held with its frame header saying declared x declared.
Bytes JpegDeclaring(const JpegCoding &coding, int held, int declared)
{
    Bytes b = EncodeJpeg(coding, held, held);
    for (size_t i = 2; i + 8 < b.size(); i++)
        if (b[i] == 0xFF && b[i + 1] >= 0xC0 && b[i + 1] <= 0xC2) {
            b[i + 5] = (uint8_t)(declared >> 8), b[i + 6] = (uint8_t)declared;
            b[i + 7] = (uint8_t)(declared >> 8), b[i + 8] = (uint8_t)declared;
            break;
        }
    return b;
}

// A run-length TGA of side x side, 24-bit: one full packet per 128 pixels.
Bytes RunTga(int held, int declared)
{
    Bytes data;
    for (uint64_t p = 0; p < (uint64_t)held * held; p += 128)
        data.insert(data.end(), {0xFF, (uint8_t)p, 0x40, 0x80});
    return Tga(10, declared, declared, 24, 0x08, data);
}

// An RLE bitmap whose runs hold held x held pixels.
Bytes RleDeclaring(int held, int declared)
{
    uint64_t pixels = (uint64_t)held * held;
    Bytes b = RleHeader(declared, declared, 0);
    for (uint64_t p = 0; p < pixels; p += 255) {
        uint8_t n = (uint8_t)(pixels - p < 255 ? pixels - p : 255);
        b.insert(b.end(), {n, 10, 20, 30, 255});
    }
    return b;
}

// The decoders' table: every decoder, and the JPEG reader in every coding.
struct Codec {
    std::string ending;
    std::function<Bytes(int held, int declared)> make;
    const JpegCoding *jpeg;  // the coding of a JPEG row
};

Bytes GreyPngDeclaring(int held, int declared)
{
    return PngDeclaring(held, declared, false);
}

Bytes PalettePngDeclaring(int held, int declared)
{
    return PngDeclaring(held, declared, true);
}

const std::vector<Codec> &Codecs()
{
    static std::vector<Codec> codecs;
    if (codecs.empty()) {
        codecs.push_back({".png", GreyPngDeclaring, nullptr});
        codecs.push_back({".png", PalettePngDeclaring, nullptr});
        for (const JpegCoding &c : JpegCodings())
            codecs.push_back(
                {".jpg", [&c](int held, int declared) { return JpegDeclaring(c, held, declared); }, &c});
        codecs.push_back({".tga", RunTga, nullptr});
        codecs.push_back({".rle", RleDeclaring, nullptr});
    }
    return codecs;
}

std::string Name(const Codec &codec)
{
    return codec.jpeg ? std::string(codec.jpeg->name) + " " + codec.ending : codec.ending;
}

// The side of a coding's MCUs (luma sampled 2x2 in 4:2:0, every other coding 1x1).
int McuSide(const JpegCoding &c)
{
    return c.model == JpegModel::kColour420 ? 16 : 8;
}

// The memory a JPEG decode may hold (OVI_JpegMemoryBound) beyond what its file warrants.
size_t JpegBound(const JpegCoding &c, int w, int h)
{
    return (size_t)OVI_JpegMemoryBound((uint64_t)w, (uint64_t)h, (uint64_t)McuSide(c), (uint64_t)McuSide(c));
}

// A picture of several scans keeps its coefficients until its last scan is read: refused
// when they and its pixels (4 bytes a pixel) take more than the declared bound.
bool Refused(const Codec &codec, int w, int h, size_t)
{
    if (!codec.jpeg || !SeveralScans(*codec.jpeg))
        return false;
    double need = ((double)CoefficientBytesAPixel(*codec.jpeg) + 4) * w * h;
    return need > (double)JpegBound(*codec.jpeg, w, h);
}

// The largest legal file of each row, made once a process (the JPEG ones take a second).
const Bytes &Largest(const Codec &codec)
{
    static std::map<const Codec *, Bytes> made;
    auto it = made.find(&codec);
    if (it == made.end())
        it = made.emplace(&codec, codec.make(OV_IMAGE_MAX_SIDE, OV_IMAGE_MAX_SIDE)).first;
    return it->second;
}

// Address space a decode may add: the image's pixels, a quarter more (a JPEG of several
// scans: its declared bound), and what the file itself warrants (its size a few times and
// the libraries' tables).
size_t Allowance(int side, size_t file_size, const JpegCoding *jpeg = nullptr)
{
    size_t pixels = (size_t)side * side * 4;
    size_t image = jpeg && SeveralScans(*jpeg) ? JpegBound(*jpeg, side, side) : pixels + pixels / 4;
    return image + OVI_DecoderMemoryFor(file_size) + ((size_t)16 << 20);
}

// How many times the log said a file's data are too few for the image its header declares.
int SaidShort()
{
    return gfxtest::CountLogged(", too few for the ") + gfxtest::CountLogged(" need ");
}

// The processor time this thread has used: the decoders work on the caller's thread, and
// a machine busy with other work stretches the wall clock (eight times over, with two
// sanitizer tests per core) but not the work a decode does.
double Seconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// A deadline that only says a decode is stuck (the slowest legal case takes about a
// second of processor time, five under the sanitizers); what each decode may do is checked
// by what it gives, logs and takes, not by its time.
const double kStuck = 30.0;

TEST_F(ImageBounds, EveryDecoderWorksWithinWhatTheImageNeedsAndTheFileHolds)
{
    // Sides of whole JPEG blocks and TGA packets, so that the held image is all the data fill.
    const int kHeld[] = {8, 64, 128};
    const int kDeclared[] = {8, 64, 65, 128, 129, 1024, OV_IMAGE_MAX_SIDE};
    for (const Codec &codec : Codecs()) {
        for (int held : kHeld) {
            for (int declared : kDeclared) {
                if (declared < held)
                    continue;
                std::string file = std::string("budget") + codec.ending;
                SCOPED_TRACE(Name(codec) + ": " + std::to_string(held) + " held, " + std::to_string(declared) +
                             " declared");
                Bytes bytes = codec.make(held, declared);
                ASSERT_TRUE(WriteBytes("app/native/" + file, bytes));
                bool ok;
                int out_of_memory = gfxtest::CountLogged("out of memory"), said_short = SaidShort();
                double start = Seconds();
                {
                    // A refusal comes before the pixels are taken: the image's allowance
                    // only for the image the file holds.
                    testsupport::AddressSpaceCap cap(Allowance(held, bytes.size()));
                    ok = Load(file, false);
                }
                EXPECT_LT(Seconds() - start, kStuck);
                EXPECT_EQ(ok, declared == held) << bytes.size() << " bytes";
                // Refused for what the file holds, never for memory it could not get; a
                // file far too small for the largest image is refused before any library
                // works on it, saying what its data would need.
                EXPECT_EQ(gfxtest::CountLogged("out of memory"), out_of_memory);
                if (declared == OV_IMAGE_MAX_SIDE) {
                    EXPECT_EQ(SaidShort(), said_short + 1);
                }
            }
        }
    }
}

// The largest image every decoder takes, in a legal file: decoded within a small multiple
// of its pixels (no whole-image buffer of another format beside them; a JPEG of several
// scans within its declared bound), or, were it beyond that, refused before its work and said.
TEST_F(ImageBounds, TheLargestLegalImagesDecodeWithinTheirAllowance)
{
    for (const Codec &codec : Codecs()) {
        if (codec.jpeg && !codec.jpeg->largest)
            continue;
        std::string file = std::string("largest") + codec.ending;
        SCOPED_TRACE(Name(codec));
        const Bytes &bytes = Largest(codec);
        ASSERT_TRUE(WriteBytes("app/native/" + file, bytes));
        bool ok;
        int refused = gfxtest::CountLogged("until the last");
        double start = Seconds();
        {
            testsupport::AddressSpaceCap cap(Allowance(OV_IMAGE_MAX_SIDE, bytes.size(), codec.jpeg));
            ok = Load(file, false);
        }
        EXPECT_LT(Seconds() - start, kStuck);
        bool refuse = Refused(codec, OV_IMAGE_MAX_SIDE, OV_IMAGE_MAX_SIDE, bytes.size());
        EXPECT_EQ(ok, !refuse) << bytes.size() << " bytes";
        EXPECT_EQ(gfxtest::CountLogged("until the last"), refused + refuse);
    }
}

// ---- Every JPEG coding at sizes up to the largest: drawn in the colours of the picture
// it was made from, holding at most the declared multiple of its pixels (and, when its
// coefficients fit under its pixels, what a baseline file of its size and kind holds) and
// what its file warrants beyond (OVI_DecoderMemoryFor), or refused before its work.

// The baseline row of the same components (before the others in the table).
const Codec &BaselineOf(const Codec &codec)
{
    for (const Codec &c : Codecs())
        if (c.jpeg && c.jpeg->scans == JpegScans::kBaseline && Components(*c.jpeg) == Components(*codec.jpeg))
            return c;
    return codec;
}

Bytes JpegFile(const Codec &codec, int w, int h)
{
    return w == OV_IMAGE_MAX_SIDE && h == OV_IMAGE_MAX_SIDE ? Largest(codec) : EncodeJpeg(*codec.jpeg, w, h);
}

// Decodes through the image loader; the pixels (the caller frees them) and the peak.
bool LoadJpegFile(const Bytes &bytes, ov_bitmap_t *bm, size_t *peak)
{
    memset(bm, 0, sizeof *bm);
    if (!WriteBytes("app/native/coding.jpg", bytes))
        return false;
    bool ok;
    {
        testsupport::AddressSpaceCap cap(Allowance(OV_IMAGE_MAX_SIDE, bytes.size(), FindJpegCoding("progressive CMYK")));
        ok = ov_image_loader->LoadImagePixels(bm, "res://coding.jpg");
    }
    *peak = OVI_JpegPeakMemory();
    return ok;
}

// The largest difference of a drawn channel from the picture's, over every row (every
// seventh row of the largest images) and the mean over them.
void CompareWithPicture(const ov_bitmap_t &bm, JpegModel model, int *worst, double *mean)
{
    *worst = 0;
    uint64_t sum = 0, count = 0;
    int step = bm.width * bm.height > (1 << 22) ? 61 : 1;
    std::vector<int> rows;
    for (int y = 0; y < bm.height; y += step)
        rows.push_back(y);
    if (rows.back() != bm.height - 1)
        rows.push_back(bm.height - 1);
    for (int y : rows) {
        const uint8_t *p = bm.pixels + (size_t)y * bm.width * 4;
        for (int x = 0; x < bm.width; x++, p += 4) {
            uint8_t rgb[3];
            JpegExpected(model, x, y, rgb);
            for (int i = 0; i < 3; i++) {
                int d = abs((int)p[i] - rgb[i]);
                *worst = d > *worst ? d : *worst;
                sum += (uint64_t)d;
            }
            count += 3;
            if (p[3] != 255)
                *worst = 255;
        }
    }
    *mean = count ? (double)sum / (double)count : 0;
}

TEST_F(ImageBounds, EveryJpegCodingIsDrawnInItsColoursWithinABaselinesMemory)
{
    ov_state.texture_format = 0;
    const int kSides[][2] = {{1, 1},     {13, 9},     {64, 67}, {203, 150},
                             {1024, 768}, {OV_IMAGE_MAX_SIDE, OV_IMAGE_MAX_SIDE}};
    for (const auto &side : kSides) {
        bool largest = side[0] == OV_IMAGE_MAX_SIDE;
        std::map<const Codec *, size_t> peaks;
        for (const Codec &codec : Codecs()) {
            if (!codec.jpeg || (largest && !codec.jpeg->largest))
                continue;
            SCOPED_TRACE(Name(codec) + " " + std::to_string(side[0]) + "x" + std::to_string(side[1]));
            Bytes bytes = JpegFile(codec, side[0], side[1]);
            bool refuse = Refused(codec, side[0], side[1], bytes.size());
            int said = gfxtest::CountLogged("until the last");
            ov_bitmap_t bm;
            size_t peak = 0;
            bool ok = LoadJpegFile(bytes, &bm, &peak);
            EXPECT_EQ(ok, !refuse);
            EXPECT_EQ(gfxtest::CountLogged("until the last"), said + refuse);
            size_t warranted = OVI_DecoderMemoryFor(bytes.size());
            if (refuse) {
                // Refused before the pixels and the coefficients were taken.
                EXPECT_LT(peak, warranted + ((size_t)8 << 20));
                EXPECT_EQ(bm.pixels, nullptr);
                continue;
            }
            peaks[&codec] = peak;
            const Codec &baseline = BaselineOf(codec);
            ASSERT_TRUE(peaks.count(&baseline));
            // Coefficients that fit under the pixels cost nothing beyond a baseline twin's
            // memory; every file stays within the declared bound.
            if (CoefficientBytesAPixel(*codec.jpeg) <= 4) {
                EXPECT_LE(peak, peaks[&baseline] + warranted)
                    << "baseline " << peaks[&baseline] << ", file " << bytes.size();
            }
            EXPECT_LE(peak, JpegBound(*codec.jpeg, side[0], side[1]) + warranted) << "file " << bytes.size();
            ASSERT_TRUE(bm.pixels != nullptr);
            ASSERT_EQ(bm.width, side[0]);
            ASSERT_EQ(bm.height, side[1]);
            int worst;
            double mean;
            CompareWithPicture(bm, codec.jpeg->model, &worst, &mean);
            // A picture of its DC coefficients alone is its blocks' averages.
            bool dc_only = codec.jpeg->scans == JpegScans::kDcOnly;
            EXPECT_LE(worst, dc_only ? 64 : 16);
            EXPECT_LE(mean, dc_only ? 8.0 : 1.5);
            free(bm.pixels);
        }
    }
}

// A file of several scans whose end marker alone is missing is drawn as the whole file is;
// one cut before any of its later scans is refused and said, as the pictures would lack
// part of what their scans bring.
TEST_F(ImageBounds, AJpegMissingOnlyItsEndMarkerIsDrawn)
{
    ov_state.texture_format = 0;
    for (const Codec &codec : Codecs()) {
        if (!codec.jpeg)
            continue;
        SCOPED_TRACE(Name(codec));
        Bytes whole = EncodeJpeg(*codec.jpeg, 48, 40);
        ASSERT_GE(whole.size(), 4u);
        ASSERT_EQ(whole[whole.size() - 2], 0xFF);
        ASSERT_EQ(whole[whole.size() - 1], 0xD9);
        ov_bitmap_t full, cut;
        size_t peak;
        ASSERT_TRUE(LoadJpegFile(whole, &full, &peak));
        Bytes bytes(whole.begin(), whole.end() - 2);
        int said = gfxtest::CountLogged("ends before its last scan");
        // A file of one DC scan has no sign that more were not meant: refused.
        bool complete = codec.jpeg->scans != JpegScans::kDcOnly;
        EXPECT_EQ(LoadJpegFile(bytes, &cut, &peak), complete);
        EXPECT_EQ(gfxtest::CountLogged("ends before its last scan"), said + !complete);
        if (complete && cut.pixels) {
            EXPECT_EQ(memcmp(full.pixels, cut.pixels, (size_t)48 * 40 * 4), 0);
        }
        free(full.pixels);
        free(cut.pixels);
        // Cut at each later scan's header.
        std::vector<size_t> scans;
        for (size_t i = 2; i + 1 < whole.size(); i++)
            if (whole[i] == 0xFF && whole[i + 1] == 0xDA)
                scans.push_back(i);
        for (size_t k = 1; k < scans.size(); k++) {
            Bytes part(whole.begin(), whole.begin() + (long)scans[k]);
            said = gfxtest::CountLogged("ends before its last scan");
            EXPECT_FALSE(LoadJpegFile(part, &cut, &peak)) << "cut before scan " << k + 1 << " of " << scans.size();
            EXPECT_EQ(gfxtest::CountLogged("ends before its last scan"), said + 1);
            free(cut.pixels);
        }
    }
}

}  // namespace

namespace {

// ---- Image data past the last row: a 64x64 PNG whose compressed stream goes on after
// its rows with `surplus_mb` megabytes of zeros (about a kilobyte of file each), then,
// when `broken`, bytes no inflater takes. The rows are all there: the image loads, and
// what follows them is not inflated: the decoder says it stopped there.
Bytes PngWithSurplus(int surplus_mb, bool broken)
{
    const int side = 64;
    Bytes raw;
    for (int y = 0; y < side; y++) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < side; x++)
            raw.insert(raw.end(), {(uint8_t)x, (uint8_t)y, 90, 255});
    }
    z_stream z;
    memset(&z, 0, sizeof z);
    deflateInit(&z, 9);
    auto deflate_all = [&z](const uint8_t *in, size_t n, int flush) {
        Bytes out(n + 4096);
        z.next_in = (Bytef *)in;
        z.avail_in = (uInt)n;
        z.next_out = out.data();
        z.avail_out = (uInt)out.size();
        deflate(&z, flush);
        out.resize(out.size() - z.avail_out);
        return out;
    };
    // Each flushed piece stands alone (a full flush forgets the window), so the piece
    // for one megabyte of zeros can be repeated.
    Bytes stream = deflate_all(raw.data(), raw.size(), Z_FULL_FLUSH);
    Bytes zeros(1 << 20, 0);
    Bytes piece = deflate_all(zeros.data(), zeros.size(), Z_FULL_FLUSH);
    Bytes tail = deflate_all(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    uLong adler = adler32(1, raw.data(), (uInt)raw.size());
    uLong piece_adler = adler32(1, zeros.data(), (uInt)zeros.size());
    for (int i = 0; i < surplus_mb; i++) {
        stream.insert(stream.end(), piece.begin(), piece.end());
        adler = adler32_combine(adler, piece_adler, (z_off_t)zeros.size());
    }
    if (broken)
        stream.insert(stream.end(), {0x07, 0xFF, 0xFF, 0xFF});  // a block of the reserved type
    // The tail's checksum covers what was deflated (the rows and one piece of zeros): made
    // to cover the rows and the pieces as repeated.
    tail.resize(tail.size() - 4);
    Put32Be(tail, (uint32_t)adler);
    stream.insert(stream.end(), tail.begin(), tail.end());
    Bytes png = PngStart(side, side);
    Chunk(png, "IDAT", stream, (uint32_t)stream.size());
    Chunk(png, "IEND", {}, 0);
    return png;
}

TEST_F(ImageBounds, DataPastThePngsLastRowIsNotInflated)
{
    // Surplus from none to four gigabytes (the last ten times what once held the main
    // menu for 9 to 19 seconds), whole or with a broken end past the first megabytes.
    for (int surplus_mb : {0, 1, 64, 4096}) {
        for (bool broken : {false, true}) {
            SCOPED_TRACE(std::to_string(surplus_mb) + " MB past the rows" + (broken ? ", then broken" : ""));
            if (broken && surplus_mb == 0)
                continue;  // the broken end right after the rows is read with them
            Bytes bytes = PngWithSurplus(surplus_mb, broken);
            ASSERT_TRUE(WriteBytes("app/native/surplus.png", bytes));
            ov_bitmap_t bm;
            memset(&bm, 0, sizeof bm);
            int stopped = gfxtest::CountLogged("has data past its last row; not decoded");
            double start = Seconds();
            bool ok;
            {
                testsupport::AddressSpaceCap cap(Allowance(64, bytes.size()));
                ok = ov_image_loader->LoadImagePixels(&bm, "res://surplus.png");
            }
            EXPECT_LT(Seconds() - start, kStuck);
            // Reading stopped after the rows, past the few kilobytes a stream's end may take
            // (libpng, left to itself, inflates all of it and takes even the broken end as a
            // mere warning); one megabyte of zeros is a kilobyte of file, within them.
            EXPECT_EQ(gfxtest::CountLogged("has data past its last row; not decoded"), stopped + (surplus_mb >= 64));
            ASSERT_TRUE(ok) << bytes.size() << " bytes";
            ASSERT_NE(bm.pixels, nullptr);
            ASSERT_EQ(bm.width, 64);
            ASSERT_EQ(bm.height, 64);
            // The last pixel of the last row, as written.
            const uint8_t *last = bm.pixels + (64 * 64 - 1) * 4;
            EXPECT_EQ(last[0], 63);
            EXPECT_EQ(last[1], 63);
            EXPECT_EQ(last[3], 255);
            free(bm.pixels);
        }
    }
}

// ---- Declared lengths at the edge of what the file holds: a PNG chunk whose data and
// 4-byte checksum end exactly at the file's end is read (the libraries then find what
// follows missing, which is another reason), one byte more is refused for its length; the
// same for a JPEG segment, generated over every chunk or segment kind and length.
TEST_F(ImageBounds, LengthsExactlyAtTheFilesEndPassAndOneByteMoreIsRefused)
{
    for (const char *type : {"tEXt", "IDAT", "iCCP", "vpAg"}) {
        for (uint32_t held : {0u, 1u, 4u, 300u}) {
            for (uint32_t past : {0u, 1u}) {
                SCOPED_TRACE(std::string(type) + ": " + std::to_string(held) + " bytes held, " + std::to_string(past) +
                             " past");
                Bytes b = PngStart(1, 1);
                Chunk(b, type, Bytes(held, 'a'), held + past);
                std::string said = std::string("chunk '") + type + "' at byte 33 declares " +
                                   std::to_string(held + past) + " bytes but only";
                ASSERT_TRUE(WriteBytes("app/native/edge.png", b));
                int before = gfxtest::CountLogged(said);
                EXPECT_FALSE(Load("edge.png", false));
                EXPECT_EQ(gfxtest::CountLogged(said), before + (int)past);
            }
        }
    }
    for (uint8_t marker : {0xE0, 0xE1, 0xFE, 0xDB, 0xC4}) {
        for (size_t held : {0u, 1u, 200u}) {
            for (size_t past : {0u, 1u}) {
                SCOPED_TRACE(std::to_string(marker) + ": " + std::to_string(held) + " bytes held, " +
                             std::to_string(past) + " past");
                size_t length = 2 + held + past;
                Bytes b = {0xFF, 0xD8, 0xFF, marker, (uint8_t)(length >> 8), (uint8_t)length};
                b.insert(b.end(), held, 0x11);
                char said[96];
                snprintf(said, sizeof said, "segment FF%02X at byte 2 declares %zu bytes but only", marker, length);
                ASSERT_TRUE(WriteBytes("app/native/edge.jpg", b));
                int before = gfxtest::CountLogged(said);
                EXPECT_FALSE(Load("edge.jpg", false));
                EXPECT_EQ(gfxtest::CountLogged(said), before + (int)past);
            }
        }
    }
}

}  // namespace

namespace {

// Arithmetic coding packs a block in a fraction of a bit, so no size of its data bounds
// the image: such a JPEG is refused and said, while the same picture Huffman-coded loads.
TEST_F(ImageBounds, ArithmeticCodedJpegsAreRefusedAndSaid)
{
    for (bool arithmetic : {false, true}) {
        SCOPED_TRACE(arithmetic ? "arithmetic" : "Huffman");
        Bytes bytes = EncodeJpeg(*FindJpegCoding("baseline grey"), 64, 64, arithmetic);
        ASSERT_TRUE(WriteBytes("app/native/coding.jpg", bytes));
        int said = gfxtest::CountLogged("is arithmetic-coded");
        EXPECT_EQ(Load("coding.jpg", false), !arithmetic);
        EXPECT_EQ(gfxtest::CountLogged("is arithmetic-coded"), said + (arithmetic ? 1 : 0));
    }
}

}  // namespace

namespace {

// ---- Fonts: generated ".mft" files whose glyph count or glyph side is declared at, one
// past or far past what the file holds, read within what the records held warrant; and
// legal fonts at the largest sizes the reader takes.

void Le(Bytes &b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        b.push_back((uint8_t)(v >> (8 * i)));
}

// A version 6 font whose count field says `declared` glyphs and which holds `held`
// records (no kerning row in the file), each of a `side` x `side` image whose size
// fields say `declared_side`; `pad` bytes follow the last record.
Bytes FontFile(int declared, int held, int side, int declared_side, size_t pad = 0)
{
    const char head[] = "TSK_Font_v6\0LATIN-1";
    Bytes b(head, head + sizeof head);
    for (int32_t v : {8, 12, 14, declared})
        Le(b, (uint32_t)v, 4);
    for (int i = 0; i < held; i++) {
        Le(b, (uint32_t)i, 4);  // code
        Le(b, 0, 2);            // y offset
        Le(b, 0, 2);            // x offset
        Le(b, (uint32_t)side, 2);  // advance
        b.push_back(0);  // no kerning row
        Le(b, (uint32_t)declared_side, 2);
        Le(b, (uint32_t)declared_side, 2);
        b.insert(b.end(), (size_t)side * side * 4, (uint8_t)(0x40 + i % 64));
    }
    b.insert(b.end(), pad, 0);
    return b;
}

// Address space a font read may add for what its file holds: the glyph records (with the
// heap's own words), the kerning rows the file holds (their bytes are in the file), the
// glyph pixels, and what the file itself warrants. Nothing grows with the square of the
// glyph count.
size_t FontAllowance(int glyphs, size_t pixel_bytes, size_t file_size)
{
    const size_t records = (size_t)glyphs * (sizeof(ov_glyph_t) + 64);
    return records + pixel_bytes + pixel_bytes / 4 + file_size + OVI_DecoderMemoryFor(file_size) +
           ((size_t)16 << 20);
}

// Reads res://file into a fresh record, as the font pool does, under the allowance.
bool ReadFont(const std::string &file, size_t allowance)
{
    ov_font_t f;
    memset(&f, 0, sizeof f);
    f.name = strdup(("res://" + file).c_str());
    f.scale = 1.0f;
    int ok;
    {
        testsupport::AddressSpaceCap cap(allowance);
        ok = OVI_LoadFontMFT(&f);
    }
    OVI_FreeFontGlyphs(&f);
    free(f.name);
    return ok == 1;
}

TEST_F(ImageBounds, FontsAreReadWithinWhatTheirRecordsHold)
{
    // Glyph counts: a refusal comes before the records are taken, and says the count.
    for (int held : {1, 256, 1000}) {
        for (int declared : {held, held + 1, 4096, (int)OV_MAX_FONT_GLYPHS, (int)OV_MAX_FONT_GLYPHS + 1}) {
            SCOPED_TRACE(std::to_string(held) + " glyphs held, " + std::to_string(declared) + " declared");
            const Bytes bytes = FontFile(declared, held, 0, 0);
            ASSERT_TRUE(WriteBytes("app/native/count.mft", bytes));
            const std::string said = declared > OV_MAX_FONT_GLYPHS
                                         ? "its glyph count " + std::to_string(declared) + " is not from 0 to"
                                         : "declares " + std::to_string(declared) + " glyphs (at least";
            const int said_before = gfxtest::CountLogged(said), out_of_memory = gfxtest::CountLogged("out of memory");
            const double start = Seconds();
            EXPECT_EQ(ReadFont("count.mft", FontAllowance(held, 0, bytes.size())), declared == held);
            EXPECT_LT(Seconds() - start, kStuck);
            EXPECT_EQ(gfxtest::CountLogged(said), said_before + (declared != held)) << said;
            EXPECT_EQ(gfxtest::CountLogged("out of memory"), out_of_memory);
        }
    }
    // Glyph sides: the pixels of the side the file holds, never those of the side declared.
    for (int side : {1, 64, 512}) {
        for (int declared : {side, side + 1, (int)OV_MAX_GLYPH_SIDE, (int)OV_MAX_GLYPH_SIDE + 1}) {
            if (declared < side)
                continue;
            SCOPED_TRACE(std::to_string(side) + " a side held, " + std::to_string(declared) + " declared");
            const Bytes bytes = FontFile(1, 1, side, declared);
            ASSERT_TRUE(WriteBytes("app/native/side.mft", bytes));
            const std::string image = std::to_string(declared) + "x" + std::to_string(declared) + " image";
            const int said_before = gfxtest::CountLogged(image), out_of_memory = gfxtest::CountLogged("out of memory");
            EXPECT_EQ(ReadFont("side.mft", FontAllowance(1, (size_t)side * side * 4, bytes.size())), declared == side);
            EXPECT_EQ(gfxtest::CountLogged(image), said_before + (declared != side)) << image;
            EXPECT_EQ(gfxtest::CountLogged("out of memory"), out_of_memory);
        }
    }
}

// A glyph has a kerning row only when its file gives it one, so a font's memory follows
// its file, not the square of its glyph count: 8,000 glyphs of 16 x 16 (8.3 MB) load
// within their records and pixels, with kerning rows on none of them, on the first
// tenth of them (each row 8,000 bytes of the file), and at the edge of what the file
// holds: the last glyph's row one byte short is refused with that reason.
TEST_F(ImageBounds, AFontsMemoryFollowsTheKerningItsFileHolds)
{
    const int glyphs = 8000, side = 16;
    struct Case {
        const char *what;
        int rows;       // glyphs (the first ones) whose record carries a kerning row
        bool last_row;  // the last glyph has a row too, and the file ends one byte inside it
    };
    const Case cases[] = {{"no kerning", 0, false}, {"a tenth kerned", glyphs / 10, false}, {"cut in a row", 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = FontFile(glyphs, 0, 0, 0);
        size_t rows_bytes = 0;
        for (int i = 0; i < glyphs; i++) {
            const bool row = i < c.rows || (c.last_row && i == glyphs - 1);
            Le(bytes, (uint32_t)(0x100 + i), 4);
            Le(bytes, 0, 2);
            Le(bytes, 0, 2);
            Le(bytes, (uint32_t)side, 2);
            bytes.push_back(row ? 1 : 0);
            if (row) {
                const size_t kept = c.last_row && i == glyphs - 1 ? (size_t)glyphs - 1 : (size_t)glyphs;
                bytes.insert(bytes.end(), kept, (uint8_t)(i % 5));
                rows_bytes += kept;
                if (kept < (size_t)glyphs)
                    break;
            }
            Le(bytes, (uint32_t)side, 2);
            Le(bytes, (uint32_t)side, 2);
            bytes.insert(bytes.end(), (size_t)side * side * 4, (uint8_t)(0x40 + i % 64));
        }
        ASSERT_TRUE(WriteBytes("app/native/many.mft", bytes));
        const size_t pixels = (size_t)glyphs * side * side * 4;
        const std::string said = "its glyph " + std::to_string(0x100 + glyphs - 1) + " declares a kerning row of " +
                                 std::to_string(glyphs) + " bytes but only " + std::to_string(glyphs - 1) +
                                 " bytes are left.";
        const int before = gfxtest::CountLogged(said), refused = gfxtest::CountLogged("is refused");
        EXPECT_EQ(ReadFont("many.mft", FontAllowance(glyphs, pixels, bytes.size())), !c.last_row);
        EXPECT_EQ(gfxtest::CountLogged(said), before + (c.last_row ? 1 : 0)) << said;
        EXPECT_EQ(gfxtest::CountLogged("is refused"), refused + (c.last_row ? 1 : 0));
        EXPECT_GT(bytes.size(), pixels + rows_bytes);
    }
}

// The largest atlas a font's glyphs are packed into (2048 x 2048, two pixels between
// glyphs and round the edge): 256 glyphs of 125 x 125 fill its 16 rows of 16 and load
// through the font pool within their pixels and the atlas's; one glyph more fits no
// atlas, which is said, and the font still loads.
TEST_F(ImageBounds, AFontFillingTheLargestAtlasLoadsWithinItsAllowance)
{
    const uint8_t packing = ov_state.atlas_packing;
    ov_state.atlas_packing = 1;
    for (int glyphs : {256, 257}) {
        SCOPED_TRACE(std::to_string(glyphs) + " glyphs of 125 x 125");
        const std::string file = "atlas" + std::to_string(glyphs) + ".mft";
        const Bytes bytes = FontFile(glyphs, glyphs, 125, 125);
        ASSERT_TRUE(WriteBytes("app/native/" + file, bytes));
        const size_t pixels = (size_t)glyphs * 125 * 125 * 4, atlas = (size_t)2048 * 2048 * 4;
        const int no_atlas = gfxtest::CountLogged("unable to find large enough atlas size");
        ov_font_t *f;
        {
            testsupport::AddressSpaceCap cap(FontAllowance(glyphs, pixels + atlas, bytes.size()));
            f = ov->OV_LoadFont(file.c_str());
        }
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->glyph_count, glyphs);
        EXPECT_EQ(f->height, 12);
        EXPECT_EQ(f->atlas.width, glyphs == 256 ? 2048 : 0);
        EXPECT_EQ(f->atlas.height, glyphs == 256 ? 2048 : 0);
        EXPECT_EQ(gfxtest::CountLogged("unable to find large enough atlas size") > no_atlas, glyphs > 256);
        ov->OV_ReleaseFont(f);
    }
    ov_state.atlas_packing = packing;
}

// The largest glyph the reader takes, in a legal file, reads within its allowance.
TEST_F(ImageBounds, TheLargestLegalGlyphReadsWithinItsAllowance)
{
    const int side = OV_MAX_GLYPH_SIDE;
    const Bytes bytes = FontFile(1, 1, side, side);
    ASSERT_TRUE(WriteBytes("app/native/largest.mft", bytes));
    const double start = Seconds();
    EXPECT_TRUE(ReadFont("largest.mft", FontAllowance(1, (size_t)side * side * 4, bytes.size())));
    EXPECT_LT(Seconds() - start, kStuck);
}

}  // namespace
