// A res://prog.xml that is there but cannot be read (empty, cut short, garbage, a tag
// longer than the XML reader holds, something other than a file in its place, no
// permission) is not applied in part, nor played on the defaults: pre-initialisation
// fails with the message a run that cannot start gives ("Orvex cannot start: "), naming
// the file and the true reason, whatever the mode and the verbose level.
#include "tests/core/data/data_fixture.h"
#include "tests/support/xml_trailers.h"

#include "core/data/dataman.h"
#include "core/settings.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace datatest;

namespace {

const char kWhole[] =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n"
    "\t<array id=\"PARAMETERS\">\n"
    "\t\t<node id=\"APPLICATION\" program_id=\"my.game\" name=\"My Game\" developer=\"Studio\" version=\"2.0\" />\n"
    "\t\t<node id=\"DEVELOPER\" developer_mode=\"1\" console=\"1\" logging=\"0\" />\n"
    "\t</array>\n"
    "\t<array id=\"VARIANTS\">\n\t\t<node id=\"QNX\" renderer_implementation=\"ri_gles\" />\n\t</array>\n"
    "</root>\n";

struct Damage {
    const char *what;
    std::string text;
    const char *reason;  // the part of the line that says how it is damaged
};

const Damage kDamages[] = {
    {"empty", "", "it is empty"},
    {"only blanks", " \n\t\n", "it is empty"},
    {"cut inside a tag", std::string(kWhole).substr(0, 150), "it ends before '</array>'"},
    {"cut before the root closes", std::string(kWhole).substr(0, sizeof kWhole - 9), "it ends before '</root>'"},
    {"binary garbage", std::string("\x89\x01\x02garbage\xff\xfe", 12), "it does not begin with a tag"},
    {"garbage in brackets", "<<>> <x <y", "'</"},  // any complaint will do; the line is what counts
    {"stray end tag", "<root><array id=\"A\"></array></array></root>", "'</array>' closes no open element"},
    {"text before the root", "<?xml version=\"1.0\"?> words <root><array id=\"A\"></array></root>",
     "text stands outside the elements"},
    {"no array", "<root><node id=\"A\"/></root>", "it holds no array"},
    {"a second root", std::string(kWhole) + "<root><array id=\"B\"></array></root>\n",
     "it goes on after its root element is closed"},
    // Cut by the reader, the tag would be read as another fault further on ("'</array>'
    // closes no open element"): its length is said, with its line.
    {"a tag of 5,000 characters", std::string(kWhole).insert(std::string(kWhole).find("version=\"2.0\""),
                                                              "notes=\"" + std::string(4980, 'n') + "\" "),
     "the tag at line 4 is longer than the 4095 characters the XML reader holds"},
};

// The start of the message, with the file as a full path.
std::string Heading()
{
    return "Orvex cannot start: its program settings, " +
           (std::filesystem::current_path() / "app/native/prog.xml").string() + ", cannot be read: ";
}

// The modes the line must not depend on: plain, and developer mode with the console on
// at the quietest verbose level.
void QuietDeveloper()
{
    ov_state.developer_mode = 1;
    ov_state.console = 1;
    ov_state.verbose_level = 3;
}

class DamagedSettings : public ScratchDir {
protected:
    void TearDown() override
    {
        ov_dman.ReleaseAll();
        ScratchDir::TearDown();
    }

