// The program directory's scripts, pictures, animations, fonts, sounds and music, as the
// build ships them: each reads whole as shipped, and every damaged form of it is refused
// with its reason, never used in part. The forms are made from every file the build's
// list of sizes names: missing, empty, one byte short (cut at the last byte), one byte
// long, and cut at a spread of bytes (a script also at the end of a statement, where it
// still compiles). A file whose own structure cannot tell its end is refused by its
// listed size; data, PNG, JPEG and WAV files are refused by their structure alone, as a
// modder's replacement of another size is judged.
#include "app/services/data-at-stake.h"
#include "audio/sample.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "nbytes.h"
#include "core/console.h"
#include "core/fs/fs.h"
#include "core/ov_state.h"
#include "core/settings.h"
#include "app/services/luaman.h"
#include "tests/app/services/data_fixture.h"
#include "tests/support/command_output.h"
#include "tests/support/read_all.h"

#include <math.h>
#include <stdlib.h>

#include <algorithm>

#include <strings.h>

#include <zlib.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using datatest::DataTest;

namespace {

const char kProgramDir[] = ORVEX_APP_NATIVE_DIR;

bool EndsWith(const std::string &name, const char *ending)
{
    const size_t size = strlen(ending);
    return name.size() > size && strcasecmp(name.c_str() + name.size() - size, ending) == 0;
}

// Judged by their structure rather than by the list: a replacement of any size is used
// when it reads whole.
bool EndsItself(const std::string &name)
{
    return EndsWith(name, ".png") || EndsWith(name, ".jpg") || EndsWith(name, ".jpeg") || EndsWith(name, ".wav");
}

bool IsProgramFile(const std::string &name)
{
    static const char *const kEndings[] = {".lua", ".png", ".jpg", ".jpeg", ".tga", ".bms", ".mft", ".wav", ".mp3"};
    for (const char *ending : kEndings)
        if (EndsWith(name, ending))
            return true;
    return false;
}

// A damaged form of a file: what it is, its bytes, and a part of the reason it must be
// refused with (empty: any reason).
struct Cut {
    std::string label;
    std::string bytes;
    std::string said;
    bool valid = false;  // valid work every decoder draws: taken, and drawn as the whole file is
};

// Whether the name is a picture's the image loader reads.
bool IsPicture(const std::string &name)
{
    return EndsWith(name, ".png") || EndsWith(name, ".jpg") || EndsWith(name, ".jpeg") || EndsWith(name, ".tga");
}

// Whether bytes after the picture's end are no part of it (a PNG's end chunk, a JPEG's end
// marker; a TGA ends where its pixels do, and its footer is optional).
bool EndsWithinItself(const std::string &name)
{
    return IsPicture(name) && !EndsWith(name, ".tga");
}

std::vector<Cut> CutsOf(const std::string &name, const std::string &shipped)
{
    const size_t size = shipped.size();
    const bool by_size = !EndsItself(name);
    const auto sizes = [&](size_t got) {
        return by_size ? "it is " + std::to_string(got) + " bytes long, not the " + std::to_string(size) + " bytes" : "";
    };
    std::vector<Cut> cuts = {
        {"empty", "", by_size ? sizes(0) : "it is empty"},
        {"one byte short", shipped.substr(0, size - 1), sizes(size - 1)},
        {"one byte long", shipped + "\n", sizes(size + 1)},
    };
    // A picture's bytes after its end (a PNG's end chunk, a JPEG's end marker) are no part
    // of it, as every decoder reads it.
    if (EndsWithinItself(name)) {
        cuts.back().said = "";
        cuts.back().valid = true;
    }
    for (int k = 1; k <= 8; k++) {
        const size_t at = size * k / 9;
        cuts.push_back({"cut at byte " + std::to_string(at), shipped.substr(0, at), sizes(at)});
    }
    if (EndsWith(name, ".lua")) {
        const size_t statement_end = shipped.rfind('\n', size / 2);
        if (statement_end != std::string::npos)
            cuts.push_back({"cut at the end of a statement", shipped.substr(0, statement_end + 1), sizes(statement_end + 1)});
    }
    return cuts;
}

class ProgramFiles : public DataTest {
protected:
    bool Put(const std::string &file, const std::string &bytes)
    {
        fs::create_directories(fs::path(ResPath(file)).parent_path());
        return WriteNative(ResPath(file), bytes);
    }
};

// (A picture with bytes after its end is taken: they are no part of it.)
TEST_F(ProgramFiles, EachShippedFileReadsWholeAndEveryCutOfItIsRefused)
{
    const std::string list = testsupport::ReadAll((fs::path(kProgramDir) / "file-sizes.txt").string());
    ASSERT_FALSE(list.empty()) << "the build writes the list of sizes in " << kProgramDir;
    ASSERT_TRUE(Put("file-sizes.txt", list));
    ASSERT_NE(ov->OV_CallExtension("ProgramFileList", nullptr), nullptr) << "the list is read";

    std::istringstream lines(list);
    int kinds_seen[2] = {0, 0};
    for (std::string line; std::getline(lines, line);) {
        const std::string file = line.substr(line.find(' ') + 1);
        if (!IsProgramFile(file))
            continue;
        SCOPED_TRACE(file);
        kinds_seen[EndsItself(file)]++;
        const std::string shipped = testsupport::ReadAll((fs::path(kProgramDir) / file).string());
        ASSERT_FALSE(shipped.empty());
        const std::string name = "res://" + file;
        EXPECT_EQ(ProgramFileDamage(name.c_str()), "it is not there");
        ASSERT_TRUE(Put(file, shipped));
        EXPECT_EQ(ProgramFileDamage(name.c_str()), "") << "the shipped file";
        for (const Cut &cut : CutsOf(file, shipped)) {
            SCOPED_TRACE(cut.label);
            ASSERT_TRUE(Put(file, cut.bytes));
            const std::string why = ProgramFileDamage(name.c_str());
            if (cut.valid) {
                EXPECT_EQ(why, "") << "valid work refused";
                continue;
            }
            EXPECT_FALSE(why.empty()) << "a damaged file reads as whole";
            EXPECT_NE(why.find(cut.said), std::string::npos) << why;
        }
        fs::remove(ResPath(file));
    }
    EXPECT_GE(kinds_seen[0], 100) << "scripts, animations, fonts and music";
    EXPECT_GE(kinds_seen[1], 100) << "pictures and sounds";
}

// A picture or sound of another size than its line of the list, whole by its structure
// (a modder's replacement), is used; a script of another size is refused with both sizes.
TEST_F(ProgramFiles, AReplacementIsJudgedByItsStructureOrItsListedSize)
{
    const std::string shipped_png = testsupport::ReadAll((fs::path(kProgramDir) / "game-ui/cursor-finger.png").string());
    const std::string other_png = testsupport::ReadAll((fs::path(kProgramDir) / "game-ui/bullet.png").string());
    ASSERT_NE(shipped_png.size(), other_png.size());
    ASSERT_TRUE(Put("file-sizes.txt", std::to_string(shipped_png.size()) + " game-ui/cursor-finger.png\n5 ui/x.lua\n"));
    ASSERT_TRUE(Put("game-ui/cursor-finger.png", other_png));
    EXPECT_EQ(ProgramFileDamage("res://game-ui/cursor-finger.png"), "");
    ASSERT_TRUE(Put("ui/x.lua", "x = 1\n"));
    // A replacement forgotten in the list: the refusal says the line to change.
    EXPECT_EQ(ProgramFileDamage("res://ui/x.lua"),
              "it is 6 bytes long, not the 5 bytes the program directory's list of sizes, res://file-sizes.txt, "
              "gives; if it was replaced on purpose, change line 2 of the list to '6 ui/x.lua' (or take that line "
              "out)");
    ASSERT_TRUE(Put("ui/x.lua", "x = 1"));
    EXPECT_EQ(ProgramFileDamage("res://ui/x.lua"), "");
    ASSERT_TRUE(Put("ui/x.lua", "x = ("));
    EXPECT_EQ(ProgramFileDamage("res://ui/x.lua").find("it does not compile: "), 0u);
}

// ---- The start's check and the decoders judge a picture or a sound by one walker of
// its kind: over every cut and damaged form of a PNG, a JPEG and a WAV, the check refuses
// exactly what the decoder refuses.

// Whether the engine's decoder of the file's kind takes the bytes whole.
bool DecoderTakes(const std::string &file, const std::string &bytes)
{
    if (EndsWith(file, ".wav")) {
        ovSample sample;
        return sample.LoadWavFromMemory((const uint8_t *)bytes.data(), bytes.size());
    }
    ov_bitmap_t b;
    memset(&b, 0, sizeof b);
    const bool png = EndsWith(file, ".png");
    const bool ok = png ? OVI_LoadBitmapMemPNG(&b, bytes.data(), (long)bytes.size())
                        : OVI_LoadBitmapMemJPG(&b, bytes.data(), (long)bytes.size());
    const bool has_pixels = b.pixels != nullptr;
    free(b.pixels);
    return ok && has_pixels;
}

void SetLength(std::string *bytes, size_t at, uint32_t value, int width, bool big)
{
    for (int i = 0; i < width; i++)
        (*bytes)[at + i] = (char)(value >> (8 * (big ? width - 1 - i : i)));
}

// The damaged forms of a whole file: cut at a spread of bytes and next to its end, with
// bytes after it, its end chunk or marker doubled or gone, and every length field of its
// chunks or segments (up to a JPEG's first scan) one less, one more, zero and far past
// its end.
std::vector<Cut> DamagedForms(const std::string &file, const std::string &whole)
{
    std::vector<Cut> forms;
    const size_t size = whole.size();
    for (int k = 0; k < 40; k++)
        forms.push_back({"cut at byte " + std::to_string(size * k / 40), whole.substr(0, size * k / 40), ""});
    for (size_t back : {1, 2, 3, 4, 8, 12})
        forms.push_back({"cut " + std::to_string(back) + " bytes short", whole.substr(0, size - back), ""});
    forms.push_back({"a byte after it", whole + '\0', ""});
    forms.push_back({"a line after it", whole + "\n", ""});
    forms.push_back({"its last 12 bytes twice", whole + whole.substr(size - 12), ""});
    forms.push_back({"its last 2 bytes gone, 2 others after", whole.substr(0, size - 2) + "ab", ""});
    // Where each length field stands, its width and byte order.
    struct Field {
        size_t at;
        uint32_t value;
        int width;
        bool big;
    };
    std::vector<Field> fields;
    const uint8_t *b = (const uint8_t *)whole.data();
    if (EndsWith(file, ".png")) {
        for (size_t at = 8; at + 12 <= size; at += 12 + Be32(b + at))
            fields.push_back({at, Be32(b + at), 4, true});
    } else if (EndsWith(file, ".wav")) {
        fields.push_back({4, Le32(b + 4), 4, false});
        for (size_t at = 12; at + 8 <= size; at += 8 + Le32(b + at + 4) + (Le32(b + at + 4) & 1))
            fields.push_back({at + 4, Le32(b + at + 4), 4, false});
    } else {
        for (size_t at = 2; at + 4 <= size && b[at] == 0xFF && b[at + 1] != 0xDA; at += 2 + Be16(b + at + 2))
            fields.push_back({at + 2, Be16(b + at + 2), 2, true});
    }
    for (const Field &f : fields) {
        const uint32_t far = f.width == 2 ? 0xFFFFu : 0xFFFFFFFFu;
        for (uint32_t value : {f.value - 1, f.value + 1, 0u, far}) {
            std::string damaged = whole;
            SetLength(&damaged, f.at, value, f.width, f.big);
            forms.push_back({"length at byte " + std::to_string(f.at) + " set to " + std::to_string(value), damaged, ""});
        }
    }
    // A WAV as the common encoders write it: a LIST chunk before its data.
    if (EndsWith(file, ".wav")) {
        std::string list = whole.substr(0, 36) + "LIST" + std::string("\x1a\0\0\0", 4) + std::string(26, 'x') +
                           whole.substr(36);
        SetLength(&list, 4, (uint32_t)list.size() - 8, 4, false);
        forms.push_back({"a LIST chunk before its data", list, ""});
    }
    return forms;
}

// A small picture written by the engine's own JPEG writer.
std::string MadeJpeg(const std::string &native)
{
    const int w = 40, h = 24;
    std::vector<uint8_t> rgb((size_t)w * h * 3);
    for (size_t i = 0; i < rgb.size(); i++)
        rgb[i] = (uint8_t)(i * 7 + i / 97);
    return write_JPEG_file(native.c_str(), rgb.data(), w, h, 85) ? testsupport::ReadAll(native) : "";
}

TEST_F(ProgramFiles, TheStartsCheckRefusesExactlyWhatTheDecoderRefuses)
{
    struct Kind {
        const char *file;
        std::string whole;
    } kinds[] = {
        {"game-ui/cursor-finger.png", testsupport::ReadAll((fs::path(kProgramDir) / "game-ui/cursor-finger.png").string())},
        {"game-ui/bullet.png", testsupport::ReadAll((fs::path(kProgramDir) / "game-ui/bullet.png").string())},
        {"sfx/pickup.wav",
         testsupport::ReadAll((fs::path(kProgramDir) / "data-sfx-WAV_22050_MONO/sfx/pickup.wav").string())},
        {"pictures/made.jpg", ""},
    };
    fs::create_directories(fs::path(ResPath("pictures/x")).parent_path());
    kinds[3].whole = MadeJpeg(ResPath("pictures/made.jpg"));
    int refused = 0, forms = 0;
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.file);
        ASSERT_FALSE(kind.whole.empty());
        const std::string name = std::string("res://") + kind.file;
        ASSERT_TRUE(Put(kind.file, kind.whole));
        ASSERT_EQ(ProgramFileDamage(name.c_str()), "") << "the whole file";
        ASSERT_TRUE(DecoderTakes(kind.file, kind.whole));
        for (const Cut &form : DamagedForms(kind.file, kind.whole)) {
            SCOPED_TRACE(form.label);
            ASSERT_TRUE(Put(kind.file, form.bytes));
            const std::string why = ProgramFileDamage(name.c_str());
            EXPECT_EQ(why.empty(), DecoderTakes(kind.file, form.bytes)) << "the check says: '" << why << "'";
            refused += !why.empty();
            forms++;
        }
    }
    EXPECT_GE(refused, forms * 9 / 10) << "nearly every damaged form is refused";
}

