// Runs of the built program, headless, inside the test's own time. CTest ends a test at
// its limit (ORVEX_TEST_TIMEOUT in tests/CMakeLists.txt), and an ending there says
// nothing of what the test was waiting for. So a test that runs the program keeps a
// deadline short of that limit; each run is killed at it, and the awaits of the run's
// event script are fitted into the time left: an event that never comes is reported by
// the script ("script: await gave up: ...") and the run ends on its own, so the test
// fails with its own message.
#ifndef TESTS_SUPPORT_PROGRAM_RUN_H
#define TESTS_SUPPORT_PROGRAM_RUN_H

#include <chrono>
#include <string>
#include <thread>

namespace testsupport {

// The time a test has, counted from the object's making: the test's limit less a share
// kept for the test's own checks and clean-up.
class TestDeadline {
public:
    TestDeadline();
    // Seconds from now to the deadline; 0 once it has passed.
    double SecondsLeft() const;
    // The test's limit as CTest applies it, in seconds.
    static int LimitSeconds();

private:
    std::chrono::steady_clock::time_point end_;
};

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

// Polls check until it holds or the test's limit has passed: a wait for what a working run
// does, whose limit only says that the run is stuck (a busy machine's sanitizer build takes
// tens of seconds for what a quiet machine does in one).
template <typename Check>
bool WaitUntilDone(Check check)
{
    return WaitUntil(TestDeadline::LimitSeconds(), check);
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
