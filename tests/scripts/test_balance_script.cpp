// scripts/balance.sh on fake build folders: each holds a campaign_balance_table that is a
// shell script playing three missions as the real program's shards do (the shard's
// missions, every seed, a line per squad), or failing in a chosen way: a mission out of
// balance, a crash, a shard that cannot start, a shard that ends with an error of its own,
// runs that print no line, a failure that names no mission, a program that does not start
// at all, no program. The script is run as a developer runs it, with the build folder
// relative to where it is started; each failure must say its reason and fail the run.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/command_output.h"

namespace {

// The fake program's own part: it lists its missions as the real one does and defines
// play (both squads' lines of one mission and seed) and each (a function for every
// mission of this shard and every seed).
const char kFakeProgram[] = R"(ulimit -c 0
missions=(MISSION1_1 MISSION1_5 MISSION2_3)
if [ "${1-}" = --gtest_list_tests ]; then
  echo 'Missions/FullCampaign.'
  for m in M1x1 M1x5 M2x3; do echo "  EverySeed/$m  # GetParam() = 8-byte object"; done
  exit 0
fi
play() {
  echo "balance: $1 steered seed $2  won     stars 4   120.0 s  base lost  20 %  troopers lost 0  kills 40"
  echo "balance: $1 passive seed $2  lost    stars 0    90.0 s  base lost 100 %  troopers lost 3  kills 12"
}
each() {
  local i m s
  for i in "${!missions[@]}"; do
    [ $((i % GTEST_TOTAL_SHARDS)) -eq "$GTEST_SHARD_INDEX" ] || continue
    m=${missions[$i]#MISSION}
    echo "[ RUN      ] Missions/FullCampaign.EverySeed/M${m/_/x}"
    for ((s = ORVEX_BALANCE_FIRST_SEED; s < ORVEX_BALANCE_FIRST_SEED + ORVEX_BALANCE_SEEDS; s++)); do
      "$1" "${missions[$i]}" "$s"
    done
  done
}
)";

struct Case {
    const char *what;
    const char *plays;  // the fake program's shard, as bash after kFakeProgram
    bool passes;
    std::vector<const char *> says;  // lines, or their beginnings, the script must print
};

// Two shards, seeds 5 and 6: shard 1 plays MISSION1_1 and MISSION2_3, shard 2 MISSION1_5.
const Case kCases[] = {
    {"every run balanced", "each play", true,
     {"balance: seeds 5 to 6 (repeat with --first-seed 5 --seeds 2)", "MISSION1_5  passive  0/2 ",
      "MISSION2_3  steered  2/2 ", "balance: every mission balanced for seeds 5 to 6"}},
    {"a squad given no orders earning five stars", R"(
five() {
  play "$1" "$2"
  if [ "$1 $2" = "MISSION1_5 6" ]; then
    echo '/src/tests/game/test_campaign_balance.cpp:390: Failure'
    echo 'Expected: (passive.stars) <= (kPassiveMostStars), actual: 5 vs 3'
    echo 'MISSION1_5 seed 6: a squad given no orders earns 5 stars'
    failed=1
  fi
}
each five
[ -z "${failed-}" ] || { echo '[  FAILED  ] Missions/FullCampaign.EverySeed/M1x5'; exit 1; })",
     false,
     {"balance: failed: MISSION1_5 seed 6: a squad given no orders earns 5 stars",
      "balance: FAILED for seeds 5 to 6 (repeat with --first-seed 5 --seeds 2)"}},
    {"a shard that crashes", R"(
crash() { play "$1" "$2"; [ "$GTEST_SHARD_INDEX" != 1 ] || kill -SEGV $$; }
each crash)",
     false,
     {"balance: shard 2 of 2 crashed (signal 11, SIGSEGV) while playing Missions/FullCampaign.EverySeed/M1x5; its "
      "last lines:",
      "    balance: MISSION1_5 passive seed 5",
      "balance: 10 of the 12 runs (3 missions, seeds 5 to 6, two squads) printed their line",
      "balance: FAILED for seeds 5 to 6"}},
    {"a shard that cannot start", R"(
if [ "$GTEST_SHARD_INDEX" = 0 ]; then
  echo 'campaign_balance_table: error while loading shared libraries: libGLESv2.so.2: cannot open shared object file'
  exit 127
fi
each play)",
     false,
     {"balance: shard 1 of 2 could not start (exit 127):", "    campaign_balance_table: error while loading shared libraries",
      "balance: 4 of the 12 runs", "balance: FAILED for seeds 5 to 6"}},
    {"a shard that ends with an error of its own", R"(
each play
if [ "$GTEST_SHARD_INDEX" = 1 ]; then echo 'the program directory holds no missions.xml'; exit 1; fi)",
     false,
     {"balance: shard 2 of 2 ended with exit 1 without a failed mission while playing "
      "Missions/FullCampaign.EverySeed/M1x5; its last lines:",
      "    the program directory holds no missions.xml", "balance: FAILED for seeds 5 to 6"}},
    {"runs that print no line", R"(
some() { [ "$1" = MISSION2_3 ] || play "$1" "$2"; }
each some)",
     false,
     {"balance: 8 of the 12 runs (3 missions, seeds 5 to 6, two squads) printed their line",
      "balance: FAILED for seeds 5 to 6"}},
    {"a failure that names no mission", R"(
if [ "$GTEST_SHARD_INDEX" = 0 ]; then
  echo '/src/tests/game/battle_driver.cpp:88: Failure'
  echo 'Value of: LoadShippedParts()'
  echo '  Actual: false'
  echo '[  FAILED  ] Missions/FullCampaign.EverySeed/M1x1'
  exit 1
fi
each play)",
     false,
     {"balance: failed: /src/tests/game/battle_driver.cpp:88: Failure", "    Value of: LoadShippedParts()",
      "balance: FAILED for seeds 5 to 6"}},
};

