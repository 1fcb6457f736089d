// The built program run headless as a child process, three times in one run folder whose
// program directory holds the built one: a developer run opens a developer screen from
// the console and saves an edit of the shipped main menu's layout in edit mode; a second
// developer run loads that edit from user://dev-edits/ (its own save, made without a
// move, is the edited layout again); a run without developer mode never searches there.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace fs = std::filesystem;

namespace {

const char kProgram[] = ORVEX_GAME;
const char kProgramDir[] = ORVEX_PROGRAM_DIR;
const char kContentDir[] = ORVEX_SOURCE_DIR "/content";
// The user directory of the shipped prog.xml.
const char kUserDir[] = "data/Talvik/Orvex_Game";

const char kDeveloperSettings[] =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"PARAMETERS\">\n"
    "<node id=\"DEVELOPER\" developer_mode=\"1\" logging=\"1\" logging_verbose_level=\"INFO\" console=\"1\" />\n"
    "</array>\n</root>\n";

// An await of the run's log for the text. The limits of a run's awaits are shares of the
// time the test has left, in proportion to their own (tests/support/program_run.h).
std::string Await(const std::string &log, const char *text, int ms = 10000)
{
    return "await " + std::to_string(ms) + " " + log + " " + text + "\n";
}

// Each script starts once the main menu is shown (Run waits for it in the run's log),
// each step once the one before it is logged: the developer screen "Timeline" pushed
// from the console and popped again; the edit mode's keys on the main menu: the first
// component after the backdrop (TAB twice), one step down, saved; edit mode off.
std::string EditScript(const std::string &log)
{
    return "key '\xc2\xa7' press\n"
           "text PushScreen (\"Timeline\", 0)\n"
           "key return press\n"
           "key '\xc2\xa7' press\n" +
           Await(log, "Screen 'Timeline' shown.") +
           "key '\xc2\xa7' press\n"
           "text PopScreen (\"Timeline\")\n"
           "key return press\n"
           "key '\xc2\xa7' press\n" +
           Await(log, "Removing 'Timeline' from Screen Stack") + "key lctrl down\nkey 'E' press\nkey lctrl up\n" +
           Await(log, "UI edit mode on.") + "key tab press\nkey tab press\nkey down press\nkey 'S' press\n" +
           Await(log, "Exporting UISet to ") + "key lctrl down\nkey 'E' press\nkey lctrl up\n" +
           Await(log, "UI edit mode off.") + "exit\n";
}
// The second developer run saves again without a move.
std::string SaveScript(const std::string &log)
{
    return "key lctrl down\nkey 'E' press\nkey lctrl up\n" + Await(log, "UI edit mode on.") + "key 'S' press\n" +
           Await(log, "Exporting UISet to ") + "key lctrl down\nkey 'E' press\nkey lctrl up\n" +
           Await(log, "UI edit mode off.") + "exit\n";
}
std::string PlainScript(const std::string &)
{
    return "wait 300\nexit\n";
}

std::string ReadAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The layout's statements: its lines without comments and blank lines.
std::string Statements(const std::string &text)
{
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.compare(0, 2, "--") != 0)
            out += line + "\n";
    return out;
}

// The layout's position lines.
std::multiset<std::string> PositionLines(const std::string &statements)
{
    std::istringstream in(statements);
    std::multiset<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("SetProperty (\"position\", ", 0) == 0)
            out.insert(line);
    return out;
}

class DevEditsRestart : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvex-devedits-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The program directory: the built one's entries, plus the developer settings
        // while developer runs are wanted.
        // app/native links to it, as in a run folder the scripts lay out.
        fs::path native = dir_ / "program";
        fs::create_directories(native);
        for (const fs::directory_entry &e : fs::directory_iterator(kProgramDir))
            fs::create_symlink(e.path(), native / e.path().filename());
        fs::create_directories(dir_ / "app");
        fs::create_directory_symlink(native, dir_ / "app/native");
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    void Developer(bool on)
    {
        fs::path settings = dir_ / "app/native/developer.xml";
        if (on)
            std::ofstream(settings) << kDeveloperSettings;
        else
            fs::remove(settings);
    }
    // Run number `run` of the user folder (its log is orvex-<run>.log), with the script
    // after the main menu is shown, however long a loaded machine takes to show it (within
    // the test's own time).
    int Run(int run, std::string (*script)(const std::string &log))
    {
        char log[64];
        snprintf(log, sizeof log, "%s/logs/orvex-%04d.log", kUserDir, run);
        std::ofstream(dir_ / "events.txt") << Await(log, "Screen 'MainMenu' shown.", 60000) << script(log);
        return testsupport::RunHeadless(deadline_, kProgram, dir_.string(), "events.txt", "", "run.out");
    }
    std::string Log(int run)
    {
        char name[32];
        snprintf(name, sizeof name, "orvex-%04d.log", run);
        return ReadAll(dir_ / kUserDir / "logs" / name);
    }
    std::string Output() { return ReadAll(dir_ / "run.out"); }
    fs::path Edit(const char *name) { return dir_ / kUserDir / "dev-edits" / name; }
    fs::path dir_;
    testsupport::TestDeadline deadline_;
};