    // Pre-initialises afresh on what put() lays at app/native/prog.xml: whether it
    // succeeded, and what went to standard error.
    template <typename Put>
    bool RunOn(Put put, bool developer, std::string *err)
    {
        if (ov)
            ORVEX_Shutdown();
        ov = nullptr;
        ResetRecordAndDevice();
        if (developer) {
            record.parms.developer_mode = 1;
            OVI_SetProgramSettingsHook(QuietDeveloper);
        }
        std::error_code ignored;
        std::filesystem::remove_all("app/native/prog.xml", ignored);
        put("app/native/prog.xml");
        return PreInitCapturingStderr(err);
    }
    std::string Run(const std::string &prog, bool developer, bool *started = nullptr)
    {
        std::string err;
        const bool ok = RunOn([&](const char *at) { WriteFile(at, prog); }, developer, &err);
        if (started)
            *started = ok;
        return err;
    }
    // Nothing of the file was applied, not even the part before the damage, and the
    // message names the file and the reason.
    static void ExpectCannotStart(bool started, const std::string &err, const std::string &reason)
    {
        EXPECT_FALSE(started);
        EXPECT_TRUE(OVI_ProgramSettingsFailed());
        const std::string message = OVI_ProgramSettingsCannotStart();
        EXPECT_EQ(message.find(Heading()), 0u) << message;
        EXPECT_NE(message.find(reason, Heading().size()), std::string::npos) << message;
        EXPECT_EQ(message.substr(message.size() - 2), ".\n") << message;
        // Read before the log opens: left to main to say on standard error, once, not said
        // there yet.
        EXPECT_FALSE(OVI_CannotStartSaid());
        EXPECT_EQ(err.find(Heading()), std::string::npos) << err;
        EXPECT_EQ(err.find("defaults are used"), std::string::npos) << err;
        EXPECT_EQ(err.find("Cannot find prog.xml"), std::string::npos) << err;
        EXPECT_STREQ(record.id, "");
        EXPECT_EQ(ov_state.variant, nullptr);
    }
};

TEST_F(DamagedSettings, EachDamageEndsTheStartWithItsReasonInEveryMode)
{
    for (bool developer : {false, true}) {
        for (const Damage &d : kDamages) {
            SCOPED_TRACE(std::string(d.what) + (developer ? ", developer mode" : ", plain"));
            bool started = true;
            const std::string err = Run(d.text, developer, &started);
            ExpectCannotStart(started, err, d.reason);
        }
    }
}

// After its root a settings file holds only blanks, comments and processing
// instructions: the whole file followed by each trailer, so that the trailer is the
// file's only fault, ends the start with that reason or starts, trailer by trailer; the
// same trailers before a last comment.
TEST_F(DamagedSettings, NothingButBlanksCommentsAndInstructionsFollowTheRoot)
{
    std::vector<testsupport::XmlTrailer> trailers = testsupport::XmlTrailers();
    trailers.push_back({"<!DOCTYPE root>", false});  // a declaration this reader reads
    for (const testsupport::XmlTrailer &trailer : trailers) {
        for (const char *after : testsupport::XmlTrailerEndings()) {
            const std::string text = std::string(kWhole) + trailer.text + after;
            SCOPED_TRACE(text.substr(sizeof kWhole - 1));
            bool started = false;
            const std::string err = Run(text, false, &started);
            if (trailer.fine) {
                EXPECT_TRUE(started) << err;
                EXPECT_FALSE(OVI_ProgramSettingsFailed());
            } else {
                ExpectCannotStart(started, err, testsupport::kAfterRoot);
            }
        }
    }
}

// Every cut of a whole settings file ends the start: after each of its tags but the
// last, and at a spread of bytes.
TEST_F(DamagedSettings, EveryCutOfAWholeFileEndsTheStart)
{
    const std::string whole = kWhole;
    std::vector<size_t> cuts;
    for (size_t at = whole.find('>'); at < whole.rfind('>'); at = whole.find('>', at + 1))
        cuts.push_back(at + 1);
    for (size_t k = 1; k <= 8; k++)
        cuts.push_back(whole.rfind('>') * k / 9);
    for (size_t size : cuts) {
        SCOPED_TRACE("cut at byte " + std::to_string(size));
        bool started = true;
        const std::string err = Run(whole.substr(0, size), false, &started);
        ExpectCannotStart(started, err, "");
    }
}

// Something other than a file at prog.xml is said with its kind; a file that cannot be
// read with the system's reason; only nothing at all is "Cannot find prog.xml", and
// the defaults.
TEST_F(DamagedSettings, WhatStandsAtProgXmlIsSaidWithItsKind)
{
    const struct {
        const char *what;
        void (*put)(const char *at);
        const char *reason;  // null: nothing there
    } kCases[] = {
        {"a named pipe", [](const char *at) { ASSERT_EQ(mkfifo(at, 0644), 0); }, "it is a named pipe, not a file"},
        {"a folder", [](const char *at) { ASSERT_EQ(mkdir(at, 0755), 0); }, "it is a folder, not a file"},
        {"a link to a folder", [](const char *at) { ASSERT_EQ(symlink("/tmp", at), 0); }, "it is a folder, not a file"},
        {"a link to /dev/zero", [](const char *at) { ASSERT_EQ(symlink("/dev/zero", at), 0); },
         "it is a device, not a file"},
        {"a dangling link", [](const char *at) { ASSERT_EQ(symlink("gone.xml", at), 0); }, nullptr},
        {"nothing", [](const char *) {}, nullptr},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        std::string err;
        const bool started = RunOn(c.put, false, &err);
        if (c.reason) {
            ExpectCannotStart(started, err, c.reason);
            continue;
        }
        EXPECT_TRUE(started) << err;
        EXPECT_FALSE(OVI_ProgramSettingsFailed());
        EXPECT_STREQ(OVI_ProgramSettingsCannotStart(), "");
        EXPECT_NE(err.find("Cannot find prog.xml. It should be located in res://."), std::string::npos) << err;
    }
}

// A prog.xml the program may not read (mode 000, tried as a user who cannot read it).
TEST_F(DamagedSettings, AFileThatCannotBeReadIsSaidWithTheSystemsReason)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads a file of mode 000: this case needs a user who cannot read it";
    std::string err;
    const bool started = RunOn(
        [](const char *at) {
            WriteFile(at, kWhole);
            ASSERT_EQ(chmod(at, 0), 0);
        },
        false, &err);
    ExpectCannotStart(started, err, "Permission denied");
}

