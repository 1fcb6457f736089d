// Files of the program directory that are there but cannot be read, through the built
// program: each said with what stands there or the true reason, "not found" only for
// what is missing. A prog.xml that cannot be read (a named pipe, a folder, a damaged
// document, a tag longer than the XML reader holds) ends the start as a missing program
// directory does: the message on standard error and, on a display, in a message box,
// exit status 1, and no player's folder made under the defaults' names; so do damaged,
// empty or missing data files the game needs, and a shutdown signal ends the box with the
// program. No build variant for the device ends the run with status -1. A mission whose
// level file cannot be read is not entered, and the player is told. So are scripts,
// pictures and fonts the start needs, and a mission's outlines and pictures.
#include "tests/entry/program_on_screen_fixture.h"

#include <signal.h>
#include <string.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace programrun;

namespace {

const char kShotsDir[] = ORVEX_SHOTS_DIR;
const char kCannotStart[] = "Orvex cannot start: ";

// The number (from 1) of the line of the built list of sizes that names the file; "0" when none does.
std::string ListLine(const std::string &name)
{
    std::istringstream lines(ReadAll(fs::path(kProgramDir) / "file-sizes.txt"));
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        number++;
        const size_t space = line.find(' ');
        if (space != std::string::npos && line.substr(space + 1) == name)
            return std::to_string(number);
    }
    return "0";
}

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
    // Runs the program, whose start must end: status 1, the message once on standard
    // error, saying said once (its "DIR" the run's program directory), and the message in
    // the log as written, once, unless the run has none; the output is given back.
    std::string RunToTheEndOfTheStart(std::string said, const std::string &args = "", bool logged = true)
    {
        const int status = Run(args);
        const std::string out = Output();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << out;
        EXPECT_EQ(Count(out, kCannotStart), 1u) << out;
        said.replace(said.find("DIR"), 3, (dir_ / "app/native").string());
        EXPECT_EQ(Count(out, said), 1u) << said << "\n" << out;
        if (logged)
            EXPECT_EQ(Count(Log(1), kCannotStart + said), 1u) << said << "\n" << Log(1);
        else
            EXPECT_FALSE(fs::exists(dir_ / LogName(1))) << "a log in spite of the file in its folder's place";
        // The one fault is one error, counted as the log closes (there, or on standard
        // error with every other line when there is no log), whoever said it first.
        const char kCounted[] = "ORVEX log: 1 errors, ";
        EXPECT_EQ(Count(logged ? Log(1) : out, kCounted), 1u) << Log(1) << out;
        return out;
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
// elements left open, a named pipe) end the start in a plain run and a developer's, before
// any of the player's files is read: the message names the file and why, the run's log
// says the damaged file too, the one fault counted as one error, and no profile is made.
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
    for (const auto &c : cases)
        for (const char *args : {"", "--developer"}) {
            SCOPED_TRACE(std::string(c.what) + " " + args);
            FreshRunFolder();
            if (c.text.empty()) {
                ASSERT_NO_FATAL_FAILURE(Put("pipe", c.file));
            } else {
                ReplaceProgramFile(c.file, c.text);
            }
            const std::string out = RunToTheEndOfTheStart(c.said, args);
            EXPECT_EQ(Count(Log(1), std::string("XML Array File 'res://") + c.file + "'"), 1u) << Log(1);
            EXPECT_EQ(out.find("Core initialization failed"), std::string::npos) << out;
            EXPECT_FALSE(fs::exists(Player() / "profiles")) << "the player's files were reached";
        }
}

