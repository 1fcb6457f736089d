// The one writer of the player's files and the records that wait on it (player-writer.h).
#include "app/services/player-writer.h"

#include "app/services/filehelpers.h"
#include "app/services/unreached-files.h"
#include "app/services/damaged-files.h"
#include "orvex.h"

#include <string.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace {

// The longest wait between two tries of a refused save, in frames (about two seconds at
// sixty frames a second): a try costs a walk to the folder and a refused open or write.
const unsigned kLongestWait = 128;

// The one record of a player's file whose last change was refused: what the file is to
// hold (or its deletion), the notice of its refusal, whether its folder stood then, and
// when it is tried next.
struct Waiting {
    bool deletion = false;
    std::string bytes;
    bool players_data = true;
    std::string notice;
    // Why and at what step its last try was refused: the words the end of the run tells.
    FileFailure why;
    FailedStep step = FailedStep::Write;
    // A folder stood at the folder's name when the change was refused: the folder found
    // gone later was removed since, a later act than the change. Anything else that
    // stood there (a file, a pipe, a link in the way) removed is the way cleared.
    bool folder_stood = false;
    unsigned long due = 0;  // the frame of the next try
    unsigned wait = 1;      // frames until the try after a refused one
    // The files whose waiting changes this one is made after (WritesAfter); its own
    // refusal is theirs.
    std::vector<std::string> after;
};

// Held across every write and deletion of a player's file and every try of a refused
// one, so that what waited never lands after a newer change of the same file.
std::recursive_mutex s_write_lock;
// Guarded by s_write_lock.
std::map<std::string, Waiting> s_waiting;
unsigned long s_frame = 0;
size_t s_not_made_at_the_end = 0;
// The names this thread's saves are made after (WritesAfter).
thread_local std::vector<std::string> t_after;
// The folders whose making was refused and said, until one is made.
std::set<std::string> s_folders_refused;
// What stood at each name whose deletion found no file of the game's there, as said: said
// once a run while the same thing stands.
std::map<std::string, std::string> s_left_in_place;

bool InPlayersFolder(const char *name)
{
    return name && strncmp(name, "user://", 7) == 0;
}

// What stands at the folder of the file, as the engine's "FileKind" says it ("" when it
// cannot be asked; "a folder" for the player's folder itself, which stands while the
// run holds it).
std::string FolderKind(const std::string &name)
{
    const std::string folder = FolderOfName(name.c_str());
    return folder.empty() ? "a folder" : FileKindAt(folder.c_str());
}

// The refused changes that still wait, other than the file's, with their notices.
WaitingNotices OthersWaiting(const std::string &name)
{
    WaitingNotices others;
    for (const auto &entry : s_waiting)
        if (entry.first != name)
            others.push_back({entry.first, entry.second.notice});
    return others;
}

// The words of the saves the run could not make, one sentence a line; "" for none.
std::string EndWords(const std::vector<std::string> &lines)
{
    if (lines.empty())
        return "";
    std::string text = "The game ended before your progress could be saved:\n";
    for (const std::string &line : lines)
        text += line + "\n";
    text += "What they were to hold is lost.\n";
    return text;
}

// The player is told, before the program ends, of the saves the run could not make:
// the engine says it on standard error, and in a message box on a display.
void TellAtTheEnd(const std::vector<std::string> &lines)
{
    ov->OV_CallExtension("TellAtExit", EndWords(lines).c_str());
}

// What waits now, handed to the engine each time it changes: should the run be cut short
// before its end is done (a second signal while it ends), standard error says it, so a
// save that waits is never lost without a word. Called with s_write_lock held.
void PublishWhatWaits()
{
    if (!ov || !ov->OV_CallExtension)
        return;
    std::vector<std::string> lines;
    for (const auto &entry : s_waiting)
        lines.push_back(RefusalSentence(entry.first.c_str(), entry.second.why, entry.second.step) + ".");
    ov->OV_CallExtension("TellIfCutShort", EndWords(lines).c_str());
}

// The record waits behind another that waits still: not tried before that one is made.
bool Behind(const Waiting &waiting)
{
    for (const std::string &earlier : waiting.after)
        if (s_waiting.count(earlier))
            return true;
    return false;
}

