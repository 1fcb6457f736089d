// "FeatureUnlocked": up to three newly unlocked features, collected from the messages
// "UNLOCK_FEAT_<slot>" before the screen is pushed and shown one after another; its exit
// leads to a chapter's completion screen, back, or on to the next mission.
#include "game/screens/level-won.h"

#include "ntextnumber.h"
#include "app/services/dataman.h"
#include "app/ui/screen-manager.h"
#include "app/ui/ui-comps.h"
#include "app/ui/widgets/ui-button.h"
#include "app/services/localization.h"
#include "app/services/player-writer.h"
#include "game/base-kinds.h"
#include "game/gamestate.h"
#include "game/trooper-classes.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

// The most features one showing holds; slots, icons and page selectors are numbered 0 to 2.
const int kSlots = 3;

// Row n gives the icons' x positions when slot n is the last one filled: one icon at 0, two at
// -0.2 and 0.2, three at -0.3, 0 and 0.3.
const float kIconX[kSlots][kSlots] = {{0.0f}, {-0.2f, 0.2f}, {-0.3f, 0.0f, 0.3f}};

// The format holds one %i: "FeatureIcon_%i" with 2 names "FeatureIcon_2".
UIComp *Indexed(Screen *screen, const char *format, int i)
{
    char name[64];
    snprintf(name, sizeof name, format, i);
    return screen->GetComp(name);
}

// A field of the upgrade's entry in shop.xml; a null id gives null without a lookup.
const char *Upgrade(const char *id, const char *key)
{
    return id ? dman().GetValue("shop.xml", "Upgrades", id, key) : nullptr;
}

// The number in the third '_'-separated part of the message; 0 when it is no number.
int SlotOfMessage(const char *message)
{
    // This skips past two underscores: "UNLOCK_FEAT_2" leaves "2" and gives 2, while a message
    // with fewer than two underscores leaves part null and gives 0.
    const char *part = message;
    for (int i = 0; i < 2 && part; i++) {
        part = strchr(part, '_');
        if (part)
            part++;
    }
    return part ? nTextLeadingInt(part) : 0;
}

void SetTextOf(Screen *screen, const char *name, const char *text)
{
    if (UIComp *comp = screen->GetComp(name))
        sman.SetText(comp, "%s", text);
}

}  // namespace

ScreenFeatureUnlocked *GetFeatureUnlockedScreen()
{
    // The screen is made on the first call and kept for the rest of the run.
    static ScreenFeatureUnlocked *screen = new ScreenFeatureUnlocked();
    return screen;
}

ScreenFeatureUnlocked::ScreenFeatureUnlocked() : Screen("FeatureUnlocked") { SetTitle("Feature Unlocked!"); }

ScreenFeatureUnlocked::~ScreenFeatureUnlocked()
{
    // The ids were copied with strdup, so they are released with free.
    for (char *&id : feature_ids) {
        free(id);
        id = nullptr;
    }
}

void ScreenFeatureUnlocked::HideIcons()
{
    for (int i = 0; i < kSlots; i++)
        sman.SetVisible(Indexed(this, "FeatureIcon_%i", i), false);
}

bool ScreenFeatureUnlocked::PreLoad()
{
    LoadUI("ui/feature-unlocked.lua");
    // Until unlock messages arrive, two pages are counted and the exit returns to the screen below
    // (mode 1).
    last_index = 1;
    exit_mode = 1;
    HideIcons();
    return true;
}

void ScreenFeatureUnlocked::Draw(float)
{
    DrawUI();
}

void ScreenFeatureUnlocked::Update(float) {}

void ScreenFeatureUnlocked::Enter()
{
    // The "n/m" counter is shown only when there is more than one page.
    sman.SetVisible(GetComp("FeatureCount"), last_index > 0);
    current_index = 0;
    all_seen = false;
    // The button reads "Next" until ShowDescription reaches the last page.
    SetTextOf(this, "Continue", "Next");
    ShowDescription(0);
}

