// Program files a loader refused when the game asked for them (a picture, a font or a
// sound that opened but did not decode): kept for the application to tell the player,
// as a damaged install is told, each file once a run.
#ifndef OV_REFUSED_FILES_H
#define OV_REFUSED_FILES_H

#include <string>

// Keeps "its <what>, <name>, cannot be read: <why>" for the player (any thread). A file
// of the player's folder ("user://") or downloaded is not the install's and is not kept.
void OVI_TellRefusedFile(const char *what, const char *name, const char *why);
// The oldest kept text, taken from the list; "" when none waits.
std::string OVI_TakeRefusedFile();

#endif
