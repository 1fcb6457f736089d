// A screen's script failing in a developer run, the shipped file or the developer's edit of
// it (user://dev-edits/), each way it fails, in the built program run headless and tapped
// as a player taps: every notice names the file that failed and a fix that is true for it
// (the game's files for a shipped script, the edit for an edit); an edit that does not
// compile is kept aside and the shipped script used, said once; one failure of one file is
// one error line of the log, however many screens share the file.
#include "tests/entry/program_run_fixture.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

namespace {

using namespace programrun;

const char kShippedFix[] = "Restore the game's files, or put back the shipped script.";
const char kEditFix[] = "Mend the developer edit, or remove it to use the shipped script.";
const char kEdit[] = "user://dev-edits/";

enum class Fault { Compile, Run };
enum class Where { Shipped, Edit, EditNotAside };

// The lines of the log that hold the text.
std::vector<std::string> LinesWith(const std::string &log, const std::string &text)
{
    std::vector<std::string> lines;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        const size_t start = log.rfind('\n', at) + 1;
        lines.push_back(log.substr(start, log.find('\n', at) - start));
    }
    return lines;
}

bool EndsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class ProgramDevEditScripts : public ProgramRunTest {
protected:
    // The script's text, failing as asked, put where asked.
    void Plant(const std::string &script, Fault fault, Where where)
    {
        const std::string text =
            fault == Fault::Compile ? "CreateComp (\"Button\", \"Back\"\nthis is no Lua\n" : "error(\"planted failure\")\n";
        if (where == Where::Shipped) {
            // Its line taken out of the list of sizes, as a modder may: the start does not
            // judge it, and the screens meet it.
            ReplaceProgramFile(script, text);
            UnlistProgramFile(script);
            return;
        }
        const fs::path edit = Player() / "dev-edits" / script;
        fs::create_directories(edit.parent_path());
        std::ofstream(edit, std::ios::binary) << text;
        if (where == Where::EditNotAside) {
            ASSERT_EQ(mkdir((edit.string() + ".bad").c_str(), 0755), 0);
        }
    }
    // The start's notice taken with its OK (Return: the box grows with its text).
    static std::string PastTheStart(const std::string &log)
    {
        return Await(log, "Screen 'MainMenu' shown.") + Await(log, "Screen 'PopupOk' shown.") + "key return press\n" +
               Await(log, "Removing 'PopupOk' from Screen Stack") + "wait 300\n";
    }
};

// Options' events script on each route: the start's notice, then the tap on Options.
TEST_F(ProgramDevEditScripts, EveryNoticeNamesTheFileThatFailedAndItsTrueFix)
{
    const std::string script = "ui/options-events.lua";
    const std::string log = LogName(1);
    const struct {
        Fault fault;
        Where where;
        int errors;  // the log's closing count
    } cases[] = {
        {Fault::Compile, Where::Shipped, 1}, {Fault::Run, Where::Shipped, 1},
        {Fault::Compile, Where::Edit, 1},    {Fault::Run, Where::Edit, 1},
        // Not set aside: the folder in the way, the edit that stays, its failure: three lines.
        {Fault::Compile, Where::EditNotAside, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string((int)c.fault) + " in " + std::to_string((int)c.where));
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        dir_ = testsupport::MakeRunFolder("dev-edit-scripts", kProgramDir);
        ASSERT_FALSE(dir_.empty());
        Plant(script, c.fault, c.where);
        const bool set_aside = c.where == Where::Edit && c.fault == Fault::Compile;
        const std::string file = c.where == Where::Shipped ? script : kEdit + script;
        const std::string to_options = Tap(kExtrasOnMainMenu) + TapOn(log, "Extras", kOptionsOnExtras);
        const std::string run = set_aside ? TapOn(log, "MainMenu", kExtrasOnMainMenu) +
                                                TapOn(log, "Extras", kOptionsOnExtras) +
                                                Await(log, "Screen 'Options' shown.")
                                          : PastTheStart(log) + to_options + Await(log, "Telling the player: The screen '");
        const int status = RunScript(run + "wait 300\nexit\n", "--developer");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
        EXPECT_TRUE(AllAwaitsSeen()) << Output();
        const std::string said = Log(1);
        const std::vector<std::string> told = LinesWith(said, "Telling the player: ");
        if (set_aside) {
            // The shipped script stands in; the developer is told once what became of the edit.
            EXPECT_TRUE(told.empty()) << said;
            // (The developer's popup echoes the line; how often the console does is not ours.)
            EXPECT_GE(Count(said, "Developer edit 'user://dev-edits/ui/options-events.lua' does not compile (ui/"
                                  "options-events.lua:"),
                      1u)
                << said;
            EXPECT_GE(Count(said, "kept aside as 'user://dev-edits/ui/options-events.lua.bad', the shipped file is "
                                  "used instead."),
                      1u)
                << said;
            EXPECT_TRUE(fs::is_regular_file(Player() / "dev-edits/ui/options-events.lua.bad"));
        } else {
            // The start's notice and the tap's, each naming the file that failed and its fix.
            ASSERT_EQ(told.size(), 2u) << said;
            for (const std::string &line : told) {
                EXPECT_NE(line.find("its script " + file + " "), std::string::npos) << line;
                EXPECT_TRUE(EndsWith(line, c.where == Where::Shipped ? kShippedFix : kEditFix)) << line;
            }
            EXPECT_EQ(Count(said, "Screen 'Options' shown."), 0u) << said;
        }
        if (c.where != Where::Shipped) {
            EXPECT_EQ(Count(said, "Restore the game's files"), 0u) << said;
        }
        // Each failure one error line, naming the file that failed.
        {
            const size_t lines = Count(said, "ExecLuaFile: error ");
            EXPECT_EQ(lines, set_aside ? 0u : 1u) << said;
            if (lines) {
                EXPECT_EQ(Count(said, "ExecLuaFile: error " + std::string(c.fault == Fault::Run ? "running" : "compiling") +
                                          " '" + file + "': "),
                          1u)
                    << said;
            }
        }
        EXPECT_EQ(Count(said, "ORVEX log: " + std::to_string(c.errors) + " errors,"), 1u) << said;
    }
}

// One edit shared by the two chapters' closing screens, failing when it runs: both screens
// are refused and named, the file's failure said and counted once, its fix once.
TEST_F(ProgramDevEditScripts, OneFailureOfAFileSharedByTwoScreensIsOneError)
{
    Plant("ui/chapter-completed-events.lua", Fault::Run, Where::Edit);
    const std::string log = LogName(1);
    const int status = RunScript(
        Await(log, "Screen 'MainMenu' shown.") + Await(log, "Screen 'PopupOk' shown.") + "wait 300\nexit\n", "--developer");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();
    const std::string said = Log(1);
    EXPECT_EQ(Count(said, "ExecLuaFile: error "), 1u) << said;
    EXPECT_EQ(Count(said, "ExecLuaFile: error running 'user://dev-edits/ui/chapter-completed-events.lua': "), 1u)
        << said;
    EXPECT_EQ(Count(said, "ORVEX log: 1 errors,"), 1u) << said;
    const std::vector<std::string> told = LinesWith(said, "Telling the player: ");
    ASSERT_EQ(told.size(), 1u) << said;
    EXPECT_EQ(Count(told[0], "its script user://dev-edits/ui/chapter-completed-events.lua fails when it runs"), 2u)
        << told[0];
    EXPECT_TRUE(EndsWith(told[0], kEditFix)) << told[0];
}

}  // namespace
