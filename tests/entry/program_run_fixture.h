// The built program run headless as a child process from a fresh run folder whose
// program directory is the built one (as scripts/run.sh lays it out), with an event
// script that ends it. Each run is fitted into the test's own time
// (tests/support/program_run.h): an await that gives up, or a run killed at the test's
// deadline, fails the test with its own message.
//
// The including target defines ORVEX_GAME (the program) and ORVEX_PROGRAM_DIR (the built
// program directory).
#ifndef TESTS_ENTRY_PROGRAM_RUN_FIXTURE_H
#define TESTS_ENTRY_PROGRAM_RUN_FIXTURE_H

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/read_all.h"

namespace programrun {

namespace fs = std::filesystem;

inline constexpr char kProgram[] = ORVEX_GAME;
inline constexpr char kProgramDir[] = ORVEX_PROGRAM_DIR;
// The user directory of the shipped prog.xml (developer "Talvik", name "Orvex Game").
inline constexpr char kUserDir[] = "data/Talvik/Orvex_Game";
// The head of an XML database file as the program writes it.
inline constexpr char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n";
// A report of the undefined-behaviour sanitizer, and the environment that tells the
// sanitizer build to end on the first one (the normal build ignores it).
inline constexpr char kSanitizerReport[] = "runtime error";
inline constexpr char kHaltOnSanitizerReport[] = "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1";

using testsupport::Count;
using testsupport::ReadAll;

// The script line that waits (at most ms) until the text is logged in the log file
// (a name relative to the run folder).
inline std::string Await(const std::string &log, const std::string &text, int ms = 60000)
{
    return "await " + std::to_string(ms) + " " + log + " " + text + "\n";
}

// The script of a run that the automated test player ends by itself (--autoplay-stop): it
// waits for that as long as the test's time lasts (a run still going at the test's
// deadline is killed and said), since a battle's length in wall time follows the build and
// the machine's load.
inline constexpr char kUntilThePlayerStops[] = "wait 3600000\nexit\n";

// The command-line wrapper that preloads the step library (kill_at_step) into the program:
// the steps on paths holding the text of match are logged to steps.txt in the run folder,
// with the library's further settings ("ORVEX_KILL_AT_STEP=N", the pause's), each a word.
inline std::string AtFileSteps(const std::string &library, const fs::path &dir, const std::string &match,
                               const std::string &settings)
{
    const char *asan = getenv("ASAN_OPTIONS");
    return "env 'ASAN_OPTIONS=" + std::string(asan && asan[0] ? std::string(asan) + ":" : "") +
           "verify_asan_link_order=0' LD_PRELOAD=" + library + " ORVEX_STEP_MATCH=" + match + " ORVEX_STEP_LOG='" +
           (dir / "steps.txt").string() + "' " + settings;
}

// The command-line wrapper that runs the program (or a command) as an ordinary user, whom
// root's rights over the player's files do not reach. Mesa's software driver keeps the
// shaders it compiles in an on-disk cache that it uses only where it can write it: the
// tests' own (MESA_SHADER_CACHE_DIR, made by root) is not the ordinary user's, who gets a
// folder of its own in it. Without one each start as that user compiled every shader of
// the menus again, most of the start's CPU under the sanitizers.
inline std::string AsOrdinaryUser()
{
    std::string wrapper = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    const char *cache = getenv("MESA_SHADER_CACHE_DIR");
    if (!cache || !cache[0])
        return wrapper;
    const fs::path own = fs::path(cache) / "ordinary-user";
    std::error_code failed;
    fs::create_directories(own, failed);
    fs::permissions(own, fs::perms::all, failed);
    return wrapper + " env MESA_SHADER_CACHE_DIR='" + own.string() + "'";
}

// The script lines of a tap of touch 0 at "x y", in the display's pixels (1024 x 600:
// the screens' 1024 x 768 layouts at 0.78125, centred from x 112).
inline std::string Tap(const std::string &at)
{
    return "touch down 0 " + at + "\nwait 50\ntouch up 0 " + at + "\n";
}

// Where the player taps, on the 1024 x 600 display: the main menu's Extras, the extras
// menu's Options and a notice's OK.
inline constexpr char kExtrasOnMainMenu[] = "512 396";
inline constexpr char kOptionsOnExtras[] = "512 180";
inline constexpr char kOkOnNotice[] = "512 354";

// Waits for the screen to be shown whole (before that it takes no input), then taps.
inline std::string TapOn(const std::string &log, const std::string &screen, const std::string &at)
{
    return Await(log, "Screen '" + screen + "' shown.") + Tap(at);
}

// Calls trial(i) for every i below n, on so many threads side by side (each trial runs
// the program in a run folder of its own).
template <typename Trial>
void RunSideBySide(size_t n, int threads, const Trial &trial)
{
    std::vector<std::thread> runs;
    std::atomic<size_t> next{0};
    for (int t = 0; t < threads; t++) {
        runs.emplace_back([&] {
            for (size_t i; (i = next++) < n;)
                trial(i);
        });
    }
    for (std::thread &run : runs)
        run.join();
}

// Every text is in the log, each after the one before.
inline void ExpectInOrder(const std::string &log, const std::vector<std::string> &texts)
{
    size_t before = 0;
    for (size_t i = 0; i < texts.size(); i++) {
        const size_t at = log.find(texts[i]);
        ASSERT_NE(at, std::string::npos) << "missing: " << texts[i] << "\n" << log;
        if (i > 0) {
            EXPECT_LT(before, at) << texts[i - 1] << " before " << texts[i];
        }
        before = at;
    }
}

// The battle tips of the first chapter, as a profile's array of tips seen (a tip holds the
// battle until it is tapped).
inline std::string FirstChapterTipsSeen()
{
    static const char *const kTips[] = {"MOVING",         "FIRING",         "TARGETING",    "ENEMY_LEAPER",
                                        "SHOPPING",       "POWERUPS",       "BUNKER_TRASHED", "UNDER_ATTACK",
                                        "TROOPER_DEATH",  "TROOPER_REVIVE", "MEDICAL_EMERGENCY"};
    std::string tips = "\t<array id=\"tutorials_completed\">\n";
    for (const char *tip : kTips)
        tips += std::string("\t\t<node id=\"") + tip + "\" tag=\"1\" />\n";
    return tips + "\t</array>\n";
}

// A level file put in a run's program directory in a form the game refuses, and the
// fault it says of it after the file's name: "cannot be read: ..." for a file it could not
// read, "holds no battle: ..." for a level read whole that holds none; in the log, the
// file's name follows "its file" or "its level".
struct RefusedLevel {
    const char *what;
    std::string text;  // "-": missing
    std::string said;
    const char *named = "its file";
};

// The forms of a shipped level file (its text given) the game refuses: empty, an empty
// root, cut before its root closes, and missing; and read whole with its waves taken out.
inline std::vector<RefusedLevel> RefusedLevels(const std::string &level)
{
    const std::string array_end = "</array>";
    const size_t last = level.rfind(array_end);
    EXPECT_NE(last, std::string::npos) << "a level file holds arrays";
    const size_t waves = level.find("<array id=\"waves\"");
    EXPECT_NE(waves, std::string::npos) << "a level file holds waves";
    const std::string without_waves =
        waves == std::string::npos ? level : level.substr(0, waves) + level.substr(level.find(array_end, waves) + array_end.size());
    return {
        {"empty", "", "cannot be read: it holds no element"},
        {"an empty root", "<?xml version=\"1.0\"?>\n<root/>\n", "cannot be read: it holds no array"},
        {"root left open", level.substr(0, last == std::string::npos ? 0 : last + array_end.size()),
         "cannot be read: it ends with 1 element not closed"},
        {"missing", "-", "cannot be read: it is not there"},
        {"its waves taken out", without_waves, "holds no battle: it holds no waves", "its level"},
    };
}

class ProgramRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program directory as shipped: its list of sizes is made last, after the art a
        // button takes its size from (without it a tap at a button meets nothing).
        ASSERT_TRUE(fs::exists(fs::path(kProgramDir) / "file-sizes.txt"))
            << kProgramDir << " is not made whole: build program_file_sizes";
        dir_ = testsupport::MakeRunFolder("run", kProgramDir);
        ASSERT_FALSE(dir_.empty());
        std::ofstream(dir_ / "exit.txt") << "wait 300\nexit\n";
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    // Puts text in place of the built file name of the run's program directory (a path
    // relative to it, such as "ui/main-menu.lua"); the rest stays the built one: each
    // folder on the file's way becomes a folder of links to the built folder's entries.
    // app/native stays a link, as a run folder's is: to the run folder's own "program".
    void ReplaceProgramFile(const std::string &name, const std::string &text)
    {
        const fs::path file(name);
        fs::path folder = dir_ / "program";
        if (!fs::exists(folder)) {
            fs::create_directory_symlink(fs::canonical(dir_ / "app/native"), folder);
            fs::remove(dir_ / "app/native");
            fs::create_directory_symlink(folder, dir_ / "app/native");
        }
        for (const fs::path &step : file.parent_path()) {
            OpenFolderLink(folder);
            folder /= step;
        }
        OpenFolderLink(folder);
        fs::remove(folder / file.filename());
        std::ofstream(folder / file.filename(), std::ios::binary) << text;
        ListProgramFileSize(name, text.size());
    }
    // As a modder who replaces a file does: its line of the program directory's list of
    // sizes gives the new size (a file of another size than its line is refused).
    void ListProgramFileSize(const std::string &name, size_t size)
    {
        ReplaceSizeLine(name, std::to_string(size) + " " + name + "\n");
    }
    // As a modder who takes a file's line out of the list of sizes does (the documents
    // let them): the start does not judge that file by its size (a script not at all; a
    // picture, font or sound by its reader).
    void UnlistProgramFile(const std::string &name) { ReplaceSizeLine(name, ""); }
    // The file's line of the list of sizes replaced by the text given (lines and all).
    void ReplaceSizeLine(const std::string &name, const std::string &replacement)
    {
        const fs::path list = dir_ / "program/file-sizes.txt";
        std::istringstream lines(ReadAll(list));
        std::string text;
        for (std::string line; std::getline(lines, line);) {
            const size_t space = line.find(' ');
            text += space != std::string::npos && line.substr(space + 1) == name ? replacement : line + "\n";
        }
        fs::remove(list);
        std::ofstream(list, std::ios::binary) << text;
    }
    // The player's folder (user://) of the run folder.
    fs::path Player() const { return dir_ / kUserDir; }
    // The player's folder holds one profile, the active one, made of the arrays given.
    void WriteOnlyPlayer(const std::string &arrays)
    {
        fs::create_directories(Player() / "profiles");
        std::ofstream(Player() / "profiles/1.xml") << kXmlHead << arrays << "</root>\n";
        std::ofstream(Player() / "profiles/index.xml")
            << kXmlHead << "\t<array id=\"!PROFILE_INDEX\">\n\t\t<node id=\"1.xml\" />\n\t</array>\n"
            << "\t<array id=\"!STATE\">\n\t\t<node id=\"ACTIVE_PROFILE\" index=\"0\" />\n\t</array>\n</root>\n";
    }
    // The script lines of the run-th start into the battle of the third mission, by taps on
    // the 1024 x 600 display (Play of the main menu; the third row and Play of the play
    // menu; the briefing's panel), for a player to whom it is open. The awaits' limits
    // are in proportion to what each waits for (the run fits their sum into the test's
    // time): the program's start and a battle's loading are long, a tap's answer is short.
    static std::string ToThirdBattle(int run)
    {
        const std::string log = LogName(run);
        return TapOn(log, "MainMenu", "512 342") + Await(log, "Screen 'PlayMenu' shown.", 20000) + Tap("240 250") +
               Await(log, "PlayMenu: tab 'CHAPTER1', mission 'MISSION1_3' chosen.", 10000) + Tap("783 537") +
               Await(log, "LoaderTransition: the battle is ready") + Tap("512 300") +
               Await(log, "Screen 'Game' shown.", 20000);
    }
    // The log of the run-th start, as a name relative to the run folder (for awaits).
    static std::string LogName(int run)
    {
        char name[64];
        snprintf(name, sizeof name, "%s/logs/orvex-%04d.log", kUserDir, run);
        return name;
    }
    // One headless run of exit.txt to its end, inside the test's time (the limits of the
    // script's awaits are shares of it, in proportion to their own); the exit status.
    int Run(const std::string &args = "", const std::string &wrapper = "")
    {
        return testsupport::RunHeadless(deadline_, kProgram, dir_.string(), "exit.txt", args, "run.out", wrapper);
    }
    // The same with the script given.
    int RunScript(const std::string &script, const std::string &args = "", const std::string &wrapper = "")
    {
        std::ofstream(dir_ / "exit.txt", std::ios::trunc) << script;
        return Run(args, wrapper);
    }
    std::string Log(int run) const { return ReadAll(dir_ / LogName(run)); }
    std::string Output() const { return ReadAll(dir_ / "run.out"); }
    // True when every await of the last run's script saw its text.
    bool AllAwaitsSeen() const { return Output().find("script: await gave up") == std::string::npos; }

    fs::path dir_;
    testsupport::TestDeadline deadline_;

private:
    // A link to a folder becomes a folder of links to the entries of the folder it led to.
    static void OpenFolderLink(const fs::path &folder)
    {
        if (!fs::is_symlink(folder))
            return;
        const fs::path built = fs::canonical(folder);
        fs::remove(folder);
        fs::create_directory(folder);
        for (const fs::directory_entry &e : fs::directory_iterator(built))
            fs::create_symlink(e.path(), folder / e.path().filename());
    }
};

}  // namespace programrun

#endif
