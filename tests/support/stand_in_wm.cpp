// A stand-in window manager (see stand_in_wm.h).
#include "tests/support/stand_in_wm.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace testsupport {

namespace {

// Set by NoteRefusal while the constructor's probe runs, and cleared just before it, so only
// errors raised by that probe count.
bool s_refused = false;

// Another manager holding the screen makes selecting SubstructureRedirect fail.
int NoteRefusal(Display *, XErrorEvent *)
{
    // Any X error that arrives while this handler is installed counts as a refusal, whatever its
    // code.
    s_refused = true;
    return 0;
}

}  // namespace

// On either failure below, display_ stays null and no thread starts, so running() reports false.
StandInWindowManager::StandInWindowManager(const std::string &display_name, FrameEdges frame) : frame_(frame)
{
    Display *d = XOpenDisplay(display_name.c_str());
    if (!d)
        return;
    const Window root = DefaultRootWindow(d);
    s_refused = false;
    XErrorHandler previous = XSetErrorHandler(NoteRefusal);
    XSelectInput(d, root, SubstructureRedirectMask | SubstructureNotifyMask);
    // XSync waits for the server's answer, so an error from the selection reaches NoteRefusal
    // before the previous handler is put back.
    XSync(d, False);
    XSetErrorHandler(previous);
    if (s_refused) {
        XCloseDisplay(d);
        return;
    }
    // The check window names the manager, on itself and on the root window.
    const Window check = XCreateSimpleWindow(d, root, -1, -1, 1, 1, 0, 0, 0);
    const Atom supporting = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom wm_name = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    // The root and the check window each point at the check window, so a client can see that the
    // named window really exists.
    XChangeProperty(d, root, supporting, XA_WINDOW, 32, PropModeReplace, (const unsigned char *)&check, 1);
    XChangeProperty(d, check, supporting, XA_WINDOW, 32, PropModeReplace, (const unsigned char *)&check, 1);
    XChangeProperty(d, check, wm_name, utf8, 8, PropModeReplace, (const unsigned char *)"stand-in", 8);
    const Atom supported[] = {XInternAtom(d, "_NET_WM_STATE", False),
                              XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False),
                              XInternAtom(d, "_NET_FRAME_EXTENTS", False)};
    // _NET_FRAME_EXTENTS, the third atom, is listed only when windows will be framed.
    XChangeProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    (const unsigned char *)supported, Frames() ? 3 : 2);
    XSync(d, False);
    // display_ is set only once setup has succeeded, and the thread starts last so Run finds the
    // connection ready.
    display_ = d;
    thread_ = std::thread(&StandInWindowManager::Run, this);
}

StandInWindowManager::~StandInWindowManager()
{
    // Run checks stop_ at least every 20 ms, so the join returns soon after; the display is closed
    // only after the thread has stopped using it.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (display_)
        XCloseDisplay(static_cast<Display *>(display_));
}

void StandInWindowManager::Manage(unsigned long window)
{
    Display *d = static_cast<Display *>(display_);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, window, &a))
        return;
    Framed framed;
    // The frame is the window's size plus the edges, at the window's position; for example, a
    // 200x100 window with edges 4, 4, 20, 4 gets a 208x128 frame.
    framed.frame = XCreateSimpleWindow(d, DefaultRootWindow(d), a.x, a.y, (unsigned)(a.width + frame_.left + frame_.right),
                                       (unsigned)(a.height + frame_.top + frame_.bottom), 0, 0, 0x3070b0);
    // Requests of the window now reach the manager through its frame.
    XSelectInput(d, framed.frame, SubstructureRedirectMask | SubstructureNotifyMask);
    // With the window in the save set, the window is put back under the root if this connection
    // closes, so it is not lost with its frame.
    XAddToSaveSet(d, window);
    XReparentWindow(d, window, framed.frame, frame_.left, frame_.top);
    // This entry is how later ConfigureRequest and DestroyNotify events recognise the window as
    // framed.
    framed_[window] = framed;
    PlaceFramed(window, framed, a.x, a.y, a.width, a.height, frame_);
    XMapWindow(d, window);
    XMapWindow(d, framed.frame);
}

