// The control functions of the headless backend: injecting events, arming failures,
// reading back the device state and scheduling scripts (format in headless.h).
#include "platform/headless.h"

#include <map>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/call_trace.h"
#include "platform/device_state.h"
#include "platform/events.h"
#include "platform/headless_backend.h"
#include "platform/screen.h"

namespace ovdev {
namespace headless {
namespace {

// Declared here so that inject_touch can use it. It is defined further down in the same anonymous
// namespace.
int TouchType(TouchPhase phase);

}  // namespace

void reset() { UseHeadlessBackend(); }

// The phase is mapped to its screen event type first. The result is whatever PushEvent reports, so
// a filtered event gives false.
bool inject_touch(TouchPhase phase, int id, int x, int y) {
    return PushEvent(MakeTouchEvent(TouchType(phase), id, x, y));
}

bool inject_pointer(int x, int y, int buttons) { return PushEvent(MakePointerEvent(x, y, buttons)); }

// The buttons are always 0, so a wheel injected here never reports a held button.
bool inject_wheel(int x, int y, int amount) { return PushEvent(MakeWheelEvent(x, y, 0, amount)); }

bool inject_key(int symbol, bool down) { return PushEvent(MakeKeyEvent(symbol, down)); }

bool inject_window_state(int state) { return PushEvent(MakeWindowStateEvent(state)); }

bool inject_swipe_down() { return PushEvent(MakeSwipeDownEvent()); }

bool inject_exit() { return PushEvent(MakeExitEvent()); }

bool inject_window_close() { return PushEvent(MakeWindowCloseEvent()); }

// The domain, code and properties are passed through without checks, so any combination reaches
// PushEvent as given.
bool inject_raw(int domain, unsigned code, const std::vector<EventProperty> &properties) {
    RawEvent e;
    e.domain = domain;
    e.code = code;
    e.properties = properties;
    return PushEvent(e);
}

bool fail(const std::string &call, int count) { return detail::ArmFailure(call, count); }

const std::vector<std::string> &failable_calls() { return detail::FailableCalls(); }

// Returns a copy, which later calls do not change.
std::vector<std::string> calls() { return detail::RecordedCalls(); }

void clear_calls() { detail::ClearRecordedCalls(); }

void set_recording(bool on) { detail::SetRecording(on); }

bool set_desktop_size(int width, int height) {
    detail::HeadlessBackend *backend = detail::ActiveHeadless();
    // Everything is checked before the backend is touched, so a refusal changes nothing. (width ==
    // 0) != (height == 0) refuses half-zero sizes: (1024, 0) is refused, while (0, 0) is accepted
    // and means no desktop.
    if (!backend || width < 0 || height < 0 || (width == 0) != (height == 0)) return false;
    backend->set_desktop_size(width, height);
    return true;
}

bool has_window() {
    detail::DeviceState &s = detail::State();
    // Each read-back holds the device state's mutex only for the time of its own read.
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.window != nullptr;
}

std::vector<int> window_property(int pname) {
    detail::DeviceState &s = detail::State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Returns an empty vector both when there is no window and when the property is absent, so the
    // caller cannot tell the two cases apart.
    if (!s.window) return {};
    auto it = s.window->properties.find(pname);
    return it == s.window->properties.end() ? std::vector<int>() : it->second;
}

std::string window_title() {
    detail::DeviceState &s = detail::State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.window ? s.window->title : std::string();
}

int window_buffer_count() {
    detail::DeviceState &s = detail::State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.window ? s.window->buffers : 0;
}

std::optional<bool> rotation_lock() {
    detail::DeviceState &s = detail::State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.rotation_lock;
}

bool keyboard_visible() {
    detail::DeviceState &s = detail::State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.keyboard_visible;
}

int keyboard_layout() {
    detail::DeviceState &s = detail::State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.keyboard_layout;
}

int keyboard_enter_key() {
    detail::DeviceState &s = detail::State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.keyboard_enter_key;
}

std::vector<std::string> invoked_urls() {
    detail::DeviceState &s = detail::State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.invoked_urls;
}

std::size_t queued_events() { return detail::State().queue.size(); }

// Fails at the first of three stages: reading, parsing, scheduling. Each stage writes its own
// message into error, and error may be null.
bool load_script(const std::string &path, std::string *error) {
    std::ifstream in(path);
    if (!in) {
        // The reason comes from strerror(errno), which is left by the failed open.
        if (error) *error = path + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    std::ostringstream text;
    // The whole file is read into memory before parsing.
    text << in.rdbuf();
    std::vector<ScriptStep> steps;
    std::string why;
    // The steps go into a local vector, so a parse error leaves the schedule untouched.
    if (!parse_script(text.str(), &steps, &why)) {
        if (error) *error = path + ": " + why;
        return false;
    }
    // Once parsing has succeeded, play_script refuses only when the active backend is not
    // headless.
    if (!play_script(std::move(steps))) {
        if (error) *error = "scripts need the headless backend";
        return false;
    }
    return true;
}

bool play_script(std::vector<ScriptStep> steps) {
    detail::HeadlessBackend *backend = detail::ActiveHeadless();
    if (!backend) return false;
    // The backend appends these steps after any that are still pending.
    backend->schedule(std::move(steps));
    return true;
}

std::size_t pending_script_steps() {
    detail::HeadlessBackend *backend = detail::ActiveHeadless();
    // Returns 0 when the headless backend is not in use.
    return backend ? backend->pending() : 0;
}

namespace {

int TouchType(TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Down: return SCREEN_EVENT_MTOUCH_TOUCH;
    case TouchPhase::Move: return SCREEN_EVENT_MTOUCH_MOVE;
    case TouchPhase::Up: return SCREEN_EVENT_MTOUCH_RELEASE;
    }
    // Reached only for a value outside the three enumerators. Such a value is treated as a touch
    // going down.
    return SCREEN_EVENT_MTOUCH_TOUCH;
}

}  // namespace
namespace {

// Guards the table: extension commands may be sent from any thread.
std::mutex answers_mutex;

std::map<std::string, std::string> &Answers()
{
    // A function-local static: it is built on first use and shared by every caller.
    static std::map<std::string, std::string> answers;
    return answers;
}

}  // namespace

void set_answer(const std::string &command, const char *reply)
{
    std::lock_guard<std::mutex> lock(answers_mutex);
    // The reply is copied into the map, so the caller's buffer need not outlive the call. A null
    // reply erases the command's entry instead.
    if (reply)
        Answers()[command] = reply;
    else
        Answers().erase(command);
}

void clear_answers()
{
    std::lock_guard<std::mutex> lock(answers_mutex);
    Answers().clear();
}

const char *answer(const char *command)
{
    // A null command gives null before the lock is taken.
    if (!command)
        return nullptr;
    std::lock_guard<std::mutex> lock(answers_mutex);
    auto it = Answers().find(command);
    // The pointer refers to the string held in the map, so it stays usable after the lock is
    // released, until that entry is replaced or cleared.
    return it == Answers().end() ? nullptr : it->second.c_str();
}

}  // namespace headless
}  // namespace ovdev
