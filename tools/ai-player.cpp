// The automated test player's base class and manager (see ai-player.h).
#include "tools/ai-player.h"

#include "app/services/data-numbers.h"
#include "app/services/dataman.h"
#include "app/services/featureman.h"
#include "app/services/key-state.h"
#include "app/services/prog.h"
#include "app/services/profiles.h"
#include "app/services/random.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "app/ui/ui-comps.h"
#include "app/ui/uiset.h"
#include "tools/autoplay.h"
#include "nnumber.h"

#include <math.h>
#include <string.h>

AIPlayerMan ai_man;
AIPlayer *AIPlayerMan::players[AIPlayerMan::MAX_PLAYERS] = {};
int AIPlayerMan::num_ais = 0;

namespace {

const int KEY_POINTER_X = 504;
const int KEY_POINTER_Y = 505;
const int KEY_POINTER_BUTTON = 510;
const char kProfileName[] = "dev_AIPlayer";
const char kHintsFile[] = "ai-player.xml";
const char kHintsFileInProgram[] = "res://ai-player.xml";
// Seconds on ordinary screens without an action before the stall is reported.
const float kStallSeconds = 120.0f;

ov_event_t PointerEvent(int type, vec2_t p)
{
    ov_event_t ev;
    memset(&ev, 0, sizeof ev);
    ev.type = type;
    ev.index = 0;
    ev.x = SaturatedInt(p.x);
    ev.y = SaturatedInt(p.y);
    ev.button = KEY_POINTER_BUTTON;
    return ev;
}

void SetPointer(vec2_t p)
{
    ov->OV_SetKeyStatef(KEY_POINTER_X, p.x);
    ov->OV_SetKeyStatef(KEY_POINTER_Y, p.y);
}

// Its fade is complete: shown, or (while leaving) gone.
bool FullyFaded(Screen *screen)
{
    float target = screen->leaving ? 0.0f : 1.0f;
    return fabsf(screen->trans_phase - target) <= 0.000001f;
}

// Percent probability p holds for one draw.
bool Chance(int p)
{
    return AppRandom() % 100 < p;
}

int Probability(DMNode *node)
{
    return DataInt(kAiPlayerRanges, "ai-player.xml", "*", node, "probability");
}

}  // namespace

// ---------------------------------------------------------------- AIPlayer

AIPlayer::AIPlayer()
{
    AIPlayerMan::RegisterAI(this);
}

const char *AIPlayer::GetCompToPress(Screen *)
{
    return "Ok";
}

vec2_t AIPlayer::GetGamePositionToPress(bool &)
{
    return vec2_t{0.0f, 0.0f};
}

bool AIPlayer::UpdatePlayerInGame(float)
{
    return false;
}

void AIPlayer::UpdateGame(float) {}

void AIPlayer::UpdateComplexScreen(float, Screen *) {}

