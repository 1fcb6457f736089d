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
#include "gfx/image.h"
#include "nbytes.h"
#include "core/console.h"
#include "core/fs/fs.h"
#include "tests/app/services/data_fixture.h"
#include "tests/support/read_all.h"

#include <stdlib.h>

#include <strings.h>

#include <filesystem>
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
};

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
