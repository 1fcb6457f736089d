// The program's data files whose damage would hide or lose the player's progress (the
// campaign and the shop): read once before any of the player's files, and when one is
// there but does not read whole the start ends, saying which file and why. (A file that
// is not there at all is the developer's "not found"; test set-ups run without them.)
#ifndef APP_SERVICES_DATA_AT_STAKE_H
#define APP_SERVICES_DATA_AT_STAKE_H

// True when every such file reads whole or is not there. Otherwise the first that does not is handed
// to the engine's "CannotStart" (the start ends there) and the answer is false.
bool ProgramDataAtStakeWhole();

#endif
