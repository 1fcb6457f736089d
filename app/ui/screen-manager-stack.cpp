// The screen stack: push, the pop variants, the enter and leave procedures, switching
// through the transition screen and the stack queries. A deferred pop only marks the
// screen leaving; the frame update fades it out and pops it, and removes the entry at
// the end of the frame (screen-manager-frame.cpp).
#include "app/services/featureman.h"
#include "app/services/filehelpers.h"
#include "app/services/player-writer.h"
#include "app/services/luaman.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "app/ui/transition.h"
#include "app/ui/ui-comps.h"
#include "app/ui/uiset.h"

#include <string.h>

namespace {

int IndexOf(const nArray<Screen *> &stack, Screen *screen)
{
    for (int i = 0; i < stack.Count(); i++)
        if (stack[i] == screen)
            return i;
    return -1;
}

bool SetHolds(UISet *set, UIComp *comp)
{
    if (!set || !comp)
        return false;
    for (int i = 0; i < set->comps.Count(); i++)
        if (set->comps[i] == comp)
            return true;
    return false;
}

// The index of the lowest notice still stacked, -1 when there is none.
int LowestNotice(const nArray<Screen *> &stack)
{
    for (int i = 0; i < stack.Count(); i++)
        if (stack[i]->notice && stack[i]->in_stack)
            return i;
    return -1;
}

// How many screens a chain of screens going on by themselves is judged to (a loader
// transition to its battle is one step).
const int kLeadsOnLimit = 8;

// A notice is popped only by its own close: any other pop of it is passed by, said.
bool KeptAsNotice(Screen *screen)
{
    if (!screen->notice || !screen->in_stack)
        return false;
    ov->OV_Printf("Keeping '%s' on the Screen Stack until it is closed\n", screen->name);
    return true;
}

}  // namespace

namespace {

// What is said of a screen whose script cannot be used: its script and why.
std::string BrokenWhy(Screen *screen)
{
    return std::string("its script ") + screen->ui->BrokenScript() + " " + screen->ui->broken;
}

// The player told of a screen, named as they know it (its title), the log keeping both
// names: what came of it ("cannot be shown": refused, or failed as it came and was never
// shown; "failed and was closed": shown, then its script failed) and why.
void TellPlayer(Screen *screen, const char *what, const std::string &why)
{
    if (screen->title.size())
        ov->OV_Printf("ScreenMan: '%s' is the screen the player knows as '%s'.\n", screen->name, screen->Title());
    RaisePlayerNotice(std::string("The screen '") + screen->Title() + "' " + what + ": " + why + ". " +
                      ScreenMan::ScriptsFix({screen->ui}));
}
const char kNotShown[] = "cannot be shown";
const char kFailedWhileShown[] = "failed and was closed";

}  // namespace

bool ScreenMan::ScriptFailed(lua_State *L, const char *function, const char *error)
{
    UISet *set = GetStateUISet(L);
    if (!set || !set->owner)
        return false;
    // Once: a handler that goes on failing while its screen fades out says nothing new.
    const std::string said = std::string(function) + ": " + error;
    if (said == set->failure_said)
        return true;
    set->failure_said = said;
    LuaManager::SayCallFailure(function, error);
    // A set broken before this failure was told then (its screen refused or taken away).
    const bool told_before = !set->broken.empty();
    // The script at fault is the one Lua's error names: the layout, else its events script.
    const size_t layout = strlen(set->file);
    const bool in_layout = layout && strncmp(error, set->file, layout) == 0 && error[layout] == ':';
    set->NoteBroken(in_layout || !set->events_file ? set->file : set->events_file, error);
    Screen *screen = set->owner;
    // A screen preloading on a worker is not shown: its routes refuse it.
    if (!ov->OV_IsMainThread() || IndexOf(stack, screen) < 0 || !screen->in_stack)
        return true;
    set->broken_while_shown = set->broken_while_shown || !told_before;
    // A screen that had asked to leave before its handler failed (its own back button
    // pops it, then fails) is told as any other, once; the player goes on from where its
    // leave takes them, so it is not taken away a second time.
    if (screen->leaving && told_before)
        return true;
    const std::string why = BrokenWhy(screen);
    ov->OV_Printf("ScreenMan: Screen '%s' is taken away: %s.\n", screen->name, why.c_str());
    refused_screen = std::string("'") + screen->name + "' (" + why + ")";
    refused_screen_taken_away = true;
    if (IsIndispensable(screen)) {
        EndAsDamagedInstall(screen);
        return true;
    }
    // Said shown (fully on view, "Screen '<name>' shown."), it failed while the player
    // had it; else it failed as it came (OnEnter) and was never shown.
    TellPlayer(screen, screen->shown ? kFailedWhileShown : kNotShown, why);
    if (!screen->leaving)
        screen->TakenAway();
    return true;
}

