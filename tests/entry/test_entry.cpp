// The application's five hooks called directly on the headless engine, with slots of
// the interface table wrapped to record what the hooks ask of the engine (keys are
// pressed on the headless device and reach the engine's key states as a player's do): the record
// handed to the engine, the frame (master fade, developer sleeps, time-step cap,
// console, shutdown keys), the events (pause on return, render-target rebuild
// requests, adverts, console lines, pre-initialisation), drawing and start and stop.
#include "tests/app/ui/ui_fixture.h"

#include "entry/entry.h"
#include "app/services/data-at-stake.h"
#include "app/services/dataman.h"
#include "app/services/featureman.h"
#include "app/services/key-state.h"
#include "app/services/luaman.h"
#include "app/services/manager.h"
#include "app/services/profiles.h"
#include "app/services/prog.h"
#include "app/services/random.h"
#include "app/ui/partfx.h"
#include "app/ui/timeline.h"
#include "game/game-util.h"
#include "game/screens/battle-screen.h"
#include "game/screens/flags.h"
#include "game/screens/loading.h"
#include "core/console.h"
#include "core/ov_state.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "app/ui/frame-services.h"
#include "tools/ai-player.h"
#include "tools/test-player-hooks.h"

#include <string.h>

using namespace uitest;
using apptest::Pixel;
using apptest::Rgba;

namespace {

// What the wrapped slots saw.
std::vector<float> master_volumes;
int slept_ms = 0;
int shutdowns = 0;
const char *features_reply = nullptr;

void SetMasterVolume(float v)
{
    master_volumes.push_back(v);
}
void Sleep(int ms)
{
    slept_ms += ms;
}
int SignalShutdown()
{
    shutdowns++;
    return 1;
}
const char *Extension(const char *command, const char *arg)
{
    if (strcmp(command, "ProgramInfo") == 0 && arg && strcmp(arg, "Features") == 0)
        return features_reply;
    return nullptr;
}

ov_event_t Event(int type)
{
    ov_event_t ev;
    memset(&ev, 0, sizeof ev);
    ev.type = type;
    return ev;
}
ov_event_t Activation(bool active)
{
    ov_event_t ev = Event(OV_EVENT_ACTIVATION);
    ev.inactive = active ? 0 : 1;
    return ev;
}
ov_event_t Text(int type, const char *text)
{
    ov_event_t ev = Event(type);
    ev.ptr = (void *)text;
    return ev;
}

// The data files a start needs, each whole and holding an array, for one case only:
// written when made, removed when the case ends (the other cases run without them).
struct NeededDataFilesForOneCase {
    NeededDataFilesForOneCase()
    {
        files = NeededDataFiles(&count);
        for (size_t i = 0; i < count; i++)
            apptest::WriteFile(files[i].file, "<?xml version=\"1.0\"?>\n<root>\n<array id=\"a\">\n</array>\n</root>\n");
    }
    ~NeededDataFilesForOneCase()
    {
        for (size_t i = 0; i < count; i++)
            std::remove((std::string("app/native/") + files[i].file).c_str());
    }
    const NeededDataFile *files = nullptr;
    size_t count = 0;
};

class Entry : public UITest {
protected:
    void SetUp() override
    {
        // The program's own battle screen is linked in and registered under "Game" too;
        // which of two screens of one name a lookup finds depends on the order the
        // program's static screens were made in. Its name steps aside for the probe while
        // no other thread looks screens up.
        screen_game.SetName("Game (the program's, unused here)");
        // A case starts as a run does: no profiles, nor their index an earlier case's
        // folder held, stand for the files of this one's.
        profile_man().Clear();
        dman().ReleaseDatabase("user://profiles/index.xml");
        UITest::SetUp();
        StartUI();
        master_volumes.clear();
        slept_ms = 0;
        shutdowns = 0;
        features_reply = nullptr;
        ov->OV_SetMasterVolume = SetMasterVolume;
        real_sleep_ = ov->OVT_Sleep;
        ov->OVT_Sleep = Sleep;
        ov->OV_SignalShutdown = SignalShutdown;
        g_app_active = 1;
        g_master_volume = 1.0f;
        generate_bitmap = 0;
        AppSetRandomSource(nullptr);
    }
    void TearDown() override
    {
        // A test that ran the program's Init started the loading worker; it preloads
        // through the scripts the engine's shutdown below closes, so it stops first, as
        // the program's own shutdown does (waiting with the engine's real sleep).
        ov->OVT_Sleep = real_sleep_;
        EXPECT_TRUE(StopLoadingWorker(10000));
        AppSetRandomSource(nullptr);
        prog.parms.developer_mode = 1;
        prog.parms.console_visible = 0;
        UITest::TearDown();
        screen_game.SetName("Game");
    }
    void (*real_sleep_)(int) = nullptr;
    // Keys go down (and stay held) or come up on the device; one engine frame delivers
    // them, and what that frame's screens slept or signalled is forgotten.
    void Keys(const std::vector<int> &symbols, bool down)
    {
        for (int sym : symbols)
            ASSERT_TRUE(ovdev::headless::inject_key(sym, down));
        PumpFrame();
        slept_ms = 0;
        shutdowns = 0;
    }
    // A probe screen pushed and fully shown.
    ProbeScreen *Shown(const char *name, const char *script = nullptr)
    {
        ProbeScreen *s = MakeScreen(name, script);
        sman.PushScreen(s, 0);
        Steps(40, 0.05f);
        return s;
    }
};

// Hands the application its pre-initialisation event as the engine does, with the
// engine's table and a cleared parameter block the application fills.
void PreInitialise(ov_parms_t *block)
{
    memset(block, 0, sizeof *block);
    ov_event_t ev = Event(OV_EVENT_PREINIT);
    ev.ptr = ov;
    ev.ptr2 = block;
    OV_EventProc(ev);
}

int fixed_random = 0;
int FixedRandom()
{
    return fixed_random;
}

}  // namespace

