// File helpers: the one reader (a missing file told apart from one that cannot be read),
// the one writer of player files (the engine's crash-safe writer), copies of damaged
// files and the rule that a damaged or unreadable file is written over only once its
// copy is kept, and the clearing of what writes cut short left.
#include "app/services/filehelpers.h"

#include "nstring.h"
#include "orvex.h"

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

// The player's notice of a failed save: written by any thread, taken by the screens.
std::mutex s_notice_lock;
std::string s_notice;
bool s_notice_raised = false;  // once per run

// The player's files that were found unreadable (or damaged without a copy) and must be
// kept aside before they are written.
std::mutex s_held_lock;
std::set<std::string> s_held;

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
    const char *kind = KindWords(why.what);
    if (why.in_the_way == (name ? name : ""))
        return std::string("it is ") + kind + ", not a file: " + why.Reason();
    return "'" + why.in_the_way + "' is " + kind + " in the way: " + why.Reason();
}

// The rule of a file that is there but cannot be read: a player's file is said, with
// why, and held until it can be read and kept aside.
void SayUnreadable(const char *name, const FileFailure &why, bool *unreadable)
{
    if (unreadable)
        *unreadable = true;
    if (!IsPlayersFile(name))
        return;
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

bool FileMissing(const char *name)
{
    if (FileOpens(name))
        return false;
    // A file in the place of a folder of its path: nothing can be at the name either.
    const char *kind = ov->OV_CallExtension("LastFileError", "Kind");
    const char *number = ov->OV_CallExtension("LastFileError", "Errno");
    return (kind && strcmp(kind, "Missing") == 0) || (number && atoi(number) == ENOTDIR);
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
    ov->OV_PrintDebugf(2, "Unable to save '%s': %s\n", name ? name : "", reason && reason[0] ? reason : "unknown error");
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
    if (!why.in_the_way.empty())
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
    return "Look at that place in the game's save folder, then play on.";
}

}  // namespace

FileKind KindOfFile(const char *name)
{
    static const struct {
        const char *word;
        FileKind kind;
    } kKinds[] = {{"Missing", FileKind::Missing}, {"File", FileKind::File},     {"Folder", FileKind::Folder},
                  {"Pipe", FileKind::Pipe},       {"Device", FileKind::Device}, {"Socket", FileKind::Socket},
                  {"Link", FileKind::Link}};
    const char *word = name && name[0] ? ov->OV_CallExtension("FileKind", name) : nullptr;
    for (const auto &k : kKinds)
        if (word && strcmp(word, k.word) == 0)
            return k.kind;
    return FileKind::Unknown;
}

const char *KindWords(FileKind kind)
{
    switch (kind) {
    case FileKind::Missing:
        return "nothing";
    case FileKind::File:
        return "a file";
    case FileKind::Folder:
        return "a folder";
    case FileKind::Pipe:
        return "a named pipe";
    case FileKind::Device:
        return "a device";
    case FileKind::Socket:
        return "a socket";
    case FileKind::Link:
        return "a link";
    case FileKind::Unknown:
        break;
    }
    return "something";
}

std::string FileFailure::Reason() const
{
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
    why.error = number ? atoi(number) : 0;
    if (!why.error)
        why.text = LastFileErrorText();
    if (!IsPlayersFile(name) || ErrorOfNoPlace(why.error))
        return why;
    // Where the way may be blocked: a file in the place of a folder of the path, the
    // sibling the write goes through, the file itself.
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
    const std::string file = Shown(name ? name : "");
    std::string text = kNoticePrefix;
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
        text += "cannot be saved, as its folder cannot be made";
        break;
    }
    if (!why.in_the_way.empty()) {
        if (why.in_the_way == (name ? name : ""))
            text += std::string(": it is ") + KindWords(why.what) + ", not a file";
        else
            text += ": \"" + Shown(why.in_the_way) + "\" is " + KindWords(why.what) + " in the way";
    }
    text += " (" + why.Reason() + "). ";
    text += WhatHelps(why);
    return text;
}

void ReportFailedSave(const char *name, const FileFailure &why, FailedStep step)
{
    name = name ? name : "";
    const std::string reason = WhatAndWhy(name, why);
    if (step == FailedStep::KeepAside)
        ReportFailedWrite(name,
                          ("the damaged file it would replace could not be kept aside (" + reason + ")").c_str());
    else
        ReportFailedWrite(name, reason.c_str());
    RaiseFailedSaveNotice(name, why, step);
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
}

bool TakeFailedSaveNotice(std::string *text)
{
    std::lock_guard<std::mutex> lock(s_notice_lock);
    if (s_notice.empty())
        return false;
    if (text)
        *text = s_notice;
    s_notice.clear();
    return true;
}

