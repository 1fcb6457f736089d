// Runs of the built program, headless, inside the test's own time. CTest ends a test
// process at its limit (ORVEX_TEST_TIMEOUT in tests/CMakeLists.txt), and an ending there
// says nothing of what the test was waiting for. So every wait of a test ends short of
// that limit, counted from the start of the process CTest runs (one case, or all of a
// program's cases): a run is killed at the deadline, the awaits of the run's event script
// are fitted into the time left (an event that never comes is reported by the script,
// "script: await gave up: ...", and the run ends on its own), and a wait that gives up
// says so, so the test fails with its own message.
#ifndef TESTS_SUPPORT_PROGRAM_RUN_H
#define TESTS_SUPPORT_PROGRAM_RUN_H

#include <chrono>
#include <string>
#include <thread>

namespace testsupport {

// The share of the test process's limit its waits may take; the rest is for the report of
// a wait that gave up, the test's own checks and clean-up.
inline constexpr double kWaitShare = 0.85;

// The seconds a wait begun elapsed seconds into a test process whose limit is limit
// seconds may take: up to its share of the limit, 0 from there on.
double WaitSecondsAt(double elapsed, double limit);

// The time a test has: up to the deadline of its process, the process's limit less the
// share kept for what follows a wait that gave up.
class TestDeadline {
public:
    TestDeadline();
    // Seconds from now to the deadline; 0 once it has passed.
    double SecondsLeft() const;
    // The limit CTest puts on the test's process, in seconds.
    static int LimitSeconds();
    // The seconds a wait begun now may take (WaitSecondsAt the process's age and limit).
    static double WaitSeconds();

private:
    std::chrono::steady_clock::time_point end_;
};

// Says on standard error that a wait gave up, after how long and against which limit.
void ReportGaveUp(double seconds);

// Polls check every poll until it holds or seconds have passed; its last answer.
template <typename Check>
bool WaitUntil(double seconds, Check check, std::chrono::milliseconds poll = std::chrono::milliseconds(50))
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (check())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(poll);
    }
}

// Polls check until it holds or the test's deadline has passed: a wait for what a working
// run does, whose limit only says that the run is stuck (a busy machine's sanitizer build
// takes tens of seconds for what a quiet machine does in one). One that gives up says so
// before CTest's limit ends the process.
template <typename Check>
bool WaitUntilDone(Check check)
{
    const double seconds = TestDeadline::WaitSeconds();
    if (WaitUntil(seconds, check))
        return true;
    ReportGaveUp(seconds);
    return false;
}

// A fresh run folder "/tmp/orvex-<what>-XXXXXX", laid out as scripts/run.sh lays one
// out: its program directory app/native is a link to the built one, program_dir, and the
// player's files go beside it. Its path; empty when no folder could be made.
std::string MakeRunFolder(const std::string &what, const std::string &program_dir);

// The event script with the limits of its await lines scaled down together, each in
// proportion to its own, when they add up to more than budget_ms (each stays at least
// 1 ms); every other line as it is. A script's awaits are waited one after another, so
// their limits added up are the longest the script can wait for events that never come.
std::string FitAwaits(const std::string &script, long long budget_ms);

// One headless run of program from the folder dir, with the event script dir/script
// (fitted first, in place, to the deadline: its awaits may take four fifths of the time
// left) and the arguments args, its output in dir/out; the command wrapper, when given,
// goes between the time limit and the program (its words as a shell reads them). The run
// is killed at the deadline, which is then noted at the end of the output. The status as
// system() returns it.
int RunHeadless(const TestDeadline &deadline, const std::string &program, const std::string &dir,
                const std::string &script, const std::string &args, const std::string &out,
                const std::string &wrapper = "");

}  // namespace testsupport

#endif
