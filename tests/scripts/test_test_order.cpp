// The test command's order of cases (scripts/lib/test-order.sh): every GoogleTest program
// it runs takes its cases shuffled, with one seed for the run, said in its log; a seed
// given (ORVEX_TEST_SEED) is taken from 1 to 99999 and refused past either end.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "tests/support/command_output.h"

namespace {

const std::string kOrder = std::string(SOURCE_DIR) + "/scripts/lib/test-order.sh";

// The script sourced in bash with the environment env ("NAME=VALUE ..."), then what it
// exported printed: its output and the status of the whole.
std::string Sourced(const std::string &env, int *status)
{
    return testsupport::CommandOutput("env -u GTEST_SHUFFLE -u GTEST_RANDOM_SEED -u ORVEX_TEST_SEED -u CI " + env +
                                          " bash -c 'source \"" + kOrder +
                                          "\" || exit 3; echo \"shuffle=$GTEST_SHUFFLE seed=$GTEST_RANDOM_SEED\"'",
                                      status);
}

// The seed the log line names, and the one exported; -1 when either is missing.
void Seeds(const std::string &out, long *logged, long *exported)
{
    std::smatch m;
    static const std::regex kLogged("test programs' cases run shuffled, seed ([0-9]+) \\(ORVEX_TEST_SEED=([0-9]+)");
    static const std::regex kExported("shuffle=1 seed=([0-9]+)");
    *logged = std::regex_search(out, m, kLogged) && m[1] == m[2] ? std::stol(m[1]) : -1;
    *exported = std::regex_search(out, m, kExported) ? std::stol(m[1]) : -1;
}

TEST(TestOrder, AGivenSeedIsTakenFromOneTo99999)
{
    const struct {
        const char *given;
        long seed;  // -1: refused
    } cases[] = {{"1", 1}, {"0", -1}, {"99999", 99999}, {"100000", -1}, {"007", 7}, {"4242", 4242},
                 {"-1", -1}, {"12a", -1}, {"' '", -1}, {"99999999999999999999", -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("ORVEX_TEST_SEED=") + c.given);
        int status = -1;
        const std::string out = Sourced(std::string("ORVEX_TEST_SEED=") + c.given, &status);
        long logged, exported;
        Seeds(out, &logged, &exported);
        if (c.seed < 0) {
            EXPECT_EQ(WEXITSTATUS(status), 3) << out;
            EXPECT_NE(out.find("is no seed from 1 to 99999"), std::string::npos) << out;
            EXPECT_EQ(exported, -1) << out;
        } else {
            EXPECT_EQ(status, 0) << out;
            EXPECT_EQ(logged, c.seed) << out;
            EXPECT_EQ(exported, c.seed) << out;
        }
    }
}

// Drawn seeds, many runs of them: each in GoogleTest's range, and the one logged is the one
// exported; they differ from run to run.
TEST(TestOrder, ADrawnSeedIsLoggedAndInRange)
{
    std::set<long> seen;
    for (int run = 0; run < 40; run++) {
        int status = -1;
        const std::string out = Sourced("", &status);
        ASSERT_EQ(status, 0) << out;
        long logged, exported;
        Seeds(out, &logged, &exported);
        ASSERT_EQ(logged, exported) << out;
        EXPECT_GE(exported, 1) << out;
        EXPECT_LE(exported, 99999) << out;
        seen.insert(exported);
    }
    EXPECT_GT(seen.size(), 30u) << "the seeds drawn are mostly the same";
}

// Under CI the seed comes from the commit checked out: the same run after run of it, in
// range, and the commit named in the log; a given seed still comes first.
TEST(TestOrder, CITakesItsSeedFromTheCommit)
{
    std::set<long> seen;
    for (int run = 0; run < 3; run++) {
        int status = -1;
        const std::string out = Sourced("CI=true", &status);
        ASSERT_EQ(status, 0) << out;
        long logged, exported;
        Seeds(out, &logged, &exported);
        ASSERT_EQ(logged, exported) << out;
        EXPECT_GE(exported, 1) << out;
        EXPECT_LE(exported, 99999) << out;
        EXPECT_NE(out.find("the seed comes from commit "), std::string::npos) << out;
        seen.insert(exported);
    }
    EXPECT_EQ(seen.size(), 1u) << "CI's seed changed between runs of one commit";
    int status = -1;
    long logged, exported;
    Seeds(Sourced("CI=true ORVEX_TEST_SEED=4242", &status), &logged, &exported);
    EXPECT_EQ(exported, 4242);
}

// What the script exports shuffles a GoogleTest program's cases with the logged seed: this
// very program, one quick case of it, run with the environment it leaves.
TEST(TestOrder, ProgramsRunWithItAreShuffledWithTheLoggedSeed)
{
    int status = -1;
    const std::string out = testsupport::CommandOutput(
        "env -u GTEST_SHUFFLE -u GTEST_RANDOM_SEED ORVEX_TEST_SEED=777 bash -c 'source \"" + kOrder +
            "\" && exec /proc/" + std::to_string(getpid()) +
            "/exe --gtest_filter=TestOrder.AGivenSeedIsTakenFromOneTo99999'",
        &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("seed 777"), std::string::npos) << out;
    EXPECT_NE(out.find("Randomizing tests' orders with a seed of 777"), std::string::npos) << out;
}

// The test command takes the order before it runs any test.
TEST(TestOrder, TheTestCommandTakesItBeforeItsFirstTests)
{
    std::ifstream in(std::string(SOURCE_DIR) + "/scripts/test.sh");
    std::string line;
    int number = 0, sourced = 0, first_ctest = 0;
    static const std::regex kCtest("(^|[\\s;(!|&])ctest\\s");
    while (std::getline(in, line)) {
        number++;
        const size_t code = line.find_first_not_of(" \t");
        if (code == std::string::npos || line[code] == '#')
            continue;
        if (!sourced && line.find("source scripts/lib/test-order.sh") != std::string::npos)
            sourced = number;
        if (!first_ctest && std::regex_search(line, kCtest))
            first_ctest = number;
    }
    ASSERT_GT(first_ctest, 0) << "no ctest run found in scripts/test.sh";
    EXPECT_GT(sourced, 0) << "scripts/test.sh does not source the order of the tests";
    EXPECT_LT(sourced, first_ctest) << "the order is taken after the first tests ran";
}

}  // namespace