// ---- the record

TEST(EntryRecord, GetInterfaceClearsTheRecordAndSetsVersionHooksAndFlags)
{
    ov_prog_t saved = prog;
    memset(&prog, 0xab, sizeof prog);
    ov_prog_t *record = ProgGetInterface();
    ov_prog_t filled = prog;
    prog = saved;
    ASSERT_EQ(record, &prog);
    EXPECT_EQ(filled.interface_version, 1201);
    EXPECT_EQ(filled.Init, OV_Init);
    EXPECT_EQ(filled.Shutdown, OV_Shutdown);
    EXPECT_EQ(filled.Update, OV_Update);
    EXPECT_EQ(filled.Draw, OV_Draw);
    EXPECT_EQ(filled.EventProc, OV_EventProc);
    EXPECT_EQ(filled.parms.windowed, 0);
    EXPECT_EQ(filled.parms.app_flag, 1);
    EXPECT_EQ(filled.parms.multitouch, 1);
    EXPECT_EQ(filled.parms.reference_counting, 1);
    EXPECT_EQ(filled.interface, nullptr);
    EXPECT_EQ(filled.title[0], 0);
    EXPECT_EQ(filled.parms.developer_mode, 0);
    EXPECT_EQ(filled.parms.quit, 0);
    EXPECT_EQ(filled.parms.width, 0);
}

// ---- the frame

TEST_F(Entry, LongFramesReachTheScreensCappedNearOneFifteenth)
{
    ProbeScreen *s = Shown("Probe");
    struct Case {
        float dt;
        int random;
        float expected;
    };
    const float cap = 1.0f / 15.0f;
    const Case kCases[] = {
        {0.5f, 0, cap - 0.001f},
        {0.5f, 32767, cap + 0.001f},
        {0.5f, 16384, cap + (-0.001f + (16384.0f / 32767.0f) * 0.002f)},
        {0.2f, 8000, cap + (-0.001f + (8000.0f / 32767.0f) * 0.002f)},
        {cap, 32767, cap},
        {0.05f, 0, 0.05f},
    };
    AppSetRandomSource(FixedRandom);
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << " random " << c.random);
        fixed_random = c.random;
        s->last_update_dt = -1.0f;
        OV_Update(c.dt);
        EXPECT_FLOAT_EQ(s->last_update_dt, c.expected);
        if (c.dt > cap) {
            EXPECT_GE(s->last_update_dt, 0.0656f);
            EXPECT_LE(s->last_update_dt, 0.0677f);
        }
    }
    AppSetRandomSource(nullptr);
    for (int i = 0; i < 200; i++) {
        OV_Update(0.5f);
        ASSERT_GE(s->last_update_dt, 0.0656f);
        ASSERT_LE(s->last_update_dt, 0.0677f);
    }
}

// The waving flags advance with every active frame, by the frame's step.
TEST_F(Entry, FlagsWaveWithEveryActiveFrame)
{
    Shown("Probe");
    // A 2 x 2 true-colour TGA.
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 24;
    tga += std::string(12, '\x7f');
    apptest::WriteFile("cloth.tga", tga);
    flagmaster.Init();
    int id = flagmaster.LoadFlag("cloth.tga", 2);
    ASSERT_GE(id, 0);
    FlagMesh flag;
    OV_Update(0.05f);
    ASSERT_TRUE(flagmaster.GetFlag(id, &flag));
    EXPECT_NEAR(flag.phase, 0.05f * 0.25f, 1e-6f);
    g_app_active = 0;
    OV_Update(0.05f);
    g_app_active = 1;
    ASSERT_TRUE(flagmaster.GetFlag(id, &flag));
    EXPECT_NEAR(flag.phase, 0.05f * 0.25f, 1e-6f);
    flagmaster.ReleaseAll();
}

