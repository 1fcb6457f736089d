// Platform events injected through the headless device layer arrive as engine events
// and key states; the event requests of start-up and their failures.
#include "tests/support/engine_harness.h"

#include <algorithm>

#include "core/console.h"
#include "platform/events.h"
#include "platform/headless.h"
#include "platform/navigator.h"
#include "platform/screen.h"

using namespace harness;
namespace hl = ovdev::headless;

class Events : public EngineTest {
protected:
    // Starts the engine and makes the requests main makes, so injected events queue.
    void StartWithRequests()
    {
        StartEngine();
        ASSERT_EQ(ovdev::bps_initialize(), 0);
        ASSERT_EQ(ovdev::screen_create_context(&context, 0), 0);
        ASSERT_EQ(ovdev::screen_request_events(context), 0);
        ASSERT_EQ(ovdev::navigator_request_events(0), 0);
        app.events.clear();
        app.key_state_at_event.clear();
    }
    // Runs the loop until the injected exit ends it.
    void RunUntilExit()
    {
        hl::inject_exit();
        FakeClock::Install(1);
        OVI_RunMainLoop();
        FakeClock::Uninstall();
    }
    // Hands the next platform event to the engine, as the main loop does.
    void DeliverOne()
    {
        ovdev::bps_event_t *ev = nullptr;
        ASSERT_EQ(ovdev::bps_get_event(&ev, 0), 0);
        ASSERT_NE(ev, nullptr);
        HandleScreenEvent(ev);
    }
    std::vector<ov_event_t> EventsOfType(int type)
    {
        std::vector<ov_event_t> out;
        for (const ov_event_t &e : app.events)
            if (e.type == type)
                out.push_back(e);
        return out;
    }
    ovdev::screen_context_t context = nullptr;
};

TEST_F(Events, TouchesBecomeButtonAndMoveEventsWithPreviousPositions)
{
    StartWithRequests();
    hl::inject_touch(hl::TouchPhase::Down, 3, 10, 20);
    hl::inject_touch(hl::TouchPhase::Move, 3, 15, 25);
    hl::inject_touch(hl::TouchPhase::Up, 3, 15, 25);
    RunUntilExit();
    ASSERT_EQ(app.events.size(), 3u);
    EXPECT_EQ(app.events[0].type, OV_EVENT_BUTTON_DOWN);
    EXPECT_EQ(app.events[0].button, 510);
    EXPECT_EQ(app.events[1].type, OV_EVENT_POINTER_MOVE);
    EXPECT_EQ(app.events[1].index, 3);
    EXPECT_EQ(app.events[1].x, 15);
    EXPECT_EQ(app.events[1].y, 25);
    EXPECT_EQ(app.events[1].prev_x, 10);
    EXPECT_EQ(app.events[1].prev_y, 20);
    EXPECT_EQ(app.events[2].type, OV_EVENT_BUTTON_UP);
    EXPECT_FLOAT_EQ(ov->OV_GetKeyStatef(584), 15.0f);
    EXPECT_FLOAT_EQ(ov->OV_GetKeyStatef(585), 25.0f);
    EXPECT_EQ(ov_state.key_i[510], 0) << "only pointer 0 drives the primary button";
}

TEST_F(Events, PrimaryTouchDrivesPointerKeys)
{
    StartWithRequests();
    hl::inject_touch(hl::TouchPhase::Down, 0, 40, 50);
    RunUntilExit();
    EXPECT_EQ(ov_state.key_i[510], 2);
    EXPECT_EQ(ov_state.key_i[504], 40);
    EXPECT_EQ(ov_state.key_i[505], 50);
    EXPECT_FLOAT_EQ(ov_state.key_f[524], 40.0f);
}

TEST_F(Events, MouseHeldAcrossPointerEventsGivesOneDownAndOneUp)
{
    StartWithRequests();
    hl::inject_pointer(5, 5, 0);
    hl::inject_pointer(6, 6, 1);
    hl::inject_pointer(7, 7, 1);
    hl::inject_pointer(8, 8, 1);
    hl::inject_pointer(9, 9, 0);
    RunUntilExit();
    EXPECT_EQ(EventsOfType(OV_EVENT_POINTER_MOVE).size(), 5u);
    std::vector<ov_event_t> downs = EventsOfType(OV_EVENT_BUTTON_DOWN), ups = EventsOfType(OV_EVENT_BUTTON_UP);
    ASSERT_EQ(downs.size(), 1u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(downs[0].x, 6);
    EXPECT_EQ(ups[0].x, 9);
}

// A pointer event with a wheel turn gives the engine's wheel event at the pointer, after
// its move; a pointer event without one gives none.
TEST_F(Events, AWheelTurnBecomesTheWheelEventAtThePointer)
{
    StartWithRequests();
    hl::inject_wheel(30, 40, -240);
    hl::inject_pointer(31, 41, 0);
    hl::inject_wheel(32, 42, 120);
    RunUntilExit();
    std::vector<ov_event_t> wheels = EventsOfType(4);
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0].wheel, -240);
    EXPECT_EQ(wheels[0].x, 30);
    EXPECT_EQ(wheels[0].y, 40);
    EXPECT_EQ(wheels[0].index, 0);
    EXPECT_EQ(wheels[1].wheel, 120);
    EXPECT_EQ(wheels[1].x, 32);
    EXPECT_EQ(wheels[1].prev_x, 32) << "the move before it put the pointer there";
    EXPECT_EQ(EventsOfType(OV_EVENT_POINTER_MOVE).size(), 3u);
    EXPECT_TRUE(EventsOfType(OV_EVENT_BUTTON_DOWN).empty());
}

