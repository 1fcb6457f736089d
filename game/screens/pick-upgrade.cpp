// The trooper upgrade screens "ArmTroopers", "ChooseUpgrade" and "PickUpgrade" (see
// pick-upgrade.h).
#include "game/screens/pick-upgrade.h"

#include "app/services/data-numbers.h"
#include "app/services/dataman.h"
#include "app/services/localization.h"
#include "app/services/profiles.h"
#include "app/ui/screen-manager.h"
#include "app/ui/ui-comps.h"
#include "app/ui/widgets/ui-button.h"
#include "game/base-kinds.h"
#include "game/economy.h"
#include "game/entities/entity.h"
#include "game/gamestate.h"
#include "game/screens/class-buttons.h"
#include "game/screens/pick-reinforcement.h"
#include "game/screens/shop.h"
#include "game/trooper-classes.h"
#include "nstring.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

// Horizontal spacing between the "choices_%i" panels. ArmTroopers::Enter gives every panel the
// same offset, -base_x - 0.5 * step * (occupied - 1), which moves the occupied row left by half
// its spread. With 3 occupied slots that is 0.182 beyond -base_x.
const float kChoicesStep = 0.182f;  // the spacing of the "choices_%i" panels

// A null nString reads as "", so strcmp, snprintf and the profile calls never receive a null
// pointer.
const char *Text(const nString &s)
{
    return s.Get() ? s.Get() : "";
}

// This is the raw-pointer form of Text, used for values read from catalogue nodes, which may be
// missing.
const char *Value(const char *v)
{
    return v ? v : "";
}

// The slot number of a component named prefix + digit (0..max-1), or -1.
int SlotOf(UIComp *comp, const char *prefix, int max)
{
    // Only a single digit directly after the prefix is accepted, so max must not exceed 10. With
    // "Upgrade_" and max 6, "Upgrade_3" gives 3, while "Upgrade_6", "Upgrade_10" and "Upgrade_"
    // all give -1.
    if (!comp || !comp->name)
        return -1;
    size_t n = strlen(prefix);
    if (strncmp(comp->name, prefix, n) != 0)
        return -1;
    const char *digit = comp->name + n;
    if (digit[0] < '0' || digit[0] >= '0' + max || digit[1] != '\0')
        return -1;
    return digit[0] - '0';
}

DMNode *VanillaNode(DMArray *catalogue, const char *trooper_type)
{
    if (!catalogue)
        return nullptr;
    // The id of the class-without-upgrade node is "VANILLA_" followed by the trooper type.
    std::string id = std::string("VANILLA_") + Value(trooper_type);
    return catalogue->GetNode(id.c_str());
}

// Sets a button's icon to the bitmap named by the node's "icon" (the old one given
// back); a missing node or key leaves it unset.
void SetButtonIcon(UIComp *comp, const char *bitmap)
{
    // For a component that is not a UICompButton the cast yields null, so the call does nothing.
    UICompButton *button = dynamic_cast<UICompButton *>(comp);
    if (!button || !bitmap)
        return;
    button->ReplaceBitmapApplyingReferenceCounting(&button->bm_icon, bitmap);
    button->UpdateDimensions();
}

void SetVisible(UIComp *comp, bool visible)
{
    // A null component is skipped, so callers can pass GetComp results straight through.
    if (comp)
        comp->visible = visible;
}

// "Name", "Desc" (desc directly followed by desc2 when given) and "Subtitle".
void ShowNodeTexts(Screen *screen, DMNode *node, const std::string &desc)
{
    // Without a node, "Name" is cleared. The subtitle is localized only when the node's
    // "additional_feature" maps to a class title.
    sman.SetText(screen->GetComp("Name"), "%s", node ? MissionText(node->GetValue("name")).c_str() : "");
    sman.SetText(screen->GetComp("Desc"), "%s", MissionText(desc.c_str()).c_str());
    const char *subtitle = UpgradeSubtitleFor(node ? node->GetValue("additional_feature") : nullptr);
    sman.SetText(screen->GetComp("Subtitle"), "%s", subtitle ? loc_man().Localize(subtitle) : "");
}

// The class's portrait (the squad is armed here, nothing is bought).
const char *ClassIcon(const char *type)
{
    // This returns null when the type matches no trooper class, and SetButtonIcon then leaves the
    // button unchanged.
    const TrooperClass *trooper_class = TrooperClassOfType(type);
    return trooper_class ? trooper_class->portrait : nullptr;
}

}  // namespace

