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
#include <vector>

#include "app/services/player-writer.h"

struct ov_file_t;

// What stands at a file's name, as the engine's "FileKind" finds it without opening it
// and without following a link.
enum class FileKind { Unknown, Missing, File, Folder, Pipe, Device, Socket, Link };
FileKind KindOfFile(const char *name);
// The kind in words for the player: "a folder", "a named pipe", "a device", "a socket",
// "a link"; "a file", "nothing", "something" for the others.
const char *KindWords(FileKind kind);

// Why a file could not be read, written or deleted, as the program tells it: the system's
// error, and when something that is not a file stands in the way, what it is and where
// (the file itself, or the sibling its write goes through: "user://profiles/index.xml.tmp").
struct FileFailure {
    int error = 0;             // the system's error number; 0 when it is not one
    std::string text;          // the reason in words when it is not the system's error
    std::string in_the_way;    // the name of what stands in the way; empty when nothing does
    FileKind what = FileKind::Unknown;  // what stands there, when something does
    // The folder in_the_way is on the way to the file and refused to be searched (for
    // error): the file cannot be reached, which says nothing of the file itself.
    bool unsearchable = false;

    // The reason as the system words it ("Is a directory"), or the text; "unknown error".
    // When the kind is the whole reason (below), the kind: "it is a named pipe, not a file".
    std::string Reason() const;
    // True for the opener's refusal of what it does not open (a pipe, a device, a socket,
    // a link in the player's folder): the number it records for it ("Invalid argument",
    // "Too many levels of symbolic links") says nothing true, so its words are not told.
    bool KindIsTheReason() const;
};
// A failure told in words alone (no system error, nothing known in the way).
FileFailure FailureInWords(const std::string &text);
// The calling thread's last failed file operation on the file (the engine's
// "LastFileError" number), and what stands in its way: a folder, a pipe, a device, a
// socket or a link at the write's ".tmp" sibling (asked first when sibling is true) or at
// the file itself. Nothing is named in the way for a full disk or a refused permission.
FileFailure LastFileFailure(const char *name, bool sibling = true);
// The failure in a clause for the log: "'user://profiles/index.xml.tmp' is a folder in the
// way: Is a directory", or the reason alone when nothing is named in the way.
std::string FailureWords(const char *name, const FileFailure &why);

// The one way the application reads a file. Null when the file does not open or cannot
// be read whole (its length in *size otherwise, the block malloc'd and zero-terminated:
// release with free). A file that is missing (nothing at the name) is no fault; one that
// is there but cannot be read (no permission, an error of the disk, a folder in its
// place, larger than a 32-bit signed position can address) is: *unreadable is set, and
// when it is a player's file ("user://") it is said at error level with its reason. One
// whose way is blocked is not damaged (WasUnreached): kept as it is, never written over
// before a read of it goes through; any other is held as a damaged file is
// (HoldUnreadFile): never written over before it has been read and kept aside.
char *ReadWholeFile(const char *name, long *size, bool *unreadable = nullptr);
// The same, with why it did not read in *why when it is there but does not read (*why
// is left empty, error 0, when the file is missing).
char *ReadWholeFile(const char *name, long *size, bool *unreadable, FileFailure *why);
// Opens a file for reading by the same rule (null when missing or unreadable; then the
// same as ReadWholeFile), for a reader that measures before it reads.
ov_file_t *OpenFileForReading(const char *name, bool *unreadable = nullptr);

// True when the file opens for reading (on any search path).
bool FileOpens(const char *name);
// What stands at a static name, asked of the file system without opening it (the
// engine's "FileKind": "nothing", "a file", "a folder", "a named pipe", "a device", "a
// socket", "a link"; in the player's folder a link is never followed); "" when it
// cannot be asked.
std::string FileKindAt(const char *name);
// Which file a read of the name finds and as what it stands there, as one text that
// changes when the file is replaced, written, cut or put back (the engine's
// "FileIdentity": its name, size, inode and times; "nothing" when no file is found);
// "" when it cannot be asked. Nothing is read.
std::string FileIdentity(const char *name);
// True when nothing is at the name (FileKindAt: "nothing"); nothing is opened to learn
// it. A folder or anything else in its place is not missing (a new file could not take
// the name).
bool FileMissing(const char *name);

// The one writer of the player's files and its deletion (SaveFileReplacing,
// DeletePlayerFile) are the writer's unit above these helpers: player-writer.h, included
// here for the callers that write.

