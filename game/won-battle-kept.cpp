// The saved battle kept for a win that could not be written (see won-battle-kept.h).
#include "game/won-battle-kept.h"

#include "app/services/dataman.h"
#include "app/services/profiles.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "app/services/filehelpers.h"
#include "game/gamestate.h"
#include "game/savegame-format.h"
#include "orvex.h"

#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <string>

namespace {

// The profile's "current_game" node that holds the digest of the saved battle whose win
// it counts.
const char kWonBattle[] = "won_battle";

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
    // The saved battle on the disk is another one now, or none: no win is bound to it.
    if (prof && prof->GetValue("current_game", kWonBattle, "value"))
        prof->RemoveValue("current_game", kWonBattle);
}

void BindWinToSavedBattle(Profile *holder)
{
    if (holder && !game.saved_battle_digest.empty())
        holder->SetValue("current_game", kWonBattle, "value", game.saved_battle_digest.c_str());
}

// The digest of the saved battle whose win the profile's file on the disk holds; "" when
// the file is not there, does not read whole or holds none. What the game holds of the
// profile in memory is not asked: a win not yet written covers no battle.
static std::string WonBattleWritten(Profile *holder)
{
    const char *file = holder ? holder->GetFileName() : nullptr;
    if (!file || !file[0])
        return "";
    char name[300];
    snprintf(name, sizeof name, "user://profiles/%s", file);
    if (!FileOpens(name))
        return "";
    DMDatabase written;
    if (!written.Load(name) || written.HadParseError() || !written.Damage().empty())
        return "";
    const char *won = written.GetValue("current_game", kWonBattle, "value");
    return won ? won : "";
}

bool RemoveSavedBattleAlreadyWon()
{
    const std::string won = WonBattleWritten(prof);
    if (won.empty())
        return false;
    char name[512];
    ov->OV_GetPathEx(name, sizeof name, 1, "%s", "user/save-15.dat");
    long size = 0;
    char *data = FileMissing(name) ? nullptr : ReadWholeFile(name, &size);
    const bool same = data && SavedBattleDigest(data, (size_t)size) == won;
    free(data);
    if (!same)
        return false;
    nString player = prof->GetName();
    ov->OV_Printf("The saved battle is one whose win the profile '%s' holds already: it is removed.\n",
                  player.Get() ? player.Get() : "");
    return game.DeleteSaveGameState() != 0;
}

bool SavedBattleKeptForWin()
{
    return g_win_holder != nullptr;
}
