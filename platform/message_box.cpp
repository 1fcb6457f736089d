// The desktop's message box. SDL shows it on an X connection of its own, so that it
// needs no window of the game. It is shown by a process of its own: the program forks
// and the child, with nothing but calls that are safe after a fork of a threaded
// program, makes itself the leader of a process group, asks for a signal at its
// parent's death and executes the program's own file again in its hidden box mode
// (RunMessageBoxIfAsked). A lock another thread held at the fork is therefore never
// waited on: the box's process starts afresh. A shutdown signal to the program while the
// box is up ends that group (the box and SDL's helper process with it) and then reaches
// the program's own handling, and a program that is killed takes the box with it (the
// parent-death signal, checked against a parent already gone). The text is wrapped to
// the width of the screen first, in the box's process: the box is as wide as its
// longest line.
#include "platform/message_box.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/device.h"
#include "ntextnumber.h"

namespace ovdev {

std::string WrapLines(const std::string &text, const std::function<bool(const std::string &)> &fits) {
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string current;
        size_t at = 0;
        while (at < line.size()) {
            const size_t blank = line.find(' ', at);
            const std::string word = line.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
            at = blank == std::string::npos ? line.size() : blank + 1;
            const std::string longer = current.empty() ? word : current + " " + word;
            if (fits(longer)) {
                current = longer;
                continue;
            }
            if (!current.empty()) out += current + "\n";
            current = word;
            // A word too long for a line of its own is cut: the longest head that fits
            // (at least one character, never inside a UTF-8 sequence).
            while (current.size() > 1 && !fits(current)) {
                size_t cut = current.size() - 1;
                while (cut > 1 && (!fits(current.substr(0, cut)) || ((unsigned char)current[cut] & 0xC0) == 0x80)) cut--;
                out += current.substr(0, cut) + "\n";
                current.erase(0, cut);
            }
        }
        out += current;
        if (end == std::string::npos) break;
        out += "\n";
        start = end + 1;
    }
    return out;
}

namespace {

// The font SDL's X11 message box draws with, and the room its box keeps around the text.
const char kBoxFont[] = "-*-*-medium-r-normal--*-120-*-*-*-*-*-*";
const int kBoxMargin = 80;

const int kShutdownSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The self-pipe the program's handlers write a signal to while the box is up.
volatile int g_wake_fd = -1;
// In the child: set once it leads a process group of its own.
volatile sig_atomic_t g_own_group = 0;

void WakeOnSignal(int signal_number) {
    const int saved = errno;
    const unsigned char byte = (unsigned char)signal_number;
    if (g_wake_fd >= 0 && write(g_wake_fd, &byte, 1) < 0) {
        // Nothing to do: a full pipe already holds a signal.
    }
    errno = saved;
}

// In the child (and SDL's process under it): a shutdown signal, or the program's end,
// ends the whole group at once.
void EndBoxGroup(int) {
    if (g_own_group) kill(0, SIGKILL);
    _exit(1);
}

// The text wrapped to the width of the screen the box is shown on, measured in the font
// the box draws with; the text as it is when the display or the font cannot be had.
std::string FitToScreen(const char *text) {
    Display *display = XOpenDisplay(nullptr);
    if (!display) return text;
    const int width = DisplayWidth(display, DefaultScreen(display)) - kBoxMargin;
    char **missing = nullptr, *fallback = nullptr;
    int missing_count = 0;
    XFontSet set = XCreateFontSet(display, kBoxFont, &missing, &missing_count, &fallback);
    if (missing) XFreeStringList(missing);
    std::string wrapped = text;
    if (set && width > 0) {
        wrapped = WrapLines(text, [&](const std::string &line) {
            return Xutf8TextEscapement(set, line.c_str(), (int)line.size()) <= width;
        });
    }
    if (set) XFreeFontSet(display, set);
    XCloseDisplay(display);
    return wrapped;
}

// The switch the program's file is executed with to be the box's process, followed by
// the parent's process id, the descriptor the answer goes to, the title and the text.
const char kBoxSwitch[] = "--orvex-message-box";

// The shutdown signals as a set, for blocking them.
sigset_t ShutdownSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : kShutdownSignals) sigaddset(&set, signal_number);
    return set;
}

