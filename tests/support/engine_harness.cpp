// Shared set-up of the whole-engine tests (see engine_harness.h).
#include "tests/support/engine_harness.h"

#include "core/console.h"
#include "gfx/window.h"
#include "platform/device.h"
#include "tests/support/read_all.h"
#include "tests/support/scratch_files.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harness {

// The fake application's callbacks and OV_GetInterface read and write these globals, and tests set
// or inspect them directly; EngineTest::SetUp resets each one before every test, so nothing
// carries over from the previous test.
AppLog app;
Switches switches;
int init_result = 1;
int close_answer = 0;
bool offer_no_record = false;
ov_prog_t record;

// These static clock fields are shared by the fake time functions below; Install resets all of
// them except step, which it sets from its argument.
uint32_t FakeClock::now = 0;
uint32_t FakeClock::step_per_read = 0;
std::vector<unsigned> FakeClock::sleeps_s;
std::vector<unsigned> FakeClock::sleeps_us;
std::vector<uint32_t> FakeClock::sleeps_until;
void (*FakeClock::on_sleep_until)(uint32_t) = nullptr;

namespace {

// Returns the time before advancing it, so with now 100000 and step 5, successive reads give
// 100000, 100005, 100010.
uint32_t FakeNow()
{
    uint32_t t = FakeClock::now;
    FakeClock::now += FakeClock::step_per_read;
    return t;
}
// Sleeps are recorded and then advance the clock by their length in milliseconds, so a 2 s sleep
// adds 2000.
void FakeSleepS(unsigned s)
{
    FakeClock::sleeps_s.push_back(s);
    FakeClock::now += s * 1000;
}
// The integer division drops sub-millisecond parts: a 1500 us sleep advances the clock by 1 ms,
// and a 999 us sleep is recorded but does not move it.
void FakeSleepUs(unsigned us)
{
    FakeClock::sleeps_us.push_back(us);
    FakeClock::now += us / 1000;
}
void FakeSleepUntil(uint32_t deadline)
{
    FakeClock::sleeps_until.push_back(deadline);
    // The signed difference stays correct across uint32 wrap-around: with now 0xFFFFFFF0 and
    // deadline 0x10 it is +0x20, so the clock moves forward. A deadline already past leaves the
    // clock unchanged.
    if ((int32_t)(deadline - FakeClock::now) > 0)
        FakeClock::now = deadline;
    // The hook runs after the clock has reached the deadline, so it sees the time the sleep ended
    // at.
    if (FakeClock::on_sleep_until)
        FakeClock::on_sleep_until(deadline);
}
const ov_time_source_t kFake = {FakeNow, FakeSleepS, FakeSleepUs, FakeSleepUntil};

int AppInit()
{
    app.init_calls++;
    return init_result;
}
void AppShutdown()
{
    app.shutdown_calls++;
}
// Appends once to each of the three snapshot vectors per update, so index i in each matches update
// i. A key without a state slot reads as -1 (integer) or 0.0 (float). The chord function comes
// from ov->ext, so ov must be set up and that entry filled.
void AppUpdate(float s)
{
    app.updates.push_back(s);
    std::vector<int> states;
    for (int key : app.watched_keys)
        states.push_back(OVI_KeyStateSlot(key) >= 0 ? ov_state.key_i[OVI_KeyStateSlot(key)] : -1);
    app.key_states_at_update.push_back(states);
    std::vector<float> floats;
    std::vector<int> chords;
    auto chord = reinterpret_cast<ov_key_chord_fn>(ov->ext[OV_EXT_KEY_CHORD]);
    for (int key : app.watched_keys) {
        floats.push_back(OVI_KeyStateSlot(key) >= 0 ? ov_state.key_f[OVI_KeyStateSlot(key)] : 0.0f);
        chords.push_back(chord(key));
    }
    app.float_states_at_update.push_back(floats);
    app.chords_at_update.push_back(chords);
}
void AppDraw(float s)
{
    app.draws.push_back(s);
    app.draw_eye_modes.push_back(ov_state.eye_mode);
}
// Only key-down and key-up events record their key's integer state; every other event records -1.
// Only window-closed gets close_answer; all other events get 0.
int AppEvent(ov_event_t ev)
{
    app.events.push_back(ev);
    bool keyish = ev.type == OV_EVENT_KEY_DOWN || ev.type == OV_EVENT_KEY_UP;
    const int slot = keyish ? OVI_KeyStateSlot(ev.key) : -1;
    app.key_state_at_event.push_back(slot >= 0 ? ov_state.key_i[slot] : -1);
    return ev.type == OV_EVENT_WINDOW_CLOSED ? close_answer : 0;
}

// Installed as the program-settings hook in SetUp, so the test's switches land in ov_state.
void ApplySwitches()
{
    ov_state.developer_mode = switches.developer_mode;
    ov_state.console = switches.console;
    ov_state.logging = switches.logging;
    ov_state.verbose_level = switches.verbose_level;
}

}  // namespace