bool ScreenMan::Refused(Screen *target, bool only_viewed)
{
    // The screen asked for, then each it goes on to by itself (a bound on the chain: a
    // screen that leads back to itself is judged once).
    // A screen further on that cannot be shown leaves the player where they stand, unless
    // the screen before it has another to go on to (InPlaceOf): the route then goes there,
    // judged in turn, the player told once of the one passed by.
    int hops = 0;
    Screen *before = nullptr;
    for (Screen *screen = target; screen && hops < kLeadsOnLimit; before = screen, screen = screen->LeadsOnTo(), hops++) {
        if (!screen->ui || screen->ui->broken.empty())
            continue;
        const std::string why = BrokenWhy(screen);
        ov->OV_Printf("ScreenMan::PushScreen Screen '%s' is not shown: %s.\n", screen->name, why.c_str());
        refused_screen = std::string("'") + screen->name + "' (" + why + ")";
        refused_screen_taken_away = false;
        if (IsIndispensable(screen) && !only_viewed) {
            EndAsDamagedInstall(screen);
            return true;
        }
        TellPlayer(screen, kNotShown, why);
        Screen *instead = before && !only_viewed ? before->InPlaceOf(screen) : nullptr;
        if (instead && instead != screen) {
            ov->OV_Printf("ScreenMan: '%s' goes on to '%s' in place of '%s'.\n", before->name, instead->name,
                          screen->name);
            screen = before;  // judged again from it: it now leads on to the other
            continue;
        }
        if (!only_viewed)
            target->PassedBy();
        return true;
    }
    return false;
}

bool ScreenMan::IsIndispensable(Screen *screen)
{
    for (const char *name : kIndispensableScreens)
        if (screen && screen->name && strcmp(screen->name, name) == 0)
            return true;
    return false;
}

bool ScreenMan::IndispensableScreensStand()
{
    if (ending_as_damaged)
        return false;
    for (const char *name : kIndispensableScreens) {
        Screen *screen = Screen::PeekScreen(name);
        if (screen && screen->ui && !screen->ui->broken.empty()) {
            Refused(screen);
            return false;
        }
    }
    return true;
}

void ScreenMan::EndAsDamagedInstall(Screen *screen)
{
    if (ending_as_damaged)
        return;
    ending_as_damaged = true;
    // Said as the start says a damaged file of the program directory: "its script, <the
    // file>, cannot be read: <why>" (or "..., fails when it runs: <Lua's error>" of a
    // script that was read), on standard error and in a message box, status 1.
    static const char kUsed[] = "cannot be used: ";
    const std::string &broken = screen->ui->broken;
    const std::string why = broken.compare(0, sizeof kUsed - 1, kUsed) == 0 ? broken.substr(sizeof kUsed - 1) : broken;
    const std::string file = screen->ui->BrokenScript();
    const std::string name = file.find("://") == std::string::npos ? "res://" + file : file;
    ov->OV_Printf("The game cannot go on without the screen '%s': its script %s %s. The run ends.\n", screen->name,
                  file.c_str(), broken.c_str());
    // The notices the player was still to read are not lost with the screen that shows
    // them: said on standard error (and logged), in their order, before the run ends.
    std::string pending;
    while (TakeFailedSaveNotice(&pending))
        ov->OV_CallExtension("Tell", ("Orvex could not tell the player: " + pending + "\n").c_str());
    // Once the start has handed over to the game, the run did start: it cannot go on. The
    // script's failure was logged and counted when it was refused: the end is not counted.
    ov->OV_CallExtension(screens_not_whole_told ? "CannotGoOnAsTold" : "CannotStartAsTold",
                         (name + "\tscript\t" + why).c_str());
    ov->OV_CallExtension("SetExitStatus", "1");
    ov->OV_SignalShutdown();
}

void ScreenMan::PushNotice(Screen *screen)
{
    if (!screen || IndexOf(stack, screen) >= 0) {
        PushScreen(screen, 0);  // refused and said as any push
        return;
    }
    screen->notice = true;
    PushScreen(screen, 0);
    if (!screen->in_stack)
        screen->notice = false;
}

void ScreenMan::CloseScreen(Screen *screen)
{
    if (!screen)
        return;
    screen->notice = false;
    PopScreen(screen, true);
}

