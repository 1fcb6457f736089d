// The UI edit mode driven through the engine's event path on a fixture screen: the
// switches (Ctrl+E, Ctrl+R), selection, Z order, alignment, arrow steps, re-parenting,
// templates, cloning, adding, deleting, reloading, dropped files, the asking keys with
// and without an answer, the resize drag and the overlays.
#include "tests/support/headless_engine.h"
#include "tests/app/ui/input_widgets_fixture.h"
#include "tests/app/ui/widget_fixture.h"

#include "app/services/filehelpers.h"
#include "app/services/player-writer.h"
#include "app/services/prog.h"
#include "app/services/random.h"
#include "app/ui/widgets/ui-image.h"
#include "app/ui/widgets/ui-textbox.h"
#include "core/console.h"
#include "core/fs/fs.h"
#include "core/ov_state.h"
#include "ovrecords.h"
#include "platform/headless.h"
#include "tools/edit-mode.h"
#include "tools/popmenu.h"
#include "tools/screen-browser.h"

#include <algorithm>
#include <sys/stat.h>
#include <string.h>

using namespace uitest;
using apptest::CountLogged;
using apptest::Logged;

namespace {

namespace hl = ovdev::headless;

// The prompts and the chooser are answered through the headless answer table.
void Answer(const char *command, const char *reply)
{
    // Forwards to the headless answer table. SetUp and TearDown both clear that table, so an
    // answer lasts only for the test that sets it. A later Answer for the same command is the one
    // the next key gets: the parent test switches between "b" and "" this way.
    hl::set_answer(command, reply);
}

// Builds four components in this order: "a" is absolute at 20,30 and 40x20, "b" is absolute at
// 100,40 and 50x50, the text box "t" is absolute at 10,150, and "c" is relative to the screen at
// 0.5,0.5 and 20x20. That creation order is the Z order a, b, t, c that the Z and Tab tests start
// from. The reload test writes this same script back to make the screen whole again.
const char kScript[] =
    "CreateComp('Rectangle', 'a')\nSetProperty('position_type', 'ABSOLUTE')\nSetProperty('position', 20, 30)\n"
    "SetProperty('rectangle.rect_width', 40)\nSetProperty('rectangle.rect_height', 20)\n"
    "CreateComp('Rectangle', 'b')\nSetProperty('position_type', 'ABSOLUTE')\nSetProperty('position', 100, 40)\n"
    "SetProperty('rectangle.rect_width', 50)\nSetProperty('rectangle.rect_height', 50)\n"
    "CreateComp('Textbox', 't')\nSetProperty('position_type', 'ABSOLUTE')\nSetProperty('position', 10, 150)\n"
    "CreateComp('Rectangle', 'c')\nSetProperty('position_type', 'RELATIVE_TO_SCREEN')\n"
    "SetProperty('position', 0.5, 0.5)\nSetProperty('rectangle.rect_width', 20)\n"
    "SetProperty('rectangle.rect_height', 20)\n";

// Shows the "Fixture" screen built from kScript with edit mode on. The helpers below push keys and
// buttons through OVI_SendEvent, so each test goes through the engine's own event path rather than
// calling the edit-mode handlers directly.
class EditMode : public wtest::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // The help overlay draws in the console font, so a test fails here rather than drawing
        // without it.
        ASSERT_TRUE(wtest::CopyShippedFont("core/console.mft"));
        InstallEditMode();
        hl::clear_answers();
        screen_ = Show("Fixture", kScript);
        set_ = screen_->ui;
        // Tests below index components by their place in the set and look them up by name, so they
        // rely on exactly the four from kScript.
        ASSERT_EQ(set_->comps.Count(), 4);
        // Switched on directly: Ctrl+E also asks for the developer's window size, which
        // the headless display does not take (its test switches through the event).
        sman.edit_mode = true;
    }
    void TearDown() override
    {
        // Run before WidgetTest::TearDown, so the edit mode holds none of this test's components
        // when the base tears the screen down. The Tab test also uses it to clear the selection.
        EditModeForgetComponents();
        hl::clear_answers();
        // ov and sman outlive the fixture. A test that stops early with Shift, Ctrl or a mode
        // still set would otherwise pass it on to the next test.
        ov->OV_SetKeyStatei(OV_KEY_SHIFT, 0);
        ov->OV_SetKeyStatei(OV_KEY_CONTROL, 0);
        sman.edit_mode = false;
        sman.virtual_resize_mode = false;
        sman.screens_not_whole_told = false;
        ResetFailedSaveNotice();
        WidgetTest::TearDown();
    }
    // Returns OVI_SendEvent's result; the tests read 1 as the event having been consumed.
    int Send(ov_event_t ev) { return OVI_SendEvent(&ev); }
    int SendKey(int key)
    {
        ov_event_t ev;
        memset(&ev, 0, sizeof ev);
        ev.type = OV_EVENT_KEY_DOWN;
        ev.key = key;
        ev.modifiers = OVI_HeldModifiers();  // as the engine gives a key-down its chord
        return Send(ev);
    }
    void ShiftKey(int key)
    {
        // Holds Shift (state 2, as this file uses for a held key) only around this one key, so the
        // chord is read by SendKey's OVI_HeldModifiers and nothing stays held afterwards.
        ov->OV_SetKeyStatei(OV_KEY_SHIFT, 2);
        SendKey(key);
        ov->OV_SetKeyStatei(OV_KEY_SHIFT, 0);
    }
    // Unlike SendKey, this sets no modifiers. The button number is narrowed to the event's 16-bit
    // field.
    int SendButton(int type, int button, int x, int y)
    {
        ov_event_t ev;
        memset(&ev, 0, sizeof ev);
        ev.type = type;
        ev.button = (uint16_t)button;
        ev.x = x;
        ev.y = y;
        return Send(ev);
    }
    // Gives nullptr for a name the set lacks; the add, delete and clone tests rely on that.
    UIComp *Comp(const char *name) { return set_->GetComp(name); }
    // Lists names in set order, which is the Z order the Z key changes: "c", last of four, is
    // logged as "Z 3".
    std::vector<std::string> Order()
    {
        std::vector<std::string> names;
        for (int i = 0; i < set_->comps.Count(); i++)
            names.push_back(set_->comps[i]->name);
        return names;
    }
    // set_ is the set the screen had when last fetched. The reload tests compare it with
    // screen_->ui to see whether a reload replaced the set, then fetch it again.
    ProbeScreen *screen_ = nullptr;
    UISet *set_ = nullptr;
};

