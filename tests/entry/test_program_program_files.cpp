// Files of the program directory that are there but cannot be read, through the built
// program: each said with what stands there or the true reason, "not found" only for
// what is missing. A prog.xml that cannot be read (a named pipe, a folder, a damaged
// document, a tag longer than the XML reader holds) ends the start as a missing program
// directory does: the message on standard error and, on a display, in a message box,
// exit status 1, and no player's folder made under the defaults' names. A named pipe at
// missions.xml is said with its kind.
#include "tests/entry/program_on_screen_fixture.h"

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
        // A run folder as laid out, afresh: the case before made the run folder's own
        // "program" folder, which the next case's file must not reach through.
        fs::remove_all(dir_ / "app/native");
        fs::remove_all(dir_ / "program");
        fs::create_directory_symlink(kProgramDir, dir_ / "app/native");
        fs::remove_all(dir_ / "data");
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

// A named pipe at missions.xml (read when a battle is entered, through the search paths):
// said with its kind, never "not found"; the test player, whose mission cannot be
// entered, says so and ends the run with status 1 instead of roaming the menus.
TEST_F(ProgramFiles, APipeAtMissionsXmlIsSaidWithItsKind)
{
    ASSERT_NO_FATAL_FAILURE(Put("pipe", "missions.xml"));
    const std::string said = "XML Array File 'missions.xml' cannot be read (it is a named pipe, not a file)!";
    const int status = RunScript(kUntilThePlayerStops,
                                 "--developer --features AUTO_TESTING_MODE --seed 1 --autoplay-mission "
                                 "CHAPTER1:MISSION1_1 --autoplay-stop 1 --autoplay-limit 900");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output() << Log(1);
    EXPECT_GE(Count(Log(1), said), 1u) << Log(1);
    EXPECT_EQ(Count(Log(1), "missions.xml' not found"), 0u) << Log(1);
    EXPECT_EQ(Count(Log(1), "AI player: mission 'CHAPTER1:MISSION1_1' could not be entered"), 1u) << Log(1);
    EXPECT_EQ(Count(Log(1), "Screen 'Achievements' shown."), 0u) << "the menus roamed\n" << Log(1);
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
        EXPECT_EQ(x_->Wait(10), 1) << Output();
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

}  // namespace
