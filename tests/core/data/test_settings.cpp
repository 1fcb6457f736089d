// Program settings read from res://prog.xml during pre-initialisation: the
// application node, the developer switches (and res://developer.xml), the build
// variant of the device, the data manifest, product values and the shipped prog.xml.
#include "tests/core/data/data_fixture.h"

#include "core/console.h"
#include "core/data/dataman.h"
#include "core/platform-info.h"
#include "core/settings-numbers.h"
#include "core/settings.h"
#include "ovkeynames.h"
#include "gfx/window.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

using namespace datatest;

namespace {

typedef std::vector<std::pair<std::string, std::string>> Keys;

// Builds one self-closing node line. Attributes are written in the order of keys, and values are
// inserted as given. An empty keys list gives a node carrying only its id.
std::string Node(const std::string &id, const Keys &keys)
{
    std::string s = "\t\t<node id=\"" + id + "\"";
    for (const auto &k : keys)
        s += " " + k.first + "=\"" + k.second + "\"";
    return s + " />\n";
}

// Wraps node lines in an array element. The nodes must already be whole lines ending in a newline,
// as Node writes them.
std::string Array(const std::string &id, const std::string &nodes)
{
    return "\t<array id=\"" + id + "\">\n" + nodes + "\t</array>\n";
}

// Wraps arrays in the root element under a header declaring ISO-8859-1. The shipped-file test
// below holds its file to plain ASCII for that reason.
std::string Document(const std::string &arrays)
{
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n" + arrays + "</root>\n";
}

// prog.xml with the application and developer nodes (skipped when null) and variants.
std::string Prog(const Keys *application, const Keys *developer, const std::string &variants)
{
    std::string parameters;
    // A null pointer leaves the node out entirely. A pointer to empty Keys still writes an
    // attribute-less node, which is what RunApplication and RunDeveloper produce when given no
    // application keys.
    if (application)
        parameters += Node("APPLICATION", *application);
    if (developer)
        parameters += Node("DEVELOPER", *developer);
    // PARAMETERS is written before VARIANTS. variants is raw node text, so an empty string gives
    // an empty VARIANTS array.
    return Document(Array("PARAMETERS", parameters) + Array("VARIANTS", variants));
}

// Fixture that reruns pre-initialisation on a scratch directory. err receives the standard error
// captured from the latest run, and the checks search it for exact messages.
class Settings : public ScratchDir {
protected:
    void TearDown() override
    {
        // Releases the data manager's arrays before the scratch directory is torn down. This way
        // nothing a case loaded from the scratch files is held past the test.
        ov_dman.ReleaseAll();
        ScratchDir::TearDown();
    }

    // Pre-initialises the engine afresh on prog.xml (none when empty); true when it succeeded.
    bool Run(const std::string &prog, int display_w = 1024, int display_h = 600)
    {
        // An engine left up by an earlier row or test is shut down, so each pre-initialisation
        // starts from nothing.
        if (ov)
            ORVEX_Shutdown();
        ov = nullptr;
        const char *(*stand_in)(const char *, const char *) = extension_stand_in;
        ResetRecordAndDevice();
        extension_stand_in = stand_in;
        // This is the display size that variant selection sees. It defaults to 1024x600; only the
        // variant and shipped-file tests pass other sizes.
        ov_qnx_screen_width = display_w;
        ov_qnx_screen_height = display_h;
        // Removing the file first means an empty prog leaves no prog.xml behind from an earlier
        // case. The missing-prog.xml test depends on that.
        remove("app/native/prog.xml");
        if (!prog.empty())
            WriteFile("app/native/prog.xml", prog);
        // Returns the pre-initialisation result. Whatever it writes to standard error meanwhile
        // lands in err for the checks.
        return PreInitCapturingStderr(&err);
    }

    // The default variants text is one empty QNX node. That gives the platform id 'QNX' a variant,
    // so the run does not fail for want of one, as MissingVariantFailsPreInitWithItsMessage shows
    // it otherwise would.
    bool RunApplication(const Keys &application, const std::string &variants = Node("QNX", {}))
    {
        return Run(Prog(&application, nullptr, variants));
    }
    // The developer node carries the switches under test. The application node is written even
    // when it has no keys.
    bool RunDeveloper(const Keys &developer, const Keys &application = {})
    {
        return Run(Prog(&application, &developer, Node("QNX", {})));
    }

    std::string err;
};

// Gives a printable form of a possibly null C string, with null mapped to "<null>". EXPECT_EQ can
// then compare such strings as std::string, and an expected null is passed through Text too.
std::string Text(const char *s)
{
    return s ? s : "<null>";
}

}  // namespace

