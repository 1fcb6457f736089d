// What the player and the log are told of a save: its refusal, the notice that waits for
// the screens, and the healing once the refused saves are made (player-writer.h).
#include "app/services/player-writer.h"

#include "app/services/filehelpers.h"
#include "orvex.h"

#include <errno.h>
#include <string.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

const char kNoticePrefix[] = "Your progress could not be saved: ";
const char kUnreadNoticePrefix[] = "Your progress cannot be read: ";

// The player's notice of a failed save: written by any thread, taken by the screens.
std::mutex s_notice_lock;
std::string s_notice;
bool s_notice_raised = false;  // once per run, until the refused saves are made after all
// The player's file the waiting notice is about (empty for another notice), and the one
// whose refusal the player was last shown: a save made after all takes its notice back.
std::string s_notice_file;
std::string s_told_file;
// The player read a refusal's notice and has not been told since that the progress is
// saved; how many refused saves were settled since.
bool s_told = false;
int s_settled_since_told = 0;
int s_dropped_since_told = 0;  // of those, the ones that gave way to a later act, not made
// The files whose refusal the player read while it stands: never shown again.
std::set<std::string> s_read_files;
// The text of the notice raised that a file cannot be read (FailedStep::Read): nothing of
// that file waits in the writer, so once read it owes no healing and holds back no
// refusal told after it.
std::string s_read_notice;
// The waiting notice says the progress is saved now, with these counts of the saves
// settled (and given way) since the refusal read: a new refusal takes its place unread,
// and it is owed again once that one is settled too.
bool s_saved_now_waits = false;
int s_saved_now_settled = 0;
int s_saved_now_dropped = 0;
// The notices of something else the game could not do (RaisePlayerNotice) never take the
// slot above, so no refusal raised after them takes their place: each waits in its turn,
// told on its own in the order raised. Those raised before the slot's notice are told
// ahead of it; those raised while it waits, after it.
std::vector<std::string> s_raised_before;
std::vector<std::string> s_raised_after;
// Sentences added to the slot's notice (AddToPlayerNotice), told with it; they are not
// about its file, so they stay when it goes unread.
std::string s_added;
const char kSavedNowPrefix[] = "Your progress is saved now: ";

// How this thread says a refusal now (SayRefusals): a refused save tried again says
// nothing of a new failure (it was said when the save was refused), and one that waits
// is said as a warning. Its reason is kept here for the save that waits.
thread_local RefusalLines t_lines = RefusalLines::AsErrors;
// The last refusal reported on this thread, for the refused save that waits.
thread_local FileFailure t_last_why;
thread_local FailedStep t_last_step = FailedStep::Write;

// The name as the player finds it in the save folder: "profiles/index.xml".
std::string Shown(const std::string &name)
{
    return IsPlayersFileName(name.c_str()) ? name.substr(7) : name;
}


// What helps with a failed save, by its reason, as a sentence.
std::string WhatHelps(const FileFailure &why)
{
    // Named in the sentence before: the notice must fit the message box.
    if (!why.in_the_way.empty() && !why.unsearchable)
        return "Remove it, then play on.";
    if (ErrorIsOneOf(why.error, {ENOSPC, EDQUOT}))
        return "Free some space on the device, then play on.";
    if (ErrorIsOneOf(why.error, {EACCES, EPERM, EROFS}))
        return "Let the game read and write there, then play on.";
    if (ErrorIsOneOf(why.error, {EISDIR, ENOTDIR, EEXIST, ENOTEMPTY, ELOOP}))
        return "Remove what is in the way, then play on.";
    if (why.error == EFBIG)
        return "Move the file out of the game's save folder, then play on.";
    if (why.error == EIO)
        return "The device failed to read or write: check it, then play on.";
    return "Look at that file in the game's save folder, then play on.";
}

// The slot's notice goes unread (no longer true, or replaced by a refusal raised since):
// what was added to it and the notices raised after it are kept, told in their turn ahead
// of whatever takes the slot next. Called with s_notice_lock held; every write of the slot
// passes through here.
void EmptySlot()
{
    if (!s_added.empty())
        s_raised_before.push_back(s_added);
    s_added.clear();
    s_raised_before.insert(s_raised_before.end(), s_raised_after.begin(), s_raised_after.end());
    s_raised_after.clear();
    s_notice.clear();
    s_notice_file.clear();
}