// ---- One judgement per program file, over every ending the start knows, in either case:
// for every whole file and damaged form of it, the start's check takes exactly what the
// game's loader of its kind takes. The forms: cuts, one byte short and long, a byte
// changed inside, and the damages of each kind's header and checksums; each judged with
// the list of sizes giving the whole file's size and, as a modder updates it, the form's.

// The endings the game's loaders read (the image loader, the font, sound and music
// loaders, the scripts and animations): the start must know every one.
const char *const kLoaderEndings[] = {".lua", ".png", ".jpg", ".jpeg", ".tga", ".bms", ".mft", ".wav", ".mp3"};

// The ending written in lower case, upper case and mixed.
std::vector<std::string> Spellings(const std::string &ending)
{
    std::string upper = ending, mixed = ending;
    for (size_t i = 0; i < ending.size(); i++) {
        upper[i] = (char)toupper((unsigned char)ending[i]);
        if (i % 2)
            mixed[i] = upper[i];
    }
    return {ending, upper, mixed};
}

// Whether the game's loader of the file's kind takes the file as it stands in res://
// (a picture's pixels, as drawn, into pixels).
bool LoaderTakes(const std::string &file, std::string *pixels = nullptr)
{
    const std::string name = "res://" + file;
    if (IsPicture(file)) {
        ov_bitmap_t b;
        memset(&b, 0, sizeof b);
        b.name = strdup(file.c_str());
        const bool ok = ov_image_loader->LoadImagePixels(&b, name.c_str()) && b.pixels;
        if (ok && pixels)
            pixels->assign((const char *)b.pixels, (size_t)b.width * b.height * 4);
        free(b.pixels);
        free(b.name);
        return ok;
    }
    if (EndsWith(file, ".mft")) {
        ov_font_t f;
        memset(&f, 0, sizeof f);
        f.name = strdup(name.c_str());
        const bool ok = OVI_LoadFontMFT(&f) == 1;
        OVI_FreeFontGlyphs(&f);
        free(f.name);
        return ok;
    }
    if (EndsWith(file, ".wav") || EndsWith(file, ".mp3")) {
        ovSample sample;
        return sample.Load(name.c_str());
    }
    // Scripts are compiled; animations are read by their size.
    ov_file_t *f = ov->OV_OpenFile(name.c_str(), "rb");
    if (!f)
        return false;
    std::string bytes((size_t)(f->size > 0 ? f->size : 0), '\0');
    const bool read = bytes.empty() || ov->OV_ReadFile(&bytes[0], (unsigned)bytes.size(), f) == bytes.size();
    ov->OV_CloseFile(f);
    char why[200];
    return read && !bytes.empty() && (!EndsWith(file, ".lua") || LuaTextCompiles(bytes.data(), bytes.size(), why, sizeof why));
}

