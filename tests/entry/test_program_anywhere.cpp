// The built program started from an empty folder, as a newcomer starts what the build
// made (from the source tree, a file manager, a link in a folder of programs): with the
// build's program directory beside it, it plays and keeps the player's files in the run
// folder the scripts use (scripts/lib/run-folder.sh: the XDG data folder), making
// nothing in the working folder; with no program directory to be found it says what it
// looked for, where, and the command that runs the game, on standard error and, on a
// display, in a message box, and ends at once with a failure status.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/entry/program_run_fixture.h"
#include "tests/support/program_on_xvfb.h"

namespace {

using namespace programrun;

const char kSourceDir[] = ORVEX_SOURCE_DIR;
const char kShotsDir[] = ORVEX_SHOTS_DIR;
// The player's folder under a run folder's data/ (the shipped prog.xml's names).
const char kPlayerDir[] = "Talvik/Orvex_Game";
// The first line of the message of a program that cannot start.
const char kCannotStart[] = "Orvex cannot start: ";

// One variable of a run's environment: set to value, or removed when value is null. A
// value "@/x" stands for the test's folder followed by /x.
struct Setting {
    const char *name;
    const char *value;
};

class ProgramAnywhere : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/orvex-anywhere-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root_ = name;
        fs::create_directory(Empty());
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // The working folder of every run: empty unless a case puts something there.
    fs::path Empty() const { return root_ / "empty"; }

    // The text with every "@/" standing for the test's folder.
    std::string Value(const std::string &text) const
    {
        std::string out = text;
        for (size_t at = out.find("@/"); at != std::string::npos; at = out.find("@/", at + root_.string().size()))
            out.replace(at, 1, root_.string());
        return out;
    }

    // The env(1) words that set up the settings (and no display).
    std::string EnvWords(const std::vector<Setting> &env) const
    {
        std::string words = "env -u DISPLAY -u WAYLAND_DISPLAY";
        for (const Setting &s : env)
            words += s.value ? " " + std::string(s.name) + "='" + Value(s.value) + "'" : " -u " + std::string(s.name);
        return words;
    }

    // Runs program with the arguments from the working folder, in the environment; its
    // output in run.out beside the working folder. The status as system() gives it; a run
    // still going at the test's limit (a program that idles instead of ending) is killed.
    int Run(const std::string &program, const std::vector<Setting> &env, const std::string &args,
            const fs::path &from = fs::path())
    {
        const std::string cmd = "cd '" + (from.empty() ? Empty() : from).string() + "' && " + EnvWords(env) +
                                " timeout -s KILL " +
                                std::to_string(std::max(1, (int)testsupport::TestDeadline::WaitSeconds())) + " '" + program + "' " + args + " > '" +
                                (root_ / "run.out").string() + "' 2>&1";
        return system(cmd.c_str());
    }

    std::string Output() const { return ReadAll(root_ / "run.out"); }

    // The run folder the scripts' rule gives in the environment (empty when it fails).
    std::string ScriptsRunFolder(const std::vector<Setting> &env) const
    {
        const std::string cmd = EnvWords(env) + " bash -c 'source \"" + std::string(kSourceDir) +
                                "/scripts/lib/run-folder.sh\" && orvex_run_folder' 2>/dev/null";
        FILE *pipe = popen(cmd.c_str(), "r");
        if (!pipe)
            return "";
        std::string text;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }

    // Lays out the folder as a run folder of the program directory the scripts' way
    // (orvex_lay_out_run_folder); the shell's status.
    int LayOutRunFolder(const fs::path &folder, const std::string &native) const
    {
        const std::string cmd = "bash -c 'source \"" + std::string(kSourceDir) +
                                "/scripts/lib/run-folder.sh\" && orvex_lay_out_run_folder \"" + folder.string() +
                                "\" \"" + native + "\"' > '" + (root_ / "layout.out").string() + "' 2>&1";
        return system(cmd.c_str());
    }

