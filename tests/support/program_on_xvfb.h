// The built program as a desktop player starts it, on a private X server of the test's
// own (tests/support/xvfb.h): a child process started from its run folder with DISPLAY
// naming the server, its window found by its title (a child of the root window, or of
// the frame a window manager put it in), the screen saved as a picture to be looked at,
// and the run ended the normal way (SIGTERM). The test keeps a connection of its own to
// the server for looking at the screen and acting on it.
#ifndef TESTS_SUPPORT_PROGRAM_ON_XVFB_H
#define TESTS_SUPPORT_PROGRAM_ON_XVFB_H

#include <X11/Xlib.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/xvfb.h"

namespace testsupport {

class ProgramOnXvfb {
public:
    // Starts Xvfb with one screen of the given geometry ("WxHxDEPTH") and opens the
    // test's connection to it.
    explicit ProgramOnXvfb(const std::string &screen);
    // Stops a run still going (a test that ended early), closes the connection and the
    // server.
    ~ProgramOnXvfb();
    ProgramOnXvfb(const ProgramOnXvfb &) = delete;
    ProgramOnXvfb &operator=(const ProgramOnXvfb &) = delete;

    // ":N"; empty when Xvfb is not installed (the test skips).
    const std::string &name() const { return xvfb_->display(); }
    // The test's connection; null without a server or when it could not be opened.
    Display *display() const { return display_; }

    // Starts program without arguments from the folder dir, its output (standard output
    // and errors) in the file out, with the settings env ("NAME=VALUE") added to the
    // test's environment. Fails the test when it cannot fork.
    void Start(const std::string &program, const std::string &dir, const std::string &out,
               const std::vector<std::string> &env = {});
    // Ends the run the normal way (SIGTERM) and waits for it up to the test's deadline
    // (TestDeadline::WaitSeconds: a run that takes longer is stuck); past that it is
    // killed and the test fails. Its exit status; -1 when it was killed, ended by a
    // signal, or none was running.
    int Stop();
    // True from Start until Stop or Wait saw the run end.
    bool Running() const { return pid_ > 0; }
    // Sends the signal to the run (none running: nothing).
    void Signal(int signal_number);
    // Waits up to seconds for the run to end on its own. Its exit status; -1 when it
    // ended by a signal, none was running, or it is still running (then left running).
    int Wait(double seconds);

    // The window with the title (its WM_NAME, Latin-1 or UTF-8), a child of the root
    // window or of a window manager's frame, looked for up to the test's limit; 0 when
    // none shows.
    Window FindWindow(const std::string &title);
    // True while the window exists on the server.
    bool WindowExists(Window window);
    // Saves the whole screen as the picture folder/picture (the folder made first), when
    // ImageMagick's import is installed; a failing import fails the test.
    void Shot(const std::string &folder, const std::string &picture);
    // Asks the window to close as a window manager does when its title bar's close
    // button is pressed (WM_DELETE_WINDOW).
    void CloseFromTitleBar(Window window);

private:
    Window FindWindowUnder(Window parent, const std::string &title, int depth);

    std::unique_ptr<Xvfb> xvfb_;
    Display *display_ = nullptr;
    pid_t pid_ = -1;
};

}  // namespace testsupport

#endif
