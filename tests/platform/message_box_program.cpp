// A small program that shows the device layer's message box the way the game does (its
// own file executed again as the box's process), for the box's process tests. With
// BOX_HELD_LOCK=1 another thread holds a lock that opening the display takes, from
// before the box is asked for until the program ends: a box made by a fork without a
// fresh program would wait on it for ever. It prints "showing" before it asks for the
// box and "answer N" after (1: shown and closed).
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/device.h"

namespace {

std::mutex g_display_lock;

}  // namespace

// Opening a display takes the lock first (the box's process opens one to measure its
// text), then opens it as Xlib does.
extern "C" Display *XOpenDisplay(const char *name)
{
    std::lock_guard<std::mutex> hold(g_display_lock);
    using OpenFn = Display *(*)(const char *);
    static OpenFn real = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "XOpenDisplay"));
    return real ? real(name) : nullptr;
}

int main(int argc, char **argv)
{
    ovdev::RunMessageBoxIfAsked(argc, argv);
    std::mutex state_lock;
    std::condition_variable changed;
    bool held = false;
    const char *mode = getenv("BOX_HELD_LOCK");
    if (mode && strcmp(mode, "1") == 0) {
        std::thread holder([&] {
            g_display_lock.lock();
            {
                std::lock_guard<std::mutex> lock(state_lock);
                held = true;
            }
            changed.notify_all();
            for (;;)  // held until the program ends
                pause();
        });
        holder.detach();
        std::unique_lock<std::mutex> lock(state_lock);
        changed.wait(lock, [&] { return held; });
    }
    printf("showing\n");
    fflush(stdout);
    std::string error;
    const bool shown = ovdev::ShowMessageBox("Box of its own", "A box shown by a process of its own.", &error);
    printf("answer %d %s\n", shown ? 1 : 0, error.c_str());
    fflush(stdout);
    // The held lock's thread is still waiting: the program ends without joining it.
    _Exit(shown ? 0 : 1);
}