const char *UpgradeSubtitleFor(const char *feature)
{
    // The class whose upgrade is this feature supplies its upgrade_title. A feature that upgrades
    // no class gives null.
    const TrooperClass *upgraded = TrooperClassOfUpgrade(feature);
    return upgraded ? upgraded->upgrade_title : nullptr;
}

nString ExpandBunkerHealth(const char *desc)
{
    std::string text = MissionText(desc);
    // "0" stays in place unless a bunker with a type and a positive maximum exists. That condition
    // also prevents a division by zero.
    char percent[64] = "0";
    if (game.base && game.base->type && game.base->max_hit_points > 0.0f)
        snprintf(percent, sizeof percent, "%.0f", game.base->hit_points / game.base->max_hit_points * 100.0f);
    const std::string key = "%BUNKER_HEALTH%";
    // The search resumes just past the inserted digits, so text that has already been replaced is
    // never scanned again. "At %BUNKER_HEALTH%!" with 75 becomes "At 75!".
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + strlen(percent))) {
        text.replace(at, key.size(), percent);
    }
    return nString(text.c_str());
}

// ---- ChooseUpgrade

ScreenChooseUpgrade &GetChooseUpgradeScreen()
{
    // The function-local static is built on the first call. RegisterEconomyScreens calls this
    // getter so that the screen exists before anything looks it up.
    static ScreenChooseUpgrade screen;
    return screen;
}

// "ChooseUpgrade" is the name ArmTroopers passes to Screen::PeekScreen to find this screen.
ScreenChooseUpgrade::ScreenChooseUpgrade() : Screen("ChooseUpgrade") { SetTitle("Choose a Weapon"); }

bool ScreenChooseUpgrade::PreLoad()
{
    LoadUI("ui/choose-upgrade.lua");
    catalogue_db = dman().GetDatabase(SHOP_FILE);
    // catalogue stays null when the database or its array is missing. Every later use checks for
    // that, so the screen still loads.
    catalogue = catalogue_db ? catalogue_db->GetArray(SHOP_ARRAY) : nullptr;
    return true;
}

void ScreenChooseUpgrade::Draw(float)
{
    DrawUI();
}

void ScreenChooseUpgrade::Update(float) {}
void ScreenChooseUpgrade::Leave() {}

void ScreenChooseUpgrade::ShowDescription(const char *id)
{
    // A null or empty id stands for slot 0 and shows the node for the class without upgrade. Any
    // other id is looked up in the catalogue.
    DMNode *node = id && *id ? (catalogue ? catalogue->GetNode(id) : nullptr) : VanillaNode(catalogue, Text(trooper_type));
    // desc2 is appended to desc with no separator between them.
    std::string desc = node ? Value(node->GetValue("desc")) : "";
    if (node)
        desc += Value(node->GetValue("desc2"));
    ShowNodeTexts(this, node, desc);
}

void ScreenChooseUpgrade::SelectSlot(int k)
{
    // Out-of-range slots are ignored. Because Enter always clears slot_ids[0], selecting slot 0
    // empties the selection, which means no upgrade.
    if (k < 0 || k >= CHOOSE_UPGRADE_SLOTS)
        return;
    selection.Set(slot_ids[k].Get());
    ShowDescription(Text(selection));
    // Exactly one "Upgrade_%i_selector" ends up visible, the one for slot k.
    for (int i = 0; i < CHOOSE_UPGRADE_SLOTS; i++) {
        char name[32];
        snprintf(name, sizeof name, "Upgrade_%i_selector", i);
        SetVisible(GetComp(name), i == k);
    }
}

