// File helpers: the one reader (a missing file told apart from one that cannot be read),
// the one writer of player files (the engine's crash-safe writer), copies of damaged
// files and the rule that a damaged or unreadable file is written over only once its
// copy is kept, and the clearing of what writes cut short left.
#include "app/services/filehelpers.h"
#include "ntextnumber.h"

#include "nstring.h"
#include "orvex.h"
#include "player-names.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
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

// How this thread says a refusal now (SayRefusals): a refused save tried again says
// nothing of a new failure (it was said when the save was refused), and one that waits
// is said as a warning. Its reason is kept here for the save that waits.
thread_local RefusalLines t_lines = RefusalLines::AsErrors;
// The last refusal reported on this thread, for the refused save that waits.
thread_local FileFailure t_last_why;
thread_local FailedStep t_last_step = FailedStep::Write;

// The player's files that were found unreadable (or damaged without a copy) and must be
// kept aside before they are written.
std::mutex s_held_lock;
std::set<std::string> s_held;
// The player's files whose read found the way to them blocked (a link or something
// other than a folder on their path, a folder that cannot be passed): not damaged, and
// not written over before they have been read.
std::set<std::string> s_unreached;

bool IsPlayersFile(const char *name)
{
    return name && strncmp(name, "user://", 7) == 0;
}

// A failure of the system's error alone.
FileFailure FailureOf(int error)
{
    FileFailure why;
    why.error = error;
    return why;
}

// Opens for reading; on failure *missing says whether nothing is at the name and *why
// why it does not open.
ov_file_t *OpenOrSayWhy(const char *name, bool *missing, FileFailure *why)
{
    *missing = false;
    ov_file_t *f = name && name[0] ? ov->OV_OpenFile(name, "rb") : nullptr;
    if (f || !name || !name[0])
        return f;
    const char *kind = ov->OV_CallExtension("LastFileError", "Kind");
    *why = LastFileFailure(name, false);
    // A file in the place of a folder of its path: nothing can be at the name either.
    *missing = (kind && strcmp(kind, "Missing") == 0) || why->error == ENOTDIR;
    return nullptr;
}

// Reads the whole file without the rule of unreadable player files (the copy of a
// damaged file reads so); on failure *missing and *why as OpenOrSayWhy, a file too
// large to address giving the system's reason for it.
char *ReadWhole(const char *name, long *size, bool *missing, FileFailure *why)
{
    *size = 0;
    ov_file_t *f = OpenOrSayWhy(name, missing, why);
    if (!f)
        return nullptr;
    long length = -1;
    if (ov->OV_SetFilePosition(f, 0, 2))
        length = ov->OV_GetFilePosition(f);
    if (length < 0 || length >= INT32_MAX || !ov->OV_SetFilePosition(f, 0, 0)) {
        ov->OV_CloseFile(f);
        *why = length >= INT32_MAX ? FailureOf(EFBIG) : LastFileFailure(name, false);
        return nullptr;
    }
    char *data = (char *)malloc((size_t)length + 1);
    if (!data) {
        ov->OV_CloseFile(f);
        *why = FailureOf(ENOMEM);
        return nullptr;
    }
    unsigned got = length > 0 ? ov->OV_ReadFile(data, (unsigned)length, f) : 0;
    if ((long)got != length)
        *why = LastFileFailure(name, false);
    ov->OV_CloseFile(f);
    if ((long)got != length) {
        free(data);
        return nullptr;
    }
    data[length] = '\0';
    *size = length;
    return data;
}

// The name as the player finds it in the save folder: "profiles/index.xml.tmp".
std::string Shown(const std::string &name)
{
    return IsPlayersFile(name.c_str()) ? name.substr(7) : name;
}

// What stands in the way, in a clause: "'user://profiles/1.xml' is a folder in the way:
// Is a directory"; the reason alone when nothing does.
std::string WhatAndWhy(const char *name, const FileFailure &why)
{
    if (why.in_the_way.empty())
        return why.Reason();
    if (why.unsearchable)
        return "'" + why.in_the_way + "' cannot be searched: " + why.Reason();
    const char *kind = KindWords(why.what);
    const std::string because = why.KindIsTheReason() ? "" : ": " + why.Reason();
    if (why.in_the_way == (name ? name : ""))
        return std::string("it is ") + kind + ", not a file" + because;
    return "'" + why.in_the_way + "' is " + kind + " in the way" + because;
}

bool ErrorIs(int error, std::initializer_list<int> errors);

}  // namespace