void AIPlayer::Update(float dt)
{
    // Runs every frame before anything else, even in the middle of a drag, so the subclass's
    // per-frame checks never wait on the pointer.
    UpdateGame(dt);

    // A drag in progress takes the whole frame. Each frame moves the pointer from the last
    // progress to the new one, clamped at 1. For example, a 0.5 s drag has speed 2, so with dt 0.1
    // it advances 0.2 per frame and ends on the fifth frame.
    if (dragging) {
        float from_k = drag_progress;
        drag_progress += dt * drag_speed;
        if (drag_progress > 1.0f)
            drag_progress = 1.0f;
        vec2_t d = {drag_end.x - drag_start.x, drag_end.y - drag_start.y};
        vec2_t from = {drag_start.x + d.x * from_k, drag_start.y + d.y * from_k};
        vec2_t to = {drag_start.x + d.x * drag_progress, drag_start.y + d.y * drag_progress};
        DragAt(from, to);
        // The action timer is cleared here so the next action waits a full interval after the
        // drag. A held drag keeps the button down for whoever continues it.
        if (drag_progress >= 1.0f) {
            action_timer = 0.0f;
            drag_progress = 0.0f;
            dragging = false;
            if (!drag_held)
                ReleaseAt(drag_end);
        }
        return;
    }

    // Time counts towards the next action only while no drag is running.
    action_timer += dt;
    Screen *top = sman.PeekScreen(0);
    if (IsInGame()) {
        idle_time = 0.0f;
        if (UpdatePlayerInGame(dt))
            action_timer = 0.0f;
        // The elapsed time is scaled by the learning coefficient before the comparison. For
        // example, with ingame_interval 1 and a coefficient of 2, a position is asked for after
        // 0.5 s.
        if (ingame_interval < action_timer * GetLevelNumLearningCoeff()) {
            action_timer = 0.0f;
            // Starts true: an override that wants no tap clears it, and one that leaves it
            // untouched gets its point clicked.
            bool press = true;
            vec2_t p = GetGamePositionToPress(press);
            if (press)
                ClickAt(p);
        }
        return;
    }

    // Outside battle a screen that offers nothing for two minutes is a stall.
    idle_time += dt;
    // The report repeats every kStallSeconds rather than every frame, since the counter restarts
    // after each message; battle clears it each frame.
    if (idle_time > kStallSeconds && top) {
        ov->OV_Printf("AI player: nothing to press on '%s'.\n", top->name ? top->name : "");
        idle_time = 0.0f;
    }

    // Complex screens get every frame's dt and do their own timing, with no fade check.
    if (IsComplexScreen()) {
        if (top)
            UpdateComplexScreen(dt, top);
        return;
    }
    // Ordinary screens wait both for screen_interval and for a finished fade, so a button is never
    // pressed while its screen is still moving.
    if (top && action_timer > screen_interval && FullyFaded(top))
        PressOnScreen(top);
}

void AIPlayer::PressOnScreen(Screen *top)
{
    // Cleared before asking, so only a decision made by this call can end the step.
    clicked_by_itself = false;
    const char *name = GetCompToPress(top);
    // A decision that clicked by itself ends the step (its empty answer must not lead
    // to a second click through the hints).
    if (clicked_by_itself) {
        clicked_by_itself = false;
        return;
    }
    // A null or empty answer falls back to the hints' "forward" choice.
    UIComp *comp = name && name[0] ? top->GetComp(name) : nullptr;
    if (!comp) {
        const char *hint = ai_man.GetUINavigationHint(top, "forward");
        comp = hint ? top->GetComp(hint) : nullptr;
    }
    // Nothing is clicked and the timer is not reset, so the next frame tries again.
    if (!comp || !comp->IsVisible() || !comp->IsInView())
        return;
    vec2_t a = comp->GetAlignedPos();
    // Three probes inside the component; the click goes ahead if any lies on screen. For example,
    // a 100×40 component aligned at (0,0) is probed at (25,10), (75,10) and (50,30).
    const vec2_t probes[3] = {{a.x + 0.25f * comp->width, a.y + 0.25f * comp->height},
                              {a.x + 0.75f * comp->width, a.y + 0.25f * comp->height},
                              {a.x + 0.5f * comp->width, a.y + 0.75f * comp->height}};
    for (const vec2_t &p : probes) {
        if (IsOnScreen(p)) {
            ClickComponent(top, comp);
            return;
        }
    }
}

void AIPlayer::Draw()
{
    // Draws a magenta cross, two 20-by-3 bars, centred on the pointer position stored in key
    // state, then restores white.
    float x = ov->OV_GetKeyStatef(KEY_POINTER_X);
    float y = ov->OV_GetKeyStatef(KEY_POINTER_Y);
    ov->OV_SetAlpha(1.0f);
    ov->OV_SetColor(1.0f, 0.0f, 1.0f);
    ov->OV_DrawRect(x - 1.5f, y - 10.0f, 3.0f, 20.0f);
    ov->OV_DrawRect(x - 10.0f, y - 1.5f, 20.0f, 3.0f);
    ov->OV_SetColor(1.0f, 1.0f, 1.0f);
}

void AIPlayer::PressAt(vec2_t p)
{
    // Moves the pointer, marks the button down in key state, then sends the down event.
    SetPointer(p);
    ov_event_t ev = PointerEvent(OV_EVENT_BUTTON_DOWN, p);
    ov->OV_SetKeyStatei(KEY_POINTER_BUTTON, 1);
    sman.ProcessEvent(ev);
}