// The file's one record, in place of any earlier one: due at the next frame.
void Keep(const std::string &name, Waiting waiting)
{
    waiting.folder_stood = FolderKind(name) == "a folder";
    waiting.due = s_frame + 1;
    s_waiting[name] = std::move(waiting);
    PublishWhatWaits();
}

// The folder of the file was removed since its change was refused: the removal is the
// player's later act, and the change is not made (a write would bring the folder back).
bool FolderRemovedSince(const std::string &name, const Waiting &waiting)
{
    return waiting.folder_stood && FolderKind(name) == "nothing";
}

// The file's record goes: the file holds what the program last meant (made: said, and
// its notice taken back or followed by one that says it is saved), or a later change of
// the file or its folder took its place (its notice taken back).
void Settle(const std::string &name, bool made, bool deletion)
{
    auto it = s_waiting.find(name);
    if (it == s_waiting.end())
        return;
    s_waiting.erase(it);
    PublishWhatWaits();
    // Only this file's record goes: what waits of the other files, in its folder or
    // elsewhere, waits on.
    const WaitingNotices others = OthersWaiting(name);
    if (!made) {
        TellRefusedSaveSuperseded(name.c_str(), others);
    } else {
        if (deletion)
            ov->OV_Printf("Deleted '%s' after all: its deletion was refused earlier in the run.\n", name.c_str());
        else
            ov->OV_Printf("Saved '%s' after all: its save was refused earlier in the run.\n", name.c_str());
        TellSaveMadeAfterAll(name.c_str(), others, deletion);
    }
    // What waited behind it: made, it is due now (in this retry, after it); given way, what
    // waited behind it was made for a state that is no more, and gives way too.
    std::vector<std::string> dropped;
    for (auto &entry : s_waiting) {
        std::vector<std::string> &after = entry.second.after;
        if (std::find(after.begin(), after.end(), name) == after.end())
            continue;
        if (made) {
            after.erase(std::remove(after.begin(), after.end(), name), after.end());
            entry.second.due = std::min(entry.second.due, s_frame);
        } else {
            dropped.push_back(entry.first);
        }
    }
    for (const std::string &follower : dropped) {
        if (!s_waiting.count(follower))
            continue;
        ov->OV_Printf("The save of '%s' that waited behind '%s' gives way with it.\n", follower.c_str(), name.c_str());
        Settle(follower, false, s_waiting[follower].deletion);
    }
}

// Every refused change is tried at the next frame: a write went through, the way may be clear.
void AllDueNow()
{
    for (auto &entry : s_waiting)
        entry.second.due = std::min(entry.second.due, s_frame + 1);
}

// Drops the refused change of the file: its folder was removed since (said in the log).
void DropForTheFolder(const std::string &name)
{
    auto it = s_waiting.find(name);
    if (it == s_waiting.end())
        return;
    ov->OV_Printf("The refused %s of '%s' is dropped: its folder '%s' was removed since.\n",
                  it->second.deletion ? "deletion" : "save", name.c_str(), FolderOfName(name.c_str()).c_str());
    Settle(name, false, it->second.deletion);
}

// Before a folder is made again: the refused changes of other files whose folder was
// removed since are dropped first, so that the folder made for one file does not take
// the others' older content (the player's removal is their later act).
void DropWhereFoldersWereRemoved(const std::string &except)
{
    std::vector<std::string> removed;
    for (const auto &entry : s_waiting)
        if (entry.first != except && FolderRemovedSince(entry.first, entry.second))
            removed.push_back(entry.first);
    for (const std::string &name : removed)
        DropForTheFolder(name);
}

// Makes the folder (and any missing above it) through the engine. Its refusal, the
// engine's line of it, is said as the thread says refusals the first time, then not
// again until the folder is made. Called with s_write_lock held.
bool MakeFolderSaidOnce(const std::string &folder)
{
    const RefusalLines lines = RefusalLinesNow();
    if (s_folders_refused.count(folder))
        SayRefusals(RefusalLines::None);
    const bool made = ov->OV_CreateDirectory(folder.c_str()) != 0;
    SayRefusals(lines);
    if (made)
        s_folders_refused.erase(folder);
    else if (lines != RefusalLines::None)
        s_folders_refused.insert(folder);
    return made;
}

