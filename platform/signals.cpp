// The shutdown-signal handlers and their hand-over to the event queue. The handler
// only stores the signal number (an async-signal-safe atomic store); the pumping
// thread turns it into a navigator exit event on its next bps_get_event.
#include "platform/signals.h"

#include <string.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <mutex>

#include "platform/device.h"
#include "platform/events.h"

namespace ovdev {
namespace {

const int kShutdownSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> g_pending_signal{0};
std::atomic<int> g_received_signal{0};
std::atomic<bool> g_installed{false};
// Signals taken since the handlers were (re-)armed: the first asks for the shutdown.
std::atomic<int> g_since_armed{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free store");

// The words a second signal writes before it ends the process (SetCutShortWords): the
// handler reads the one published last. A text is kept for a few publications after it
// was replaced, so that a handler still writing it never reads freed memory.
std::atomic<const char *> g_cut_short_words{nullptr};
std::mutex g_cut_short_lock;
const size_t kKeptWords = 16;
std::unique_ptr<char[]> g_kept_words[kKeptWords];
size_t g_next_kept = 0;

void WriteAll(const char *text, size_t length) {
    while (length > 0) {
        const ssize_t n = write(STDERR_FILENO, text, length);
        if (n <= 0) return;
        text += n;
        length -= (size_t)n;
    }
}

void OnShutdownSignal(int signal_number) {
    // A signal after the first: the shutdown under way is cut short. What it had yet to
    // make is said before the process ends, never dropped without a word.
    g_received_signal.store(signal_number, std::memory_order_relaxed);
    if (g_since_armed.fetch_add(1, std::memory_order_relaxed) != 0) {
        static const char kCutShort[] = "The run was ended by a second signal before its end was done.\n";
        WriteAll(kCutShort, sizeof kCutShort - 1);
        const char *words = g_cut_short_words.load(std::memory_order_acquire);
        if (words) WriteAll(words, strlen(words));
        _exit(1);
    }
    g_pending_signal.store(signal_number, std::memory_order_relaxed);
}

}  // namespace

void InstallShutdownSignals() {
    struct sigaction action = {};
    action.sa_handler = OnShutdownSignal;
    sigemptyset(&action.sa_mask);
    // The first signal asks for a shutdown; a later one ends the process at once, after
    // saying what the shutdown had yet to make (OnShutdownSignal). SA_RESTART: reads and
    // waits elsewhere are not cut short.
    action.sa_flags = SA_RESTART;
    g_since_armed.store(0, std::memory_order_relaxed);
    for (int signal_number : kShutdownSignals) sigaction(signal_number, &action, nullptr);
    g_installed.store(true, std::memory_order_relaxed);
}

int ShutdownSignalReceived() { return g_received_signal.load(std::memory_order_relaxed); }

void SetCutShortWords(const char *text) {
    std::lock_guard<std::mutex> lock(g_cut_short_lock);
    if (!text || !text[0]) {
        g_cut_short_words.store(nullptr, std::memory_order_release);
        return;
    }
    const size_t length = strlen(text);
    std::unique_ptr<char[]> copy(new char[length + 1]);
    memcpy(copy.get(), text, length + 1);
    g_cut_short_words.store(copy.get(), std::memory_order_release);
    g_kept_words[g_next_kept] = std::move(copy);
    g_next_kept = (g_next_kept + 1) % kKeptWords;
}

namespace detail {

void DeliverShutdownSignal() {
    const int signal_number = g_pending_signal.exchange(0, std::memory_order_relaxed);
    if (signal_number == 0) return;
    // Navigator events are dropped until the program asks for them: keep the signal
    // pending until the exit event is really queued (unless a newer one came meanwhile).
    if (!PushEvent(MakeExitEvent())) {
        int none = 0;
        g_pending_signal.compare_exchange_strong(none, signal_number, std::memory_order_relaxed);
    }
}

bool ShutdownSignalsInstalled() { return g_installed.load(std::memory_order_relaxed); }

}  // namespace detail
}  // namespace ovdev