void ResetFailedSaveNotice()
{
    std::lock_guard<std::mutex> lock(s_notice_lock);
    s_notice.clear();
    s_notice_raised = false;
}

namespace {

// Where a write failed: making the sibling, or anything later.
enum class WriteFailure { None, Open, Write };

// The engine's crash-safe writer (a fresh sibling that never follows a link, flushed,
// synced, renamed over, the folder synced); the reason of a failure as the engine says it.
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

bool SaveFileReplacing(const char *name, const void *data, size_t size, bool players_data)
{
    if (!name || !name[0])
        return false;
    if (!KeepHeldFileAside(name))
        return false;
    FileFailure why;
    WriteFailure failure = WriteThroughSibling(name, data, size, &why);
    if (failure == WriteFailure::None)
        return true;
    if (failure == WriteFailure::Open)
        ov->OV_Popupf(1, "Unable to open file '%s' for writing.\n", name);
    else
        ov->OV_Popupf(1, "Unable to write file '%s'.\n", name);
    if (players_data)
        ReportFailedSave(name, why);
    else
        ReportFailedWrite(name, WhatAndWhy(name, why).c_str());
    return false;
}

// Walks "<name>.bad", "<name>.bad2", ... up to ".bad999": a copy with the same bytes is
// the one; the first name where nothing opens takes the new copy.
DamagedCopy KeepDamagedCopy(const char *name)
{
    DamagedCopy copy;
    long size = 0;
    bool missing = false;
    char *data = ReadWhole(name, &size, &missing, &copy.why);
    if (!data) {
        copy.reason = WhatAndWhy(name, copy.why);
        return copy;
    }
    for (int n = 1; n <= 999; n++) {
        std::string candidate = std::string(name) + ".bad";
        if (n > 1)
            candidate += std::to_string(n);
        if (FileHolds(candidate.c_str(), data, size)) {
            copy.kept = true;
        } else if (FileOpens(candidate.c_str())) {
            continue;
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

void HoldUnreadFile(const char *name)
{
    if (!IsPlayersFile(name))
        return;
    std::lock_guard<std::mutex> lock(s_held_lock);
    s_held.insert(name);
}

void ReleaseHeldFiles()
{
    std::lock_guard<std::mutex> lock(s_held_lock);
    s_held.clear();
}

namespace {

// A registered player's file, or a numbered run of them: prefix, number, suffix.
struct PlayerFileNames {
    std::string prefix, suffix;
    int first, last;  // last < first: one name, prefix alone
};

// Filled by static objects before main, read at the start: no lock.
std::vector<PlayerFileNames> &PlayerFileList()
{
    static std::vector<PlayerFileNames> list;
    return list;
}

// What a write cut short leaves beside a file: its sibling, and its kept copy's sibling.
const char *const kUnfinished[] = {".tmp", ".bad.tmp"};

void RemoveUnfinishedWrite(const std::string &name)
{
    // Only a file that reads: a folder or anything else in that place is not one of
    // ours, and stays (a later write of that file says why it fails).
    if (!FileOpens(name.c_str()))
        return;
    if (ov->OV_DeleteFile(name.c_str()))
        ov->OV_Printf("Removed '%s', left by a write that was cut short.\n", name.c_str());
    else
        ov->OV_PrintDebugf(1, "Unable to remove '%s', left by a write that was cut short: %s\n", name.c_str(),
                           LastFileErrorText().c_str());
}

}  // namespace

PlayerFile::PlayerFile(const char *in_players_folder, int first, int last)
{
    std::string pattern = IsPlayersFile(in_players_folder) ? in_players_folder
                                                           : std::string("user://") + in_players_folder;
    size_t at = pattern.find("%d");
    if (at == std::string::npos || last < first)
        PlayerFileList().push_back({pattern, "", 0, -1});
    else
        PlayerFileList().push_back({pattern.substr(0, at), pattern.substr(at + 2), first, last});
}

void RemoveUnfinishedWrites(const char *under)
{
    for (const PlayerFileNames &names : PlayerFileList()) {
        const bool numbered = names.last >= names.first;
        for (int n = numbered ? names.first : 0; n <= (numbered ? names.last : 0); n++) {
            std::string name = numbered ? names.prefix + std::to_string(n) + names.suffix : names.prefix;
            if (under && name.compare(0, strlen(under), under) != 0)
                continue;
            for (const char *unfinished : kUnfinished)
                RemoveUnfinishedWrite(name + unfinished);
        }
    }
}
