/*
 * Keeps test waits and headless runs of the program inside the test process's CTest limit. A
 * deadline counts from the process's start, with the limit taken from the environment or from the
 * build's default. RunHeadless reads the run's event script, scales its await lines down with
 * FitAwaits to fit the time left, and writes the script back in place. It then runs the program
 * under timeout so the run is killed at the deadline, and a kill is noted in the run's output. The
 * header's WaitUntilDone draws on WaitSeconds and ReportGaveUp.
 */
#include "tests/support/program_run.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/support/read_all.h"

namespace testsupport {
namespace {

// The start of the test process, as near as its static data's making: CTest's limit counts
// from there.
const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();
// The share of a run's time its script's awaits may take; the rest is for the program's
// start before the script plays and its shutdown after.
const double kAwaitShare = 0.8;
// timeout's status when it had to kill the command.
const int kKilledStatus = 128 + 9;

// The await line's limit and where its number stands in the line; false for other lines.
bool AwaitLimit(const std::string &line, size_t *at, size_t *length, long long *limit)
{
    const size_t word = line.find_first_not_of(" \t\f\v\r");
    if (word == std::string::npos || line.compare(word, 5, "await") != 0)
        return false;
    const size_t number = line.find_first_not_of(" \t\f\v\r", word + 5);
    // A number standing right after "await", with no blank between (as in "awaitx 5"), is not an
    // await line.
    if (number == word + 5 || number == std::string::npos)
        return false;
    const size_t end = line.find_first_of(" \t\f\v\r", number);
    const std::string digits = line.substr(number, end == std::string::npos ? std::string::npos : end - number);
    char *stop = nullptr;
    // Base 0 also accepts "0x" hex and leading-zero octal, and the check below rejects trailing
    // text such as "5ms". For example, "  await 3000 x" gives at 8, length 4 and limit 3000.
    const long long value = strtoll(digits.c_str(), &stop, 0);
    if (digits.empty() || *stop != '\0')
        return false;
    *at = number;
    *length = digits.size();
    *limit = value;
    return true;
}

}  // namespace

double WaitSecondsAt(double elapsed, double limit)
{
    // With a 60 s limit, the share gives 51 s: a wait begun at 10 s may take 41 s, and one begun
    // at 55 s gets 0.
    return std::max(limit * kWaitShare - elapsed, 0.0);
}

TestDeadline::TestDeadline()
    : end_(kProcessStart + std::chrono::milliseconds((long long)(LimitSeconds() * 1000.0 * kWaitShare)))
{
}

double TestDeadline::WaitSeconds()
{
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - kProcessStart).count();
    return WaitSecondsAt(elapsed, LimitSeconds());
}

void ReportGaveUp(double seconds)
{
    fprintf(stderr, "test: a wait gave up after %.1f s, at the test's deadline (its process's limit is %d s)\n",
            seconds, TestDeadline::LimitSeconds());
}

double TestDeadline::SecondsLeft() const
{
    const double left = std::chrono::duration<double>(end_ - std::chrono::steady_clock::now()).count();
    return std::max(left, 0.0);
}

int TestDeadline::LimitSeconds()
{
    // The process's limit as its registration gives it (CTest's environment).
    const char *given = getenv("ORVEX_TEST_LIMIT_S");
    // A non-number, 0 or a negative value falls back to the compiled ORVEX_TEST_LIMIT_S.
    const int seconds = given ? atoi(given) : 0;
    return seconds > 0 ? seconds : ORVEX_TEST_LIMIT_S;
}

std::string FitAwaits(const std::string &script, long long budget_ms)
{
    std::vector<std::string> lines;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    long long total = 0;
    for (const std::string &line : lines) {
        size_t at, length;
        long long limit;
        if (AwaitLimit(line, &at, &length, &limit))
            total += limit;
    }
    // Awaits of 3000 and 1000 ms against a 2000 ms budget give a scale of 0.5, so 1500 and 500. A
    // negative budget is clamped to 0, which leaves each await at 1 ms.
    const double scale = total > budget_ms && total > 0 ? (double)std::max(budget_ms, 0LL) / (double)total : 1.0;
    std::string out;
    for (std::string line : lines) {
        size_t at, length;
        long long limit;
        if (scale < 1.0 && AwaitLimit(line, &at, &length, &limit))
            line.replace(at, length, std::to_string(std::max(1LL, (long long)((double)limit * scale))));
        // Every line gets "\n", the last one too, even if the script lacked it.
        out += line + "\n";
    }
    return out;
}

std::string MakeRunFolder(const std::string &what, const std::string &program_dir)
{
    std::string name = "/tmp/orvex-" + what + "-XXXXXX";
    // mkdtemp fills in the XXXXXX inside name's own buffer.
    if (!mkdtemp(&name[0]))
        return "";
    std::filesystem::create_directories(name + "/app");
    std::filesystem::create_directory_symlink(program_dir, name + "/app/native");
    return name;
}

int RunHeadless(const TestDeadline &deadline, const std::string &program, const std::string &dir,
                const std::string &script, const std::string &args, const std::string &out,
                const std::string &wrapper)
{
    const double left = deadline.SecondsLeft();
    const std::string script_path = dir + "/" + script;
    // 40 s left gives the awaits 32000 ms; the remainder covers start-up and shutdown.
    const std::string fitted = FitAwaits(ReadAll(script_path), (long long)(left * 1000.0 * kAwaitShare));
    std::ofstream(script_path, std::ios::binary | std::ios::trunc) << fitted;
    // The seconds are truncated, and at least 1 is kept so timeout is given a positive limit.
    const int kill_after = std::max(1, (int)left);
    const std::string cmd = "cd '" + dir + "' && timeout -s KILL " + std::to_string(kill_after) + " " + wrapper +
                            (wrapper.empty() ? "" : " ") + "'" + program + "' --headless --script " + script +
                            (args.empty() ? "" : " " + args) + " > " + out + " 2>&1";
    const int status = system(cmd.c_str());
    // timeout -s KILL exits with 128 + 9 when it killed the command.
    if (WIFEXITED(status) && WEXITSTATUS(status) == kKilledStatus) {
        std::ofstream note(dir + "/" + out, std::ios::app);
        note << "\ntest: the run was killed at the test's deadline, after " << kill_after << " s (the test's limit is "
             << TestDeadline::LimitSeconds() << " s)\n";
    }
    return status;
}

}  // namespace testsupport
