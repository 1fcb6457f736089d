// A stand-in window manager for tests on a private X server: on its own connection and
// thread it names itself on the root window as desktop window managers do (so programs
// take it for one), maps and configures windows as they ask, and answers the
// _NET_WM_STATE full-screen requests: a window going full screen is put over the whole
// screen; a window leaving full screen is left where it is, as several real managers
// leave it, so that only the program can put it back where it was.
//
// By default it frames nothing. Given a frame, it frames the windows it maps as
// reparenting managers do: each window goes into a frame window of its own with the
// frame's edges around it, announced in _NET_FRAME_EXTENTS; a window's request for a
// position is where the corner of its frame goes (the default north-west gravity), and
// the window learns its place on the screen from a synthetic ConfigureNotify. In full
// screen the window covers the frame, which covers the screen, and the extents are
// none; leaving full screen the edges come back around it with the frame's corner
// still at the screen's corner.
#ifndef TESTS_SUPPORT_STAND_IN_WM_H
#define TESTS_SUPPORT_STAND_IN_WM_H

#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace testsupport {

// The widths of a window frame's edges in pixels; all 0: no frame.
struct FrameEdges {
    int left = 0, right = 0, top = 0, bottom = 0;
};

class StandInWindowManager {
public:
    // Manages the screen of display (":N"), framing windows with frame; running() is
    // false when it could not (no display, or another manager has the screen).
    explicit StandInWindowManager(const std::string &display, FrameEdges frame = FrameEdges());
    ~StandInWindowManager();
    StandInWindowManager(const StandInWindowManager &) = delete;
    StandInWindowManager &operator=(const StandInWindowManager &) = delete;

    bool running() const { return thread_.joinable(); }

private:
    // A framed window: its frame and whether it is full screen.
    struct Framed {
        unsigned long frame = 0;
        bool fullscreen = false;
    };

    void Run();
    bool Frames() const { return frame_.left || frame_.right || frame_.top || frame_.bottom; }
    // Puts a window about to be mapped into a new frame where the window is, and maps both.
    void Manage(unsigned long window);
    // Gives a framed window its size and its frame's corner, with the edges of extents.
    void PlaceFramed(unsigned long window, const Framed &framed, int x, int y, int width, int height,
                     const FrameEdges &extents);

    void *display_ = nullptr;  // the manager's own Display
    FrameEdges frame_;
    std::map<unsigned long, Framed> framed_;  // by window; only the manager's thread uses it
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace testsupport

#endif