TEST_F(Entry, DeveloperKeysSleepOnlyInDeveloperMode)
{
    struct Case {
        bool developer;
        std::vector<int> held;
        int slept;
    };
    const Case kCases[] = {
        {true, {'1', '3'}, 250}, {true, {'1', '2', '3'}, 350}, {true, {'2'}, 100},
        {true, {}, 0},           {false, {'1', '3'}, 0},       {false, {'1', '2', '3'}, 0},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << "developer " << c.developer << ", " << c.held.size() << " keys");
        prog.parms.developer_mode = c.developer;
        Keys(c.held, true);
        OV_Update(0.016f);
        EXPECT_EQ(slept_ms, c.slept) << "while held";
        OV_Update(0.016f);
        EXPECT_EQ(slept_ms, 2 * c.slept) << "every frame they are held";
        Keys(c.held, false);
        OV_Update(0.016f);
        EXPECT_EQ(slept_ms, 0) << "released";
    }
}

TEST_F(Entry, MenuAndXSignalShutdownInEveryMode)
{
    using ovdev::KEYCODE_LEFT_ALT;
    using ovdev::KEYCODE_RIGHT_ALT;
    struct Case {
        bool developer, console;
        std::vector<int> held;
        bool signalled;
    };
    const Case kCases[] = {
        {false, false, {KEYCODE_LEFT_ALT, 'X'}, true}, {false, true, {KEYCODE_LEFT_ALT, 'X'}, true},
        {true, false, {KEYCODE_RIGHT_ALT, 'X'}, true}, {true, true, {KEYCODE_LEFT_ALT, 'X'}, true},
        {false, false, {KEYCODE_RIGHT_ALT, 'x'}, true}, {false, false, {KEYCODE_LEFT_ALT}, false},
        {false, false, {'X'}, false},                   {false, false, {ovdev::KEYCODE_LEFT_CTRL, 'X'}, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(testing::Message() << "developer " << c.developer << " console " << c.console << " keys "
                                        << c.held.size() << " second " << c.held.back());
        prog.parms.developer_mode = c.developer;
        prog.parms.console_visible = c.console;
        Keys(c.held, true);
        OV_Update(0.016f);
        // In developer mode the screen manager signals too (when it runs).
        EXPECT_EQ(shutdowns > 0, c.signalled);
        if (!c.developer || c.console) {
            EXPECT_EQ(shutdowns, c.signalled ? 1 : 0) << "the hook alone";
        }
        Keys(c.held, false);
        OV_Update(0.016f);
        EXPECT_EQ(shutdowns, 0) << "released";
    }
    // MENU released before X goes down is no combination.
    prog.parms.developer_mode = 0;
    prog.parms.console_visible = 0;
    Keys({KEYCODE_LEFT_ALT}, true);
    Keys({KEYCODE_LEFT_ALT}, false);
    Keys({'X'}, true);
    OV_Update(0.016f);
    EXPECT_EQ(shutdowns, 0);
    Keys({'X'}, false);
}

int probe_updates = 0;  // the probe screen's updates since the counter was cleared

// Every named key of the device, alone and held down with each modifier (Shift, Control
// and either Alt), goes through the device's keyboard events into a frame of the whole
// program in developer mode: none acts as a letter (no letter's key state, no letter's
// name to the screen's script), as a chord (Alt + X quits, Control + E, R, A and Q) or as
// a developer key (P slows the screens, Q runs them 64 times, 1 to 3 sleep). F1 to F12
// once had the codes of p to {, so that Alt + F9 quit as Alt + X does and F2 ran the
// screens as Q does. The table of what each key did is printed, one row a key.
TEST_F(Entry, NoNamedKeyActsAsALetterAChordOrADeveloperKey)
{
    using ovdev::kNamedKeycodes;
    using ovdev::NamedKeycode;
    const struct {
        const char *name;
        int sym;
    } kModifiers[] = {{"alone", 0},
                      {"Shift", ovdev::KEYCODE_LEFT_SHIFT},
                      {"Control", ovdev::KEYCODE_LEFT_CTRL},
                      {"left Alt", ovdev::KEYCODE_LEFT_ALT},
                      {"right Alt", ovdev::KEYCODE_RIGHT_ALT}};
    ProbeScreen *s = Shown("Probe");
    s->on_update = [](ProbeScreen *) { probe_updates++; };
    prog.Update = OV_Update;
    prog.parms.developer_mode = 1;
    prog.parms.console_visible = 0;
    Keys({}, true);
    const float plain_dt = s->last_update_dt;
    ASSERT_GT(plain_dt, 0.0f);
    std::string table = "key          code        alone Shift Control Alt(l) Alt(r)\n";
    for (const NamedKeycode &k : kNamedKeycodes) {
        char row[96];
        snprintf(row, sizeof row, "%-12s 0x%08x ", k.name, (unsigned)OVI_MapKeySymbol(k.sym));
        table += row;
        for (const auto &m : kModifiers) {
            SCOPED_TRACE(testing::Message() << k.name << " " << m.name);
            probe_updates = 0;
            if (m.sym) {
                ASSERT_TRUE(ovdev::headless::inject_key(m.sym, true));
            }
            ASSERT_TRUE(ovdev::headless::inject_key(k.sym, true));
            PumpFrame();
            std::string acted;
            for (int letter = 'A'; letter <= 'Z'; letter++)
                if ((ov->OV_GetKeyStatei(letter) | ov->OV_GetKeyStatei(letter + 32)) & 3)
                    acted += std::string(" letter ") + (char)letter;
            if (shutdowns)
                acted += " quit";
            if (slept_ms)
                acted += " slept";
            if (probe_updates != 1)
                acted += " updates " + std::to_string(probe_updates);
            if (s->last_update_dt != plain_dt)
                acted += " time step " + std::to_string(s->last_update_dt);
            if (sman.edit_mode)
                acted += " edit mode";
            if (sman.virtual_resize_mode)
                acted += " resize mode";
            if (ai_man.enabled)
                acted += " test player";
            if (sman.fast_forward)
                acted += " fast forward";
            const char *script_name = OV_GetKeyName(OVI_MapKeySymbol(k.sym));
            if (script_name[0] && !script_name[1])
                acted += std::string(" named ") + script_name;
            EXPECT_EQ(acted, "");
            table += acted.empty() ? "  -   " : " ACTED";
            ASSERT_TRUE(ovdev::headless::inject_key(k.sym, false));
            if (m.sym) {
                ASSERT_TRUE(ovdev::headless::inject_key(m.sym, false));
            }
            Keys({}, false);
            sman.edit_mode = sman.virtual_resize_mode = sman.fast_forward = false;
            ai_man.enabled = false;
        }
        table += "\n";
    }
    printf("%s", table.c_str());
    // The letters themselves still act: Alt + X quits, and Alt + x.
    for (int x : {'X', 'x'}) {
        ASSERT_TRUE(ovdev::headless::inject_key(ovdev::KEYCODE_LEFT_ALT, true));
        ASSERT_TRUE(ovdev::headless::inject_key(x, true));
        PumpFrame();
        EXPECT_GT(shutdowns, 0) << (char)x;
        Keys({x, ovdev::KEYCODE_LEFT_ALT}, false);
    }
}

std::vector<int> key_up_states;  // the key's integer state as each key-up event arrived

// The program's own event hook, noting how each key-up event finds its key.
int EventNotingKeyUps(ov_event_t ev)
{
    if (ev.type == OV_EVENT_KEY_UP)
        key_up_states.push_back(ov->OV_GetKeyStatei(ev.key));
    return OV_EventProc(ev);
}

// Keys down together are a chord, in the order of the device's events, whether within
// one frame or across frames and however short the taps; a modifier tapped and released
// before the key goes down is none, however quickly the two follow each other. Each
// chord does what it does in the program: MENU + X ends it, Control + E turns on the
// edit mode, Control + A the test player, Shift + Tab moves the pad's focus backwards.
// Every key-up event finds its key released.
TEST_F(Entry, KeysDownTogetherAreAChordAndKeysTappedInTurnAreNot)
{
    using ovdev::KEYCODE_LEFT_ALT;
    using ovdev::KEYCODE_LEFT_CTRL;
    using ovdev::KEYCODE_LEFT_SHIFT;
    using ovdev::KEYCODE_RIGHT_CTRL;
    struct Tap {
        int sym;
        bool down;
    };
    enum Action { QUIT, EDIT, TEST_PLAYER, FOCUS_BACK };
    struct Pair {
        const char *what;
        int modifier, key;
        Action action;
    };
    const Pair kPairs[] = {
        {"MENU/X", KEYCODE_LEFT_ALT, 'X', QUIT},          {"MENU/x", ovdev::KEYCODE_RIGHT_ALT, 'x', QUIT},
        {"Control/E", KEYCODE_LEFT_CTRL, 'E', EDIT},      {"Control/e", KEYCODE_RIGHT_CTRL, 'e', EDIT},
        {"Control/A", KEYCODE_LEFT_CTRL, 'A', TEST_PLAYER}, {"Shift/Tab", KEYCODE_LEFT_SHIFT, ovdev::KEYCODE_TAB, FOCUS_BACK},
    };
    // The device's events before each frame, M the modifier and K the key.
    struct Sequence {
        const char *what;
        std::vector<std::vector<char>> frames;  // 'M' / 'K' down, 'm' / 'k' up
        bool chord;
    };
    const Sequence kSequences[] = {
        {"held together in one frame", {{'M', 'K', 'k', 'm'}}, true},
        {"held together, released the other way", {{'M', 'K', 'm', 'k'}}, true},
        {"held together across frames", {{'M'}, {'K'}, {'k'}, {'m'}}, true},
        {"the modifier held, the key tapped in the next frame", {{'M'}, {'K', 'k'}, {'m'}}, true},
        {"tapped in turn in one frame", {{'M', 'm', 'K', 'k'}}, false},
        {"tapped in turn, a frame apart", {{'M', 'm'}, {'K', 'k'}}, false},
        {"the modifier tapped, the key held in the next frame", {{'M', 'm'}, {'K'}, {'k'}}, false},
        {"the key alone", {{'K', 'k'}}, false},
    };
    ProbeScreen *s = MakeScreen("Pad");
    UIComp *first = AddComp(s, "first", 10, 10, 20, 20);
    UIComp *second = AddComp(s, "second", 50, 10, 20, 20);
    UIComp *third = AddComp(s, "third", 90, 10, 20, 20);
    sman.PushScreen(s, 0);
    Steps(10, 0.05f);
    ov->OV_SetKeyStatei(800, 2);  // a game pad is present: the device layer has none to report
    UICursor *pad = &sman.cursors[UI_GAMEPAD_CURSOR];
    InstallTestPlayer();
    prog.Update = OV_Update;
    prog.EventProc = EventNotingKeyUps;
    prog.parms.developer_mode = 1;
    prog.parms.console_visible = 0;
    for (const Pair &p : kPairs) {
        for (const Sequence &q : kSequences) {
            SCOPED_TRACE(testing::Message() << p.what << ", " << q.what);
            shutdowns = 0;
            key_up_states.clear();
            sman.edit_mode = false;
            ai_man.enabled = false;
            pad->over = second;
            pad->repeat_timer = 0.0f;
            int ups = 0;
            for (const std::vector<char> &frame : q.frames) {
                for (char e : frame) {
                    const bool down = e == 'M' || e == 'K';
                    ups += down ? 0 : 1;
                    ASSERT_TRUE(ovdev::headless::inject_key(e == 'M' || e == 'm' ? p.modifier : p.key, down));
                }
                PumpFrame();
            }
            bool done = false;
            switch (p.action) {
            case QUIT: done = shutdowns > 0; break;
            case EDIT: done = sman.edit_mode; break;
            case TEST_PLAYER: done = ai_man.enabled; break;
            case FOCUS_BACK:
                done = pad->over == first;
                if (!done) {
                    EXPECT_EQ(pad->over, third) << "Tab alone moves the focus forwards";
                }
                break;
            }
            EXPECT_EQ(done, q.chord);
            EXPECT_EQ(key_up_states, std::vector<int>(ups, 0)) << "every key-up event finds its key released";
        }
    }
    sman.edit_mode = false;
    ai_man.enabled = false;
    frame_services.test_player_active = nullptr;
    frame_services.test_player_frame = nullptr;
    frame_services.test_player_event = nullptr;
    frame_services.test_player_draw = nullptr;
    ov->OV_SetKeyStatei(800, 0);
}

// What a frame's update reads of Shift + D and Control + D through the chord helper.
std::vector<std::pair<bool, bool>> chords_read;
void UpdateReadingChords(float)
{
    chords_read.push_back({ChordDown(OV_MOD_SHIFT, 'D'), ChordDown(OV_MOD_CONTROL, 'D')});
}

// The chord helper at frame time, a key read through it alone: it sees a chord in the
// order of the device's events while its key is down (held, or tapped since the last
// frame) and none from the frame after the key's release; nothing of it lingers for the
// key's next press alone.
TEST_F(Entry, TheChordHelperReleasesAChordOnTheFrameAfterItsRelease)
{
    const int S = ovdev::KEYCODE_LEFT_SHIFT, C = ovdev::KEYCODE_LEFT_CTRL;
    struct Case {
        const char *what;
        std::vector<std::vector<std::pair<int, bool>>> frames;  // the events before each frame
        std::vector<std::pair<bool, bool>> read;                // Shift + D, Control + D at each
    };
    const Case cases[] = {
        {"Shift + D held, released", {{{S, true}, {'D', true}}, {}, {{'D', false}}, {{S, false}}},
         {{true, false}, {true, false}, {false, false}, {false, false}}},
        {"Control + D tapped within a frame", {{{C, true}, {'D', true}, {'D', false}, {C, false}}, {}},
         {{false, true}, {false, false}}},
        {"D held, Shift pressed meanwhile", {{{'D', true}}, {{S, true}}, {{S, false}}, {{'D', false}}},
         {{false, false}, {true, false}, {true, false}, {false, false}}},
        {"Control + D, then D alone", {{{C, true}, {'D', true}}, {{'D', false}, {C, false}}, {{'D', true}}, {{'D', false}}},
         {{false, true}, {false, false}, {false, false}, {false, false}}},
    };
    prog.Update = UpdateReadingChords;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        chords_read.clear();
        for (const auto &frame : c.frames) {
            for (const auto &e : frame)
                ASSERT_TRUE(ovdev::headless::inject_key(e.first, e.second));
            PumpFrame();
        }
        EXPECT_EQ(chords_read, c.read);
    }
}

