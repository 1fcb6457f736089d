// The built program on numbers a UI file and a screen script give it that no drawing
// can take as they are: a main menu whose Play button has a text scale of 0, and an
// OnDraw that sets colours of 1.5, 1e9 and -1 and draws text at a scale of 1e-9 in a
// box 500 wide. The run folder's program directory is the built one with those two UI
// files of the shipped main menu edited. Headless, the run ends cleanly with no report
// of an undefined conversion (the sanitizer build reports them and, told to, ends the
// program); on a private Xvfb the window shows the colours held (1.5 and 1e9 white, -1
// black) and the text drawn after them. Every wait is for the program's own word in its
// log or for the screen to show what is awaited, with a deadline.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/xvfb.h"

namespace fs = std::filesystem;

namespace {

const char kProgram[] = ORVEX_GAME;
const char kProgramDir[] = ORVEX_PROGRAM_DIR;
const char kShotsDir[] = ORVEX_SHOTS_DIR;
const char kUserDir[] = "data/Talvik/Orvex_Game";
// A report of the undefined-behaviour sanitizer; in its build the program is told to end
// on the first one.
const char kReport[] = "runtime error";
const char kSanitizerOptions[] = "halt_on_error=1:print_stacktrace=1";

// What the edited screen script draws over the menu, in program pixels (the window's on
// the first start: 1024 x 600, no scaling): three squares and a line of text on black.
const char kOnDraw[] =
    "\nfunction OnDraw ()\n"
    "\tOV_SetAlpha (1);\n"
    "\tOV_SetColor (1.5, 1.5, 1.5);\n"
    "\tOV_DrawRect (20, 20, 100, 100);\n"
    "\tOV_SetColor (1e9, 1e9, 1e9);\n"
    "\tOV_DrawRect (140, 20, 100, 100);\n"
    "\tOV_SetColor (-1, -1, -1);\n"
    "\tOV_DrawRect (260, 20, 100, 100);\n"
    "\tOV_DrawRect (20, 140, 400, 100);\n"
    "\tOV_SetColor (1e9, 1e9, 1e9);\n"
    "\tOV_SetTextAlign (\"LEFT\");\n"
    "\tOV_SetTextTransform (1e-9, 1e-9, 0);\n"
    "\tOV_SetTextboxWidth (500);\n"
    "\tOV_DrawText (\"fonts/large.mft\", 30, 150, \"Held numbers\");\n"
    "\tOV_SetTextTransform (1, 1, 0);\n"
    "\tOV_SetTextboxWidth (0);\n"
    "\tOV_DrawText (\"fonts/large.mft\", 30, 150, \"HELD\");\n"
    "end\n";

std::string ReadAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

template <typename Check>
bool WaitUntil(double seconds, Check check)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (check())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

class ProgramHeldNumbers : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvex-held-numbers-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The built program directory, entry by entry, with ui/ a folder of its own whose
        // entries are the built ones but the two edited files.
        const fs::path native = dir_ / "app/native", ui = native / "ui";
        fs::create_directories(ui);
        for (const fs::directory_entry &e : fs::directory_iterator(kProgramDir))
            if (e.path().filename() != "ui")
                fs::create_symlink(e.path(), native / e.path().filename());
        const fs::path shipped_ui = fs::path(kProgramDir) / "ui";
        for (const fs::directory_entry &e : fs::directory_iterator(shipped_ui))
            if (e.path().filename() != "main-menu.lua" && e.path().filename() != "main-menu-events.lua")
                fs::create_symlink(e.path(), ui / e.path().filename());

        std::string layout = ReadAll(shipped_ui / "main-menu.lua");
        const std::string play = "SetProperty (\"button.text\", \"Play\");\n";
        const size_t at = layout.find(play);
        ASSERT_NE(at, std::string::npos) << "the shipped main menu has a Play button";
        layout.insert(at + play.size(), "SetProperty (\"button.text_scale_idle\", 0);\n");
        std::ofstream(ui / "main-menu.lua", std::ios::binary) << layout;
        std::ofstream(ui / "main-menu-events.lua", std::ios::binary)
            << ReadAll(shipped_ui / "main-menu-events.lua") << kOnDraw;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string Log() const { return ReadAll(dir_ / kUserDir / "logs/orvex-0001.log"); }
    fs::path dir_;
};

TEST_F(ProgramHeldNumbers, HeadlessRunOfTheEditedMenuEndsCleanly)
{
    std::ofstream(dir_ / "events.txt") << "await 60000 " << kUserDir
                                       << "/logs/orvex-0001.log Screen 'MainMenu' shown.\nwait 500\nexit\n";
    const std::string cmd = "cd '" + dir_.string() + "' && UBSAN_OPTIONS=" + kSanitizerOptions +
                            " timeout -s KILL 120 '" + kProgram + "' --headless --script events.txt > run.out 2>&1";
    const int status = system(cmd.c_str());
    const std::string out = ReadAll(dir_ / "run.out"), log = Log();
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find(kReport), std::string::npos) << out;
    EXPECT_NE(log.find("Screen 'MainMenu' shown."), std::string::npos) << log;
    EXPECT_EQ(log.find("Unable to call"), std::string::npos) << log;
}

