// A program test's fixture on a private Xvfb (tests/support/program_on_xvfb.h), as a
// desktop player starts the program: the server is started before the fixture's own
// set-up and stopped before its own tear-down; without Xvfb the test skips.
//
// The including target links the private Xvfb's support (orvex_add_program_test's
// ON_XVFB).
#ifndef TESTS_ENTRY_PROGRAM_ON_SCREEN_FIXTURE_H
#define TESTS_ENTRY_PROGRAM_ON_SCREEN_FIXTURE_H

#include <memory>
#include <string>

#include "tests/entry/program_run_fixture.h"
#include "tests/support/program_on_xvfb.h"

namespace programrun {

// Fixture is a ProgramRunTest whose set-up lays out the run folder.
template <class Fixture>
class OnScreen : public Fixture {
protected:
    void SetUp() override
    {
        x_ = std::make_unique<testsupport::ProgramOnXvfb>("1920x1080x24");
        if (x_->name().empty())
            GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs xvfb)";
        ASSERT_NE(x_->display(), nullptr);
        Fixture::SetUp();
    }
    void TearDown() override
    {
        x_.reset();
        Fixture::TearDown();
    }
    // Starts the program (told to end on a sanitizer report) and waits until its main
    // menu is shown; then finds its window.
    void LaunchToMainMenu()
    {
        ASSERT_NO_FATAL_FAILURE(
            x_->Start(kProgram, this->dir_.string(), (this->dir_ / "run.out").string(), {kHaltOnSanitizerReport}));
        ASSERT_TRUE(testsupport::WaitUntilDone(
            [&] { return this->Log(1).find("Screen 'MainMenu' shown.") != std::string::npos; }))
            << this->Log(1) << this->Output();
        window_ = x_->FindWindow("Orvex Game");
        ASSERT_NE(window_, 0u);
    }

    std::unique_ptr<testsupport::ProgramOnXvfb> x_;
    Window window_ = 0;
};

}  // namespace programrun

#endif
