// Files of the program directory that are there but cannot be read, through the built
// program: each said with what stands there or the true reason, "not found" only for
// what is missing. A prog.xml that cannot be read (a named pipe, a folder, a damaged
// document, a tag longer than the XML reader holds) ends the start as a missing program
// directory does: the message on standard error and, on a display, in a message box,
// exit status 1, and no player's folder made under the defaults' names; so do damaged
// campaign or shop data, and a shutdown signal ends the box with the program. No build
// variant for the device ends the run with status -1.
#include "tests/entry/program_on_screen_fixture.h"

#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

using namespace programrun;

namespace {

const char kShotsDir[] = ORVEX_SHOTS_DIR;
const char kCannotStart[] = "Orvex cannot start: ";

// What is put at a file of the program directory, and the words the message says it with.
struct Hostile {
    const char *what;
    const char *file;
    const char *said;
};

class ProgramFiles : public ProgramRunTest {
protected:
    // Puts the hostile thing of the case in place of the built file (the rest of the
    // program directory stays the built one).
    void Put(const std::string &what, const std::string &file)
    {
        const std::string shipped = ReadAll(fs::path(kProgramDir) / file);
        ASSERT_FALSE(shipped.empty()) << file;
        ReplaceProgramFile(file, shipped);
        const fs::path at = dir_ / "app/native" / file;
        ASSERT_FALSE(fs::equivalent(at, fs::path(kProgramDir) / file)) << "the built program directory itself";
        if (what == "pipe") {
            fs::remove(at);
            ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
        } else if (what == "folder") {
            fs::remove(at);
            fs::create_directories(at / "inside");
        } else if (what == "long tag") {
            // One attribute of 5,000 characters in the node of the program's identity.
            std::string text = shipped;
            const size_t node = text.find("<node id=\"APPLICATION\"");
            ASSERT_NE(node, std::string::npos);
            text.insert(node + 6, "notes=\"" + std::string(5000, 'n') + "\" ");
            std::ofstream(at, std::ios::trunc) << text;
        } else if (what == "cut short") {
            std::ofstream(at, std::ios::trunc) << shipped.substr(0, shipped.size() / 2);
        }
    }
    // A run folder as laid out, afresh: a case before may have made the run folder's own
    // "program" folder, which the next case's file must not reach through.
    void FreshRunFolder()
    {
        fs::remove_all(dir_ / "app/native");
        fs::remove_all(dir_ / "program");
        fs::create_directory_symlink(kProgramDir, dir_ / "app/native");
        fs::remove_all(dir_ / "data");
    }
    // The line of the shipped prog.xml the APPLICATION node starts on.
    static int ApplicationLine()
    {
        const std::string text = ReadAll(fs::path(kProgramDir) / "prog.xml");
        int line = 1;
        for (size_t i = 0; i < text.find("<node id=\"APPLICATION\""); i++)
            line += text[i] == '\n';
        return line;
    }
};

// Headless: the message once, naming the file and why; status 1 at once; no player's
// folder, no log.
TEST_F(ProgramFiles, AProgXmlThatCannotBeReadEndsTheStartWithItsReason)
{
    const std::string long_tag =
        "the tag at line " + std::to_string(ApplicationLine()) + " is longer than the 4095 characters the XML reader holds";
    const std::vector<Hostile> cases = {
        {"pipe", "prog.xml", "is a named pipe, not a file"},
        {"folder", "prog.xml", "is a folder, not a file"},
        {"long tag", "prog.xml", long_tag.c_str()},
        {"cut short", "prog.xml", "cannot be read: it ends before"},
    };
    for (const Hostile &c : cases) {
        SCOPED_TRACE(c.what);
        FreshRunFolder();
        ASSERT_NO_FATAL_FAILURE(Put(c.what, c.file));
        const int status = Run();
        const std::string out = Output();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << out;
        EXPECT_EQ(Count(out, kCannotStart), 1u) << out;
        const size_t at = out.find(kCannotStart);
        ASSERT_NE(at, std::string::npos) << out;
        const std::string message = out.substr(at, out.find('\n', at) - at);
        EXPECT_NE(message.find("/app/native/prog.xml"), std::string::npos) << message;
        EXPECT_NE(message.find(c.said), std::string::npos) << message;
        // Neither the defaults' guess nor a fault of the cut tag's taking.
        EXPECT_EQ(out.find("closes no open element"), std::string::npos) << out;
        EXPECT_EQ(out.find("Cannot find prog.xml"), std::string::npos) << out;
        EXPECT_EQ(out.find("pre-initialisation failed"), std::string::npos) << out;
        EXPECT_FALSE(fs::exists(dir_ / "data/Talvik")) << "a player's folder under the defaults' names";
        EXPECT_FALSE(fs::exists(dir_ / kUserDir / "logs")) << "a run that did not start has no log";
    }
}

// A prog.xml with no build variant for this device ends the run with status -1 (255 as
// the shell sees it), after saying so.
TEST_F(ProgramFiles, NoBuildVariantForTheDeviceEndsWithStatusMinusOne)
{
    std::string text = ReadAll(fs::path(kProgramDir) / "prog.xml");
    for (size_t at = text.find("id=\"QNX"); at != std::string::npos; at = text.find("id=\"QNX", at))
        text.replace(at + 4, 3, "WIN");
    ReplaceProgramFile("prog.xml", text);
    const int status = Run();
    const std::string out = Output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status << "\n" << out;
    EXPECT_EQ(Count(out, "No build variant found for current platform id 'QNX'."), 1u) << out;
}

// The campaign's and the shop's data that are there but do not read whole (cut short,
// elements left open, a named pipe) end the start in a plain run, before any of the
// player's files is read: the message names the file and why, the run's log says the
// damaged file too, and no profile is made.
TEST_F(ProgramFiles, DamagedCampaignOrShopDataEndsTheStart)
{
    const std::string shipped_missions = ReadAll(fs::path(kProgramDir) / "missions.xml");
    const std::string shipped_shop = ReadAll(fs::path(kProgramDir) / "shop.xml");
    std::string open_nodes = shipped_missions;
    std::string nodes;
    for (int i = 0; i < 300000; i++)
        nodes += "<node id=\"x\">";
    open_nodes.insert(open_nodes.find("<node"), nodes);
    const struct {
        const char *what;
        const char *file;
        std::string text;  // empty: a named pipe
        const char *said;
    } cases[] = {
        {"missions.xml cut at 3,000 bytes", "missions.xml", shipped_missions.substr(0, 3000),
         "its campaign data, DIR/missions.xml, cannot be read: it ends "},
        {"shop.xml cut at 5,000 bytes", "shop.xml", shipped_shop.substr(0, 5000),
         "its shop data, DIR/shop.xml, cannot be read: it ends "},
        {"300,000 nodes left open", "missions.xml", open_nodes,
         "its campaign data, DIR/missions.xml, cannot be read: its elements are nested deeper than 64."},
        {"a named pipe", "missions.xml", "",
         "its campaign data, DIR/missions.xml, cannot be read: it is a named pipe, not a file."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FreshRunFolder();
        if (c.text.empty()) {
            ASSERT_NO_FATAL_FAILURE(Put("pipe", c.file));
        } else {
            ReplaceProgramFile(c.file, c.text);
        }
        const int status = Run();
        const std::string out = Output();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << out;
        EXPECT_EQ(Count(out, kCannotStart), 1u) << out;
        std::string said = c.said;
        said.replace(said.find("DIR"), 3, (dir_ / "app/native").string());
        EXPECT_EQ(Count(out, said), 1u) << said << "\n" << out;
        EXPECT_EQ(Count(Log(1), std::string("XML Array File 'res://") + c.file + "'"), 1u) << Log(1);
        EXPECT_EQ(out.find("Core initialization failed"), std::string::npos) << out;
        EXPECT_FALSE(fs::exists(Player() / "profiles")) << "the player's files were reached";
    }
}

// On a display the message is a message box (kept as a picture); closing it ends the run
// with status 1.
class ProgramFilesOnScreen : public OnScreen<ProgramFiles> {
protected:
    // Starts the program on the display with what is put at prog.xml; the box is found,
    // kept as the picture, then closed from its title bar as a window manager asks.
    void SeeTheBox(const char *what, const char *picture)
    {
        ASSERT_NO_FATAL_FAILURE(Put(what, "prog.xml"));
        ASSERT_NO_FATAL_FAILURE(x_->Start(kProgram, dir_.string(), (dir_ / "run.out").string()));
        const Window box = x_->FindWindow("Orvex cannot start");
        ASSERT_NE(box, 0u) << Output();
        x_->Shot(std::string(kShotsDir) + "/program-files", picture);
        EXPECT_EQ(Count(Output(), kCannotStart), 1u) << Output();
        x_->CloseFromTitleBar(box);
        EXPECT_EQ(x_->Wait(testsupport::TestDeadline::WaitSeconds()), 1) << Output();
        EXPECT_FALSE(fs::exists(dir_ / "data/Talvik"));
    }
};

TEST_F(ProgramFilesOnScreen, APipeAtProgXmlIsSaidInAMessageBox)
{
    SeeTheBox("pipe", "prog-xml-pipe.png");
}

TEST_F(ProgramFilesOnScreen, ATagLongerThanTheReaderHoldsIsSaidInAMessageBox)
{
    SeeTheBox("long tag", "prog-xml-long-tag.png");
}

// A shutdown signal while the message box is up ends the box and the program (in a
// second or two on a quiet machine); the box, on the device's 1024 x 600 screen, fits it
// (kept as a picture).
TEST_F(ProgramFiles, AShutdownSignalEndsTheMessageBoxAndTheProgram)
{
    testsupport::ProgramOnXvfb x("1024x600x24");
    if (x.name().empty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs xvfb)";
    ASSERT_NE(x.display(), nullptr);
    const struct {
        const char *what;
        int signal_number;
    } cases[] = {{"folder", SIGTERM}, {"pipe", SIGINT}, {"folder", SIGHUP}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + strsignal(c.signal_number));
        FreshRunFolder();
        ASSERT_NO_FATAL_FAILURE(Put(c.what, "prog.xml"));
        x.Start(kProgram, dir_.string(), (dir_ / "run.out").string());
        const Window box = x.FindWindow("Orvex cannot start");
        ASSERT_NE(box, 0u) << Output();
        XWindowAttributes seen;
        ASSERT_TRUE(XGetWindowAttributes(x.display(), box, &seen));
        EXPECT_LE(seen.width, 1024) << "the box is wider than the screen";
        if (c.signal_number == SIGTERM)
            x.Shot(std::string(kShotsDir) + "/program-files", "prog-xml-folder-1024x600.png");
        x.Signal(c.signal_number);
        EXPECT_EQ(x.Wait(testsupport::TestDeadline::WaitSeconds()), 1) << Output();
        EXPECT_FALSE(x.Running()) << "still running at the test's limit after the signal";
        EXPECT_TRUE(testsupport::WaitUntilDone([&] { return !x.WindowExists(box); })) << "the box stays on screen";
        if (x.Running())
            x.Stop();
    }
}

}  // namespace