void FakeClock::Install(uint32_t step)
{
    // The clock starts at 100000, not 0, and the recorded sleeps and hook from any earlier test
    // are cleared.
    now = 100000;
    step_per_read = step;
    sleeps_s.clear();
    sleeps_us.clear();
    sleeps_until.clear();
    on_sleep_until = nullptr;
    OVT_SetTimeSource(&kFake);
}

void FakeClock::Uninstall()
{
    OVT_SetTimeSource(nullptr);
}

void EngineTest::SetUp()
{
    char tmpl[] = "/tmp/orvex-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // Relative paths resolve inside the fresh directory from here on, and app/native is created in
    // it.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    mkdir("app", 0755);
    mkdir("app/native", 0755);

    ovdev::UseHeadlessBackend();  // also forgets the contexts and windows of the last test
    // The screen context and window are cleared, and the screen size is set to 1024 x 600,
    // matching record.parms below.
    ov_qnx_screen_context = nullptr;
    OV_QNX_WindowDestroyed();
    ov_qnx_screen_width = 1024;
    ov_qnx_screen_height = 600;

    app = AppLog();
    switches = Switches();
    init_result = 1;
    close_answer = 0;
    offer_no_record = false;
    // The record is zeroed first so any field not set below is 0 or null.
    memset(&record, 0, sizeof record);
    record.interface_version = OV_INTERFACE_VERSION;
    strcpy(record.title, "Test Game");
    strcpy(record.id, "test.game");
    strcpy(record.version, "1.0.0");
    record.parms.width = 1024;
    record.parms.height = 600;
    record.parms.reference_counting = 1;
    // Engine tests run on the null sound implementation (no audio thread); the audio
    // tests clear this to bring the platform one up.
    record.parms.no_sound = 1;
    record.Init = AppInit;
    record.Shutdown = AppShutdown;
    record.Update = AppUpdate;
    record.Draw = AppDraw;
    record.EventProc = AppEvent;
    OVI_SetProgramSettingsHook(ApplySwitches);
    OVI_ResetPopups();
}

void EngineTest::TearDown()
{
    // The print mutex still existing is taken as the engine still running.
    if (ov && ov_state.core_mutex[OV_MUTEX_PRINT])  // not shut down by the test itself
        ORVEX_Shutdown();
    ov = nullptr;
    FakeClock::Uninstall();
    OVI_SetProgramSettingsHook(nullptr);
    // The scratch directory is left before it is removed; if chdir fails, the tree is kept.
    if (chdir("/tmp") == 0) {
        EXPECT_EQ(testsupport::RemoveTree(dir), "");
    }
}

void EngineTest::StartEngine()
{
    // As main does: the screen context and the window exist before the engine starts.
    if (!ov_qnx_screen_context) {
        ASSERT_EQ(ovdev::screen_create_context(&ov_qnx_screen_context, ovdev::SCREEN_APPLICATION_CONTEXT), 0);
    }
    ASSERT_EQ(OV_QNX_InitWindowAndContexts(), 1);
    ASSERT_TRUE(OVI_PreInit(nullptr));
    ASSERT_TRUE(OVI_Init());
}

std::vector<std::string> LogTexts()
{
    std::vector<std::string> out;
    for (const ovConsole::line_t &l : ov_con.lines)
        out.push_back(l.text ? l.text : "");
    return out;
}

bool Logged(const std::string &fragment)
{
    return CountLogged(fragment) > 0;
}

// Counts matching lines, not occurrences: a line that holds the fragment twice counts once.
int CountLogged(const std::string &fragment)
{
    int n = 0;
    for (const std::string &t : LogTexts())
        if (t.find(fragment) != std::string::npos)
            n++;
    return n;
}

std::string ReadFile(const std::string &path)
{
    return testsupport::ReadAll(path);
}

bool FileExists(const std::string &path)
{
    struct stat st;
    // Any path that stat resolves counts, directories included.
    return stat(path.c_str(), &st) == 0;
}

}  // namespace harness

extern "C" ov_prog_t *OV_GetInterface(void)
{
    // The engine gets its application record here; when offer_no_record is set it gets null
    // instead.
    return harness::offer_no_record ? nullptr : &harness::record;
}