    // The names in the folder, sorted.
    static std::vector<std::string> Entries(const fs::path &folder)
    {
        std::vector<std::string> names;
        for (const fs::directory_entry &e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A copy of the program in the folder (made with its parents).
    fs::path CopyOfProgram(const fs::path &folder) const
    {
        fs::create_directories(folder);
        const fs::path copy = folder / "orvex-game";
        fs::copy_file(kProgram, copy, fs::copy_options::overwrite_existing);
        fs::permissions(copy, fs::perms::owner_all);
        return copy;
    }

    // The program directory as the program names it: beside its own (real) file.
    static std::string BuiltProgramDir()
    {
        return (fs::canonical(fs::path(kProgram)).parent_path().parent_path() / "app/native").string();
    }

    fs::path root_;
};

// From an empty folder, in each way the environment can name the data home, and through
// a link to the program: it starts, a tap opens the play menu, the player's files are in
// the run folder the scripts' rule names, and the working folder stays empty.
TEST_F(ProgramAnywhere, StartedFromAnEmptyFolderPlaysInTheScriptsRunFolder)
{
    struct Case {
        const char *what;
        bool through_link;
        std::vector<Setting> env;
        const char *run_folder;  // "@/..." as in Setting
    };
    const std::vector<Case> cases = {
        {"XDG_DATA_HOME an absolute folder", false,
         {{"XDG_DATA_HOME", "@/xdg"}, {"HOME", "@/home"}}, "@/xdg/orvex-game"},
        {"XDG_DATA_HOME unset", false, {{"XDG_DATA_HOME", nullptr}, {"HOME", "@/home"}},
         "@/home/.local/share/orvex-game"},
        {"XDG_DATA_HOME empty", false, {{"XDG_DATA_HOME", ""}, {"HOME", "@/home2"}},
         "@/home2/.local/share/orvex-game"},
        {"XDG_DATA_HOME relative (not a data home)", false, {{"XDG_DATA_HOME", "xdg"}, {"HOME", "@/home3"}},
         "@/home3/.local/share/orvex-game"},
        {"a link to the program in another folder", true, {{"XDG_DATA_HOME", "@/xdg-link/"}, {"HOME", "@/home"}},
         "@/xdg-link/orvex-game"},
    };
    fs::create_directories(root_ / "bin");
    const fs::path link = root_ / "bin/orvex-game";
    fs::create_symlink(kProgram, link);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path run_folder = Value(c.run_folder);
        ASSERT_EQ(ScriptsRunFolder(c.env), Value(c.run_folder)) << "the scripts' rule names another run folder";
        const fs::path player = run_folder / "data" / kPlayerDir;
        const std::string log = (player / "logs/orvex-0001.log").string();
        std::ofstream(root_ / "play.txt", std::ios::trunc)
            << Await(log, "Screen 'MainMenu' shown.") << Tap("512 342")
            << Await(log, "Screen 'PlayMenu' shown.") << "wait 200\nexit\n";

        const int status = Run(c.through_link ? link.string() : kProgram, c.env,
                               "--headless --script '" + (root_ / "play.txt").string() + "'");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
        EXPECT_EQ(Output().find("script: await gave up"), std::string::npos) << Output();
        EXPECT_EQ(Entries(Empty()), std::vector<std::string>{}) << "nothing is made in the working folder";
        EXPECT_TRUE(fs::is_regular_file(player / "profiles/index.xml")) << player;
        EXPECT_NE(ReadAll(log).find("Program directory (res://): '" + BuiltProgramDir() + "'"), std::string::npos)
            << ReadAll(log);
    }
}

// The program started from anywhere and scripts/run.sh's run folder play with the same
// profile: the second start, from the run folder the script lays out, finds it.
TEST_F(ProgramAnywhere, TheRunFolderOfTheScriptsFindsTheSameProfile)
{
    const std::vector<Setting> env = {{"XDG_DATA_HOME", "@/xdg"}, {"HOME", "@/home"}};
    std::ofstream(root_ / "exit.txt") << "wait 300\nexit\n";
    const std::string script = "--headless --script '" + (root_ / "exit.txt").string() + "'";
    ASSERT_EQ(Run(kProgram, env, script), 0) << Output();
    const fs::path run_folder = ScriptsRunFolder(env);
    const fs::path player = run_folder / "data" / kPlayerDir;
    ASSERT_NE(ReadAll(player / "logs/orvex-0001.log").find("Creating new."), std::string::npos);

    // Laid out as scripts/run.sh lays it out, and started there.
    ASSERT_EQ(LayOutRunFolder(run_folder, kProgramDir), 0) << ReadAll(root_ / "layout.out");
    const std::string cmd = "cd '" + run_folder.string() + "' && " + EnvWords(env) + " timeout -s KILL " +
                            std::to_string(std::max(1, (int)testsupport::TestDeadline::WaitSeconds())) + " '" + kProgram + "' " + script + " > '" +
                            (root_ / "run.out").string() + "' 2>&1";
    ASSERT_EQ(system(cmd.c_str()), 0) << Output();
    const std::string again = ReadAll(player / "logs/orvex-0002.log");
    EXPECT_NE(again.find("Program directory (res://): './app/native'"), std::string::npos) << again;
    EXPECT_NE(again.find("Loading all profiles."), std::string::npos) << again;
    EXPECT_EQ(again.find("Creating new."), std::string::npos) << "the profile made from anywhere is found\n" << again;
    EXPECT_EQ(Entries(run_folder), (std::vector<std::string>{"app", "data"}));
}

// Without a program directory to be found (or a place for the player's files): the
// message on standard error, once, naming what was looked for and where, and the
// command that runs the game; a failure status at once; nothing made anywhere.
TEST_F(ProgramAnywhere, WithoutAProgramDirectoryItSaysWhereItLookedAndEndsAtOnce)
{
    struct Case {
        const char *what;
        const char *program;  // "@/..." for a copy made there, else the built program
        const char *args;
        std::vector<Setting> env;
        std::vector<std::string> said;  // "@/..." as in Setting
    };
    const std::vector<Setting> homes = {{"XDG_DATA_HOME", "@/xdg"}, {"HOME", "@/home"}};
    const std::vector<std::string> how = {"bash scripts/run.sh", std::string("source tree, ") + kSourceDir};
    const std::vector<Case> cases = {
        {"a copy of the program, headless", "@/lone", "--headless", homes,
         {"found no program directory (a folder app/native holding prog.xml)", "beside the program (@/lone/orvex-game)",
          "@/app/native (No such file or directory)", "@/empty, is not a run folder"}},
        {"a copy of the program, with no display", "@/lone", "", homes,
         {"beside the program (@/lone/orvex-game)", "@/app/native (No such file or directory)"}},
        {"a copy whose program directory holds a named pipe for prog.xml", "@/kit/bin", "--headless", homes,
         {"@/kit/app/native/prog.xml is a named pipe, not a file"}},
        {"a copy whose program directory has no prog.xml", "@/kit2/bin", "--headless", homes,
         {"@/kit2/app/native/prog.xml (No such file or directory)"}},
        {"a run folder whose app/native leads nowhere", "", "--headless", homes,
         {"working folder, @/empty, a run folder since its app/native is a link",
          "./app/native (No such file or directory)"}},
        {"no data home: XDG_DATA_HOME and HOME unset", "", "--headless", {{"XDG_DATA_HOME", nullptr}, {"HOME", nullptr}},
         {"no place for the player's files: neither XDG_DATA_HOME nor HOME names an absolute folder"}},
    };
    fs::create_directories(root_ / "kit/app/native");
    ASSERT_EQ(mkfifo((root_ / "kit/app/native/prog.xml").c_str(), 0644), 0);
    fs::create_directories(root_ / "kit2/app/native");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(Empty());
        fs::create_directory(Empty());
        std::vector<std::string> before;
        if (std::string(c.what).find("leads nowhere") != std::string::npos) {
            fs::create_directory(Empty() / "app");
            fs::create_directory_symlink(root_ / "gone", Empty() / "app/native");
            before = {"app"};
        }
        const std::string program = c.program[0] ? CopyOfProgram(Value(c.program)).string() : std::string(kProgram);
        const int status = Run(program, c.env, c.args);
        const std::string out = Output();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << out;
        EXPECT_EQ(Count(out, kCannotStart), 1u) << out;
        EXPECT_EQ(out.find(kCannotStart), 0u) << "nothing before it\n" << out;
        for (const std::string &s : c.said)
            EXPECT_NE(out.find(Value(s)), std::string::npos) << Value(s) << "\n" << out;
        if (std::string(c.what).find("data home") != std::string::npos)
            EXPECT_EQ(ScriptsRunFolder(c.env), "") << "the scripts' rule finds no run folder either";
        else
            for (const std::string &s : how)
                EXPECT_NE(out.find(s), std::string::npos) << s << "\n" << out;
        EXPECT_EQ(Entries(Empty()), before) << "nothing is made in the working folder";
        EXPECT_FALSE(fs::exists(root_ / "xdg")) << "no player's folder is made";
        EXPECT_FALSE(fs::exists(root_ / "home")) << "no player's folder is made";
    }
}