typedef std::vector<std::string> Names;

TEST_F(EditMode, ControlEAndControlRSwitchThroughEvents)
{
    // SetUp left edit mode on, so the first Ctrl+e (lower case) switches it off. Ctrl+R then turns
    // on the resize mode, and Ctrl+E switches edit mode back on. Both cases of the letter switch,
    // and each chord returns 1.
    ov->OV_SetKeyStatei(OV_KEY_CONTROL, 2);
    EXPECT_EQ(SendKey('e'), 1);
    EXPECT_FALSE(sman.edit_mode);
    EXPECT_EQ(SendKey('R'), 1);
    EXPECT_TRUE(sman.virtual_resize_mode);
    EXPECT_EQ(SendKey('E'), 1);
    ov->OV_SetKeyStatei(OV_KEY_CONTROL, 0);
    EXPECT_TRUE(sman.edit_mode);
    // The edit mode's E key asks for a value through an EditValue call, so any such call here
    // would mean the Ctrl chord also reached the plain E handler.
    for (const std::string &command : wtest::extension_calls)
        EXPECT_EQ(command.find("EditValue"), std::string::npos) << "Ctrl+E is not the E key of the edit mode";
}

TEST_F(EditMode, TabWithNothingSelectedStepsOnFromTheFirst)
{
    // With nothing selected, Tab counts the first component "a" as the current one and steps on to
    // "b", logging "a" on the way.
    SendKey(OV_KEY_TAB);
    EXPECT_EQ(edit_state.selected, Comp("b"));
    EXPECT_EQ(sman.last_locked_comp, Comp("b")) << "cursor 0 holds it too";
    EXPECT_TRUE(Logged("Component 'a'.."));
    // Clearing the selection shows the other direction: Shift+Tab from nothing lands on "a", and a
    // second Shift+Tab stays there since "a" has no previous component.
    EditModeForgetComponents();
    ShiftKey(OV_KEY_TAB);
    EXPECT_EQ(edit_state.selected, Comp("a")) << "no previous: the first stays";
    ShiftKey(OV_KEY_TAB);
    EXPECT_EQ(edit_state.selected, Comp("a"));
}

TEST_F(EditMode, ZAtBothEndsChangesNothing)
{
    // "c" is already last (index 3), so Z, which moves forward, logs "front." and leaves the order
    // as it was; Shift+Z on the first component "a" likewise logs "back.".
    edit_state.selected = Comp("c");
    SendKey('Z');
    EXPECT_TRUE(Logged("Changing component 'c' Z order.."));
    EXPECT_TRUE(Logged("Z 3 -> "));
    EXPECT_TRUE(Logged("front."));
    EXPECT_EQ(Order(), (Names{"a", "b", "t", "c"}));
    edit_state.selected = Comp("a");
    ShiftKey('Z');
    EXPECT_TRUE(Logged("back."));
    EXPECT_EQ(Order(), (Names{"a", "b", "t", "c"}));
    // Z moves one place, not to the end: "a" at index 0 swaps with "b" at index 1, and Shift+Z
    // swaps them back.
    SendKey('Z');
    EXPECT_EQ(Order(), (Names{"b", "a", "t", "c"}));
    ShiftKey('Z');
    EXPECT_EQ(Order(), (Names{"a", "b", "t", "c"}));
}

TEST_F(EditMode, NumPadKeysAlign)
{
    // expected[k] is the align value for NumPad k+1, checked both through the key and through
    // NumPadAlignment. For example, NumPad 5 (k = 4) gives 12 and NumPad 9 (k = 8) gives 2.
    const int expected[9] = {1, 8, 0, 5, 12, 4, 3, 10, 2};
    UIComp *a = Comp("a");
    edit_state.selected = a;
    for (int k = 0; k < 9; k++) {
        SendKey(OV_KEY_PAD_0 + 1 + k);
        EXPECT_EQ(a->align, expected[k]) << "NumPad " << k + 1;
        EXPECT_EQ(NumPadAlignment(OV_KEY_PAD_0 + 1 + k), expected[k]);
    }
    // The keypad's 0, and the letters a to i whose codes the keypad once had, align nothing.
    EXPECT_EQ(NumPadAlignment(OV_KEY_PAD_0), -1);
    for (int letter = 'a'; letter <= 'i'; letter++)
        EXPECT_EQ(NumPadAlignment(letter), -1) << (char)letter;
    // With Ctrl a text box takes it as its text alignment; other kinds are left alone.
    UICompTextbox *t = static_cast<UICompTextbox *>(Comp("t"));
    // Kept to show that Ctrl+NumPad on a text box changes only textbox_align, not its component
    // alignment.
    int before = t->align;
    edit_state.selected = t;
    ov->OV_SetKeyStatei(OV_KEY_CONTROL, 2);
    // Ctrl+NumPad 8 gives t the value 10, the same as expected[7]. Ctrl+NumPad 1 on the rectangle
    // "a" leaves its align at 2, left by NumPad 9 in the loop, instead of making it 1.
    SendKey(OV_KEY_PAD_0 + 8);
    edit_state.selected = a;
    SendKey(OV_KEY_PAD_0 + 1);
    ov->OV_SetKeyStatei(OV_KEY_CONTROL, 0);
    EXPECT_EQ(t->textbox_align, 10);
    EXPECT_EQ(t->align, before);
    EXPECT_EQ(a->align, 2);
}