// A PNG's chunks: where each begins.
std::vector<size_t> PngChunks(const std::string &png)
{
    std::vector<size_t> at;
    const uint8_t *b = (const uint8_t *)png.data();
    for (size_t i = 8; i + 12 <= png.size(); i += 12 + Be32(b + i))
        at.push_back(i);
    return at;
}

void SetPngCrc(std::string *png, size_t chunk)
{
    const uint8_t *b = (const uint8_t *)png->data();
    const uint32_t length = Be32(b + chunk);
    SetLength(png, chunk + 8 + length, (uint32_t)crc32(crc32(0L, Z_NULL, 0), b + chunk + 4, length + 4), 4, true);
}

// A PNG with a text chunk after its header, its checksum right or wrong.
std::string WithTextChunk(const std::string &png, bool right_crc)
{
    const size_t after_header = PngChunks(png)[1];
    std::string chunk = std::string("\0\0\0\x07tEXtnote\0ok", 15) + std::string(4, '\0');
    std::string out = png.substr(0, after_header) + chunk + png.substr(after_header);
    SetPngCrc(&out, after_header);
    if (!right_crc)
        out[after_header + 8 + 7] ^= 0x5a;
    return out;
}

// An ID3v2.3 tag holding a title, as taggers write it before an MP3's first frame.
std::string Id3v2Tag(const std::string &title)
{
    const std::string body = std::string("TIT2") + std::string(3, '\0') + (char)(title.size() + 1) +
                             std::string(2, '\0') + '\0' + title;
    const size_t size = body.size();  // well under 128: its syncsafe size is one byte
    return std::string("ID3\x03\0\0", 6) + std::string(3, '\0') + (char)size + body;
}