// A needed data file that is empty, blanks only, only its declaration, an empty root,
// missing, or cut right after a closing tag with its root still open ends the start too,
// with its reason; nothing of the player's is made.
TEST_F(ProgramFiles, AnEmptyMissingOrUnclosedDataFileEndsTheStart)
{
    // The shipped text up to the end of its last array, the root left open.
    const auto root_open = [](const char *file) {
        const std::string text = ReadAll(fs::path(kProgramDir) / file);
        const size_t end = text.rfind("</array>");
        return end == std::string::npos ? std::string() : text.substr(0, end + strlen("</array>"));
    };
    const struct {
        const char *file;
        std::string text;  // "-": missing
        const char *said;
    } cases[] = {
        {"missions.xml", root_open("missions.xml"), "cannot be read: it ends with 1 element not closed."},
        {"texts.xml", root_open("texts.xml"), "cannot be read: it ends with 1 element not closed."},
        {"shop.xml", "", "cannot be read: it holds no element."},
        {"ranks.xml", " \n\t\n", "cannot be read: it holds no element."},
        {"timeline.xml", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n", "cannot be read: it holds no element."},
        {"entities.xml", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root/>\n", "cannot be read: it holds no array."},
        {"weapons.xml", "-", "cannot be read: it is not there."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_FALSE(c.text.empty() && std::string(c.file) != "shop.xml") << "no array in the shipped file";
        FreshRunFolder();
        ReplaceProgramFile(c.file, c.text == "-" ? std::string() : c.text);
        if (c.text == "-")
            fs::remove(dir_ / "app/native" / c.file);
        const int status = Run();
        const std::string out = Output();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << out;
        EXPECT_EQ(Count(out, kCannotStart), 1u) << out;
        const std::string said = (dir_ / "app/native" / c.file).string() + ", " + c.said;
        EXPECT_EQ(Count(out, said), 1u) << said << "\n" << out;
        EXPECT_FALSE(fs::exists(Player() / "profiles")) << "the player's files were reached";
    }
}

// How a run says what it says: its log written, and its lines echoed on standard error
// (developer mode) or not; or no log to be had (a file in the log folder's place), its
// lines said on standard error instead.
enum class Saying { kPlain, kDeveloper, kNoLog };

// A script cut at the end of a statement (it still compiles), a picture cut in half, a
// missing font, a font whose glyph table ends short of its file and a sound cut short,
// each a file the menus need: the start ends, the message names the file, what it is and
// why, and nothing of the player's is made. The message is in the log as written, once,
// counted by its closing count as the start's one error, and on standard error once, in
// every way a run says things (no second copy where log lines are echoed there; there
// alone when the log cannot be had).
TEST_F(ProgramFiles, ACutScriptPictureOrMissingFontEndsTheStart)
{
    const std::string script = ReadAll(fs::path(kProgramDir) / "ui/main-menu.lua");
    const std::string picture = ReadAll(fs::path(kProgramDir) / "game-ui/bunker-force-field.png");
    ASSERT_GT(script.size(), 100u);
    // The large font's glyph count one more (its size unchanged): read short, it would
    // draw the menu's buttons blank.
    std::string font = ReadAll(fs::path(kProgramDir) / "fonts/large.mft");
    const size_t count_at = font.find('\0', 12) + 1 + 12;
    ASSERT_EQ(font.substr(count_at, 4), std::string("\0\1\0\0", 4));
    font[count_at] = 1;
    const std::string sound = ReadAll(fs::path(kProgramDir) / "data-sfx-WAV_22050_MONO/sfx/artillery_blast.wav");
    ASSERT_GT(sound.size(), 30000u);
    const size_t statement_end = script.rfind('\n', script.size() / 2) + 1;
    const struct {
        const char *file;
        std::string text;  // "-": missing
        std::string said;
        bool by_its_reader;  // judged by its reader, its line of the list of sizes there or not
    } cases[] = {
        {"ui/main-menu.lua", script.substr(0, statement_end),
         "its script, DIR/ui/main-menu.lua, cannot be read: it is " + std::to_string(statement_end) +
             " bytes long, not the " + std::to_string(script.size()) +
             " bytes the program directory's list of sizes, res://file-sizes.txt, gives; if it was replaced on "
             "purpose, change line " + ListLine("ui/main-menu.lua") + " of the list to '" + std::to_string(statement_end) +
             " ui/main-menu.lua' (or take that line out).",
         false},
        {"game-ui/bunker-force-field.png", picture.substr(0, picture.size() / 2),
         "its picture, DIR/game-ui/bunker-force-field.png, cannot be read: its PNG chunk '", true},
        {"fonts/medium.mft", "-", "its font, DIR/fonts/medium.mft, cannot be read: it is not there.", false},
        {"fonts/large.mft", font,
         "its font, DIR/fonts/large.mft, cannot be read: its glyph table ends at byte 7489 "
         "but the file goes on to byte " + std::to_string(font.size()),
         true},
        {"data-sfx-WAV_22050_MONO/sfx/artillery_blast.wav", sound.substr(0, 30000),
         "its sound, DIR/data-sfx-WAV_22050_MONO/sfx/artillery_blast.wav, cannot be read: Sample file size doesn't "
         "match header (",
         true},
    };
    // Each damaged file with its line of the list at the shipped size (cut, not replaced
    // by a modder), in every way of saying, and those its reader judges again with their
    // line taken out: the start gives the verdict their load would.
    const char *const kSayingNames[] = {"plain", "developer mode", "no log"};
    for (const bool listed : {true, false})
        for (const auto &c : cases)
            for (const Saying saying : {Saying::kPlain, Saying::kDeveloper, Saying::kNoLog}) {
                if (!listed && (!c.by_its_reader || saying != Saying::kPlain))
                    continue;
                SCOPED_TRACE(std::string(c.file) + (listed ? ", listed, " : ", its line taken out, ") +
                             kSayingNames[(int)saying]);
                FreshRunFolder();
                ReplaceProgramFile(c.file, c.text == "-" ? std::string() : c.text);
                if (listed)
                    ListProgramFileSize(c.file, ReadAll(fs::path(kProgramDir) / c.file).size());
                else
                    UnlistProgramFile(c.file);
                if (c.text == "-")
                    fs::remove(dir_ / "app/native" / c.file);
                if (saying == Saying::kNoLog) {
                    fs::create_directories(Player());
                    std::ofstream(Player() / "logs") << "in the log folder's place";
                }
                RunToTheEndOfTheStart(c.said, saying == Saying::kDeveloper ? "--developer" : "",
                                      saying != Saying::kNoLog);
                EXPECT_FALSE(fs::exists(Player() / "profiles")) << "the player's files were reached";
            }
}

// A script of another size that a modder has put in, its line of the list of sizes
// changed with it, is used: the start goes on to the main menu.
TEST_F(ProgramFiles, AReplacedScriptListedWithItsSizeIsUsed)
{
    const std::string script = ReadAll(fs::path(kProgramDir) / "ui/main-menu.lua");
    ReplaceProgramFile("ui/main-menu.lua", script + "\n-- " + std::string(100, 'm') + "\n");
    EXPECT_EQ(RunScript(Await(LogName(1), "Screen 'MainMenu' shown.", 20000) + "exit\n"), 0) << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();
    EXPECT_EQ(Count(Output(), kCannotStart), 0u) << Output();
}

// A picture with bytes after its PNG end chunk (a line an editor added) is the picture
// every decoder draws: the start goes on to the main menu, and nothing is warned of it.
TEST_F(ProgramFiles, APictureWithBytesAfterItsEndIsUsed)
{
    const std::string picture = ReadAll(fs::path(kProgramDir) / "achievements/general.png");
    ASSERT_FALSE(picture.empty());
    ReplaceProgramFile("achievements/general.png", picture + "\n");
    EXPECT_EQ(RunScript(Await(LogName(1), "Screen 'MainMenu' shown.", 20000) + "exit\n"), 0) << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();
    EXPECT_EQ(Count(Output(), kCannotStart), 0u) << Output();
    EXPECT_EQ(Count(Output(), "general.png"), 0u) << Output();
}

// A player to whom the third mission of the first chapter is open (the two before won),
// with the first chapter's tips seen.
const char kThirdOpen[] = "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Player\" />\n\t</array>\n"
                          "\t<array id=\"missions\">\n"
                          "\t\t<node id=\"MISSION1_1\" rating=\"3\" times_played=\"1\" />\n"
                          "\t\t<node id=\"MISSION1_2\" rating=\"3\" times_played=\"1\" />\n"
                          "\t\t<node id=\"MISSION1_3\" tag=\"1\" />\n\t</array>\n";

// A mission whose level file is empty, an empty root, cut before its root closes or
// missing, whose level holds no waves, or whose obstacle outline or ground picture is
// cut, in the built program: choosing it and tapping Play does not enter it; the player
// is told why in the message popup (a file the game could not read said as such, a level
// without a battle said to hold none), no battle is shown and the profile records
// nothing of the mission.
TEST_F(ProgramFiles, AMissionWhoseLevelFileCannotBeReadIsNotEntered)
{
    const std::string outline = ReadAll(fs::path(kProgramDir) / "terrain/obstacles/rock-d.xml");
    ASSERT_NE(outline.rfind("</array>"), std::string::npos);
    const std::string ground = ReadAll(fs::path(kProgramDir) / "terrain/bg/desert-c.png");
    struct Case {
        std::string what;
        const char *file;
        std::string text;  // "-": missing
        std::string said;  // the fault, after the file's name
        const char *named = "its file";  // what the log calls the file
    };
    std::vector<Case> cases;
    for (const RefusedLevel &l : RefusedLevels(ReadAll(fs::path(kProgramDir) / "missions/1_3.xml")))
        cases.push_back({std::string("the level file ") + l.what, "missions/1_3.xml", l.text, l.said, l.named});
    cases.push_back({"an outline cut after its edges", "terrain/obstacles/rock-d.xml",
                     outline.substr(0, outline.rfind("</array>") + strlen("</array>")),
                     "cannot be read: it ends with 1 element not closed"});
    cases.push_back({"the ground cut before its end chunk", "terrain/bg/desert-c.png",
                     ground.substr(0, ground.size() - 12), "cannot be read: its PNG data ends before its end chunk"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FreshRunFolder();
        fs::remove_all(Player());
        WriteOnlyPlayer(kThirdOpen + FirstChapterTipsSeen());
        ReplaceProgramFile(c.file, c.text == "-" ? std::string() : c.text);
        if (c.text == "-")
            fs::remove(dir_ / "app/native" / c.file);
        const std::string log = LogName(1);
        const std::string script =
            TapOn(log, "MainMenu", "512 342") + Await(log, "Screen 'PlayMenu' shown.", 20000) + Tap("240 250") +
            Await(log, "PlayMenu: tab 'CHAPTER1', mission 'MISSION1_3' chosen.", 10000) + Tap("783 537") +
            Await(log, "Screen 'PopupOk' shown.", 20000) + "exit\n";
        EXPECT_EQ(RunScript(script), 0) << Output();
        EXPECT_TRUE(AllAwaitsSeen()) << Output();
        const std::string said =
            std::string("Telling the player: This mission cannot be played: ") + c.file + " " + c.said + ".";
        EXPECT_EQ(Count(Log(1), said), 1u) << Log(1);
        EXPECT_EQ(Count(Log(1), "Mission 'CHAPTER1:MISSION1_3' is not entered: " + std::string(c.named) + " '" +
                                    c.file + "' " + c.said + "."),
                  1u)
            << Log(1);
        EXPECT_EQ(Log(1).find("Screen 'Game' shown."), std::string::npos) << "the battle was entered";
        const std::string after = ReadAll(Player() / "profiles/1.xml");
        const size_t node = after.find("\"MISSION1_3\"");
        ASSERT_NE(node, std::string::npos) << after;
        const std::string third = after.substr(node, after.find('\n', node) - node);
        EXPECT_EQ(third.find("rating"), std::string::npos) << "the mission's rating was recorded: " << third;
        EXPECT_EQ(third.find("times_played"), std::string::npos) << third;
        EXPECT_EQ(after.find("\"MISSION1_4\""), std::string::npos) << "the next mission was opened";
    }
}

// On a display the message is a message box (kept as a picture); closing it ends the run
// with status 1: for prog.xml and for a script the menus need.
class ProgramFilesOnScreen : public OnScreen<ProgramFiles> {
protected:
    // Starts the program on the display with what is put at prog.xml; the box is found,
    // kept as the picture, then closed from its title bar as a window manager asks.
    void SeeTheBox(const char *what, const char *picture, const char *file = "prog.xml")
    {
        ASSERT_NO_FATAL_FAILURE(Put(what, file));
        ASSERT_NO_FATAL_FAILURE(x_->Start(kProgram, dir_.string(), (dir_ / "run.out").string()));
        const Window box = x_->FindWindow("Orvex cannot start");
        ASSERT_NE(box, 0u) << Output();
        x_->Shot(std::string(kShotsDir) + "/program-files", picture);
        EXPECT_EQ(Count(Output(), kCannotStart), 1u) << Output();
        x_->CloseFromTitleBar(box);
        EXPECT_EQ(x_->Wait(testsupport::TestDeadline::WaitSeconds()), 1) << Output();
        // Without its settings the program makes no player's folder; with them, the start
        // ends before any of the player's files.
        if (strcmp(file, "prog.xml") == 0)
            EXPECT_FALSE(fs::exists(dir_ / "data/Talvik"));
        else
            EXPECT_FALSE(fs::exists(Player() / "profiles")) << "the player's files were reached";
    }
};

TEST_F(ProgramFilesOnScreen, APipeAtProgXmlIsSaidInAMessageBox)
{
    SeeTheBox("pipe", "prog-xml-pipe.png");
}

TEST_F(ProgramFilesOnScreen, AScriptCutInHalfIsSaidInAMessageBox)
{
    SeeTheBox("cut short", "main-menu-script-cut.png", "ui/main-menu.lua");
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