TEST_F(EditMode, ArrowStepsByPositionType)
{
    UIComp *a = Comp("a"), *c = Comp("c"), *b = Comp("b");
    edit_state.selected = a;
    // An absolute component moves one unit per arrow: one Right and two Downs take 20,30 to 21,32.
    SendKey(OV_KEY_RIGHT);
    SendKey(OV_KEY_DOWN);
    SendKey(OV_KEY_DOWN);
    EXPECT_FLOAT_EQ(a->position_x, 21.0f);
    EXPECT_FLOAT_EQ(a->position_y, 32.0f);
    edit_state.selected = c;
    SendKey(OV_KEY_LEFT);
    SendKey(OV_KEY_UP);
    // Relative to the screen, one step is one virtual unit in screen fractions: 1/virtual_width
    // across and 1/virtual_height down.
    EXPECT_FLOAT_EQ(c->position_x, 0.5f - 1.0f / (float)sman.virtual_width);
    EXPECT_FLOAT_EQ(c->position_y, 0.5f - 1.0f / (float)sman.virtual_height);
    // Relative to a parent: its size; a parent without size counts as none.
    c->parent = b;
    c->position_type = UIPOS_RELATIVE_TO_PARENT;
    c->position_x = c->position_y = 0.0f;
    SendKey(OV_KEY_RIGHT);
    // Relative to a parent, the step is a fraction of the parent's size: 1/50 for "b".
    EXPECT_FLOAT_EQ(c->position_x, 1.0f / b->width);
    b->width = 0.0f;
    SendKey(OV_KEY_RIGHT);
    // With b's width set to 0, the second step falls back to the screen step, so the total is 1/50
    // plus 1/virtual_width.
    EXPECT_FLOAT_EQ(c->position_x, 1.0f / 50.0f + 1.0f / (float)sman.virtual_width);
}

TEST_F(EditMode, ParentKeepsThePlaceForEachPositionType)
{
    UIComp *b = Comp("b"), *a = Comp("a"), *c = Comp("c");
    Answer("EditValue: Parent Name", "b");
    // In each position type, "a" starts unparented and converted to that type. P then has to keep
    // its on-screen static position within 1e-3 both when it gains "b" as a parent and when an
    // empty answer removes the parent again.
    for (int type : {UIPOS_ABSOLUTE, UIPOS_RELATIVE_TO_SCREEN, UIPOS_RELATIVE_TO_PARENT}) {
        a->parent = nullptr;
        a->ConvertPositionType(type);
        vec2_t before = a->GetStaticPos();
        edit_state.selected = a;
        SendKey('P');
        ASSERT_EQ(a->parent, b) << type;
        vec2_t after = a->GetStaticPos();
        EXPECT_NEAR(after.x, before.x, 1e-3f) << type;
        EXPECT_NEAR(after.y, before.y, 1e-3f) << type;
        // An empty answer clears it in place.
        Answer("EditValue: Parent Name", "");
        SendKey('P');
        EXPECT_EQ(a->parent, nullptr);
        after = a->GetStaticPos();
        EXPECT_NEAR(after.x, before.x, 1e-3f) << type;
        EXPECT_NEAR(after.y, before.y, 1e-3f) << type;
        Answer("EditValue: Parent Name", "b");
    }
    EXPECT_TRUE(Logged("Got value 'b'"));
    // A cycle is refused; an unknown or blank-led name too.
    a->parent = nullptr;
    b->parent = c;
    Answer("EditValue: Parent Name", "b");
    edit_state.selected = c;
    SendKey('P');
    EXPECT_EQ(c->parent, nullptr);
    EXPECT_TRUE(Logged("Parent 'b' for ui/Fixture.lua/c would make a cycle."));
    Answer("EditValue: Parent Name", "c");
    SendKey('P');
    EXPECT_EQ(c->parent, nullptr);
    // The leading blank is kept as part of the name, so " b" matches no component and is reported
    // as not found.
    Answer("EditValue: Parent Name", " b");
    SendKey('P');
    EXPECT_TRUE(Logged("No component name ' b' found to parent ui/Fixture.lua/c."));
}

TEST_F(EditMode, InheritRestoresTheFiveKeptValues)
{
    // The template's alpha, x, align and localize are changed so the test can tell which of them
    // reach "a" through I.
    UIComp *tmpl = sman.GetCompTemplate("DefaultRectangle");
    ASSERT_NE(tmpl, nullptr);
    tmpl->alpha = 0.25f;
    tmpl->position_x = 77.0f;
    tmpl->align = 12;
    tmpl->localize = true;
    UIComp *a = Comp("a");
    a->localize = false;
    a->align = 1;
    a->scale_type = UISCALE_FIT_INSIDE_SCREEN;
    edit_state.selected = a;
    Answer("EditValue: Inherit from component Name", "DefaultRectangle");
    SendKey('I');
    // Only alpha comes from the template. Position type, both coordinates, align, scale type and
    // localize keep a's own values, even where the template differs, for example x stays 20 and
    // not 77.
    EXPECT_EQ(a->alpha, 0.25f) << "inherited";
    EXPECT_EQ(a->position_type, UIPOS_ABSOLUTE);
    EXPECT_EQ(a->position_x, 20.0f);
    EXPECT_EQ(a->position_y, 30.0f);
    EXPECT_EQ(a->align, 1);
    EXPECT_EQ(a->scale_type, UISCALE_FIT_INSIDE_SCREEN);
    EXPECT_FALSE(a->localize);
    Answer("EditValue: Inherit from component Name", "NoSuchTemplate");
    SendKey('I');
    EXPECT_TRUE(Logged("Component Template 'NoSuchTemplate' not found."));
}