bool WayIsBlocked(const char *name, const FileFailure &why)
{
    if (!why.in_the_way.empty())
        return why.in_the_way != (name ? name : "");
    return ErrorIs(why.error, {ELOOP, ENOTDIR});
}

namespace {


// A read of the file went through: it may be written again.
void MarkReached(const char *name)
{
    if (!IsPlayersFile(name))
        return;
    std::lock_guard<std::mutex> lock(s_held_lock);
    s_unreached.erase(name);
}

// The rule of a file that is there but cannot be read: a player's file is said, with
// why. One whose way is blocked is kept as it is (not damaged: nothing is kept aside)
// and not written over before a read of it goes through; one that the system fails to
// read is held until it can be read and kept aside.
void SayUnreadable(const char *name, const FileFailure &why, bool *unreadable)
{
    if (unreadable)
        *unreadable = true;
    if (!IsPlayersFile(name))
        return;
    if (WayIsBlocked(name, why)) {
        ov->OV_PrintDebugf(2,
                           "The file '%s' cannot be reached (%s): it is kept as it is, and not written over before "
                           "it has been read.\n",
                           name, WhatAndWhy(name, why).c_str());
        std::lock_guard<std::mutex> lock(s_held_lock);
        s_unreached.insert(name);
        return;
    }
    ov->OV_PrintDebugf(2,
                       "The file '%s' is there but cannot be read (%s): it is kept as it is and not written over "
                       "before it can be read and kept aside.\n",
                       name, WhatAndWhy(name, why).c_str());
    HoldUnreadFile(name);
}

}  // namespace

bool FileOpens(const char *name)
{
    ov_file_t *f = ov->OV_OpenFile(name, "rb");
    if (!f)
        return false;
    ov->OV_CloseFile(f);
    return true;
}

std::string FileKindAt(const char *name)
{
    const char *kind = name && name[0] ? ov->OV_CallExtension("FileKind", name) : nullptr;
    return kind ? kind : "";
}

std::string FileIdentity(const char *name)
{
    const char *identity = name && name[0] ? ov->OV_CallExtension("FileIdentity", name) : nullptr;
    return identity ? identity : "";
}

bool FileMissing(const char *name)
{
    const std::string kind = FileKindAt(name);
    if (!kind.empty())
        return kind == "nothing";
    // An engine that cannot be asked (no "FileKind"): its open tells, by its reason.
    if (FileOpens(name))
        return false;
    // A file in the place of a folder of its path: nothing can be at the name either.
    const char *reason = ov->OV_CallExtension("LastFileError", "Kind");
    const char *number = ov->OV_CallExtension("LastFileError", "Errno");
    return (reason && strcmp(reason, "Missing") == 0) || (number && nTextLeadingInt(number) == ENOTDIR);
}

char *ReadWholeFile(const char *name, long *size, bool *unreadable)
{
    return ReadWholeFile(name, size, unreadable, nullptr);
}

char *ReadWholeFile(const char *name, long *size, bool *unreadable, FileFailure *why)
{
    if (unreadable)
        *unreadable = false;
    bool missing = false;
    FileFailure failure;
    char *data = ReadWhole(name, size, &missing, &failure);
    if (data)
        MarkReached(name);
    if (!data && !missing && name && name[0])
        SayUnreadable(name, failure, unreadable);
    if (why)
        *why = data || missing ? FileFailure() : failure;
    return data;
}

ov_file_t *OpenFileForReading(const char *name, bool *unreadable)
{
    if (unreadable)
        *unreadable = false;
    bool missing = false;
    FileFailure why;
    ov_file_t *f = OpenOrSayWhy(name, &missing, &why);
    if (!f && !missing && name && name[0])
        SayUnreadable(name, why, unreadable);
    return f;
}

std::string LastFileErrorText()
{
    const char *reason = ov->OV_CallExtension("LastFileError", nullptr);
    return reason && reason[0] ? reason : "unknown error";
}

void ReportFailedWrite(const char *name, const char *reason)
{
    if (t_lines == RefusalLines::None)
        return;
    ov->OV_PrintDebugf(t_lines == RefusalLines::AsWarnings ? 1 : 2, "Unable to save '%s': %s\n", name ? name : "", reason && reason[0] ? reason : "unknown error");
}