// Makes every folder on the file's way that is not there yet (nothing stands at the
// folder's name). False when one cannot be made, the step and why noted as the refusal
// (NoteRefusal), and said unless quiet.
bool MakeFoldersOnTheWay(const char *name)
{
    const std::string folder = FolderOfName(name);
    if (folder.empty() || !FileMissing(folder.c_str()))
        return true;  // there, or what stands there is told by the write
    DropWhereFoldersWereRemoved(name);
    // Each file's save refused for the folder is said once by the file's own line below.
    if (MakeFolderSaidOnce(folder))
        return true;
    // The first refusal on the way: what stands at a folder's name, or the system's
    // reason for the folder that could not be made.
    const FileFailure why = LastFileFailure(name);
    NoteRefusal(why, FailedStep::Folder);
    ReportFailedSave(name, why, FailedStep::Folder);
    return false;
}

// What became of one write of a player's file.
// NotReadYet: the file could not be reached when it was read, and is there again with its
// way clear: not written over unseen.
enum class SaveOutcome { Done, Failed, NotReadYet };

// The gates and the write of SaveFileReplacing, every folder on the way made first; the
// failure said as the thread says refusals now (SayRefusals), as a warning for a
// player's file whose refusal waits.
SaveOutcome WritePlayerFile(const char *name, const void *data, size_t size, bool players_data)
{
    FileFailure why;
    const UnreachedWrite unreached = MayWriteUnreached(name, &why);
    if (unreached == UnreachedWrite::NotRead) {
        NoteRefusal(why, FailedStep::Write);
        ReportFailedSave(name, why);
        return SaveOutcome::NotReadYet;
    }
    // A refused write of a player's file waits: nothing is lost yet.
    const RefusalLines lines = RefusalLinesNow();
    const bool waits = InPlayersFolder(name) && lines == RefusalLines::AsErrors;
    if (waits)
        SayRefusals(RefusalLines::AsWarnings);
    SaveOutcome outcome = SaveOutcome::Failed;
    if (unreached == UnreachedWrite::WayBlocked) {
        // The way to a file that could not be reached when it was read is still blocked:
        // refused like any other save, it waits and is made once the way is clear.
        NoteRefusal(why, FailedStep::Write);
        ReportFailedSave(name, why);
    } else if (MakeFoldersOnTheWay(name) && KeepHeldFileAside(name)) {
        // A refusal that waits is said once, by the file's own line below: the engine's
        // lines of the write's steps and the developer's popup would say it again.
        const RefusalLines before_write = RefusalLinesNow();
        if (waits)
            SayRefusals(RefusalLines::None);
        const WriteFailure failure = WriteThroughSibling(name, data, size, &why);
        if (waits)
            SayRefusals(before_write);
        if (failure == WriteFailure::None) {
            outcome = SaveOutcome::Done;
        } else {
            NoteRefusal(why, FailedStep::Write);
            if (RefusalLinesNow() != RefusalLines::None) {
                // A refusal that waits is said by the line below alone.
                if (!waits && failure == WriteFailure::Open)
                    ov->OV_Popupf(1, "Unable to open file '%s' for writing.\n", name);
                else if (!waits)
                    ov->OV_Popupf(1, "Unable to write file '%s'.\n", name);
                if (players_data)
                    ReportFailedSave(name, why);
                else
                    ReportFailedWrite(name, FailureWords(name, why).c_str());
            }
        }
    }
    if (waits)
        SayRefusals(lines);
    return outcome;
}

// The deletion alone, said as the thread says refusals now: true when the file is gone.
bool DeleteNow(const char *name)
{
    return ov->OV_DeleteFile(name) != 0 || FileMissing(name);
}