void AIPlayer::ReleaseAt(vec2_t p)
{
    // The pointer is not moved: the release lands wherever the event says.
    ov_event_t ev = PointerEvent(OV_EVENT_BUTTON_UP, p);
    // DragAt marked the button held: it is let go here (else it stays held for the run).
    ov->OV_SetKeyStatei(KEY_POINTER_BUTTON, 0);
    sman.ProcessEvent(ev);
}

void AIPlayer::ClickAt(vec2_t p)
{
    // Counted as a press, not a click; both timers restart.
    PressAt(p);
    ReleaseAt(p);
    action_timer = 0.0f;
    idle_time = 0.0f;
    ai_man.presses++;
}

void AIPlayer::DragAt(vec2_t p)
{
    // A move with its previous position equal to the new one; the button state is left as it is.
    SetPointer(p);
    ov_event_t ev = PointerEvent(OV_EVENT_POINTER_MOVE, p);
    ev.prev_x = SaturatedInt(p.x);
    ev.prev_y = SaturatedInt(p.y);
    sman.ProcessEvent(ev);
}

void AIPlayer::DragAt(vec2_t from, vec2_t to)
{
    // Marks the button down on every step, so a drag's moves read as held.
    SetPointer(to);
    ov->OV_SetKeyStatei(KEY_POINTER_BUTTON, 1);
    ov_event_t ev = PointerEvent(OV_EVENT_POINTER_MOVE, to);
    ev.prev_x = SaturatedInt(from.x);
    ev.prev_y = SaturatedInt(from.y);
    sman.ProcessEvent(ev);
}

void AIPlayer::Drag(vec2_t from, vec2_t to, float duration, bool held)
{
    drag_start = from;
    drag_end = to;
    // A zero or negative duration gives speed 1, a one-second drag.
    drag_speed = duration > 0.0f ? 1.0f / duration : 1.0f;
    drag_progress = 0.0f;
    drag_held = held;
    dragging = true;
    idle_time = 0.0f;
    ai_man.drags++;
    // A held drag neither presses at its start nor releases at its end; it continues a button
    // already down.
    if (!held)
        PressAt(from);
}

void AIPlayer::ClickComponent(Screen *screen, UIComp *comp)
{
    if (!screen || !comp)
        return;
    // Goes through the screen manager's component click rather than pointer events, then only
    // moves the pointer to the centre; it counts as a click, not a press.
    const char *name = comp->name ? comp->name : "";
    ov->OV_Printf("AI clicked %s\n", name);
    // The screen name is cut to the buffer's size.
    snprintf(ai_man.last_click_screen, sizeof ai_man.last_click_screen, "%s", screen->name ? screen->name : "");
    ai_man.clicks++;
    // The position first: the click may pop the screen and reload its set.
    vec2_t a = comp->GetAlignedPos();
    vec2_t centre = {a.x + comp->width / 2.0f, a.y + comp->height / 2.0f};
    sman.SendComponentClick(comp, screen->ui);
    DragAt(centre);
    action_timer = 0.0f;
    idle_time = 0.0f;
}

bool AIPlayer::IsOnScreen(vec2_t p)
{
    // Bounds are strict, so a point exactly on an edge counts as off screen.
    return p.x > sman.virtual_x && p.x < sman.virtual_x + sman.virtual_width && p.y > sman.virtual_y &&
           p.y < sman.virtual_y + sman.virtual_height;
}

// ---------------------------------------------------------------- AIPlayerMan

void AIPlayerMan::Initialize()
{
    enabled = feature_man.ProductFeatureExists("AUTO_TESTING_MODE");
    navigation = forward = nullptr;
    // Along the search paths, else from the program directory itself (which the search
    // paths do not hold yet while the services start).
    for (const char *name : {kHintsFile, kHintsFileInProgram}) {
        // The open only tests that the file exists; the data manager then reads both arrays from
        // the first name found.
        ov_file_t *f = ov->OV_OpenFile(name, "rb");
        if (!f)
            continue;
        ov->OV_CloseFile(f);
        navigation = dman().GetArray(name, "navigation");
        forward = dman().GetArray(name, "forward");
        break;
    }
    if (enabled)
        ov->OV_Printf("AI player: enabled; hints %s.\n", navigation || forward ? "read" : "absent");
}

