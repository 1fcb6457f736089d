// SIGTERM, SIGINT and SIGHUP turn into the navigator's exit request on the pumping
// thread, kept until navigator events are asked for; a second one ends the process with
// status 1, saying first what the shutdown had yet to save.
#include <csignal>
#include <chrono>
#include <thread>

#include <unistd.h>

#include "platform/signals.h"
#include "platform_fixture.h"

namespace {

using namespace ovdev;
using ovdev_test::FreshDevice;

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

class ShutdownSignals : public FreshDevice {
protected:
    void SetUp() override {
        FreshDevice::SetUp();
        ASSERT_EQ(bps_initialize(), BPS_SUCCESS);
    }
    void TearDown() override {
        // Nothing pending may leak into the next test: drain it with navigator events on.
        navigator_request_events(0);
        bps_event_t *event = nullptr;
        while (bps_get_event(&event, 0) == BPS_SUCCESS && event) {
        }
        for (int s : kSignals) std::signal(s, SIG_DFL);
        headless::reset();
    }

    static bool IsExit(bps_event_t *event) {
        return event && bps_event_get_domain(event) == navigator_get_domain() &&
               bps_event_get_code(event) == NAVIGATOR_EXIT;
    }
};

TEST_F(ShutdownSignals, EachSignalBecomesOneExitRequest) {
    ASSERT_EQ(navigator_request_events(0), BPS_SUCCESS);
    for (int s : kSignals) {
        SCOPED_TRACE(s);
        InstallShutdownSignals();
        ASSERT_EQ(raise(s), 0);
        bps_event_t *event = nullptr;
        ASSERT_EQ(bps_get_event(&event, 0), BPS_SUCCESS);
        EXPECT_TRUE(IsExit(event));
        ASSERT_EQ(bps_get_event(&event, 0), BPS_SUCCESS);
        EXPECT_EQ(event, nullptr) << "one signal, one request";
        // Kept for the end of the run: one ended from outside waits for no answer.
        EXPECT_EQ(ShutdownSignalReceived(), s);
    }
}

TEST_F(ShutdownSignals, SignalBeforeNavigatorEventsWaitsForThem) {
    InstallShutdownSignals();
    ASSERT_EQ(raise(SIGTERM), 0);
    bps_event_t *event = nullptr;
    ASSERT_EQ(bps_get_event(&event, 0), BPS_SUCCESS);
    EXPECT_EQ(event, nullptr) << "navigator events are not asked for yet";
    ASSERT_EQ(navigator_request_events(0), BPS_SUCCESS);
    ASSERT_EQ(bps_get_event(&event, 0), BPS_SUCCESS);
    EXPECT_TRUE(IsExit(event)) << "the signal was kept, not dropped";
}

TEST_F(ShutdownSignals, BlockingWaitWakesForASignal) {
    ASSERT_EQ(navigator_request_events(0), BPS_SUCCESS);
    InstallShutdownSignals();
    std::thread sender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(getpid(), SIGHUP);
    });
    const auto start = std::chrono::steady_clock::now();
    bps_event_t *event = nullptr;
    ASSERT_EQ(bps_get_event(&event, 10000), BPS_SUCCESS);
    sender.join();
    EXPECT_TRUE(IsExit(event));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// A second signal while the shutdown runs ends the process at once, status 1, after
// saying on standard error that the run was cut short and what it had yet to save; any
// of the signals after any other.
TEST_F(ShutdownSignals, SecondSignalEndsTheProcessSayingWhatWaits) {
    for (int first : kSignals) {
        for (int second : kSignals) {
            SCOPED_TRACE(std::to_string(first) + " then " + std::to_string(second));
            EXPECT_EXIT(
                {
                    InstallShutdownSignals();
                    SetCutShortWords("\"user/stats-v111.dat\" could not be written.\n");
                    raise(first);   // asks for a shutdown
                    raise(second);  // the shutdown hangs: this one ends the process
                    _exit(0);
                },
                ::testing::ExitedWithCode(1),
                "ended by a second signal before its end was done[.]\n\"user/stats-v111[.]dat\" could not be written");
        }
    }
    SetCutShortWords(nullptr);
}

}  // namespace