void FillSlot(const std::string &text, const std::string &file)
{
    EmptySlot();
    s_notice = text;
    s_notice_file = file;
}

}  // namespace

void ReportFailedWrite(const char *name, const char *reason, bool deletion)
{
    if (t_lines == RefusalLines::None)
        return;
    ov->OV_PrintDebugf(t_lines == RefusalLines::AsWarnings ? 1 : 2, "Unable to %s '%s': %s\n",
                       deletion ? "delete" : "save", name ? name : "", reason && reason[0] ? reason : "unknown error");
}

std::string RefusalClause(const char *name, const FileFailure &why, FailedStep step)
{
    const std::string reason = FailureWords(name, why);
    if (step == FailedStep::Folder)
        return "its folder '" + FolderOfName(name) + "' cannot be made (" + reason + ")";
    if (step == FailedStep::KeepAside)
        return "the damaged file it would replace could not be kept aside (" + reason + ")";
    return reason;
}

std::string RefusalSentence(const char *name, const FileFailure &why, FailedStep step)
{
    std::string text = "\"" + Shown(name ? name : "") + "\" in the game's save folder ";
    switch (step) {
    case FailedStep::Write:
        text += "could not be written";
        break;
    case FailedStep::KeepAside:
        text += "cannot be read or is damaged, and no copy of it could be kept";
        break;
    case FailedStep::Delete:
        text += "could not be deleted";
        break;
    case FailedStep::Folder:
        text += "cannot be saved, as its folder \"" + Shown(FolderOfName(name)) + "\" cannot be made";
        break;
    case FailedStep::Read:
        text += "cannot be reached";
        break;
    }
    if (!why.in_the_way.empty()) {
        if (why.in_the_way == (name ? name : ""))
            text += ": it is " + why.WhatWords() + ", not a file";
        else if (why.unsearchable)
            text += ": the folder \"" + Shown(why.in_the_way) + "\" cannot be searched";
        else
            text += ": \"" + Shown(why.in_the_way) + "\" is " + why.WhatWords() + " in the way";
    }
    if (!why.KindIsTheReason())
        text += " (" + why.Reason() + ")";
    return text;
}

std::string SaveNoticeText(const char *name, const FileFailure &why, FailedStep step)
{
    // The save folder itself did not open at the start: that is the reason of every
    // save of the run, and only a new start opens it again.
    const char *folder = ov && ov->OV_CallExtension ? ov->OV_CallExtension("PlayerFolderProblem", nullptr) : nullptr;
    if (folder && folder[0])
        return std::string(kNoticePrefix) + "the game's save folder " + folder +
               ". Nothing is saved this run: clear the way, then start the game again.";
    std::string text = step == FailedStep::Read ? kUnreadNoticePrefix : kNoticePrefix;
    text += RefusalSentence(name, why, step) + ". ";
    text += WhatHelps(why);
    return text;
}

void ReportFailedSave(const char *name, const FileFailure &why, FailedStep step)
{
    name = name ? name : "";
    // Something other than a file at the name itself (a folder, a pipe, a device, a link)
    // is no damaged file: the save is refused for what stands there.
    if (step == FailedStep::KeepAside && why.in_the_way == name && StandsInTheWay(why.what))
        step = FailedStep::Write;
    // Nor is a file that cannot be reached (a link, a file or a folder that refuses to be
    // searched on its way to the file): nothing was found to keep aside, the save fails
    // for its way.
    // What the engine names is the file, a sibling of it (a write's, "<name>.bad") or a
    // part of its way (beneath the save folder or above it).
    if (step == FailedStep::KeepAside && !why.in_the_way.empty() &&
        why.in_the_way.compare(0, strlen(name), name) != 0)
        step = FailedStep::Write;
    t_last_why = why;
    t_last_step = step;
    if (t_lines == RefusalLines::None)
        return;
    ReportFailedWrite(name, RefusalClause(name, why, step).c_str(), step == FailedStep::Delete);
    RaiseFailedSaveNotice(name, why, step);
}

void TellRefusedDeletion(const char *name)
{
    const FileFailure why = LastFileFailure(name);
    // A player's file whose deletion waits was said by the writer as it was refused.
    if (!NoFileOfTheGameAt(name) && !ChangeWaits(name))
        ReportFailedSave(name, why, FailedStep::Delete);
}

