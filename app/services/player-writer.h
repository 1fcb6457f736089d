// The one writer of the player's files and what waits on it. Every write and deletion of
// a player's file passes through here (SaveFileReplacing, DeletePlayerFile). One that is
// refused (a full disk, a link or a folder that cannot be searched on the way, a
// read-only folder, a folder that cannot be made) keeps one record for the file: what
// the program last meant the file to be (a content, or gone), with the notice that told
// its refusal. Only a later act of the player takes the record's place: a save or a
// deletion of that file (whether or not it is on the disk), or the removal of its folder
// where a folder stood (something else in the folder's place taken away is the way
// cleared, and the save is made). Settling one file's record leaves every other's, but
// for a save that waits behind it (WritesAfter): made after it, or given way with it.
// The record is tried again on later frames on a back-off (sooner when another write goes
// through: the folder may be clear), every folder on its way made, and once more at the
// end of the run. A refusal is said once per file while it waits; once made it is said,
// its notice taken back while unread, and a player who read a refusal is told that the
// progress is saved once nothing waits.
//
// This unit calls the file helpers (filehelpers.h) for the steps of a write and for the
// words of a refusal; they never call back.
#ifndef APP_SERVICES_PLAYER_WRITER_H
#define APP_SERVICES_PLAYER_WRITER_H

#include <stddef.h>

#include <string>
#include <vector>

#include "app/services/filehelpers.h"

// The one writer of the application's files: writes size bytes as the new content of
// the file through the engine's crash-safe writer (OV_EXT_WRITE_FILE_REPLACING: a new
// sibling under a fresh name that never follows a link, checked writes, flushed, synced, renamed
// over, the folder synced), every folder on its way made first. A file held as damaged
// or unreadable is first kept aside (HoldUnreadFile). False with the old file untouched
// and no sibling left on any failure, after the popup "Unable to open file '%s' for
// writing.\n" (the sibling could not be made) or "Unable to write file '%s'.\n" (anything
// later), and the report of ReportFailedSave with the reason (with players_data false,
// for files that are not the player's progress, only its line). A refused write of a
// player's file waits with its content and is made once its cause clears; its refusal
// is said as a warning (nothing is lost while it waits); one refused as its file could not
// be reached when it was read (MayWriteUnreached) waits alike. A write that goes through
// takes the place of what waited of the file.
bool SaveFileReplacing(const char *name, const void *data, size_t size, bool players_data = true);
// The one deletion of a player's file (OV_DeleteFile): what waited of the file goes with
// it, whether or not the file was on the disk; a refused deletion, with the file still
// there, waits and is made once its cause clears, as a refused save is, said once as a
// warning ("Unable to delete ..."). Nothing of the file on the disk (nothing at its name,
// or no folder where its folder belongs) is a deletion done: the engine is not asked.
// Neither is it when something that is no file of the game's stands at the name
// (NoFileOfTheGameAt): that is left as it is and said once a run as a warning, never as
// a refusal. False unless a file was deleted.
bool DeletePlayerFile(const char *name);
// True when no file of the game's stands at the name to delete: nothing (FileMissing), or
// a thing in its place that holds none (a folder, a named pipe, a device, a socket, a link
// of any kind, whatever it leads to). A regular file there, or an answer the file system
// does not give (a folder on the way that cannot be searched, a link in place of a
// folder), is not this.
bool NoFileOfTheGameAt(const char *name);

// While one lives on this thread, a save of a player's file is made only after every
// waiting change of the named files (an index after the profiles it lists): while one of
// those waits, the save is not tried but waits behind it, and is made after it in the same
// retry; when what it waits behind gives way to a later act instead, it gives way too.
class WritesAfter {
public:
    explicit WritesAfter(std::vector<std::string> names);
    ~WritesAfter();
    WritesAfter(const WritesAfter &) = delete;
    WritesAfter &operator=(const WritesAfter &) = delete;

private:
    std::vector<std::string> previous_;
};

// The change that waits for the file `from` is the program's change of `to` now (the name
// its owner took instead, as a file the game has not read stands at `from`, kept): the
// record moves, due at the next frame, with its notice and what waits behind it; the
// file at `from` is not touched. Nothing when no change of `from` waits.
void MoveWaitingSave(const char *from, const char *to);

// The one maker of a folder of the player's files ("user://profiles"), for a service
// that needs it before anything is written in it (the writer makes the folders on a
// save's way itself). True when it stands as a folder or was made. A refusal is said
// once as a warning, the engine's line of it included, until the folder is made; the
// save that then needs it is refused and waits as any other, so nothing is lost yet and
// no error is said. Its step and reason are the thread's last refusal (LastRefusal).
bool MakePlayerFolder(const char *folder);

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
// A change of the file waits (refused, or behind another).
bool ChangeWaits(const char *name);
// How many saves the end of the run found still refused (FinishRefusedSaves): the
// player's progress that this run could not save. 0 before the end, and in a new run.
size_t SavesStillRefusedAtTheEnd();
// A new run: nothing waits, nothing is held (the file helpers' ForgetHeldFiles).
void ReleaseHeldFiles();
// A new run: nothing waits (what is held stays).
void ForgetRefusedSaves();