// Where an MP3's frames begin: every 11-bit sync found after its tag, walked by each
// frame's length (MPEG-1 and -2 layer III).
std::vector<size_t> Mp3Frames(const std::string &mp3)
{
    static const int kBitrates[2][15] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
                                         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    static const int kRates[3] = {44100, 48000, 32000};
    const uint8_t *b = (const uint8_t *)mp3.data();
    size_t at = 0;
    if (mp3.compare(0, 3, "ID3") == 0 && mp3.size() >= 10)
        at = 10 + ((size_t)(b[6] & 0x7f) << 21 | (size_t)(b[7] & 0x7f) << 14 | (size_t)(b[8] & 0x7f) << 7 | (b[9] & 0x7f));
    std::vector<size_t> frames;
    while (at + 4 <= mp3.size() && b[at] == 0xff && (b[at + 1] & 0xe6) == 0xe2) {
        const bool mpeg1 = (b[at + 1] & 0x18) == 0x18;
        const int bitrate = kBitrates[mpeg1 ? 0 : 1][(b[at + 2] >> 4) & 15];
        const int rate_index = (b[at + 2] >> 2) & 3;
        if (!bitrate || rate_index == 3)
            break;
        const int rate = kRates[rate_index] >> ((b[at + 1] & 0x18) == 0x18 ? 0 : (b[at + 1] & 0x18) == 0x10 ? 1 : 2);
        frames.push_back(at);
        at += (size_t)((mpeg1 ? 144000 : 72000) * bitrate / rate + ((b[at + 2] >> 1) & 1));
    }
    return frames;
}

// What an MP3 requires and how it is damaged: a tag before its frames (valid work
// taggers write), its frames gone, its start zeroed past the decoder's search for a
// frame, its frames' syncs broken, a frame of its middle gone or doubled.
std::vector<Cut> Mp3Damages(const std::string &whole)
{
    std::vector<Cut> forms;
    const std::vector<size_t> frames = Mp3Frames(whole);
    if (frames.size() < 4)
        return {{"its frames not found by the test's walker", "", ""}};
    forms.push_back({"a leading ID3v2 tag", Id3v2Tag("Test tone") + whole, "", true});
    forms.push_back({"a leading ID3v2 tag and no frames", Id3v2Tag("Test tone"), ""});
    forms.push_back({"its first frame's header alone", whole.substr(frames[0], 4), ""});
    std::string zeroed = whole;
    std::fill(zeroed.begin(), zeroed.begin() + (long)std::min<size_t>(4000, whole.size() / 2), '\0');
    forms.push_back({"its first 4000 bytes zeroed", zeroed, ""});
    std::string no_syncs = whole;
    for (size_t at : frames)
        no_syncs[at] = 0;
    forms.push_back({"every frame's sync gone", no_syncs, ""});
    const size_t middle = frames[frames.size() / 2], next = frames[frames.size() / 2 + 1];
    forms.push_back({"a frame of its middle gone", whole.substr(0, middle) + whole.substr(next), ""});
    forms.push_back({"a frame of its middle twice", whole.substr(0, next) + whole.substr(middle), ""});
    std::string header = whole;
    header[frames[1] + 2] = (char)0xf0;  // a bitrate index no frame has
    forms.push_back({"its second frame's bitrate index bad", header, ""});
    return forms;
}

