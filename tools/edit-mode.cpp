// The UI edit mode's event handler (see edit-mode.h).
#include "tools/edit-mode.h"

#include "ntextnumber.h"
#include "app/services/key-state.h"
#include "app/services/luaman.h"
#include "app/services/player-writer.h"
#include "app/services/random.h"
#include "app/ui/frame-services.h"
#include "app/ui/partfx.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "app/ui/ui-comps.h"
#include "app/ui/uiset.h"
#include "app/ui/widgets/ui-button.h"
#include "app/ui/widgets/ui-checkbox.h"
#include "app/ui/widgets/ui-editbox.h"
#include "app/ui/widgets/ui-emitter.h"
#include "app/ui/widgets/ui-image.h"
#include "app/ui/widgets/ui-listbox.h"
#include "app/ui/widgets/ui-model.h"
#include "app/ui/widgets/ui-textbox.h"
#include "tools/popmenu.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <map>
#include <string>

// Shared with the overlay drawing, which reads the selection; it also holds the state of an edge
// drag between frames.
EditModeState edit_state;

namespace {

// File-chooser filters: description and pattern pairs, ended by an empty string.
const char kImagesFilter[] = "All\0*.*\0Portable Network Graphics\0*.PNG\0JPEG Image\0*.JPG\0";
const char kModelsFilter[] = "All\0*.*\0XML models \0*.xml\0";
const char kFontsFilter[] = "All\0*.*\0Tamsk/Orvex Font File\0*.MFT\0";
const char kEffectsFilter[] = "All\0*.*\0FX scripts\0*.lua\0";


// The one pop-up menu: EditMenu hands it to the drawing, EditModeUpdate advances it, and the event
// handler feeds it events first while it is visible.
PopMenuEdit g_menu;

// Cursor 0's pressed component (the placeholder of "over nothing" is none).
UIComp *PressedComponent()
{
    // A locked component counts only while cursor 0 is pressed.
    UIComp *locked = sman.cursors[0].locked;
    return sman.cursors[0].pressed && locked != &comp_null ? locked : nullptr;
}

// The top screen's set when it has a file name, else null.
UISet *TopSet()
{
    // A set without a file name is left out because saving writes to that file and reloading
    // rebuilds from it.
    Screen *top = sman.PeekScreen(0);
    if (!top || !top->ui || !top->ui->file)
        return nullptr;
    return top->ui;
}

int IndexInSet(UISet *set, UIComp *comp)
{
    // Linear search over the set's order; a null set or an absent component gives -1.
    for (int i = 0; set && i < set->comps.Count(); i++)
        if (set->comps[i] == comp)
            return i;
    return -1;
}

// A platform prompt; the reply copied, or empty with false when there is none.
bool Ask(const char *command, const char *current, std::string *reply)
{
    // On false the reply is left untouched.
    const char *r = ov->OV_CallExtension(command, current);
    if (!r)
        return false;
    *reply = r;
    return true;
}

// Turns every backslash into '/', so the "data" searches below work on paths written with either
// separator.
void Slashes(std::string &path)
{
    for (char &c : path)
        if (c == '\\')
            c = '/';
}

// The path after the first "data" and the rest of that directory name with its '/';
// false when there is no "data" or no '/' after it.
bool AfterDataDirectory(const std::string &path, std::string *rest)
{
    // Takes the first "data" anywhere in the path, even inside a longer name:
    // "C:/game/data_x/ui/a.png" and "C:/game/database/ui/a.png" both give "ui/a.png".
    size_t at = path.find("data");
    if (at == std::string::npos)
        return false;
    size_t slash = path.find('/', at);
    if (slash == std::string::npos)
        return false;
    *rest = path.substr(slash + 1);
    return true;
}

bool AfterDataSlash(const std::string &path, std::string *rest)
{
    // Stricter than AfterDataDirectory: it needs "data/" itself, so "C:/game/data/fonts/big.mft"
    // gives "fonts/big.mft".
    size_t at = path.find("data/");
    if (at == std::string::npos)
        return false;
    *rest = path.substr(at + 5);
    return true;
}

// The arrow step in the position's own units.
void ArrowStep(UIComp *comp, float *sx, float *sy)
{
    // An absolute position moves 1 pixel; one relative to a sized parent moves a pixel's share of
    // the parent (0.005 for width 200); anything else moves a pixel's share of the virtual screen
    // (0.00125 for width 800).
    if (comp->position_type == UIPOS_ABSOLUTE) {
        *sx = *sy = 1.0f;
    } else if (comp->position_type == UIPOS_RELATIVE_TO_PARENT && comp->parent && comp->parent->width > 0.0f &&
               comp->parent->height > 0.0f) {
        *sx = 1.0f / comp->parent->width;
        *sy = 1.0f / comp->parent->height;
    } else {
        *sx = 1.0f / (float)sman.virtual_width;
        *sy = 1.0f / (float)sman.virtual_height;
    }
}

// Adds a static-position difference to the position in the units of its type; a
// parent without size counts as none.
void AddStaticDifference(UIComp *comp, vec2_t before, vec2_t after)
{
    // Called with the static position read before and after a parent change, this moves the stored
    // position by before minus after: if the static x went from 100 to 140, an absolute position_x
    // drops by 40.
    float dx = before.x - after.x, dy = before.y - after.y;
    if (comp->position_type == UIPOS_RELATIVE_TO_PARENT && comp->parent && comp->parent->width > 0.0f &&
        comp->parent->height > 0.0f) {
        dx /= comp->parent->width;
        dy /= comp->parent->height;
    } else if (comp->position_type != UIPOS_ABSOLUTE) {
        dx /= (float)sman.virtual_width;
        dy /= (float)sman.virtual_height;
    }
    comp->position_x += dx;
    comp->position_y += dy;
}

bool IsSelfOrAncestor(UIComp *comp, UIComp *candidate)
{
    // Walks up from candidate through its parents; true means giving comp the parent candidate
    // would close a loop, and the walk ends only because such loops are refused.
    for (UIComp *p = candidate; p; p = p->parent)
        if (p == comp)
            return true;
    return false;
}

// Creates a component through the set's script and takes it as the selection.
UIComp *CreateAt(UISet *set, const char *type, const char *name, float x, float y)
{
    char line[512];
    // The component is built by running this script line in the set's own Lua state, then found by
    // name; if the name is not found, the only trace is the popup.
    snprintf(line, sizeof line, "CreateComp (\"%s\", \"%s\");SetProperty (\"position\", %g, %g); ", type, name, x, y);
    lua_man.ExecLuaString(set->L, line);
    UIComp *comp = set->GetComp(name);
    if (!comp) {
        ov->OV_Popupf(1, "Creating component '%s' failed\n", name);
        return nullptr;
    }
    // Marks the position as absolute so the pixel position given to the script is converted into
    // the type the component was created with.
    int t = comp->position_type;
    comp->position_type = UIPOS_ABSOLUTE;
    comp->ConvertPositionType(t);
    comp->ApplyCacheMode(2);
    return comp;
}

// last_locked_comp is set too, so the W key isolates whatever was selected here.
void Select(UIComp *comp)
{
    edit_state.selected = comp;
    sman.last_locked_comp = comp;
}

void OpenMenu()
{
    // Reset drops the items of the last opening before the menu is rebuilt at the mouse.
    g_menu.Reset();
    g_menu.SetPos(mpos);
    g_menu.AddItem(1, "EDIT_NAME", "Edit name...");
    g_menu.AddItem(1, "EDIT_TEXT", "Edit text...");
    g_menu.AddItem(1, "SET_PARENT", "Set parent component...");
    g_menu.AddItem(1, "BROWSE_BITMAP", "Browse for bitmap...");
    g_menu.AddItem(0, "", "-");
    g_menu.AddItem(1, "ADD_NEW_COMP", "Add new component...");
    g_menu.SetVisible(true);
}

// The notices refused reloads left waiting for the player, by script: the next reload of
// that script takes its notice back (no longer true, or raised again by its build).
std::map<std::string, std::string> g_refused_reload_notices;

// L: the top screen's set built again from its script. A script that cannot be used is
// judged as every route to a screen judges it (the set not built whole, UISet::broken):
// the screen stays as it was before the reload, answering, and the player is told so.
void ReloadTopSet()
{
    Screen *top = sman.PeekScreen(0);
    UISet *set = TopSet();
    // Nothing happens without a set that has a file, or when the top screen is the screen browser.
    if (!set || (top->name && strcmp(top->name, "ScreenBrowser") == 0))
        return;
    // The leave procedure runs on the old set, and then EditModeForgetComponents drops every
    // pointer this code holds into it; the file name is copied because set->file belongs to the
    // set that may be retired.
    sman.DoScreenLeaveProcedure(top);
    std::string file = set->file;
    EditModeForgetComponents();
    // A notice left by an earlier refused reload of this file is withdrawn first.
    auto said = g_refused_reload_notices.find(file);
    if (said != g_refused_reload_notices.end()) {
        WithdrawPlayerNotice(said->second);
        g_refused_reload_notices.erase(said);
    }
    // The old default component is remembered so it can be put back if the new build is refused.
    UIComp *old_default = top->default_comp;
    top->ui = nullptr;
    top->default_comp = nullptr;
    UISet *fresh = sman.GetUISetForScreen(file.c_str(), top);
    UISet *kept = fresh;
    // On a refused build the generic notice the build raised is withdrawn and replaced by this
    // screen's own, which is remembered per file; the screen gets its old set back, and set now
    // names the broken build so that build is the one retired.
    if (!fresh->broken.empty()) {
        // The build told it as a screen that cannot be shown (ScreenMan::TellSetNotWhole);
        // the screen is shown still, as it was: the player reads that instead.
        WithdrawPlayerNotice(ScreenMan::ScreensNotWholeNotice({fresh}));
        const std::string why = std::string("its script ") + fresh->BrokenScript() + " " + fresh->broken;
        ov->OV_Printf("Edit mode: '%s' is not reloaded: %s. The screen stays as it was.\n", top->name, why.c_str());
        const std::string notice = std::string("The screen '") + top->Title() + "' is not reloaded: " + why +
                                   ". It stays as it was; put the script right and reload it.";
        RaisePlayerNotice(notice);
        g_refused_reload_notices[file] = notice;
        top->ui = set;
        top->default_comp = old_default;
        kept = set;
        set = fresh;
    }
    // The set that goes is kept until the manager's release: its script may be running.
    sman.RetireUISet(set);
    // A screen browser showing this screen borrowed the old set: it takes the new one.
    Screen *browser = Screen::PeekScreen("ScreenBrowser");
    // Only a browser that was showing the retired set is moved to the set the screen keeps.
    if (browser && browser != top && browser->ui == set)
        browser->ui = kept;
    sman.UnlockCursors();
    // The enter procedure runs on whichever set the screen now holds, which is the old one when
    // the reload was refused.
    sman.DoScreenEnterProcedure(top);
    top->trans_phase = 1.0f;
}

// Step 2: a file dropped on the window.
void DropFile(ov_event_t &event)
{
    // The event's ptr names the kind of string event, ptr2 the file path and list the drop point
    // as "x,y".
    const char *word = (const char *)event.ptr;
    UISet *set = TopSet();
    if (!word || strcmp(word, "FILE_DRAGGED") != 0 || !set)
        return;
    const char *path = (const char *)event.ptr2;
    const char *point = (const char *)event.list;
    char name[64];
    snprintf(name, sizeof name, "dragged_%d", AppRandom());
    int px = 0, py = 0;
    // A point of "120,45" gives px 120 and py 45; without a comma py stays 0. The virtual screen's
    // origin is subtracted before the values go to the script.
    if (point) {
        px = nTextLeadingInt(point);
        const char *comma = strchr(point, ',');
        py = comma ? nTextLeadingInt(comma + 1) : 0;
    }
    std::string line;
    char text[512];
    snprintf(text, sizeof text, "CreateComp (\"%s\", \"%s\");SetProperty (\"position\", %g, %g); ", "IMAGE", name,
             (double)((float)px - sman.virtual_x), (double)((float)py - sman.virtual_y));
    lua_man.ExecLuaString(set->L, text);
    UIComp *comp = set->GetComp(name);
    // It must really be an image because SetBitmap is reached through a cast to UICompImage.
    if (!comp || comp->type != UICOMP_IMAGE) {
        ov->OV_Popupf(1, "Creating component '%s' failed\n", name);
        return;
    }
    std::string file = path ? path : "", rest;
    Slashes(file);
    // A path with no "data" directory leaves the image without a bitmap, but it is still placed
    // and selected.
    if (AfterDataDirectory(file, &rest))
        static_cast<UICompImage *>(comp)->SetBitmap(ov->OV_LoadBitmap(rest.c_str(), 0));
    int t = comp->position_type;
    comp->position_type = UIPOS_ABSOLUTE;
    comp->ConvertPositionType(t);
    comp->ApplyCacheMode(2);
    Select(comp);
}

void KeyParent(UIComp *comp)
{
    std::string reply;
    if (!Ask("EditValue: Parent Name", comp->parent ? comp->parent->name : nullptr, &reply))
        return;
    ov->OV_Printf("Got value '%s'\n", reply.c_str());
    UISet *set = TopSet();
    if (!set)
        return;
    // Read before the parent changes so AddStaticDifference can undo the move in position.
    vec2_t before = comp->GetStaticPos();
    // An empty reply removes the parent.
    if (reply.empty()) {
        comp->parent = nullptr;
        AddStaticDifference(comp, before, comp->GetStaticPos());
        return;
    }
    // A reply that starts with a space is taken as no match.
    UIComp *found = reply[0] != ' ' ? set->GetComp(reply.c_str()) : nullptr;
    if (!found) {
        ov->OV_Popupf(1, "No component name '%s' found to parent %s/%s.\n", reply.c_str(), set->file, comp->name);
        return;
    }
    // Refused when the new parent is the component itself or one of its descendants.
    if (IsSelfOrAncestor(comp, found)) {
        ov->OV_Popupf(1, "Parent '%s' for %s/%s would make a cycle.\n", reply.c_str(), set->file, comp->name);
        return;
    }
    comp->parent = found;
    AddStaticDifference(comp, before, comp->GetStaticPos());
}

void KeyInherit(UIComp *comp)
{
    std::string reply;
    if (!Ask("EditValue: Inherit from component Name", comp->template_comp ? comp->template_comp->name : nullptr,
             &reply))
        return;
    ov->OV_Printf("Got value '%s'\n", reply.c_str());
    if (!TopSet() || reply.empty() || reply[0] == ' ')
        return;
    UIComp *tmpl = sman.GetCompTemplate(reply.c_str());
    if (!tmpl) {
        ov->OV_Popupf(1, "Component Template '%s' not found.\n", reply.c_str());
        return;
    }
    // These fields are saved and put back after InheritFrom, so inheriting takes the template's
    // look but keeps placement, alignment, Z, scale type and localization.
    int position_type = comp->position_type, align = comp->align, scale_type = comp->scale_type;
    float px = comp->position_x, py = comp->position_y, pz = comp->position_z;
    bool localize = comp->localize;
    // ApplyCacheMode(3) before and (2) after are used only when the owner's set has its cache
    // applied.
    bool entered = comp->owner && comp->owner->ui && comp->owner->ui->cache_applied;
    if (entered)
        comp->ApplyCacheMode(3);
    comp->InheritFrom(tmpl);
    comp->position_type = position_type;
    comp->align = align;
    comp->position_x = px;
    comp->position_y = py;
    comp->position_z = pz;
    comp->scale_type = scale_type;
    comp->localize = localize;
    if (entered)
        comp->ApplyCacheMode(2);
}

void KeyAdd()
{
    std::string reply;
    // An unknown type (GetCompType gives 0) or a cancelled prompt ends silently, before anything
    // is printed.
    if (!Ask("EditValue: New Component Type", "IMAGE", &reply) || UIComp::GetCompType(reply.c_str()) == 0)
        return;
    ov->OV_Printf("Got value '%s'\n", reply.c_str());
    UISet *set = TopSet();
    if (!set)
        return;
    char name[64];
    // Takes the first free untitled_N from 1 upward: with untitled_1 and untitled_2 taken, the new
    // component is untitled_3.
    for (int n = 1; n <= 256; n++) {
        snprintf(name, sizeof name, "untitled_%d", n);
        if (!set->GetComp(name))
            break;
    }
    // Placed at the mouse, in pixels.
    if (UIComp *comp = CreateAt(set, reply.c_str(), name, mpos.x, mpos.y))
        Select(comp);
}

void KeyText(UIComp *comp)
{
    // Only checkboxes, textboxes and buttons carry text here; other types return before any
    // prompt.
    const char *current = nullptr;
    if (comp->type == UICOMP_CHECKBOX)
        current = static_cast<UICompCheckbox *>(comp)->text;
    else if (comp->type == UICOMP_TEXTBOX)
        current = static_cast<UICompTextbox *>(comp)->GetText();
    else if (comp->type == UICOMP_BUTTON)
        current = static_cast<UICompButton *>(comp)->text;
    else
        return;
    std::string reply;
    if (!Ask("EditValue: Component Text", current, &reply))
        return;
    ov->OV_Printf("Got value '%s'\n", reply.c_str());
    // The reply is passed as the argument of "%s", so a '%' in it is not read as a format.
    if (comp->type == UICOMP_CHECKBOX)
        static_cast<UICompCheckbox *>(comp)->SetText("%s", reply.c_str());
    else if (comp->type == UICOMP_TEXTBOX)
        static_cast<UICompTextbox *>(comp)->SetText("%s", reply.c_str());
    else
        static_cast<UICompButton *>(comp)->SetText("%s", reply.c_str());
}

void KeyFont(UIComp *comp)
{
    // Six types are accepted: an emitter takes an effect script through the particle manager, the
    // other five take a font.
    int t = comp->type;
    if (t != UICOMP_TEXTBOX && t != UICOMP_BUTTON && t != UICOMP_CHECKBOX && t != UICOMP_EDITBOX &&
        t != UICOMP_LISTBOX && t != UICOMP_EMITTER)
        return;
    ov->OV_Printf("Browsing for component font or fx..\n");
    const char *r = ov->OV_CallExtension("OpenFileDialog", t == UICOMP_EMITTER ? kEffectsFilter : kFontsFilter);
    ov->OV_Printf("Selected '%s'\n", r ? r : "");
    if (!r)
        return;
    std::string path = r, name;
    Slashes(path);
    // Names are taken after "data/": ".../data/fonts/big.mft" becomes "fonts/big.mft".
    if (!AfterDataSlash(path, &name)) {
        ov->OV_Popupf(1, "The file needs to be located under 'data/' directory.\nThis isn't: '%s'\n", r);
        return;
    }
    if (t == UICOMP_EMITTER) {
        static_cast<UICompEmitter *>(comp)->SetFX(pbman.GetFX(name.c_str()));
        return;
    }
    ov_font_t *font = ov->OV_GetFont(name.c_str());
    switch (t) {
    case UICOMP_TEXTBOX: static_cast<UICompTextbox *>(comp)->SetFont(font); break;
    case UICOMP_BUTTON: static_cast<UICompButton *>(comp)->SetFont(font); break;
    case UICOMP_CHECKBOX: static_cast<UICompCheckbox *>(comp)->SetFont(font); break;
    case UICOMP_EDITBOX: static_cast<UICompEditbox *>(comp)->SetFont(font); break;
    // After the type check above, a listbox is the only type left.
    default: static_cast<UICompListbox *>(comp)->SetFont(font); break;
    }
}

void KeyBitmap(UIComp *comp)
{
    // Images and models accept any path with a "data..." directory; button images below need
    // "data/" itself.
    if (comp->type == UICOMP_IMAGE || comp->type == UICOMP_MODEL) {
        bool image = comp->type == UICOMP_IMAGE;
        ov->OV_Printf(image ? "Browsing for component image..\n" : "Browsing for component model..\n");
        const char *r = ov->OV_CallExtension("OpenFileDialog", image ? kImagesFilter : kModelsFilter);
        if (image)
            ov->OV_Printf("Selected '%s'\n", r ? r : "");
        if (!r)
            return;
        std::string path = r, rest;
        Slashes(path);
        if (!AfterDataDirectory(path, &rest)) {
            ov->OV_Popupf(1, "The file needs to be located under 'data*' directory.\nFile you browsed was: '%s'\n", r);
            return;
        }
        if (image)
            static_cast<UICompImage *>(comp)->SetBitmap(ov->OV_LoadBitmap(rest.c_str(), 4));
        else
            static_cast<UICompModel *>(comp)->SetModel(rest.c_str());
    } else if (comp->type == UICOMP_BUTTON) {
        ov->OV_Printf("Browsing for button component image..\n");
        const char *r = ov->OV_CallExtension("OpenFileDialog", kImagesFilter);
        if (!r)
            return;
        std::string path = r, rest;
        Slashes(path);
        if (!AfterDataSlash(path, &rest)) {
            ov->OV_Popupf(1, "The file needs to be located under 'data/' directory.\nThis isn't: '%s'\n", r);
            return;
        }
        // Only the idle bitmap is replaced; the old one is released first when there was one.
        UICompButton *button = static_cast<UICompButton *>(comp);
        ov_bitmap_t *bm = ov->OV_GetBitmap(rest.c_str());
        if (button->bm_idle)
            ov->OV_ReleaseBitmap(button->bm_idle);
        button->bm_idle = bm;
    }
}

// Z order is the component's place in the set's list: Z swaps it with the next entry, Shift+Z with
// the previous one, and at either end nothing changes.
void KeyZ(UIComp *comp, bool shift)
{
    ov->OV_Printf("Changing component '%s' Z order..\n", comp->name);
    UISet *set = TopSet();
    int i = IndexInSet(set, comp);
    if (i < 0)
        return;
    ov->OV_Printf("Z %d -> ", i);
    int j = shift ? i - 1 : i + 1;
    ov->OV_Printf(shift ? "back.\n" : "front.\n");
    // With i 3 and Shift held, the component at index 3 is swapped with the one at index 2.
    if (j < 0 || j >= set->comps.Count())
        return;
    set->comps[i] = set->comps[j];
    set->comps[j] = comp;
}

// Tab moves the selection through the set's order and stops at either end without wrapping around.
void KeyTab(UIComp *comp, bool shift)
{
    ov->OV_Printf("Component '%s'..\n", comp->name);
    UISet *set = TopSet();
    int i = IndexInSet(set, comp);
    if (i < 0)
        return;
    ov->OV_Printf(shift ? "back.\n" : "front.\n");
    int j = shift ? i - 1 : i + 1;
    if (j >= 0 && j < set->comps.Count())
        Select(set->comps[j]);
}

void KeyClone(UIComp *comp)
{
    char name[512];
    // The clone is named "<name>_clone", and it is selected without updating last_locked_comp.
    snprintf(name, sizeof name, "%s_clone", comp->name ? comp->name : "");
    ov->OV_Printf("Cloning component '%s' -> '%s'.\n", comp->name, name);
    UISet *set = TopSet();
    if (!set)
        return;
    UIComp *clone = comp->Clone(name);
    if (!clone)
        return;
    // The offset is 10 pixels for an absolute position and 0.05 in fractional units otherwise, so
    // the clone is not drawn exactly over the original; it goes last in the set's order.
    float d = clone->position_type == UIPOS_ABSOLUTE ? 10.0f : 0.05f;
    clone->position_x += d;
    clone->position_y += d;
    set->comps.InsertLast(clone);
    edit_state.selected = clone;
    clone->ApplyCacheMode(2);
}

// Step 4: the keys acting on the selected component.
int SelectedKey(UIComp *comp, int key)
{
    bool shift = KeyHeld(OV_KEY_SHIFT), ctrl = KeyHeld(OV_KEY_CONTROL);
    // W toggles isolation of last_locked_comp, not of comp; while a component is isolated, every
    // other key here is ignored.
    if (OV_KeyLetter(key) == 'W') {
        sman.edit_comp = sman.edit_comp ? nullptr : sman.last_locked_comp;
        return 0;
    }
    if (sman.edit_comp)
        return 0;
    float sx, sy;
    ArrowStep(comp, &sx, &sy);
    int align = NumPadAlignment(key);
    // Numpad digits set the component's alignment; with Ctrl they set only a textbox's text
    // alignment, and for other types with Ctrl they do nothing.
    if (align >= 0) {
        if (!ctrl)
            comp->align = align;
        else if (comp->type == UICOMP_TEXTBOX)
            static_cast<UICompTextbox *>(comp)->textbox_align = align;
        return 0;
    }
    switch (OV_KeyCapital(key)) {
    case 'P': KeyParent(comp); break;
    case 'R':
        // R switches between absolute and relative to screen; any other position type goes to
        // absolute.
        comp->ConvertPositionType(comp->position_type == UIPOS_ABSOLUTE ? UIPOS_RELATIVE_TO_SCREEN : UIPOS_ABSOLUTE);
        break;
    case 'Z': KeyZ(comp, shift); break;
    case 'E': KeyText(comp); break;
    case 'J':
        comp->cache_mode = comp->cache_mode == UICACHE_PRELOAD ? UICACHE_LOAD_ON_ENTER_RELEASE_ON_LEAVE : UICACHE_PRELOAD;
        break;
    case 'K': comp->localize = !comp->localize; break;
    case 'N': {
        std::string reply;
        if (Ask("EditValue: Component Name", comp->name, &reply)) {
            ov->OV_Printf("Got value '%s'\n", reply.c_str());
            comp->SetName(reply.c_str());
        }
        break;
    }
    case 'F': KeyFont(comp); break;
    case 'I': KeyInherit(comp); break;
    case 'A': KeyAdd(); break;
    // Arrow keys move by ArrowStep's amount, in the position's own units.
    case OV_KEY_LEFT: comp->position_x -= sx; break;
    case OV_KEY_RIGHT: comp->position_x += sx; break;
    case OV_KEY_UP: comp->position_y -= sy; break;
    case OV_KEY_DOWN: comp->position_y += sy; break;
    case OV_KEY_TAB: KeyTab(comp, shift); break;
    // Delete clears every pointer to the component held here and in the manager, then unlocks the
    // cursors.
    case OV_KEY_DELETE:
        ov->OV_Printf("Deleting component '%s'..\n", comp->name);
        if (UISet *set = TopSet())
            set->Remove(comp);
        // The removed component is kept by no one here (only taken out of its set).
        if (sman.edit_comp == comp)
            sman.edit_comp = nullptr;
        if (sman.last_locked_comp == comp)
            sman.last_locked_comp = nullptr;
        edit_state.selected = nullptr;
        sman.UnlockCursors();
        break;
    case 'C': KeyClone(comp); break;
    case 'B': KeyBitmap(comp); break;
    default: break;
    }
    // Always 0.
    return 0;
}

}  // namespace

