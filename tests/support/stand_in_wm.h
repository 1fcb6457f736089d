// A stand-in window manager for tests on a private X server: on its own connection and
// thread it names itself on the root window as desktop window managers do (so programs
// take it for one), maps and configures windows as they ask, and answers the
// _NET_WM_STATE full-screen requests: a window going full screen is put over the whole
// screen; a window leaving full screen is left where it is, as several real managers
// leave it, so that only the program can put it back where it was. It frames nothing.
#ifndef TESTS_SUPPORT_STAND_IN_WM_H
#define TESTS_SUPPORT_STAND_IN_WM_H

#include <atomic>
#include <string>
#include <thread>

namespace testsupport {

class StandInWindowManager {
public:
    // Manages the screen of display (":N"); running() is false when it could not (no
    // display, or another manager has the screen).
    explicit StandInWindowManager(const std::string &display);
    ~StandInWindowManager();
    StandInWindowManager(const StandInWindowManager &) = delete;
    StandInWindowManager &operator=(const StandInWindowManager &) = delete;

    bool running() const { return thread_.joinable(); }

private:
    void Run();

    void *display_ = nullptr;  // the manager's own Display
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace testsupport

#endif