// Every key is held from its press to its release: the press gives the key-down and
// the character it types, the key-up waits for the release (a release after a frame
// has seen the press frees the key at once).
TEST_F(Events, EveryKeyIsHeldFromItsPressToItsRelease)
{
    struct Case {
        int sym, key;
        bool types_char;
    } cases[] = {
        {'q', 113, true}, {'X', 88, true},  {'1', '1', true},  {' ', 32, true},
        {0xF051, OV_KEY_LEFT, false}, {0xF0BE, OV_KEY_F1, false}, {0xF0E9, OV_KEY_MENU, false},
        {0xF0EA, OV_KEY_MENU, false}, {0xF0E3, OV_KEY_CONTROL, false}, {0xF0E2, OV_KEY_SHIFT, false},
    };
    StartWithRequests();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.sym);
        app.events.clear();
        app.key_state_at_event.clear();
        hl::inject_key(c.sym, true);
        DeliverOne();
        ASSERT_EQ(app.events.size(), c.types_char ? 2u : 1u);
        EXPECT_EQ(app.events[0].type, OV_EVENT_KEY_DOWN);
        EXPECT_EQ(app.events[0].key, c.key);
        EXPECT_EQ(app.key_state_at_event[0], 3);
        if (c.types_char) {
            EXPECT_EQ(app.events[1].type, OV_EVENT_CHAR);
            EXPECT_EQ(app.events[1].character, c.sym);
        }
        EXPECT_EQ(ov->OV_GetKeyStatei(c.key), 3) << "pressed since the last read, and held";
        EXPECT_EQ(ov->OV_GetKeyStatei(c.key), 2) << "still held";
        OVI_Frame(16);  // a frame sees the press
        EXPECT_EQ(ov_state.key_i[OVI_KeyStateSlot(c.key)], 2) << "held across the frame";
        app.events.clear();
        app.key_state_at_event.clear();
        hl::inject_key(c.sym, false);
        DeliverOne();
        ASSERT_EQ(app.events.size(), 1u) << "the release types nothing";
        EXPECT_EQ(app.events[0].type, OV_EVENT_KEY_UP);
        EXPECT_EQ(app.events[0].key, c.key);
        EXPECT_EQ(app.key_state_at_event[0], 0);
    }
}

// Keys pressed while another is held come between its down and up, in the main loop as
// the platform delivers them, and each key-up finds its key released. A key-down carries
// the modifiers held at its moment: MENU + X and Ctrl + E held together are chords; MENU
// and Shift tapped and released before X and Tab go down are none, all within one frame.
TEST_F(Events, KeysPressedMeanwhileComeBetweenTheDownAndUpOfAHeldKey)
{
    StartWithRequests();
    const struct {
        int sym;
        bool down;
    } taps[] = {{ovdev::KEYCODE_LEFT_ALT, true}, {'X', true},   {'X', false},  {ovdev::KEYCODE_LEFT_ALT, false},
                {ovdev::KEYCODE_LEFT_CTRL, true}, {'e', true},   {'e', false},  {ovdev::KEYCODE_LEFT_CTRL, false},
                {ovdev::KEYCODE_LEFT_ALT, true}, {ovdev::KEYCODE_LEFT_ALT, false}, {'X', true}, {'X', false},
                {ovdev::KEYCODE_LEFT_SHIFT, true}, {ovdev::KEYCODE_LEFT_SHIFT, false}, {ovdev::KEYCODE_TAB, true},
                {ovdev::KEYCODE_TAB, false}};
    for (const auto &t : taps)
        hl::inject_key(t.sym, t.down);
    RunUntilExit();
    const struct {
        int type, key, state, modifiers;
    } expected[] = {{OV_EVENT_KEY_DOWN, OV_KEY_MENU, 3, 0},  {OV_EVENT_KEY_DOWN, 'X', 3, OV_MOD_MENU},
                    {OV_EVENT_CHAR, 0, -1, 0},      {OV_EVENT_KEY_UP, 'X', 0, 0},
                    {OV_EVENT_KEY_UP, OV_KEY_MENU, 0, 0},    {OV_EVENT_KEY_DOWN, OV_KEY_CONTROL, 3, 0},
                    {OV_EVENT_KEY_DOWN, 'e', 3, OV_MOD_CONTROL}, {OV_EVENT_CHAR, 0, -1, 0},
                    {OV_EVENT_KEY_UP, 'e', 0, 0},   {OV_EVENT_KEY_UP, OV_KEY_CONTROL, 0, 0},
                    {OV_EVENT_KEY_DOWN, OV_KEY_MENU, 3, 0},  {OV_EVENT_KEY_UP, OV_KEY_MENU, 0, 0},
                    {OV_EVENT_KEY_DOWN, 'X', 3, 0}, {OV_EVENT_CHAR, 0, -1, 0},
                    {OV_EVENT_KEY_UP, 'X', 0, 0},   {OV_EVENT_KEY_DOWN, OV_KEY_SHIFT, 3, 0},
                    {OV_EVENT_KEY_UP, OV_KEY_SHIFT, 0, 0},    {OV_EVENT_KEY_DOWN, OV_KEY_TAB, 3, 0},
                    {OV_EVENT_KEY_UP, OV_KEY_TAB, 0, 0}};
    ASSERT_EQ(app.events.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < app.events.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(app.events[i].type, expected[i].type);
        if (expected[i].type != OV_EVENT_CHAR) {
            EXPECT_EQ(app.events[i].key, expected[i].key);
            EXPECT_EQ(app.key_state_at_event[i], expected[i].state);
        }
        if (expected[i].type == OV_EVENT_KEY_DOWN) {
            EXPECT_EQ(app.events[i].modifiers, expected[i].modifiers);
        }
    }
}