PopMenuEdit &EditMenu()
{
    return g_menu;
}

// Pad 1 through 9 map to table entries 0 through 8 (pad 5 gives entry 4, which is 12); pad 0 and
// every other key give -1. This relies on the pad key codes being consecutive.
int NumPadAlignment(int key)
{
    static const int kAlign[9] = {1, 8, 0, 5, 12, 4, 3, 10, 2};
    return key >= OV_KEY_PAD_0 + 1 && key <= OV_KEY_PAD_9 ? kAlign[key - (OV_KEY_PAD_0 + 1)] : -1;
}

// Called before a set is replaced, so that no selection, isolation, lock or menu item is left
// pointing into it; the menu is also hidden.
void EditModeForgetComponents()
{
    edit_state.selected = nullptr;
    sman.edit_comp = nullptr;
    sman.last_locked_comp = nullptr;
    g_menu.Reset();
    g_menu.SetVisible(false);
}

// Returns 1 only when saving or the visible menu took the event, and 0 otherwise.
int EditModeProcessEvent(ov_event_t &event)
{
    // A click that locks a component selects it.
    if (event.type == OV_EVENT_BUTTON_DOWN && PressedComponent())
        edit_state.selected = PressedComponent();

    // 1. Keys handled whatever is selected.
    if (event.type == OV_EVENT_KEY_DOWN) {
        // Step 1 runs for every key press, whether or not anything is selected.
        switch (OV_KeyCapital(event.key)) {
        case 'L': ReloadTopSet(); break;
        case 'O':
            // O opens the screen browser and leaves edit mode.
            sman.PushScreen("ScreenBrowser", 0);
            sman.UnlockCursors();
            sman.edit_mode = false;
            break;
        case 'S':
            if (UISet *set = TopSet())
                set->ExportLua(set->file);
            sman.UnlockCursors();
            return 1;
        case 'F':
            // F toggles centring and sets the same dimensions again, so the new centring takes
            // effect.
            sman.center_virtual_screen = !sman.center_virtual_screen;
            sman.SetVirtualScreenDimensions(sman.virtual_width, sman.virtual_height);
            break;
        case OV_KEY_TAB:
            // Tab with nothing selected selects the first component of the top screen's set.
            if (sman.GetNumberOfScreensInStack() > 0 && !edit_state.selected) {
                Screen *top = sman.PeekScreen(0);
                if (!top->ui)
                    return 0;
                if (top->ui->comps.Count() > 0)
                    Select(top->ui->comps[0]);
            }
            break;
        case OV_KEY_SPACE:
            if (!edit_state.selected)
                return 0;
            // Space resets the selection's angle to 0 and its scale to 1.
            edit_state.selected->angle = 0.0f;
            edit_state.selected->scale = 1.0f;
            break;
        default: break;
        }
    }

    // 2. A dropped file.
    if (event.type == OV_EVENT_STRING)
        DropFile(event);

    // 3. The gate and the menu.
    if (!edit_state.selected || event.type == OV_EVENT_POINTER_MOVE)
        return 0;
    // While the menu is visible, it gets the event before anything else below.
    if (g_menu.visible && g_menu.ProcessEvent(&event))
        return 1;
    if (!PressedComponent()) {
        // A right click while no component is pressed opens the menu; Escape hides a visible menu
        // and resets the next frame's time delta.
        if (event.type == OV_EVENT_BUTTON_DOWN && event.button == OV_KEY_POINTER_BUTTON_RIGHT) {
            OpenMenu();
            return 0;
        }
        if (event.type == OV_EVENT_KEY_DOWN && event.key == OV_KEY_ESCAPE && g_menu.visible) {
            g_menu.SetVisible(false);
            sman.ResetNextFrameTimeDelta();
        }
    }
    // Only key presses reach step 4.
    if (event.type != OV_EVENT_KEY_DOWN)
        return 0;

    // 4. Keys acting on the selected component.
    return SelectedKey(edit_state.selected, event.key);
}