void ScreenChooseUpgrade::Enter()
{
    trans_phase = 0.001f;
    leaving = false;
    // Clearing the slots drops ids left from the trooper type of a previous visit. Slot 0 is never
    // filled and stays the class without upgrade.
    for (nString &id : slot_ids)
        id.Clear();
    DMNode *vanilla = VanillaNode(catalogue, Text(trooper_type));
    // Slot 0 always shows the icon of the trooper type's vanilla node.
    SetButtonIcon(GetComp("Upgrade_0"), vanilla ? vanilla->GetValue("icon") : nullptr);

    // Matching variants fill slots 1 to 5 in catalogue order, and any further matches are ignored.
    // selected records whether the stored choice was found among them.
    int selected = -1, k = 1;
    for (int i = 0; catalogue && i < catalogue->GetSize() && k < CHOOSE_UPGRADE_SLOTS; i++) {
        DMNode *node = catalogue->GetNode(i);
        const char *types = node ? node->GetValue("upgraded_ent_types") : nullptr;
        // A node qualifies only when its "upgraded_ent_types" equals the trooper type exactly and
        // it has an id.
        if (!node || !node->id || !types || strcmp(types, Text(trooper_type)) != 0)
            continue;
        slot_ids[k].Set(node->id);
        char name[32];
        snprintf(name, sizeof name, "Upgrade_%i", k);
        UIComp *button = GetComp(name);
        SetButtonIcon(button, node->GetValue("icon"));
        // A variant is unlocked when the profile's "features" tags contain its id. A locked
        // variant stays visible but inactive, with its "Lock_%i" shown.
        bool unlocked = prof && prof->TagExists("features", node->id);
        SetVisible(button, true);
        if (button)
            button->active = unlocked;
        snprintf(name, sizeof name, "Lock_%i", k);
        SetVisible(GetComp(name), !unlocked);
        // This restores the choice read from the profile when the "trooper_index" message arrived.
        if (strcmp(node->id, Text(selection)) == 0) {
            selected = k;
            SelectSlot(k);
        }
        k++;
    }
    // Slots without a variant are not shown.
    for (; k < CHOOSE_UPGRADE_SLOTS; k++) {
        char name[32];
        snprintf(name, sizeof name, "Upgrade_%i", k);
        SetVisible(GetComp(name), false);
        snprintf(name, sizeof name, "Lock_%i", k);
        SetVisible(GetComp(name), false);
        snprintf(name, sizeof name, "Upgrade_%i_selector", k);
        SetVisible(GetComp(name), false);
    }
    // When the stored choice matches no listed variant, slot 0 is selected and the selection is
    // emptied.
    if (selected < 0)
        SelectSlot(0);
    ShowDescription(Text(selection));
}

void ScreenChooseUpgrade::Confirm()
{
    char slot_id[32], index_key[16];
    // For example, trooper_index 2 writes under "Trooper_2", and the second trooper of its type
    // (trooper_type_index 1) writes under key "1".
    snprintf(slot_id, sizeof slot_id, "Trooper_%i", trooper_index);
    snprintf(index_key, sizeof index_key, "%i", trooper_type_index);
    if (prof) {
        prof->SetValue("team_setup", slot_id, "active_upgrade", Text(selection));
        if (!trooper_type.IsEmpty())
            prof->SetValue("team_setup", Text(trooper_type), "active_upgrade", Text(selection));
    }
    // The messages go out before this screen pops. "Trooper_%i" stores the selection in that
    // ArmTroopers slot, and "update" redraws its icons. Without ArmTroopers, only the profile is
    // written.
    if (Screen *arm = Screen::PeekScreen("ArmTroopers")) {
        sman.SendScreenMessage(this, arm, slot_id, Text(selection));
        sman.SendScreenMessage(this, arm, "update", nullptr);
    }
    if (prof && !trooper_type.IsEmpty())
        prof->SetValue("team_setup", Text(trooper_type), index_key, Text(selection));
    sman.PopScreen(this, true);
}

bool ScreenChooseUpgrade::ProcessUICompClick(UIComp *comp, int)
{
    int k = SlotOf(comp, "Upgrade_", CHOOSE_UPGRADE_SLOTS);
    if (k >= 0)
        SelectSlot(k);
    else if (comp && nStringsMatch(comp->name, "Select"))
        Confirm();
    return true;
}

int ScreenChooseUpgrade::ProcessEvent(ov_event_t *event)
{
    // Escape behaves like "Select": the current selection is saved, not discarded.
    if (event && event->type == OV_EVENT_KEY_DOWN && event->key == OV_KEY_ESCAPE)
        Confirm();
    return 1;
}

// ArmTroopers sends "trooper_type_index", then "trooper_type", then "trooper_index". The last
// handler reads the stored choice using the other two, so that order is required.
int ScreenChooseUpgrade::ProcessScreenMessage(Screen *, const char *message, const char *value)
{
    if (!message)
        return 1;
    if (strcmp(message, "trooper_type") == 0) {
        trooper_type.Set(value);
    } else if (strcmp(message, "trooper_type_index") == 0) {
        // A null value counts as index 0.
        trooper_type_index = value ? nTextLeadingInt(value) : 0;
    } else if (strcmp(message, "trooper_index") == 0) {
        trooper_index = value ? nTextLeadingInt(value) : 0;
        char index_key[16];
        snprintf(index_key, sizeof index_key, "%i", trooper_type_index);
        const char *stored = prof && !trooper_type.IsEmpty() ? prof->GetValue("team_setup", Text(trooper_type), index_key)
                                                              : nullptr;
        selection.Set(stored);
    }
    return 1;
}