namespace {

// Whether the error is one of these.
bool ErrorIs(int error, std::initializer_list<int> errors)
{
    for (int e : errors)
        if (error == e)
            return true;
    return false;
}

// Errors that say nothing stands in the way: a full disk, a refused permission, a
// missing file, a failing device, no memory, a file too large.
bool ErrorOfNoPlace(int error)
{
    return ErrorIs(error, {ENOSPC, EDQUOT, EACCES, EPERM, EROFS, ENOENT, EIO, ENOMEM, EFBIG});
}

// Something that is not the player's file, nor nothing: in the way of it.
bool StandsInTheWay(FileKind kind)
{
    return kind == FileKind::Folder || kind == FileKind::Pipe || kind == FileKind::Device ||
           kind == FileKind::Socket || kind == FileKind::Link;
}

// What helps with a failed save, by its reason, as a sentence.
std::string WhatHelps(const FileFailure &why)
{
    // Named in the sentence before: the notice must fit the message box.
    if (!why.in_the_way.empty() && !why.unsearchable)
        return "Remove it, then play on.";
    if (ErrorIs(why.error, {ENOSPC, EDQUOT}))
        return "Free some space on the device, then play on.";
    if (ErrorIs(why.error, {EACCES, EPERM, EROFS}))
        return "Let the game read and write there, then play on.";
    if (ErrorIs(why.error, {EISDIR, ENOTDIR, EEXIST, ENOTEMPTY, ELOOP}))
        return "Remove what is in the way, then play on.";
    if (why.error == EFBIG)
        return "Move the file out of the game's save folder, then play on.";
    if (why.error == EIO)
        return "The device failed to read or write: check it, then play on.";
    return "Look at that file in the game's save folder, then play on.";
}

}  // namespace

namespace {

// The engine's words for each kind ("FileKind", "InTheWayKind").
const struct {
    const char *words;
    FileKind kind;
} kKindWords[] = {{"nothing", FileKind::Missing},      {"a file", FileKind::File},     {"a folder", FileKind::Folder},
                  {"a named pipe", FileKind::Pipe},    {"a device", FileKind::Device}, {"a socket", FileKind::Socket},
                  {"a link", FileKind::Link}};

FileKind KindOfWords(const char *words)
{
    for (const auto &k : kKindWords)
        if (words && strcmp(words, k.words) == 0)
            return k.kind;
    return FileKind::Unknown;
}

}  // namespace

FileKind KindOfFile(const char *name)
{
    return KindOfWords(name && name[0] ? ov->OV_CallExtension("FileKind", name) : nullptr);
}

const char *KindWords(FileKind kind)
{
    for (const auto &k : kKindWords)
        if (k.kind == kind)
            return k.words;
    return "something";
}

bool FileFailure::KindIsTheReason() const
{
    if (in_the_way.empty())
        return false;
    switch (what) {
    case FileKind::Pipe:
    case FileKind::Device:
    case FileKind::Socket:
        return error == EINVAL;
    case FileKind::Link:
        return error == ELOOP;
    default:
        return false;
    }
}

std::string FileFailure::Reason() const
{
    if (KindIsTheReason())
        return std::string("it is ") + KindWords(what) + ", not a file";
    if (error)
        return strerror(error);
    return text.empty() ? "unknown error" : text;
}

std::string FailureWords(const char *name, const FileFailure &why)
{
    return WhatAndWhy(name, why);
}

FileFailure FailureInWords(const std::string &text)
{
    FileFailure why;
    why.text = text;
    return why;
}

FileFailure LastFileFailure(const char *name, bool sibling)
{
    FileFailure why;
    const char *number = ov->OV_CallExtension("LastFileError", "Errno");
    why.error = number ? nTextLeadingInt(number) : 0;
    if (!why.error)
        why.text = LastFileErrorText();
    // The engine names what it found in the way, the sibling its write goes through
    // included: that is the one to tell.
    const char *in_the_way = ov->OV_CallExtension("LastFileError", "InTheWay");
    if (in_the_way && in_the_way[0]) {
        why.in_the_way = in_the_way;
        why.what = KindOfWords(ov->OV_CallExtension("LastFileError", "InTheWayKind"));
        return why;
    }
    // A folder on the way that refused to be searched: the engine names the part.
    const char *unsearchable = ov->OV_CallExtension("LastFileError", "Unsearchable");
    if (unsearchable && unsearchable[0]) {
        why.in_the_way = unsearchable;
        why.what = FileKind::Folder;
        why.unsearchable = true;
        return why;
    }
    if (!IsPlayersFile(name) || ErrorOfNoPlace(why.error))
        return why;
    // What the engine does not name: a file in the place of a folder of the path, or an
    // engine that keeps no such record. Asked at each place the way may be blocked: the
    // folders of the path, the sibling the write goes through, the file itself.
    std::vector<std::string> places;
    if (why.error == ENOTDIR) {
        const std::string path = name;
        for (size_t slash = path.find('/', 7); slash != std::string::npos; slash = path.find('/', slash + 1))
            places.push_back(path.substr(0, slash));
    }
    if (sibling)
        places.push_back(std::string(name) + ".tmp");
    places.push_back(name);
    for (const std::string &place : places) {
        const FileKind kind = KindOfFile(place.c_str());
        if (StandsInTheWay(kind) || (kind == FileKind::File && place.size() < strlen(name))) {
            why.in_the_way = place;
            why.what = kind;
            break;
        }
    }
    return why;
}

