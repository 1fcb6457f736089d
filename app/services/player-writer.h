// The one writer of the player's files and what waits on it. Every write and deletion of
// a player's file passes through here (SaveFileReplacing, DeletePlayerFile). One that is
// refused (a full disk, a link or a folder that cannot be searched on the way, a
// read-only folder, a folder that cannot be made) keeps one record for the file: what
// the program last meant the file to be (a content, or gone), with the notice that told
// its refusal. Every later act on the file or its folder takes the record's place: a
// save, a deletion (whether or not the file is on the disk), the folder removed since.
// The record is tried again on later frames on a back-off (sooner when another write goes
// through: the folder may be clear), every folder on its way made, and once more at the
// end of the run. Its tries say nothing new; once made it is said, and the player's
// notice of its refusal is taken back (unread) or followed by one that says it is saved.
//
// This unit calls the file helpers (filehelpers.h) for the steps of a write and for the
// words of a refusal; they never call back.
#ifndef APP_SERVICES_PLAYER_WRITER_H
#define APP_SERVICES_PLAYER_WRITER_H

#include <stddef.h>

#include <string>

// The one writer of the application's files: writes size bytes as the new content of
// the file through the engine's crash-safe writer (OV_EXT_WRITE_FILE_REPLACING: a fresh
// ".tmp" sibling that never follows a link, checked writes, flushed, synced, renamed
// over, the folder synced), every folder on its way made first. A file held as damaged
// or unreadable is first kept aside (HoldUnreadFile). False with the old file untouched
// and no sibling left on any failure, after the popup "Unable to open file '%s' for
// writing.\n" (the sibling could not be made) or "Unable to write file '%s'.\n" (anything
// later), and the report of ReportFailedSave with the reason (with players_data false,
// for files that are not the player's progress, only its line). A refused write of a
// player's file waits with its content and is made once its cause clears; its refusal
// is said as a warning (nothing is lost while it waits). One refused until the file has
// been read (MayWriteUnreached) does not wait. A write that goes through takes the place
// of what waited of the file.
bool SaveFileReplacing(const char *name, const void *data, size_t size, bool players_data = true);
// The one deletion of a player's file (OV_DeleteFile): what waited of the file goes with
// it, whether or not the file was on the disk; a refused deletion, with the file still
// there, waits and is made once its cause clears, as a refused save is. The caller tells
// a refusal (TellRefusedDeletion).
bool DeletePlayerFile(const char *name);

// Each frame, main thread: the refused saves that are due on their back-off are tried
// again, quietly (their refusal was said: neither the engine nor the application says
// a refused try); one made is said and its notice taken back. Skips the frame while
// another thread writes a player's file.
void RetryRefusedSaves();
// At the end of the run: every refused save is tried once more; one still refused is
// said at error level as not saved, and the engine is asked to tell the player before
// the program ends (on standard error, and in a message box on a display). Gives how
// many were not made.
size_t FinishRefusedSaves();
// How many refused saves wait now.
size_t RefusedSavesWaiting();
// How many saves the end of the run found still refused (FinishRefusedSaves): the
// player's progress that this run could not save. 0 before the end, and in a new run.
size_t SavesStillRefusedAtTheEnd();
// A new run: nothing waits, nothing is held (the file helpers' ForgetHeldFiles).
void ReleaseHeldFiles();
// A new run: nothing waits (what is held stays).
void ForgetRefusedSaves();

#endif
