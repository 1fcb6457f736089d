// Screens: the base class, the circular registry with its preloading, UI loading,
// component look-ups, the time-delta multiplier and the drawing of a screen's UI.
// Also the scripted screen (ScreenTemplate).
#include "app/ui/screen.h"

#include "app/services/luaman.h"
#include "app/services/small-maths.h"
#include "app/ui/screen-manager.h"
#include "app/ui/transition.h"
#include "app/ui/ui-comps.h"
#include "app/ui/uiset.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>

// Entry into the ring of every registered screen, linked through each screen's next; null while
// none is registered, and a lone screen's next points to itself.
std::atomic<Screen *> Screen::root_screen{nullptr};
std::atomic<int> Screen::total_num_screens{0};
std::atomic<int> Screen::total_num_screens_preloaded{0};

namespace {

// Registration and removal take this lock; look-ups walk the atomic links without it.
// Never destroyed: screens are registered and unregistered from static constructors
// and destructors.
std::mutex &RegistryLock()
{
    // Allocated once and never deleted, so the lock still exists when screens with static storage
    // register or unlink during static construction or destruction.
    static std::mutex *lock = new std::mutex;
    return *lock;
}

char *CopyText(const char *text)
{
    // A null text becomes an empty copy; every result is the caller's to free().
    return strdup(text ? text : "");
}

// The shortest duration a fade or a multiplier slide may have: shorter ones would give
// an infinite speed, and infinity times a zero time step is NaN.
const float kMinDuration = 0.001f;

}  // namespace

Screen::Screen() : Screen(nullptr) {}

// Without a name, the screen is named "Scr" plus its address in hex, which no other live screen
// shares.
Screen::Screen(const char *initial_name)
    : next(nullptr), name(nullptr), ui(nullptr), default_comp(nullptr), repush_after_pop(false),
      time_delta_multiplier(1.0f), multiplier_target(1.0f), multiplier_start(1.0f), multiplier_progress(1.0f),
      multiplier_speed(1.0f), entered(false), left(false), in_stack(false), trans_phase(0.0f), enter_speed(3.0f),
      leave_speed(3.0f), leaving(true), anim_key(0.0f), timer(0.0), preloaded(false), covers_screen(false),
      follow_up(nullptr), shown(false)
{
    // The name is in place before the registry publishes the screen: look-ups on other
    // threads read it without a lock.
    if (initial_name) {
        name = CopyText(initial_name);
    } else {
        char buf[32];
        snprintf(buf, sizeof buf, "Scr%lX", (unsigned long)(uintptr_t)this);
        name = strdup(buf);
    }
    RegisterScreen();
}

Screen::~Screen()
{
    {
        // Finds the predecessor p whose next is this screen and links p past it. Example: in the
        // ring A→B→C→A with root A, destroying A walks A, B, C; C's next is A, so C→B and the root
        // moves to B. A lone screen empties the ring. A screen not found in the ring changes
        // nothing.
        std::lock_guard<std::mutex> hold(RegistryLock());
        Screen *root = root_screen.load(std::memory_order_acquire);
        if (root) {
            Screen *p = root;
            do {
                Screen *n = p->next.load(std::memory_order_acquire);
                if (n == this) {
                    Screen *after = next.load(std::memory_order_acquire);
                    if (p == this) {
                        root_screen.store(nullptr, std::memory_order_release);
                    } else {
                        p->next.store(after, std::memory_order_release);
                        if (root == this)
                            root_screen.store(after, std::memory_order_release);
                    }
                    total_num_screens.fetch_sub(1, std::memory_order_acq_rel);
                    // The preloaded count is lowered only for a screen that was counted when it
                    // preloaded.
                    if (preloaded.load(std::memory_order_acquire))
                        total_num_screens_preloaded.fetch_sub(1, std::memory_order_acq_rel);
                    break;
                }
                p = n;
            } while (p != root);
        }
    }
    free(name);
}

bool Screen::PreLoad()
{
    return true;
}

void Screen::Unload() {}

void Screen::Draw(float) {}

void Screen::DrawUIComp(UIComp *) {}

// anim_key is a repeating phase that is moved back by one whole unit when it reaches 1; timer
// counts the seconds since Enter and is never wrapped.
void Screen::Update(float dt)
{
    anim_key += dt;
    if (anim_key >= 1.0f)
        anim_key -= 1.0f;
    timer += dt;
}

void Screen::Enter() {}

void Screen::Leave() {}

bool Screen::ProcessUICompClick(UIComp *, int)
{
    return false;
}

