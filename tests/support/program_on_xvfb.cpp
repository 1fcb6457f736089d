// The built program on a private X server (see program_on_xvfb.h).
#include "tests/support/program_on_xvfb.h"

#include <gtest/gtest.h>

#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

extern char **environ;

namespace testsupport {
namespace {

// The settings' names, "NAME" of "NAME=VALUE".
std::string SettingName(const std::string &setting)
{
    return setting.substr(0, setting.find('='));
}

// The test's environment with the settings in place of those of the same names.
std::vector<std::string> EnvironmentWith(const std::vector<std::string> &settings)
{
    std::vector<std::string> out;
    for (char **e = environ; *e; e++) {
        bool replaced = false;
        for (const std::string &s : settings)
            replaced = replaced || SettingName(*e) == SettingName(s);
        if (!replaced)
            out.push_back(*e);
    }
    out.insert(out.end(), settings.begin(), settings.end());
    return out;
}

}  // namespace

ProgramOnXvfb::ProgramOnXvfb(const std::string &screen) : xvfb_(std::make_unique<Xvfb>(screen))
{
    if (!xvfb_->display().empty())
        display_ = XOpenDisplay(xvfb_->display().c_str());
}

ProgramOnXvfb::~ProgramOnXvfb()
{
    Stop();
    if (display_)
        XCloseDisplay(display_);
}

void ProgramOnXvfb::Start(const std::string &program, const std::string &dir, const std::string &out,
                          const std::vector<std::string> &env)
{
    // Everything the child needs is made before the fork: between the fork and the exec
    // it only calls what is safe in a copy of a process with threads.
    std::vector<std::string> settings = env;
    settings.push_back("DISPLAY=" + name());
    std::vector<std::string> environment = EnvironmentWith(settings);
    std::vector<char *> envp;
    for (std::string &e : environment)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    char *const argv[] = {const_cast<char *>(program.c_str()), nullptr};
    pid_ = fork();
    if (pid_ == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    ASSERT_GT(pid_, 0);
}

int ProgramOnXvfb::Stop()
{
    if (pid_ <= 0)
        return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    if (!WaitUntilDone([&] { return waitpid(pid_, &status, WNOHANG) != 0; })) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        ADD_FAILURE() << "the program did not end within the test's limit of SIGTERM ("
                      << TestDeadline::LimitSeconds() << " s)";
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ProgramOnXvfb::Signal(int signal_number)
{
    if (pid_ > 0)
        kill(pid_, signal_number);
}

int ProgramOnXvfb::Wait(double seconds)
{
    if (pid_ <= 0)
        return -1;
    int status = 0;
    if (!WaitUntil(seconds, [&] { return waitpid(pid_, &status, WNOHANG) != 0; }))
        return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// A window of the program may go while the tree is walked (a run that closes its window
// before it shows a message box): asking it then is no failure of the test.
int IgnoreXError(Display *, XErrorEvent *)
{
    return 0;
}

}  // namespace

bool ProgramOnXvfb::WindowExists(Window window)
{
    if (!display_)
        return false;
    XSync(display_, False);
    int (*before)(Display *, XErrorEvent *) = XSetErrorHandler(IgnoreXError);
    XWindowAttributes attributes;
    const bool exists = XGetWindowAttributes(display_, window, &attributes) != 0;
    XSync(display_, False);
    XSetErrorHandler(before);
    return exists;
}

Window ProgramOnXvfb::FindWindow(const std::string &title)
{
    Window found = 0;
    if (!display_)
        return 0;
    XSync(display_, False);
    int (*before)(Display *, XErrorEvent *) = XSetErrorHandler(IgnoreXError);
    WaitUntilDone([&] {
        found = FindWindowUnder(DefaultRootWindow(display_), title, 2);
        XSync(display_, False);
        return found != 0;
    });
    XSetErrorHandler(before);
    return found;
}

Window ProgramOnXvfb::FindWindowUnder(Window parent, const std::string &title, int depth)
{
    Window root_return, parent_return, *children = nullptr, found = 0;
    unsigned count = 0;
    if (depth == 0 || !XQueryTree(display_, parent, &root_return, &parent_return, &children, &count))
        return 0;
    for (unsigned c = 0; c < count && !found; c++) {
        // WM_NAME as its bytes, whether Latin-1 (STRING) or UTF-8 (UTF8_STRING, which
        // XFetchName does not return): a title in ASCII is the same bytes in both.
        XTextProperty name = {};
        if (XGetWMName(display_, children[c], &name) && name.value) {
            if (name.format == 8 && title == std::string((const char *)name.value, name.nitems))
                found = children[c];
            XFree(name.value);
        }
        if (!found)
            found = FindWindowUnder(children[c], title, depth - 1);
    }
    if (children)
        XFree(children);
    return found;
}

void ProgramOnXvfb::CloseFromTitleBar(Window window)
{
    XEvent close = {};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = (long)XInternAtom(display_, "WM_DELETE_WINDOW", False);
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &close);
    XFlush(display_);
}

void ProgramOnXvfb::Shot(const std::string &folder, const std::string &picture)
{
    if (system("command -v import > /dev/null 2>&1") != 0)
        return;
    std::filesystem::create_directories(folder);
    const std::string cmd =
        "import -display " + name() + " -window root '" + (std::filesystem::path(folder) / picture).string() + "'";
    EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
}

}  // namespace testsupport