// The program on a private Xvfb, as a desktop player starts it.
class ProgramHeldNumbersOnScreen : public ProgramHeldNumbers {
protected:
    void SetUp() override
    {
        xvfb_ = std::make_unique<testsupport::Xvfb>("1920x1080x24");
        if (xvfb_->display().empty())
            GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs xvfb)";
        display_ = XOpenDisplay(xvfb_->display().c_str());
        ASSERT_NE(display_, nullptr);
        ProgramHeldNumbers::SetUp();
    }
    void TearDown() override
    {
        Stop();
        if (display_)
            XCloseDisplay(display_);
        ProgramHeldNumbers::TearDown();
    }
    void Launch()
    {
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(dir_.c_str()) != 0)
                _exit(126);
            setenv("DISPLAY", xvfb_->display().c_str(), 1);
            setenv("UBSAN_OPTIONS", kSanitizerOptions, 1);
            int fd = open((dir_ / "run.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            execl(kProgram, kProgram, (char *)nullptr);
            _exit(127);
        }
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(WaitUntil(60, [&] { return Log().find("Screen 'MainMenu' shown.") != std::string::npos; }))
            << Log() << ReadAll(dir_ / "run.out");
        window_ = FindWindow("Orvex Game");
        ASSERT_NE(window_, 0u);
    }
    // Ends the run the normal way (SIGTERM) and gives its exit status (-1: killed).
    int Stop()
    {
        if (pid_ <= 0)
            return -1;
        kill(pid_, SIGTERM);
        int status = 0;
        if (!WaitUntil(15, [&] { return waitpid(pid_, &status, WNOHANG) != 0; })) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            ADD_FAILURE() << "the program did not end within 15 s of SIGTERM";
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    Window FindWindow(const char *title)
    {
        Window found = 0;
        WaitUntil(10, [&] {
            Window root, parent, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
                for (unsigned c = 0; c < count && !found; c++) {
                    char *name = nullptr;
                    if (XFetchName(display_, children[c], &name) && name) {
                        if (std::string(name) == title)
                            found = children[c];
                        XFree(name);
                    }
                }
                if (children)
                    XFree(children);
            }
            return found != 0;
        });
        return found;
    }
    // The window's picture as it stands: what it shows in the four places looked at.
    struct Seen {
        unsigned long at_1_5 = 0, at_1e9 = 0, at_minus_1 = 0;
        int text_pixels = 0;  // light pixels of the text's black field
    };
    bool Look(Seen *seen)
    {
        XImage *image = XGetImage(display_, window_, 0, 0, 400, 250, AllPlanes, ZPixmap);
        if (!image)
            return false;
        auto rgb = [&](int x, int y) { return XGetPixel(image, x, y) & 0xffffff; };
        seen->at_1_5 = rgb(70, 70);
        seen->at_1e9 = rgb(190, 70);
        seen->at_minus_1 = rgb(310, 70);
        seen->text_pixels = 0;
        for (int y = 141; y < 239; y++)
            for (int x = 21; x < 419; x++) {
                const unsigned long p = rgb(x, y);
                if (((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) > 200 && (p & 0xff) > 200)
                    seen->text_pixels++;
            }
        XDestroyImage(image);
        return true;
    }
    void Shot(const std::string &name)
    {
        if (system("command -v import > /dev/null 2>&1") != 0)
            return;
        fs::create_directories(fs::path(kShotsDir) / "held-numbers");
        const std::string cmd = "import -display " + xvfb_->display() + " -window root '" +
                                (fs::path(kShotsDir) / "held-numbers" / name).string() + "'";
        EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
    }

    std::unique_ptr<testsupport::Xvfb> xvfb_;
    Display *display_ = nullptr;
    pid_t pid_ = -1;
    Window window_ = 0;
};

TEST_F(ProgramHeldNumbersOnScreen, ColoursAreHeldAndTheTextIsDrawn)
{
    ASSERT_NO_FATAL_FAILURE(Launch());
    Seen seen;
    const bool shown = WaitUntil(20, [&] {
        return Look(&seen) && seen.at_1_5 == 0xffffff && seen.at_1e9 == 0xffffff && seen.at_minus_1 == 0 &&
               seen.text_pixels > 200;
    });
    Shot("menu-colours-and-text.png");
    EXPECT_TRUE(shown) << std::hex << "1.5 shows 0x" << seen.at_1_5 << ", 1e9 0x" << seen.at_1e9 << ", -1 0x"
                       << seen.at_minus_1 << std::dec << "; " << seen.text_pixels << " light pixels of text";
    EXPECT_EQ(Stop(), 0);
    const std::string out = ReadAll(dir_ / "run.out");
    EXPECT_EQ(out.find(kReport), std::string::npos) << out;
}

}  // namespace