TEST_F(Entry, VisibleConsoleStopsTheScreensButNotTheFade)
{
    ProbeScreen *s = Shown("Probe");
    OV_EventProc(Activation(false));
    OV_EventProc(Activation(true));
    g_master_volume = 0.0f;
    prog.parms.console_visible = 1;
    calls.clear();
    master_volumes.clear();
    s->last_update_dt = -1.0f;
    OV_Update(0.25f);
    EXPECT_TRUE(CallsOf("Probe:Update").empty());
    EXPECT_EQ(s->last_update_dt, -1.0f);
    ASSERT_EQ(master_volumes.size(), 1u) << "the screen manager, which fades too, did not run";
    EXPECT_FLOAT_EQ(master_volumes[0], 0.25f);
    prog.parms.console_visible = 0;
    OV_Update(0.25f);
    EXPECT_EQ(CallsOf("Probe:Update").size(), 1u);
}

TEST_F(Entry, MasterVolumeFadesOutOverOneSecondAfterDeactivation)
{
    Shown("Probe");
    EXPECT_EQ(OV_EventProc(Activation(false)), 0);
    EXPECT_EQ(g_app_active, 0);
    calls.clear();
    master_volumes.clear();
    for (int i = 0; i < 3; i++)
        OV_Update(0.5f);
    const std::vector<float> kOut = {0.5f, 0.0f, 0.0f};
    EXPECT_EQ(master_volumes, kOut);
    EXPECT_TRUE(CallsOf("Probe:Update").empty()) << "nothing is updated while inactive";
    OV_EventProc(Activation(true));
    master_volumes.clear();
    OV_Update(0.5f);
    ASSERT_FALSE(master_volumes.empty());
    EXPECT_FLOAT_EQ(master_volumes.front(), 0.5f);
}