void StandInWindowManager::PlaceFramed(unsigned long window, const Framed &framed, int x, int y, int width, int height,
                                       const FrameEdges &extents)
{
    Display *d = static_cast<Display *>(display_);
    // The values go in left, right, top, bottom order, the order _NET_FRAME_EXTENTS uses.
    const long announced[4] = {extents.left, extents.right, extents.top, extents.bottom};
    XChangeProperty(d, window, XInternAtom(d, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32, PropModeReplace,
                    (const unsigned char *)announced, 4);
    XMoveResizeWindow(d, framed.frame, x, y, (unsigned)(width + extents.left + extents.right),
                      (unsigned)(height + extents.top + extents.bottom));
    XMoveResizeWindow(d, window, extents.left, extents.top, (unsigned)width, (unsigned)height);
    // The window's own ConfigureNotify says where it lies in its frame; this one says
    // where it is on the screen.
    XEvent e = {};
    e.xconfigure.type = ConfigureNotify;
    e.xconfigure.display = d;
    e.xconfigure.event = window;
    e.xconfigure.window = window;
    // The screen position is the frame's corner plus the edges; for example, x = 100 with left = 4
    // gives 104.
    e.xconfigure.x = x + extents.left;
    e.xconfigure.y = y + extents.top;
    e.xconfigure.width = width;
    e.xconfigure.height = height;
    e.xconfigure.above = None;
    XSendEvent(d, window, False, StructureNotifyMask, &e);
}

void StandInWindowManager::Run()
{
    Display *d = static_cast<Display *>(display_);
    const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
    const Atom fullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    const int screen_w = DisplayWidth(d, DefaultScreen(d)), screen_h = DisplayHeight(d, DefaultScreen(d));
    while (!stop_) {
        // Waiting on the socket with a 20 ms timeout, instead of blocking in XNextEvent, lets the
        // loop notice stop_.
        if (!XPending(d)) {
            pollfd p = {ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 20);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapRequest) {
            const Window window = e.xmaprequest.window;
            // Only a window mapped for the first time gets a frame; a framed window mapped again,
            // and every window when not framing, is simply mapped.
            if (Frames() && !framed_.count(window))
                Manage(window);
            else
                XMapWindow(d, window);
        } else if (e.type == ConfigureRequest && framed_.count(e.xconfigurerequest.window)) {
            // A framed window moves its frame and sizes itself; in full screen it stays
            // over the screen.
            const XConfigureRequestEvent &r = e.xconfigurerequest;
            const Framed &framed = framed_[r.window];
            XWindowAttributes frame, window;
            // If either window has gone, the request is dropped.
            if (!XGetWindowAttributes(d, framed.frame, &frame) || !XGetWindowAttributes(d, r.window, &window))
                continue;
            if (framed.fullscreen) {
                PlaceFramed(r.window, framed, 0, 0, screen_w, screen_h, FrameEdges());
            } else {
                // A field the request leaves unset keeps its current value: the frame's corner for
                // the position, the window's own size for width and height.
                PlaceFramed(r.window, framed, (r.value_mask & CWX) ? r.x : frame.x, (r.value_mask & CWY) ? r.y : frame.y,
                            (r.value_mask & CWWidth) ? r.width : window.width,
                            (r.value_mask & CWHeight) ? r.height : window.height, frame_);
            }
        } else if (e.type == ConfigureRequest) {
            const XConfigureRequestEvent &r = e.xconfigurerequest;
            XWindowChanges changes;
            changes.x = r.x;
            changes.y = r.y;
            changes.width = r.width;
            changes.height = r.height;
            changes.border_width = r.border_width;
            changes.sibling = r.above;
            changes.stack_mode = r.detail;
            // For an unframed window, the request is passed on unchanged, and value_mask picks the
            // fields that apply.
            XConfigureWindow(d, r.window, (unsigned)r.value_mask, &changes);
        } else if (e.type == DestroyNotify && framed_.count(e.xdestroywindow.window)) {
            // The frame is destroyed along with its window, and the entry is removed so the window
            // id can be reused cleanly.
            XDestroyWindow(d, framed_[e.xdestroywindow.window].frame);
            framed_.erase(e.xdestroywindow.window);
        } else if (e.type == ClientMessage && e.xclient.message_type == state) {
            // data.l[0]: 0 remove, 1 add, 2 toggle; l[1] and l[2]: the states.
            const XClientMessageEvent &m = e.xclient;
            // A message that names neither state as full screen is ignored.
            if ((Atom)m.data.l[1] != fullscreen && (Atom)m.data.l[2] != fullscreen)
                continue;
            Atom *now = nullptr;
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            XGetWindowProperty(d, m.window, state, 0, 16, False, XA_ATOM, &type, &format, &count, &after,
                               (unsigned char **)&now);
            // Only the first atom is read; this loop writes the property as full screen alone or
            // as empty.
            const bool was = count > 0 && now && now[0] == fullscreen;
            if (now)
                XFree(now);
            // Action 1 turns full screen on, and 2 toggles it; for example, a toggle while was is
            // true gives off, and action 0 always gives off.
            const bool on = m.data.l[0] == 1 || (m.data.l[0] == 2 && !was);
            XChangeProperty(d, m.window, state, XA_ATOM, 32, PropModeReplace, (const unsigned char *)&fullscreen,
                            on ? 1 : 0);
            const auto found = framed_.find(m.window);
            if (found != framed_.end()) {
                found->second.fullscreen = on;
                XWindowAttributes window;
                // When full screen ends, the frame's corner goes to the screen's corner and the
                // window keeps the size it has, which is still the screen's.
                if (on)
                    PlaceFramed(m.window, found->second, 0, 0, screen_w, screen_h, FrameEdges());
                else if (XGetWindowAttributes(d, m.window, &window))
                    PlaceFramed(m.window, found->second, 0, 0, window.width, window.height, frame_);
            } else if (on) {
                // An unframed window is only covered over the screen when it goes full screen;
                // when it leaves, nothing moves it.
                XMoveResizeWindow(d, m.window, 0, 0, (unsigned)screen_w, (unsigned)screen_h);
            }
        }
        // Each event's requests are sent out before the next wait.
        XFlush(d);
    }
}

}  // namespace testsupport