// The desktop's forms: a key by its label alone (its character comes apart, from text
// input) and a character typed without a key; neither leaves a key held that its own
// release does not free.
TEST_F(Events, AKeyByItsLabelAndACharacterAloneAreHeldAndTypedApart)
{
    StartWithRequests();
    const struct {
        ovdev::RawEvent event;
        std::vector<std::pair<int, int>> engine;  // (type, key or character)
        int held_r;                               // key 82 afterwards
    } steps[] = {
        {ovdev::MakeKeyCapEvent('R', true), {{OV_EVENT_KEY_DOWN, 'R'}}, 2},  // a frame sees it (below)
        {ovdev::MakeCharEvent('r'), {{OV_EVENT_CHAR, 'r'}}, 2},
        {ovdev::MakeCharEvent(0xF051), {}, 2},   // an arrow types nothing
        {ovdev::MakeCharEvent(0xE4), {{OV_EVENT_CHAR, 0xE4}}, 2},
        {ovdev::MakeKeyCapEvent('R', false), {{OV_EVENT_KEY_UP, 'R'}}, 0},
        {ovdev::MakeKeyCapEvent(0xA7, true), {{OV_EVENT_KEY_DOWN, 0}}, 0},  // a key the engine does not name
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; i++) {
        SCOPED_TRACE(i);
        app.events.clear();
        ASSERT_TRUE(hl::inject_raw(steps[i].event.domain, steps[i].event.code, steps[i].event.properties));
        DeliverOne();
        ASSERT_EQ(app.events.size(), steps[i].engine.size());
        for (size_t k = 0; k < app.events.size(); k++) {
            EXPECT_EQ(app.events[k].type, steps[i].engine[k].first);
            if (app.events[k].type == OV_EVENT_CHAR)
                EXPECT_EQ(app.events[k].character, (uint8_t)steps[i].engine[k].second);
            else
                EXPECT_EQ(app.events[k].key, steps[i].engine[k].second);
        }
        EXPECT_EQ(ov_state.key_i['R'] & 2, steps[i].held_r);
        if (i == 0)
            OVI_Frame(16);
    }
    EXPECT_EQ(ov_state.key_i[0], 0);
}

// A key pressed and released between two frames, shorter than a frame (a quick tap, a
// platform that reports a press as its down and up at once): its key-up reads it
// released, and the next frame's update sees its press, not a key held on; the update
// after it sees nothing. The events come in their order as they arrived. A press that
// comes again before the frame holds the key; a key held across a frame is released at
// its release, whether or not a reader took its press.
TEST_F(Events, AKeyTappedBetweenTwoFramesIsAPressForTheNextFrame)
{
    StartWithRequests();
    app.watched_keys = {OV_KEY_MENU, 'X', 'q', 32, OV_KEY_LEFT};
    // Frame 1: Alt+X, q and space tapped, space pressed again; the left arrow held.
    hl::inject_key(ovdev::KEYCODE_LEFT_ALT, true);
    hl::inject_key('X', true);
    hl::inject_key('X', false);
    hl::inject_key(ovdev::KEYCODE_LEFT_ALT, false);
    hl::inject_key('q', true);
    hl::inject_key('q', false);
    hl::inject_key(' ', true);
    hl::inject_key(' ', false);
    hl::inject_key(' ', true);
    hl::inject_key(0xF051, true);
    for (int i = 0; i < 10; i++)
        DeliverOne();
    OVI_Frame(16);
    // Frame 2: the arrow and space released after the frame.
    hl::inject_key(0xF051, false);
    hl::inject_key(' ', false);
    DeliverOne();
    DeliverOne();
    OVI_Frame(16);
    OVI_Frame(16);
    ASSERT_EQ(app.key_states_at_update.size(), 3u);
    EXPECT_EQ(app.key_states_at_update[0], (std::vector<int>{1, 1, 1, 3, 3})) << "every press seen by frame 1";
    EXPECT_EQ(app.key_states_at_update[1], (std::vector<int>{0, 0, 0, 0, 0}))
        << "the taps forgotten; the keys held through frame 1 released at their release";
    EXPECT_EQ(app.key_states_at_update[2], (std::vector<int>{0, 0, 0, 0, 0}));
    const std::vector<ov_event_t> ups = EventsOfType(OV_EVENT_KEY_UP);
    ASSERT_EQ(ups.size(), 6u);
    const int released[] = {'X', OV_KEY_MENU, 'q', 32, OV_KEY_LEFT, 32};
    for (size_t i = 0; i < ups.size(); i++)
        EXPECT_EQ(ups[i].key, released[i]) << i;
    for (int state : app.key_state_at_event) {
        EXPECT_NE(state, 1) << "no event finds a tap's leftover press";
    }
}