// Where a write through the engine's crash-safe writer failed: making the sibling, or
// anything later.
enum class WriteFailure { None, Open, Write };
// The engine's crash-safe writer alone (OV_EXT_WRITE_FILE_REPLACING: a fresh ".tmp"
// sibling that never follows a link, checked writes, flushed, synced, renamed over, the
// folder synced); the reason of a failure as the engine says it, in *why. Says nothing
// itself but the engine's own lines.
WriteFailure WriteThroughSibling(const char *name, const void *data, size_t size, FileFailure *why);

// A player's file that exists but could not be read, or is damaged and could not be
// kept aside: every later write of it (SaveFileReplacing) first keeps a copy of it
// aside, and fails, told to the player, while none can be kept. Any thread.
void HoldUnreadFile(const char *name);
// Before a held file is written over or deleted: true when nothing is held, or its copy
// is kept now (said in the log), or it is gone; otherwise false, the failure told as a
// refused save (the error line, and the player's notice).
bool KeepHeldFileAside(const char *name);
// The way to the file is blocked: something other than a folder stands on its path (a
// link, a pipe, a file), or the system says so (a link, a file where a folder should
// be). What the file holds is not known, so it is no damaged file. Something other than
// a file at the name itself, or a file the system refuses to read, is the file's own
// trouble, said as such and held until it can be read and kept aside.
bool WayIsBlocked(const char *name, const FileFailure &why);
// A player's file whose read found its way blocked (a link or something other than a
// folder on its path or at its name, a folder that cannot be passed) is no damaged
// file: the reader says it, nothing is kept aside, and it is kept as it is. True for
// such a file until a read of it goes through.
bool WasUnreached(const char *name);
// Before a write of the file: true unless it is such a file still there (then the save
// is refused and told, ReportFailedSave: what the program holds of it was not read
// from it, and would replace the player's file unseen). A file gone meanwhile may be
// written.
bool MayWriteUnreached(const char *name);
// What the program holds of the file was read from it earlier in the run (and only grew
// since): it may replace the file once the way is clear, though a later read did not
// reach it.
void KeepsWhatWasRead(const char *name);
// A new run: nothing is held (ReleaseHeldFiles also forgets the refused saves).
void ForgetHeldFiles();

// A player's file: the one registry of every path the program keeps in the player's
// folder. What a write cut short left beside a registered file (the ".tmp" sibling, and
// the ".bad.tmp" one of its kept copy) is cleared at each start (RemoveUnfinishedWrites),
// and the engine logs at error level any "user://" path it opens, writes or deletes
// that the registry does not hold (InstallPlayerPathCheck). Made as a static object by
// the file's owner (the engine's run logs are registered by the service manager).
class PlayerFile {
public:
    // The name in the player's folder ("user/save-15.dat", or whole: "user://x.xml"); or
    // a "%d" (or "%04d") pattern of such names numbered from first to last
    // ("profiles/%d.xml", 1, 64); or a "*" pattern of names within one folder
    // ("logs/playlog-*.csv": any name without '/' in the place of the '*'), or a "**"
    // pattern of any names below a folder ("dev-edits/**": the developer tools' tree).
    explicit PlayerFile(const char *in_players_folder, int first = 0, int last = -1);
};
// True when the static name is a registered player file, its ".tmp" sibling, a kept
// copy of it ("<name>.bad", ".bad2" .. ".bad999") or a copy's sibling.
bool IsRegisteredPlayerPath(const char *name);
// Every registered name ("user://profiles/1.xml" ...), numbered runs written out; the
// "*" patterns go to *patterns when given ("user://logs/playlog-*.csv").
std::vector<std::string> RegisteredPlayerPaths(std::vector<std::string> *patterns = nullptr);
// Hands the registry to the engine (OV_EXT_SET_PLAYER_PATH_CHECK): from then on a
// "user://" path it opens, writes or deletes that is not registered is logged at error
// level. The service manager's start calls it.
void InstallPlayerPathCheck();
// Removes the leftovers of writes cut short beside every registered player's file whose
// name starts with under ("user://profiles/"; null: all), each said in the log with its
// kind when it is not a file. Nothing is opened: a leftover is asked what it is and
// removed (a link, never what it leads to; a pipe; an empty folder); a folder with
// contents stays, said. Each folder registered files lie in is listed once and only the
// names found there are asked about. Only at a start, before anything is written.
void RemoveUnfinishedWrites(const char *under = nullptr);