// ---- ArmTroopers

ScreenArmTroopers &GetArmTroopersScreen()
{
    static ScreenArmTroopers screen;
    return screen;
}

// "ArmTroopers" is the name ChooseUpgrade::Confirm looks up to send its choice back.
ScreenArmTroopers::ScreenArmTroopers() : Screen("ArmTroopers") { SetTitle("Arm Your Squad"); }

bool ScreenArmTroopers::PreLoad()
{
    LoadUI("ui/arm-troopers.lua");
    catalogue_db = dman().GetDatabase(SHOP_FILE);
    catalogue = catalogue_db ? catalogue_db->GetArray(SHOP_ARRAY) : nullptr;
    return true;
}

void ScreenArmTroopers::Draw(float)
{
    DrawUI();
}

void ScreenArmTroopers::Update(float) {}
void ScreenArmTroopers::Leave() {}

void ScreenArmTroopers::Enter()
{
    trans_phase = 0.001f;
    leaving = false;
    int occupied = 0;
    for (int k = 0; k < ARM_TROOPER_SLOTS; k++) {
        char name[32];
        // An empty slot hides its "choices_%i" panel and forgets its upgrade.
        bool has_type = !trooper_types[k].IsEmpty();
        snprintf(name, sizeof name, "choices_%i", k);
        SetVisible(GetComp(name), has_type);
        type_indexes[k] = 0;
        if (!has_type) {
            upgrades[k].Clear();
            continue;
        }
        occupied++;
        const char *type = Text(trooper_types[k]);
        snprintf(name, sizeof name, "Trooper_%i", k);
        SetButtonIcon(GetComp(name), ClassIcon(type));
        // type_indexes[k] counts earlier slots of the same type. Types A, B, A give 0, 0, 1, so
        // each trooper of a type keeps its own stored choice.
        for (int j = 0; j < k; j++)
            if (strcmp(Text(trooper_types[j]), type) == 0)
                type_indexes[k]++;

        char index_key[16];
        snprintf(index_key, sizeof index_key, "%i", type_indexes[k]);
        // The per-index key comes first. If it is missing, the type's "active_upgrade" is used and
        // copied under the index key, so later visits find it there.
        const char *chosen = prof ? prof->GetValue("team_setup", type, index_key) : nullptr;
        if (!chosen) {
            chosen = prof ? prof->GetValue("team_setup", type, "active_upgrade") : nullptr;
            if (chosen) {
                std::string copy = chosen;  // the write below may move the stored text
                prof->SetValue("team_setup", type, index_key, copy.c_str());
                upgrades[k].Set(copy.c_str());
                continue;
            }
        }
        upgrades[k].Set(chosen);
    }
    UIComp *first = GetComp("choices_0");
    // The offset is measured from choices_0's position, so the row starts at zero before it is
    // centred.
    float base_x = first ? first->position_x : 0.0f;
    for (int k = 0; k < ARM_TROOPER_SLOTS; k++) {
        char name[32];
        snprintf(name, sizeof name, "choices_%i", k);
        if (UIComp *choices = GetComp(name))
            choices->position_offset_x = -base_x - 0.5f * kChoicesStep * (float)(occupied - 1);
    }
    RefreshIcons();
}

void ScreenArmTroopers::RefreshIcons()
{
    for (int k = 0; k < ARM_TROOPER_SLOTS; k++) {
        char name[32];
        snprintf(name, sizeof name, "Upgrade_%i", k);
        UIComp *button = GetComp(name);
        // A chosen upgrade shows its catalogue icon. A slot with a type but no choice shows its
        // vanilla icon. An empty slot's button is left as it was.
        if (!upgrades[k].IsEmpty()) {
            ov->OV_Printf("Setting icon\n");
            SetButtonIcon(button, catalogue ? catalogue->GetNodeValue(Text(upgrades[k]), "icon") : nullptr);
        } else if (!trooper_types[k].IsEmpty()) {
            ov->OV_Printf("Setting icon, no selection made\n");
            DMNode *vanilla = VanillaNode(catalogue, Text(trooper_types[k]));
            SetButtonIcon(button, vanilla ? vanilla->GetValue("icon") : nullptr);
        }
    }
}