// What of a save failed, for the player's notice.
enum class FailedStep {
    Write,      // the file could not be written
    KeepAside,  // the damaged or unreadable file it would replace could not be kept aside
    Delete,     // the file could not be deleted
    Folder,     // the folder that holds the file cannot be made: nothing in it can be saved
    Read,       // the file cannot be reached to be read: what it holds is not shown, nor saved over
};

// Reports a failed write (or delete) of a file: the line "Unable to save '%s': %s\n"
// ("Unable to delete" for FailedStep::Delete)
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
// The refusal in the log's clause, keeping its step: "its folder 'user://user' cannot be
// made (Permission denied)", "the damaged file it would replace could not be kept aside
// (...)", or the reason alone for a write or a deletion.
std::string RefusalClause(const char *name, const FileFailure &why, FailedStep step);
// The refusal in the player's words, without the notice's opening and its help:
// "\"user/stats-v111.dat\" in the game's save folder cannot be saved, as its folder
// \"user\" cannot be made (Permission denied)".
std::string RefusalSentence(const char *name, const FileFailure &why, FailedStep step);
// After a failed deletion of a file (OV_DeleteFile gave 0): when a file of the game's is
// still there (not gone already, nor something else in its place: NoFileOfTheGameAt) and
// no deletion of it waits (the writer said that one), the failure
// is told as a refused save (ReportFailedSave, FailedStep::Delete) with what stands in
// the way.
void TellRefusedDeletion(const char *name);
// The player's notice alone (SaveNoticeText, once per run), for a save that cannot be
// made and was not tried: the error line is the caller's.
void RaiseFailedSaveNotice(const char *name, const FileFailure &why, FailedStep step);
// The error line alone, for a file that is not the player's progress ("Unable to delete"
// for a deletion).
void ReportFailedWrite(const char *name, const char *reason, bool deletion = false);

// The waiting notice about the file `from` (unread, or read and owed its healing) is
// about `to` now: the change it told of is meant for `to` (MoveWaitingSave).
void NoticeFollowsSave(const char *from, const char *to);
// Adds a sentence for the player to the notice that waits (the first the player will
// read), or raises it as a notice of its own when none waits; it stays when that notice
// is taken back unread. Any thread.
void AddToPlayerNotice(const std::string &text);

// A notice for the player of something the game could not do (a mission whose level
// file cannot be read), shown by the screens as the notice of a failed save is; one
// already waiting is kept, and this one follows it, told on its own once that one is
// read (the same words waiting are not raised twice). A refused save's notice raised
// while it waits unread takes nothing's place: it is told after it. Any thread.
void RaisePlayerNotice(const std::string &text);
// Takes back a notice RaisePlayerNotice raised that is no longer true, while it waits
// unread (another notice waiting stays). Any thread.
void WithdrawPlayerNotice(const std::string &text);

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
// The refused saves that still wait, each with the notice of its refusal, in order.
struct WaitingNotice {
    std::string name;
    std::string text;
};
using WaitingNotices = std::vector<WaitingNotice>;
// A refused save of the file is made after all: its notice, unread, is taken back, or
// gives way to the one of a save still refused (others) that the player has not read;
// once nothing waits, the player who read a refusal reads that it is saved (deleted:
// the change was a deletion). A notice is never shown again once read, nor after its
// file is saved.
void TellSaveMadeAfterAll(const char *name, const WaitingNotices &others, bool deleted);
// A refused save of the file gave way to a later change of the file or its folder: its
// notice, unread, is taken back as above; one read is not followed.
void TellRefusedSaveSuperseded(const char *name, const WaitingNotices &others);
// A save of the file went through where no refused save of it waited: a notice about
// the file that is still unread (one raised for a save that did not wait, or for a read)
// is no longer true and is taken back, giving way as above.
void TellFileSavedNow(const char *name, const WaitingNotices &others);

// Hands over the player's notice of a failed save, once per run (again once every refused
// save was made after all): true with the text when one waits (the screens show it),
// false otherwise. A refused save made after all takes its notice back while it waits
// unread, and once read follows it with "Your progress is saved now: ..." (player-writer.h).
bool TakeFailedSaveNotice(std::string *text);

// A new run (the service manager's start): no notice waits and the next failed save of
// a player file raises one again.
void ResetFailedSaveNotice();

#endif
