// A test program whose one case waits for what never comes, as a stuck test would: run by
// test_program_run_support under a kill at its limit, it must fail with its own message
// before the kill.
#include <gtest/gtest.h>

#include "tests/support/program_run.h"

TEST(StuckWait, WaitsForWhatNeverComes)
{
    ASSERT_TRUE(testsupport::WaitUntilDone([] { return false; })) << "the probe's wait for what never comes";
}
