// Damaged and unreadable player's files: a copy kept aside before one is written over,
// and the files held until it can be. The writer (player-writer.h) asks before each write.
#ifndef APP_SERVICES_DAMAGED_FILES_H
#define APP_SERVICES_DAMAGED_FILES_H

#include <string>

#include "app/services/filehelpers.h"

// A player's file that exists but could not be read, or is damaged and could not be
// kept aside: every later write of it (SaveFileReplacing) first keeps a copy of it
// aside, and fails, told to the player, while none can be kept. Any thread.
void HoldUnreadFile(const char *name);
// Before a held file is written over or deleted: true when nothing is held, or its copy
// is kept now (said in the log), or it is gone; otherwise false, the failure told as a
// refused save (the error line, and the player's notice).
bool KeepHeldFileAside(const char *name);
// A new run: nothing is held (ReleaseHeldFiles also forgets the refused saves).
void ForgetHeldFiles();

// What became of the copy of a damaged file (KeepDamagedCopy).
struct DamagedCopy {
    bool kept = false;
    std::string name;    // where the copy is, when kept
    std::string reason;  // why none could be kept, as the system words it, when not
    FileFailure why;     // the same, with what stood in the way of the copy
    bool missing = false;  // the read found nothing at the name: there was nothing to keep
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
    // Held without trying a copy now (the file was found unreadable).
    void Hold() { held_ = true; }

private:
    bool held_ = false;
};

#endif
