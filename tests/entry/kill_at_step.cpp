// Preloaded into the built program by the tests (LD_PRELOAD): the C library's rename()
// and unlink(), and their forms on a folder's descriptor (renameat(), unlinkat(), whose
// paths are named from the working folder as "./..."), pass through it. It counts the steps that change a file whose path holds
// the text of ORVEX_STEP_MATCH: a rename onto such a file (the engine's "ReplaceFile"
// puts each written sibling in place so), and the deletion of one (the clean-up of a
// write's sibling, named by the writers' rule, player-names.h, is no step). With ORVEX_STEP_LOG it appends each step to that file
// as "rename <path>" or "unlink <path>"; with ORVEX_KILL_AT_STEP=N it ends the process
// with SIGKILL just before the N-th step, as a kill or a power cut at that moment would,
// after writing "killed before step N" to the log; with ORVEX_PAUSE_AFTER_STEP=N and
// ORVEX_PAUSE_UNTIL=<path> the thread that made the N-th step writes "paused after step
// N" to the log once the step is done and waits there until that path exists, so that
// a test changes the player's folder at exactly that moment of the program. Several
// steps may be given ("ORVEX_PAUSE_AFTER_STEP=2,5"): the program pauses after each, the
// first until <path> exists, each later one until "<path>-N" exists (N its step).
// With ORVEX_PAUSE_ARMED_BY=<path> the first step made once that path exists pauses
// after it, writing "paused after an armed step" to the log, until "<path>-go" exists:
// the moment a test picks by an event of its own (a signal sent), whatever steps came
// before.
#include "player-names.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace {

std::atomic<int> s_steps{0};

// Appends one line to the step log, in one write so that lines never mix.
void LogLine(const char *line)
{
    const char *log = getenv("ORVEX_STEP_LOG");
    if (!log || !log[0])
        return;
    const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const size_t length = strlen(line);
    if (write(fd, line, length) != (ssize_t)length) {
        // Nothing to be done: the test finds the line missing.
    }
    close(fd);
}

// Counts a step on the path when it is one; kills the process before the chosen one.
void Step(const char *what, const char *path)
{
    const char *match = getenv("ORVEX_STEP_MATCH");
    if (!path || !match || !match[0] || !strstr(path, match) || OV_WriteSiblingEnd(path))
        return;
    const int step = ++s_steps;
    const char *kill_at = getenv("ORVEX_KILL_AT_STEP");
    char line[1200];
    if (kill_at && atoi(kill_at) == step) {
        snprintf(line, sizeof line, "killed before step %d\n", step);
        LogLine(line);
        kill(getpid(), SIGKILL);
    }
    snprintf(line, sizeof line, "%s %s\n", what, path);
    LogLine(line);
}

// Where the pause after the step waits until a path exists: the path of
// ORVEX_PAUSE_UNTIL when the step is the first of ORVEX_PAUSE_AFTER_STEP, that path with
// "-N" for a later one; empty when the step is none of them.
std::string PauseUntil(int step)
{
    const char *pause_after = getenv("ORVEX_PAUSE_AFTER_STEP");
    const char *until = getenv("ORVEX_PAUSE_UNTIL");
    if (!pause_after || !until || !until[0])
        return "";
    bool first = true;
    for (const char *at = pause_after; *at; first = false) {
        char *end = nullptr;
        const long n = strtol(at, &end, 10);
        if (end == at)
            break;
        if (n == step)
            return first ? std::string(until) : std::string(until) + "-" + std::to_string(step);
        at = *end == ',' ? end + 1 : end;
    }
    return "";
}

std::atomic<bool> s_armed_pause_taken{false};

// The armed pause's end, when the step is the first made since it was armed; "" else.
std::string ArmedPauseUntil()
{
    const char *armed_by = getenv("ORVEX_PAUSE_ARMED_BY");
    if (!armed_by || !armed_by[0] || s_armed_pause_taken.load() || access(armed_by, F_OK) != 0)
        return "";
    if (s_armed_pause_taken.exchange(true))
        return "";
    LogLine("paused after an armed step\n");
    return std::string(armed_by) + "-go";
}

// After the step: the pause, when this was a step to pause after.
void AfterStep(const char *path)
{
    const char *match = getenv("ORVEX_STEP_MATCH");
    if (!path || !match || !match[0] || !strstr(path, match) || OV_WriteSiblingEnd(path))
        return;
    const std::string armed = ArmedPauseUntil();
    if (!armed.empty()) {
        const int saved_errno = errno;
        while (access(armed.c_str(), F_OK) != 0)
            usleep(10000);
        errno = saved_errno;
        return;
    }
    const int step = s_steps.load();
    const std::string until = PauseUntil(step);
    if (until.empty())
        return;
    const int saved_errno = errno;  // the step's own, for its caller
    char line[64];
    snprintf(line, sizeof line, "paused after step %d\n", step);
    LogLine(line);
    while (access(until.c_str(), F_OK) != 0)
        usleep(10000);
    errno = saved_errno;
}

template <typename Function>
Function Next(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int rename(const char *from, const char *to) noexcept
{
    static auto real = Next<int (*)(const char *, const char *)>("rename");
    Step("rename", to);
    const int result = real(from, to);
    AfterStep(to);
    return result;
}

extern "C" int unlink(const char *path) noexcept
{
    static auto real = Next<int (*)(const char *)>("unlink");
    Step("unlink", path);
    const int result = real(path);
    AfterStep(path);
    return result;
}

namespace {

// The path of a name in the folder of a descriptor, from the working folder ("./...")
// when it lies below it, as the engine's own paths are.
std::string PathAt(int folder, const char *name)
{
    if (folder == AT_FDCWD || !name || name[0] == '/')
        return name ? name : "";
    char link[64], where[4096], here[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    const ssize_t n = readlink(link, where, sizeof where - 1);
    if (n < 0)
        return name;
    where[n] = 0;
    std::string path = std::string(where) + "/" + name;
    if (getcwd(here, sizeof here)) {
        const std::string cwd = std::string(here) + "/";
        if (path.compare(0, cwd.size(), cwd) == 0)
            path = "./" + path.substr(cwd.size());
    }
    return path;
}

}  // namespace

extern "C" int renameat(int from_folder, const char *from, int to_folder, const char *to) noexcept
{
    static auto real = Next<int (*)(int, const char *, int, const char *)>("renameat");
    const std::string path = PathAt(to_folder, to);
    Step("rename", path.c_str());
    const int result = real(from_folder, from, to_folder, to);
    AfterStep(path.c_str());
    return result;
}

extern "C" int unlinkat(int folder, const char *path, int flags) noexcept
{
    static auto real = Next<int (*)(int, const char *, int)>("unlinkat");
    const std::string where = PathAt(folder, path);
    Step("unlink", where.c_str());
    const int result = real(folder, path, flags);
    AfterStep(where.c_str());
    return result;
}
