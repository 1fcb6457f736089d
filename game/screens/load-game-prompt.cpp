// The load-game prompt (see load-game-prompt.h).
#include "game/screens/load-game-prompt.h"

#include "app/ui/screen-manager.h"
#include "app/ui/ui-comps.h"
#include "game/gamestate.h"

#include <strings.h>

ScreenPopupLoadGame screen_popup_load_game;

ScreenPopupLoadGame::ScreenPopupLoadGame() : Screen("PopupLoadGame") { SetTitle("Battle in progress"); }

bool ScreenPopupLoadGame::PreLoad()
{
    LoadUI("ui/popup-load-game.lua");
    return true;
}

void ScreenPopupLoadGame::Enter()
{
    leaving = false;
    trans_phase = 0.001f;
}

void ScreenPopupLoadGame::Leave() {}

// The fade in and out (3 per second) and the removal at phase 0 are the screen
// manager's, as for every screen.
void ScreenPopupLoadGame::Update(float dt)
{
    Screen::Update(dt);
}

void ScreenPopupLoadGame::Draw(float)
{
    DrawUI();
    ov->OV_SetAlpha(1.0f);
    ov->OV_SetColor(1.0f, 1.0f, 1.0f);
    ov->OV_SetBlend(0);
}

// The question goes and the main menu stays: the prompt comes over the loading screen or
// over the main menu ("Continue"). Over a loading screen whose worker has not reached the
// main menu yet, only the prompt goes: the loading screen hands over by itself once
// everything is ready (removing it now would leave nothing shown).
void ScreenPopupLoadGame::BackToMenu(bool battle_deleted)
{
    Screen *menu = Screen::PeekScreen("MainMenu");
    bool menu_ready = menu && menu->preloaded.load(std::memory_order_acquire);
    // The menu shows "Continue" only while a saved battle exists: it looks again now.
    if (menu_ready && battle_deleted)
        sman.SendScreenMessage(this, menu, "SAVED_BATTLE_DELETED", "");
    if (menu_ready && !sman.IsScreenInStack(menu))
        sman.PushScreen(menu, 0);
    sman.PopScreen(this, true);
    if (menu_ready && sman.IsScreenInStack("Loading"))
        sman.PopScreen("Loading");
}

bool ScreenPopupLoadGame::ProcessUICompClick(UIComp *comp, int)
{
    const char *name = comp && comp->name ? comp->name : "";
    if (strcasecmp(name, "Yes") == 0) {
        // A battle that cannot be resumed now (its screens refused, the player told) is
        // kept for later: the question goes, the menu stays.
        if (!sman.SendScreenMessage(this, Screen::GetScreen("LoaderTransition"), "ENTER_OLD_BATTLE", ""))
            BackToMenu(false);
    } else if (strcasecmp(name, "No") == 0) {
        game.DeleteSaveGameState();
        BackToMenu(true);
    }
    return true;
}

// Escape leaves the question as it came, the saved battle kept.
int ScreenPopupLoadGame::ProcessEvent(ov_event_t *event)
{
    if (event && event->type == OV_EVENT_KEY_DOWN && event->key == OV_KEY_ESCAPE && !leaving) {
        BackToMenu(false);
        return 1;
    }
    return Screen::ProcessEvent(event);
}