void AIPlayerMan::SelectOrCreateAIProfile()
{
    ProfileManager &pm = profile_man();
    bool found = prof && prof->GetName().Get() && strcmp(prof->GetName().Get(), kProfileName) == 0;
    // Makes each profile active in turn until one carries the test player's name; the name match
    // is exact.
    for (int i = 0; !found && i < pm.GetNumberOfProfiles(); i++) {
        pm.SetActiveProfile(i);
        found = prof && prof->GetName().Get() && strcmp(prof->GetName().Get(), kProfileName) == 0;
    }
    Profile *made = nullptr;
    if (!found) {
        made = pm.CreateNewProfile();
        if (!made) {
            // Playing on someone else's profile would change their progress. Switched
            // off, it plays nothing: an unattended run then ends rather than wait.
            ov->OV_Printf("AI player: no profile for %s.\n", kProfileName);
            enabled = false;
            autoplay.EndUnplayable("the test player has no profile of its own");
            return;
        }
        pm.SetActiveProfile(made);
        made->SetName(kProfileName);
    }
    // The first registered player plays unless one is already current.
    if (!current && num_ais > 0)
        current = players[0];
    if (current)
        current->InitProfile();
    bool saved = true;
    // SaveProfiles reports through the flag whether the write succeeded.
    pm.SaveProfiles(&saved);
    if (made && !saved) {
        // A profile made that cannot be written (the profiles folder cannot be made, a
        // file stands in its place) is none of its own: its play would be lost.
        ov->OV_Printf("AI player: the profile made for %s cannot be saved.\n", kProfileName);
        enabled = false;
        autoplay.EndUnplayable("the test player has no profile of its own: it cannot be saved");
    }
}

void AIPlayerMan::RegisterAI(AIPlayer *player)
{
    // A null player or one past MAX_PLAYERS is silently not registered.
    if (!player || num_ais >= MAX_PLAYERS)
        return;
    players[num_ais++] = player;
}

void AIPlayerMan::PlayTheGame(float dt)
{
    if (!enabled)
        return;
    if (!current && num_ais > 0)
        current = players[0];
    if (current)
        current->Update(dt);
}

void AIPlayerMan::Draw()
{
    if (current)
        current->Draw();
}

void AIPlayerMan::ProcessEvent(ov_event_t &event)
{
    // Ctrl+A toggles the player, only in developer mode and only on key down.
    if (!prog.parms.developer_mode || event.type != OV_EVENT_KEY_DOWN)
        return;
    if (OV_KeyLetter(event.key) != 'A' || !ChordAtEvent(event, OV_MOD_CONTROL))
        return;
    enabled = !enabled;
    ov->OV_Printf("AI Player is now %s\n", enabled ? "ENABLED" : "DISABLED");
}

const char *AIPlayerMan::GetUINavigationHint(Screen *screen, const char *purpose)
{
    if (!screen)
        return nullptr;
    // A screen's own navigation entry for this purpose wins when its probability draw succeeds.
    if (navigation && screen->name && purpose) {
        if (DMNode *node = navigation->GetNode(screen->name)) {
            int p = Probability(node);
            const char *value = node->GetValue(purpose);
            if (value && Chance(p))
                return value;
        }
    }
    // Otherwise the forward entries are tried in order, each present component with its own draw.
    // For example, entries A at 50 and B at 100, both present, give A half the time and B
    // otherwise.
    if (forward) {
        for (int i = 0; i < forward->GetSize(); i++) {
            DMNode *node = forward->GetNode(i);
            const char *id = node ? node->GetValue("id") : nullptr;
            if (!id || !screen->GetComp(id))
                continue;
            if (Chance(Probability(node)))
                return id;
        }
    }
    return nullptr;
}

void AIPlayerMan::LogTotals()
{
    ov->OV_Printf("AI player: %d clicks, %d presses, %d drags.\n", clicks, presses, drags);
}

void AIPlayerMan::Reset()
{
    // Registered players and their count are kept; only the manager's state and totals are
    // cleared.
    enabled = false;
    navigation = forward = nullptr;
    current = nullptr;
    clicks = presses = drags = 0;
    last_click_screen[0] = 0;
}