// Key sequences through the device layer, read at each frame's update: every key's float
// state stays what was written there (a script's number), untouched by chords; the
// chord of D is the modifiers held when it went down and those that went down while it
// was held, in the order of the events, and it lasts while D is down: held, or tapped
// between the last two frames; from the frame after its release there is none.
TEST_F(Events, ChordsFollowTheKeysDownInOrderAndLeaveTheFloatStatesAlone)
{
    StartWithRequests();
    const int S = ovdev::KEYCODE_LEFT_SHIFT, C = ovdev::KEYCODE_LEFT_CTRL, A = ovdev::KEYCODE_LEFT_ALT;
    const int shift = OV_MOD_SHIFT, ctrl = OV_MOD_CONTROL, menu = OV_MOD_MENU;
    struct Step {
        int sym;
        bool down;
    };
    struct Case {
        const char *what;
        std::vector<std::vector<Step>> frames;  // the events before each frame
        std::vector<int> d_chord;               // D's chord at each frame's update (-1: not down)
        std::vector<int> d_state;               // D's integer state there
    };
    const Case cases[] = {
        {"D alone, held", {{{'D', true}}, {}, {{'D', false}}, {}}, {0, 0, -1, -1}, {3, 3, 0, 0}},
        {"Shift held, then D", {{{S, true}}, {{'D', true}}, {{'D', false}}, {{S, false}}}, {-1, shift, -1, -1}, {0, 3, 0, 0}},
        {"Shift tapped before D, one frame", {{{S, true}, {S, false}, {'D', true}}, {{'D', false}}}, {0, -1}, {3, 0}},
        {"Shift tapped before D, frames apart", {{{S, true}}, {{S, false}}, {{'D', true}}, {{'D', false}}},
         {-1, -1, 0, -1}, {0, 0, 3, 0}},
        {"Shift + D tapped within a frame", {{{S, true}, {'D', true}, {'D', false}, {S, false}}, {}}, {shift, -1}, {1, 0}},
        {"D held, then Control", {{{'D', true}}, {{C, true}}, {{C, false}}, {{'D', false}}}, {0, ctrl, ctrl, -1},
         {3, 3, 3, 0}},
        {"Control + D, then D alone", {{{C, true}, {'D', true}}, {{'D', false}, {C, false}}, {{'D', true}}, {{'D', false}}},
         {ctrl, -1, 0, -1}, {3, 0, 3, 0}},
        {"Shift and Control together, then D", {{{S, true}, {C, true}}, {{'D', true}}, {{'D', false}, {C, false}, {S, false}}},
         {-1, shift | ctrl, -1}, {0, 3, 0}},
        {"Alt + D tapped, D tapped alone, one frame", {{{A, true}, {'D', true}, {'D', false}, {A, false}, {'D', true}, {'D', false}}, {}},
         {0, -1}, {1, 0}},
        {"D tapped alone, Alt + D tapped, one frame", {{{'D', true}, {'D', false}, {A, true}, {'D', true}, {'D', false}, {A, false}}, {}},
         {menu, -1}, {1, 0}},
    };
    const std::vector<int> watched = {'D', OV_KEY_SHIFT, OV_KEY_CONTROL, OV_KEY_MENU};
    app.watched_keys = watched;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A script's numbers in the float states of the keys.
        for (size_t k = 0; k < watched.size(); k++)
            ov->OV_SetKeyStatef(watched[k], 0.25f + (float)k);
        app.key_states_at_update.clear();
        app.float_states_at_update.clear();
        app.chords_at_update.clear();
        for (const std::vector<Step> &frame : c.frames) {
            for (const Step &step : frame) {
                ASSERT_TRUE(hl::inject_key(step.sym, step.down));
                DeliverOne();
            }
            OVI_Frame(16);
        }
        ASSERT_EQ(app.chords_at_update.size(), c.frames.size());
        for (size_t f = 0; f < c.frames.size(); f++) {
            SCOPED_TRACE("frame " + std::to_string(f + 1));
            EXPECT_EQ(app.chords_at_update[f][0], c.d_chord[f]);
            EXPECT_EQ(app.key_states_at_update[f][0], c.d_state[f]);
            for (size_t k = 0; k < watched.size(); k++)
                EXPECT_EQ(app.float_states_at_update[f][k], 0.25f + (float)k) << "key " << watched[k];
        }
        OVI_ResetKeyboardKeyStates();
    }
}