std::string SaveNoticeText(const char *name, const FileFailure &why, FailedStep step)
{
    // The save folder itself did not open at the start: that is the reason of every
    // save of the run, and only a new start opens it again.
    const char *folder = ov && ov->OV_CallExtension ? ov->OV_CallExtension("PlayerFolderProblem", nullptr) : nullptr;
    if (folder && folder[0])
        return std::string(kNoticePrefix) + "the game's save folder " + folder +
               ". Nothing is saved this run: clear the way, then start the game again.";
    const std::string file = Shown(name ? name : "");
    std::string text = step == FailedStep::Read ? kUnreadNoticePrefix : kNoticePrefix;
    text += "\"" + file + "\" in the game's save folder ";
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
            text += std::string(": it is ") + KindWords(why.what) + ", not a file";
        else if (why.unsearchable)
            text += ": the folder \"" + Shown(why.in_the_way) + "\" cannot be searched";
        else
            text += ": \"" + Shown(why.in_the_way) + "\" is " + KindWords(why.what) + " in the way";
    }
    text += why.KindIsTheReason() ? ". " : " (" + why.Reason() + "). ";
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
    // What the engine names is the file, a sibling of it ("<name>.tmp", "<name>.bad") or a
    // part of its way (beneath the save folder or above it).
    if (step == FailedStep::KeepAside && !why.in_the_way.empty() &&
        why.in_the_way.compare(0, strlen(name), name) != 0)
        step = FailedStep::Write;
    t_last_why = why;
    t_last_step = step;
    if (t_lines == RefusalLines::None)
        return;
    const std::string reason = WhatAndWhy(name, why);
    if (step == FailedStep::Folder)
        ReportFailedWrite(name, ("its folder '" + FolderOfName(name) + "' cannot be made (" + reason + ")").c_str());
    else if (step == FailedStep::KeepAside)
        ReportFailedWrite(name,
                          ("the damaged file it would replace could not be kept aside (" + reason + ")").c_str());
    else
        ReportFailedWrite(name, reason.c_str());
    RaiseFailedSaveNotice(name, why, step);
}

void TellRefusedDeletion(const char *name)
{
    const FileFailure why = LastFileFailure(name, false);
    if (!FileMissing(name))
        ReportFailedSave(name, why, FailedStep::Delete);
}

void RaiseFailedSaveNotice(const char *name, const FileFailure &why, FailedStep step)
{
    if (!IsPlayersFile(name))
        return;
    std::string text = SaveNoticeText(name, why, step);
    std::lock_guard<std::mutex> lock(s_notice_lock);
    if (s_notice_raised)
        return;
    s_notice_raised = true;
    s_notice = text;
    s_notice_file = name;
}

void RaisePlayerNotice(const std::string &text)
{
    std::lock_guard<std::mutex> lock(s_notice_lock);
    if (s_notice.empty()) {
        s_notice = text;
        s_notice_file.clear();
    }
}

bool TakeFailedSaveNotice(std::string *text)
{
    std::lock_guard<std::mutex> lock(s_notice_lock);
    if (s_notice.empty())
        return false;
    if (text)
        *text = s_notice;
    s_notice.clear();
    if (!s_notice_file.empty())
        s_told_file = s_notice_file;
    s_notice_file.clear();
    return true;
}

void ResetFailedSaveNotice()
{
    std::lock_guard<std::mutex> lock(s_notice_lock);
    s_notice.clear();
    s_notice_file.clear();
    s_told_file.clear();
    s_notice_raised = false;
}

