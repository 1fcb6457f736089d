// The UI set: one screen's UI components in creation order (the draw and hit-test
// order), the set's own Lua state whose user pointer is the set, the file its script
// came from, the event script with its callback flags, and whether the components'
// bitmaps are applied (cache modes on enter and leave).
#ifndef APP_UI_UISET_H
#define APP_UI_UISET_H

#include "narray.h"

#include <string>

struct lua_State;
class Screen;
class UIComp;

class UISet {
public:
    // Opens the set's Lua state and points its user pointer at the set; a null file
    // becomes "".
    explicit UISet(const char *file);
    // Destroys the components still listed, closes the Lua state, frees the texts.
    ~UISet();

    // First component of that name (case-sensitive); unnamed ones are skipped.
    UIComp *GetComp(const char *name);
    // Null outside 0..count-1.
    UIComp *GetCompByIndex(int index);
    int GetNumberOfComps() const { return comps.Count(); }
    // Takes the first occurrence out of the list without destroying it.
    void Remove(UIComp *comp);
    // Runs the set's script with this set as the one its components are made in (the
    // set being built before is restored after), then precalculates and measures every
    // component and marks it loaded.
    void BuildFromScript();
    // Every component: CalculateDynamicScale, then UpdateDimensions.
    void UpdateComponents();
    // Loads the bitmaps of the components that cache on enter (once per entry) and
    // refreshes every component's size; a load makes the next frame's step zero.
    void ApplyCacheModeOnEnter();
    // Releases the bitmaps of the components in the default cache mode.
    void ApplyCacheModeOnLeave();
    // Writes the set back as a UI script for the file name it was loaded from (such as
    // "ui/main-menu.lua"), under "user://dev-edits/" (tools/ui-writer.cpp). 1 when
    // written; 0 after the popup "Unable to save to file '%s'.\n" (the old file kept).
    int ExportLua(const char *name);

    char *file;
    // Why the screen's script did not build the set whole, or failed after ("cannot be
    // used: <reason>", "fails when it runs: <Lua's error>"); empty while it has not. A
    // screen whose set is broken is not shown. The screen's script is its layout and
    // the events script the layout names (UIEvents): broken_script is the one at fault.
    std::string broken;
    std::string broken_script;
    // The last failure of a script function of the set said in the log ("<function>:
    // <Lua's error>"): the same again is not said again (ScreenMan::ScriptFailed).
    std::string failure_said;
    // Notes the first fault of the screen's script: `script` failed (error: Lua's words,
    // empty when it did not open); a script that is not there, cut or not compiling is
    // told as the start's check tells it. Later faults keep the first.
    void NoteBroken(const char *script, const char *error);
    // Whether broken came from a handler that failed while the screen was on the stack
    // (ScreenMan::ScriptFailed) rather than from building the set: such a failure is of
    // that showing, and it is spent once the screen has left the stack.
    bool broken_while_shown = false;
    // Forgets a failure of a showing (broken_while_shown) once the screen has left the
    // stack: the set was built whole, so the next route shows it again, and a handler that
    // fails again is told again, once. A set whose script cannot be used stays broken.
    void ForgetFailureOfShowing();
    // The script broken names: the one at fault, else the layout.
    const char *BrokenScript() const { return broken_script.empty() ? file : broken_script.c_str(); }
    nArray<UIComp *> comps;
    UIComp *active_comp = nullptr;   // last created, or last clicked
    Screen *owner = nullptr;         // null for the templates set
    char *events_file = nullptr;     // script named by "UIEvents"
    lua_State *L = nullptr;
    bool cache_applied = false;
    int mem_usage = 0;
    bool has_OnMouseDown = false;
    bool has_OnMouseUp = false;
    bool has_OnKeyDown = false;
    bool has_OnKeyUp = false;
    bool has_OnCursorEnter = false;
    bool has_OnDrawComp = false;
    bool has_OnEnter = false;
    bool has_OnLeave = false;
    bool has_OnUpdate = false;
    bool has_OnDraw = false;

    UISet(const UISet &) = delete;
    UISet &operator=(const UISet &) = delete;
};

#endif