void ScreenArmTroopers::Confirm()
{
    // Every slot's "Trooper_%i" entry is written, and empty slots get empty text. When two slots
    // share a type, the type's "active_upgrade" ends with the later slot's choice. Without a
    // profile nothing is written, but the screen still closes.
    for (int k = 0; k < ARM_TROOPER_SLOTS && prof; k++) {
        char slot_id[32], index_key[16];
        snprintf(slot_id, sizeof slot_id, "Trooper_%i", k);
        snprintf(index_key, sizeof index_key, "%i", type_indexes[k]);
        prof->SetValue("team_setup", slot_id, "active_upgrade", Text(upgrades[k]));
        if (trooper_types[k].IsEmpty())
            continue;
        prof->SetValue("team_setup", Text(trooper_types[k]), "active_upgrade", Text(upgrades[k]));
        prof->SetValue("team_setup", Text(trooper_types[k]), index_key, Text(upgrades[k]));
    }
    sman.PopScreen(this, true);
}

bool ScreenArmTroopers::ProcessUICompClick(UIComp *comp, int)
{
    // Tapping either a slot's upgrade icon or its portrait opens ChooseUpgrade for that slot.
    int k = SlotOf(comp, "Upgrade_", ARM_TROOPER_SLOTS);
    if (k < 0)
        k = SlotOf(comp, "Trooper_", ARM_TROOPER_SLOTS);
    if (k >= 0) {
        Screen *choose = Screen::PeekScreen("ChooseUpgrade");
        // Without a ChooseUpgrade screen, the tap does nothing.
        if (!choose)
            return true;
        char text[16];
        snprintf(text, sizeof text, "%i", type_indexes[k]);
        // Order matters here: "trooper_index" has to come last, because its handler uses the two
        // values sent before it.
        sman.SendScreenMessage(this, choose, "trooper_type_index", text);
        sman.SendScreenMessage(this, choose, "trooper_type", Text(trooper_types[k]));
        snprintf(text, sizeof text, "%i", k);
        sman.SendScreenMessage(this, choose, "trooper_index", text);
        sman.PushScreen(choose, 0);
    } else if (comp && nStringsMatch(comp->name, "Select")) {
        Confirm();
    }
    return true;
}

int ScreenArmTroopers::ProcessEvent(ov_event_t *event)
{
    if (event && event->type == OV_EVENT_KEY_DOWN && event->key == OV_KEY_ESCAPE)
        Confirm();
    return 1;
}

int ScreenArmTroopers::ProcessScreenMessage(Screen *, const char *message, const char *value)
{
    if (!message)
        return 1;
    // A single digit 0 to 4 names a slot's trooper type. For example, "3" with the value sets
    // trooper_types[3].
    if (message[0] >= '0' && message[0] < '0' + ARM_TROOPER_SLOTS && message[1] == '\0') {
        trooper_types[message[0] - '0'].Set(value);
    } else if (strncmp(message, "Trooper_", 8) == 0 && message[8] >= '0' && message[8] < '0' + ARM_TROOPER_SLOTS &&
               message[9] == '\0') {
        upgrades[message[8] - '0'].Set(value);
    } else if (strcmp(message, "update") == 0) {
        RefreshIcons();
    }
    return 1;
}

// ---- PickUpgrade

ScreenPickUpgrade &GetPickUpgradeScreen()
{
    static ScreenPickUpgrade screen;
    return screen;
}

ScreenPickUpgrade::ScreenPickUpgrade() : Screen("PickUpgrade") { SetTitle("Field Upgrade"); }

bool ScreenPickUpgrade::PreLoad()
{
    LoadUI("ui/pick-upgrade.lua");
    catalogue_db = dman().GetDatabase(SHOP_FILE);
    catalogue = catalogue_db ? catalogue_db->GetArray(SHOP_ARRAY) : nullptr;
    return true;
}

void ScreenPickUpgrade::Draw(float)
{
    DrawUI();
}

void ScreenPickUpgrade::Update(float) {}
void ScreenPickUpgrade::Leave() {}

void ScreenPickUpgrade::ShowDescription(const char *id)
{
    // Unlike ChooseUpgrade, only "desc" is shown here, with "%BUNKER_HEALTH%" filled in, and
    // without "desc2".
    DMNode *node = id && catalogue ? catalogue->GetNode(id) : nullptr;
    nString desc = ExpandBunkerHealth(node ? node->GetValue("desc") : nullptr);
    ShowNodeTexts(this, node, Text(desc));
}