namespace {

// The notice of the file's refusal is no longer true: taken back while unread, or given
// way to a save still refused; the player who read it reads that it is saved, when
// saved_words (a save made after all, or a deletion: "be written", "be deleted").
void TakeBackNotice(const char *name, const char *next_name, const std::string &next_text, const char *saved_words)
{
    if (!IsPlayersFile(name))
        return;
    std::lock_guard<std::mutex> lock(s_notice_lock);
    const bool waiting = s_notice_file == name;
    const bool told = s_told_file == name;
    if (!waiting && !told)
        return;
    if (told)
        s_told_file.clear();
    if (waiting) {
        // Not read yet: it is no longer true, and goes (or gives way to a save still refused).
        s_notice.clear();
        s_notice_file.clear();
    }
    if (next_name && next_name[0] && IsPlayersFile(next_name)) {
        // Another save still waits: its refusal is what the player needs to know now.
        if (s_notice.empty()) {
            s_notice = next_text;
            s_notice_file = next_name;
        }
        return;
    }
    // Every refused save is made: a later refusal is told again; the player who read that
    // this one was refused reads that it is saved.
    s_notice_raised = false;
    if (told && s_notice.empty() && saved_words) {
        s_notice = std::string("Your progress is saved now: \"") + Shown(name) + "\" in the game's save folder could " +
                   saved_words + " after all.";
        s_notice_file.clear();
    }
}

}  // namespace

void TellSaveMadeAfterAll(const char *name, const char *next_name, const std::string &next_text, bool deleted)
{
    TakeBackNotice(name, next_name, next_text, deleted ? "be deleted" : "be written");
}

void TellRefusedSaveSuperseded(const char *name, const char *next_name, const std::string &next_text)
{
    TakeBackNotice(name, next_name, next_text, nullptr);
}

WriteFailure WriteThroughSibling(const char *name, const void *data, size_t size, FileFailure *why)
{
    auto write = reinterpret_cast<ov_write_file_replacing_fn>(ov->ext ? ov->ext[OV_EXT_WRITE_FILE_REPLACING] : nullptr);
    if (!write) {
        *why = FailureInWords("the engine has no safe writer");
        return WriteFailure::Open;
    }
    int result = write(name, data, size);
    if (result == OV_WRITE_DONE)
        return WriteFailure::None;
    *why = LastFileFailure(name);
    return result == OV_WRITE_NOT_OPENED ? WriteFailure::Open : WriteFailure::Write;
}

namespace {

// True when the file opens and holds exactly these bytes (its size is compared first,
// so a copy of another length is not read).
bool FileHolds(const char *name, const char *data, long size)
{
    ov_file_t *f = ov->OV_OpenFile(name, "rb");
    if (!f)
        return false;
    bool same = ov->OV_SetFilePosition(f, 0, 2) && ov->OV_GetFilePosition(f) == size &&
                ov->OV_SetFilePosition(f, 0, 0);
    char block[65536];
    for (long at = 0; same && at < size;) {
        unsigned want = (unsigned)(size - at < (long)sizeof block ? size - at : (long)sizeof block);
        same = ov->OV_ReadFile(block, want, f) == want && memcmp(block, data + at, want) == 0;
        at += want;
    }
    ov->OV_CloseFile(f);
    return same;
}

}  // namespace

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
    return WhatAndWhy(name, t_last_why);
}

// Walks "<name>.bad", "<name>.bad2", ... up to ".bad999": a copy with the same bytes is
// the one; the first name where no file opens takes the new copy (something else in
// its way fails the copy, said with what it is).
DamagedCopy KeepDamagedCopy(const char *name)
{
    DamagedCopy copy;
    long size = 0;
    bool missing = false;
    char *data = ReadWhole(name, &size, &missing, &copy.why);
    if (!data) {
        copy.missing = missing;
        copy.reason = WhatAndWhy(name, copy.why);
        return copy;
    }
    for (int n = 1; n <= 999; n++) {
        std::string candidate = std::string(name) + ".bad";
        if (n > 1)
            candidate += std::to_string(n);
        if (FileHolds(candidate.c_str(), data, size)) {
            copy.kept = true;
        } else if (FileOpens(candidate.c_str()) || KindOfFile(candidate.c_str()) == FileKind::File) {
            continue;  // an earlier copy, readable or not, is never written over
        } else {
            // A copy is none of the player's progress: its failure is said once, by the
            // caller, with this reason.
            copy.kept = WriteThroughSibling(candidate.c_str(), data, (size_t)size, &copy.why) == WriteFailure::None;
        }
        if (copy.kept)
            copy.name = candidate;
        break;
    }
    free(data);
    if (!copy.kept && !copy.why.error && copy.why.text.empty())
        copy.why = FailureInWords("every name for a copy is taken");
    if (!copy.kept)
        copy.reason = WhatAndWhy(name, copy.why);
    return copy;
}

bool KeepAsideBeforeWriting(const char *name, std::string *kept_as)
{
    if (kept_as)
        kept_as->clear();
    if (FileMissing(name))
        return true;
    DamagedCopy copy = KeepDamagedCopy(name);
    if (copy.kept) {
        if (kept_as)
            *kept_as = copy.name;
        return true;
    }
    // Gone since it was asked: nothing is left to keep aside or to lose.
    if (copy.missing)
        return true;
    ReportFailedSave(name, copy.why, FailedStep::KeepAside);
    return false;
}