// Every order of Shift's and D's presses and releases, with a frame or none after each
// event: at each frame D's chord is what the keys down together say (Shift down when D
// went down, or gone down while D was held), while D is held or was tapped since the last
// frame, and none otherwise; D's integer state is 3 while held, 1 for such a tap and 0
// otherwise; no float state moves.
TEST_F(Events, EveryOrderOfShiftAndDGivesTheChordOfTheKeysDownTogether)
{
    StartWithRequests();
    app.watched_keys = {'D', OV_KEY_SHIFT};
    // The four events, 0 Shift down, 1 Shift up, 2 D down, 3 D up, in every order that
    // has each key's down before its up.
    std::vector<int> order = {0, 1, 2, 3};
    int cases = 0;
    do {
        const auto at = [&](int event) { return std::find(order.begin(), order.end(), event) - order.begin(); };
        if (at(0) > at(1) || at(2) > at(3))
            continue;
        for (int frames = 0; frames < 16; frames++) {  // bit i: a frame after the i-th event
            cases++;
            SCOPED_TRACE("order " + std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]) +
                         std::to_string(order[3]) + ", frames " + std::to_string(frames));
            ov->OV_SetKeyStatef('D', 7.5f);
            ov->OV_SetKeyStatef(OV_KEY_SHIFT, -2.0f);
            app.key_states_at_update.clear();
            app.float_states_at_update.clear();
            app.chords_at_update.clear();
            // The model: what is down, and D's chord for its press.
            bool shift = false, d = false, d_since_frame = false;
            int chord = 0;
            std::vector<int> want_chord, want_state;
            for (int i = 0; i < 4; i++) {
                const int e = order[i];
                ASSERT_TRUE(hl::inject_key(e < 2 ? (int)ovdev::KEYCODE_LEFT_SHIFT : 'D', e % 2 == 0));
                DeliverOne();
                if (e == 0) {
                    shift = true;
                    if (d)
                        chord |= OV_MOD_SHIFT;
                } else if (e == 1) {
                    shift = false;
                } else if (e == 2) {
                    d = d_since_frame = true;
                    chord = shift ? OV_MOD_SHIFT : 0;
                } else {
                    d = false;
                }
                if ((frames & (1 << i)) || i == 3) {
                    OVI_Frame(16);
                    want_chord.push_back(d || d_since_frame ? chord : -1);
                    want_state.push_back(d ? 3 : d_since_frame ? 1 : 0);
                    d_since_frame = false;
                }
            }
            OVI_Frame(16);  // the frame after the last: nothing down
            want_chord.push_back(-1);
            want_state.push_back(0);
            ASSERT_EQ(app.chords_at_update.size(), want_chord.size());
            for (size_t f = 0; f < want_chord.size(); f++) {
                EXPECT_EQ(app.chords_at_update[f][0], want_chord[f]) << "frame " << f + 1;
                EXPECT_EQ(app.key_states_at_update[f][0], want_state[f]) << "frame " << f + 1;
                EXPECT_EQ(app.float_states_at_update[f], (std::vector<float>{7.5f, -2.0f})) << "frame " << f + 1;
            }
            if (HasFailure())
                return;
        }
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(cases, 6 * 16);
}

TEST_F(Events, KeySymbolMapping)
{
    struct Case {
        int sym, key;
        bool types_char;
    } cases[] = {
        {'a', 'a', true},   {'Z', 'Z', true},  {'7', '7', true},   {' ', 32, true},
        {0xF008, 8, true},  {0xF00D, 13, true}, {'!', 0, true},    {0xF051, OV_KEY_LEFT, false},
        {0xF052, OV_KEY_UP, false}, {0xF055, OV_KEY_PAGE_UP, false}, {0xF0FF, OV_KEY_DELETE, false},
        {0xF0BE, OV_KEY_F1, false}, {0xF0C9, OV_KEY_F12, false}, {0xF0D5, OV_KEY_F24, false},
        {0xF0B7, OV_KEY_PAD_0 + 7, false}, {0xF01B, OV_KEY_ESCAPE, false}, {0xF0E9, OV_KEY_MENU, false},
        {0xF0EA, OV_KEY_MENU, false},
    };
    StartWithRequests();
    for (const Case &c : cases) {
        app.events.clear();
        hl::inject_key(c.sym, true);
        DeliverOne();
        EXPECT_EQ(OVI_MapKeySymbol(c.sym), c.key) << std::hex << c.sym;
        ASSERT_EQ(app.events.size(), c.types_char ? 2u : 1u) << std::hex << c.sym;
        EXPECT_EQ(app.events[0].key, c.key);
        hl::inject_key(c.sym, false);
        DeliverOne();
    }
    // Punctuation gives key code 0 and changes no key state.
    EXPECT_EQ(ov_state.key_i[0], 0);
}

TEST_F(Events, KeyStateReadClearsThePressedBitBelow1280)
{
    StartEngine();
    ov->OV_SetKeyStatei(113, 3);
    EXPECT_EQ(ov->OV_GetKeyStatei(113), 3);
    EXPECT_EQ(ov->OV_GetKeyStatei(113), 2);
    ov->OV_SetKeyStatei(1500, 3);
    EXPECT_EQ(ov->OV_GetKeyStatei(1500), 3);
    EXPECT_EQ(ov->OV_GetKeyStatei(1500), 3);
    // Keys outside the table are ignored.
    ov->OV_SetKeyStatei(4000, 1);
    ov->OV_SetKeyStatei(-1, 1);
    EXPECT_EQ(ov->OV_GetKeyStatei(4000), 0);
    EXPECT_EQ(ov->OV_GetKeyStatei(-1), 0);
    EXPECT_EQ(ov->OV_GetKeyStatef(2048), 0.0f);
}