// ---- events

TEST_F(Entry, ReturningPausesOnlyWhenTheBattleScreenIsOnTop)
{
    ProbeScreen *game = Shown("Game");
    ProbeScreen *pause = MakeScreen("PauseMenu");
    ProbeScreen *menu = Shown("Menu");
    OV_EventProc(Activation(false));
    OV_EventProc(Activation(true));
    EXPECT_FALSE(sman.IsScreenInStack(pause)) << "a menu already covers the battle";

    sman.PopScreen(menu, false);
    Steps(1, 0.01f);
    ASSERT_EQ(sman.PeekScreen(0), game);
    OV_EventProc(Activation(false));
    EXPECT_FALSE(sman.IsScreenInStack(pause)) << "leaving does not pause";
    OV_EventProc(Activation(true));
    EXPECT_EQ(sman.PeekScreen(0), pause);
}

TEST_F(Entry, RenderTargetRebuildIsRequestedOnlyInABattleAfterPreloading)
{
    ov_event_t rebuild = Event(OV_EVENT_REDRAW_TARGET);
    ProbeScreen *game = Shown("Game");
    sman.all_screens_preloaded.store(false);
    OV_EventProc(rebuild);
    EXPECT_EQ(generate_bitmap, 0) << "screens still preloading";
    sman.all_screens_preloaded.store(true);
    OV_EventProc(rebuild);
    EXPECT_EQ(generate_bitmap, 1);
    OV_Update(0.016f);
    EXPECT_EQ(generate_bitmap, 0) << "the update takes the request";
    sman.PopScreen(game, false);
    Steps(1, 0.01f);
    OV_EventProc(rebuild);
    EXPECT_EQ(generate_bitmap, 0) << "no battle stacked";
}