// The damages of one kind's header and checksums.
std::vector<Cut> HeaderDamages(const std::string &file, const std::string &whole)
{
    std::vector<Cut> forms;
    const auto changed = [&](const char *label, size_t at, uint8_t value) {
        std::string bytes = whole;
        if (at < bytes.size())
            bytes[at] = (char)value;
        forms.push_back({label, bytes, ""});
    };
    changed("its first byte changed", 0, (uint8_t)(whole[0] ^ 0x20));
    changed("a byte inside changed", whole.size() / 2, (uint8_t)(whole[whole.size() / 2] ^ 0xff));
    if (EndsWith(file, ".png")) {
        for (size_t chunk : PngChunks(whole)) {
            const uint32_t length = Be32((const uint8_t *)whole.data() + chunk);
            std::string bytes = whole;
            bytes[chunk + 8 + length + 3] ^= 1;
            forms.push_back({"the checksum of its chunk at byte " + std::to_string(chunk) + " wrong", bytes, ""});
        }
        std::string wide = whole;
        wide[8 + 8 + 2] = 0x20;  // the width's second byte: 8192 more
        SetPngCrc(&wide, 8);
        forms.push_back({"its header's width past the largest side, its checksum right", wide, ""});
        // An ancillary chunk is no part of the picture: with its checksum wrong libpng drops it.
        forms.push_back({"a text chunk with its checksum right", WithTextChunk(whole, true), "", true});
        forms.push_back({"a text chunk with its checksum wrong", WithTextChunk(whole, false), "", true});
        forms.push_back({"a trailer after its end chunk", whole + std::string("Trailer\0\xff\xd8", 10), "", true});
        // What the format requires: its header chunk first, image data, an end chunk, and
        // no critical chunk the decoder does not know.
        const std::vector<size_t> chunks = PngChunks(whole);
        const auto without = [&](const char *type) {
            std::string bytes = whole;
            for (size_t k = chunks.size(); k-- > 0;)
                if (whole.compare(chunks[k] + 4, 4, type) == 0)
                    bytes.erase(chunks[k], 12 + Be32((const uint8_t *)whole.data() + chunks[k]));
            return bytes;
        };
        for (const char *type : {"IHDR", "IDAT", "IEND"})
            forms.push_back({std::string("no ") + type + " chunk", without(type), ""});
        std::string unknown = whole.substr(0, chunks[1]) + std::string("\0\0\0\x02" "abCDok", 10) + std::string(4, '\0') +
                              whole.substr(chunks[1]);
        unknown[chunks[1] + 4] = 'A';  // a critical chunk, "AbCD"
        SetPngCrc(&unknown, chunks[1]);
        forms.push_back({"an unknown critical chunk", unknown, ""});
        std::string last_unknown = whole.substr(0, chunks.back()) + unknown.substr(chunks[1], 14) +
                                   whole.substr(chunks.back());
        forms.push_back({"an unknown critical chunk after the image data", last_unknown, ""});
    } else if (EndsWith(file, ".mft")) {
        // The glyph count after the magic, its 0 and the encoding text, and three metrics.
        const size_t count_at = whole.find('\0', 12) + 1 + 12;
        const uint32_t count = Le32((const uint8_t *)whole.data() + count_at);
        for (uint32_t value : {count + 1, count * 2, 0x7fffffffu, 0xffffffffu}) {
            std::string bytes = whole;
            SetLength(&bytes, count_at, value, 4, false);
            forms.push_back({"its glyph count set to " + std::to_string(value), bytes, ""});
        }
    } else if (EndsWith(file, ".wav")) {
        for (const auto &field : {std::make_pair(22, 3u), std::make_pair(34, 8u), std::make_pair(20, 3u)}) {
            std::string bytes = whole;
            SetLength(&bytes, (size_t)field.first, field.second, 2, false);
            forms.push_back({"its format field at byte " + std::to_string(field.first) + " set to " +
                                 std::to_string(field.second),
                             bytes, ""});
        }
    } else if (EndsWith(file, ".mp3")) {
        for (const Cut &c : Mp3Damages(whole))
            forms.push_back(c);
    } else if (EndsWith(file, ".jpg") || EndsWith(file, ".jpeg")) {
        changed("its start marker gone", 1, 0x00);
        forms.push_back({"a camera's trailer after its end marker", whole + std::string("\xff\xd8Trailer\0", 10), "", true});
    }
    return forms;
}

// A whole file of each ending's kind: a shipped one where the build ships one, else made.
std::string WholeFileFor(const std::string &ending, const std::string &made_jpeg)
{
    const auto shipped = [](const char *file) { return testsupport::ReadAll((fs::path(kProgramDir) / file).string()); };
    if (ending == ".png")
        return shipped("game-ui/cursor-finger.png");
    if (ending == ".jpg" || ending == ".jpeg")
        return made_jpeg;
    if (ending == ".mft")
        return shipped("core/console.mft");
    if (ending == ".wav")
        return shipped("data-sfx-WAV_22050_MONO/sfx/pickup.wav");
    if (ending == ".tga")
        return shipped("blood/blood-01.tga");
    if (ending == ".bms")
        return shipped("chapter-2/egg/egg.bms");
    if (ending == ".mp3")
        return shipped("data-music-MP3_22050_STEREO/music/test-tone.mp3");
    if (ending == ".lua")
        return "local x = 1\nreturn x\n";
    return "";
}