TEST_F(Events, SwipeDownSendsItsKeyDownAndUp)
{
    StartWithRequests();
    hl::inject_swipe_down();
    RunUntilExit();
    ASSERT_EQ(app.events.size(), 2u);
    EXPECT_EQ(app.events[0].type, OV_EVENT_KEY_DOWN);
    EXPECT_EQ(app.events[0].key, OV_KEY_SWIPE_DOWN);
    EXPECT_EQ(app.events[1].type, OV_EVENT_KEY_UP);
    EXPECT_EQ(ov->OV_GetKeyStatei(OV_KEY_SWIPE_DOWN), 0);
}

TEST_F(Events, WindowStateChangesActivationAndClearsKeys)
{
    StartWithRequests();
    ov->OV_SetKeyStatei(65, 2);
    ov->OV_SetKeyStatei(255, 2);
    ov->OV_SetKeyStatei(OV_KEY_MENU, 2);  // Alt held as the window goes: not held after
    hl::inject_window_state(ovdev::NAVIGATOR_WINDOW_THUMBNAIL);
    RunUntilExit();
    ASSERT_EQ(EventsOfType(OV_EVENT_ACTIVATION).size(), 1u);
    EXPECT_EQ(EventsOfType(OV_EVENT_ACTIVATION)[0].inactive, 1);
    EXPECT_FALSE(ov_state.app_active);
    EXPECT_EQ(ov_state.key_i[65], 0);
    EXPECT_EQ(ov->OV_GetKeyStatei(OV_KEY_MENU), 0);
    EXPECT_EQ(ov_state.key_i[255], 2) << "key 255 keeps its state";

    // Back to full screen (handled directly: the loop itself starts active).
    app.events.clear();
    ov_state.shutdown_requested = 0;  // no activation event is sent while shutting down
    hl::inject_window_state(ovdev::NAVIGATOR_WINDOW_FULLSCREEN);
    ovdev::bps_event_t *ev = nullptr;
    ASSERT_EQ(ovdev::bps_get_event(&ev, 0), 0);
    ASSERT_NE(ev, nullptr);
    HandleNavigatorEvent(ev);
    EXPECT_TRUE(ov_state.app_active);
    ASSERT_EQ(EventsOfType(OV_EVENT_ACTIVATION).size(), 1u);
    EXPECT_EQ(EventsOfType(OV_EVENT_ACTIVATION)[0].inactive, 0);
}

// The window's close button goes to the program as a close request: answered 2 (the
// program asks the player first) the engine keeps running, otherwise it shuts down.
TEST_F(Events, CloseRequestEndsUnlessTheProgramAsksFirst)
{
    StartWithRequests();
    for (int answer : {2, 0}) {
        SCOPED_TRACE(answer);
        close_answer = answer;
        app.events.clear();
        ASSERT_TRUE(hl::inject_window_close());
        ovdev::bps_event_t *ev = nullptr;
        ASSERT_EQ(ovdev::bps_get_event(&ev, 0), 0);
        ASSERT_NE(ev, nullptr);
        HandleNavigatorEvent(ev);
        EXPECT_EQ(EventsOfType(OV_EVENT_WINDOW_CLOSED).size(), 1u);
        EXPECT_EQ(ov_state.shutdown_requested != 0, answer != 2);
    }
}

TEST_F(Events, ExitEndsTheLoopAfterItsTurn)
{
    StartWithRequests();
    RunUntilExit();
    EXPECT_TRUE(ov_state.shutdown_requested);
    EXPECT_EQ(app.updates.size(), 1u);
}

TEST_F(Events, ConsoleToggleCharacterNeverReachesTheApplication)
{
    StartEngine();
    ov_event_t ev = {};
    ev.type = OV_EVENT_CHAR;
    ev.character = 167;  // the default toggle key
    size_t before = app.events.size();
    EXPECT_EQ(OVI_SendEvent(&ev), 0);
    EXPECT_EQ(app.events.size(), before);
    EXPECT_TRUE(ov_con.visible);
    EXPECT_EQ(record.parms.console_visible, 1);
    OVI_SendEvent(&ev);
    EXPECT_FALSE(ov_con.visible);
}

// Characters typed on a keyboard, as the headless script's "key" lines give them:
// printable Latin-1 characters reach the application with their codes (their key
// events keep code 0), and the console's key ('\xa7', 167) opens the console.
TEST_F(Events, TypedCharactersCarryTheirCodesAndTheConsoleKeyOpensTheConsole)
{
    StartWithRequests();
    std::vector<hl::ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(hl::parse_script("key '.' press\nkey '@' press\nkey '-' press\nkey '~' press\nkey '!' press\n"
                                 "key 'ä' press\nkey 0xFF press\nkey 0xA0 press\nkey 'q' press\n"
                                 "key '§' press\nexit\n",
                                 &steps, &error))
        << error;
    ASSERT_TRUE(hl::play_script(steps));
    FakeClock::Install(1);
    OVI_RunMainLoop();
    FakeClock::Uninstall();

    const int typed[] = {'.', '@', '-', '~', '!', 0xE4, 0xFF, 0xA0, 'q'};
    const std::vector<ov_event_t> chars = EventsOfType(OV_EVENT_CHAR);
    ASSERT_EQ(chars.size(), sizeof typed / sizeof typed[0]) << "the console key reaches no application";
    for (size_t i = 0; i < chars.size(); i++)
        EXPECT_EQ((uint8_t)chars[i].character, typed[i]) << i;
    const std::vector<ov_event_t> downs = EventsOfType(OV_EVENT_KEY_DOWN);
    ASSERT_EQ(downs.size(), 10u);
    for (size_t i = 0; i < 8; i++)
        EXPECT_EQ(downs[i].key, 0) << "key events of punctuation keep code 0: " << i;
    EXPECT_EQ(downs[8].key, 'q');
    EXPECT_EQ(ov_state.key_i[0], 0);
    EXPECT_TRUE(ov_con.visible) << "the console key opened the console";
    EXPECT_EQ(record.parms.console_visible, 1);
}

