// File helpers of the application services: reading a whole engine file, writing a
// player file so that a crash or a full disk never leaves it half written, and keeping
// a copy of a damaged player file before it is overwritten.
//
// Every name is an engine file name (res://, user:// or along the search paths for
// reading). Thread-safe as far as the engine's file calls are.
#ifndef APP_SERVICES_FILEHELPERS_H
#define APP_SERVICES_FILEHELPERS_H

#include <stddef.h>

#include <string>

// The whole file as a malloc'd, zero-terminated block (release with free) and its
// length in *size. Null when the file does not open, cannot be read whole, or is
// larger than a 32-bit signed position can address (then *too_large is set when given).
char *ReadWholeFile(const char *name, long *size, bool *too_large = nullptr);

// True when the file opens for reading (on any search path).
bool FileOpens(const char *name);
// True when nothing is at the name: it does not open because it does not exist, as the
// engine's "LastFileError" "Kind" answers it. A folder or a file that cannot be read in
// its place is not missing (a new file could not take the name).
bool FileMissing(const char *name);

// Writes size bytes as the new content of the file: the bytes go to the sibling named
// with ".tmp" appended (a leftover sibling is overwritten), every write, the flush and
// the close are checked, then the engine's "ReplaceFile" command puts the sibling in
// place. False with the old file untouched and the sibling deleted on any failure,
// after the popup "Unable to open file '%s' for writing.\n" (the sibling did not open)
// or "Unable to write file '%s'.\n" (anything later), and the report of
// ReportFailedSave with the reason (with players_data false, for files that are not
// the player's progress, only its error line).
bool SaveFileReplacing(const char *name, const void *data, size_t size, bool players_data = true);

// Why the calling thread's last file operation failed, as the engine's "LastFileError"
// words it ("No space left on device"); "unknown error" when the engine does not say.
std::string LastFileErrorText();

// Reports a failed write (or delete) of a file: the error line "Unable to save '%s':
// %s\n" (name, reason) in every mode, counted in the log's summary; and when the file is
// the player's (a "user://" name) the notice for the player "Your progress could not be
// saved: <reason>", kept until the screens show it, once per run. Any thread.
void ReportFailedSave(const char *name, const char *reason);
// The error line alone, for a file that is not the player's progress.
void ReportFailedWrite(const char *name, const char *reason);

// Hands over the player's notice of a failed save, once per run: true with the text
// when one waits (the screens show it), false otherwise.
bool TakeFailedSaveNotice(std::string *text);

// A new run (the service manager's start): no notice waits and the next failed save of
// a player file raises one again.
void ResetFailedSaveNotice();

// Creates the folder that holds the file (e.g. "user://user" for "user://user/x.dat"),
// which need not exist on a fresh device; nothing for a name without a folder.
void CreateFolderOf(const char *name);

// What became of the copy of a damaged file (KeepDamagedCopy).
struct DamagedCopy {
    bool kept = false;
    std::string name;    // where the copy is, when kept
    std::string reason;  // why none could be kept, as the system words it, when not
};

// Copies a damaged file aside as "<name>.bad" (or ".bad2", ".bad3", ... the first name
// that does not exist yet), unless one of the copies there already holds the same bytes
// (a start killed after it kept the copy and before it replaced the file): that copy is
// then the one, and no second is made. Says nothing itself: the caller's one error line
// tells where the copy is or why none could be kept (the file does not read, or the
// copy could not be written whole).
DamagedCopy KeepDamagedCopy(const char *name);

// The one rule of a damaged player file: it is written over only once a copy of it is
// kept aside. Called before such a write: true when it may go ahead, because the file
// is gone (nothing needs keeping: *kept_as empty) or its copy is kept now (*kept_as names
// it); otherwise the save fails and is told as every failed save of the player's data is
// (ReportFailedSave: the error line, and the player's notice with why no copy could be
// kept), and false. kept_as may be null.
bool KeepAsideBeforeWriting(const char *name, std::string *kept_as);

// A damaged player file whose copy could not be kept aside when it was read is held:
// every later write of it first tries again to keep the copy (the disk may have room
// now, the way may be clear) and goes ahead once it is kept; until then each write fails
// and is told to the player (KeepAsideBeforeWriting). Guarded by its owner's lock.
class DamagedFileHold {
public:
    // Keeps a copy of the damaged file aside (KeepDamagedCopy, which says nothing: the
    // caller says where it is or why none could be kept); held when none could be kept.
    DamagedCopy KeepAside(const char *name);
    // Before each write of the file: true when nothing is held, or the copy is kept now
    // (said in the log) or the file is gone; false while it still cannot be kept.
    bool MayWrite(const char *name);
    // The file read sound, or is started afresh: nothing to keep.
    void Release() { held_ = false; }

private:
    bool held_ = false;
};

#endif
