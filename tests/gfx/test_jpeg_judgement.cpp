// JPEG files as picture tools write them and as they are damaged: every file another
// encoder (ImageMagick's convert, with the settings such tools use) makes is drawn, in
// the colours another decoder gives, within the memory the decoder declares; a file
// whose scans do not follow a progression the standard allows is refused before its
// work; and the start's check of the program's files and the load judge every file alike.
#include "tests/gfx/gfx_fixture.h"
#include "tests/gfx/test_image_fixtures.h"
#include "tests/gfx/test_jpeg_codings.h"

#include "core/ov_state.h"
#include "core/refused-files.h"
#include "core/services.h"
#include "gfx/image.h"
#include "gfx/image-bounds.h"
#include "nbytes.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace imgtest;

namespace {

typedef std::vector<uint8_t> Bytes;

class JpegJudgement : public gfxtest::GfxTest {
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        Start();
        ov_state.texture_format = 0;
    }
};

// A picture with the parts photos and UI art have: smooth gradients, fine noise and flat
// panels with hard edges.
Bytes Picture(int w, int h)
{
    Bytes rgb((size_t)w * h * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t s[4];
            JpegSample(JpegModel::kColour444, x, y, s);
            uint32_t n = (uint32_t)(x * 374761393u + y * 668265263u);
            n = (n ^ (n >> 13)) * 1274126177u;
            bool panel = ((x / 97) + (y / 61)) % 3 == 0;
            for (int i = 0; i < 3; i++) {
                int v = panel ? 40 + 70 * i : s[i] + (int)((n >> (8 * i)) & 15) - 8;
                rgb[(size_t)(y * w + x) * 3 + i] = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    return rgb;
}

struct Sampling {
    const char *name;
    std::vector<std::string> args;  // convert's options
    int mcu_w, mcu_h;
    int coefficient_bytes;  // a pixel's, all components (2 a sample)
};

const std::vector<Sampling> &Samplings()
{
    static const std::vector<Sampling> s = {
        {"4:2:0", {"-sampling-factor", "4:2:0"}, 16, 16, 3},
        {"4:2:2", {"-sampling-factor", "4:2:2"}, 16, 8, 4},
        {"4:4:4", {"-sampling-factor", "4:4:4"}, 8, 8, 6},
        {"grey", {"-colorspace", "Gray"}, 8, 8, 2},
        {"CMYK", {"-colorspace", "CMYK"}, 8, 8, 8},
    };
    return s;
}

// A file to make: the sampling, the quality and the coding.
struct Variant {
    const Sampling *sampling;
    int quality;
    bool progressive;
};

// The picture of w x h saved by convert in every variant, in one run of it.
std::vector<Bytes> MadeByConvert(int w, int h, const std::vector<Variant> &variants)
{
    if (!WriteBytes("picture.rgb", Picture(w, h)))
        return {};
    std::vector<std::string> args = {"-size", std::to_string(w) + "x" + std::to_string(h), "-depth", "8",
                                     "rgb:picture.rgb"};
    for (size_t i = 0; i < variants.size(); i++) {
        const Variant &v = variants[i];
        args.insert(args.end(), {"(", "+clone"});
        args.insert(args.end(), v.sampling->args.begin(), v.sampling->args.end());
        args.insert(args.end(), {"-quality", std::to_string(v.quality), "-interlace", v.progressive ? "JPEG" : "none",
                                 "-write", "made" + std::to_string(i) + ".jpg", "+delete", ")"});
        remove(("made" + std::to_string(i) + ".jpg").c_str());
    }
    args.push_back("null:");
    if (!Convert(args))
        return {};
    std::vector<Bytes> files;
    for (size_t i = 0; i < variants.size(); i++)
        files.push_back(ReadBytes("made" + std::to_string(i) + ".jpg"));
    return files;
}

std::vector<Bytes> MadeByConvert(int w, int h, const Variant &v)
{
    return MadeByConvert(w, h, std::vector<Variant>{v});
}

// What ImageMagick draws each file as: R, G, B, in one run of it.
std::vector<Bytes> TheirDrawings(const std::vector<Bytes> &jpegs)
{
    std::vector<std::string> args;
    for (size_t i = 0; i < jpegs.size(); i++) {
        std::string name = "their" + std::to_string(i) + ".jpg";
        if (!WriteBytes(name, jpegs[i]))
            return {};
        args.push_back(name);
        remove(("their" + std::to_string(i) + ".rgb").c_str());
    }
    args.insert(args.end(), {"-colorspace", "sRGB", "-depth", "8", "+adjoin", "rgb:their%d.rgb"});
    if (!Convert(args))
        return {};
    std::vector<Bytes> drawn;
    for (size_t i = 0; i < jpegs.size(); i++)
        drawn.push_back(ReadBytes("their" + std::to_string(i) + ".rgb"));
    return drawn;
}

// Offsets of the segments with the marker (the FF byte), in file order.
std::vector<size_t> Segments(const Bytes &b, uint8_t marker)
{
    std::vector<size_t> at;
    for (size_t i = 2; i + 3 < b.size(); i++)
        if (b[i] == 0xFF && b[i + 1] == marker)
            at.push_back(i);
    return at;
}

// The start's verdict (1 whole, 0 refused, with the reason) and the load's.
int StartJudges(const Bytes &b, std::string *why)
{
    char text[512];
    int verdict = OVI_GraphicsStructureDamage("judged.jpg", b.data(), b.size(), text, sizeof text);
    *why = text;
    return verdict;
}

// (A file refused is told the player once a run by its name: each case names its own.)
bool Loads(const Bytes &b, size_t *peak = nullptr, Bytes *pixels = nullptr, const std::string &name = "judged.jpg")
{
    if (!WriteBytes("app/native/" + name, b))
        return false;
    ov_bitmap_t bm;
    memset(&bm, 0, sizeof bm);
    bm.name = strdup(name.c_str());
    bool ok = ov_image_loader->LoadImagePixels(&bm, ("res://" + name).c_str()) && bm.pixels;
    if (peak)
        *peak = OVI_JpegPeakMemory();
    if (pixels && ok)
        pixels->assign(bm.pixels, bm.pixels + (size_t)bm.width * bm.height * 4);
    free(bm.pixels);
    free(bm.name);
    return ok;
}

// ---- The table: codings x samplings x qualities x sizes, made by convert.

TEST_F(JpegJudgement, EveryPictureAnotherEncoderMakesIsDrawnWithinTheDeclaredMemory)
{
    struct Size {
        int w, h;
        bool every;  // every sampling and quality, else the costly ones only
    };
    const Size kSizes[] = {{1, 1, true}, {13, 9, true}, {203, 150, true}, {1024, 768, true},
                           {OV_IMAGE_MAX_SIDE, 40, false}, {48, OV_IMAGE_MAX_SIDE, false}};
    int drawn = 0;
    for (const Size &size : kSizes) {
        std::vector<Variant> variants;
        for (const Sampling &s : Samplings())
            for (int quality : {75, 92})
                for (bool progressive : {false, true})
                    if (size.every || (s.coefficient_bytes >= 6 && quality == 92))
                        variants.push_back({&s, quality, progressive});
        std::vector<Bytes> files = MadeByConvert(size.w, size.h, variants);
        ASSERT_EQ(files.size(), variants.size()) << "convert made nothing";
        const bool compare = size.w * size.h <= 1024 * 768;
        std::vector<Bytes> theirs = compare ? TheirDrawings(files) : std::vector<Bytes>();
        ASSERT_EQ(theirs.size(), compare ? files.size() : 0u);
        size_t baseline_peak = 0;
        for (size_t k = 0; k < variants.size(); k++) {
            const Sampling &s = *variants[k].sampling;
            const bool progressive = variants[k].progressive;
            SCOPED_TRACE(std::string(progressive ? "progressive " : "baseline ") + s.name + " q" +
                         std::to_string(variants[k].quality) + " " + std::to_string(size.w) + "x" +
                         std::to_string(size.h));
            Bytes file = files[k];
            ASSERT_FALSE(file.empty()) << "convert made nothing";
            ASSERT_EQ(Segments(file, 0xDA).size() > 1, progressive);
            // A camera's trailer after the end marker on every other file.
            if ((drawn & 1) != 0)
                file.insert(file.end(), {0xFF, 0xD8, 'T', 'r', 'a', 'i', 'l', 'e', 'r', 0, 0, 0, 36});
            std::string why;
            EXPECT_EQ(StartJudges(file, &why), 1) << why;
            ov_bitmap_t bm;
            memset(&bm, 0, sizeof bm);
            ASSERT_TRUE(OVI_LoadBitmapMemJPG(&bm, file.data(), (long)file.size()));
            size_t peak = OVI_JpegPeakMemory();
            drawn++;
            ASSERT_EQ(bm.width, size.w);
            ASSERT_EQ(bm.height, size.h);
            // Memory: within the declared multiple of its pixels and what its file
            // warrants; a progressive file whose coefficients fit under its pixels within
            // its baseline twin's too (the twin is the variant before it).
            size_t bound = (size_t)OVI_JpegMemoryBound((uint64_t)size.w, (uint64_t)size.h, (uint64_t)s.mcu_w,
                                                       (uint64_t)s.mcu_h) +
                           OVI_DecoderMemoryFor(file.size());
            EXPECT_LE(peak, bound);
            if (!progressive) {
                baseline_peak = peak;
            } else if (s.coefficient_bytes <= 4) {
                EXPECT_LE(peak, baseline_peak + OVI_DecoderMemoryFor(file.size()));
            }
            // Colours: as another decoder draws the same file.
            if (compare) {
                ASSERT_EQ(theirs[k].size(), (size_t)size.w * size.h * 3);
                int worst = 0;
                for (size_t i = 0; i < (size_t)size.w * size.h; i++)
                    for (int c = 0; c < 3; c++)
                        worst = std::max(worst, abs((int)bm.pixels[i * 4 + c] - theirs[k][i * 3 + c]));
                EXPECT_LE(worst, 2);
            }
            free(bm.pixels);
        }
    }
    EXPECT_EQ(drawn, 2 * (4 * 5 * 2 + 2 * 2));
}

// ---- Progressions the standard does not allow.

// A grey progressive file whose last scan (a refinement) is repeated `times` more.
Bytes RepeatedRefinement(int side, int times)
{
    std::vector<Bytes> made = MadeByConvert(side, side, Variant{&Samplings()[3], 92, true});
    if (made.size() != 1)
        return {};
    const Bytes &file = made[0];
    std::vector<size_t> scans = Segments(file, 0xDA);
    if (scans.empty() || file.size() < 2)
        return {};
    Bytes last(file.begin() + (long)scans.back(), file.end() - 2);
    Bytes out(file.begin(), file.end() - 2);
    for (int i = 0; i < times; i++)
        out.insert(out.end(), last.begin(), last.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

TEST_F(JpegJudgement, ARepeatedRefinementIsRefusedBeforeItsWork)
{
    const int side = 1024;
    Bytes file = RepeatedRefinement(side, 200);
    ASSERT_FALSE(file.empty());
    const char *said = "its scans do not follow a progression the standard allows";
    std::string why;
    EXPECT_EQ(StartJudges(file, &why), 0);
    EXPECT_NE(why.find(said), std::string::npos) << why;
    int before = gfxtest::CountLogged(said);
    size_t peak = 0;
    EXPECT_FALSE(Loads(file, &peak));
    EXPECT_EQ(gfxtest::CountLogged(said), before + 1);
    // Before the work: not even its pixels were taken.
    EXPECT_LT(peak, (size_t)side * side * 4);
    // The same file with its scans once each is drawn.
    EXPECT_TRUE(Loads(RepeatedRefinement(side, 0)));
}

// ---- One judgement: the start's check and the load agree on every damage.

// The first frame header's offset (its FF byte).
size_t Frame(const Bytes &b)
{
    for (size_t i = 2; i + 9 < b.size(); i++)
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2))
            return i;
    return 0;
}

struct Damage {
    std::string what;
    Bytes bytes;
    bool drawn;
};

std::vector<Damage> Damages()
{
    std::vector<Damage> t;
    const Bytes colour = EncodeJpeg(*FindJpegCoding("baseline 4:2:0"), 64, 48);
    const Bytes progressive = EncodeJpeg(*FindJpegCoding("progressive 4:2:0"), 64, 48);
    const Bytes restarts = EncodeJpeg(*FindJpegCoding("baseline 4:2:0 with restarts"), 64, 48);
    const size_t sof = Frame(colour);
    t.push_back({"whole", colour, true});
    Bytes trailer = colour;
    trailer.insert(trailer.end(), 36, 0x5A);
    t.push_back({"bytes after the end marker", trailer, true});
    Bytes b = colour;
    b[sof + 4] = 12;
    t.push_back({"12-bit samples", b, false});
    b = colour;
    b[sof + 10 + 3] = b[sof + 10];
    t.push_back({"a component named twice in the frame", b, false});
    b = colour;
    b[sof + 11] = 0x55;
    t.push_back({"a sampling factor of 5", b, false});
    b = colour;
    size_t sos = Segments(b, 0xDA)[0];
    b[sos + 5] = 9;
    t.push_back({"an unknown component in a scan", b, false});
    b = colour;
    b[sos + 7] = b[sos + 5];
    t.push_back({"a component named twice in a scan", b, false});
    b = colour;
    {
        size_t len = Be16(&colour[sof + 2]) + 2;
        b.insert(b.begin() + (long)(sof + len), colour.begin() + (long)sof, colour.begin() + (long)(sof + len));
    }
    t.push_back({"two frame headers", b, false});
    b = colour;
    b[sof + 7] = (uint8_t)(8193 >> 8), b[sof + 8] = (uint8_t)(8193 & 255);
    b[sof + 5] = 0, b[sof + 6] = 1;
    t.push_back({"a width of 8193", b, false});
    b = colour;
    b[sof + 7] = 0, b[sof + 8] = 0;
    t.push_back({"a width of 0", b, false});
    t.push_back({"restart intervals", restarts, true});
    b = restarts;
    for (size_t i = b.size() - 2; i > 2; i--)
        if (b[i] == 0xFF && b[i + 1] >= 0xD0 && b[i + 1] <= 0xD7)
            b.erase(b.begin() + (long)i, b.begin() + (long)i + 2);
    t.push_back({"restart markers cut out", b, false});
    b = restarts;
    for (size_t i = 2; i + 1 < b.size(); i++)
        if (b[i] == 0xFF && b[i + 1] == 0xD1) {
            b[i + 1] = 0xD3;
            break;
        }
    t.push_back({"a restart marker out of order", b, false});
    t.push_back({"progressive", progressive, true});
    b = progressive;
    {
        std::vector<size_t> scans = Segments(b, 0xDA);
        Bytes last(b.begin() + (long)scans.back(), b.end() - 2);
        b.insert(b.end() - 2, last.begin(), last.end());
    }
    t.push_back({"a refinement repeated", b, false});
    b = progressive;
    {
        size_t second = Segments(b, 0xDA)[1];
        size_t n = b[second + 4];
        b[second + 5 + 2 * n + 2] = 0x10;  // bits 1 to 0: it refines what no scan sent
    }
    t.push_back({"an AC scan refining what was not sent", b, false});
    b = progressive;
    {
        size_t first = Segments(b, 0xDA)[0];
        size_t n = b[first + 4];
        b[first + 5 + 2 * n + 2] = 14;  // shifted 14 bits
    }
    t.push_back({"a scan shifted 14 bits", b, false});
    b = colour;
    b[sof + 1] = 0xC9;
    t.push_back({"arithmetic coding", b, false});
    // What each coding requires (its tables, frame header and scans), in files whose
    // Huffman tables are the standard's (a baseline file) and their own (a progressive
    // one): present (above), missing, damaged; and a progressive file whose end marker
    // alone is cut off.
    for (const Bytes *file : {&colour, &progressive}) {
        const std::string coding = file == &colour ? "baseline: " : "progressive: ";
        for (int marker : {0xDB, 0xC4, file == &colour ? 0xC0 : 0xC2, 0xDA}) {
            const std::vector<size_t> at = Segments(*file, (uint8_t)marker);
            if (at.empty())
                continue;
            const std::string name = marker == 0xDB ? "DQT" : marker == 0xC4 ? "DHT" : marker == 0xDA ? "SOS" : "SOF";
            // Every segment of the kind taken out (a scan with its coded data).
            b = *file;
            for (size_t k = at.size(); k-- > 0;) {
                size_t end = at[k] + 2 + Be16(&b[at[k] + 2]);
                if (marker == 0xDA)
                    while (end + 1 < b.size() && !(b[end] == 0xFF && b[end + 1] != 0 &&
                                                   (b[end + 1] < 0xD0 || b[end + 1] > 0xD7)))
                        end++;
                b.erase(b.begin() + (long)at[k], b.begin() + (long)end);
            }
            // A baseline file written with the standard's Huffman tables draws without them
            // (the decoder supplies those, as motion pictures' frames leave them out).
            const bool standard_tables = file == &colour && marker == 0xC4;
            t.push_back({coding + "no " + name, b, standard_tables});
            // Its first segment's first table or field changed: a table named that the
            // file does not hold, a frame of another size, a scan of another component.
            b = *file;
            b[at[0] + 4] ^= marker == 0xDA ? 0x02 : marker == 0xDB || marker == 0xC4 ? 0x03 : 0x7F;
            t.push_back({coding + name + " damaged", b, standard_tables});
        }
    }
    b = progressive;
    b.resize(b.size() - 2);
    t.push_back({"progressive without its end marker", b, true});
    return t;
}

// One verdict: the start's check and the load agree on every file, a file drawn is drawn as
// its clean twin without a warning, and one refused is told once with the decoder's own
// reason, the reason the start gives, with no other line.
TEST_F(JpegJudgement, TheStartAndTheLoadJudgeEveryDamageAlike)
{
    const std::vector<Damage> damages = Damages();
    ov_bitmap_t twin;
    memset(&twin, 0, sizeof twin);
    ASSERT_TRUE(OVI_LoadBitmapMemJPG(&twin, damages[0].bytes.data(), (long)damages[0].bytes.size()));
    ov_bitmap_t twin_progressive;
    memset(&twin_progressive, 0, sizeof twin_progressive);
    const Bytes progressive = EncodeJpeg(*FindJpegCoding("progressive 4:2:0"), 64, 48);
    ASSERT_TRUE(OVI_LoadBitmapMemJPG(&twin_progressive, progressive.data(), (long)progressive.size()));
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.what);
        while (!OVI_TakeRefusedFile().empty()) {
        }
        const std::string name = "judged-" + std::to_string(&d - damages.data()) + ".jpg";
        const int warnings = gfxtest::CountLogged("WARNING");
        std::string why;
        int start = StartJudges(d.bytes, &why);
        EXPECT_EQ(gfxtest::CountLogged("WARNING"), warnings) << "the start's judgement says nothing";
        Bytes drawn;
        bool loaded = Loads(d.bytes, nullptr, &drawn, name);
        EXPECT_EQ(start, loaded ? 1 : 0) << why;
        EXPECT_EQ(loaded, d.drawn);
        if (loaded) {
            EXPECT_EQ(gfxtest::CountLogged("WARNING"), warnings) << "a picture drawn gives no warning";
            // As its clean twin (the coding it was made from) is drawn.
            const Bytes &clean = d.what.compare(0, 11, "progressive") == 0 ? progressive : damages[0].bytes;
            const ov_bitmap_t &expected = &clean == &progressive ? twin_progressive : twin;
            if (d.what != "restart intervals") {
                EXPECT_EQ(drawn, Bytes(expected.pixels, expected.pixels + (size_t)expected.width * expected.height * 4))
                    << "drawn otherwise than its clean twin";
            }
            continue;
        }
        // The load says the reason the start gave, once, and the player's notice holds it.
        EXPECT_TRUE(gfxtest::Logged(why)) << why;
        EXPECT_EQ(gfxtest::CountLogged(name), 1) << "one line tells the refusal";
        EXPECT_EQ(gfxtest::CountLogged("Unable to load image"), 0);
        EXPECT_NE(OVI_TakeRefusedFile().find(why), std::string::npos) << why;
    }
    free(twin.pixels);
    free(twin_progressive.pixels);
}

}  // namespace