void ScreenMan::PushScreen(Screen *screen, int depth)
{
    int count = stack.Count();
    if (depth < 0 || depth > count) {
        ov->OV_Popupf(1, "ScreenMan::PushScreen at_depth (%d) out of range (0..%d)", depth, count);
        return;
    }
    if (!screen)
        return;
    if (!screen->preloaded.load(std::memory_order_acquire)) {
        ov->OV_Popupf(1, "ScreenMan::PushScreen Trying to push screen '%s' which has not been preloaded yet.\n",
                      screen->name);
        return;
    }
    if (Refused(screen))
        return;
    if (IndexOf(stack, screen) >= 0) {
        ov->OV_Popupf(1, "ScreenMan::PushScreen Screen '%s' already in stack (leaving=%s). Not doing anything.\n",
                      screen->name, screen->leaving ? "TRUE" : "FALSE");
        return;
    }
    uint32_t start = ov->OV_GetTime();
    int index = count - depth;
    // The notices on top stay above what comes: a screen goes beneath the lowest of them.
    if (!screen->notice) {
        const int lowest = LowestNotice(stack);
        if (lowest >= 0 && index > lowest)
            index = lowest;
    }
    // A screen covered by this one keeps its focus for when it is on top again: its text
    // box, when it has one that had the keys, else what had the focus (a name box under a
    // notice goes on taking the keys once the notice is closed, however it was raised).
    if (depth == 0 && index > 0) {
        Screen *covered = stack[index - 1];
        UIComp *kept = SetHolds(covered->ui, cursors[0].focus) ? cursors[0].focus : nullptr;
        if ((!kept || kept->type != UICOMP_EDITBOX) && SetHolds(covered->ui, covered->text_focus))
            kept = covered->text_focus;
        covered->covered_focus = kept;
    }
    UnlockCursors();
    stack.Insert(index > 0 ? index : 0, screen);
    ov->OV_Printf("PushScreen: '%s'\n", screen->name);
    screen->in_stack = true;
    screen->shown = false;
    DoScreenEnterProcedure(screen);
    ov->OV_Printf("PushScreen '%s' took %d msecs.\n", screen->name, (int)(ov->OV_GetTime() - start));
}

void ScreenMan::PushScreen(const char *name, int depth)
{
    PushScreen(Screen::GetScreen(name), depth);
}

void ScreenMan::DoScreenEnterProcedure(Screen *screen)
{
    if (screen->entered) {
        ov->OV_Printf("Skipping Screen '%s' Enter Procedure.\n", screen->name);
        return;
    }
    uint32_t start = ov->OV_GetTime();
    screen->leaving = false;
    screen->entered = true;
    screen->trans_phase = 0.0f;
    screen->left = false;
    if (UISet *set = screen->ui) {
        uint32_t cache_start = ov->OV_GetTime();
        set->ApplyCacheModeOnEnter();
        ov->OV_Printf("Screen '%s' Enter Procedure ApplyCacheModeOnEnter took %d msecs.\n", screen->name,
                      (int)(ov->OV_GetTime() - cache_start));
    }
    screen->Enter();
    // The set is looked up again: Enter may load another UI.
    if (UISet *set = screen->ui) {
        for (int i = 0; i < set->comps.Count(); i++)
            set->comps[i]->OnScreenEnter(screen);
        if (set->L) {
            if (trace_lua_calls)
                ov->OV_PrintDebugf(0, "%s::OnEnter ()\n", set->events_file ? set->events_file : "");
            if (set->has_OnEnter)
                lua_man.CallLuaFunction(set->L, "OnEnter");
            if (set->has_OnUpdate)
                lua_man.CallLuaFunctionN(set->L, "OnUpdate", 0.0);
        }
    }
    screen->Update(0.0f);
    ov->OV_Printf("Screen '%s' Enter Procedure took %d msecs.\n", screen->name, (int)(ov->OV_GetTime() - start));
}

void ScreenMan::DoScreenLeaveProcedure(Screen *screen)
{
    if (screen->left)
        return;
    screen->left = true;
    screen->entered = false;
    screen->text_focus = nullptr;
    screen->Leave();
    if (UISet *set = screen->ui) {
        if (set->L && set->has_OnLeave) {
            if (trace_lua_calls)
                ov->OV_PrintDebugf(0, "%s::OnLeave ()\n", set->events_file ? set->events_file : "");
            lua_man.CallLuaFunction(set->L, "OnLeave");
        }
    }
    if (UISet *set = screen->ui) {
        for (int i = 0; i < set->comps.Count(); i++)
            set->comps[i]->OnScreenLeave(screen);
        set->ApplyCacheModeOnLeave();
    }
}

// What follows a completed pop: the follow-up on top, then the screen itself again when
// it asked to be pushed back (its old entry goes first, or the push would be refused).
static void FinishPop(ScreenMan &sm, Screen *screen)
{
    if (Screen *follow = screen->follow_up) {
        sm.PushScreen(follow, 0);
        screen->follow_up = nullptr;
    }
    if (screen->repush_after_pop) {
        screen->repush_after_pop = false;
        int index = IndexOf(sm.stack, screen);
        if (index >= 0) {
            ov->OV_Printf("Removing '%s' from Screen Stack\n", screen->name);
            sm.stack.Remove(index);
        }
        sm.PushScreen(screen, 0);
    }
}