void RaiseFailedSaveNotice(const char *name, const FileFailure &why, FailedStep step)
{
    if (!IsPlayersFileName(name))
        return;
    std::string text = SaveNoticeText(name, why, step);
    std::lock_guard<std::mutex> lock(s_notice_lock);
    if (s_notice_raised || (step == FailedStep::Read && s_read_files.count(name)))
        return;
    if (s_saved_now_waits) {
        // "Saved now" is no longer true, and unread: the refusal read before it is
        // owed its healing again, once this one is settled too.
        s_saved_now_waits = false;
        s_told = true;
        s_told_file.clear();
        s_settled_since_told = s_saved_now_settled;
        s_dropped_since_told = s_saved_now_dropped;
    }
    s_notice_raised = true;
    FillSlot(text, name);
    s_read_notice = step == FailedStep::Read ? text : std::string();
}

void NoticeFollowsSave(const char *from, const char *to)
{
    if (!from || !to)
        return;
    std::lock_guard<std::mutex> lock(s_notice_lock);
    if (s_notice_file == from)
        s_notice_file = to;
    if (s_told_file == from)
        s_told_file = to;
    if (s_read_files.erase(from))
        s_read_files.insert(to);
}

void AddToPlayerNotice(const std::string &text)
{
    std::lock_guard<std::mutex> lock(s_notice_lock);
    // Joined to the first notice the player will read.
    if (!s_raised_before.empty())
        s_raised_before.front() += " " + text;
    else if (!s_notice.empty())
        s_added += (s_added.empty() ? "" : " ") + text;
    else
        s_raised_before.push_back(text);
}

void RaisePlayerNotice(const std::string &text)
{
    std::lock_guard<std::mutex> lock(s_notice_lock);
    // The same words waiting are not raised twice.
    for (const auto *queue : {&s_raised_before, &s_raised_after})
        for (const std::string &waiting : *queue)
            if (waiting == text)
                return;
    (s_notice.empty() ? s_raised_before : s_raised_after).push_back(text);
}

void WithdrawPlayerNotice(const std::string &text)
{
    std::lock_guard<std::mutex> lock(s_notice_lock);
    for (auto *queue : {&s_raised_before, &s_raised_after}) {
        for (auto at = queue->begin(); at != queue->end(); ++at) {
            if (*at == text) {
                queue->erase(at);
                return;
            }
        }
    }
}

bool TakeFailedSaveNotice(std::string *text)
{
    std::lock_guard<std::mutex> lock(s_notice_lock);
    if (!s_raised_before.empty()) {
        // Raised before the slot's notice: told first.
        if (text)
            *text = s_raised_before.front();
        s_raised_before.erase(s_raised_before.begin());
        return true;
    }
    if (s_notice.empty())
        return false;
    if (text)
        *text = s_added.empty() ? s_notice : s_notice + " " + s_added;
    s_added.clear();
    const std::string file = s_notice_file;
    const bool read_notice = !file.empty() && s_notice == s_read_notice;
    EmptySlot();  // read: what was raised after it is next
    if (read_notice) {
        // That a file cannot be read, read by the player: told once while it stands, and
        // a refusal after it is told.
        s_read_files.insert(file);
        s_notice_raised = false;
        s_read_notice.clear();
        return true;
    }
    s_saved_now_waits = false;
    if (!file.empty()) {
        // A refusal read: its healing is told once nothing waits.
        if (!s_told) {
            s_settled_since_told = 0;
            s_dropped_since_told = 0;
        }
        s_told = true;
        s_told_file = file;
        s_read_files.insert(file);
    }
    return true;
}

void ResetFailedSaveNotice()
{
    std::lock_guard<std::mutex> lock(s_notice_lock);
    s_notice.clear();
    s_notice_file.clear();
    s_told_file.clear();
    s_told = false;
    s_settled_since_told = 0;
    s_dropped_since_told = 0;
    s_notice_raised = false;
    s_read_files.clear();
    s_saved_now_waits = false;
    s_raised_before.clear();
    s_raised_after.clear();
    s_added.clear();
    s_read_notice.clear();
}