void ScreenFeatureUnlocked::Leave()
{
    HideIcons();
}

void ScreenFeatureUnlocked::ShowDescription(int index)
{
    if (UIComp *count = GetComp("FeatureCount"))
        sman.SetText(count, "%d/%d", index + 1, last_index + 1);
    // The first visit to the last page switches the button and marks everything seen. After that,
    // Continue leads on even from an earlier page picked by its icon.
    if (index >= last_index && !all_seen) {
        SetTextOf(this, "Continue", "Awesome!");
        all_seen = true;
    }
    const char *id = index >= 0 && index < kSlots ? feature_ids[index] : nullptr;
    // Told, so that whoever taps through the pages (a script, a test) waits on each one.
    ov->OV_Printf("FeatureUnlocked: feature %d of %d, '%s'.\n", index + 1, last_index + 1, id ? id : "");
    UIComp *for_line = GetComp("FeatureFor");
    if (id) {
        const char *name = Upgrade(id, "name");
        const char *desc = Upgrade(id, "desc");
        // A mission extra's description in missions.xml, when it exists for this id, replaces the
        // shop's description.
        if (const char *extra = dman().GetValue("missions.xml", "EXTRAS", id, "desc"))
            desc = extra;
        // The menus stand outside every mission: no base is named on them.
        SetTextOf(this, "FeatureName", NameTheBase(name, nullptr).c_str());
        SetTextOf(this, "FeatureDesc", NameTheBase(desc, nullptr).c_str());
        const char *types = Upgrade(id, "upgraded_ent_types");
        const TrooperClass *upgraded = TrooperClassOfType(types);
        const char *title = upgraded ? upgraded->upgrade_title : nullptr;
        const char *type = Upgrade(id, "type");
        // The line tells what the feature is for: the class's upgrade title when the upgraded
        // entity types belong to a trooper class, otherwise the upgrade's raw type, otherwise
        // nothing.
        if (title) {
            // Called as the arming screen calls it.
            sman.SetVisible(for_line, true);
            sman.SetText(for_line, "%s", loc_man().Localize(title));
        } else if (type) {
            sman.SetVisible(for_line, true);
            sman.SetText(for_line, "%s", type);
        } else {
            sman.SetVisible(for_line, false);
        }
    } else {
        sman.SetVisible(for_line, false);
    }
    // Only the selector of the page being shown is visible.
    for (int i = 0; i < kSlots; i++)
        sman.SetVisible(Indexed(this, "feature_%i_selector", i), i == index);
}

int ScreenFeatureUnlocked::ProcessScreenMessage(Screen *, const char *message, const char *value)
{
    if (!message)
        return 1;
    // Exit messages hold no "UNLOCK", so they return at the check below with their mode kept. Any
    // later unlock message resets the mode at the end, so the exit message has to follow the
    // unlocks.
    if (strcmp(message, "EXIT_TO_GAME_COMPLETED") == 0)
        exit_mode = 2;
    else if (strcmp(message, "EXIT_TO_CHAPTER_1_COMPLETED") == 0)
        exit_mode = 3;
    else if (strcmp(message, "EXIT_TO_CHAPTER_2_COMPLETED") == 0)
        exit_mode = 4;
    if (!strstr(message, "UNLOCK"))
        return 1;
    // An empty value records nothing, but it still sets the exit mode below.
    if (value && value[0]) {
        const int n = SlotOfMessage(message);
        // Only three slots are shown; a further unlock stays granted but unseen.
        if (n < 0 || n >= kSlots) {
            exit_mode = 1;
            return 1;
        }
        // The latest slot sets the page count and the icon layout: after slots 0, 1 and 2 there
        // are three pages, with icons at -0.3, 0 and 0.3.
        last_index = n;
        for (int i = 0; i <= n; i++)
            if (UIComp *icon = Indexed(this, "FeatureIcon_%i", i))
                icon->position_x = kIconX[n][i];
        SetTextOf(this, "Pick text", n == 0 ? "Feature Unlocked!" : "Features Unlocked!");
        free(feature_ids[n]);
        feature_ids[n] = strdup(value);
        // The icon is shown only when the upgrade names an icon file; otherwise it gets the
        // "!NONE" bitmap and keeps its visibility.
        UICompButton *button = dynamic_cast<UICompButton *>(Indexed(this, "FeatureIcon_%i", n));
        const char *icon = Upgrade(value, "icon");
        if (button && icon && icon[0]) {
            button->SetIcon(ov->OV_GetBitmap(icon));
            sman.SetVisible(button, true);
        } else if (button) {
            button->SetIcon(ov->OV_GetBitmap("!NONE"));
        }
    }
    // "UNLOCK_AFTER_LEVEL" leads on after the win (mode 0); every other unlock message returns to
    // the screen below (mode 1).
    exit_mode = strcasecmp(message, "UNLOCK_AFTER_LEVEL") == 0 ? 0 : 1;
    return 1;
}

