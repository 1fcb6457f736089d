// orvex-contentcheck run as the build runs it, on fixture program directories written
// here: a small tree that passes, then one fault at a time, each reported with its own
// message and exit status 1; the ignore list; and the built program directory, copied
// and broken in one file, reported for that file.
#include "tests/buildtools/contentcheck_fixture.h"
#include "tests/gfx/test_image_fixtures.h"
#include "tests/support/scratch_files.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using imgtest::ReadBytes;
using imgtest::RgbaPng;
using imgtest::WriteBytes;

namespace {

// Reads bytes back as a string, one char per byte, so file contents can be searched and appended
// to as text.
std::string Str(const std::vector<uint8_t> &b)
{
    return std::string(b.begin(), b.end());
}

// Turns text into the byte vector that WriteBytes takes, one byte per char, with no terminator
// added.
std::vector<uint8_t> Bytes(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// A 16-bit PCM WAV: 0.2 s of a 440 Hz sine peaking at -1 dBFS with 5 ms fades.
std::vector<uint8_t> Wav(int rate, int channels)
{
    // A fifth of the rate gives the 0.2 s length and a two-hundredth gives the 5 ms fade: at 22050
    // Hz that is 4410 frames with 110-frame fades.
    int frames = rate / 5, fade = rate / 200;
    std::vector<int16_t> s;
    for (int i = 0; i < frames; i++) {
        // The envelope rises from 0 over the first fade frames and falls back to 0 over the last,
        // and is 1 between them, so the first and last samples are silent.
        double env = std::min(1.0, std::min(i, frames - 1 - i) / (double)fade);
        // 29204 is about 0.891 of 32767, the 10^(-1/20) factor that puts the peak 1 dB below full
        // scale.
        int16_t v = (int16_t)lround(29204 * env * sin(2 * 3.14159265358979 * 440 * i / rate));
        // Each frame writes the same sample once per channel, so a stereo file carries two
        // identical interleaved channels.
        for (int c = 0; c < channels; c++)
            s.push_back(v);
    }
    // Data size is in bytes, two per sample: mono 22050 Hz gives 4410 samples and 8820 bytes, and
    // stereo 44100 Hz gives 17640 samples and 35280 bytes.
    uint32_t data = (uint32_t)s.size() * 2;
    std::vector<uint8_t> out;
    // Writes little-endian, low byte first, as the RIFF fields require.
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; k++)
            out.push_back((uint8_t)(v >> (8 * k)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back((uint8_t)v);
        out.push_back((uint8_t)(v >> 8));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after its own field: 4 bytes of "WAVE", 24 of the fmt chunk
    // and 8 of the data header make the 36.
    u32(36 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // A 16-byte fmt chunk follows, and format code 1 marks it as uncompressed PCM.
    u32(16);
    u16(1);
    u16((uint16_t)channels);
    u32((uint32_t)rate);
    // Byte rate is rate times channels times 2 bytes, and block align is the byte size of one
    // frame.
    u32((uint32_t)(rate * channels * 2));
    u16((uint16_t)(channels * 2));
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(data);
    // Each sample is stored as its two's-complement bit pattern through the unsigned cast.
    for (int16_t v : s)
        u16((uint16_t)v);
    return out;
}

const char kDecl[] = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n";

std::string Texts(const std::string &nodes)
{
    return std::string(kDecl) + "<root>\n\t<array id=\"tutorial\">\n" + nodes + "\t</array>\n</root>\n";
}

// The TACTICAL text escapes its inner quotes with a backslash, the form the unescaped-quote case
// breaks.
const char kTutorials[] =
    "\t\t<node id=\"MOVING\" text=\"Drag from a trooper.\" flags=\"\" />\n"
    "\t\t<node id=\"TACTICAL\" text=\"Plan in \\\"peace\\\".\" flags=\"TUTORIAL_PAUSES\" />\n";

const char kEffect[] =
    "-- fxs/spark.lua\nFXParm (\"num_parts\", 2);\nFXParm (\"bitmap\", \"fxs/spark.png\");\n"
    "FXParm (\"scale\", 0.5, 1);\nFXParm (\"sound\", \"sfx/click\");\nFXParm (\"death_func\", \"GroundDecal\");\n";

// Starts with UIEvents naming the events file that WriteTree writes; the no-UIEvents case strips
// exactly that first line.
const char kLayout[] =
    "UIEvents (\"ui/menu-events.lua\");\n\nCreateComp (\"Marker\", \"Panel\");\n"
    "SetProperty (\"position\", 0.5, 0.5);\n\nCreateComp (\"Button\", \"Play\");\n"
    "SetProperty (\"parent\", \"Panel\");\nSetProperty (\"position\", 0, 0.1);\n"
    "SetProperty (\"button.bm_icon\", \"terrain/obstacles/rock.png\");\nSetProperty (\"button.text\", \"Play\");\n";

// Defines both OnLoad and OnClick, the two functions the events-file cases remove one at a time.
const char kEvents[] = "function OnLoad ()\nend\n\nfunction OnClick (name)\nend\n";

std::string Outline(const std::vector<std::pair<int, int>> &points, bool close = true)
{
    std::string s = std::string(kDecl) +
                    "\n<root>\n\n <array id=\"info\">\n  <node id=\"bitmap\" value=\"terrain/obstacles/rock.png\" />\n"
                    " </array>\n\n <array id=\"edges\">\n";
    size_t n = points.size();
    for (size_t i = 0; i < n; i++) {
        // Each edge runs from one point to the next, and the modulo joins the last point back to
        // the first.
        std::pair<int, int> a = points[i], b = points[(i + 1) % n];
        // For an open outline, the last edge's end is moved 3 to the right. For kSquare that edge
        // goes from (-10, 10) to (-7, -10) instead of (-10, -10), the gap the open-outline message
        // reports.
        if (!close && i + 1 == n)
            b = {b.first + 3, b.second};
        // 128 bytes is ample for the fixed text plus four ints.
        char line[128];
        snprintf(line, sizeof line, "  <node p0x=\"%d\" p0y=\"%d\"  p1x=\"%d\" p1y=\"%d\" />\n", a.first, a.second,
                 b.first, b.second);
        s += line;
    }
    return s + " </array>\n\n</root>\n";
}

// Clockwise on screen (y down): right along the top, down the right side.
const std::vector<std::pair<int, int>> kSquare = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};

class ContentCheck : public cctest::ContentCheckFixture {
public:
    // Setup is left to ContentCheckFixture, which is given "test" and "native/".
    ContentCheck() : ContentCheckFixture("test", "native/") {}
    void SetUp() override
    {
        // The base setup runs first, because WriteTree writes under dir_.
        ContentCheckFixture::SetUp();
        WriteTree();
    }

    std::string Res(const std::string &rel) const { return dir_ + "/native/" + rel; }

    // A small program directory that passes, with one source file of "code".
    void WriteTree()
    {
        // These nine files (prog.xml, texts.xml, the effect and its PNG, the WAV, the layout and
        // its events, and the rock's PNG and outline) make the "9 files" of the passing summary.
        Put("prog.xml", std::string(kDecl) +
                            "<root>\n\t<array id=\"PARAMETERS\">\n\t\t<node id=\"APPLICATION\" program_id=\"t\" "
                            "reference_resolution=\"1024x768\" features=\"MOUSE_INTERFACE,NEWS\" />\n\t</array>\n"
                            "</root>\n");
        Put("texts.xml", Texts(kTutorials));
        Put("fxs/spark.lua", kEffect);
        PutBytes("fxs/spark.png", RgbaPng(16, 16, 1));
        // The sound lives under the WAV_22050_MONO package directory, and the effect and the code
        // name it as "sfx/click".
        PutBytes("data-sfx-WAV_22050_MONO/sfx/click.wav", Wav(22050, 1));
        Put("ui/menu.lua", kLayout);
        Put("ui/menu-events.lua", kEvents);
        PutBytes("terrain/obstacles/rock.png", RgbaPng(32, 32, 2));
        Put("terrain/obstacles/rock.xml", Outline(kSquare));
        ASSERT_TRUE(WriteBytes(dir_ + "/src/app/menu.cpp",
                               Bytes("// The menu.\nconst char *kClick =\n    \"sfx/click\";\n"
                                     "const char *kSaved = \"user://saved.xml\", *kFormat = \"level-%d.xml\";\n")));
    }

    // Runs the check on the fixture; its exit status, its output lines in out.
    int Run(std::vector<std::string> *out, const std::string &extra = "")
    {
        // The source root is the working directory, code is read from src, and extra options come
        // before the program directory.
        return ContentCheckFixture::Run("--source-root . --code src " + extra + " native", out);
    }
};

using cctest::Joined;

TEST_F(ContentCheck, FixtureTreePasses)
{
    std::vector<std::string> out;
    // A clean tree exits 0 and prints only the summary line.
    EXPECT_EQ(Run(&out), 0) << Joined(out);
    ASSERT_EQ(out.size(), 1u) << Joined(out);
    EXPECT_EQ(out[0], "content check: 0 problems in 9 files");
}

// One fault each: the check names it with its message and fails.
TEST_F(ContentCheck, EachFaultIsReportedWithItsMessage)
{
    // Each case gives a label, a change made to the passing tree, and the one report line that
    // change must produce.
    struct Case {
        const char *what;
        std::function<void(ContentCheck *)> fault;
        const char *line;
    };
    // The file's first burst comes without AddFX, so 199 AddFX calls make 200 bursts. Adding the
    // single burst of fxs/spark.lua gives 201 slots.
    const std::string many_slots = [] {
        std::string s = "-- 200 bursts\n";
        for (int i = 0; i < 199; i++)
            s += "AddFX ();\n";
        return s;
    }();
    const std::vector<Case> cases = {
        {"missing bitmap named by an effect", [](ContentCheck *t) { t->Remove("fxs/spark.png"); },
         "content: fxs/spark.lua: names 'fxs/spark.png', which is not in the program directory"},
        {"byte-order mark", [](ContentCheck *t) { t->Put("texts.xml", "\xEF\xBB\xBF" + Texts(kTutorials)); },
         "content: texts.xml: starts with a byte-order mark"},
        {"opening and closing node",
         [](ContentCheck *t) {
             t->Put("texts.xml", Texts(std::string(kTutorials) + "\t\t<node id=\"FIRING\" text=\"Fire.\" flags=\"\">"
                                                                   "</node>\n"));
         },
         "content: texts.xml: line 6: <node> with a closing tag reads as two nodes (write <node ... />)"},
        {"unescaped quote",
         [](ContentCheck *t) {
             // The inner quotes are not escaped, so the text value ends early.
             t->Put("texts.xml", Texts(std::string(kTutorials) + "\t\t<node id=\"FIRING\" text=\"Say \"fire now\" "
                                                                   "please\" flags=\"\" />\n"));
         },
         "content: texts.xml: line 6: unescaped double quote in the value of 'text' (write \\\")"},
        {"non-ASCII byte",
         [](ContentCheck *t) {
             // The UTF-8 é is two bytes, and the report names the first, 0xc3.
             t->Put("texts.xml", Texts(std::string(kTutorials) + "\t\t<node id=\"FIRING\" text=\"Caf\xC3\xA9\" "
                                                                   "flags=\"\" />\n"));
         },
         "content: texts.xml: line 6: byte 0xc3 is not printable ASCII"},
        {"duplicate id",
         [](ContentCheck *t) {
             // MOVING already appears in kTutorials, so the id repeats within the same array.
             t->Put("texts.xml", Texts(std::string(kTutorials) + "\t\t<node id=\"MOVING\" text=\"Again.\" flags=\"\" />\n"));
         },
         "content: texts.xml: duplicate id 'MOVING' in array 'tutorial'"},
        {"unknown burst key",
         [](ContentCheck *t) { t->Put("fxs/spark.lua", std::string(kEffect) + "FXParm (\"colour_r\", 1, 1);\n"); },
         "content: fxs/spark.lua: burst 1: unknown burst key 'colour_r'"},
        {"burst without bitmap",
         [](ContentCheck *t) { t->Put("fxs/spark.lua", std::string(kEffect) + "AddFX ();\nFXParm (\"num_parts\", 3);\n"); },
         "content: fxs/spark.lua: burst 2 emits 3 particles but has no bitmap (or text and font)"},
        {"201 slots", [&](ContentCheck *t) { t->Put("fxs/many.lua", many_slots); },
         "content: fxs/: the effects use 201 of the 256 effect slots (at most 200)"},
        {"Lua syntax error",
         [](ContentCheck *t) { t->Put("fxs/spark.lua", std::string(kEffect) + "FXParm (\"scale\" 1, 2);\n"); },
         "content: fxs/spark.lua: does not compile: line 7: ')' expected near '1'"},
        {"layout without UIEvents",
         [](ContentCheck *t) { t->Put("ui/menu.lua", std::string(kLayout).substr(strlen("UIEvents (\"ui/menu-events.lua\");\n"))); },
         "content: ui/menu.lua: does not start with UIEvents (\"ui/menu-events.lua\")"},
        {"layout setting alpha",
         [](ContentCheck *t) { t->Put("ui/menu.lua", std::string(kLayout) + "SetProperty (\"alpha\", 0.5);\n"); },
         "content: ui/menu.lua: component 'Play': \"alpha\" is not a property the UI script writer exports (set it in "
         "a template or in OnLoad)"},
        {"events file without OnClick", [](ContentCheck *t) { t->Put("ui/menu-events.lua", "function OnLoad ()\nend\n"); },
         "content: ui/menu-events.lua: defines no function OnClick (the framework calls it)"},
        {"events file without OnLoad", [](ContentCheck *t) { t->Put("ui/menu-events.lua", "function OnClick (name)\nend\n"); },
         "content: ui/menu-events.lua: defines no function OnLoad (the framework calls it)"},
        {"shop layout without ItemsStart",
         [](ContentCheck *t) {
             std::string layout = "UIEvents (\"ui/shop-events.lua\");\n";
             // Every component the shop screen addresses is present except ItemsStart, so that one
             // absence is the only report.
             const char *const comps[][2] = {
                 {"Button", "Buy"},      {"Textbox", "Name"},     {"Textbox", "Desc"},         {"Textbox", "Cost"},
                 {"Button", "OK"},       {"Textbox", "Money"},    {"Textbox", "TrooperCount"}, {"TouchField", "TF"},
                 {"Marker", "ClipUL"},   {"Marker", "ClipBR"},    {"Marker", "Bunker"},        {"Marker", "BunkerHPEnd"},
                 {"Marker", "BunkerRepair"}, {"Slider", "Health"}};
             for (const auto &c : comps)
                 layout += std::string("\nCreateComp (\"") + c[0] + "\", \"" + c[1] + "\");\n";
             // The Cheat button carries its DEVELOPER_MODE guard here, so it raises no report of
             // its own.
             layout += "\nCreateComp (\"Button\", \"Cheat\");\nSetProperty (\"required_features\", \"DEVELOPER_MODE\");\n";
             layout += "\nCreateComp (\"Marker\", \"BunkerHP\");\nSetProperty (\"custom_draw\", 1);\n";
             t->Put("ui/shop.lua", layout);
             t->Put("ui/shop-events.lua", kEvents);
         },
         "content: ui/shop.lua: has no component 'ItemsStart' (its screen addresses it)"},
        {"level editor whose Save is a text",
         [](ContentCheck *t) {
             std::string layout = "UIEvents (\"ui/level-editor-events.lua\");\n";
             // All the editor's components are present, but Save is made as a Textbox, which is
             // the single fault.
             const char *const comps[][2] = {{"NinePatch", "panel"}, {"Marker", "mode"},   {"Textbox", "Save"},
                                             {"Button", "Load"},     {"Button", "Switch"}, {"Button", "New"},
                                             {"Button", "Back"}};
             for (const auto &c : comps)
                 layout += std::string("\nCreateComp (\"") + c[0] + "\", \"" + c[1] + "\");\n";
             t->Put("ui/level-editor.lua", layout);
             t->Put("ui/level-editor-events.lua", kEvents);
         },
         "content: ui/level-editor.lua: component 'Save' is a Textbox, not a Button"},
        {"counter-clockwise outline",
         [](ContentCheck *t) {
             // The same square listed in the opposite order runs counter-clockwise on screen.
             t->Put("terrain/obstacles/rock.xml", Outline({{-10, -10}, {-10, 10}, {10, 10}, {10, -10}}));
         },
         "content: terrain/obstacles/rock.xml: is counter-clockwise on screen (outlines run clockwise)"},
        {"open outline", [](ContentCheck *t) { t->Put("terrain/obstacles/rock.xml", Outline(kSquare, false)); },
         "content: terrain/obstacles/rock.xml: is open: edge 4 ends at (-7, -10) but edge 1 starts at (-10, -10)"},
        {"4096-pixel image", [](ContentCheck *t) { t->PutBytes("fxs/spark.png", RgbaPng(4096, 1, 3)); },
         "content: fxs/spark.png: is 4096 x 1: no side may be 0 or above 2048"},
        {"stereo 44.1 kHz WAV",
         [](ContentCheck *t) { t->PutBytes("data-sfx-WAV_22050_MONO/sfx/click.wav", Wav(44100, 2)); },
         "content: data-sfx-WAV_22050_MONO/sfx/click.wav: is 44100 Hz, 2 channels, 16-bit: effects are 22050 Hz mono "
         "16-bit PCM"},
        {"missing code-named sound",
         [](ContentCheck *t) {
             // Both the sound file and the effect's sound line are removed, so only the reference
             // in the code is left to report.
             t->Remove("data-sfx-WAV_22050_MONO/sfx/click.wav");
             // The effect is cut just before its sound line, which also drops the death_func line
             // after it.
             t->Put("fxs/spark.lua", std::string(kEffect).substr(0, std::string(kEffect).find("FXParm (\"sound\"")));
         },
         "content: src/app/menu.cpp: line 3: names sound 'sfx/click', which is not in the sound package"},
        {"undecodable PNG", [](ContentCheck *t) { t->Put("fxs/spark.png", "\x89PNG\r\n\x1a\n not really a picture"); },
         "content: fxs/spark.png: does not decode as PNG"},
        {"tutorial without flags",
         [](ContentCheck *t) { t->Put("texts.xml", Texts(std::string(kTutorials) + "\t\t<node id=\"FIRING\" text=\"Fire.\" />\n")); },
         "content: texts.xml: tutorial 'FIRING' has no \"flags\" (it would keep the pause of the one before it)"},
        {"tip that needs an item the shop does not sell (tactical mode is a feature the campaign opens)",
         [](ContentCheck *t) {
             // The shop sells only HEAL, so HEAL and the TACTICAL_MODE feature are known and
             // REPAIR is the one unknown name.
             t->Put("shop.xml", std::string(kDecl) + "<root>\n\t<array id=\"Upgrades\">\n\t\t<node id=\"HEAL\" "
                                                    "name=\"Medic\" desc=\"Heals.\" price=\"300\" />\n\t</array>\n"
                                                    "</root>\n");
             t->Put("texts.xml", Texts(std::string(kTutorials) + "\t\t<node id=\"SHOPPING\" text=\"Shop.\" "
                                                                   "flags=\"\" needs=\"HEAL,TACTICAL_MODE,REPAIR\" />\n"));
         },
         "content: texts.xml: tutorial 'SHOPPING' needs unknown shop item or feature 'REPAIR'"},
        {"tip whose stand-in is no tip",
         [](ContentCheck *t) {
             // NOT_SHOPPING is no tip id in the file, so the instead reference dangles.
             t->Put("texts.xml", Texts(std::string(kTutorials) + "\t\t<node id=\"SHOPPING\" text=\"Shop.\" "
                                                                   "flags=\"\" instead=\"NOT_SHOPPING\" />\n"));
         },
         "content: texts.xml: tutorial 'SHOPPING' has unknown tip 'NOT_SHOPPING' instead"},
        {"tip that waits for a moment the game does not know (something to buy is one it knows)",
         [](ContentCheck *t) {
             // SOMETHING_TO_BUY is a known moment, so RICH alone is reported.
             t->Put("texts.xml", Texts(std::string(kTutorials) + "\t\t<node id=\"SHOPPING\" text=\"Shop.\" "
                                                                   "flags=\"\" shows_when=\"SOMETHING_TO_BUY,RICH\" />\n"));
         },
         "content: texts.xml: tutorial 'SHOPPING' shows when unknown moment 'RICH'"},
        {"blank after a comma in a token list",
         [](ContentCheck *t) {
             t->Put("texts.xml", Texts(std::string(kTutorials) + "\t\t<node id=\"FIRING\" text=\"Fire.\" "
                                                                   "flags=\"TUTORIAL_PAUSES, X\" />\n"));
         },
         "content: texts.xml: blank after a comma in \"flags\" of node 'FIRING' in array 'tutorial'"},
    };
    // The cases are handed to the fixture's shared driver.
    cctest::ExpectEachFault(this, cases, true);
}

TEST_F(ContentCheck, TwoHundredSlotsFit)
{
    std::string s;
    // 198 AddFX calls plus the implicit first burst give 199, and spark.lua's burst brings the
    // total to exactly 200, the limit.
    for (int i = 0; i < 198; i++)
        s += "AddFX ();\n";
    Put("fxs/many.lua", s);  // 199 slots + 1
    std::vector<std::string> out;
    EXPECT_EQ(Run(&out), 0) << Joined(out);
}

// Deliberate exceptions are names with reasons; a name without a reason is a problem.
TEST_F(ContentCheck, IgnoreListExcusesCodeNames)
{
    // The code names a PNG that is not in the tree. The summary still counts 9 files, so this
    // source file adds to the problems but not to the file count.
    ASSERT_TRUE(WriteBytes(dir_ + "/src/app/later.cpp", Bytes("const char *k = \"ui/gfx/later.png\";\n")));
    std::vector<std::string> out;
    EXPECT_EQ(Run(&out), 1);
    EXPECT_EQ(Joined(out), "content: src/app/later.cpp: line 1: names 'ui/gfx/later.png', which is not in the "
                           "program directory\ncontent check: 1 problems in 9 files\n");
    // A name followed by a reason excuses the reference, and lines starting with # are skipped.
    ASSERT_TRUE(WriteBytes(dir_ + "/ignore.txt", Bytes("# exceptions\nui/gfx/later.png  drawn by a later issue\n")));
    EXPECT_EQ(Run(&out, "--ignore ignore.txt"), 0) << Joined(out);
    // The same name with no reason is itself a problem, so the run fails again.
    ASSERT_TRUE(WriteBytes(dir_ + "/ignore.txt", Bytes("ui/gfx/later.png\n")));
    EXPECT_EQ(Run(&out, "--ignore ignore.txt"), 1);
    EXPECT_EQ(out[0], "content: check-ignore.txt: line 1: 'ui/gfx/later.png' has no reason");
}

// The built program directory, copied: breaking one file adds its problem and fails the
// check, whatever else the copy reports.
TEST_F(ContentCheck, BrokenCopyOfTheBuiltTreeFails)
{
    // The fixture tree is replaced by a copy of the built program directory, which WriteTree left
    // in place.
    ASSERT_EQ(testsupport::RemoveTree(dir_ + "/native"), "");
    ASSERT_EQ(testsupport::CopyTree(ORVEX_PROGRAM_DIR, dir_ + "/native"), "");
    std::vector<std::string> before, after;
    // The status of this first run is not checked, because the copy may report problems of its
    // own. Its lines are the baseline.
    Run(&before);
    std::string texts = Str(ReadBytes(Res("texts.xml")));
    // Confirms the copied texts.xml has its root element before the comment is appended.
    ASSERT_NE(texts.find("<root>"), std::string::npos);
    // A comment after the closing root adds one Latin-1 byte, 0xE9, which the declared encoding
    // allows but the check rejects as non-ASCII.
    Put("texts.xml", texts + "<!-- caf\xE9 -->\n");
    EXPECT_EQ(Run(&after), 1);
    std::set<std::string> old(before.begin(), before.end());
    std::vector<std::string> added;
    // The last line is the summary, whose problem count changes, so it is left out of the
    // comparison.
    for (size_t i = 0; i + 1 < after.size(); i++)
        if (!old.count(after[i]))
            added.push_back(after[i]);
    ASSERT_EQ(added.size(), 1u) << Joined(after);
    // "content: texts.xml: " is 20 characters, so the new line must begin with exactly that file
    // prefix.
    EXPECT_EQ(added[0].compare(0, 20, "content: texts.xml: "), 0) << added[0];
    EXPECT_NE(added[0].find("byte 0xe9 is not printable ASCII"), std::string::npos) << added[0];
}

// A shipped layout of a scripted screen needs its screen in the start-up script.
TEST_F(ContentCheck, StartUpScriptCreatesEveryShippedScriptedScreen)
{
    // The start-up script creates the Extras screen from its layout, so that layout counts as
    // used.
    Put("ui/autoexec.lua", "CreateScreen (\"Extras\", \"ui/extras.lua\");\n");
    std::string extras = "UIEvents (\"ui/extras-events.lua\");\n";
    for (const char *name : {"Options", "Profiles", "Credits", "Zedivevor", "Back"})
        extras += std::string("\nCreateComp (\"Button\", \"") + name + "\");\n";
    // The Developer button keeps its guard so the extras layout passes on its own.
    extras += "\nCreateComp (\"Button\", \"Developer\");\nSetProperty (\"required_features\", \"DEVELOPER_MODE\");\n";
    Put("ui/extras.lua", extras);
    Put("ui/extras-events.lua", kEvents);
    std::vector<std::string> out;
    EXPECT_EQ(Run(&out), 0) << Joined(out);
    // The tutorial's layout ships, but no screen is made from it.
    Put("ui/tutorial.lua", "UIEvents (\"ui/tutorial-events.lua\");\n\nCreateComp (\"Button\", \"Back\");\n\n"
                           "CreateComp (\"Button\", \"Next\");\n\nCreateComp (\"Button\", \"Prev\");\n");
    Put("ui/tutorial-events.lua", kEvents);
    EXPECT_EQ(Run(&out), 1);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "content: ui/autoexec.lua: creates no screen 'Tutorial' (layout 'ui/tutorial.lua')") << Joined(out);
    // Two lines means the missing screen plus the summary.
    EXPECT_EQ(out.size(), 2u) << Joined(out);
}

// The menus' layouts: the developer's button keeps its guard, the mission rows stay in
// "Missions". Each fault alone is reported on its layout.
TEST_F(ContentCheck, MenuLayoutsKeepTheirGuardAndRows)
{
    auto extras = [](bool guarded) {
        std::string l = "UIEvents (\"ui/extras-events.lua\");\n";
        for (const char *name : {"Options", "Profiles", "Credits", "Zedivevor", "Back"})
            l += std::string("\nCreateComp (\"Button\", \"") + name + "\");\n";
        l += "\nCreateComp (\"Button\", \"Developer\");\n";
        // Leaving out the guard is the extras fault.
        if (guarded)
            l += "SetProperty (\"required_features\", \"DEVELOPER_MODE\");\n";
        return l;
    };
    // Row stray_row gets no parent, and -1 matches no row, so play(-1) keeps all ten rows under
    // Missions.
    auto play = [](int stray_row) {
        std::string l = "UIEvents (\"ui/play-menu-events.lua\");\n";
        for (const char *name : {"Back", "Achievements", "Play", "Leaderboards", "CHAPTER1", "CHAPTER2", "CHAPTER3", "EXTRAS"})
            l += std::string("\nCreateComp (\"Button\", \"") + name + "\");\n";
        l += "\nCreateComp (\"Marker\", \"Missions\");\n";
        for (int i = 0; i < 10; i++) {
            l += "\nCreateComp (\"Button\", \"Row_" + std::to_string(i) + "\");\n";
            if (i != stray_row)
                l += "SetProperty (\"parent\", \"Missions\");\n";
            // Row i sits at position (0, i): Row_3 is at (0, 3).
            l += "SetProperty (\"position\", 0, " + std::to_string(i) + ");\n";
        }
        for (const char *name : {"ExtrasIntel", "MissionName", "MissionDesc", "MissionStars", "MissionBest", "StarTotal"})
            l += std::string("\nCreateComp (\"Textbox\", \"") + name + "\");\n";
        return l;
    };
    // Both screens are created in the start-up script, so neither layout is reported as unused.
    Put("ui/autoexec.lua", "CreateScreen (\"Extras\", \"ui/extras.lua\");\nCreateScreen (\"PlayMenu\", \"ui/play-menu.lua\");\n");
    Put("ui/extras.lua", extras(true));
    Put("ui/extras-events.lua", kEvents);
    Put("ui/play-menu.lua", play(-1));
    Put("ui/play-menu-events.lua", kEvents);
    std::vector<std::string> out;
    EXPECT_EQ(Run(&out), 0) << Joined(out);

    // Only the guard is dropped, so the run gives one problem line plus the summary.
    Put("ui/extras.lua", extras(false));
    EXPECT_EQ(Run(&out), 1);
    ASSERT_EQ(out.size(), 2u) << Joined(out);
    EXPECT_EQ(out[0], "content: ui/extras.lua: component 'Developer' lacks required_features \"DEVELOPER_MODE\"");
    // The guard is restored before the play-menu fault, so each run carries only one fault.
    Put("ui/extras.lua", extras(true));

    // Row_3 loses its parent and becomes the one row outside Missions.
    Put("ui/play-menu.lua", play(3));
    EXPECT_EQ(Run(&out), 1);
    ASSERT_EQ(out.size(), 2u) << Joined(out);
    EXPECT_EQ(out[0], "content: ui/play-menu.lua: component 'Row_3' is not a child of 'Missions'");
}

}  // namespace
