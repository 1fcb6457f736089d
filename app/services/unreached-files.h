// Player's files whose way was found blocked when they were read: not damaged, kept as
// they are, and not written over before a read of them goes through.
#ifndef APP_SERVICES_UNREACHED_FILES_H
#define APP_SERVICES_UNREACHED_FILES_H

#include "app/services/filehelpers.h"

// The way to the file is blocked: something other than a folder stands on its path (a
// link, a pipe, a file), or the system says so (a link, a file where a folder should
// be). What the file holds is not known, so it is no damaged file. A file the system
// refuses to read is the file's own trouble, said as such and held until it can be read
// and kept aside.
bool WayIsBlocked(const char *name, const FileFailure &why);
// Something other than a file stands at the name itself (a folder, a pipe, a link, a
// device, a socket): no file is there, so none is damaged or unreadable. The reader says
// what stands there once, as a warning, and holds nothing aside; the reading goes on as
// for a file that does not read (not WasUnreached). Until a read of it goes through or
// nothing is at the name, no write replaces what stands, nor a file put there since
// (MayWriteUnreached).
bool StandsAtTheName(const char *name, const FileFailure &why);
// A player's file whose read found its way blocked (a link or something other than a
// folder on its path or at its name, a folder that cannot be passed) is no damaged
// file: the reader says it, nothing is kept aside, and it is kept as it is. True for
// such a file until a read of it goes through.
bool WasUnreached(const char *name);
// Before a write of the file: whether it may be written. Not while it is such a file still
// there: its way still blocked (WayBlocked: the save waits in the writer, and is made
// once the way is clear; something other than a file still at the name likewise), or its
// way clear but the file not read since (NotRead, a file put where something else stood
// likewise: what the program holds of it was not read from it, and would replace the
// player's file unseen).
// A file gone meanwhile may be written. *why is the refusal's reason, told by the writer.
enum class UnreachedWrite { May, WayBlocked, NotRead };
UnreachedWrite MayWriteUnreached(const char *name, FileFailure *why);
// What the program holds of the file was read from it earlier in the run (and only grew
// since): it may replace the file once the way is clear, though a later read did not
// reach it.
void KeepsWhatWasRead(const char *name);
// The reader's notes (ReadWholeFile): a read of the file went through, or it is there and
// does not read (said, with why; its way blocked: unreached, otherwise held until it can
// be read and kept aside). *unreadable is set.
void NoteReached(const char *name);
void NoteUnreadable(const char *name, const FileFailure &why, bool *unreadable);
// A name the program takes while the way to it is blocked, nothing read of it (a new
// profile named while something stands in the profiles folder's place): unreached as
// above, quietly, so that a file put at the name before it is written (a folder of the
// player's own put in the way's place) is kept, never written over unseen.
void NoteNotRead(const char *name);
// A new run: no file is unreached (ForgetHeldFiles calls it).
void ForgetUnreachedFiles();

#endif