DamagedCopy DamagedFileHold::KeepAside(const char *name)
{
    DamagedCopy copy = KeepDamagedCopy(name);
    held_ = !copy.kept;
    return copy;
}

bool DamagedFileHold::MayWrite(const char *name)
{
    if (!held_)
        return true;
    std::string kept_as;
    if (!KeepAsideBeforeWriting(name, &kept_as))
        return false;
    held_ = false;
    if (kept_as.empty())
        ov->OV_Printf("The damaged file '%s' is gone: nothing is left to keep aside.\n", name);
    else
        ov->OV_Printf("The damaged file '%s' is kept aside as '%s' now: it is written over.\n", name, kept_as.c_str());
    return true;
}

std::string FolderOfName(const char *name)
{
    const char *slash = name ? strrchr(name, '/') : nullptr;
    if (!slash || slash == name || slash[-1] == '/')
        return "";
    return std::string(name, slash - name);
}

void CreateFolderOf(const char *name)
{
    const char *slash = name ? strrchr(name, '/') : nullptr;
    if (!slash || slash == name || slash[-1] == '/')
        return;
    char folder[512];
    int n = snprintf(folder, sizeof folder, "%.*s", (int)(slash - name), name);
    if (n > 0 && n < (int)sizeof folder)
        ov->OV_CreateDirectory(folder);
}

bool KeepHeldFileAside(const char *name)
{
    {
        std::lock_guard<std::mutex> lock(s_held_lock);
        if (!s_held.count(name))
            return true;
    }
    DamagedFileHold hold;
    hold.Hold();
    if (!hold.MayWrite(name))
        return false;
    std::lock_guard<std::mutex> lock(s_held_lock);
    s_held.erase(name);
    return true;
}

bool WasUnreached(const char *name)
{
    std::lock_guard<std::mutex> lock(s_held_lock);
    return name && s_unreached.count(name) > 0;
}

void KeepsWhatWasRead(const char *name)
{
    MarkReached(name);
}

bool MayWriteUnreached(const char *name)
{
    if (!WasUnreached(name))
        return true;
    // Nothing at the name any more: there is nothing to lose.
    if (FileMissing(name)) {
        std::lock_guard<std::mutex> lock(s_held_lock);
        s_unreached.erase(name);
        return true;
    }
    // While the way is still blocked, that is the reason told; once it is clear, that
    // the file has not been read.
    if (!FileOpens(name)) {
        const FileFailure now = LastFileFailure(name, false);
        if (WayIsBlocked(name, now)) {
            ReportFailedSave(name, now);
            return false;
        }
    }
    ReportFailedSave(name, FailureInWords("it could not be reached when it was read, so it is kept as it is until "
                                          "it has been read"));
    return false;
}

void HoldUnreadFile(const char *name)
{
    if (!IsPlayersFile(name))
        return;
    std::lock_guard<std::mutex> lock(s_held_lock);
    s_held.insert(name);
}

void ForgetHeldFiles()
{
    std::lock_guard<std::mutex> lock(s_held_lock);
    s_held.clear();
    s_unreached.clear();
}