void ScreenFeatureUnlocked::GoOn()
{
    LeadOnAfterWin(this);
}

bool ScreenFeatureUnlocked::ProcessUICompClick(UIComp *comp, int)
{
    if (!comp || !comp->name)
        return false;
    // Tapping an icon opens its page directly, leaving current_index where it was.
    for (int i = 0; i < kSlots; i++) {
        char name[32];
        snprintf(name, sizeof name, "FeatureIcon_%i", i);
        if (strcasecmp(comp->name, name) == 0) {
            ShowDescription(i);
            return true;
        }
    }
    if (strcasecmp(comp->name, "Continue") != 0)
        return false;
    // Continue steps through the pages in order until the last one has been seen, then leads on.
    if (!all_seen && current_index < last_index) {
        current_index++;
        ShowDescription(current_index);
        return true;
    }
    LeadOn();
    return true;
}

void ScreenFeatureUnlocked::LeadOn()
{
    // Mode 2 (game completed) opens the chapter 3 page, mode 3 the chapter 1 page and mode 4 the
    // chapter 2 page.
    const char *page = exit_mode == 2 ? "Chapter_3_Completed"
                       : exit_mode == 3 ? "Chapter_1_Completed"
                       : exit_mode == 4 ? "Chapter_2_Completed"
                                        : nullptr;
    if (page) {
        sman.PushScreen(page, 0);
        // A chapter's page that cannot be shown (the player is told): the way on after
        // any win.
        if (!sman.IsScreenInStack(page))
            GoOn();
    } else if (exit_mode == 0) {
        GoOn();
    } else {
        // Mode 1 pops this screen back to the one below.
        sman.PopScreen(this, true);
    }
}

void ScreenFeatureUnlocked::PassedBy()
{
    // The unlocks are the player's already: the game leads on as "Continue" would.
    TellUnlocks();
    LeadOn();
}

void ScreenFeatureUnlocked::TakenAway()
{
    TellUnlocks();
    LeadOn();
    // The same as being passed by, but the screen is also popped unless leading on has already
    // begun its leaving.
    if (!leaving)
        sman.PopScreen(this, true);
}

void ScreenFeatureUnlocked::TellUnlocks()
{
    std::string names;
    // Every filled slot up to the last page is listed, joined by commas. Each one goes by its
    // localized shop name, or by the id itself when shop.xml has no name.
    for (int i = 0; i <= last_index && i < kSlots; i++) {
        const char *name = feature_ids[i] ? Upgrade(feature_ids[i], "name") : nullptr;
        if (!feature_ids[i])
            continue;
        names += names.empty() ? "" : ", ";
        names += NameTheBase(loc_man().Localize(name ? name : feature_ids[i]), nullptr);
    }
    if (!names.empty())
        AddToPlayerNotice("Unlocked: " + names + ".");
}