// On a display the same message is a message box, seen on a private Xvfb and kept as a
// picture; closing it ends the program with a failure status.
TEST_F(ProgramAnywhere, OnADisplayTheMessageIsAMessageBox)
{
    testsupport::ProgramOnXvfb x("1024x600x24");
    if (x.name().empty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs xvfb)";
    ASSERT_NE(x.display(), nullptr);
    const fs::path copy = CopyOfProgram(root_ / "lone");
    x.Start(copy.string(), Empty().string(), (root_ / "run.out").string(),
            {"XDG_DATA_HOME=" + (root_ / "xdg").string()});
    const Window box = x.FindWindow("Orvex cannot start");
    ASSERT_NE(box, 0u) << Output();
    x.Shot(std::string(kShotsDir) + "/anywhere", "missing-program-directory.png");
    EXPECT_EQ(Count(Output(), kCannotStart), 1u) << Output();

    // Closed from its window's title bar, as a window manager asks.
    x.CloseFromTitleBar(box);
    EXPECT_EQ(x.Wait(testsupport::TestDeadline::WaitSeconds()), 1) << Output();
    EXPECT_EQ(Entries(Empty()), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(root_ / "xdg"));
}

// SIGTERM while that box is up ends the program (by the signal: nothing of the game ran)
// and takes the box off the screen with it.
TEST_F(ProgramAnywhere, SigtermEndsTheMessageBoxWithTheProgram)
{
    testsupport::ProgramOnXvfb x("1024x600x24");
    if (x.name().empty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs xvfb)";
    ASSERT_NE(x.display(), nullptr);
    // A long folder name makes the message's lines longer than the screen is wide.
    const fs::path copy = CopyOfProgram(root_ / ("lone-" + std::string(120, 'x')));
    x.Start(copy.string(), Empty().string(), (root_ / "run.out").string(),
            {"XDG_DATA_HOME=" + (root_ / "xdg").string()});
    const Window box = x.FindWindow("Orvex cannot start");
    ASSERT_NE(box, 0u) << Output();
    // Its lines are longer than the screen is wide: wrapped, the box fits.
    XWindowAttributes seen;
    ASSERT_TRUE(XGetWindowAttributes(x.display(), box, &seen));
    EXPECT_LE(seen.width, 1024) << "the box is wider than the screen";
    x.Shot(std::string(kShotsDir) + "/anywhere", "missing-program-directory-long-path.png");
    x.Signal(SIGTERM);
    x.Wait(testsupport::TestDeadline::WaitSeconds());
    EXPECT_FALSE(x.Running()) << "still running after SIGTERM\n" << Output();
    EXPECT_TRUE(testsupport::WaitUntilDone([&] { return !x.WindowExists(box); }))
        << "the box stays on screen";
}