namespace {

// The offers' selectors shown for offer k alone (none for -1), and "Take it" active
// exactly while an offer is named.
void ShowPick(Screen *screen, int k)
{
    // At most one selector is visible. k of -1 hides all three and makes "Take it" inactive.
    SetVisible(screen->GetComp("SelectorA"), k == 0);
    SetVisible(screen->GetComp("SelectorB"), k == 1);
    SetVisible(screen->GetComp("SelectorC"), k == 2);
    if (UIComp *take = screen->GetComp("Select"))
        take->active = k >= 0;
}

}  // namespace

void ScreenPickUpgrade::SelectOffer(int k)
{
    // Only offers 0 to 2 exist, and any other k is ignored.
    if (k < 0 || k > 2)
        return;
    // Naming an offer leaves class mode, which lets "Take it" take again.
    shown_class = -1;
    selection.Set(choices[k].Get());
    ShowDescription(Text(selection));
    ShowPick(this, k);
}

// The class's own node of the catalogue names it: its name and what it is, the same for
// every class.
void ScreenPickUpgrade::SelectClass(int c)
{
    if (c < 0 || c >= kTrooperClassCount)
        return;
    shown_class = c;
    // The selection is emptied while a class is named, so nothing can be taken until an offer is
    // selected again.
    selection.Clear();
    ShowDescription(kTrooperClasses[c].feature);
    ShowPick(this, -1);
}

void ScreenPickUpgrade::Enter()
{
    static const char *const kButtons[3] = {"A", "B", "C"};
    // An empty choice, or a node with no icon, passes null, and SetButtonIcon then leaves that
    // button unchanged.
    for (int i = 0; i < 3; i++)
        SetButtonIcon(GetComp(kButtons[i]),
                      catalogue && !choices[i].IsEmpty() ? catalogue->GetNodeValue(Text(choices[i]), "icon") : nullptr);
    // Under "Your trooper classes" only the classes the player has.
    bool open[kTrooperClassCount];
    for (int i = 0; i < kTrooperClassCount; i++)
        open[i] = TrooperClassOpen(kTrooperClasses[i]);
    // The label is shown only when ShowClassButtons reports at least one button shown.
    SetVisible(GetComp("ClassesLabel"), ShowClassButtons(this, "%s_Upgrades", open) > 0);
    // Every entry starts on offer A, with its texts shown and "Take it" active.
    SelectOffer(0);
}

bool ScreenPickUpgrade::ProcessUICompClick(UIComp *comp, int)
{
    // The three offers are picked; a class of the row is named to be read about, and
    // taking waits until an offer is named again.
    static const char *const kOffers[3] = {"A", "B", "C"};
    const char *name = comp ? comp->name : nullptr;
    if (nStringsMatch(name, "Select")) {
        // Taps on "Take it" are ignored while a class is named or while the screen is leaving.
        if (shown_class >= 0 || leaving)
            return true;
        ApplyFreePick(Text(selection), catalogue);
        sman.PopScreen(this, true);
        return true;
    }
    for (int k = 0; k < 3; k++)
        if (nStringsMatch(name, kOffers[k]))
            SelectOffer(k);
    for (int c = 0; c < kTrooperClassCount; c++) {
        char button[32];
        snprintf(button, sizeof button, "%s_Upgrades", kTrooperClasses[c].word);
        // A class button such as "X_Upgrades" for word "X" responds only while that class is open.
        if (nStringsMatch(name, button) && TrooperClassOpen(kTrooperClasses[c]))
            SelectClass(c);
    }
    return true;
}

int ScreenPickUpgrade::ProcessEvent(ov_event_t *)
{
    // No key is handled, so Escape cannot close this screen without a pick.
    return 1;
}

int ScreenPickUpgrade::ProcessScreenMessage(Screen *, const char *message, const char *value)
{
    if (!message)
        return 1;
    // The offers arrive as messages "a", "b" and "c". They must be sent before the screen enters,
    // because Enter reads them for the icons.
    if (strcmp(message, "a") == 0)
        choices[0].Set(value);
    else if (strcmp(message, "b") == 0)
        choices[1].Set(value);
    else if (strcmp(message, "c") == 0)
        choices[2].Set(value);
    else if (strcmp(message, "requirementsMet") == 0)
        return PickRequirementsMet(value) ? 1 : 0;
    return 1;
}

void RegisterEconomyScreens()
{
    // Each getter builds its screen on its first call, so calling all five makes the screens exist
    // before start-up.
    GetShopScreen();
    GetPickReinforcementScreen();
    GetChooseUpgradeScreen();
    GetArmTroopersScreen();
    GetPickUpgradeScreen();
}