TEST_F(Events, ControlAndNonTypingKeysTypeNoCharacterCode)
{
    StartWithRequests();
    const int syms[] = {0x7F, 0x9F, 0x1F, 0x100, 0x20AC};
    for (int sym : syms) {
        SCOPED_TRACE(sym);
        app.events.clear();
        hl::inject_key(sym, true);
        ovdev::bps_event_t *ev = nullptr;
        ASSERT_EQ(ovdev::bps_get_event(&ev, 0), 0);
        ASSERT_NE(ev, nullptr);
        HandleScreenEvent(ev);
        ASSERT_EQ(EventsOfType(OV_EVENT_CHAR).size(), 1u);
        EXPECT_EQ(EventsOfType(OV_EVENT_CHAR)[0].character, 0);
    }
}

// The three requests main makes: each failure prints its message, main returns
// non-zero and the engine is not shut down.
TEST_F(Events, EventRequestFailuresEndTheProgramWithoutShutdown)
{
    struct Case {
        const char *call, *message;
    } cases[] = {
        {"screen_request_events", "screen_request_events failed"},
        {"navigator_request_events", "navigator_request_events failed"},
        {"navigator_rotation_lock", "navigator_rotation_lock failed"},
    };
    bool first = true;
    for (const Case &c : cases) {
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        ASSERT_TRUE(hl::fail(c.call, 1));
        EXPECT_NE(OVI_Main(), 0) << c.call;
        EXPECT_TRUE(Logged(c.message)) << c.call;
        EXPECT_FALSE(Logged("ORVEX Shutdown.")) << c.call;
        EXPECT_EQ(app.shutdown_calls, 0);
        // The program would exit here; the test releases what the run set up.
            }
}

TEST_F(Events, MainRunsUntilExitAndShutsDownInOrder)
{
    std::vector<hl::ScriptStep> steps;
    std::string error;
    ASSERT_TRUE(hl::parse_script("touch down 0 1 2\nkey 'x' press\nexit\n", &steps, &error)) << error;
    ASSERT_TRUE(hl::play_script(steps));
    EXPECT_EQ(OVI_Main(), 0);
    EXPECT_EQ(app.shutdown_calls, 1);
    std::string log = ReadFile("data/Talvik/Test_Game/logs/orvex-0001.log");
    size_t shutdown = log.find("ORVEX Shutdown."), stats = log.find("ORVEX log: ");
    ASSERT_NE(shutdown, std::string::npos);
    ASSERT_NE(stats, std::string::npos);
    EXPECT_LT(shutdown, stats);
    EXPECT_EQ(hl::rotation_lock(), std::optional<bool>(false));
    EXPECT_EQ(EventsOfType(OV_EVENT_BUTTON_DOWN).size(), 1u);
    ov = nullptr;  // already shut down by main
}

// Every key the device delivers, tapped within one frame (its down and up both before
// the frame), through the call every reader makes (the game's update and drawing, its
// tools and scripts alike): its press is seen once, by the frame's first reader, whether
// that reader is the update or the drawing, and the frame after it sees none. Generated
// over the device's named keys and the characters it types; the overlays read their own
// keys after the drawing, and their check is the overlays' own
// (Hud.AKeyTappedWithinAFrameReachesItsOverlay). Punctuation is read as the character
// it types.
namespace {
int tapped_key = 0;
bool read_at_update = true;     // which of the frame's two stages reads the key
std::vector<int> tapped_reads;  // the tapped key's state at each read, in the frame's order
void ReadAtUpdate(float)
{
    if (read_at_update)
        tapped_reads.push_back(ov->OV_GetKeyStatei(tapped_key));
}
void ReadAtDrawing(float)
{
    if (!read_at_update)
        tapped_reads.push_back(ov->OV_GetKeyStatei(tapped_key));
}
}  // namespace

