// Every CTest run in the project's scripts fails when it finds no tests. CTest passes a
// run that found none (it prints "No tests were found!!!" and exits 0), so a test stage
// whose build lost its tests, or a rerun whose pattern matches nothing, would pass without
// having run anything. The scripts are searched for every ctest command that runs tests
// (every shell script of the tree and the CI's entry), and each one is run as written, its
// variables set, on build folders that hold no tests: each must fail, saying it found none.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/command_output.h"

namespace fs = std::filesystem;

namespace {

struct Invocation {
    std::string where;    // "scripts/test.sh:82"
    std::string command;  // from "ctest" to the end of its command
};

std::string Read(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The scripts of the tree: every *.sh outside build folders and .git, and the CI's entry.
std::vector<fs::path> Scripts()
{
    std::vector<fs::path> found;
    const fs::path root = SOURCE_DIR;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name == ".git" || name.rfind("build", 0) == 0)) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && it->path().extension() == ".sh")
            found.push_back(it->path());
    }
    if (fs::is_regular_file(root / ".ci" / "run"))
        found.push_back(root / ".ci" / "run");
    return found;
}

// The ctest commands of a script that run tests (not those that only list them), each cut
// at the end of its command; continued lines are joined and comments skipped.
std::vector<Invocation> CtestRuns(const fs::path &script)
{
    static const std::regex kCtest("(^|[\\s;(!|&])ctest\\s");
    std::vector<Invocation> runs;
    std::istringstream in(Read(script));
    std::string line, joined;
    int number = 0, first = 0;
    while (std::getline(in, line)) {
        number++;
        if (joined.empty())
            first = number;
        if (!line.empty() && line.back() == '\\') {
            joined += line.substr(0, line.size() - 1) + " ";
            continue;
        }
        joined += line;
        const std::string text = joined;
        joined.clear();
        const size_t code = text.find_first_not_of(" \t");
        if (code == std::string::npos || text[code] == '#')
            continue;
        std::smatch m;
        if (!std::regex_search(text, m, kCtest))
            continue;
        std::string command = text.substr(m.position(0) + m.length(1));
        for (const char *end : {";", "|", "&&", " >", " 2>"}) {
            const size_t at = command.find(end);
            if (at != std::string::npos)
                command.resize(at);
        }
        if (command.find("--show-only") != std::string::npos)
            continue;
        runs.push_back({fs::relative(script, SOURCE_DIR).string() + ":" + std::to_string(first), command});
    }
    return runs;
}

std::vector<Invocation> AllCtestRuns()
{
    std::vector<Invocation> all;
    for (const fs::path &script : Scripts())
        for (const Invocation &run : CtestRuns(script))
            all.push_back(run);
    return all;
}

class CtestStages : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvex-ctest-stages-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The folders the scripts name, and the one a script's $dir names, without tests.
        for (const char *folder : {"build", "build-asan", "build-fuzz", "build-tsan", "empty"}) {
            fs::create_directories(dir_ + "/" + folder);
            std::ofstream(dir_ + "/" + folder + "/CTestTestfile.cmake") << "# no tests\n";
        }
    }
    void TearDown() override
    {
        fs::remove_all(dir_);
    }
    // The command run as the script runs it, in the folder of empty builds.
    std::string Run(const std::string &command, int *status)
    {
        const std::string quoted = "'" + std::regex_replace(command, std::regex("'"), "'\\''") + "'";
        return testsupport::CommandOutput("cd '" + dir_ +
                                              "' && env -u ASAN_OPTIONS jobs=1 dir=empty pattern='^none$' bash -c " +
                                              quoted,
                                          status);
    }
    std::string dir_;
};

TEST_F(CtestStages, EveryCtestRunOfTheScriptsFailsWhenItFindsNoTests)
{
    const std::vector<Invocation> runs = AllCtestRuns();
    // The test command's two stages and the sanitizer reruns at least.
    bool test_command = false, reruns = false;
    for (const Invocation &run : runs) {
        test_command = test_command || run.where.rfind("scripts/test.sh:", 0) == 0;
        reruns = reruns || run.where.rfind("scripts/rerun-sanitizer-failures.sh:", 0) == 0;
    }
    EXPECT_TRUE(test_command && reruns) << "the search missed the test command's stages or the reruns";
    EXPECT_GE(runs.size(), 4u);
    for (const Invocation &run : runs) {
        int status = 0;
        const std::string out = Run(run.command, &status);
        EXPECT_NE(status, 0) << run.where << ": '" << run.command << "' passes having run no test:\n" << out;
        EXPECT_NE(out.find("No tests were found"), std::string::npos)
            << run.where << ": '" << run.command << "' did not reach its empty build:\n" << out;
    }
}

// CTest's own default, which the stages must not keep: a run that finds nothing passes.
TEST_F(CtestStages, CtestAloneRunsNothingAndPasses)
{
    int status = -1;
    const std::string out = Run("ctest --test-dir build", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("No tests were found"), std::string::npos) << out;
}

}  // namespace