// Only the menu needs advancing each frame.
void EditModeUpdate(float dt)
{
    g_menu.Update(dt);
}

void HandleVirtualScreenResizingByDragging()
{
    // The bands are 20 pixels wide, just outside each edge: flag 1 is left, 2 right, 4 top and 8
    // bottom, and a corner sets two of them.
    EditModeState &s = edit_state;
    vec2_t m = mpos;
    float ox = sman.virtual_x, oy = sman.virtual_y;
    float w = (float)sman.virtual_width, h = (float)sman.virtual_height;
    int flags = 0;
    if (ox - 20.0f <= m.x && m.x < ox)
        flags |= 1;
    if (ox + w <= m.x && m.x < ox + w + 20.0f)
        flags |= 2;
    if (oy - 20.0f <= m.y && m.y < oy)
        flags |= 4;
    if (oy + h <= m.y && m.y < oy + h + 20.0f)
        flags |= 8;
    // Outside every band and not dragging, nothing happens, not even a cursor change.
    if (!flags && !s.resize_locked)
        return;
    if (!KeyHeld(OV_KEY_POINTER_BUTTON)) {
        s.resize_locked = false;
    } else if (!s.resize_locked) {
        // Pressing in a band locks the drag and remembers its edges and the mouse position.
        s.resize_locked = true;
        s.resize_flags = flags;
        s.resize_from = m;
    } else {
        // While the button is held, the mouse movement resizes the screen, doubled when centred
        // since both sides move: on the right edge with centring, a move of 5 pixels adds 10 to
        // the width. Left and top edges are negated, because moving them outward means moving
        // toward lower coordinates.
        float k = sman.center_virtual_screen ? 2.0f : 1.0f;
        float dx = (m.x - s.resize_from.x) * k, dy = (m.y - s.resize_from.y) * k;
        if (!(s.resize_flags & 3))
            dx = 0.0f;
        if (!(s.resize_flags & 12))
            dy = 0.0f;
        if (s.resize_flags & 1)
            dx = -dx;
        if (s.resize_flags & 4)
            dy = -dy;
        sman.SetVirtualScreenDimensions((int)(w + dx), (int)(h + dy));
        s.resize_from = m;
        // The locked edges choose the cursor below, so the shape stays while the mouse leaves the
        // band during a drag.
        flags = s.resize_flags;
    }
    // Two flags on one diagonal give a diagonal arrow; a single edge gives a vertical or
    // horizontal one.
    if (((flags & 1) && (flags & 4)) || ((flags & 2) && (flags & 8)))
        sman.cursor_shape = "SIZENWSE";
    else if (((flags & 2) && (flags & 4)) || ((flags & 1) && (flags & 8)))
        sman.cursor_shape = "SIZENESW";
    else if (flags == 4 || flags == 8)
        sman.cursor_shape = "SIZENS";
    else if (flags == 1 || flags == 2)
        sman.cursor_shape = "SIZEWE";
}