TEST_F(Events, EveryKeyTappedWithinAFrameIsSeenByThatFramesReaderOnly)
{
    StartWithRequests();
    record.Update = ReadAtUpdate;
    record.Draw = ReadAtDrawing;
    std::vector<int> symbols;
    for (const ovdev::NamedKeycode &k : ovdev::kNamedKeycodes)
        symbols.push_back(k.sym);
    for (int c = 32; c < 127; c++)
        symbols.push_back(c);
    for (bool at_update : {true, false}) {
        read_at_update = at_update;
        for (int sym : symbols) {
            SCOPED_TRACE("device key " + std::to_string(sym) + (at_update ? ", read at the update" : ", read at the drawing"));
            app.events.clear();
            ASSERT_TRUE(hl::inject_key(sym, true));
            ASSERT_TRUE(hl::inject_key(sym, false));
            for (ovdev::bps_event_t *ev = nullptr; ovdev::bps_get_event(&ev, 0) == 0 && ev; ev = nullptr)
                HandleScreenEvent(ev);
            const std::vector<ov_event_t> downs = EventsOfType(OV_EVENT_KEY_DOWN);
            ASSERT_EQ(downs.size(), 1u);
            if (downs[0].key == 0) {
                // Punctuation has no key code of its own: it reaches its readers as the
                // character it types, in the event, not as a key's state.
                const std::vector<ov_event_t> chars = EventsOfType(OV_EVENT_CHAR);
                ASSERT_EQ(chars.size(), 1u);
                EXPECT_EQ((uint8_t)chars[0].character, sym);
                continue;
            }
            tapped_key = downs[0].key;
            tapped_reads.clear();
            OVI_Frame(16);
            EXPECT_EQ(tapped_reads, std::vector<int>{1}) << "the tap's press in the frame after it";
            tapped_reads.clear();
            OVI_Frame(16);
            EXPECT_EQ(tapped_reads, std::vector<int>{0}) << "a tap counts in one frame";
        }
    }
}

// An application that could not do what it was run for ends the program with the status
// it set, after the same shutdown; a run that sets none ends with 0 (above).
TEST_F(Events, MainEndsWithTheStatusTheApplicationSet)
{
    record.Update = [](float) {
        ASSERT_STREQ(ov->OV_CallExtension("SetExitStatus", "3"), "OK");
        ov->OV_SignalShutdown();
    };
    EXPECT_EQ(OVI_Main(), 3);
    EXPECT_EQ(app.shutdown_calls, 1);
    ov = nullptr;  // already shut down by main
}

// ---- typing on the desktop (only in builds with the SDL2 desktop backend)
#if __has_include(<SDL.h>)
#include "gfx/rendimp-null.h"

#include <SDL.h>

#include <stdlib.h>

// The desktop window here is SDL's dummy one, which EGL cannot draw into: the null
// renderer stands in, as it does where no renderer can start.
class DesktopTyping : public Events {
protected:
    void SetUp() override
    {
        Events::SetUp();
        OVID_SetRendImpOverride(&renderer);
        ASSERT_EQ(setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
        std::string error;
        ASSERT_TRUE(ovdev::UseDesktopBackend(&error)) << error;
    }
    void TearDown() override
    {
        Events::TearDown();
        OVID_SetRendImpOverride(nullptr);
        hl::reset();
        unsetenv("SDL_VIDEODRIVER");
    }
    RendImpNull renderer;
    static SDL_Event Key(bool down, SDL_Keycode key)
    {
        SDL_Event e = {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        return e;
    }
    static void PushText(const char *utf8)
    {
        SDL_Event e = {};
        e.type = SDL_TEXTINPUT;
        snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
};

// SDL's key events, as a desktop keyboard reports a quick tap: Alt+X and another key
// pressed and released before the one frame are presses in that frame's update, X's
// with MENU as its chord.
TEST_F(DesktopTyping, KeysTappedBetweenTwoFramesArePressesInTheNextFrame)
{
    StartWithRequests();
    app.watched_keys = {OV_KEY_MENU, 'X', 'Q'};
    for (const SDL_Event &e : {Key(true, SDLK_LALT), Key(true, SDLK_x), Key(false, SDLK_x), Key(false, SDLK_LALT),
                               Key(true, SDLK_q), Key(false, SDLK_q)})
        ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event *>(&e)), 1) << SDL_GetError();
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    FakeClock::Install(1);
    OVI_RunMainLoop();
    FakeClock::Uninstall();
    ASSERT_EQ(app.key_states_at_update.size(), 1u);
    EXPECT_EQ(app.key_states_at_update[0], (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(ov_state.key_i[OVI_KeyStateSlot(OV_KEY_MENU)] | ov_state.key_i['X'] | ov_state.key_i['Q'], 0) << "forgotten after it";
    EXPECT_EQ(app.chords_at_update[0], (std::vector<int>{0, OV_MOD_MENU, 0}));
    EXPECT_EQ(app.float_states_at_update[0], (std::vector<float>{0.0f, 0.0f, 0.0f})) << "no chord in a float state";
    EXPECT_EQ(EventsOfType(OV_EVENT_KEY_UP).size(), 3u);
}

// SDL's text input, as a desktop keyboard types it, reaches the application as
// characters, and '§' opens the console.
TEST_F(DesktopTyping, TextInputCarriesItsCharactersAndTheConsoleKeyOpensTheConsole)
{
    StartWithRequests();
    ASSERT_STREQ(ovdev::BackendName(), "desktop");
    PushText(".@-");
    PushText("\xc3\xa4");  // ä
    PushText("a");
    PushText("\xc2\xa7");  // §
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    FakeClock::Install(1);
    OVI_RunMainLoop();
    FakeClock::Uninstall();
    const int typed[] = {'.', '@', '-', 0xE4, 'a'};
    const std::vector<ov_event_t> chars = EventsOfType(OV_EVENT_CHAR);
    ASSERT_EQ(chars.size(), sizeof typed / sizeof typed[0]);
    for (size_t i = 0; i < chars.size(); i++)
        EXPECT_EQ((uint8_t)chars[i].character, typed[i]) << i;
    EXPECT_TRUE(ov_con.visible);
    EXPECT_EQ(record.parms.console_visible, 1);
}
#endif
