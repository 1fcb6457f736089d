// scripts/rerun-sanitizer-failures.sh on fake build folders: each holds one CTest test
// whose first run fails in a chosen way (a sanitizer's report, a hang CTest times out, the
// leak tracer's own crash, a failure of its own) and whose later runs pass or fail, run by
// CTest as the test command runs the sanitizer tests. The script passes a test only when its
// first run timed out or met the tracer's crash, held no sanitizer report, and the rerun
// passed; it never runs a reported test or a test's own failure again.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/command_output.h"

namespace {

// What a fake test prints and how it ends, as bash commands.
const char kPasses[] = "echo '[  PASSED  ] 1 test.'";
const char kFails[] = "echo 'Expected equality of these values'; exit 1";
const char kHangs[] = "exec sleep infinity";
const char kAddressReport[] =
    "echo '==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010'; "
    "echo 'SUMMARY: AddressSanitizer: heap-use-after-free'; exit 1";
const char kUndefinedReport[] =
    "echo \"gfx/text-draw.cpp:97:16: runtime error: 1e+10 is outside the range of representable values of type 'int'\"; "
    "exit 1";
const char kLeakReport[] =
    "echo '==4242==ERROR: LeakSanitizer: detected memory leaks'; "
    "echo 'SUMMARY: AddressSanitizer: 64 byte(s) leaked in 1 allocation(s).'; exit 23";
const char kTracerCrash[] =
    "echo 'Tracer caught signal 11: addr=0x7f0000001000 pc=0x7f0000002000 sp=0x7f00000ff000'; "
    "echo '==4242==LeakSanitizer has encountered a fatal error.'; exit 1";
const char kLeakReportAndTracerCrash[] =
    "echo '==4242==ERROR: LeakSanitizer: detected memory leaks'; "
    "echo 'Tracer caught signal 11: addr=0x7f0000001000 pc=0x7f0000002000 sp=0x7f00000ff000'; "
    "echo '==4242==LeakSanitizer has encountered a fatal error.'; exit 1";
// The tracer crashes unless the leak check is off.
const char kTracerCrashWithLeakCheck[] =
    "case \"$ASAN_OPTIONS\" in *detect_leaks=0*) echo '[  PASSED  ] 1 test.' ;; "
    "*) echo '==4242==LeakSanitizer has encountered a fatal error.'; exit 1 ;; esac";

struct Case {
    const char *what;
    const char *name;   // the CTest test's name
    const char *first;  // its first run
    const char *later;  // every later run
    bool passes;        // the script's verdict
    int runs;           // how often the test ran in all
    const char *says;   // the script's line about it
};

const Case kCases[] = {
    {"an AddressSanitizer report once", "Pool.UseAfterFree", kAddressReport, kPasses, false, 1,
     "rerun: Pool.UseAfterFree failed: a sanitizer report in its first run: ==4242==ERROR: AddressSanitizer: "
     "heap-use-after-free"},
    {"an undefined-behaviour report once", "Text.HugeScale", kUndefinedReport, kPasses, false, 1,
     "rerun: Text.HugeScale failed: a sanitizer report in its first run: gfx/text-draw.cpp:97:16: runtime error: "
     "1e+10 is outside the range"},
    {"a leak report once", "Cache.Drop", kLeakReport, kPasses, false, 1,
     "rerun: Cache.Drop failed: a sanitizer report in its first run: ==4242==ERROR: LeakSanitizer: detected memory "
     "leaks"},
    {"a leak report and the tracer's crash once", "Cache.DropAtExit", kLeakReportAndTracerCrash, kPasses, false, 1,
     "rerun: Cache.DropAtExit failed: a sanitizer report in its first run"},
    {"a report in a parameterised test", "Shapes/Draw.Case/2", kUndefinedReport, kPasses, false, 1,
     "rerun: Shapes/Draw.Case/2 failed: a sanitizer report in its first run"},
    {"a timeout under load once", "Battle.LongScene", kHangs, kPasses, true, 2,
     "rerun: Battle.LongScene passed when run again"},
    {"the tracer's crash once", "Menu.Shows", kTracerCrash, kPasses, true, 2, "rerun: Menu.Shows passed when run again"},
    {"the tracer's crash whenever leaks are checked", "Menu.Quits", kTracerCrashWithLeakCheck,
     kTracerCrashWithLeakCheck, true, 3, "rerun: Menu.Quits passed; LeakSanitizer's tracer crashed at its exit"},
    {"the tracer's crash, then a leak report", "Menu.Leaks", kTracerCrash, kLeakReportAndTracerCrash, false, 2,
     "rerun: Menu.Leaks failed"},
    {"a timeout, then a failure", "Battle.Stuck", kHangs, kFails, false, 2, "rerun: Battle.Stuck failed"},
    {"a failure every time", "Save.Writes", kFails, kFails, false, 1,
     "rerun: Save.Writes failed: its first run failed on its own, without a timeout or the leak tracer's crash"},
    {"a failure once", "Save.Flaky", kFails, kPasses, false, 1, "rerun: Save.Flaky failed: its first run failed on its own"},
    {"a parameterised test that times out once", "Sizes/Fit.Case/1", kHangs, kPasses, true, 2,
     "rerun: Sizes/Fit.Case/1 passed when run again"},
};

std::string Read(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a shell command without the caller's sanitizer options; its output, and its exit
// status in *status.
std::string Shell(const std::string &command, int *status)
{
    return testsupport::CommandOutput("env -u ASAN_OPTIONS " + command, status);
}

class RerunSanitizerFailures : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvex-rerun-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override
    {
        ASSERT_EQ(system(("rm -rf '" + dir_ + "'").c_str()), 0);
    }
    // A build folder of one test (CTest's own files only) and its first, failed run.
    void FirstRun(const Case &c)
    {
        std::ofstream(dir_ + "/fake-test.sh") << "n=$(( $(cat '" << dir_ << "/runs' 2>/dev/null || echo 0) + 1 ))\n"
                                              << "echo $n > '" << dir_ << "/runs'\n"
                                              << "if [ $n = 1 ]; then " << c.first << "; else " << c.later << "; fi\n";
        // A hanging first run is ended by the test's time limit, as a slow one is under load.
        // The rerun is held to the same limit, so it is one a loaded machine meets: a limit
        // of 1 s ended reruns that had not yet started their shell (machine at 4.5 x its cores).
        std::ofstream(dir_ + "/CTestTestfile.cmake")
            << "add_test([=[" << c.name << "]=] \"bash\" \"" << dir_ << "/fake-test.sh\")\n"
            << "set_tests_properties([=[" << c.name << "]=] PROPERTIES TIMEOUT "
            << (c.first == kHangs ? 8 : 60) << ")\n";
        int status = 0;
        std::string out = Shell("ctest --test-dir '" + dir_ + "'", &status);
        ASSERT_NE(status, 0) << out;
    }
    std::string Rerun(int *status)
    {
        return Shell("bash '" RERUN_SCRIPT "' '" + dir_ + "'", status);
    }
    int Runs()
    {
        return atoi(Read(dir_ + "/runs").c_str());
    }
    std::string dir_;
};

TEST_F(RerunSanitizerFailures, PassesOnlyATimeoutOrTheTracersCrashThatPassesAgain)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(system(("rm -rf '" + dir_ + "' && mkdir '" + dir_ + "'").c_str()), 0);
        ASSERT_NO_FATAL_FAILURE(FirstRun(c));
        int status = 0;
        std::string out = Rerun(&status);
        EXPECT_EQ(status == 0, c.passes) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_EQ(Runs(), c.runs) << out;
    }
}

// A reported test's first output is printed whole, so the report is read in the run's log.
TEST_F(RerunSanitizerFailures, PrintsTheFirstRunsReport)
{
    ASSERT_NO_FATAL_FAILURE(FirstRun(kCases[0]));
    int status = 0;
    std::string out = Rerun(&status);
    EXPECT_NE(out.find("SUMMARY: AddressSanitizer: heap-use-after-free\n"), std::string::npos) << out;
}

// Without the first run's output nothing can be forgiven.
TEST_F(RerunSanitizerFailures, FailsWithoutTheFirstRunsOutput)
{
    const Case passes_again = {"a timeout once", "Menu.Shows", kHangs, kPasses, true, 2, ""};
    ASSERT_NO_FATAL_FAILURE(FirstRun(passes_again));
    ASSERT_EQ(unlink((dir_ + "/Testing/Temporary/LastTest.log").c_str()), 0);
    int status = 0;
    std::string out = Rerun(&status);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("rerun: no output of the first run"), std::string::npos) << out;
    EXPECT_EQ(Runs(), 1) << out;
}

}  // namespace