TEST_F(Entry, AdvertClosedReachesTheAdScreenOnlyWithTheAdsFeature)
{
    MakeScreen("AdScreen");
    ov->OV_CallExtension = Extension;
    for (const char *features : {"ADS", "NEWS,ADS_LITE"}) {
        SCOPED_TRACE(features);
        features_reply = features;
        feature_man.Initialize();
        calls.clear();
        EXPECT_EQ(OV_EventProc(Text(63, "ADS_FULLSCREEN_CLOSED")), 0);
        EXPECT_EQ(OV_EventProc(Text(63, "ADS_SHOWN")), 0);
        EXPECT_EQ(OV_EventProc(Text(63, nullptr)), 0);
        std::vector<std::string> expected;
        if (strcmp(features, "ADS") == 0)
            expected.push_back("AdScreen:Message null ADS_FULLSCREEN_CLOSED ");
        EXPECT_EQ(CallsOf("AdScreen:"), expected);
    }
}

TEST_F(Entry, ConsoleLineOutsideDeveloperModeIsEchoedAndConsumed)
{
    prog.parms.developer_mode = 0;
    EXPECT_EQ(OV_EventProc(Text(OV_EVENT_CONSOLE_COMMAND, "spawn 3")), 1);
    EXPECT_EQ(apptest::CountLogged("Entered 'spawn 3'"), 1);
    EXPECT_EQ(OV_EventProc(Text(OV_EVENT_CONSOLE_COMMAND, nullptr)), 0) << "no text, nothing read";
    EXPECT_EQ(OV_EventProc(Event(99)), 0);
}

