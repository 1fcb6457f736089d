// Hostile image files whose declared lengths run past their ends: every decoder refuses
// them before its library works on them, says which part and why, and stays within a
// small address-space allowance while doing so (a library handed such a file reserves
// what the file declares: a gigabyte for one 57-byte PNG).
#include "tests/gfx/gfx_fixture.h"
#include "tests/gfx/test_image_fixtures.h"

#include "core/fs/fs.h"
#include "core/services.h"
#include "gfx/image.h"
#include "gfx/rle.h"
#include "tests/support/address_space_cap.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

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
        b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x02, 0x00});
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