// Tries the file's refused change again, quietly (neither the application nor the engine
// says a refused try: its refusal was said); true when it is made, or dropped (a folder
// removed since, a file not read found there again with its way clear). Called with s_write_lock held.
bool TryAgain(const std::string &name, std::string *why)
{
    auto it = s_waiting.find(name);
    if (it == s_waiting.end())
        return true;
    if (Behind(it->second)) {
        if (why)
            *why = RefusalSentence(name.c_str(), it->second.why, it->second.step);
        return false;
    }
    if (FolderKind(name) == "a folder")
        it->second.folder_stood = true;  // the way at the folder's name is clear now
    const Waiting waiting = it->second;
    if (FolderRemovedSince(name, waiting)) {
        DropForTheFolder(name);
        return true;
    }
    const RefusalLines lines = RefusalLinesNow();
    SayRefusals(RefusalLines::None);
    SaveOutcome outcome;
    if (waiting.deletion)
        outcome = DeleteNow(name.c_str()) ? SaveOutcome::Done : SaveOutcome::Failed;
    else
        outcome = WritePlayerFile(name.c_str(), waiting.bytes.data(), waiting.bytes.size(), waiting.players_data);
    FailedStep step = FailedStep::Delete;
    const FileFailure failure = waiting.deletion ? LastFileFailure(name.c_str()) : LastRefusal(&step);
    SayRefusals(lines);
    it = s_waiting.find(name);
    if (it == s_waiting.end())
        return true;  // a newer change took its place
    if (outcome == SaveOutcome::NotReadYet) {
        // The way is clear and the player's file is there as it was: it is kept, and
        // what the program made without having read it gives way to it.
        ov->OV_Printf("The refused save of '%s' is dropped: the file is there again, kept as it is until it has "
                      "been read.\n",
                      name.c_str());
        Settle(name, false, false);
        return true;
    }
    if (outcome == SaveOutcome::Failed) {
        it->second.why = failure;
        it->second.step = step;
        PublishWhatWaits();
        if (why)
            *why = RefusalSentence(name.c_str(), failure, step);
        it->second.wait = std::min(it->second.wait * 2, kLongestWait);
        it->second.due = s_frame + it->second.wait;
        return false;
    }
    Settle(name, true, waiting.deletion);
    AllDueNow();
    return true;
}


}  // namespace

void MoveWaitingSave(const char *from, const char *to)
{
    if (!from || !to || strcmp(from, to) == 0)
        return;
    std::lock_guard<std::recursive_mutex> lock(s_write_lock);
    auto it = s_waiting.find(from);
    if (it == s_waiting.end())
        return;
    Waiting waiting = std::move(it->second);
    s_waiting.erase(it);
    waiting.due = s_frame + 1;
    waiting.wait = 1;
    s_waiting[to] = std::move(waiting);
    for (auto &entry : s_waiting)
        std::replace(entry.second.after.begin(), entry.second.after.end(), std::string(from), std::string(to));
    NoticeFollowsSave(from, to);
    ov->OV_Printf("The refused save of '%s' is meant for '%s' now: '%s' is kept as it is.\n", from, to, from);
    PublishWhatWaits();
}

bool MakePlayerFolder(const char *folder)
{
    if (!folder || !folder[0])
        return false;
    std::lock_guard<std::recursive_mutex> lock(s_write_lock);
    if (KindOfFile(folder) == FileKind::Folder) {
        s_folders_refused.erase(folder);
        return true;
    }
    // Said once until it is made, as a warning: what needs it waits.
    const RefusalLines lines = RefusalLinesNow();
    if (lines == RefusalLines::AsErrors)
        SayRefusals(RefusalLines::AsWarnings);
    const bool made = MakeFolderSaidOnce(folder);
    const FileFailure why = made ? FileFailure() : LastFileFailure(folder);
    SayRefusals(lines);
    if (made) {
        AllDueNow();
        return true;
    }
    NoteRefusal(why, FailedStep::Folder);
    return false;
}

