// The fitting of an event script's awaits into the time a test has left: the limits are
// scaled down together, in proportion, only when they add up to more than the budget. The
// waits of a test end short of its process's limit, and one that gives up says so.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/command_output.h"
#include "tests/support/program_run.h"

namespace {

// The await limits of a script, in order.
std::vector<long long> Limits(const std::string &script)
{
    std::vector<long long> out;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        long long ms;
        if (words >> word && word == "await" && words >> ms)
            out.push_back(ms);
    }
    return out;
}

}  // namespace

TEST(ProgramRunSupport, AwaitsAreFittedIntoTheBudgetInProportion)
{
    const std::string script = "await 60000 log.txt Screen 'MainMenu' shown.\ntouch down 0 512 342\n"
                               "  await\t20000 log.txt a  text\nwait 50\nexit\n";
    struct Case {
        long long budget;
        std::vector<long long> limits;
    };
    for (const Case &c : std::vector<Case>{{100000, {60000, 20000}},
                                           {80000, {60000, 20000}},
                                           {40000, {30000, 10000}},
                                           {2, {1, 1}},
                                           {0, {1, 1}}}) {
        const std::string fitted = testsupport::FitAwaits(script, c.budget);
        EXPECT_EQ(Limits(fitted), c.limits) << "budget " << c.budget << ":\n" << fitted;
    }
    // Only the limits change: every other line and the rest of each await line stay.
    const std::string fitted = testsupport::FitAwaits(script, 40000);
    EXPECT_EQ(fitted, "await 30000 log.txt Screen 'MainMenu' shown.\ntouch down 0 512 342\n"
                      "  await\t10000 log.txt a  text\nwait 50\nexit\n");
    EXPECT_EQ(testsupport::FitAwaits("wait 300\nexit\n", 1), "wait 300\nexit\n");
}

// The deadline lies short of the test's limit, inside it.
TEST(ProgramRunSupport, TheDeadlineIsInsideTheTestsLimit)
{
    testsupport::TestDeadline deadline;
    const int limit = testsupport::TestDeadline::LimitSeconds();
    EXPECT_GT(deadline.SecondsLeft(), 0.5 * limit);
    EXPECT_LE(deadline.SecondsLeft(), testsupport::kWaitShare * limit);
    EXPECT_LE(testsupport::TestDeadline::WaitSeconds(), testsupport::kWaitShare * limit);
    EXPECT_GT(testsupport::TestDeadline::WaitSeconds(), 0.5 * limit);
}

// A wait's time is what is left of the share of the process's limit: all of it at the
// start, none exactly at the share's end and none past it, for limits of every size.
TEST(ProgramRunSupport, AWaitEndsAtTheShareOfTheProcesssLimit)
{
    for (int limit = 1; limit <= 3600; limit = limit * 3 + 1) {
        const double share = testsupport::kWaitShare * limit;
        SCOPED_TRACE("limit " + std::to_string(limit) + " s");
        EXPECT_DOUBLE_EQ(testsupport::WaitSecondsAt(0.0, limit), share);
        EXPECT_DOUBLE_EQ(testsupport::WaitSecondsAt(share / 2, limit), share / 2);
        EXPECT_GT(testsupport::WaitSecondsAt(share - 0.001, limit), 0.0);
        EXPECT_EQ(testsupport::WaitSecondsAt(share, limit), 0.0);
        EXPECT_EQ(testsupport::WaitSecondsAt(share + 0.001, limit), 0.0);
        EXPECT_EQ(testsupport::WaitSecondsAt(share + 1.0, limit), 0.0);
        EXPECT_EQ(testsupport::WaitSecondsAt((double)limit, limit), 0.0);
    }
    // A wait with no time left still looks once: what already holds is seen.
    int looks = 0;
    EXPECT_TRUE(testsupport::WaitUntil(0.0, [&] { return ++looks > 0; }));
    EXPECT_EQ(looks, 1);
    looks = 0;
    EXPECT_FALSE(testsupport::WaitUntil(0.0, [&] { return ++looks > 1; }));
}

// A test stuck in a wait fails with its own message before its process's limit: the probe
// waits for what never comes under a kill at that limit (as CTest's), for two limits (the
// shorter one leaves the probe 4.5 s to report and end: at a limit of 15 s, 2.25 s, a
// sanitizer build's exit on a machine loaded past its cores was killed before it ended).
TEST(ProgramRunSupport, AStuckWaitFailsWithItsOwnMessageBeforeTheLimit)
{
    for (int limit : {30, 60}) {
        SCOPED_TRACE("limit " + std::to_string(limit) + " s");
        int status = -1;
        const std::string out = testsupport::CommandOutput(
            "ORVEX_TEST_LIMIT_S=" + std::to_string(limit) + " timeout -s KILL " + std::to_string(limit) + " '" +
                STUCK_WAIT_PROBE + "'",
            &status);
        ASSERT_TRUE(WIFEXITED(status)) << out;
        EXPECT_EQ(WEXITSTATUS(status), 1) << "the probe ended by itself, its case failed\n" << out;
        EXPECT_NE(out.find("test: a wait gave up after"), std::string::npos) << out;
        EXPECT_NE(out.find("its process's limit is " + std::to_string(limit) + " s"), std::string::npos) << out;
        EXPECT_NE(out.find("the probe's wait for what never comes"), std::string::npos) << out;
        EXPECT_NE(out.find("[  FAILED  ] StuckWait.WaitsForWhatNeverComes"), std::string::npos) << out;
    }
}
