// The reinforcement choice (see pick-reinforcement.h).
#include "game/screens/pick-reinforcement.h"

#include "app/services/profiles.h"
#include "app/ui/screen-manager.h"
#include "app/ui/ui-comps.h"
#include "game/entities/stock.h"
#include "game/gamestate.h"
#include "game/scape.h"
#include "game/screens/class-buttons.h"
#include "game/trooper-classes.h"

#include <string.h>

namespace {

const double kTapGate = 0.3;  // seconds after the fade-in before taps count

}  // namespace

ScreenPickReinforcement &GetPickReinforcementScreen()
{
    static ScreenPickReinforcement screen;
    return screen;
}

ScreenPickReinforcement::ScreenPickReinforcement() : Screen("PickReinforcement") { SetTitle("Reinforcements"); }

bool ScreenPickReinforcement::PreLoad()
{
    LoadUI("ui/pick-reinforcement.lua");
    return true;
}

void ScreenPickReinforcement::Draw(float)
{
    DrawUI();
}

void ScreenPickReinforcement::Update(float dt)
{
    if (trans_phase >= 1.0f)
        timer += dt;
}

void ScreenPickReinforcement::Enter()
{
    timer = 0.0;
    sman.ResetNextFrameTimeDelta();
    bool shown[kTrooperClassCount];
    bool any = false;
    for (int i = 0; i < kTrooperClassCount; i++) {
        shown[i] = TrooperClassOpen(kTrooperClasses[i]);
        any = any || shown[i];
    }
    // Without any class unlocked the minigun trooper is offered, so there is a way out.
    if (!any)
        shown[0] = true;
    ShowClassButtons(this, "%s", shown);
    sman.SetText(GetComp("Level"), "For Wave %d", game.wave_number);
}

void ScreenPickReinforcement::Leave()
{
    sman.ResetNextFrameTimeDelta();
}

bool ScreenPickReinforcement::ProcessUICompClick(UIComp *comp, int)
{
    if (leaving || timer < kTapGate || !comp || !comp->name)
        return true;
    const TrooperClass *chosen = nullptr;
    for (const TrooperClass &c : kTrooperClasses)
        if (strcmp(comp->name, c.word) == 0)
            chosen = &c;
    return Pick(chosen);
}

bool ScreenPickReinforcement::Pick(const void *choice)
{
    const TrooperClass *chosen = static_cast<const TrooperClass *>(choice);
    if (!chosen)
        return true;
    sman.PopScreen(this, true);
    Send(chosen);
    return true;
}

bool ScreenPickReinforcement::Send(const void *choice)
{
    const TrooperClass *chosen = static_cast<const TrooperClass *>(choice);
    if (game.living_troopers >= game.squad_size) {
        // The squad is full: the pick is kept until a trooper falls.
        game.troopers_to_pick++;
        return false;
    }
    Scape *world = GetScape();
    EntityType *type = world && world->stock ? world->stock->GetEntityType(chosen->type) : nullptr;
    return game.SpawnReinforcementTrooper(type, -1) != nullptr;
}

void ScreenPickReinforcement::PassedBy()
{
    // The picks kept for the squad's room are settled with it: the choice would be refused
    // for each in turn, a notice each time.
    for (bool sent = Send(&kTrooperClasses[0]); sent && game.troopers_to_pick > 0 &&
                                                game.living_troopers < game.squad_size;) {
        game.troopers_to_pick--;
        sent = Send(&kTrooperClasses[0]);
    }
}

void ScreenPickReinforcement::TakenAway()
{
    // The pick is the player's whatever the screen's gate or fade: it closes as Escape closes it.
    Pick(&kTrooperClasses[0]);
}

int ScreenPickReinforcement::ProcessEvent(ov_event_t *event)
{
    // Escape picks the minigun trooper, whether its button shows or not (the game's default).
    if (event && event->type == OV_EVENT_KEY_DOWN && event->key == OV_KEY_ESCAPE && !leaving && timer >= kTapGate)
        Pick(&kTrooperClasses[0]);
    return 1;
}