// Why the calling thread's last file operation failed, as the engine's "LastFileError"
// words it ("No space left on device"); "unknown error" when the engine does not say.
std::string LastFileErrorText();


// What of a save failed, for the player's notice.
enum class FailedStep {
    Write,      // the file could not be written
    KeepAside,  // the damaged or unreadable file it would replace could not be kept aside
    Delete,     // the file could not be deleted
    Folder,     // the folder that holds the file cannot be made: nothing in it can be saved
    Read,       // the file cannot be reached to be read: what it holds is not shown, nor saved over
};

// Reports a failed write (or delete) of a file: the line "Unable to save '%s': %s\n"
// (name, reason) in every mode, at error level (a warning while the writer keeps the save
// waiting, nothing while it tries one again: SayRefusals); and when the file is
// the player's (a "user://" name) the notice for the player (SaveNoticeText), kept until
// the screens show it, once per run. Any thread.
void ReportFailedSave(const char *name, const FileFailure &why, FailedStep step = FailedStep::Write);
// The player's notice of a failed save of the file: that the progress could not be
// saved, which file (where it is in the player's folder), what failed and why, what
// stands in the way and where when something does, and what helps with that reason
// (remove what is in the way, free space, allow reading and writing), in sentences.
std::string SaveNoticeText(const char *name, const FileFailure &why, FailedStep step);
// After a failed deletion of a player's file (OV_DeleteFile gave 0): when the file is
// still there (not gone already), the failure is told as a refused save
// (ReportFailedSave, FailedStep::Delete) with what stands in the way.
void TellRefusedDeletion(const char *name);
// The player's notice alone (SaveNoticeText, once per run), for a save that cannot be
// made and was not tried: the error line is the caller's.
void RaiseFailedSaveNotice(const char *name, const FileFailure &why, FailedStep step);
// The error line alone, for a file that is not the player's progress.
void ReportFailedWrite(const char *name, const char *reason);

// A notice for the player of something the game could not do (a mission whose level
// file cannot be read), shown by the screens as the notice of a failed save is; one
// already waiting is kept. Any thread.
void RaisePlayerNotice(const std::string &text);

// How this thread says a refusal of a save (the application's error line, and the
// engine's lines of the file's steps, "FileFailureLines"): as errors; as warnings (the
// save waits, nothing is lost yet); or not at all (a refused save tried again: its
// refusal was said). Set by the writer around its steps, back to AsErrors after.
enum class RefusalLines { AsErrors, AsWarnings, None };
void SayRefusals(RefusalLines lines);
RefusalLines RefusalLinesNow();
// The thread's last refusal of a save (ReportFailedSave, NoteRefusal): why and what step.
FileFailure LastRefusal(FailedStep *step = nullptr);
void NoteRefusal(const FileFailure &why, FailedStep step);
// The player's notice, and the log's clause, of the thread's last refusal of the file.
std::string LastRefusalNotice(const char *name);
std::string LastRefusalWords(const char *name);
// A refused save of the file is made after all: its notice, unread, is taken back, or
// gives way to the one of a save still refused (next_name, next_text); the player who
// read it reads that it is saved (deleted: the change was a deletion).
void TellSaveMadeAfterAll(const char *name, const char *next_name, const std::string &next_text, bool deleted);
// A refused save of the file gave way to a later change of the file or its folder: its
// notice, unread, is taken back as above; one read is not followed.
void TellRefusedSaveSuperseded(const char *name, const char *next_name, const std::string &next_text);

// Hands over the player's notice of a failed save, once per run (again once every refused
// save was made after all): true with the text when one waits (the screens show it),
// false otherwise. A refused save made after all takes its notice back while it waits
// unread, and once read follows it with "Your progress is saved now: ..." (player-writer.h).
bool TakeFailedSaveNotice(std::string *text);

// A new run (the service manager's start): no notice waits and the next failed save of
// a player file raises one again.
void ResetFailedSaveNotice();

// The folder that holds the file ("user://user" for "user://user/x.dat"); "" for a name
// without a folder of its own.
std::string FolderOfName(const char *name);
// Creates the folder that holds the file (e.g. "user://user" for "user://user/x.dat"),
// which need not exist on a fresh device; nothing for a name without a folder.
void CreateFolderOf(const char *name);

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
