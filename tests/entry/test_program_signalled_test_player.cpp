// The automated test player's unattended run ended from outside before its stop, in the
// built program: SIGTERM once its named mission's battle is on. The run has not done what
// it was asked, so it ends with status 1 and says so on standard error (a player's run:
// nothing of the log is echoed there). A run that reaches its stop by itself is the
// other tests' (status 0). A second SIGTERM while the run ends (paused at one of the
// end's saves) ends it at once, status 1, with the saves that still wait said on
// standard error: never lost without a word.
#include "tests/entry/program_run_fixture.h"

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace programrun;

class ProgramSignalledTestPlayer : public ProgramRunTest {
protected:
    void TearDown() override
    {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        ProgramRunTest::TearDown();
    }
    // Starts the program headless in the run folder with the script and the arguments,
    // standard output and standard error each to a file of their own.
    void Start(const std::string &script, const std::string &args, const std::string &wrapper = "")
    {
        std::ofstream(dir_ / "exit.txt", std::ios::trunc) << script;
        const std::string command = "cd '" + dir_.string() + "' && exec " + wrapper + " '" + kProgram +
                                    "' --headless --script exit.txt " + args + " > out.txt 2> err.txt";
        child_ = fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), (char *)nullptr);
            _exit(127);
        }
    }
    // The program's exit status as waitpid gives it; -1 when it did not end in the test's
    // time (it is killed then).
    int Wait()
    {
        int status = -1;
        const bool ended = testsupport::WaitUntilDone([&] { return waitpid(child_, &status, WNOHANG) == child_; });
        if (!ended)
            return -1;
        child_ = 0;
        return status;
    }

    pid_t child_ = 0;
};

// SIGTERM while the named mission's battle is on: status 1, and standard error says the
// run was ended by that signal before its stop.
TEST_F(ProgramSignalledTestPlayer, ARunEndedBySigtermBeforeItsStopEndsWithAFailureAndSaysSo)
{
    Start(kUntilThePlayerStops, "--features AUTO_TESTING_MODE --seed 1 --autoplay-mission CHAPTER1:MISSION1_1 "
                                "--autoplay-stop 1 --autoplay-limit 900");
    const fs::path log = dir_ / LogName(1);
    ASSERT_TRUE(testsupport::WaitUntilDone(
        [&] { return ReadAll(log).find("Screen 'Game' shown.") != std::string::npos; }))
        << ReadAll(log);
    ASSERT_EQ(kill(child_, SIGTERM), 0);
    const int status = Wait();
    const std::string err = ReadAll(dir_ / "err.txt");
    ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << err;
    EXPECT_EQ(WEXITSTATUS(status), 1) << err;
    EXPECT_EQ(Count(err, "AI player: the run was ended by SIGTERM before its stop (in battle 'CHAPTER1:MISSION1_1', "
                         "0 result screens played of 1); the run ends with status 1."),
              1u)
        << err;
    EXPECT_EQ(Count(ReadAll(log), "AI player: battle '"), 0u) << "no battle ended by itself";
}

// SIGTERM once the run's stop is reached, while its last result screen is up (as it is
// pushed, before the test player's frame counts it, and once it is shown): the run did
// what it was asked; standard error says the signal came after its stop, and the status
// is the run's own (0: it saved everything). The battle is ended by the run's limit (a
// loss after 3 game seconds): every result screen counts alike towards the stop.
TEST_F(ProgramSignalledTestPlayer, ASigtermAfterTheStopIsReachedSaysSoAndKeepsTheStatus)
{
    for (const char *moment : {"PushScreen: 'LevelLost'", "Screen 'LevelLost' shown."}) {
        SCOPED_TRACE(moment);
        fs::remove_all(dir_ / "data");
        Start(kUntilThePlayerStops, "--features AUTO_TESTING_MODE --seed 7 --autoplay-mission CHAPTER1:MISSION1_1 "
                                    "--autoplay-stop 1 --autoplay-limit 3");
        const fs::path log = dir_ / LogName(1);
        ASSERT_TRUE(testsupport::WaitUntilDone([&] { return ReadAll(log).find(moment) != std::string::npos; }))
            << ReadAll(log);
        ASSERT_EQ(kill(child_, SIGTERM), 0);
        const int status = Wait();
        const std::string err = ReadAll(dir_ / "err.txt");
        ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << err;
        EXPECT_EQ(WEXITSTATUS(status), 0) << err;
        EXPECT_EQ(Count(err, "before its stop"), 0u) << err;
        EXPECT_EQ(Count(err, "AI player: the run was ended by SIGTERM after its stop was reached (1 result screen "
                             "played of 1), while its last result's screens were up: what it was asked is played, "
                             "so the signal leaves the run's status as it is."),
                  1u)
            << err;
    }
}

// Two quick SIGTERMs: the first ends the battle, the second comes while the run ends (at
// a save of the end, where the program is held until the signal is sent). A save that
// waits then (the profile index, a folder standing at its name) is said on standard
// error before the process ends, and the status is 1.
TEST_F(ProgramSignalledTestPlayer, ASecondSigtermWhileTheRunEndsSaysWhatStillWaits)
{
    const fs::path folder = dir_ / kUserDir;
    fs::create_directories(folder / "profiles/index.xml/kept");
    const fs::path armed = dir_ / "armed";
    Start(kUntilThePlayerStops,
          "--features AUTO_TESTING_MODE --seed 1 --autoplay-mission CHAPTER1:MISSION1_1 --autoplay-stop 1 "
          "--autoplay-limit 900",
          AtFileSteps(ORVEX_STEP_KILLER, dir_, "Orvex_Game/profiles", "ORVEX_PAUSE_ARMED_BY='" + armed.string() + "'"));
    const fs::path log = dir_ / LogName(1);
    ASSERT_TRUE(testsupport::WaitUntilDone([&] {
        const std::string text = ReadAll(log);
        return text.find("Screen 'Game' shown.") != std::string::npos &&
               text.find("Unable to save 'user://profiles/index.xml'") != std::string::npos;
    })) << ReadAll(log);
    // The next save of a profile (the end's) holds the program once the first signal is sent.
    std::ofstream(armed) << "armed\n";
    ASSERT_EQ(kill(child_, SIGTERM), 0);
    ASSERT_TRUE(testsupport::WaitUntilDone(
        [&] { return ReadAll(dir_ / "steps.txt").find("paused after an armed step") != std::string::npos; }))
        << ReadAll(dir_ / "steps.txt") << ReadAll(log);
    ASSERT_NE(ReadAll(log).find("ORVEX Shutdown."), std::string::npos) << "held before the run's end\n" << ReadAll(log);
    ASSERT_EQ(kill(child_, SIGTERM), 0);
    std::ofstream(armed.string() + "-go") << "go\n";
    const int status = Wait();
    const std::string err = ReadAll(dir_ / "err.txt");
    ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << err;
    EXPECT_EQ(WEXITSTATUS(status), 1) << err;
    EXPECT_EQ(Count(err, "The run was ended by a second signal before its end was done."), 1u) << err;
    EXPECT_EQ(Count(err, "\"profiles/index.xml\" in the game's save folder could not be written: it is a folder, not "
                         "a file"),
              1u)
        << err;
    EXPECT_TRUE(fs::is_directory(folder / "profiles/index.xml/kept"));
}

}  // namespace