TEST_F(ProgramFiles, EveryEndingTheStartKnowsIsJudgedAsItsLoaderJudgesIt)
{
    const std::vector<std::string> known = ProgramFileEndings();
    std::set<std::string> endings(known.begin(), known.end());
    for (const char *ending : kLoaderEndings)
        EXPECT_TRUE(endings.count(ending)) << "the start does not judge the loaders' ending " << ending;
    for (const char *ending : kLoaderEndings)
        endings.insert(ending);
    fs::create_directories(fs::path(ResPath("made/x")).parent_path());
    const std::string made_jpeg = MadeJpeg(ResPath("made/source.jpg"));
    int forms = 0, refused = 0;
    for (const std::string &ending : endings) {
        const std::string whole = WholeFileFor(ending, made_jpeg);
        ASSERT_FALSE(whole.empty()) << "a whole file of " << ending;
        std::vector<Cut> damaged = CutsOf("x" + ending, whole);
        for (const Cut &c : HeaderDamages("x" + ending, whole))
            damaged.push_back(c);
        damaged.insert(damaged.begin(), Cut{"whole", whole, "", true});
        std::string clean_pixels;
        for (const std::string &spelled : Spellings(ending)) {
            const std::string file = "made/file" + spelled;
            const std::string name = "res://" + file;
            SCOPED_TRACE(file);
            for (const Cut &form : damaged) {
                SCOPED_TRACE(form.label);
                for (bool list_updated : {false, true}) {
                    SCOPED_TRACE(list_updated ? "its line of the list updated" : "its line of the list as shipped");
                    const size_t listed = list_updated ? form.bytes.size() : whole.size();
                    ASSERT_TRUE(Put("file-sizes.txt", std::to_string(listed) + " " + file + "\n"));
                    OVFS_ForgetProgramFileSizes();
                    ASSERT_TRUE(Put(file, form.bytes));
                    const std::string why = ProgramFileDamage(name.c_str());
                    std::string pixels;
                    const bool taken = LoaderTakes(file, &pixels);
                    EXPECT_EQ(why.empty(), taken) << "the start says '" << why << "', the loader "
                                                  << (taken ? "takes it" : "refuses it");
                    // Valid work is taken, whatever the two agree on, and drawn as the whole file
                    // (a kind held to its listed size once its line gives its size).
                    if (form.valid && (list_updated || EndsItself(file) || form.bytes.size() == whole.size())) {
                        EXPECT_TRUE(taken) << "valid work refused: '" << why << "'";
                        if (form.label == "whole")
                            clean_pixels = pixels;
                        else
                            EXPECT_TRUE(pixels == clean_pixels) << "drawn otherwise than the whole file";
                    }
                    forms++;
                    refused += !taken;
                }
            }
            fs::remove(ResPath(file));
        }
    }
    EXPECT_GE(forms, 500);
    EXPECT_GE(refused, forms / 2);
}

// A PNG whose compressed data are damaged under a right checksum (only its whole decode
// shows it) is refused by the start with the decoder's reason; its load says the same,
// with the file, and leaves it to be told to the player as a damaged install is, once.
TEST_F(ProgramFiles, APictureThatFailsOnlyInItsDecodeIsRefusedAtTheStartAndToldAtItsLoad)
{
    std::string png = testsupport::ReadAll((fs::path(kProgramDir) / "game-ui/cursor-finger.png").string());
    size_t idat = 0;
    for (size_t chunk : PngChunks(png))
        if (png.compare(chunk + 4, 4, "IDAT") == 0 && !idat)
            idat = chunk;
    ASSERT_NE(idat, 0u);
    ASSERT_GE(Be32((const uint8_t *)png.data() + idat), 8u);
    // After the stream's two-byte header, a block of the type deflate does not have.
    png.replace(idat + 8 + 2, 4, std::string(4, '\xff'));
    SetPngCrc(&png, idat);
    ASSERT_TRUE(Put("file-sizes.txt", std::to_string(png.size()) + " ui/gfx/told-panel.png\n"));
    OVFS_ForgetProgramFileSizes();
    ASSERT_TRUE(Put("ui/gfx/told-panel.png", png));
    const std::string why = ProgramFileDamage("res://ui/gfx/told-panel.png");
    EXPECT_EQ(why.find("its image data do not decode ("), 0u) << why;
    while (ov->OV_CallExtension("TakeRefusedFile", nullptr)) {
    }
    EXPECT_FALSE(LoaderTakes("ui/gfx/told-panel.png"));
    const char *told = ov->OV_CallExtension("TakeRefusedFile", nullptr);
    ASSERT_NE(told, nullptr) << "nothing waits to be told";
    EXPECT_EQ(std::string(told), "its picture, res://ui/gfx/told-panel.png, cannot be read: " + why) << told;
    EXPECT_EQ(ov->OV_CallExtension("TakeRefusedFile", nullptr), nullptr) << "told once";
    EXPECT_FALSE(LoaderTakes("ui/gfx/told-panel.png"));
    EXPECT_EQ(ov->OV_CallExtension("TakeRefusedFile", nullptr), nullptr) << "each file once a run";
}

