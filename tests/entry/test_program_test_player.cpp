// The automated test player's unattended run in the built program: a run that cannot do
// what it was asked ends by itself with status 1, and says why in its log and, in every
// mode, on standard error.
#include "tests/entry/program_run_fixture.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <functional>

namespace {

using namespace programrun;

class ProgramTestPlayer : public ProgramRunTest {};

TEST_F(ProgramTestPlayer, ARunThatCannotDoWhatItWasAskedEndsWithAFailureAndSaysWhy)
{
    const std::string run = "--developer --features AUTO_TESTING_MODE --seed 5 ";
    // A player's run (no developer mode) echoes nothing of its log: the reason reaches
    // standard error all the same.
    const std::string players_run = "--features AUTO_TESTING_MODE --seed 5 ";
    const struct {
        const char *what;
        std::string args;
        bool profiles_a_file;
        const char *said;
        const char *emptied = nullptr;  // a program file made empty
        const char *broken = nullptr;   // a screen's script made not to compile
    } cases[] = {
        {"a bad switch in a player's run", players_run + "--autoplay-stop 1 --autoplay-stop 1", false,
         "AI player: the switches cannot be read: --autoplay-stop is given twice; shutting down with status 1."},
        {"an unknown mission in a player's run", players_run + "--autoplay-mission CHAPTER9:MISSION9_9 --autoplay-stop 1",
         false, "AI player: mission 'CHAPTER9:MISSION9_9' could not be entered (the loader went back to '"},
        {"a campaign whose mission cannot be entered", players_run + "--autoplay-stop 2 --autoplay-limit 900", false,
         "AI player: the campaign's next mission could not be entered (the loader went back to '", "missions/1_1.xml"},
        {"a count that is no number", run + "--autoplay-stop two", false,
         "AI player: the switches cannot be read: --autoplay-stop needs a whole number from 0 to 1000000, not 'two'; "
         "shutting down with status 1."},
        {"a switch the run does not know", run + "--autoplay-stpo 1", false,
         "AI player: the switches cannot be read: '--autoplay-stpo' is no switch of the test player; shutting down "
         "with status 1."},
        {"a profile that cannot be saved", run + "--autoplay-stop 1 --autoplay-limit 900", true,
         "AI player: the unattended run cannot be played (the test player has no profile of its own: it cannot be "
         "saved); shutting down with status 1."},
        {"a mission that cannot be entered", run + "--autoplay-mission CHAPTER9:MISSION9_9 --autoplay-stop 1", false,
         "AI player: mission 'CHAPTER9:MISSION9_9' could not be entered (the loader went back to '"},
        {"a screen on its way that cannot be shown, in a player's run",
         players_run + "--autoplay-mission CHAPTER1:MISSION1_1 --autoplay-stop 1 --autoplay-limit 900", false,
         "AI player: screen 'Game' (its script ui/game.lua ", nullptr, "ui/game.lua"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        dir_ = testsupport::MakeRunFolder("test-player", kProgramDir);
        ASSERT_FALSE(dir_.empty());
        if (c.profiles_a_file) {
            fs::create_directories(Player());
            std::ofstream(Player() / "profiles") << "a file where the profiles folder goes\n";
        }
        if (c.emptied)
            ReplaceProgramFile(c.emptied, "");
        if (c.broken) {
            ReplaceProgramFile(c.broken, "CreateComp (\"Button\", \"Back\"\nthis is no Lua\n");
            UnlistProgramFile(c.broken);
        }
        const int status = RunScript(kUntilThePlayerStops, c.args);
        ASSERT_TRUE(WIFEXITED(status)) << Output();
        EXPECT_EQ(WEXITSTATUS(status), 1) << Output();
        EXPECT_EQ(Count(Output(), c.said), 1u) << Output();
        EXPECT_EQ(Count(Output(), "AI player: battle '"), 0u) << "no battle played";
    }
}

}  // namespace

// A run whose log cannot be written says on standard error what it would have logged,
// outside developer mode too: the log's own failure, a later error line and the test
// player's reason for ending. The log cannot be made: a file or a named pipe stands where
// its folder goes.
TEST_F(ProgramTestPlayer, WithoutALogWhatTheRunSaysReachesStandardError)
{
    const std::string run = "--features AUTO_TESTING_MODE --seed 5 --autoplay-stop 1 --autoplay-limit 900";
    const struct {
        const char *what;
        std::function<void(const fs::path &)> block;
        const char *said;
    } cases[] = {
        {"a file where the logs folder goes",
         [](const fs::path &logs) { std::ofstream(logs) << "a file where the logs folder goes\n"; },
         "cannot be made: a file stands in its place (Not a directory); carrying on without a log."},
        {"a named pipe where the logs folder goes",
         [](const fs::path &logs) { ASSERT_EQ(mkfifo(logs.c_str(), 0644), 0); },
         "cannot be made: a named pipe stands in its place (Not a directory); carrying on without a log."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        dir_ = testsupport::MakeRunFolder("no-log", kProgramDir);
        ASSERT_FALSE(dir_.empty());
        fs::create_directories(Player());
        std::ofstream(Player() / "profiles") << "a file where the profiles folder goes\n";
        c.block(Player() / "logs");
        const int status = RunScript(kUntilThePlayerStops, run);
        ASSERT_TRUE(WIFEXITED(status)) << Output();
        EXPECT_EQ(WEXITSTATUS(status), 1) << Output();
        const std::string out = Output();
        EXPECT_EQ(Count(out, c.said), 1u) << out;
        // Said once as the line itself (the test player repeats the warnings it met, each
        // after its log number, before it stops).
        EXPECT_EQ(Count(out, "\nThe profiles folder 'user://profiles' cannot be made"), 1u) << out;
        EXPECT_EQ(Count(out, "AI player: the unattended run cannot be played (the test player has no profile of its "
                             "own: it cannot be saved); shutting down with status 1."),
                  1u)
            << out;
    }
}