TEST_F(EditMode, RJKSpaceAndW)
{
    UIComp *a = Comp("a");
    edit_state.selected = a;
    vec2_t before = a->GetStaticPos();
    // R switches between absolute and relative to the screen, converting the position so the
    // static position is kept within 1e-3 after the two presses.
    SendKey('R');
    EXPECT_EQ(a->position_type, UIPOS_RELATIVE_TO_SCREEN);
    SendKey('R');
    EXPECT_EQ(a->position_type, UIPOS_ABSOLUTE);
    EXPECT_NEAR(a->GetStaticPos().x, before.x, 1e-3f);
    // J switches between just these two cache modes, back and forth.
    a->cache_mode = UICACHE_PRELOAD;
    SendKey('J');
    EXPECT_EQ(a->cache_mode, UICACHE_LOAD_ON_ENTER_RELEASE_ON_LEAVE);
    SendKey('J');
    EXPECT_EQ(a->cache_mode, UICACHE_PRELOAD);
    bool loc = a->localize;
    SendKey('K');
    EXPECT_EQ(a->localize, !loc);
    a->angle = 1.0f;
    a->scale = 3.0f;
    // Key 32 puts the angle back to 0 and the scale back to 1.
    SendKey(32);
    EXPECT_EQ(a->angle, 0.0f);
    EXPECT_EQ(a->scale, 1.0f);
    // W isolates the component cursor 0 holds; then every other key is ignored.
    sman.last_locked_comp = a;
    SendKey('W');
    EXPECT_EQ(sman.edit_comp, a);
    SendKey(OV_KEY_RIGHT);
    EXPECT_EQ(a->position_x, 20.0f);
    SendKey('W');
    EXPECT_EQ(sman.edit_comp, nullptr);
    SendKey(OV_KEY_RIGHT);
    EXPECT_EQ(a->position_x, 21.0f);
}

TEST_F(EditMode, CloneOffsetsByPositionType)
{
    edit_state.selected = Comp("a");
    // C names the clone after the source plus "_clone", appends it last in the set (the front of
    // the Z order) and selects it.
    SendKey('C');
    UIComp *clone = Comp("a_clone");
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(Logged("Cloning component 'a' -> 'a_clone'."));
    EXPECT_EQ(set_->comps[set_->comps.Count() - 1], clone);
    EXPECT_EQ(edit_state.selected, clone);
    // An absolute clone is offset by 10 units each way, so 20,30 becomes 30,40.
    EXPECT_FLOAT_EQ(clone->position_x, 30.0f);
    EXPECT_FLOAT_EQ(clone->position_y, 40.0f);
    edit_state.selected = Comp("c");
    SendKey('C');
    UIComp *rel = Comp("c_clone");
    ASSERT_NE(rel, nullptr);
    // A clone relative to the screen is offset by 0.05 each way, so 0.5 becomes 0.55.
    EXPECT_FLOAT_EQ(rel->position_x, 0.55f);
    EXPECT_FLOAT_EQ(rel->position_y, 0.55f);
}

TEST_F(EditMode, AddAtTheRawMouseAndTheNameFor256)
{
    edit_state.selected = Comp("a");
    // 504, 505 and mpos all hold 123,45, and the added component's static position is checked
    // against that point.
    ov->OV_SetKeyStatef(504, 123.0f);
    ov->OV_SetKeyStatef(505, 45.0f);
    mpos = vec2_t{123.0f, 45.0f};
    // With no answer for the type prompt nothing is added, and an unknown type adds nothing
    // either; only "RECTANGLE" creates "untitled_1".
    SendKey('A');
    EXPECT_EQ(Comp("untitled_1"), nullptr) << "no answer: nothing";
    Answer("EditValue: New Component Type", "NOT_A_TYPE");
    SendKey('A');
    EXPECT_EQ(Comp("untitled_1"), nullptr) << "unknown type";
    Answer("EditValue: New Component Type", "RECTANGLE");
    SendKey('A');
    UIComp *added = Comp("untitled_1");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(edit_state.selected, added);
    EXPECT_EQ(sman.last_locked_comp, added);
    vec2_t p = added->GetStaticPos();
    EXPECT_NEAR(p.x, 123.0f, 1e-3f);
    EXPECT_NEAR(p.y, 45.0f, 1e-3f);
    // The answer stays set, so each further A adds the next number: the loop creates untitled_2
    // through untitled_256.
    for (int n = 2; n <= 256; n++)
        SendKey('A');
    ASSERT_NE(Comp("untitled_256"), nullptr);
    int before = set_->comps.Count();
    // Past 256 the key still adds a component, but it takes the name "untitled_256" again, so two
    // components share it.
    SendKey('A');
    EXPECT_EQ(set_->comps.Count(), before + 1);
    int named = 0;
    for (int i = 0; i < set_->comps.Count(); i++)
        named += strcmp(set_->comps[i]->name, "untitled_256") == 0;
    EXPECT_EQ(named, 2);
}

TEST_F(EditMode, ArrowsAfterDeleteChangeNothing)
{
    UIComp *b = Comp("b");
    edit_state.selected = b;
    sman.last_locked_comp = b;
    // The two W presses isolate b and release it again before it is deleted.
    SendKey('W');
    SendKey('W');
    // Delete takes b out of the set and clears the selection and isolation. After that, arrows
    // move nothing, since nothing is selected; "a" in particular keeps its x.
    SendKey(OV_KEY_DELETE);
    EXPECT_TRUE(Logged("Deleting component 'b'.."));
    EXPECT_EQ(Comp("b"), nullptr);
    EXPECT_EQ(edit_state.selected, nullptr);
    EXPECT_EQ(sman.edit_comp, nullptr);
    float ax = Comp("a")->position_x;
    SendKey(OV_KEY_RIGHT);
    SendKey(OV_KEY_DOWN);
    EXPECT_EQ(Comp("a")->position_x, ax);
    delete b;   // only taken out of its set
}