TEST_F(Entry, PreInitialisationStartsTheServicesAndHandsOnTheWindowMode)
{
    const NeededDataFilesForOneCase needed;
    lua_man.Shutdown();
    pbman.Shutdown();
    ASSERT_EQ(lua_man.GetMainState(), nullptr);
    ASSERT_EQ(pbman.GetLuaState(), nullptr);
    prog.parms.windowed = 1;
    ov_parms_t block;
    PreInitialise(&block);
    EXPECT_NE(lua_man.GetMainState(), nullptr);
    EXPECT_NE(pbman.GetLuaState(), nullptr) << "the effect library was started";
    ASSERT_NE(prof, nullptr) << "the profiles were loaded";
    EXPECT_EQ(block.windowed, 1);
    EXPECT_TRUE(apptest::Logged("Loading all profiles."));
}

// ---- drawing

TEST_F(Entry, DrawShowsTheScreensOnlyWhileActive)
{
    ProbeScreen *s = Shown("Painted");
    Script(s, "function OnDraw()\n OV_SetColor(1, 0, 0)\n OV_DrawRect(20, 20, 60, 40)\nend\n");
    ASSERT_TRUE(s->ui->has_OnDraw);
    apptest::draw = nullptr;
    DrawFrame();
    const Rgba untouched = Pixel(40, 30);  // a frame in which the application draws nothing
    ASSERT_NE(untouched, (Rgba{255, 0, 0, 255}));
    apptest::draw = [](float dt) { OV_Draw(dt); };
    OV_EventProc(Activation(false));
    calls.clear();
    DrawFrame();
    EXPECT_TRUE(CallsOf("Painted:Draw").empty());
    EXPECT_EQ(Pixel(40, 30), untouched) << "the display was not even cleared";

    OV_EventProc(Activation(true));
    DrawFrame();
    EXPECT_EQ(CallsOf("Painted:Draw").size(), 1u);
    EXPECT_EQ(Pixel(40, 30), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(10, 10), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(Pixel(90, 30), (Rgba{0, 0, 0, 255}));
}

// ---- start and stop

TEST_F(Entry, InitShowsTheLoadingScreen)
{
    // The game's own loading screen (registered before any screen a test makes).
    Screen *loading = &screen_loading;
    ASSERT_EQ(Screen::GetScreen("Loading"), loading);
    apptest::WriteFile("timeline.xml", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n"
                                       "<array id=\"timeline\">\n<node id=\"START\" screens=\"Loading\" />\n"
                                       "</array>\n</root>\n");
    // A screen whose script is not there is never shown: the loading screen's is written.
    apptest::WriteFile("ui/loading.lua", "function OnLoad () end\n");
    timeline.FreeTimeline();
    EXPECT_EQ(OV_Init(), 1);
    EXPECT_EQ(ov, prog.interface);
    EXPECT_TRUE(apptest::Logged("Prog Init."));
    EXPECT_TRUE(loading->preloaded.load());
    EXPECT_EQ(sman.PeekScreen(0), loading);
    EXPECT_NE(sman.templates, nullptr) << "the screens were started";
    ASSERT_NE(timeline.GetTimelineFilename(), nullptr) << "the timeline was started";
    EXPECT_STREQ(timeline.GetTimelineFilename(), "timeline.xml");
    EXPECT_TRUE(LuaManager::DoesLuaFunctionExist(lua_man.GetMainState(), "EndTimelineEvent"));
    // The game's nine script functions and its ground-decal death function.
    for (const char *name : {"DeveloperToggle", "LoadEntityType", "GetScore", "GetStat", "SaveScore",
                             "GetHighestScore", "GetTotalHighScore", "GetTimeString", "KV_DeleteSaveState"})
        EXPECT_TRUE(LuaManager::DoesLuaFunctionExist(lua_man.GetMainState(), name)) << name;
    EXPECT_EQ(pbman.GetPartDeathFunc("GroundDecal"), &PMAN_func_death_Decal);
    // The waving flags' script functions.
    EXPECT_TRUE(flagmaster.initialised);
    for (const char *name : {"LoadFlag", "DrawFlag", "ReleaseFlag", "SetFlagWind"})
        EXPECT_TRUE(LuaManager::DoesLuaFunctionExist(lua_man.GetMainState(), name)) << name;
}

TEST_F(Entry, ShutdownSavesTheProfilesBeforeTheServicesStop)
{
    profile_man().Initialize();
    apptest::WriteFile("timeline.xml", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n"
                                       "<array id=\"timeline\">\n<node id=\"START\" screens=\"Probe\" />\n"
                                       "</array>\n</root>\n");
    timeline.LoadTimeline("timeline.xml");
    ASSERT_NE(timeline.GetTimelineFilename(), nullptr);
    Shown("Probe");
    const int first = (int)ov_con.lines.size();
    calls.clear();
    OV_Shutdown();
    // The menus' banner gave its bitmap and mesh back.
    EXPECT_TRUE(bg_banner.released);
    EXPECT_EQ(bg_banner.vertices, nullptr);
    EXPECT_EQ(bg_banner.bitmap, nullptr);
    int saved = -1, manager = -1, lua = -1;
    for (int i = first; i < (int)ov_con.lines.size(); i++) {
        const char *t = ov_con.lines[i].text;
        if (!t)
            continue;
        if (strstr(t, "Saving all profiles.") && saved < 0)
            saved = i;
        if (strstr(t, "Manager::Shutdown.") && manager < 0)
            manager = i;
        if (strstr(t, "LuaManager::Shutdown.") && lua < 0)
            lua = i;
    }
    ASSERT_GE(saved, 0);
    EXPECT_LT(saved, manager);
    EXPECT_LT(manager, lua);
    EXPECT_EQ(lua_man.GetMainState(), nullptr);
    EXPECT_EQ(timeline.GetTimelineFilename(), nullptr);
    EXPECT_EQ(CallsOf("Probe:Leave").size(), 1u) << "the stacked screens left";
    ov_file_t *index = ov->OV_OpenFile("user://profiles/index.xml", "rb");
    EXPECT_NE(index, nullptr);
    if (index)
        ov->OV_CloseFile(index);
}

namespace {

// The names of the main state's global functions that are native (string.dump refuses
// them), sorted and joined by spaces: the built-ins, the libraries' and every registered
// one.
std::string NativeFunctionsOfTheMainState()
{
    lua_State *L = lua_man.GetMainState();
    if (!L)
        return "";
    const int top = lua_gettop(L);
    const char *kList = "local t = {} for k, v in pairs(_G) do"
                        " if type(k) == 'string' and type(v) == 'function' and not pcall(string.dump, v)"
                        " then t[#t + 1] = k end end table.sort(t) return table.concat(t, ' ')";
    const char *joined = nullptr;
    if (luaL_loadstring(L, kList) == 0 && lua_pcall(L, 0, 1, 0) == 0)
        joined = lua_tostring(L, -1);
    std::string names = joined ? joined : "";
    lua_settop(L, top);
    return names;
}

}  // namespace

// The program started and stopped twice in one process: the second start registers every
// script function the first did, each once, and says none of them twice; a name given
// twice within one start is still said.
TEST_F(Entry, ASecondStartInOneProcessRegistersEachScriptFunctionOnce)
{
    const NeededDataFilesForOneCase needed;
    apptest::WriteFile("timeline.xml", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n"
                                       "<array id=\"timeline\">\n<node id=\"START\" screens=\"Loading\" />\n"
                                       "</array>\n</root>\n");
    const char *kTwice = "LuaManager::AddLuaFunction: adding function with name ";
    std::string functions[2];
    int registered[2] = {0, 0};
    for (int start = 0; start < 2; start++) {
        SCOPED_TRACE(start == 0 ? "first start" : "second start");
        // Each start begins as a run does: the fixture's own start is stopped first.
        lua_man.Shutdown();
        pbman.Shutdown();
        timeline.FreeTimeline();
        EXPECT_EQ(lua_man.GetNumberOfFunctions(), 0) << "the stopped start's functions are gone";
        ov_parms_t block;
        PreInitialise(&block);
        ASSERT_NE(lua_man.GetMainState(), nullptr);
        EXPECT_EQ(OV_Init(), 1);
        registered[start] = lua_man.GetNumberOfFunctions();
        functions[start] = NativeFunctionsOfTheMainState();
        EXPECT_EQ(apptest::CountLogged(kTwice), 0);
        OV_Shutdown();
        EXPECT_EQ(lua_man.GetMainState(), nullptr);
    }
    // Every service's functions, the screens', the game's and the flags' among them.
    for (const char *name : {"GetProfile", "EndTimelineEvent", "GetScore", "DrawFlag", "FM_ProductFeatureExists",
                             "SetUIFocus", "Analyst_LogEvent"})
        EXPECT_NE((" " + functions[1] + " ").find(std::string(" ") + name + " "), std::string::npos) << name;
    EXPECT_GT(registered[0], 0);
    EXPECT_EQ(registered[1], registered[0]);
    EXPECT_EQ(functions[1], functions[0]);
    EXPECT_EQ(apptest::CountLogged(kTwice), 0);

    // Within one start a name given twice keeps its first function and is said.
    ASSERT_TRUE(lua_man.Initialize());
    lua_man.AddLuaFunction("DrawFlag", [](lua_State *) { return 0; });
    lua_man.AddLuaFunction("DrawFlag", [](lua_State *) { return 1; });
    EXPECT_EQ(lua_man.GetNumberOfFunctions(), 1);
    EXPECT_EQ(apptest::CountLogged(std::string("OV: ") + kTwice + "DrawFlag multiple times!"), 1);
}