namespace {

// A registered player's file, a numbered run of them (prefix, number, suffix) or a
// pattern of them (prefix, any name, suffix).
struct PlayerFileNames {
    std::string prefix, suffix;
    int first, last;  // last < first: one name, prefix alone
    int digits;       // numbered: at least this many digits ("%04d"), 0: as "%d"
    bool any;         // the part between prefix and suffix is any name within one folder
    bool any_depth;   // ... or in any folder below ("**")
};

// Filled by static objects before main, read at the start: no lock.
std::vector<PlayerFileNames> &PlayerFileList()
{
    static std::vector<PlayerFileNames> list;
    return list;
}

// What a write cut short leaves beside a file: its sibling, and its kept copy's sibling.
const char *const kUnfinished[] = {".tmp", ".bad.tmp"};

bool EndsWith(const std::string &text, const std::string &ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

bool StartsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

// The n-th name's number as the pattern writes it.
std::string NumberText(const PlayerFileNames &names, int n)
{
    char text[16];
    snprintf(text, sizeof text, "%0*d", names.digits, n);
    return text;
}

// Whether the name is one of the registered file names (not a sibling or a copy).
bool HoldsName(const PlayerFileNames &names, const std::string &name)
{
    if (!names.any && names.last < names.first)
        return name == names.prefix;
    if (name.size() < names.prefix.size() + names.suffix.size() + 1 || !StartsWith(name, names.prefix) ||
        !EndsWith(name, names.suffix))
        return false;
    const std::string middle = name.substr(names.prefix.size(), name.size() - names.prefix.size() - names.suffix.size());
    // Only a name that keeps to its folder (no ".", ".." or empty part) is a pattern's.
    if (names.any)
        return (names.any_depth || middle.find('/') == std::string::npos) && !OV_PlayerNameFault(name.c_str());
    if (middle.size() > 9 || middle.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int n = nTextLeadingInt(middle.c_str());
    return n >= names.first && n <= names.last && middle == NumberText(names, n);
}

// The file a player path belongs to: the path without what writes add beside a file
// (".tmp" of a write, ".bad" or ".bad<N>" of a kept copy, and ".tmp" of those).
std::string FileOfPath(std::string name)
{
    if (EndsWith(name, ".tmp"))
        name.resize(name.size() - 4);
    const size_t bad = name.rfind(".bad");
    if (bad != std::string::npos) {
        const std::string tail = name.substr(bad + 4);
        if (tail.empty() || (tail.size() <= 3 && tail.find_first_not_of("0123456789") == std::string::npos &&
                             tail[0] != '0' && tail != "1"))
            name.resize(bad);
    }
    return name;
}

// The leftovers said this run that could not be removed: said once, not at every sweep.
std::mutex s_stuck_lock;
std::set<std::string> s_stuck;

// Whether a sweep's failure at the name is to be said: the first time in a run, or the
// first time again after the name came clear. A name that came clear is forgotten.
bool FirstTimeStuck(const std::string &name, bool stuck)
{
    std::lock_guard<std::mutex> lock(s_stuck_lock);
    if (!stuck) {
        s_stuck.erase(name);
        return false;
    }
    return s_stuck.insert(name).second;
}

// Says what stands at a leftover's name and removes it without opening it.
void RemoveUnfinishedWrite(const std::string &name)
{
    const std::string kind = FileKindAt(name.c_str());
    if (kind == "nothing")
        return;
    // Tried at every sweep (the way may be clear now); a failure is said once a run.
    const std::string what = kind.empty() ? "" : kind == "a file" ? "" : " (" + kind + ")";
    if (ov->OV_CallExtension("ClearLeftover", name.c_str())) {
        ov->OV_Printf("Removed '%s'%s, left by a write that was cut short.\n", name.c_str(), what.c_str());
        FirstTimeStuck(name, false);
        return;
    }
    const std::string reason = LastFileErrorText();
    if (FirstTimeStuck(name, true))
        ov->OV_PrintDebugf(1, "Unable to remove '%s', left by a write that was cut short: %s\n", name.c_str(),
                           reason.c_str());
}

// The folder a registered name or pattern lies in, as ListPlayerFolder takes it
// ("user://profiles"; "user://" for a name at the top of the player's folder).
std::string FolderOf(const PlayerFileNames &names)
{
    const size_t slash = names.prefix.rfind('/');
    return slash < 7 ? std::string("user://") : names.prefix.substr(0, slash);
}

// A listed entry's player name: the folder and the entry.
std::string InFolder(const std::string &folder, const std::string &entry)
{
    return folder.size() == 7 ? folder + entry : folder + "/" + entry;
}

// Whether the name is a leftover of a write to a registered file beside it: it ends as
// one ends and, without that ending, is a name a pattern whose files lie in the folder
// holds (the registry's own matching).
bool IsLeftoverOfFolder(const std::string &folder, const std::string &name)
{
    for (const char *unfinished : kUnfinished) {
        if (!EndsWith(name, unfinished))
            continue;
        const std::string file = name.substr(0, name.size() - strlen(unfinished));
        for (const PlayerFileNames &names : PlayerFileList())
            if (!names.any_depth && FolderOf(names) == folder && HoldsName(names, file))
                return true;
    }
    return false;
}

// The leftovers in one folder of the player's: the folder is listed once and only the
// names found there are asked about.
void RemoveUnfinishedWritesIn(const std::string &folder)
{
    const char *listed = ov->OV_CallExtension("ListPlayerFolder", folder.c_str());
    if (!listed) {
        // No folder, no leftovers; anything else that keeps the folder from being listed
        // (a link or a pipe in its place, no permission) is said, once a run.
        const std::string reason = LastFileErrorText();
        if (FirstTimeStuck(folder, FileKindAt(folder.c_str()) != "nothing"))
            ov->OV_PrintDebugf(1, "Unable to look in '%s' for writes that were cut short: %s\n", folder.c_str(),
                               reason.c_str());
        return;
    }
    FirstTimeStuck(folder, false);
    std::vector<std::string> entries;
    for (const char *at = listed; *at;) {
        const char *end = strchr(at, '\n');
        if (!end)
            break;
        entries.emplace_back(at, end - at);
        at = end + 1;
    }
    for (const std::string &entry : entries) {
        const std::string name = InFolder(folder, entry);
        if (IsLeftoverOfFolder(folder, name))
            RemoveUnfinishedWrite(name);
    }
}

// Whether a registered name lies in the folder (a "user://" name ending in '/').
bool HoldsFolder(const std::string &folder)
{
    if (folder != "user://" && OV_PlayerNameFault(folder.substr(0, folder.size() - 1).c_str()))
        return false;
    for (const PlayerFileNames &names : PlayerFileList())
        if (StartsWith(names.prefix, folder) || (names.any_depth && StartsWith(folder, names.prefix)))
            return true;
    return false;
}

// The engine's question (OV_EXT_SET_PLAYER_PATH_CHECK): a file's name, or a folder's
// with its final '/'.
int CheckPlayerPath(const char *name)
{
    if (name && IsPlayersFile(name) && EndsWith(name, "/"))
        return HoldsFolder(name) ? 1 : 0;
    return IsRegisteredPlayerPath(name) ? 1 : 0;
}

}  // namespace

PlayerFile::PlayerFile(const char *in_players_folder, int first, int last)
{
    std::string pattern = IsPlayersFile(in_players_folder) ? in_players_folder
                                                           : std::string("user://") + in_players_folder;
    PlayerFileNames names{pattern, "", 0, -1, 0, false, false};
    size_t at = pattern.find('%');
    if (pattern.find("**") != std::string::npos) {
        at = pattern.find("**");
        names = {pattern.substr(0, at), pattern.substr(at + 2), 0, -1, 0, true, true};
    } else if (pattern.find('*') != std::string::npos) {
        at = pattern.find('*');
        names = {pattern.substr(0, at), pattern.substr(at + 1), 0, -1, 0, true, false};
    } else if (at != std::string::npos && last >= first) {
        const size_t d = pattern.find('d', at);
        if (d != std::string::npos) {
            names = {pattern.substr(0, at), pattern.substr(d + 1), first, last, 0, false, false};
            if (d > at + 1)
                names.digits = nTextLeadingInt(pattern.substr(at + 1, d - at - 1).c_str());
        }
    }
    PlayerFileList().push_back(names);
}

bool IsRegisteredPlayerPath(const char *name)
{
    // A pattern's "*" or "**" matches only a name that keeps to its folder.
    if (!IsPlayersFile(name) || OV_PlayerNameFault(name) || !name[7])
        return false;
    const std::string file = FileOfPath(name);
    for (const PlayerFileNames &names : PlayerFileList())
        if (HoldsName(names, file))
            return true;
    return false;
}

std::vector<std::string> RegisteredPlayerPaths(std::vector<std::string> *patterns)
{
    std::vector<std::string> paths;
    for (const PlayerFileNames &names : PlayerFileList()) {
        if (names.any) {
            if (patterns)
                patterns->push_back(names.prefix + (names.any_depth ? "**" : "*") + names.suffix);
        } else if (names.last < names.first) {
            paths.push_back(names.prefix);
        } else {
            for (int n = names.first; n <= names.last; n++)
                paths.push_back(names.prefix + NumberText(names, n) + names.suffix);
        }
    }
    return paths;
}

void InstallPlayerPathCheck()
{
    auto install = reinterpret_cast<ov_set_player_path_check_fn>(ov->ext ? ov->ext[OV_EXT_SET_PLAYER_PATH_CHECK]
                                                                          : nullptr);
    if (install)
        install(CheckPlayerPath);
}

void RemoveUnfinishedWrites(const char *under)
{
    if (!under) {  // a start's whole sweep: each leftover is said afresh
        std::lock_guard<std::mutex> lock(s_stuck_lock);
        s_stuck.clear();
    }
    // Each folder that registered files lie in, once (a developer's tree of edits, "**",
    // is the tools' own).
    std::vector<std::string> folders;
    for (const PlayerFileNames &names : PlayerFileList()) {
        if (names.any_depth)
            continue;
        if (under && !StartsWith(names.prefix, under) && !StartsWith(under, names.prefix))
            continue;
        const std::string folder = FolderOf(names);
        bool listed = false;
        for (const std::string &f : folders)
            listed = listed || f == folder;
        if (!listed)
            folders.push_back(folder);
    }
    for (const std::string &folder : folders)
        RemoveUnfinishedWritesIn(folder);
}