TEST_F(EditMode, KeysAfterReloadTouchOnlyTheNewSet)
{
    edit_state.selected = Comp("a");
    sman.last_locked_comp = Comp("a");
    SendKey('W');
    // L builds a new set for the screen. The selection, the isolated component and cursor 0's
    // component are all cleared, so none of them points into the replaced set, and the screen is
    // left fully entered (trans_phase at least 1).
    SendKey('L');
    EXPECT_NE(screen_->ui, set_);
    EXPECT_EQ(edit_state.selected, nullptr);
    EXPECT_EQ(sman.edit_comp, nullptr);
    EXPECT_EQ(sman.last_locked_comp, nullptr);
    EXPECT_GE(screen_->trans_phase, 1.0f);
    set_ = screen_->ui;
    // These keys run with nothing selected and must leave the new set alone. Tab from nothing then
    // picks the new set's "b", and Right moves it from 100 to 101.
    for (int key : {39, (int)'Z', (int)'C', (int)'W', 46, 32})
        SendKey(key);
    SendKey(OV_KEY_TAB);
    EXPECT_EQ(edit_state.selected, Comp("b"));
    SendKey(OV_KEY_RIGHT);
    EXPECT_EQ(Comp("b")->position_x, 101.0f);
}

TEST_F(EditMode, ReloadHandsTheNewSetToABrowserThatBorrowedTheOld)
{
    // The browser is a shared screen whose set is borrowed here. It is put back at the end so
    // later tests find their own set again.
    Screen &browser = GetScreenBrowser();
    UISet *own = browser.ui;
    browser.ui = set_;
    SendKey('L');
    EXPECT_EQ(browser.ui, screen_->ui);
    EXPECT_NE(browser.ui, set_);
    browser.ui = own;
}

// A reload whose script cannot be used leaves the screen as it was before the reload,
// answering, and the player is told so (once edit mode is off); the script put right and
// reloaded, the notice that no longer holds does not wait for the player. The failure is
// said in the log once and counted once, however many readers met it: a script of
// another size than the program directory's list of sizes gives (edited, its line not
// changed) is refused by the file reader, which says it with its fix, and neither the
// script's run nor the judgement of why says it again, nor does a second reload of it.
TEST_F(EditMode, ReloadOfAScriptThatCannotBeUsedKeepsTheScreenAndSaysSo)
{
    // what names the case in the trace. text is the script written before the reload, and nullptr
    // means the file is removed. said is what the notice must say right after the script's path.
    // errors is how many error lines the first reload may add.
    struct Fault {
        const char *what, *text, *said;
        int errors;          // the error lines the first reload adds to the log
        bool listed = false; // the list of sizes gives the script one byte more
    };
    const char kCut[] = "CreateComp('Rectangle', 'a')\n";
    // For kCut, 29 bytes long, this reads "it is 29 bytes long, not the 30 bytes ...", matching
    // the list entry of strlen + 1 written below.
    const std::string cut_said = "cannot be used: it is " + std::to_string(strlen(kCut)) + " bytes long, not the " +
                                 std::to_string(strlen(kCut) + 1) + " bytes the program directory's list of sizes";
    const Fault kFaults[] = {
        {"does not compile", "CreateComp('Rectangle', 'a'\nthis is no Lua\n", "cannot be used: it does not compile: ", 1},
        {"fails when it runs", "CreateComp('Rectangle', 'a')\nerror('planted')\n", "fails when it runs: ", 1},
        {"is not there", nullptr, "cannot be used: it is not there", 1},
        {"is of another size than listed", kCut, cut_said.c_str(), 1, true},
    };
    // The start's notice said: a set built now is told as it is built.
    sman.screens_not_whole_told = true;
    for (const Fault &fault : kFaults) {
        SCOPED_TRACE(fault.what);
        // Each case starts with no notice waiting, and the log counts are taken before it, so the
        // checks compare against the earlier cases' lines.
        ResetFailedSaveNotice();
        const int said_before = CountLogged("Edit mode: 'Fixture' is not reloaded: its script ui/Fixture.lua ");
        const int unreadable_before = CountLogged("ExecLuaFile: File 'ui/Fixture.lua' cannot be read");
        if (fault.text)
            apptest::WriteFile("ui/Fixture.lua", fault.text);
        else
            ASSERT_EQ(remove("app/native/ui/Fixture.lua"), 0);
        if (fault.listed) {
            // The list claims one byte more than the file has. Forgetting the cached sizes makes
            // the file system read the new list before the reload.
            apptest::WriteFile("file-sizes.txt", std::to_string(strlen(fault.text) + 1) + " ui/Fixture.lua\n");
            OVFS_ForgetProgramFileSizes();
        }
        // The counter at index 2 is compared before and after one reload; the message below treats
        // it as the count of errors.
        const int errors = ov_con.level_count[2];
        SendKey('L');
        EXPECT_EQ(ov_con.level_count[2], errors + fault.errors) << "one failure, one error counted";
        EXPECT_EQ(screen_->ui, set_) << "the screen stays as it was";
        ASSERT_EQ(set_->comps.Count(), 4);
        EXPECT_EQ(sman.PeekScreen(0), screen_);
        EXPECT_TRUE(screen_->entered);
        EXPECT_GE(screen_->trans_phase, 1.0f);
        // Tab still selects "b" in the old set, so the screen kept after the failure still takes
        // input.
        SendKey(OV_KEY_TAB);
        EXPECT_EQ(edit_state.selected, Comp("b")) << "the screen answers";
        EXPECT_EQ(CountLogged("Edit mode: 'Fixture' is not reloaded: its script ui/Fixture.lua "), said_before + 1);
        std::string notice;
        ASSERT_TRUE(TakeFailedSaveNotice(&notice));
        // find must return 0: the notice has to begin with the screen, the path and the fault's
        // own wording.
        EXPECT_EQ(notice.find("The screen 'Fixture' is not reloaded: its script ui/Fixture.lua " + std::string(fault.said)), 0u)
            << notice;
        EXPECT_NE(notice.find("It stays as it was"), std::string::npos) << notice;
        // Refused again (the notice waits), then put right and reloaded: nothing waits.
        SendKey('L');
        if (fault.listed) {
            EXPECT_EQ(CountLogged("'res://ui/Fixture.lua' is refused: it is "), 1) << "the same failure said once";
            EXPECT_EQ(CountLogged("ExecLuaFile: File 'ui/Fixture.lua' cannot be read"), unreadable_before);
            ASSERT_EQ(remove("app/native/file-sizes.txt"), 0);
            OVFS_ForgetProgramFileSizes();
        }
        // With kScript back, L succeeds. The notice that was waiting is gone, the screen has a new
        // set with nothing broken, and set_ is fetched again for the next case.
        apptest::WriteFile("ui/Fixture.lua", kScript);
        SendKey('L');
        EXPECT_FALSE(TakeFailedSaveNotice(&notice)) << notice;
        EXPECT_NE(screen_->ui, set_) << "the script whole again is the screen's";
        EXPECT_TRUE(screen_->ui->broken.empty()) << screen_->ui->broken;
        set_ = screen_->ui;
        EXPECT_EQ(set_->comps.Count(), 4);
    }
}