// The base screen answers 1 to every event and to every screen message.
int Screen::ProcessEvent(ov_event_t *)
{
    return 1;
}

int Screen::ProcessScreenMessage(Screen *, const char *, const char *)
{
    return 1;
}

Screen *Screen::LeadsOnTo()
{
    return nullptr;
}

void Screen::PassedBy() {}

Screen *Screen::InPlaceOf(Screen *)
{
    return nullptr;
}

void Screen::TakenAway()
{
    // Looks for any other screen still standing in the stack: in it, not leaving, not a notice,
    // and not the transition screen.
    bool beneath = false;
    for (int i = 0; i < sman.stack.Count(); i++) {
        Screen *other = sman.stack[i];
        // The switch that brought this screen stands on no screen of its own: taken away
        // as a switch shows it, nothing is beneath.
        beneath = beneath || (other != this && other != &screen_transition && other->in_stack && !other->leaving &&
                              !other->notice);
    }
    // The pop is deferred, so this screen fades out. With nothing beneath it, the main menu is
    // switched to.
    sman.PopScreen(this, true);
    if (!beneath)
        sman.SwitchScreen("MainMenu");
}

void Screen::SetName(const char *new_name)
{
    char *old = name;
    name = CopyText(new_name);
    free(old);
}

// Inserts right after the root. Example: the ring A→B→A gets C as A→C→B→A. A screen already in the
// ring is left as it is, and the first screen forms a ring of one.
void Screen::RegisterScreen()
{
    std::lock_guard<std::mutex> hold(RegistryLock());
    Screen *root = root_screen.load(std::memory_order_acquire);
    if (!root) {
        next.store(this, std::memory_order_release);
        root_screen.store(this, std::memory_order_release);
        total_num_screens.store(1, std::memory_order_release);
        return;
    }
    if (root == this)
        return;
    for (Screen *s = root->next.load(std::memory_order_acquire); s != root; s = s->next.load(std::memory_order_acquire))
        if (s == this)
            return;
    // The new screen's next is set before root->next publishes it, so lock-free walkers never
    // reach a screen whose link is unset.
    next.store(root->next.load(std::memory_order_acquire), std::memory_order_release);
    root->next.store(this, std::memory_order_release);
    total_num_screens.fetch_add(1, std::memory_order_acq_rel);
}

// Unlinking happens in the destructor.
void Screen::UnregisterScreen() {}

// The first screen in ring order whose name matches exactly (case counts); null for a null name or
// an empty registry, with no popup.
Screen *Screen::PeekScreen(const char *wanted)
{
    if (!wanted)
        return nullptr;
    Screen *root = root_screen.load(std::memory_order_acquire);
    if (!root)
        return nullptr;
    Screen *s = root;
    do {
        if (s->name && strcmp(s->name, wanted) == 0)
            return s;
        s = s->next.load(std::memory_order_acquire);
    } while (s != root);
    return nullptr;
}

Screen *Screen::GetScreen(const char *wanted)
{
    if (!wanted)
        return nullptr;
    Screen *s = PeekScreen(wanted);
    // Same look-up as PeekScreen, except that a miss also raises a popup.
    if (!s)
        ov->OV_Popupf(1, "Screen::GetScreen ('%s') -- screen not found!\n", wanted);
    return s;
}

// Counts from the root as 0 in ring order, the same order GetScreenByIndex counts in.
int Screen::GetScreenIndexByName(const char *wanted)
{
    if (!wanted)
        return -1;
    Screen *root = root_screen.load(std::memory_order_acquire);
    if (!root)
        return -1;
    int index = 0;
    Screen *s = root;
    do {
        if (s->name && strcmp(s->name, wanted) == 0)
            return index;
        index++;
        s = s->next.load(std::memory_order_acquire);
    } while (s != root);
    return -1;
}

Screen *Screen::GetScreenByIndex(int index)
{
    Screen *root = root_screen.load(std::memory_order_acquire);
    if (index < 0 || !root)
        return nullptr;
    Screen *s = root;
    for (int i = 0; i < index; i++) {
        s = s->next.load(std::memory_order_acquire);
        // Walking back round to the root means the index is past the last screen. Example: with
        // three screens, index 3 gives null.
        if (s == root)
            return nullptr;
    }
    return s;
}