// Runs a shell command; its output, and its exit code in *code.
std::string Shell(const std::string &command, int *code)
{
    int status = 0;
    std::string out = testsupport::CommandOutput(command, &status);
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// Whether the output holds this line, or a line beginning with it.
bool SaysLine(const std::string &out, const std::string &line)
{
    return out.compare(0, line.size(), line) == 0 || out.find("\n" + line) != std::string::npos;
}

class BalanceScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvex-balance-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override
    {
        ASSERT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }
    // build/tests/game/campaign_balance_table under the folder, executable, from this text.
    void FakeProgram(const std::string &text)
    {
        ASSERT_EQ(system(("mkdir -p '" + dir_ + "/build/tests/game'").c_str()), 0);
        const std::string path = dir_ + "/build/tests/game/campaign_balance_table";
        std::ofstream(path) << text;
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    }
    // The script started in the folder on this build folder, two shards, seeds 5 and 6,
    // without the caller's sanitizer options.
    std::string Balance(const std::string &build, int *code)
    {
        return Shell("cd '" + dir_ + "' && env -u ASAN_OPTIONS bash '" BALANCE_SCRIPT "' '" + build +
                         "' -j 2 --first-seed 5 --seeds 2",
                     code);
    }
    std::string dir_;
};

TEST_F(BalanceScript, FailsWithItsReasonAndPassesOnlyEveryRunBalanced)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(FakeProgram(std::string("#!/usr/bin/env bash\n") + kFakeProgram + c.plays + "\n"));
        int code = 0;
        std::string out = Balance("build", &code);
        EXPECT_EQ(code, c.passes ? 0 : 1) << out;
        for (const char *line : c.says)
            EXPECT_TRUE(SaysLine(out, line)) << "no line '" << line << "' in:\n" << out;
        EXPECT_EQ(out.find("every mission balanced") != std::string::npos, c.passes) << out;
    }
}

// The build folder given relative to where the script starts and given whole play alike.
TEST_F(BalanceScript, TakesTheBuildFolderRelativeOrWhole)
{
    ASSERT_NO_FATAL_FAILURE(FakeProgram(std::string("#!/usr/bin/env bash\n") + kFakeProgram + "each play\n"));
    for (const std::string &build : {std::string("build"), std::string("./build/"), dir_ + "/build"}) {
        SCOPED_TRACE(build);
        int code = 0;
        std::string out = Balance(build, &code);
        EXPECT_EQ(code, 0) << out;
        EXPECT_TRUE(SaysLine(out, "MISSION1_1  passive  0/2 ")) << out;
    }
}

TEST_F(BalanceScript, SaysTheProgramIsNotBuilt)
{
    int code = 0;
    std::string out = Balance("build", &code);
    EXPECT_EQ(code, 1) << out;
    EXPECT_TRUE(SaysLine(out, "balance: " + dir_ + "/build/tests/game/campaign_balance_table is not built")) << out;
    EXPECT_TRUE(SaysLine(out, "balance: FAILED for seeds 5 to 6")) << out;
}

TEST_F(BalanceScript, SaysTheProgramDoesNotStart)
{
    ASSERT_NO_FATAL_FAILURE(FakeProgram("#!/nonexistent/orvex-shell\n"));
    int code = 0;
    std::string out = Balance("build", &code);
    EXPECT_EQ(code, 1) << out;
    EXPECT_TRUE(SaysLine(out, "balance: " + dir_ + "/build/tests/game/campaign_balance_table does not start (exit "))
        << out;
    EXPECT_NE(out.find("campaign_balance_table: cannot execute"), std::string::npos) << out;
    EXPECT_TRUE(SaysLine(out, "balance: FAILED for seeds 5 to 6")) << out;
}

}  // namespace