bool SaveFileReplacing(const char *name, const void *data, size_t size, bool players_data)
{
    if (!name || !name[0])
        return false;
    std::lock_guard<std::recursive_mutex> lock(s_write_lock);
    NoteRefusal(FileFailure(), FailedStep::Write);
    if (InPlayersFolder(name)) {
        // Made after the waiting changes it follows: it waits behind them, their refusal
        // its own, never written first.
        Waiting behind;
        for (const std::string &earlier : t_after)
            if (earlier != name && s_waiting.count(earlier))
                behind.after.push_back(earlier);
        if (!behind.after.empty()) {
            const Waiting &first = s_waiting[behind.after.front()];
            behind.bytes.assign((const char *)data, data ? size : 0);
            behind.players_data = players_data;
            behind.notice = first.notice;
            behind.why = first.why;
            behind.step = first.step;
            // Said once while it waits: a new save of it waiting behind again says nothing.
            if (!s_waiting.count(name))
                ov->OV_Printf("The save of '%s' waits behind the refused save of '%s': it is made after it.\n", name,
                              behind.after.front().c_str());
            Keep(name, std::move(behind));
            return false;
        }
    }
    // A file whose refusal waits was said refused: a new save refused again says nothing
    // more until it is made or lost.
    const RefusalLines lines = RefusalLinesNow();
    const bool said = s_waiting.count(name) > 0;
    if (said)
        SayRefusals(RefusalLines::None);
    const SaveOutcome outcome = WritePlayerFile(name, data, size, players_data);
    if (said)
        SayRefusals(lines);
    FailedStep step = FailedStep::Write;
    const FileFailure why = LastRefusal(&step);
    switch (outcome) {
    case SaveOutcome::Done:
        // A newer save is made: what waited of the file is older, and never written.
        {
            auto it = s_waiting.find(name);
            const bool same_change = it != s_waiting.end() && !it->second.deletion;
            if (it != s_waiting.end())
                Settle(name, same_change, false);
            else
                TellFileSavedNow(name, OthersWaiting(name));
        }
        AllDueNow();
        return true;
    case SaveOutcome::NotReadYet:
        // Not written before it has been read: what waited of it gives way as well (its
        // refusal, quiet while the record waited, is said now: this content is not saved).
        if (said)
            ReportFailedSave(name, why, step);
        Settle(name, false, false);
        return false;
    case SaveOutcome::Failed:
        break;
    }
    if (InPlayersFolder(name)) {
        Waiting waiting;
        waiting.bytes.assign((const char *)data, data ? size : 0);
        waiting.players_data = players_data;
        waiting.notice = SaveNoticeText(name, why, step);
        waiting.why = why;
        waiting.step = step;
        Keep(name, std::move(waiting));
    }
    return false;
}

bool DeletePlayerFile(const char *name)
{
    if (!name || !name[0])
        return false;
    std::lock_guard<std::recursive_mutex> lock(s_write_lock);
    const bool players = InPlayersFolder(name);
    // Nothing of the player's file on the disk (nothing at its name, or no folder of it:
    // a pipe or a file where its folder belongs holds no file): its deletion is done
    // already, and the engine is not asked (it would refuse it for the way, said as an
    // error about a file that is not there).
    bool deleted = false;
    bool missing = players && FileMissing(name);
    // Something else at the file's own name (a folder, a pipe, a link of any kind) holds
    // nothing the game wrote: nothing is lost with it, nothing is refused; it is left as
    // it is, said once.
    std::string in_place;
    if (players && !missing && NoFileOfTheGameAt(name)) {
        missing = true;
        in_place = WhatStandsAt(name);
        if (in_place.empty())
            in_place = KindWords(KindOfFile(name));
        auto said = s_left_in_place.find(name);
        if (said == s_left_in_place.end() || said->second != in_place) {
            ov->OV_PrintDebugf(1,
                               "Nothing to delete at '%s': %s stands there, not a file of the game's; it is "
                               "left as it is.\n",
                               name, in_place.c_str());
            s_left_in_place[name] = in_place;
        }
    }
    FileFailure why;
    if (!missing) {
        // A refused deletion of a player's file waits, said once as a warning (nothing is
        // lost yet); while a change of the file waits its refusal was said already.
        const RefusalLines lines = RefusalLinesNow();
        if (players && lines != RefusalLines::None)
            SayRefusals(s_waiting.count(name) ? RefusalLines::None : RefusalLines::AsWarnings);
        deleted = ov->OV_DeleteFile(name) != 0;
        why = deleted ? FileFailure() : LastFileFailure(name);
        missing = !deleted && (!players || FileMissing(name));
        if (players && !deleted && !missing && !s_waiting.count(name))
            ReportFailedSave(name, why, FailedStep::Delete);
        SayRefusals(lines);
    }
    if (deleted || missing) {
        // Gone, or never on the disk (a file whose every save was refused): a save of it
        // that waited would bring it back, and goes.
        auto it = s_waiting.find(name);
        if (it != s_waiting.end()) {
            if (!it->second.deletion)
                ov->OV_Printf("The refused save of '%s' is dropped: the file is deleted%s.\n", name,
                              deleted ? "" : in_place.empty() ? " (it is not on the disk)"
                                                              : " (no file of the game's is on the disk)");
            Settle(name, it->second.deletion, it->second.deletion);
        } else {
            TellFileSavedNow(name, OthersWaiting(name));
        }
        if (deleted)
            AllDueNow();
        return deleted;
    }
    // Refused, with the file still there: the deletion waits, as a refused save does (in
    // place of a write of the file that waited: the latest wins).
    Waiting waiting;
    waiting.deletion = true;
    waiting.notice = SaveNoticeText(name, why, FailedStep::Delete);
    waiting.why = why;
    waiting.step = FailedStep::Delete;
    Keep(name, std::move(waiting));
    return false;
}