namespace {

// The record of the file's refusal went: made (saved_words: "be written", "be deleted"),
// or given way to a later act of the player on the file or its folder. Its notice, unread,
// is no longer true and goes, or gives way to the one of a save still refused
// (next_name). Once nothing waits, a player who read that a save was refused reads that
// the progress is saved now: the file's own words when it was the one told and the only
// one settled since, otherwise the words for all.
// The file's unread notice goes (it is no longer true), and the file's refusal, read,
// stands no more. When another save still waits, the first one whose refusal the player
// has not read is what the player needs to know now: true when one does (the notice
// waits, or stays raised), false when nothing waits. Called with s_notice_lock held.
bool NoticeGoes(const char *name, const WaitingNotices &others)
{
    if (s_notice_file == name)
        EmptySlot();
    s_read_files.erase(name);
    bool waits = false;
    for (const WaitingNotice &other : others) {
        if (!IsPlayersFileName(other.name.c_str()))
            continue;
        waits = true;
        if (s_notice.empty() && !s_read_files.count(other.name))
            FillSlot(other.text, other.name);
    }
    return waits;
}

void TakeBackNotice(const char *name, const WaitingNotices &others, const char *saved_words)
{
    if (!IsPlayersFileName(name))
        return;
    std::lock_guard<std::mutex> lock(s_notice_lock);
    if (s_told) {
        s_settled_since_told++;
        if (!saved_words)
            s_dropped_since_told++;
    }
    if (NoticeGoes(name, others))
        return;
    // Nothing waits: a later refusal is told again.
    s_notice_raised = false;
    s_read_files.clear();
    if (!s_told || !s_notice.empty())
        return;
    // The slot is empty: nothing waits behind it.
    if (saved_words && s_told_file == name && s_settled_since_told == 1)
        s_notice = std::string(kSavedNowPrefix) + "\"" + Shown(name) + "\" in the game's save folder could " +
                   saved_words + " after all.";
    else if (s_dropped_since_told == 0)
        s_notice = std::string(kSavedNowPrefix) + "every save the game could not make earlier is made, as you left it.";
    else if (s_dropped_since_told == s_settled_since_told)
        s_notice = std::string(kSavedNowPrefix) + "no save waits any more: what the game could not save earlier gave "
                                                  "way to what you changed or removed since, as you left it.";
    else
        s_notice = std::string(kSavedNowPrefix) + "every save the game could not make earlier is made or gave way to "
                                                  "what you changed or removed since, as you left it.";
    s_saved_now_waits = true;
    s_saved_now_settled = s_settled_since_told;
    s_saved_now_dropped = s_dropped_since_told;
    s_notice_file.clear();
    s_told = false;
    s_told_file.clear();
    s_settled_since_told = 0;
    s_dropped_since_told = 0;
}

}  // namespace

void TellSaveMadeAfterAll(const char *name, const WaitingNotices &others, bool deleted)
{
    TakeBackNotice(name, others, deleted ? "be deleted" : "be written");
}

void TellRefusedSaveSuperseded(const char *name, const WaitingNotices &others)
{
    TakeBackNotice(name, others, nullptr);
}

void TellFileSavedNow(const char *name, const WaitingNotices &others)
{
    if (!IsPlayersFileName(name))
        return;
    std::lock_guard<std::mutex> lock(s_notice_lock);
    const bool was_about_it = s_notice_file == name;
    if (!NoticeGoes(name, others) && was_about_it && s_notice.empty())
        s_notice_raised = false;  // nothing waits: a later refusal is told again
}

void SayRefusals(RefusalLines lines)
{
    t_lines = lines;
    // The engine's own lines of the file's steps are said alike.
    ov->OV_CallExtension("FileFailureLines", lines == RefusalLines::None         ? "none"
                                             : lines == RefusalLines::AsWarnings ? "warning"
                                                                                 : "error");
}

RefusalLines RefusalLinesNow()
{
    return t_lines;
}

FileFailure LastRefusal(FailedStep *step)
{
    if (step)
        *step = t_last_step;
    return t_last_why;
}

void NoteRefusal(const FileFailure &why, FailedStep step)
{
    t_last_why = why;
    t_last_step = step;
}

std::string LastRefusalNotice(const char *name)
{
    return SaveNoticeText(name, t_last_why, t_last_step);
}

std::string LastRefusalWords(const char *name)
{
    return FailureWords(name, t_last_why);
}
