// The automated test player's unattended run in the built program: a run that cannot do
// what it was asked ends by itself with status 1, and says why in its log and, in every
// mode, on standard error.
#include "tests/entry/program_run_fixture.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <functional>
#include <regex>
#include <string.h>

namespace {

using namespace programrun;

class ProgramTestPlayer : public ProgramRunTest {};

// Every cause of a run that cannot do what it was asked, in a player's run (which echoes
// nothing of its log) and in a developer's: the run ends by itself with status 1 at the
// first refusal and says why once on standard error, whatever screen covers the loader
// (the notice of the mission that cannot be played) and whatever page sent it there (the
// menus, or a won battle's result and unlock pages leading on to the next mission). A
// level file the game cannot read is said so; a level read whole that holds no battle is
// said to hold none, with what it lacks.
// The modes: a player's run and a developer's, each a process of its own.
class ProgramTestPlayerMode : public ProgramTestPlayer, public testing::WithParamInterface<const char *> {};

TEST_P(ProgramTestPlayerMode, ARunThatCannotDoWhatItWasAskedEndsWithAFailureAndSaysWhy)
{
    const std::string mode = GetParam();
    const std::string shut = "; shutting down with status 1.";
    const std::string kNoBattle =
        "AI player: mission 'CHAPTER1:MISSION1_1' is not entered: its level 'missions/1_1.xml' holds no battle: ";
    const struct {
        const char *what;
        std::string args;
        std::string said;
        int battles = 0;                // battles played before the refusal
        bool profiles_a_file = false;   // a file stands where the profiles folder goes
        const char *emptied = nullptr;  // a program file made empty
        const char *removed = nullptr;  // a program file taken away (and its line of the sizes)
        const char *broken = nullptr;   // a screen's script made not to compile
        const char *level_from = nullptr;  // the first mission's level edited: every match
        const char *level_to = nullptr;    // of this pattern replaced (its size line too)
        const char *edited = "missions/1_1.xml";  // the file so edited
    } causes[] = {
        {"a switch given twice", "--autoplay-stop 1 --autoplay-stop 1",
         "AI player: the switches cannot be read: --autoplay-stop is given twice" + shut},
        {"a count that is no number", "--autoplay-stop two",
         "AI player: the switches cannot be read: --autoplay-stop needs a whole number from 0 to 1000000, not 'two'" +
             shut},
        {"a switch the run does not know", "--autoplay-stpo 1",
         "AI player: the switches cannot be read: '--autoplay-stpo' is no switch of the test player" + shut},
        {"a profile that cannot be saved", "--autoplay-stop 1 --autoplay-limit 900",
         "AI player: the unattended run cannot be played (the test player has no profile of its own: it cannot be "
         "saved)" + shut,
         0, true},
        {"an unknown mission", "--autoplay-mission CHAPTER9:MISSION9_9 --autoplay-stop 1",
         "AI player: mission 'CHAPTER9:MISSION9_9' is not entered: the missions name no level for it" + shut},
        {"a named mission whose level is empty", "--autoplay-mission CHAPTER1:MISSION1_1 --autoplay-stop 1",
         "AI player: mission 'CHAPTER1:MISSION1_1' is not entered: its file 'missions/1_1.xml' cannot be read: it "
         "holds no element" + shut,
         0, false, "missions/1_1.xml"},
        {"a named mission whose level is missing", "--autoplay-mission CHAPTER1:MISSION1_1 --autoplay-stop 1",
         "AI player: mission 'CHAPTER1:MISSION1_1' is not entered: its file 'missions/1_1.xml' cannot be read: it is "
         "not there" + shut,
         0, false, nullptr, "missions/1_1.xml"},
        {"a campaign whose first mission cannot be entered", "--autoplay-stop 2 --autoplay-limit 900",
         "AI player: mission 'CHAPTER1:MISSION1_1' is not entered: its file 'missions/1_1.xml' cannot be read: it "
         "holds no element" + shut,
         0, false, "missions/1_1.xml"},
        {"a campaign whose next mission cannot be entered, from the won battle's pages",
         "--autoplay-stop 3 --autoplay-limit 900",
         "AI player: mission 'CHAPTER1:MISSION1_2' is not entered: its file 'missions/1_2.xml' cannot be read: it "
         "holds no element" + shut,
         1, false, "missions/1_2.xml"},
        // A level read whole that holds no battle: said as what is wrong with the mission,
        // never as a file that cannot be read.
        {"a named mission whose level holds no waves", "--autoplay-mission CHAPTER1:MISSION1_1 --autoplay-stop 1",
         kNoBattle + "it holds no waves" + shut, 0, false, nullptr, nullptr, nullptr,
         "<array id=\"waves\">[\\s\\S]*?</array>", ""},
        {"a named mission whose waves spawn nothing", "--autoplay-mission CHAPTER1:MISSION1_1 --autoplay-stop 1",
         kNoBattle + "its waves spawn nothing" + shut, 0, false, nullptr, nullptr, nullptr,
         "<array id=\"waves\">[\\s\\S]*?</array>", "<array id=\"waves\"><node type=\"DELAY\" delay=\"4\"/></array>"},
        {"a named mission with no starting trooper", "--autoplay-mission CHAPTER1:MISSION1_1 --autoplay-stop 1",
         kNoBattle + "it names no starting trooper" + shut, 0, false, nullptr, nullptr, nullptr,
         "<array id=\"starting_troopers\">[\\s\\S]*?</array>", ""},
        {"a named mission whose troopers are of no known type",
         "--autoplay-mission CHAPTER1:MISSION1_1 --autoplay-stop 1",
         kNoBattle + "its starting troopers name the type 'NoSuchTrooper', which the game does not have (entities.xml "
                     "holds no such type)" + shut,
         0, false, nullptr, nullptr, nullptr, "type=\"MinigunTrooper\"", "type=\"NoSuchTrooper\""},
        {"a named mission whose enemies are of no known type",
         "--autoplay-mission CHAPTER1:MISSION1_1 --autoplay-stop 1",
         kNoBattle + "its waves spawn the type 'NoSuchEnemy', which the game does not have (entities.xml holds no "
                     "such type)" + shut,
         0, false, nullptr, nullptr, nullptr, "spawn_type=\"Hellhound\"", "spawn_type=\"NoSuchEnemy\""},
        {"a screen on its way that cannot be shown",
         "--autoplay-mission CHAPTER1:MISSION1_1 --autoplay-stop 1 --autoplay-limit 900",
         "AI player: screen 'Game' (its script ui/game.lua cannot be used: it does not compile: ui/game.lua:2: ", 0,
         false, nullptr, nullptr, "ui/game.lua"},
        {"a battle screen shown, then taken away (its script fails when it runs)",
         "--autoplay-mission CHAPTER1:MISSION1_1 --autoplay-stop 1 --autoplay-limit 900",
         "AI player: screen 'Game' (its script ui/game-events.lua fails when it runs: ui/game-events.lua:32: planted) "
         "was taken away" + shut,
         0, false, nullptr, nullptr, nullptr, "function OnUpdate \\(\\)\n",
         "function OnUpdate ()\n\tupdates = (updates or 0) + 1; if updates > 300 then error (\"planted\") end\n",
         "ui/game-events.lua"},
    };
    {
        for (const auto &c : causes) {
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
            if (c.removed) {
                ReplaceProgramFile(c.removed, "");
                fs::remove(dir_ / "program" / c.removed);
                UnlistProgramFile(c.removed);
            }
            if (c.level_from) {
                const std::string shipped = ReadAll(fs::path(kProgramDir) / c.edited);
                const std::string edited = std::regex_replace(shipped, std::regex(c.level_from), c.level_to);
                ASSERT_NE(edited, shipped);
                ReplaceProgramFile(c.edited, edited);
            }
            if (c.broken) {
                ReplaceProgramFile(c.broken, "CreateComp (\"Button\", \"Back\"\nthis is no Lua\n");
                UnlistProgramFile(c.broken);
            }
            const int status = RunScript(kUntilThePlayerStops, mode + c.args);
            ASSERT_TRUE(WIFEXITED(status)) << Output();
            EXPECT_EQ(WEXITSTATUS(status), 1) << Output();
            EXPECT_EQ(Count(Output(), c.said), 1u) << Output();
            EXPECT_EQ(Count(Log(1), "' ended with '"), (size_t)c.battles) << Log(1);
            // Ended at the first refusal: the loader was not sent into the mission again.
            EXPECT_LE(Count(Log(1), "] Mission '"), 1u) << Log(1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ProgramTestPlayerMode,
                         testing::Values("--features AUTO_TESTING_MODE --seed 5 ",
                                         "--developer --features AUTO_TESTING_MODE --seed 5 "),
                         [](const testing::TestParamInfo<const char *> &i) {
                             return std::string(strstr(i.param, "--developer") ? "Developer" : "Player");
                         });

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
        // Said once as the line itself (the test player repeats the warnings it met, each
        // after its log number, before it stops).
        EXPECT_EQ(Count(out, std::string("\nLog folder 'user://logs' ") + c.said), 1u) << out;
        EXPECT_EQ(Count(out, "\nThe profiles folder 'user://profiles' is a file in the way"), 1u) << out;
        EXPECT_EQ(Count(out, "AI player: the unattended run cannot be played (the test player has no profile of its "
                             "own: it cannot be saved); shutting down with status 1."),
                  1u)
            << out;
    }
}