// The list as an editor on another system leaves it (CR LF line ends) is read as it is
// meant; a line that gives no size, or a second line for a file, blames the list and its
// lines, and the file it names is not judged by a size the list does not give. Each form of the list, with a script of
// the wrong size for its line and one of the right size.
TEST_F(ProgramFiles, TheListIsReadWithCrLfAndABadLineBlamesTheList)
{
    const struct {
        const char *label;
        std::string list;
        std::string damage;  // of ui/y.lua, 6 bytes long
        const char *said;    // a warning of the list, or null
    } kCases[] = {
        {"crlf", "5 ui/x.lua\r\n9 ui/y.lua\r\n",
         "it is 6 bytes long, not the 9 bytes the program directory's list of sizes, res://file-sizes.txt, gives; "
         "if it was replaced on purpose, change line 2 of the list to '6 ui/y.lua' (or take that line out)",
         nullptr},
        {"crlf, no last line end", "5 ui/x.lua\r\n6 ui/y.lua\r", "", nullptr},
        {"letters", "5 ui/x.lua\n6x ui/y.lua\n", "",
         "The program directory's list of sizes 'res://file-sizes.txt' line 2 gives no size of 'ui/y.lua': '6x' is "
         "not wholly a number. 'ui/y.lua' is not judged by its size.\n"},
        {"fraction", "5 ui/x.lua\n\n6.5 ui/y.lua\n", "",
         "The program directory's list of sizes 'res://file-sizes.txt' line 3 gives no size of 'ui/y.lua': '6.5' is "
         "not a whole number. 'ui/y.lua' is not judged by its size.\n"},
        {"no name", "5 ui/x.lua\n7\n", "",
         "The program directory's list of sizes 'res://file-sizes.txt' has a line without a name, line 2: '7'.\n"},
        // A second line for a file: which is meant is not known, whichever agrees.
        {"repeated, the second wrong", "5 ui/x.lua\n6 ui/y.lua\n9 ui/y.lua\n", "",
         "The program directory's list of sizes 'res://file-sizes.txt' names 'ui/y.lua' again on line 3 (first on "
         "line 2): 'ui/y.lua' is not judged by its size.\n"},
        {"repeated, the first wrong, crlf", "9 ui/y.lua\r\n5 ui/x.lua\r\n\r\n6 ui/y.lua\r\n", "",
         "The program directory's list of sizes 'res://file-sizes.txt' names 'ui/y.lua' again on line 4 (first on "
         "line 1): 'ui/y.lua' is not judged by its size.\n"},
        {"repeated after a line without a size", "5 ui/x.lua\nx ui/y.lua\n9 ui/y.lua\n", "",
         "The program directory's list of sizes 'res://file-sizes.txt' names 'ui/y.lua' again on line 3 (first on "
         "line 2): 'ui/y.lua' is not judged by its size.\n"},
    };
    // The engine says it in its log: the console kept on for the case (the fixture has none).
    const uint8_t enabled = ov_con.enabled;
    const int16_t min_level = ov_con.min_level;
    ov_con.enabled = 1;
    ov_con.min_level = 0;
    const auto RefusalsOfY = [] {
        const char *lines = ov->OV_CallExtension("LogLines", "ERROR");
        int count = 0;
        for (const char *at = lines; at && (at = strstr(at, "'res://ui/y.lua' is refused")); at++)
            count++;
        return count;
    };
    int refused = RefusalsOfY();
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.label);
        datatest::ClearMessages();
        ASSERT_TRUE(Put("file-sizes.txt", c.list));
        OVFS_ForgetProgramFileSizes();  // a new list is read at the next start
        ASSERT_TRUE(Put("ui/x.lua", "x = 1\n"));
        ASSERT_TRUE(Put("ui/y.lua", "y = 1\n"));
        // Every size check stays on: ui/x.lua is 6 bytes, its line gives 5.
        EXPECT_EQ(ProgramFileDamage("res://ui/x.lua").find("it is 6 bytes long, not the 5 bytes"), 0u);
        EXPECT_EQ(ProgramFileDamage("res://ui/y.lua"), c.damage);
        if (c.said) {
            // Said by the engine, in its log at warning level.
            const char *lines = ov->OV_CallExtension("LogLines", "WARNING");
            EXPECT_NE(std::string(lines ? lines : "").find(c.said), std::string::npos) << (lines ? lines : "");
        }
        // The intact file is refused only by a line that gives it another size.
        EXPECT_EQ(RefusalsOfY() > refused, !c.damage.empty());
        refused = RefusalsOfY();
    }
    ov_con.enabled = enabled;
    ov_con.min_level = min_level;
}

}  // namespace

namespace {

// Three seconds of a rising tone over a hiss, 16-bit stereo at 44100 Hz, as a WAV for lame.
std::string ToneWav()
{
    const uint32_t frames = 44100 * 3, data = frames * 4;
    std::string wav = "RIFF" + std::string(4, '\0') + "WAVEfmt " + std::string(20, '\0') + "data" +
                      std::string(4, '\0');
    SetLength(&wav, 4, 36 + data, 4, false);
    SetLength(&wav, 16, 16, 4, false);
    SetLength(&wav, 20, 1, 2, false);
    SetLength(&wav, 22, 2, 2, false);
    SetLength(&wav, 24, 44100, 4, false);
    SetLength(&wav, 28, 44100 * 4, 4, false);
    SetLength(&wav, 32, 4, 2, false);
    SetLength(&wav, 34, 16, 2, false);
    SetLength(&wav, 40, data, 4, false);
    uint32_t noise = 12345;
    for (uint32_t i = 0; i < frames; i++) {
        noise = noise * 1103515245u + 12345u;  // a hiss under the tone, so every coding has bits to spend
        const int16_t v = (int16_t)(7000 * sin(i * (0.02 + i * 1e-7)) + (int)((noise >> 16) % 6001) - 3000);
        for (int side = 0; side < 2; side++) {
            wav.push_back((char)(v & 0xff));
            wav.push_back((char)((v >> 8) & 0xff));
        }
    }
    return wav;
}

}  // namespace