// After a pop: no cursor keeps the focus on a component of the popped screen, and the
// screen now on top gets back the focus it had when it was covered.
void ScreenMan::GiveBackCoveredFocus(Screen *popped)
{
    for (int i = 0; i < num_cursors && i < UI_MAX_CURSORS; i++)
        if (SetHolds(popped->ui, cursors[i].focus))
            cursors[i].focus = nullptr;
    popped->covered_focus = nullptr;
    // The popped entry stays in the stack until the frame ends: the top is the highest
    // screen still in it.
    Screen *top = nullptr;
    for (int i = stack.Count() - 1; i >= 0 && !top; i--)
        if (stack[i] != popped && stack[i]->in_stack)
            top = stack[i];
    if (!top)
        return;
    UIComp *kept = top->covered_focus;
    top->covered_focus = nullptr;
    if (SetHolds(top->ui, kept) && !cursors[0].focus)
        SetCursorFocus(kept);
}

Screen *ScreenMan::PopScreen(Screen *screen, bool deferred)
{
    if (!screen || KeptAsNotice(screen))
        return nullptr;
    if (deferred) {
        screen->leaving = true;
        return screen;
    }
    for (int i = 0; i < num_cursors && i < UI_MAX_CURSORS; i++) {
        if (cursors[i].idle_time <= UI_CURSOR_IDLE_LIMIT && SetHolds(screen->ui, cursors[i].locked)) {
            UnlockCursors();
            break;
        }
    }
    if (IndexOf(stack, screen) < 0)
        return nullptr;
    screen->leaving = true;
    if (screen->in_stack)
        DoScreenLeaveProcedure(screen);
    screen->shown = false;
    screen->in_stack = false;
    FinishPop(*this, screen);
    GiveBackCoveredFocus(screen);
    return screen;
}

Screen *ScreenMan::PopScreen(int depth)
{
    UnlockCursors();
    int count = stack.Count();
    if (count == 0)
        return nullptr;
    int index = depth < 0 ? count - 1 : count - 1 - depth;
    Screen *screen = stack[index > 0 ? index : 0];
    if (KeptAsNotice(screen))
        return nullptr;
    if (screen->in_stack)
        DoScreenLeaveProcedure(screen);
    screen->in_stack = false;
    FinishPop(*this, screen);
    GiveBackCoveredFocus(screen);
    return screen;
}

Screen *ScreenMan::PopScreen(const char *name)
{
    return PopScreen(Screen::GetScreen(name), true);
}

void ScreenMan::PopAllScreens()
{
    UnlockCursors();
    for (int i = stack.Count() - 1; i >= 0; i--)
        if (!stack[i]->notice)
            PopScreen(stack[i], true);
}

bool ScreenMan::SwitchScreen(const char *name)
{
    Screen *screen = Screen::GetScreen(name);
    return screen && StartScreenTransition(screen);
}

bool ScreenMan::StartScreenTransition(Screen *target, const char *, bool)
{
    // The screens stay as they are when the target, or a screen it goes on to by
    // itself, cannot be shown.
    if (Refused(target))
        return false;
    screen_transition.target = target;
    screen_transition.switches_asked++;
    if (IndexOf(stack, &screen_transition) >= 0)
        screen_transition.leaving = false;
    else
        PushScreen(&screen_transition, 0);
    return true;
}

bool ScreenMan::PreloadScreen(Screen *screen)
{
    return Screen::PreLoadScreen(screen);
}

bool ScreenMan::IsScreenInStack(Screen *screen)
{
    return screen && IndexOf(stack, screen) >= 0;
}

bool ScreenMan::IsScreenInStack(const char *name)
{
    return IsScreenInStack(Screen::GetScreen(name));
}

int ScreenMan::GetScreenIndexInStack(Screen *screen)
{
    return IndexOf(stack, screen);
}

void ScreenMan::CopyScreensBelow(Screen *screen, nArray<Screen *> *out)
{
    out->Clear();
    for (int i = 0; i < stack.Count() && stack[i] != screen; i++)
        out->InsertLast(stack[i]);
}

bool ScreenMan::IsNewsOnTop()
{
    Screen *top = PeekScreen(0);
    return top && top->name && strcmp(top->name, "TalvikNews") == 0 && feature_man.ProductFeatureExists("NEWS");
}

Screen *ScreenMan::GetScreenFromStackWithUISet(UISet *set)
{
    for (int i = 0; i < stack.Count(); i++)
        if (stack[i]->ui == set)
            return stack[i];
    return nullptr;
}

Screen *ScreenMan::PeekScreen(int depth)
{
    int count = stack.Count();
    if (count == 0)
        return nullptr;
    int index = depth < 0 ? count - 1 : count - 1 - depth;
    return stack[index > 0 ? index : 0];
}