// Started in its build folder (whose app/native is the program directory itself, not a
// link), and from a folder holding a copy of a program directory: neither is a run
// folder. The program makes nothing there and plays with the scripts' profiles, the
// ones a run folder the scripts lay out finds; the scripts refuse to lay out a run
// folder over an app/native that is not a link.
TEST_F(ProgramAnywhere, TheBuildFolderIsNoRunFolder)
{
    const std::vector<Setting> env = {{"XDG_DATA_HOME", "@/xdg"}, {"HOME", "@/home"}};
    const fs::path build = fs::canonical(fs::path(kProgram)).parent_path().parent_path();
    const fs::path copy = root_ / "copy";
    fs::create_directories(copy / "app/native");
    fs::copy_file(fs::path(kProgramDir) / "prog.xml", copy / "app/native/prog.xml");
    const fs::path player = fs::path(ScriptsRunFolder(env)) / "data" / kPlayerDir;
    int run = 0;
    for (const fs::path &from : {build, build / "entry", copy}) {
        SCOPED_TRACE(from.string());
        const std::vector<std::string> before = Entries(from);
        char name[32];
        snprintf(name, sizeof name, "logs/orvex-%04d.log", ++run);
        const std::string log = (player / name).string();
        std::ofstream(root_ / "play.txt", std::ios::trunc)
            << Await(log, "Screen 'MainMenu' shown.") << Tap("512 342")
            << Await(log, "Screen 'PlayMenu' shown.") << "wait 200\nexit\n";
        const int status = Run(kProgram, env, "--headless --script '" + (root_ / "play.txt").string() + "'", from);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
        EXPECT_EQ(Output().find("script: await gave up"), std::string::npos) << Output();
        EXPECT_EQ(Entries(from), before) << "nothing is made in the working folder";
        EXPECT_NE(ReadAll(log).find("Program directory (res://): '" + BuiltProgramDir() + "'"), std::string::npos)
            << ReadAll(log);
    }
    EXPECT_NE(ReadAll(player / "logs/orvex-0001.log").find("Creating new."), std::string::npos);
    EXPECT_EQ(ReadAll(player / "logs/orvex-0002.log").find("Creating new."), std::string::npos)
        << "the second start finds the first one's profile";

    EXPECT_NE(LayOutRunFolder(copy, kProgramDir), 0) << "laid out over a folder at app/native";
    EXPECT_NE(ReadAll(root_ / "layout.out").find("app/native is not a link"), std::string::npos)
        << ReadAll(root_ / "layout.out");
    EXPECT_TRUE(fs::is_regular_file(copy / "app/native/prog.xml")) << "the folder at app/native is left as it is";
    EXPECT_FALSE(fs::exists(copy / "app/native/native"));
}

}  // namespace
