// The message box as a process of its own, on a private Xvfb: it comes up while another
// thread of the program holds a lock the box's process takes, and a program that is
// killed takes its box off the screen with it.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/program_on_xvfb.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_files.h"

namespace {

const char kTitle[] = "Box of its own";

class MessageBoxProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvex-box-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        EXPECT_EQ(testsupport::RemoveTree(dir_), "");
    }
    std::string Output() const
    {
        std::ifstream in(dir_ + "/run.out");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string dir_;
};

TEST_F(MessageBoxProcess, ComesUpWhileAnotherThreadHoldsALockItsProcessTakes)
{
    testsupport::ProgramOnXvfb x("800x600x24");
    if (x.name().empty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs xvfb)";
    ASSERT_NE(x.display(), nullptr);
    x.Start(MESSAGE_BOX_PROGRAM, dir_, dir_ + "/run.out", {"BOX_HELD_LOCK=1"});
    const Window box = x.FindWindow(kTitle);
    ASSERT_NE(box, 0u) << "no box while the lock is held\n" << Output();
    EXPECT_NE(Output().find("showing\n"), std::string::npos) << Output();
    x.Shot(std::string(ORVEX_SHOTS_DIR) + "/message-box", "box-while-a-lock-is-held.png");
    x.CloseFromTitleBar(box);
    EXPECT_EQ(x.Wait(testsupport::TestDeadline::LimitSeconds()), 0) << Output();
    EXPECT_NE(Output().find("answer 1"), std::string::npos) << Output();
}

TEST_F(MessageBoxProcess, AKilledProgramTakesItsBoxWithIt)
{
    testsupport::ProgramOnXvfb x("800x600x24");
    if (x.name().empty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs xvfb)";
    ASSERT_NE(x.display(), nullptr);
    x.Start(MESSAGE_BOX_PROGRAM, dir_, dir_ + "/run.out");
    const Window box = x.FindWindow(kTitle);
    ASSERT_NE(box, 0u) << Output();
    // Killed: no handler of the program runs, only the box's death signal can end it.
    x.Signal(SIGKILL);
    x.Wait(testsupport::TestDeadline::LimitSeconds());
    ASSERT_FALSE(x.Running()) << Output();
    EXPECT_TRUE(testsupport::WaitUntilDone([&] { return !x.WindowExists(box); }))
        << "the box stays on screen after its program was killed";
}

}  // namespace