// The cases show the result is not plain 1000 / fps. 60 gives 16 but 30 gives 31, and 58 also
// gives 16. Zero gives 500 and -1 gives 1000. Anything from 998 upward gives 1, and so do -2 and
// -5.
TEST(SettingsValues, FrameTimeOfAFrameRateLimit)
{
    struct Case {
        float fps;
        int ms;
    } cases[] = {{60, 16}, {30, 31}, {0, 500}, {58, 16}, {998, 1}, {5000, 1}, {-1, 1000}, {-2, 1}, {-5, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(OVI_MinFrameMsForFpsLimit(c.fps), c.ms) << c.fps;
}

// Level matching is case-sensitive ("warning" reads 0) and finds a name inside other text
// ("xxERRORxx" reads 2). "SYSTEM,INFO" reads 0 although "SYSTEM" alone reads 3. Both empty text
// and null read 0.
TEST(SettingsValues, VerboseLevelsAndBooleans)
{
    struct Level {
        const char *text;
        int level;
    } levels[] = {{"WARNING,ERROR", 1}, {"warning", 0}, {"ERROR", 2}, {"SYSTEM", 3}, {"SYSTEM,INFO", 0},
                  {"", 0},              {nullptr, 0},   {"xxERRORxx", 2}};
    for (const Level &l : levels)
        EXPECT_EQ(OVI_ParseVerboseLevel(l.text), l.level) << Text(l.text);

    // Only "true", "1" and "t" read as true. Capitalised "True", "yes" and null all read false.
    struct Bool {
        const char *text;
        bool value;
    } bools[] = {{"true", true}, {"1", true}, {"t", true},  {"yes", false},
                 {"0", false},   {"false", false}, {"True", false}, {nullptr, false}};
    for (const Bool &b : bools)
        EXPECT_EQ(OVI_SettingsBool(b.text), b.value) << Text(b.text);
}

// Names are matched exactly. Lowercase "escape", a trailing blank, "aa", uppercase "A", "HELP",
// "MOUSE_BUTTON_8", empty text and null all give 0. Single digits and lowercase letters give their
// character codes, for example "9" gives 57 and "z" gives 122.
TEST(SettingsValues, KeyNames)
{
    struct Case {
        const char *name;
        int code;
    } cases[] = {
        {"BACK", 8},         {"BACKSPACE", 8},      {"TAB", OV_KEY_TAB}, {"RETURN", 13},         {"ESCAPE", OV_KEY_ESCAPE},
        {"SPACE", 32},       {"DELETE", OV_KEY_DELETE}, {"HELP", 0},     {"0", 48},              {"9", 57},
        {"a", 97},           {"z", 122},            {"A", 0},            {"MOUSE_X", 504},       {"MOUSE_WHEEL", 507},
        {"MOUSE_BUTTON_LEFT", 510}, {"MOUSE_BUTTON_1", 511}, {"MOUSE_BUTTON_7", 517}, {"MOUSE_BUTTON_8", 0},
        {"ACCELEROMETER_Z", 1612}, {"VOLUME_DOWN", 1633}, {"escape", 0},    {"ESCAPE ", 0},         {"", 0},
        {"aa", 0},           {nullptr, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OV_GetKeyByName(c.name), c.code) << Text(c.name);
}

// Each limit is read from the application node into min_frame_ms, for example "1" gives 333.
// Blanks around the number are accepted. Zero, negatives, text, "1e9" and a trailing unit leave
// the frame time at 8, the same value seen when no limit is given at all.
TEST_F(Settings, FpsLimitSetsTheMinimumFrameTime)
{
    struct Case {
        const char *value;
        int ms;
    } cases[] = {{"60", 16}, {"30", 31}, {"1", 333}, {"1000", 1}, {" 60 ", 16}, {"0", 8}, {"abc", 8}, {"-2", 8},
                 {"1e9", 8}, {"60fps", 8}};
    for (const Case &c : cases) {
        ASSERT_TRUE(RunApplication({{"fps_limit", c.value}})) << err;
        EXPECT_EQ(record.parms.min_frame_ms, c.ms) << c.value;
    }
    ASSERT_TRUE(RunApplication({}));
    EXPECT_EQ(record.parms.min_frame_ms, 8) << "without a limit the frame time stays";
}

// Worked through: an application value of 1024x600 with no variant value gives 1024x600. Adding a
// variant value of 800x480 gives 800x480 instead. A missing or unreadable value gives the layouts'
// 1024x768.
TEST_F(Settings, ReferenceResolutionOfApplicationAndVariant)
{
    struct Case {
        const char *application;
        const char *variant;
        int w, h;
    } cases[] = {
        {"1024x600", nullptr, 1024, 600},
        {"1024x600", "800x480", 800, 480},
        // Absent, or not a size: the layouts' own design size.
        {nullptr, nullptr, 1024, 768},
        {"800", nullptr, 1024, 768},
        {nullptr, "640x", 1024, 768},
        // The variant's value is the one read, bad or not.
        {"800x480", "0x0", 1024, 768},
    };
    for (const Case &c : cases) {
        // Empty Keys still write both nodes; only the reference_resolution attribute is left out.
        Keys app, variant;
        if (c.application)
            app.push_back({"reference_resolution", c.application});
        if (c.variant)
            variant.push_back({"reference_resolution", c.variant});
        ASSERT_TRUE(RunApplication(app, Node("QNX", variant))) << err;
        EXPECT_EQ(record.parms.reference_width, c.w);
        EXPECT_EQ(record.parms.reference_height, c.h);
    }
}

// Every number of prog.xml is read through the table of its keys' ranges, as a whole:
// a value that is no number, not wholly one, not a size or out of its range reads the
// key's default, said once in the log naming the file, the key, the value and the range.
// The hostile values of every kind, for the reference resolution and the frame-rate limit.
TEST_F(Settings, EveryNumberIsReadUnderItsRangeAndABadOneIsSaidOnce)
{
    // This 200-digit number is too long for any integer type. The cases below expect it to read as
    // out of range for both keys, not to wrap or be cut to a smaller number.
    const std::string huge = std::string(200, '9');
    struct Case {
        std::string fps_limit;
        std::string resolution;
        int ms, w, h;
        std::string said;  // the line said, empty: none
    } cases[] = {
        // Read as written: the ends of the ranges, blanks around a number.
        {"60", "1024x600", 16, 1024, 600, ""},
        {"1000", "240x240", 1, 240, 240, ""},
        {"1", "8192x8192", 333, 8192, 8192, ""},
        {" 30 ", " 800 x 480 ", 31, 800, 480, ""},
        {"60", "1e3x768", 16, 1000, 768, ""},
        // Sizes: each bad kind reads 1024x768.
        {"60", "0x0", 16, 1024, 768,
         "res://prog.xml: value '0x0' of reference_resolution is out of range (240 to 8192 for each side); read as the "
         "default 1024x768.\n"},
        {"60", "1e9x1e9", 16, 1024, 768,
         "res://prog.xml: value '1e9x1e9' of reference_resolution is out of range (240 to 8192 for each side); read as "
         "the default 1024x768.\n"},
        {"60", "-5", 16, 1024, 768,
         "res://prog.xml: value '-5' of reference_resolution is not a size (240 to 8192 for each side); read as the "
         "default 1024x768.\n"},
        {"60", "-1024x768", 16, 1024, 768,
         "res://prog.xml: value '-1024x768' of reference_resolution is out of range"},
        {"60", "abc", 16, 1024, 768, "res://prog.xml: value 'abc' of reference_resolution is not a size"},
        {"60", "axb", 16, 1024, 768, "res://prog.xml: value 'axb' of reference_resolution is not a decimal number"},
        {"60", "", 16, 1024, 768, "res://prog.xml: value '' of reference_resolution is not a size"},
        {"60", "1024x", 16, 1024, 768, "res://prog.xml: value '1024x' of reference_resolution is not a decimal number"},
        {"60", "x768", 16, 1024, 768, "res://prog.xml: value 'x768' of reference_resolution is not a decimal number"},
        {"60", "0x400x300", 16, 1024, 768, "res://prog.xml: value '0x400x300' of reference_resolution is not a size"},
        {"60", "1280x720x32", 16, 1024, 768, "of reference_resolution is not a size"},
        {"60", "1024.5x768", 16, 1024, 768, "of reference_resolution is not a whole number"},
        {"60", "1024x768px", 16, 1024, 768, "of reference_resolution is not a size"},
        {"60", "1024x768 cm", 16, 1024, 768, "of reference_resolution is not wholly a number"},
        {"60", "infxnan", 16, 1024, 768, "of reference_resolution is not a decimal number"},
        {"60", "99999999999x600", 16, 1024, 768, "of reference_resolution is out of range"},
        {"60", huge + "x600", 16, 1024, 768, "of reference_resolution is out of range"},
        {"60", "1x" + std::string(300, '2'), 16, 1024, 768, "of reference_resolution is not a size"},
        // The frame-rate limit: a bad one sets none, the frame time stays (8 ms).
        {"inf", "1024x600", 8, 1024, 600,
         "res://prog.xml: value 'inf' of fps_limit is not a decimal number (1 to 1000); read as no value (left as it "
         "is).\n"},
        {"nan", "1024x600", 8, 1024, 600, "res://prog.xml: value 'nan' of fps_limit is not a decimal number"},
        {"0x3C", "1024x600", 8, 1024, 600, "res://prog.xml: value '0x3C' of fps_limit is not a decimal number"},
        {"", "1024x600", 8, 1024, 600, "res://prog.xml: value '' of fps_limit is not a decimal number"},
        {"1e40", "1024x600", 8, 1024, 600, "res://prog.xml: value '1e40' of fps_limit is out of range (1 to 1000)"},
        {"1e999", "1024x600", 8, 1024, 600, "res://prog.xml: value '1e999' of fps_limit is out of range"},
        {"0", "1024x600", 8, 1024, 600, "res://prog.xml: value '0' of fps_limit is out of range"},
        {"-5", "1024x600", 8, 1024, 600, "res://prog.xml: value '-5' of fps_limit is out of range"},
        {"30fps", "1024x600", 8, 1024, 600, "res://prog.xml: value '30fps' of fps_limit is not wholly a number"},
        {huge, "1024x600", 8, 1024, 600, "of fps_limit is out of range"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("fps_limit '" + c.fps_limit + "', reference_resolution '" + c.resolution + "'");
        // The same pair goes into both the application node and the QNX variant, so a bad value is
        // met twice. The checks below demand that it is said only once.
        ASSERT_TRUE(RunApplication({{"fps_limit", c.fps_limit}, {"reference_resolution", c.resolution}},
                                   Node("QNX", {{"fps_limit", c.fps_limit}, {"reference_resolution", c.resolution}})))
            << err;
        EXPECT_EQ(record.parms.min_frame_ms, c.ms);
        EXPECT_EQ(record.parms.reference_width, c.w);
        EXPECT_EQ(record.parms.reference_height, c.h);
        // The application's question answers the value read, never the file's text.
        char read[32];
        // "%dx%d" of two ints always fits in 32 bytes. The answer must be the parsed size: " 800 x
        // 480 " answers "800x480", and "0x0" answers the default "1024x768".
        snprintf(read, sizeof read, "%dx%d", c.w, c.h);
        EXPECT_STREQ(OVI_GetProductValue("reference_resolution"), read);
        if (c.said.empty()) {
            // A clean row may log no value message of any kind, for either key.
            EXPECT_EQ(err.find("res://prog.xml: value"), std::string::npos) << err;
            continue;
        }
        // Given in the application's node and the variant's: said once.
        const size_t first = err.find(c.said);
        ASSERT_NE(first, std::string::npos) << err;
        // The second search starts one byte past the first hit, so any repeat of the exact message
        // fails the row.
        EXPECT_EQ(err.find(c.said, first + 1), std::string::npos) << err;
        EXPECT_EQ(err.find("res://prog.xml: value", err.find("res://prog.xml: value") + 1), std::string::npos)
            << "one line only:\n" << err;
    }
}

// Every key of the table, whatever its kind, on values nobody listed for it: any text
// reads a value within the key's range (or the key's own default), never another one.
TEST(SettingsValues, EveryDeclaredKeyReadsWithinItsRangeWhateverTheText)
{
    // These texts cover zero, signs, overflow and underflow, hex, sizes just past 240 and 8192,
    // commas, nan and inf, stray blanks and malformed separators. Every text is tried against
    // every row, whatever that row's kind.
    const char *const texts[] = {"0", "-1", "1", "1e9", "-1e9", "1e999", "0x10", "0x0", "1e9x1e9", "8193x8193",
                                 "239x239", "65535x65535", "2147483648x1", "abc", "", " ", "12abc", "1.5", "1,5",
                                 "nan", "inf", "-inf", "1024x768", "1024X768", "+1024x+768", "1024xx768", "x",
                                 "0.0001", "999999999999999999999999", "1e-400", "\t60\t"};
    // An empty table would let the row loop pass without checking anything.
    ASSERT_GT(kProgramSettingRangeCount, 0u);
    for (size_t row = 0; row < kProgramSettingRangeCount; row++) {
        const OVI_SettingRange &range = kProgramSettingRanges[row];
        ASSERT_LE(range.low, range.high) << range.key;
        // A row's default must itself pass the row's check, or falling back could produce an
        // out-of-range value.
        if (range.fallback) {
            const OVI_SettingValue fallback = OVI_CheckSettingValue(range, range.fallback);
            ASSERT_TRUE(fallback.read && fallback.problem == nullptr) << range.key << ": its default is out of range";
        }
        for (const char *text : texts) {
            const OVI_SettingValue v = OVI_CheckSettingValue(range, text);
            SCOPED_TRACE(std::string(range.key) + " '" + text + "' " + (v.problem ? v.problem : "read"));
            // A text may go unread only in a row that has no default, and then a problem must be
            // given. A row with a default must always produce a value.
            if (!v.read) {
                EXPECT_EQ(range.fallback, nullptr);
                EXPECT_NE(v.problem, nullptr);
                continue;
            }
            // Sizes are bounded side by side, width and height each within low to high. Other
            // kinds are bounded on number.
            if (range.kind == OVI_SETTING_SIZE) {
                EXPECT_GE(v.width, range.low);
                EXPECT_LE(v.width, range.high);
                EXPECT_GE(v.height, range.low);
                EXPECT_LE(v.height, range.high);
            } else {
                EXPECT_GE(v.number, range.low);
                EXPECT_LE(v.number, range.high);
            }
        }
    }
}

// The ranges as the program must hold them, written here apart from the table: each
// ranged key is tried just past each end (read as its default, said), at each end and
// just inside (read as written), through the reading of prog.xml. A range moved by one
// either way fails, and so does a ranged key the table gains without a row here.
TEST_F(Settings, EveryRangedSettingIsHeldAtItsEnds)
{
    struct Row {
        const char *key;
        std::vector<std::string> inside, past;
    };
    // The ends are written out here on purpose rather than read from the table. Widening or
    // narrowing a range by one in kProgramSettingRanges then fails a row.
    const std::vector<Row> rows = {
        {"reference_resolution",
         {"240x240", "241x241", "8191x8191", "8192x8192", "240x8192", "8192x240"},
         {"239x768", "1024x239", "8193x768", "1024x8193", "239x239", "8193x8193"}},
        {"fps_limit", {"1", "1.001", "2", "999", "999.999", "1000"}, {"0", "0.999", "1000.001", "1001"}},
    };
    // The row count must equal the table's count. A range added to the table without ends listed
    // here fails this assertion.
    ASSERT_EQ(rows.size(), kProgramSettingRangeCount) << "a ranged key without its ends here";
    for (const Row &row : rows) {
        ASSERT_NE(OVI_FindSettingRange(row.key), nullptr) << row.key;
        for (bool in_range : {true, false}) {
            for (const std::string &text : in_range ? row.inside : row.past) {
                SCOPED_TRACE(std::string(row.key) + " '" + text + "'");
                ASSERT_TRUE(RunApplication({{row.key, text}})) << err;
                // The message expected for a value past an end. The text, for example "0.999",
                // must appear in it exactly as written.
                const std::string said = "res://prog.xml: value '" + text + "' of " + row.key + " is out of range";
                const char *read = OVI_GetProductValue(row.key);
                if (in_range) {
                    EXPECT_EQ(err.find("res://prog.xml: value"), std::string::npos) << err;
                    ASSERT_NE(read, nullptr);
                    // A value containing 'x' is a size and is compared as text, so "240x8192" must
                    // be answered back unchanged. Frame-rate values are compared after atof, so
                    // the answer need not match the written text character by character.
                    const bool size = strchr(text.c_str(), 'x') != nullptr;
                    if (size) {
                        EXPECT_STREQ(read, text.c_str());
                    } else {
                        EXPECT_DOUBLE_EQ(atof(read), atof(text.c_str()));
                        // The frame time must equal what OVI_MinFrameMsForFpsLimit gives for the
                        // same limit. For example, "1000" must give the 1 that function returns.
                        EXPECT_EQ(record.parms.min_frame_ms, OVI_MinFrameMsForFpsLimit((float)atof(text.c_str())));
                    }
                } else {
                    EXPECT_NE(err.find(said), std::string::npos) << err;
                    // A size past its ends falls back to 1024x768, both in the answer and in
                    // record.parms. A frame-rate limit has no default, so no value is answered at
                    // all.
                    if (strcmp(row.key, "reference_resolution") == 0) {
                        EXPECT_STREQ(read, "1024x768");
                        EXPECT_EQ(record.parms.reference_width, 1024);
                        EXPECT_EQ(record.parms.reference_height, 768);
                    } else {
                        EXPECT_EQ(read, nullptr) << "no frame-rate limit is read";
                    }
                }
            }
        }
    }
}

// A developer switch is read by its first character ('1' or 't' is on); a value that is
// not one of 0, 1, t, f, true and false is said once, with the key, the value and what
// it was read as; the words themselves are taken without a word.
TEST_F(Settings, ASwitchOfAnotherWordIsSaidOnce)
{
    // Each value goes to both logging and console, so one run checks both keys and their separate
    // messages. "tru" and "10" read on from their first character yet are still said. " 1" reads
    // off because its first character is a blank. Empty text reads off and is said.
    const struct {
        const char *value;
        int on;
        bool said;
    } kCases[] = {
        {"0", 0, false},   {"1", 1, false},   {"t", 1, false},   {"f", 0, false},  {"true", 1, false},
        {"false", 0, false}, {"2", 0, true},  {"01", 0, true},   {"10", 1, true},  {"yes", 0, true},
        {"True", 0, true},  {"", 0, true},    {"tru", 1, true},  {" 1", 0, true},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(std::string("'") + c.value + "'");
        ASSERT_TRUE(RunDeveloper({{"logging", c.value}, {"console", c.value}})) << err;
        EXPECT_EQ(ov_state.logging, c.on);
        EXPECT_EQ(ov_state.console, c.on);
        for (const char *key : {"logging", "console"}) {
            // The whole line must match, including "on" or "off" and the newline, so what the
            // value was read as is checked too.
            const std::string line = std::string("res://prog.xml: value '") + c.value + "' of " + key +
                                     " is not 0, 1, t, f, true or false; read by its first character as " +
                                     (c.on ? "on" : "off") + ".\n";
            const size_t at = err.find(line);
            if (!c.said) {
                // For the accepted words, no message about this key may appear at all.
                EXPECT_EQ(err.find(std::string("of ") + key + " is not 0, 1"), std::string::npos) << err;
                continue;
            }
            ASSERT_NE(at, std::string::npos) << line << err;
            EXPECT_EQ(err.find(line, at + 1), std::string::npos) << "once\n" << err;
        }
    }
}

TEST_F(Settings, DeveloperSwitches)
{
    struct Case {
        Keys developer;
        int verbose, logging, console, developer_mode;
    } cases[] = {
        {{{"logging_verbose_level", "WARNING,ERROR"}}, 1, 0, 0, 0},
        {{{"logging_verbose_level", "warning"}, {"logging", "t"}}, 0, 1, 0, 0},
        {{{"logging_verbose_level", "SYSTEM"}, {"console", "1"}}, 3, 0, 1, 0},
        {{{"logging_verbose_level", "ERROR"}, {"developer_mode", "true"}, {"console", "yes"}}, 2, 0, 0, 1},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(RunDeveloper(c.developer)) << err;
        EXPECT_EQ(ov_state.verbose_level, c.verbose);
        EXPECT_EQ(ov_state.logging, c.logging);
        EXPECT_EQ(ov_state.console, c.console);
        EXPECT_EQ(ov_state.developer_mode, c.developer_mode);
    }
}

// DEVELOPER_MODE is appended after a comma to existing features, or stands alone when features are
// absent or empty. With developer mode off, features stay as given: "yes" leaves "A", and a null
// stays null.
TEST_F(Settings, DeveloperModeAppendsItsFeature)
{
    struct Case {
        const char *mode;
        const char *features;
        const char *result;
    } cases[] = {
        {"true", "A,B", "A,B,DEVELOPER_MODE"},
        {"1", nullptr, "DEVELOPER_MODE"},
        {"t", "", "DEVELOPER_MODE"},
        {"yes", "A", "A"},
        {"false", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        Keys app;
        if (c.features)
            app.push_back({"features", c.features});
        ASSERT_TRUE(RunDeveloper({{"developer_mode", c.mode}}, app)) << err;
        EXPECT_EQ(Text(ov_state.features), Text(c.result)) << c.mode;
        // The feature query must agree with the developer_mode state in every row.
        EXPECT_EQ(OVI_ProductFeatureExists("DEVELOPER_MODE"), ov_state.developer_mode == 1) << c.mode;
    }
}

// autoscale comes only from the application's features. "AUTOSCALE" in the variant gives 0, and
// "AUTOSCALE_OFF" gives 0 although it contains the word. multitouch is set by "MULTITOUCH" or
// "MULTIMOUSE" from either list. "MULTITOUCH_OFF" does not set it.
TEST_F(Settings, FeaturesSetAutoscaleAndMultitouch)
{
    struct Case {
        const char *application;
        const char *variant;
        int autoscale, multitouch;
    } cases[] = {
        {"AUTOSCALE_OFF", nullptr, 0, 0},
        {"SHOW_INFO;AUTOSCALE", nullptr, 1, 0},
        {"MULTITOUCH", nullptr, 0, 1},
        {nullptr, "MULTIMOUSE", 0, 1},
        {nullptr, "AUTOSCALE", 0, 0},
        {"X", "MULTITOUCH_OFF", 0, 0},
    };
    for (const Case &c : cases) {
        Keys app, variant;
        if (c.application)
            app.push_back({"features", c.application});
        if (c.variant)
            variant.push_back({"features", c.variant});
        ASSERT_TRUE(RunApplication(app, Node("QNX", variant))) << err;
        EXPECT_EQ(ov_state.autoscale, c.autoscale) << Text(c.application) << " / " << Text(c.variant);
        EXPECT_EQ(record.parms.multitouch, c.multitouch) << Text(c.application) << " / " << Text(c.variant);
        // The two lists are stored separately and as written, without being merged.
        EXPECT_EQ(Text(ov_state.features), Text(c.application));
        EXPECT_EQ(Text(ov_state.variant_features), Text(c.variant));
    }
    // The feature query searches both lists and matches whole names only. "SHOW" is not found
    // inside "SHOW_FPS".
    ASSERT_TRUE(RunApplication({{"features", "APP_ONLY"}}, Node("QNX", {{"features", "VARIANT_ONLY,SHOW_FPS"}})));
    EXPECT_TRUE(OVI_ProductFeatureExists("APP_ONLY"));
    EXPECT_TRUE(OVI_ProductFeatureExists("VARIANT_ONLY"));
    EXPECT_TRUE(OVI_ProductFeatureExists("SHOW_FPS"));
    EXPECT_FALSE(OVI_ProductFeatureExists("SHOW"));
}

// The tablet is a large-screen device whatever size its window has: the variant chosen
// never changes with the display or window size.
TEST_F(Settings, TheLargeVariantIsPreferredWhateverTheDisplaySize)
{
    struct Case {
        int w, h;
        std::vector<std::string> nodes;
        const char *chosen;
    } cases[] = {
        {1024, 600, {"QNX", "QNX/LARGE"}, "QNX/LARGE"},
        {1024, 600, {"QNX/LARGE", "QNX"}, "QNX/LARGE"},
        {1024, 600, {"QNX", "QNX/SMALL"}, "QNX"},
        {480, 320, {"QNX", "QNX/LARGE"}, "QNX/LARGE"},
        {800, 480, {"QNX/MEDIUM", "QNX"}, "QNX"},
        {320, 480, {"QNX/LARGE", "QNX/SMALL"}, "QNX/LARGE"},
        {1920, 1080, {"QNX/MEDIUM", "QNX/LARGE"}, "QNX/LARGE"},
    };
    for (const Case &c : cases) {
        std::string variants;
        for (const std::string &id : c.nodes)
            variants += Node(id, {{"name", "Game " + id}, {"version", id}});
        // No application node is written, so the title can come only from the chosen variant.
        ASSERT_TRUE(Run(Prog(nullptr, nullptr, variants), c.w, c.h)) << err;
        EXPECT_EQ(Text(ov_state.variant), c.chosen) << c.w << "x" << c.h;
        EXPECT_EQ(std::string(record.title), std::string("Game ") + c.chosen);
        EXPECT_FALSE(OVI_ProgramSettingsFailed());
    }
}

TEST_F(Settings, MissingVariantFailsPreInitWithItsMessage)
{
    // The message must appear exactly once, whether developer popups are on or off and at every
    // verbose level, including ERROR.
    struct Case {
        int developer_popups;
        const char *verbose;
    } cases[] = {{1, "INFO"}, {0, "INFO"}, {1, "SYSTEM"}, {0, "ERROR"}};
    const std::string message = "No build variant found for current platform id 'QNX'.";
    for (const Case &c : cases) {
        Keys developer = {{"logging_verbose_level", c.verbose}};
        // Only QNX/SMALL and LINUX exist. No variant is chosen for 'QNX', so pre-initialisation
        // fails; QNX/SMALL is not taken as a fallback.
        std::string prog = Prog(nullptr, &developer, Node("QNX/SMALL", {}) + Node("LINUX", {}));
        // Run is bypassed because developer_mode must be set on the record after the reset and
        // before pre-initialisation.
        if (ov)
            ORVEX_Shutdown();
        ov = nullptr;
        ResetRecordAndDevice();
        record.parms.developer_mode = (uint8_t)c.developer_popups;
        WriteFile("app/native/prog.xml", prog);
        EXPECT_FALSE(PreInitCapturingStderr(&err)) << c.verbose;
        EXPECT_TRUE(OVI_ProgramSettingsFailed());
        size_t first = err.find(message);
        ASSERT_NE(first, std::string::npos) << err;
        EXPECT_EQ(err.find(message, first + 1), std::string::npos) << "printed once: " << err;
        EXPECT_NE(err.find("Use force_variant to use another platform for development purposes."), std::string::npos);
        // A failed run leaves no variant chosen.
        EXPECT_EQ(ov_state.variant, nullptr);
    }
}

// ".dll" is appended to an implementation name that lacks it and kept when already present, and
// input_implementations get it too. With no renderer given, the stored default is ri_d3d8.dll.
TEST_F(Settings, ImplementationNamesGetTheirSuffix)
{
    struct Case {
        const char *given;
        const char *stored;
    } cases[] = {{"ri_gles", "ri_gles.dll"}, {"ri_gles.dll", "ri_gles.dll"}, {nullptr, "ri_d3d8.dll"}};
    for (const Case &c : cases) {
        Keys variant = {{"input_implementations", "in_touch"}, {"sound_implementation", "si_qnx.dll"}};
        if (c.given)
            variant.push_back({"renderer_implementation", c.given});
        ASSERT_TRUE(RunApplication({}, Node("QNX", variant))) << err;
        EXPECT_EQ(Text(ov_state.renderer_implementation), c.stored);
        EXPECT_EQ(Text(ov_state.input_implementations), "in_touch.dll");
        EXPECT_EQ(Text(ov_state.sound_implementation), "si_qnx.dll");
    }
}

// Each manifest file contributes only its first array: MA2 and its node "hidden" never load.
// Arrays are listed with the last-named file first, so a node present in both files reads from the
// later-listed one.
TEST_F(Settings, ManifestPutsTheLastListedFirst)
{
    WriteFile("app/native/a.xml", Document(Array("MA", Node("both", {{"from", "a"}}) + Node("only_a", {{"from", "a"}})) +
                                           Array("MA2", Node("hidden", {}))));
    WriteFile("app/native/b.xml", Document(Array("MB", Node("both", {{"from", "b"}}))));
    struct Case {
        const char *manifest;
        std::vector<std::string> arrays;
    } cases[] = {
        {"a.xml,b.xml", {"MB", "MA"}},
        {"b.xml,a.xml", {"MA", "MB"}},
        {"a.xml,", {"MA"}},
        {"missing.xml,b.xml", {"MB"}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(RunApplication({}, Node("QNX", {{"manifest", c.manifest}}))) << err;
        std::vector<std::string> ids;
        for (int i = 0; i < ov_dman.GetNumberOfManifestArrays(); i++)
            ids.push_back(ov_dman.GetManifestArray(i)->id);
        EXPECT_EQ(ids, c.arrays) << c.manifest;
        // The expected source of "both" follows whichever array is listed first.
        const char *from = ids[0] == "MB" ? "b" : "a";
        ASSERT_NE(OVI_GetDataManifestNode("both"), nullptr);
        EXPECT_STREQ(OVI_GetDataManifestNode("both")->GetValue("from"), from) << c.manifest;
        EXPECT_EQ(OVI_GetDataManifestNode("hidden"), nullptr);
    }
    // An over-long manifest name loads no arrays, yet pre-initialisation still succeeds.
    ASSERT_TRUE(RunApplication({}, Node("QNX", {{"manifest", std::string(300, 'a')}})));
    EXPECT_EQ(ov_dman.GetNumberOfManifestArrays(), 0);
}

TEST_F(Settings, DeveloperFileReplacesTheDeveloperNode)
{
    Keys prog_developer = {{"developer_mode", "1"}, {"logging_verbose_level", "ERROR"}, {"developer_packages", "dev-prog"}};
    std::string prog = Prog(nullptr, &prog_developer, Node("QNX", {}));

    // prog.xml alone: its node, with its packages in developer mode.
    ASSERT_TRUE(Run(prog)) << err;
    // ERROR reads as level 2, as in the parse table of VerboseLevelsAndBooleans.
    EXPECT_EQ(ov_state.verbose_level, 2);
    EXPECT_EQ(Text(ov_state.developer_packages), "dev-prog");

    // developer.xml with a DEVELOPER node hides prog.xml's node entirely.
    WriteFile("app/native/developer.xml",
              Document(Array("PARAMETERS", Node("DEVELOPER", {{"developer_mode", "1"}, {"console", "1"}}))));
    // The replacement is whole, not merged. The level falls to 0 and the packages vanish, although
    // developer.xml sets neither key.
    ASSERT_TRUE(Run(prog)) << err;
    EXPECT_EQ(ov_state.verbose_level, 0);
    EXPECT_EQ(ov_state.console, 1);
    EXPECT_EQ(ov_state.developer_packages, nullptr);

    // developer.xml without that node leaves prog.xml's in force.
    WriteFile("app/native/developer.xml", Document(Array("PARAMETERS", Node("OTHER", {{"console", "1"}}))));
    // A developer.xml without the DEVELOPER node leaves prog.xml's switches in force: console
    // stays 0 despite OTHER's console="1".
    ASSERT_TRUE(Run(prog)) << err;
    EXPECT_EQ(ov_state.verbose_level, 2);
    EXPECT_EQ(ov_state.console, 0);

    // Packages of the developer node are read only in developer mode.
    remove("app/native/developer.xml");
    // With developer_mode "0", developer_packages is ignored even though it is given.
    Keys off = {{"developer_mode", "0"}, {"developer_packages", "dev-prog"}};
    ASSERT_TRUE(Run(Prog(nullptr, &off, Node("QNX", {})))) << err;
    EXPECT_EQ(ov_state.developer_packages, nullptr);
}

// A developer.xml cut anywhere is said (on standard error before the log opens) and none
// of it is applied: prog.xml's switches stay whole. The cuts are made at a spread of
// bytes of a whole file, each end of every tag among them.
TEST_F(Settings, ACutDeveloperFileIsSaidAndNotAppliedAtAll)
{
    Keys prog_developer = {{"developer_mode", "1"}, {"logging_verbose_level", "ERROR"}, {"developer_packages", "dev-prog"}};
    const std::string prog = Prog(nullptr, &prog_developer, Node("QNX", {}));
    const std::string whole = Document(Array(
        "PARAMETERS", Node("DEVELOPER", {{"developer_mode", "1"}, {"console", "1"}, {"logging_verbose_level", "WARNING"}})));
    // Cuts every nine bytes land in the header, inside tags and inside attribute values. Cuts
    // after each '>' end the text on a complete tag.
    std::vector<size_t> cuts;
    for (size_t at = 0; at < whole.size(); at += 9)
        cuts.push_back(at);
    for (size_t at = whole.find('>'); at != std::string::npos; at = whole.find('>', at + 1))
        cuts.push_back(at + 1);
    // The last '>' belongs to "</root>", which is followed only by the final newline. Setting this
    // cut to size - 1 makes it the one whole case, since cutting off the newline alone must still
    // read the file fully.
    cuts.back() = whole.size() - 1;  // the last tag closed but for its line end: whole
    for (size_t at : cuts) {
        SCOPED_TRACE(at);
        // Cut 0 writes an empty developer.xml, which must be handled like any other cut.
        const std::string cut = whole.substr(0, at);
        WriteFile("app/native/developer.xml", cut);
        ASSERT_TRUE(Run(prog)) << err;
        // Only the whole file applies: its WARNING level reads 1 and console turns on.
        if (at == whole.size() - 1) {
            EXPECT_EQ(ov_state.verbose_level, 1);
            EXPECT_EQ(ov_state.console, 1);
            EXPECT_EQ(err.find("developer.xml does not read whole"), std::string::npos) << err;
            continue;
        }
        EXPECT_NE(err.find("res://developer.xml does not read whole ("), std::string::npos) << err;
        EXPECT_NE(err.find("): none of its switches are applied; the developer switches of res://prog.xml are used."),
                  std::string::npos)
            << err;
        // prog.xml's switches stay entirely in force: level 2 from ERROR, console off, and its
        // packages kept.
        EXPECT_EQ(ov_state.verbose_level, 2);
        EXPECT_EQ(ov_state.console, 0);
        EXPECT_EQ(Text(ov_state.developer_packages), "dev-prog");
    }
    // Whole, without the node: said, and prog.xml's switches are used.
    WriteFile("app/native/developer.xml", Document(Array("PARAMETERS", Node("OTHER", {{"console", "1"}}))));
    ASSERT_TRUE(Run(prog)) << err;
    // A complete file that lacks the node is reported too, not silently skipped.
    EXPECT_NE(err.find("res://developer.xml has no node DEVELOPER in an array PARAMETERS"), std::string::npos) << err;
    EXPECT_EQ(ov_state.verbose_level, 2);
    remove("app/native/developer.xml");
}

namespace {
std::string g_language;
bool g_language_null = true;
// Stands in for platform extension calls. Only GetLanguage is answered, and every other command
// gets null.
const char *LanguageStandIn(const char *command, const char *argument)
{
    if (std::string(command) != "GetLanguage" || g_language_null)
        return nullptr;
    return g_language.c_str();
}
}  // namespace

// "auto" asks the platform. A null reply leaves "auto", and a reply is cut to two characters and
// lowercased: "EN-us" gives "en", "F" gives "f" and "" gives "". An explicit locale is not
// replaced by the reply, and the variant's locale wins over the application's.
TEST_F(Settings, LocaleAutoAsksThePlatform)
{
    extension_stand_in = LanguageStandIn;
    struct Case {
        const char *application;
        const char *variant;
        bool reply_null;
        const char *reply;
        const char *locale;
    } cases[] = {
        {"auto", nullptr, true, "", "auto"},
        {"auto", nullptr, false, "EN-us", "en"},
        {"auto", nullptr, false, "F", "f"},
        {"auto", nullptr, false, "", ""},
        {"fi_FI", nullptr, false, "EN", "fi_FI"},
        {"fi_FI", "sv", false, "EN", "sv"},
    };
    for (const Case &c : cases) {
        g_language_null = c.reply_null;
        g_language = c.reply;
        Keys app = {{"locale", c.application}}, variant;
        if (c.variant)
            variant.push_back({"locale", c.variant});
        ASSERT_TRUE(RunApplication(app, Node("QNX", variant))) << err;
        EXPECT_EQ(Text(ov_state.locale), c.locale) << c.application << " " << c.reply;
        EXPECT_EQ(record.parms.locale, ov_state.locale);
    }
}

// With no prog.xml the run still succeeds. It reports the missing file, keeps the built-in
// defaults and is not counted as a settings failure.
TEST_F(Settings, MissingProgXmlKeepsTheDefaults)
{
    ASSERT_TRUE(Run("")) << err;
    EXPECT_NE(err.find("OV: Cannot find prog.xml. It should be located in res://."), std::string::npos) << err;
    EXPECT_EQ(ov_state.variant, nullptr);
    EXPECT_EQ(ov_state.console, 0);
    EXPECT_EQ(ov_state.console_toggle_key, -89);
    EXPECT_EQ(record.parms.min_frame_ms, 8);
    EXPECT_FALSE(OVI_ProgramSettingsFailed());
}

// Identity strings are copied into fixed-size fields of record. A longer value is cut to sizeof -
// 1 characters so the terminator still fits.
TEST_F(Settings, IdentityIsCopiedAndCutToItsFields)
{
    std::string long_name(200, 'n'), long_id(40, 'i'), long_version(20, '9'), long_developer(35, 'd');
    ASSERT_TRUE(RunApplication({{"program_id", "my.game"}, {"name", "My Game"}, {"developer", "Studio"}, {"version", "2.1"}}))
        << err;
    EXPECT_STREQ(record.id, "my.game");
    EXPECT_STREQ(record.title, "My Game");
    EXPECT_STREQ(record.developer_name, "Studio");
    EXPECT_STREQ(record.version, "2.1");

    ASSERT_TRUE(RunApplication(
        {{"program_id", long_id}, {"name", long_name}, {"developer", long_developer}, {"version", long_version}}));
    EXPECT_EQ(std::string(record.id), long_id.substr(0, sizeof record.id - 1));
    EXPECT_EQ(std::string(record.title), long_name.substr(0, sizeof record.title - 1));
    EXPECT_EQ(std::string(record.developer_name), long_developer.substr(0, sizeof record.developer_name - 1));
    EXPECT_EQ(std::string(record.version), long_version.substr(0, sizeof record.version - 1));

    // The variant's name, developer and version replace the application's.
    ASSERT_TRUE(RunApplication({{"name", "App"}, {"version", "1"}},
                               Node("QNX", {{"name", "Variant"}, {"developer", "Porter"}, {"version", "1-qnx"}})));
    EXPECT_STREQ(record.title, "Variant");
    EXPECT_STREQ(record.developer_name, "Porter");
    EXPECT_STREQ(record.version, "1-qnx");
}

// A named key such as ESCAPE or F1 sets the key code but types no character, so toggle_key is 0.
// "a" sets both the code and the character to 97. An unknown name like F25 gives 0 for both. With
// no key, the defaults -89 and 167 stay.
TEST_F(Settings, ConsoleToggleKey)
{
    struct Case {
        const char *key;
        int code;
        int character;  // the character that toggles the console
    } cases[] = {{nullptr, -89, 167}, {"ESCAPE", OV_KEY_ESCAPE, 0}, {"a", 97, 97}, {"F1", OV_KEY_F1, 0}, {"F25", 0, 0}};
    for (const Case &c : cases) {
        Keys developer = {{"console", "1"}};
        if (c.key)
            developer.push_back({"console_toggle_key", c.key});
        ASSERT_TRUE(RunDeveloper(developer)) << err;
        EXPECT_EQ(ov_state.console_toggle_key, c.code) << Text(c.key);
        EXPECT_EQ(ov_con.toggle_key, c.character) << Text(c.key) << ": a named key types no character";
    }
}

TEST_F(Settings, AudioPackagesAndDeprecatedFormats)
{
    // With no format keys, both package names are built from the platform's standard formats.
    ASSERT_TRUE(RunApplication({}, Node("QNX", {}))) << err;
    EXPECT_EQ(Text(ov_state.music_package), "data-music-MP3_22050_STEREO");
    EXPECT_EQ(Text(ov_state.sfx_package), "data-sfx-WAV_22050_MONO");

    // A music_format equal to the platform's only draws a deprecation notice. A differing
    // sound_fx_format is used: the package becomes data-sfx-OGG_44100 and a notice explains what
    // to change.
    ASSERT_TRUE(RunApplication({}, Node("QNX/LARGE", {{"music_format", "MP3_22050_STEREO"},
                                                      {"sound_fx_format", "@open:OGG_44100"},
                                                      {"addon_packages", "extra"}})))
        << err;
    EXPECT_EQ(Text(ov_state.music_package), "data-music-MP3_22050_STEREO");
    EXPECT_EQ(Text(ov_state.sfx_package), "data-sfx-OGG_44100");
    EXPECT_EQ(Text(ov_state.addon_packages), "extra");
    EXPECT_NE(err.find("OV: prog.xml:QNX defines deprecated 'music_format' parameter 'MP3_22050_STEREO'. Just "
                       "remove it.\n\nThis platform always uses music format 'MP3_22050_STEREO'.\n\nSee "
                       "ORVEX/docs/audio-formats-per-platform.txt for more info."),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("OV: prog.xml:QNX defines deprecated 'sound_fx_format' parameter '@open:OGG_44100' but the "
                       "value differs from platform standard ('WAV_22050_MONO'). To fix the issue:\n1) Remove "
                       "'sound_fx_format' from prog.xml for this variant, and\n2) Add data-sfx-@open:OGG_44100 to "
                       "addon_packages.\n\nSee ORVEX/docs/audio-formats-per-platform.txt for more info."),
              std::string::npos)
        << err;
}

TEST_F(Settings, ResolutionsAndPackages)
{
    // resolutions and packages are stored as written.
    ASSERT_TRUE(RunApplication({{"packages", "data-main"}}, Node("QNX", {{"resolutions", "1024x600,1280x720"}}))) << err;
    EXPECT_EQ(Text(ov_state.resolutions), "1024x600,1280x720");
    EXPECT_EQ(Text(ov_state.packages), "data-main");
    // The log must report 1024x600, which is both the first listed resolution and the display size
    // Run sets by default.
    EXPECT_NE(err.find("Selected resolution 1024x600\n"), std::string::npos) << err;
}

TEST_F(Settings, ProductValuesPreferTheVariant)
{
    // Lookup prefers the chosen QNX/LARGE node over plain QNX for "both". Keys only in the
    // application node still answer, and "id" answers the chosen variant's id. Unknown and null
    // keys answer null.
    ASSERT_TRUE(RunApplication({{"store_id", "app-store"}, {"both", "app"}},
                               Node("QNX", {{"both", "plain"}}) + Node("QNX/LARGE", {{"both", "variant"}})))
        << err;
    EXPECT_EQ(Text(OVI_GetProductValue("both")), "variant");
    EXPECT_EQ(Text(OVI_GetProductValue("store_id")), "app-store");
    EXPECT_EQ(Text(OVI_GetProductValue("id")), "QNX/LARGE");
    EXPECT_EQ(OVI_GetProductValue("nothing"), nullptr);
    EXPECT_EQ(OVI_GetProductValue(nullptr), nullptr);
}

namespace {
std::string g_variant_in_hook;
// Observes the state at the moment the hook runs: it records the chosen variant and turns the
// console on.
void RecordVariant()
{
    g_variant_in_hook = Text(ov_state.variant);
    ov_state.console = 1;
}
}  // namespace

TEST_F(Settings, HookRunsAfterTheSettingsAreRead)
{
    WriteFile("app/native/prog.xml", Prog(nullptr, nullptr, Node("QNX/LARGE", {})));
    OVI_SetProgramSettingsHook(RecordVariant);
    ASSERT_TRUE(PreInitCapturingStderr(&err)) << err;
    // The hook sees the variant already chosen, so it runs after the settings are read.
    EXPECT_EQ(g_variant_in_hook, "QNX/LARGE");
    EXPECT_EQ(ov_state.console, 1);
    // The hook's console switch must reach ov_con.enabled, so the console is set up from ov_state
    // after the hook returns.
    EXPECT_TRUE(ov_con.enabled);
}

TEST_F(Settings, ReaderNeedsAnApplicationRecord)
{
    // A fresh fixture has no application record, and the reader must refuse with 0 instead of
    // reading.
    ASSERT_EQ(ov_prog, nullptr);
    EXPECT_EQ(OVI_LoadProgramSettings(), 0);
}

TEST_F(Settings, ShippedProgXmlStartsTheEngine)
{
    std::string shipped = ReadFile(ORVEX_SOURCE_DIR "/content/prog.xml");
    ASSERT_FALSE(shipped.empty());
    for (unsigned char c : shipped)
        ASSERT_LT(c, 0x80) << "plain ASCII, which ISO-8859-1 reads the same";
    struct Case {
        int w, h;
        const char *variant;
    } cases[] = {{1024, 600, "QNX/LARGE"}, {480, 320, "QNX/LARGE"}};
    for (const Case &c : cases) {
        ASSERT_TRUE(Run(shipped, c.w, c.h)) << err;
        EXPECT_EQ(Text(ov_state.variant), c.variant);
        EXPECT_STREQ(record.id, "orvex.game");
        EXPECT_STREQ(record.title, "Orvex Game");
        EXPECT_STREQ(record.developer_name, "Talvik");
        EXPECT_STREQ(record.version, "1.0.0");
        // The UI is laid out for 1024 x 768; the tutorial box and the banners read it back.
        EXPECT_EQ(record.parms.reference_width, 1024);
        EXPECT_EQ(record.parms.reference_height, 768);
        EXPECT_EQ(Text(OVI_GetProductValue("reference_resolution")), "1024x768");
        EXPECT_EQ(Text(ov_state.features), "MOUSE_INTERFACE,ACHIEVEMENTS,LEADERBOARDS,ANALYST,ANALYST_LOCAL_STORE,NEWS");
        EXPECT_TRUE(OVI_ProductFeatureExists("LEADERBOARDS"));
        EXPECT_FALSE(OVI_ProductFeatureExists("TOUCH_SCREEN"));
        // The shipped file sets no locale. Logging and the console are on while developer mode is
        // off.
        EXPECT_EQ(OVI_GetProductValue("locale"), nullptr);
        EXPECT_EQ(ov_state.developer_mode, 0);
        EXPECT_EQ(ov_state.logging, 1);
        EXPECT_EQ(ov_state.verbose_level, 0);
        EXPECT_EQ(ov_state.console, 1);
        EXPECT_TRUE(ov_con.enabled);
        EXPECT_FALSE(OVI_ProgramSettingsFailed());
    }
}