// MP3s as lame writes them (CBR with its Info header, VBR with its Xing header, mono and
// stereo, at the rates the decoder brings to the mixer's, with an ID3v2 tag) are taken
// by the start and their load alike; damaged, the two give one verdict, and a refusal at
// the load is told with the start's reason, the decoder's.
TEST_F(ProgramFiles, MusicAsLameWritesItIsTakenAndItsDamageIsToldWithTheDecodersReason)
{
    const std::string wav_path = ResPath("made/tone.wav");
    fs::create_directories(fs::path(wav_path).parent_path());
    ASSERT_TRUE(WriteNative(wav_path, ToneWav()));
    const struct {
        const char *label;
        const char *options;
    } kMade[] = {
        {"CBR 128 kbit/s stereo 44100 Hz", "-b 128"},
        {"CBR 64 kbit/s mono 22050 Hz", "-b 64 -m m --resample 22.05"},
        {"CBR 32 kbit/s joint stereo 11025 Hz", "-b 32 -m j --resample 11.025"},
        {"VBR -V 2 stereo 44100 Hz", "-V 2 -m s"},
        {"VBR -V 6 mono 22050 Hz", "-V 6 -m m --resample 22.05"},
        {"ABR 96 kbit/s 48000 Hz", "--abr 96 --resample 48"},
        {"CBR 128 kbit/s without its Info header", "-b 128 -t"},
        {"CBR 128 kbit/s with an ID3v2 tag", "-b 128 --id3v2-only --tt Theme --ta Orvex"},
        {"VBR -V 4 with ID3v1 and ID3v2 tags", "-V 4 --add-id3v2 --tt Theme --tc made"},
    };
    int n = 0, refused = 0;
    for (const auto &made : kMade) {
        SCOPED_TRACE(made.label);
        // A name of its own: a refusal is told once a run for each file.
        const std::string file = "music/made-" + std::to_string(n++) + ".mp3", name = "res://" + file;
        const std::string mp3_path = ResPath(file);
        fs::create_directories(fs::path(mp3_path).parent_path());
        fs::remove(mp3_path);
        int status = 0;
        const std::string said = testsupport::CommandOutput(
            std::string("lame --quiet ") + made.options + " '" + wav_path + "' '" + mp3_path + "'", &status);
        ASSERT_EQ(status, 0) << said;
        const std::string mp3 = testsupport::ReadAll(mp3_path);
        ASSERT_GT(mp3.size(), 4000u * 2);
        ASSERT_TRUE(Put("file-sizes.txt", std::to_string(mp3.size()) + " " + file + "\n"));
        OVFS_ForgetProgramFileSizes();
        EXPECT_EQ(ProgramFileDamage(name.c_str()), "");
        EXPECT_TRUE(LoaderTakes(file));

        // Its first 4000 bytes zeroed: the decoder searches on for a frame and plays from
        // the first whole one, or finds none; either way one verdict. A tag with no frame
        // after it is refused, told at its load with the start's reason.
        std::string zeroed = mp3;
        std::fill(zeroed.begin(), zeroed.begin() + 4000, '\0');
        for (const std::string &bytes : {zeroed, Id3v2Tag("Theme") + std::string(4000, '\0')}) {
            ASSERT_TRUE(Put(file, bytes));
            ASSERT_TRUE(Put("file-sizes.txt", std::to_string(bytes.size()) + " " + file + "\n"));
            OVFS_ForgetProgramFileSizes();
            while (ov->OV_CallExtension("TakeRefusedFile", nullptr)) {
            }
            const std::string why = ProgramFileDamage(name.c_str());
            const bool taken = LoaderTakes(file);
            EXPECT_EQ(why.empty(), taken) << "the start says '" << why << "'";
            const char *told = ov->OV_CallExtension("TakeRefusedFile", nullptr);
            if (taken) {
                EXPECT_EQ(told, nullptr) << told;
                continue;
            }
            refused++;
            ASSERT_NE(told, nullptr) << "the refusal at the load is not told";
            EXPECT_EQ(std::string(told), "its music, " + name + ", cannot be read: " + why);
        }
    }
    EXPECT_GE(refused, (int)(sizeof kMade / sizeof kMade[0])) << "a tag without frames taken";
}

// Without the list of sizes the start says so, once, as a warning naming the list, and
// judges every file the program directory holds by its reader: a TGA cut short ends the
// start, naming it.
TEST_F(ProgramFiles, WithoutTheListTheStartSaysSoAndJudgesEveryFileItHolds)
{
    size_t count = 0;
    const NeededDataFile *needed = NeededDataFiles(&count);
    for (size_t i = 0; i < count; i++)
        ASSERT_TRUE(Put(needed[i].file, testsupport::ReadAll((fs::path(kProgramDir) / needed[i].file).string())));
    const std::string tga = testsupport::ReadAll((fs::path(kProgramDir) / "blood/blood-01.tga").string());
    ASSERT_GT(tga.size(), 100u);
    ASSERT_TRUE(Put("blood/blood-01.tga", tga));
    fs::remove(ResPath("file-sizes.txt"));
    OVFS_ForgetProgramFileSizes();
    // Said at warning level, which the log's closing count counts.
    const auto Said = [] {
        int count = 0;
        for (const datatest::Message &m : datatest::Messages())
            count += m.level == 1 && m.text.find("has no list of its files' sizes (res://file-sizes.txt)") != std::string::npos;
        return count;
    };
    const int before = Said();
    EXPECT_TRUE(ProgramDataAtStakeWhole()) << "the whole files";
    EXPECT_EQ(Said(), before + 1) << "the missing list is said once, as a warning: " << datatest::Dump();
    EXPECT_STREQ(OVI_ProgramSettingsCannotStart(), "");

    ASSERT_TRUE(Put("blood/blood-01.tga", tga.substr(0, tga.size() - 1)));
    // The log open, as the start has it when it judges the program directory.
    ov_state.console = 1;
    ov_state.logging = 1;
    ov_con.Init();
    const std::string log = ov_con.log_path;
    ASSERT_TRUE(ov_con.log_file) << log;
    EXPECT_FALSE(ProgramDataAtStakeWhole()) << "a cut TGA passes without the list";
    EXPECT_EQ(Said(), before + 2);
    const std::string ended = OVI_ProgramSettingsCannotStart();
    EXPECT_NE(ended.find("blood/blood-01.tga, cannot be read: its 64x64 pixels need"), std::string::npos) << ended;
    // The end of the start is in the log as written, once, and the log's closing count
    // counts it: the one error of this log.
    OVI_EndLog();
    const std::string written = testsupport::ReadAll(log);
    EXPECT_EQ(testsupport::Count(written, ended), 1u) << written;
    EXPECT_NE(written.find("ORVEX log: 1 errors, "), std::string::npos) << written;
}