TEST_F(EditMode, DroppedFilePlacesTheImageAtTheDropPointLessTheOffset)
{
    // The image written here is what the dropped path's part after "data" points to, so the
    // dropped file can be loaded.
    wtest::WritePng("gfx/drop.png", 8, 8, [](int, int) { return apptest::Rgba{255, 0, 0, 255}; });
    sman.virtual_x = 10.0f;
    sman.virtual_y = 20.0f;
    // With the random source fixed at 77, the new image is named "dragged_77".
    AppSetRandomSource([]() { return 77; });
    // The drop point comes as the text "110,70". With the virtual screen offset at 10,20, it
    // should place the image at 100,50.
    char word[] = "FILE_DRAGGED", path[] = "C:\\game\\data\\gfx\\drop.png", point[] = "110,70";
    ov_event_t ev;
    memset(&ev, 0, sizeof ev);
    ev.type = 63;
    ev.ptr = word;
    ev.ptr2 = path;
    ev.list = point;
    Send(ev);
    // Restored before the asserts, so an early return cannot leave the fixed random source or the
    // offset behind.
    AppSetRandomSource(nullptr);
    sman.virtual_x = sman.virtual_y = 0.0f;
    UIComp *img = Comp("dragged_77");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(edit_state.selected, img);
    EXPECT_NEAR(img->GetStaticPos().x, 100.0f, 1e-3f);
    EXPECT_NEAR(img->GetStaticPos().y, 50.0f, 1e-3f);
    EXPECT_NE(static_cast<UICompImage *>(img)->bitmap, nullptr);
}

TEST_F(EditMode, AskingKeysWithoutAnAnswerChangeNothing)
{
    UIComp *t = Comp("t");
    edit_state.selected = t;
    std::string text = static_cast<UICompTextbox *>(t)->GetText();
    // With no answers set, each of these prompt keys must leave the text, the name, the parent and
    // the component count unchanged, and nothing logs "Got value".
    for (int key : {(int)'E', (int)'N', (int)'P', (int)'I', (int)'A', (int)'F', (int)'B'})
        SendKey(key);
    EXPECT_EQ(static_cast<UICompTextbox *>(t)->GetText(), text);
    EXPECT_STREQ(t->name, "t");
    EXPECT_EQ(t->parent, nullptr);
    EXPECT_EQ(set_->comps.Count(), 4);
    EXPECT_FALSE(Logged("Got value"));
    // F on a text box flips the centring and asks for a font.
    EXPECT_NE(std::find(wtest::extension_calls.begin(), wtest::extension_calls.end(), "OpenFileDialog"), wtest::extension_calls.end());
    EXPECT_TRUE(Logged("Browsing for component font or fx.."));
}

TEST_F(EditMode, AskingKeysWithAnAnswer)
{
    UIComp *t = Comp("t");
    edit_state.selected = t;
    Answer("EditValue: Component Text", "Hello");
    Answer("EditValue: Component Name", "renamed");
    SendKey('E');
    EXPECT_STREQ(static_cast<UICompTextbox *>(t)->GetText(), "Hello");
    SendKey('N');
    EXPECT_STREQ(t->name, "renamed");
    bool centred = sman.center_virtual_screen;
    // A chosen path holding "\data\" is taken. "/elsewhere/font.mft" has no data folder and is
    // logged as not usable. Each F also flips the centring, which is restored at the end because
    // sman is shared.
    Answer("OpenFileDialog", "C:\\x\\data\\core\\console.mft");
    SendKey('F');
    EXPECT_NE(sman.center_virtual_screen, centred);
    EXPECT_TRUE(Logged("Selected 'C:\\x\\data\\core\\console.mft'"));
    Answer("OpenFileDialog", "/elsewhere/font.mft");
    SendKey('F');
    EXPECT_TRUE(Logged("This isn't: '/elsewhere/font.mft'"));
    sman.center_virtual_screen = centred;
}

// The chooser's filter of the last "OpenFileDialog": its strings up to the empty one.
std::vector<std::string> chooser_filter;
// The hook that was installed before; it is called on so the headless answer table still answers.
const char *(*extension_before)(const char *, const char *) = nullptr;
const char *FilterRecordingExtension(const char *command, const char *argument)
{
    if (command && strcmp(command, "OpenFileDialog") == 0) {
        chooser_filter.clear();
        // Steps past each string and its zero, and stops at the empty string that ends the list.
        for (const char *p = argument; p && *p; p += strlen(p) + 1)
            chooser_filter.push_back(p);
    }
    return extension_before ? extension_before(command, argument) : nullptr;
}