// The child between the fork and the exec: only calls that are safe in the child of a
// threaded program (no lock, no allocation). Ends in the box's program or in _exit.
[[noreturn]] void StartBoxProgram(char *const argv[], int out, pid_t parent, const char *failed) {
    // Its own group, so that ending the box ends SDL's helper process too.
    setpgid(0, 0);
    // The program's signal mask and ignored signals would outlive the exec: the box's
    // process starts with the shutdown signals at their defaults and unblocked.
    struct sigaction default_action = {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    for (int signal_number : kShutdownSignals) sigaction(signal_number, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Ended with the program (the setting outlives the exec); a program that ended before
    // the line above is seen as a changed parent.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    // The answer's descriptor is the one thing the box's program keeps open.
    fcntl(out, F_SETFD, 0);
    execv("/proc/self/exe", argv);
    if (write(out, failed, strlen(failed)) < 0) _exit(1);
    _exit(1);
}

}  // namespace

void RunMessageBoxIfAsked(int argc, char **argv) {
    if (argc != 6 || strcmp(argv[1], kBoxSwitch) != 0) return;
    int parent = 0, out = -1;
    if (nTextReadInt(argv[2], &parent, 1, INT_MAX, NTEXT_WHOLE_TEXT) != NTEXT_NUMBER ||
        nTextReadInt(argv[3], &out, 0, INT_MAX, NTEXT_WHOLE_TEXT) != NTEXT_NUMBER)
        _exit(1);
    const char *title = argv[4];
    const char *text = argv[5];
    struct sigaction action = {};
    action.sa_handler = EndBoxGroup;
    sigemptyset(&action.sa_mask);
    if (getpgrp() == getpid()) g_own_group = 1;
    for (int signal_number : kShutdownSignals) sigaction(signal_number, &action, nullptr);
    // Asked again here: the box must not outlive a program that died meanwhile.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    fcntl(out, F_SETFD, FD_CLOEXEC);
    // The box's font set follows the locale (SDL sets it in its own process too).
    setlocale(LC_ALL, "");
    const std::string fitted = FitToScreen(text);
    std::string answer = "1";
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, fitted.c_str(), nullptr) != 0)
        answer = std::string("0") + SDL_GetError();
    if (write(out, answer.data(), answer.size()) < 0) _exit(1);
    _exit(0);
}

bool ShowMessageBox(const char *title, const char *text, std::string *error) {
    int answer[2], wake[2];
    if (pipe2(answer, O_CLOEXEC) != 0) {
        if (error) *error = strerror(errno);
        return false;
    }
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error) *error = strerror(errno);
        close(answer[0]);
        close(answer[1]);
        return false;
    }
    // The program's handlers are set aside while the box is up: a signal wakes the wait
    // below, which ends the box and hands the signal on to them.
    struct sigaction wake_action = {}, before[3];
    wake_action.sa_handler = WakeOnSignal;
    sigemptyset(&wake_action.sa_mask);
    g_wake_fd = wake[1];
    for (int i = 0; i < 3; i++) sigaction(kShutdownSignals[i], &wake_action, &before[i]);

    // Everything the child needs is made before the fork: it allocates nothing.
    const pid_t parent = getpid();
    const std::string parent_text = std::to_string(parent), out_text = std::to_string(answer[1]);
    const std::string failed = std::string("0the message box's program could not be started");
    std::vector<char *> argv = {const_cast<char *>("orvex-message-box"), const_cast<char *>(kBoxSwitch),
                                const_cast<char *>(parent_text.c_str()), const_cast<char *>(out_text.c_str()),
                                const_cast<char *>(title ? title : ""), const_cast<char *>(text ? text : ""), nullptr};
    const pid_t child = fork();
    if (child == 0) StartBoxProgram(argv.data(), answer[1], parent, failed.c_str());
    close(answer[1]);
    bool shown = false;
    int signal_number = 0;
    std::string said;
    if (child < 0) {
        said = strerror(errno);
    } else {
        setpgid(child, child);  // as the child does: no signal can come between
        std::string reply;
        for (;;) {
            struct pollfd fds[2] = {{answer[0], POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            unsigned char byte = 0;
            if ((fds[1].revents & POLLIN) && read(wake[0], &byte, 1) == 1) {
                signal_number = byte;
                if (kill(-child, SIGTERM) != 0) kill(child, SIGTERM);
                break;
            }
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[512];
                const ssize_t n = read(answer[0], buffer, sizeof buffer);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                reply.append(buffer, (size_t)n);
            }
        }
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        shown = !reply.empty() && reply[0] == '1';
        said = signal_number ? std::string("ended by signal ") + strsignal(signal_number)
               : reply.empty() ? std::string("the message box's process ended without an answer")
                               : reply.substr(1);
    }
    close(answer[0]);
    // The program's handlers come back with the shutdown signals blocked here, and a
    // signal that came after the wait ended is still in the pipe: none is lost between
    // the answer and the handlers' return. One that comes while they are blocked reaches
    // the program's handler when they are unblocked.
    const sigset_t shutdown = ShutdownSet();
    sigset_t mask_before;
    pthread_sigmask(SIG_BLOCK, &shutdown, &mask_before);
    for (int i = 0; i < 3; i++) sigaction(kShutdownSignals[i], &before[i], nullptr);
    g_wake_fd = -1;
    unsigned char late = 0;
    while (read(wake[0], &late, 1) == 1)
        if (!signal_number) signal_number = late;
    close(wake[0]);
    close(wake[1]);
    if (!shown && error) *error = said;
    // The signal that ended the box (or came as it closed) now does what it does to the
    // program.
    if (signal_number) raise(signal_number);
    pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
    return shown;
}

}  // namespace ovdev