bool NoFileOfTheGameAt(const char *name)
{
    return FileMissing(name) || StandsInTheWay(KindOfFile(name));
}

void RetryRefusedSaves()
{
    std::unique_lock<std::recursive_mutex> lock(s_write_lock, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    ++s_frame;
    // Each due record once, one that waited behind a record made in this retry after it.
    std::set<std::string> tried;
    for (;;) {
        std::vector<std::string> due;
        for (const auto &entry : s_waiting)
            if (entry.second.due <= s_frame && !tried.count(entry.first) && !Behind(entry.second))
                due.push_back(entry.first);
        if (due.empty())
            return;
        for (const std::string &name : due) {
            tried.insert(name);
            TryAgain(name, nullptr);
        }
    }
}

size_t FinishRefusedSaves()
{
    std::lock_guard<std::recursive_mutex> lock(s_write_lock);
    // Each record tried once, one waiting behind others after them; what stays behind a
    // record still refused is not made either, for the same reason.
    std::set<std::string> tried;
    std::map<std::string, std::string> refused;  // name: the sentence of its refusal
    for (;;) {
        std::vector<std::string> ready;
        for (const auto &entry : s_waiting)
            if (!tried.count(entry.first) && !Behind(entry.second))
                ready.push_back(entry.first);
        if (ready.empty())
            break;
        for (const std::string &name : ready) {
            tried.insert(name);
            std::string sentence;
            if (!TryAgain(name, &sentence))
                refused[name] = sentence;
        }
    }
    for (const auto &entry : s_waiting)
        if (!tried.count(entry.first))
            refused[entry.first] = RefusalSentence(entry.first.c_str(), entry.second.why, entry.second.step);
    std::vector<std::string> told;
    size_t not_made = 0;
    for (const auto &entry : refused) {
        auto it = s_waiting.find(entry.first);
        if (it == s_waiting.end())
            continue;
        not_made++;
        ReportFailedWrite(entry.first.c_str(), (RefusalClause(entry.first.c_str(), it->second.why, it->second.step) +
                                                (it->second.deletion ? "; the run ends before it could be deleted"
                                                                     : "; the run ends before it could be saved"))
                                                   .c_str(),
                          it->second.deletion);
        told.push_back(entry.second + ".");
    }
    s_waiting.clear();
    s_not_made_at_the_end = not_made;
    TellAtTheEnd(told);
    return not_made;
}

size_t RefusedSavesWaiting()
{
    std::lock_guard<std::recursive_mutex> lock(s_write_lock);
    return s_waiting.size();
}

bool ChangeWaits(const char *name)
{
    std::lock_guard<std::recursive_mutex> lock(s_write_lock);
    return name && s_waiting.count(name) > 0;
}

size_t SavesStillRefusedAtTheEnd()
{
    std::lock_guard<std::recursive_mutex> lock(s_write_lock);
    return s_not_made_at_the_end;
}

void ForgetRefusedSaves()
{
    std::lock_guard<std::recursive_mutex> lock(s_write_lock);
    s_waiting.clear();
    s_folders_refused.clear();
    s_left_in_place.clear();
    s_frame = 0;
    s_not_made_at_the_end = 0;
    if (ov && ov->OV_CallExtension)
        ov->OV_CallExtension("TellAtExit", "");
}

WritesAfter::WritesAfter(std::vector<std::string> names) : previous_(std::move(names))
{
    std::swap(previous_, t_after);
}

WritesAfter::~WritesAfter()
{
    std::swap(previous_, t_after);
}

void ReleaseHeldFiles()
{
    ForgetHeldFiles();
    ForgetRefusedSaves();
}