// Each browsing key offers the chooser the filter of what it browses for, as pairs of a
// description and a pattern after "All" "*.*".
TEST_F(EditMode, FileChooserFiltersNameWhatIsBrowsedFor)
{
    // Adds an image, a model, an emitter and a button to the fixture set, so each browsing key
    // meets each kind it treats differently.
    ASSERT_TRUE(Run(screen_, "CreateComp('Image', 'img')\nCreateComp('Model', 'mdl')\n"
                             "CreateComp('Emitter', 'em')\nCreateComp('Button', 'btn')"));
    // The recording hook is put in front of the previous one, and the previous hook is put back
    // after the cases.
    extension_before = ov->OV_CallExtension;
    ov->OV_CallExtension = FilterRecordingExtension;
    const bool centred = sman.center_virtual_screen;  // F also flips the centring
    const std::vector<std::string> images = {"All", "*.*", "Portable Network Graphics", "*.PNG", "JPEG Image", "*.JPG"};
    struct Case {
        const char *comp;
        int key;
        std::vector<std::string> filter;
    } cases[] = {
        {"t", 'F', {"All", "*.*", "Tamsk/Orvex Font File", "*.MFT"}},
        {"btn", 'F', {"All", "*.*", "Tamsk/Orvex Font File", "*.MFT"}},
        {"em", 'F', {"All", "*.*", "FX scripts", "*.lua"}},
        {"mdl", 'B', {"All", "*.*", "XML models ", "*.xml"}},
        {"img", 'B', images},
        {"btn", 'B', images},
    };
    // Each case selects one component, presses its key and compares the whole recorded filter, so
    // order and exact wording both count. The button gives the font filter for F and the image
    // filter for B.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.comp) + " " + (char)c.key);
        edit_state.selected = Comp(c.comp);
        ASSERT_NE(edit_state.selected, nullptr);
        chooser_filter.clear();
        SendKey(c.key);
        EXPECT_EQ(chooser_filter, c.filter);
    }
    ov->OV_CallExtension = extension_before;
    extension_before = nullptr;
    sman.center_virtual_screen = centred;
}

TEST_F(EditMode, BrowsingForAnImageTakesThePathAfterTheDataFolder)
{
    wtest::WritePng("gfx/pick.png", 4, 4, [](int, int) { return apptest::Rgba{0, 255, 0, 255}; });
    ASSERT_TRUE(Run(screen_, "CreateComp('Image', 'img')"));
    UICompImage *img = static_cast<UICompImage *>(Comp("img"));
    ASSERT_NE(img, nullptr);
    edit_state.selected = img;
    // With no answer, B loads nothing. "pics/pick.png" has no data folder, so it is only logged.
    SendKey('B');
    EXPECT_EQ(img->bitmap, nullptr) << "no answer: nothing";
    Answer("OpenFileDialog", "pics/pick.png");
    SendKey('B');
    EXPECT_EQ(img->bitmap, nullptr) << "no \"data\" in the path";
    EXPECT_TRUE(Logged("File you browsed was: 'pics/pick.png'"));
    // "data_hd" counts as the data folder. The rest of the path, with its backslashes turned to
    // slashes, names the bitmap "gfx/pick.png", which the PNG above wrote.
    Answer("OpenFileDialog", "proj\\data_hd\\gfx\\pick.png");
    SendKey('B');
    EXPECT_TRUE(Logged("Browsing for component image.."));
    ASSERT_NE(img->bitmap, nullptr);
    EXPECT_STREQ(img->bitmap->name, "gfx/pick.png");
}

TEST_F(EditMode, RightButtonOpensTheMenuAndItsItemsPressKeys)
{
    edit_state.selected = Comp("a");
    mpos = vec2_t{60, 60};
    // The menu opens at the pointer with six items, the fifth being the separator "-". Releasing
    // the button over 60,60, which lies outside "a" (20..60 by 30..50), keeps the selection.
    SendButton(OV_EVENT_BUTTON_DOWN, 511, 60, 60);
    PopMenuEdit &menu = EditMenu();
    ASSERT_TRUE(menu.visible);
    ASSERT_EQ(menu.items.Count(), 6);
    EXPECT_STREQ(menu.items[4].text, "-");
    SendButton(OV_EVENT_BUTTON_UP, 511, 60, 60);
    EXPECT_EQ(edit_state.selected, Comp("a")) << "a click on nothing keeps the selection";
    SendKey(OV_KEY_ESCAPE);
    EXPECT_FALSE(menu.visible);
    // A left click on a component selects it.
    SendButton(OV_EVENT_BUTTON_DOWN, 510, 120, 60);
    SendButton(OV_EVENT_BUTTON_UP, 510, 120, 60);
    EXPECT_EQ(edit_state.selected, Comp("b"));
    // "save_ui" is taken like "SAVE_UI"; "EDIT_NAME" asks for the name.
    EXPECT_EQ(menu.ProcessClick("save_ui"), 1);
    EXPECT_EQ(menu.ProcessClick("EDIT_NAME"), 1);
    EXPECT_NE(std::find(wtest::extension_calls.begin(), wtest::extension_calls.end(), "EditValue: Component Name"), wtest::extension_calls.end());
}

std::string ReadText(const char *name)
{
    long size = 0;
    char *data = ReadWholeFile(name, &size);
    if (!data)
        return "<none>";
    std::string text(data, (size_t)size);
    free(data);
    return text;
}

TEST_F(EditMode, SAndTheMenusSaveUiWriteTheScriptUnderDevEdits)
{
    const char kSaved[] = "user://dev-edits/ui/Fixture.lua";
    edit_state.selected = Comp("a");
    SendKey(OV_KEY_RIGHT);
    // S returns 1 and writes the set to the dev-edits copy; the first Right has already made "a"
    // 21,30.
    EXPECT_EQ(SendKey('S'), 1) << "consumed";
    std::string text = ReadText(kSaved);
    // The writer converts absolute positions (x 21 of 320, y 30 of 240).
    EXPECT_NE(text.find("CreateComp (\"Rectangle\", \"a\");\nSetProperty (\"position\", 0.065625, 0.125);"),
              std::string::npos) << text;
    SendKey(OV_KEY_RIGHT);
    EXPECT_EQ(EditMenu().ProcessClick("save_ui"), 1);
    text = ReadText(kSaved);
    // The second Right makes x 22, which the writer gives as 22/320 = 0.06875.
    EXPECT_NE(text.find("SetProperty (\"position\", 0.06875, 0.125);"), std::string::npos) << text;
}