TEST_F(DamagedSettings, WholeFileIsReadWithoutTheLine)
{
    std::string err = Run(kWhole, false);
    EXPECT_STREQ(OVI_ProgramSettingsCannotStart(), "") << err;
    EXPECT_STREQ(record.id, "my.game");
    ASSERT_NE(ov_state.variant, nullptr);
    EXPECT_STREQ(ov_state.variant, "QNX");
    EXPECT_EQ(ov_state.developer_mode, 1);
}

// The whole file with its elements nested the given number deep (the root counted).
std::string NestedSettings(int depth)
{
    std::string text = kWhole;
    std::string inner;
    for (int i = 1; i < depth; i++)
        inner += "<e" + std::to_string(i) + ">";
    for (int i = depth - 1; i >= 1; i--)
        inner += "</e" + std::to_string(i) + ">";
    return text.insert(text.rfind("</root>"), inner + "\n");
}

// The nesting limit at its edge: 64 elements deep start, 65 end the start.
TEST_F(DamagedSettings, NestingIsHeldAtItsLimit)
{
    std::string err = Run(NestedSettings(64), false);
    EXPECT_STREQ(OVI_ProgramSettingsCannotStart(), "") << err;
    EXPECT_STREQ(record.id, "my.game");
    bool started = true;
    err = Run(NestedSettings(65), false, &started);
    ExpectCannotStart(started, err, "its elements are nested deeper than 64");
}

TEST_F(DamagedSettings, CommentsDeclarationAndNodeTextAreNoDamage)
{
    std::string prog = "<?xml version=\"1.0\"?>\n<!-- settings -->\n<root>\n<array id=\"PARAMETERS\">\n"
                       "<node id=\"APPLICATION\" program_id=\"with.text\">some text</node>\n</array>\n"
                       "<array id=\"VARIANTS\"><node id=\"QNX\"/></array>\n</root>\n";
    std::string err = Run(prog, false);
    EXPECT_STREQ(OVI_ProgramSettingsCannotStart(), "") << err;
    EXPECT_STREQ(record.id, "with.text");
}

}  // namespace