TEST_F(DevEditsRestart, ADeveloperRunLoadsTheSavedEditAndAPlainRunDoesNot)
{
    Developer(true);
    ASSERT_EQ(Run(1, EditScript), 0) << Output();
    EXPECT_EQ(Output().find("script: await gave up"), std::string::npos) << Output();
    std::string first = Log(1);
    EXPECT_NE(first.find("Entered 'PushScreen (\"Timeline\", 0)'"), std::string::npos) << first;
    EXPECT_NE(first.find("PushScreen: 'Timeline'"), std::string::npos) << first;
    EXPECT_NE(first.find("Exporting UISet to 'user://dev-edits/ui/main-menu.lua'"), std::string::npos) << first;
    for (const char *bad : {"Unable to call", "Unknown Property", "Missing parent", "Unable to save"})
        EXPECT_EQ(first.find(bad), std::string::npos) << bad;

    // The saved layout: the shipped one with one position moved down.
    std::string shipped = Statements(ReadAll(std::string(kContentDir) + "/ui/main-menu.lua"));
    std::string edited = Statements(ReadAll(Edit("ui/main-menu.lua")));
    ASSERT_FALSE(edited.empty());
    EXPECT_NE(edited, shipped);
    // One position differs (the script's own runtime changes, such as a hidden button,
    // may be saved too; they change nothing its OnEnter does not set again).
    std::multiset<std::string> before = PositionLines(shipped), after = PositionLines(edited);
    ASSERT_EQ(before.size(), after.size());
    std::vector<std::string> gone, added;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    EXPECT_EQ(gone.size(), 1u) << edited;
    EXPECT_EQ(added.size(), 1u) << edited;

    // A second developer start in the same user folder loads the edit.
    ASSERT_EQ(Run(2, SaveScript), 0) << Output();
    EXPECT_EQ(Output().find("script: await gave up"), std::string::npos) << Output();
    std::string second = Log(2);
    EXPECT_NE(second.find("user://dev-edits/"), std::string::npos) << "the edits are searched";
    EXPECT_EQ(Statements(ReadAll(Edit("ui/main-menu.lua"))), edited) << "saved again unmoved: the edited layout";
    EXPECT_EQ(Statements(ReadAll(Edit("ui/main-menu.lua.bak"))), edited);

    // A start without developer mode never searches the edits.
    Developer(false);
    ASSERT_EQ(Run(3, PlainScript), 0) << Output();
    std::string third = Log(3);
    EXPECT_NE(third.find("PushScreen: 'MainMenu'"), std::string::npos) << third;
    EXPECT_EQ(third.find("dev-edits"), std::string::npos) << third;
}

// A developer start over a damaged edit (the shipped main menu's layout cut short in the
// middle of a call, as a kill in the middle of a hand copy leaves it) says which file
// and why, keeps it aside as ".bad" and shows the shipped main menu.
TEST_F(DevEditsRestart, ADamagedEditIsNamedAndTheShippedFileIsUsed)
{
    Developer(true);
    std::string shipped = ReadAll(std::string(kContentDir) + "/ui/main-menu.lua");
    size_t cut = shipped.find("CreateComp (");
    ASSERT_NE(cut, std::string::npos);
    std::string damaged = shipped.substr(0, cut + 14);
    fs::create_directories(Edit("ui"));
    std::ofstream(Edit("ui/main-menu.lua"), std::ios::binary) << damaged;
    ASSERT_EQ(Run(1, PlainScript), 0) << Output();
    std::string log = Log(1);
    size_t said = log.find("Developer edit 'user://dev-edits/ui/main-menu.lua' does not compile (ui/main-menu.lua:");
    ASSERT_NE(said, std::string::npos) << log;
    EXPECT_NE(log.find("): kept aside as 'user://dev-edits/ui/main-menu.lua.bad', the shipped file is used instead.",
                       said),
              std::string::npos);
    size_t menu = log.find("PushScreen: 'MainMenu'");
    ASSERT_NE(menu, std::string::npos) << log;
    EXPECT_LT(said, menu);
    EXPECT_EQ(log.find("error compiling 'ui/main-menu.lua'"), std::string::npos) << log;
    EXPECT_EQ(ReadAll(Edit("ui/main-menu.lua.bad")), damaged);
    EXPECT_FALSE(fs::exists(Edit("ui/main-menu.lua")));
}

}  // namespace