TEST_F(EditMode, LeftEdgeDragWidensTheVirtualScreen)
{
    sman.virtual_resize_mode = true;
    // Each pass starts from the same 200x150 screen at 60,40 and an unlocked drag, so the two
    // centring modes are compared from equal ground.
    for (bool centre : {false, true}) {
        sman.center_virtual_screen = centre;
        sman.SetVirtualScreenDimensions(200, 150);
        sman.virtual_x = 60.0f;
        sman.virtual_y = 40.0f;
        edit_state.resize_locked = false;
        ov->OV_SetKeyStatei(510, 2);
        mpos = vec2_t{50, 100};
        // 50,100 lies 10 units left of the screen's left edge at x 60; with the button held, the
        // cursor turns to SIZEWE.
        HandleVirtualScreenResizingByDragging();
        EXPECT_STREQ(sman.cursor_shape, "SIZEWE");
        mpos = vec2_t{40, 100};
        HandleVirtualScreenResizingByDragging();
        // The drag moves 10 units left. The width grows by those 10 when the screen is not
        // centred, and by twice as much when it is, while the height stays 150.
        EXPECT_EQ(sman.virtual_width, centre ? 220 : 210);
        EXPECT_EQ(sman.virtual_height, 150);
        ov->OV_SetKeyStatei(510, 0);
        // With the button released, the next call leaves the drag unlocked.
        HandleVirtualScreenResizingByDragging();
        EXPECT_FALSE(edit_state.resize_locked);
    }
    sman.center_virtual_screen = false;
}

}  // namespace

namespace {

// The framebuffer as shown (opaque), kept as a picture to be looked at.
void Shot(const std::string &name)
{
    widgettest::Frame f = widgettest::ReadFrame();
    // The frame is RGBA; every fourth byte from index 3 is set to 255, so the saved picture is
    // opaque.
    for (size_t i = 3; i < f.px.size(); i += 4)
        f.px[i] = 255;
    EXPECT_TRUE(widgettest::SavePng(f, enginetest::ShotPath("edit-mode", name)));
}

// Treats a pixel as white only when all three channels are above 200.
bool Bright(const apptest::Rgba &p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }

TEST_F(EditMode, OverlaysDrawInOrderOverTheScreen)
{
    UIComp *a = Comp("a"), *b = Comp("b");
    edit_state.selected = a;
    b->parent = nullptr;
    sman.edit_comp = b;   // isolated
    sman.virtual_resize_mode = true;
    // The ruler runs from the drag start 150,170 to the point 230,200 held in the 504 and 505
    // states and in mpos.
    sman.edit_drag = true;   // a Shift+LMB drag: the left button stays held
    ov->OV_SetKeyStatei(510, 2);
    sman.edit_drag_start = vec2_t{150, 170};
    ov->OV_SetKeyStatef(504, 230.0f);
    ov->OV_SetKeyStatef(505, 200.0f);
    // The menu is rebuilt with two items at 180,20, so the overlay draws a known menu.
    EditMenu().Reset();
    EditMenu().AddItem(1, "EDIT_NAME", "Edit name...");
    EditMenu().AddItem(0, "", "-");
    EditMenu().SetPos(vec2_t{180, 20});
    EditMenu().SetVisible(true);
    // mpos is set inside the draw callback, before DrawScreens, so each frame draws with the
    // pointer at 230,200.
    apptest::draw = [](float dt) {
        ov->OV_ClearScreen(0, 0, 0);
        mpos = vec2_t{230, 200};
        sman.DrawScreens(dt);
    };
    Frame();
    Shot("edit-mode-overlays.png");
    // The selection's yellow outline on the left edge of "a" (20, 30, 40 x 20).
    apptest::Rgba sel = apptest::Pixel(20, 40);
    EXPECT_TRUE(sel[0] > 200 && sel[1] > 200 && sel[2] < 60) << sel[0] << " " << sel[1] << " " << sel[2];
    // The isolated component's green outline on "b" (100, 40).
    apptest::Rgba iso = apptest::Pixel(100, 70);
    EXPECT_TRUE(iso[1] > 200 && iso[0] < 60 && iso[2] < 60) << iso[0] << " " << iso[1] << " " << iso[2];
    // The "Resize Mode" label's white frame, and the ruler's magenta box.
    EXPECT_TRUE(Bright(apptest::Pixel(8, 2)));
    // 150,195 lies on the ruler box between the drag start and the pointer; magenta means high red
    // and blue with low green.
    apptest::Rgba ruler = apptest::Pixel(150, 195);
    EXPECT_TRUE(ruler[0] > 200 && ruler[1] < 60 && ruler[2] > 200) << ruler[0] << " " << ruler[1] << " " << ruler[2];
    EXPECT_FALSE(Logged("Length:")) << "the ruler's text is drawn, not logged";

    // Key 112 held: the command help in the console font from x 54.
    ov->OV_SetKeyStatei(OV_KEY_F1, 2);
    Frame();
    Shot("edit-mode-help.png");
    int lit_labels = 0, lit_texts = 0;
    // Rows 44 to 199 are scanned in two columns. Labels count pixels whose red is above 200 in x
    // 54..99, and texts count white pixels in x 154..169. Each count must pass 50 for the help to
    // have been drawn.
    for (int y = 44; y < 200; y++) {
        for (int x = 54; x < 100; x++)
            lit_labels += apptest::Pixel(x, y)[0] > 200;
        for (int x = 154; x < 170; x++)
            lit_texts += Bright(apptest::Pixel(x, y));
    }
    EXPECT_GT(lit_labels, 50);
    EXPECT_GT(lit_texts, 50);
    // The keys and edit flags set for the overlays are cleared, so the next test starts without
    // them.
    ov->OV_SetKeyStatei(OV_KEY_F1, 0);
    ov->OV_SetKeyStatei(510, 0);
    sman.edit_drag = false;
    sman.edit_comp = nullptr;
}

}  // namespace
