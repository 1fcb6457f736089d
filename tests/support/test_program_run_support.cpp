// The fitting of an event script's awaits into the time a test has left: the limits are
// scaled down together, in proportion, only when they add up to more than the budget.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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
    EXPECT_GT(deadline.SecondsLeft(), 0.5 * testsupport::TestDeadline::LimitSeconds());
    EXPECT_LT(deadline.SecondsLeft(), testsupport::TestDeadline::LimitSeconds());
}
