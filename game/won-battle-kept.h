// The saved battle kept for a win that could not be written: when the profile holding a
// battle's win cannot be saved, the saved battle stays, the only record of that battle on
// the disk; once that profile is written (by whatever save comes next), the battle is over
// for good and goes, so that "Continue" no longer offers a battle already won. A saved
// battle written or deleted since is another battle's, or none: nothing is kept for the
// win then. Main thread.
#ifndef GAME_WON_BATTLE_KEPT_H
#define GAME_WON_BATTLE_KEPT_H

class Profile;

// The saved battle is kept for the win the profile holds, not yet written.
void KeepSavedBattleForWin(Profile *holder);
// The saved battle was written or deleted: it is kept for no win.
void ForgetSavedBattleForWin();
// True while the saved battle is kept for a win not yet written.
bool SavedBattleKeptForWin();

// Binds the battle's win to its saved battle on the disk: the profile that holds the win
// keeps the saved battle's digest (its "current_game" node "won_battle"), written with the
// win; nothing is bound while this battle has no saved game on the disk.
void BindWinToSavedBattle(Profile *holder);
// At the main menu's entry: a saved battle on the disk whose win the active profile's file
// on the disk holds (its digest is the written profile's "won_battle") is over: it is
// removed, said in the log, so that "Continue" offers no battle whose win is counted. A
// win held only in memory (its write refused) covers nothing: the battle stays, the only
// record of it on the disk. True when removed.
bool RemoveSavedBattleAlreadyWon();

#endif