bool Screen::PreLoadScreen(Screen *screen)
{
    if (!screen)
        return false;
    // An already preloaded screen is not preloaded again, and its scripts are not rerun.
    if (screen->preloaded.load(std::memory_order_acquire))
        return true;
    ov->OV_Printf("..Preloading Screen '%s'..\n", screen->name);
    if (!screen->PreLoad()) {
        ov->OV_Popupf(1, "Preloading screen '%s' failed.", screen->name);
        // The failure is remembered, so PreLoadAllScreens skips this screen on later passes
        // instead of retrying it.
        screen->preload_failed.store(true, std::memory_order_release);
        return false;
    }
    screen->preload_failed.store(false, std::memory_order_release);
    // After a successful PreLoad, the set's Lua OnLoad runs, then each component's OnLoad file in
    // component order.
    if (UISet *set = screen->ui) {
        if (set->L && LuaManager::DoesLuaFunctionExist(set->L, "OnLoad"))
            lua_man.CallLuaFunction(set->L, "OnLoad");
        for (int i = 0; i < set->comps.Count(); i++) {
            const char *file = set->comps[i]->OnLoad;
            if (file && file[0])
                lua_man.ExecLuaFile(set->L, file);
        }
    }
    // Marked preloaded only after its scripts have run, and counted once.
    screen->preloaded.store(true, std::memory_order_release);
    total_num_screens_preloaded.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

bool Screen::PreLoadAllScreens(bool one_at_a_time)
{
    Screen *root = root_screen.load(std::memory_order_acquire);
    if (!root)
        return true;
    Screen *s = root;
    do {
        Screen *after = s->next.load(std::memory_order_acquire);
        // Only screens neither preloaded nor failed are worked on.
        if (!s->preloaded.load(std::memory_order_acquire) && !s->preload_failed.load(std::memory_order_acquire)) {
            PreLoadScreen(s);
            // One screen per call: the return value says whether nothing pending is left after it.
            // Example: in the ring A, B, C with B already done, the first call preloads A, sees C
            // pending and returns false; the next call preloads C, whose after is the root, and
            // returns true.
            if (one_at_a_time) {
                // The last is the last left to do: screens after it in the ring may have
                // been preloaded already (pushed before the loading screen reached them).
                Screen *first = root_screen.load(std::memory_order_acquire);
                bool last = true;
                for (Screen *t = after; t != first && last; t = t->next.load(std::memory_order_acquire))
                    last = t->preloaded.load(std::memory_order_acquire) ||
                           t->preload_failed.load(std::memory_order_acquire);
                sman.all_screens_preloaded.store(last, std::memory_order_release);
                return last;
            }
        }
        s = after;
    } while (s != root);
    // Reached when a whole pass finds nothing pending.
    sman.all_screens_preloaded.store(true, std::memory_order_release);
    return true;
}

void Screen::UnloadAllScreens()
{
    ov->OV_Printf("Unloading all screens..\n");
    Screen *root = root_screen.load(std::memory_order_acquire);
    if (!root)
        return;
    Screen *s = root;
    do {
        ov->OV_Printf("..Screen '%s'..\n", s->name);
        s->Unload();
        s = s->next.load(std::memory_order_acquire);
    } while (s != root);
}

bool Screen::LoadUI(const char *file)
{
    // True when a set was built for this file; the set is then attached by GetUISetForScreen.
    return sman.GetUISetForScreen(file, this) != nullptr;
}

void Screen::FreeUI()
{
    // A set borrowed from another screen (the screen browser shows others' sets) is
    // that screen's to free.
    if (!ui || !ui->owner || ui->owner == this)
        delete ui;
    // Cleared in every case, so the screen no longer refers to a set it does not own.
    ui = nullptr;
    default_comp = nullptr;
}

UIComp *Screen::GetComp(const char *wanted)
{
    return ui ? ui->GetComp(wanted) : nullptr;
}

UIComp *Screen::GetCompOfType(const char *wanted, int type)
{
    // A missing component gives null without a popup. A component of the wrong type gives a popup
    // naming both types, and null.
    UIComp *comp = GetComp(wanted);
    if (!comp || comp->type == type)
        return comp;
    char upper[32];
    const char *word = UIComp::GetCompTypeString(type);
    size_t i = 0;
    // The expected type word is upper-cased into a 32-byte buffer, which cuts it at 31 characters.
    for (; word[i] && i + 1 < sizeof upper; i++)
        upper[i] = (char)(word[i] >= 'a' && word[i] <= 'z' ? word[i] - 32 : word[i]);
    upper[i] = 0;
    ov->OV_Popupf(1, "GetComp%s: component '%s' type is %s, not %s\n", word, wanted,
                  UIComp::GetCompTypeString(comp->type), upper);
    return nullptr;
}

void Screen::SlideTimeDeltaMultiplierValue(float target, float duration)
{
    // The negated test also catches a NaN duration, which is raised to the minimum like any
    // duration under 1 ms.
    if (!(duration >= kMinDuration))
        duration = kMinDuration;
    multiplier_start = time_delta_multiplier;
    multiplier_progress = 0.0f;
    multiplier_target = target;
    // Example: sliding from 1 to 0.5 over 2 s gives a speed of 0.5 per second; after 1 s, progress
    // is 0.5 and the value is k·0.5 + (1 − k)·1, with k = EaseInOut(0.5).
    multiplier_speed = 1.0f / duration;
}

void Screen::UpdateTimeDeltaMultiplierChange(float dt)
{
    multiplier_progress += dt * multiplier_speed;
    // On reaching the end, the target is set exactly. With progress already at 1, as after
    // construction, the multiplier stays at its target.
    if (multiplier_progress >= 1.0f) {
        multiplier_progress = 1.0f;
        time_delta_multiplier = multiplier_target;
        return;
    }
    float k = EaseInOut(multiplier_progress);
    time_delta_multiplier = k * multiplier_target + (1.0f - k) * multiplier_start;
}

void Screen::SetEnterTransDuration(float seconds)
{
    // Example: a fade of 0.5 s gives a speed of 2 per second.
    enter_speed = 1.0f / (seconds >= kMinDuration ? seconds : kMinDuration);
}

void Screen::SetLeaveTransDuration(float seconds)
{
    leave_speed = 1.0f / (seconds >= kMinDuration ? seconds : kMinDuration);
}

void Screen::DrawUI()
{
    if (UISet *set = ui) {
        // The count is read at every step: a custom-draw callback may change the set.
        for (int i = 0; i < set->comps.Count(); i++) {
            UIComp *comp = set->comps[i];
            // Hidden components are skipped. Visible ones get their dimensions updated before the
            // view test, and emitters are drawn even when out of view.
            if (!comp->IsVisible())
                continue;
            comp->UpdateDimensions();
            if (sman.draw_all || comp->type == UICOMP_EMITTER || comp->IsInView())
                comp->Draw();
            // A custom-drawn component is handed to the screen's DrawUIComp, then to the set's Lua
            // OnDrawComp with its name ("" without one).
            if (comp->custom_draw) {
                DrawUIComp(comp);
                if (set->has_OnDrawComp)
                    lua_man.CallLuaFunctionS(set->L, "OnDrawComp", comp->name ? comp->name : "");
            }
        }
    }
    // Alpha, colour and blend are reset, so whatever is drawn next does not inherit a component's
    // settings.
    ov->OV_SetAlpha(1.0f);
    ov->OV_SetColor(1.0f, 1.0f, 1.0f);
    ov->OV_SetBlend(0);
}

// ---- scripted screens

ScreenTemplate::ScreenTemplate(const char *file) : ui_file(CopyText(file)) {}

ScreenTemplate::ScreenTemplate(const char *name, const char *file) : Screen(name), ui_file(CopyText(file)) {}

ScreenTemplate::~ScreenTemplate()
{
    free(ui_file);
}

// Always succeeds, even when the UI file builds no set, so preload_failed is never set for a
// scripted screen; an empty file name loads nothing.
bool ScreenTemplate::PreLoad()
{
    if (ui_file && ui_file[0])
        LoadUI(ui_file);
    return true;
}

void ScreenTemplate::Draw(float)
{
    DrawUI();
}

void ScreenTemplate::Enter()
{
    anim_key = 0.0f;
    timer = 0.0;
}

void ScreenTemplate::Leave() {}

void ScreenTemplate::PassedBy()
{
    // Only the exit question acts when passed by. Its refusal ends the game as its "Yes" would,
    // printing the refusal text and signalling shutdown without waiting on the notice.
    if (!name || strcmp(name, ScreenMan::kExitQuestion) != 0)
        return;
    // The notice is not waited on: the player asked to leave, and what it says is in
    // the log and here.
    fprintf(stderr, "Orvex: the question before quitting cannot be asked: %s. The game ends as asked.\n",
            sman.refused_screen.c_str());
    ov->OV_Printf("The question before quitting cannot be asked: the game ends as asked.\n");
    ov->OV_SignalShutdown();
}

Screen *ScreenTemplate::LeadsOnTo()
{
    // Null when no screen is named to lead on to, or when that name is not registered; the look-up
    // raises no popup.
    return leads_on.empty() ? nullptr : Screen::PeekScreen(leads_on.c_str());
}

bool ScreenTemplate::ProcessUICompClick(UIComp *, int)
{
    // Every click is answered true, whatever the component.
    return true;
}
