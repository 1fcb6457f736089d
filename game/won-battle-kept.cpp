// The saved battle kept for a win that could not be written (see won-battle-kept.h).
#include "game/won-battle-kept.h"

#include "app/services/profiles.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "game/gamestate.h"
#include "orvex.h"

#include <atomic>

namespace {

// The profile that holds the kept battle's win, or null. Compared, never followed: the
// profile may be gone (its action went with it).
Profile *g_win_holder = nullptr;

// The holder is written: the saved battle goes, through the one way a saved battle is
// deleted (which says a deletion that fails, and then keeps it for the next write).
void DropSavedBattleOfWrittenWin(Profile *written)
{
    if (!written || written != g_win_holder)
        return;
    ov->OV_Printf("The win is saved now: the saved battle kept for it goes.\n");
    if (!game.DeleteSaveGameState()) {
        KeepSavedBattleForWin(written);
        return;
    }
    // The menu shows "Continue" only while a saved battle exists: it looks again now.
    Screen *menu = Screen::PeekScreen("MainMenu");
    if (menu && menu->preloaded.load(std::memory_order_acquire))
        sman.SendScreenMessage(nullptr, menu, "SAVED_BATTLE_DELETED", "");
}

}  // namespace

void KeepSavedBattleForWin(Profile *holder)
{
    g_win_holder = holder;
    if (holder)
        holder->AfterNextWrite(DropSavedBattleOfWrittenWin);
}

void ForgetSavedBattleForWin()
{
    g_win_holder = nullptr;
}

bool SavedBattleKeptForWin()
{
    return g_win_holder != nullptr;
}
