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

// Opens for reading; on failure *missing says whether nothing is at the name and
// *reason why it does not open.
ov_file_t *OpenOrSayWhy(const char *name, bool *missing, std::string *reason)
{
    *missing = false;
    ov_file_t *f = name && name[0] ? ov->OV_OpenFile(name, "rb") : nullptr;
    if (f || !name || !name[0])
        return f;
    const char *kind = ov->OV_CallExtension("LastFileError", "Kind");
    *reason = LastFileErrorText();
    // A file in the place of a folder of its path: nothing can be at the name either.
    *missing = (kind && strcmp(kind, "Missing") == 0) || *reason == strerror(ENOTDIR);
    return nullptr;
}

// Reads the whole file without the rule of unreadable player files (the copy of a
// damaged file reads so); on failure *missing and *reason as OpenOrSayWhy, a file too
// large to address giving the system's words for it.
char *ReadWhole(const char *name, long *size, bool *missing, std::string *reason)
{
    *size = 0;
    ov_file_t *f = OpenOrSayWhy(name, missing, reason);
    if (!f)
        return nullptr;
    long length = -1;
    if (ov->OV_SetFilePosition(f, 0, 2))
        length = ov->OV_GetFilePosition(f);
    if (length < 0 || length >= INT32_MAX || !ov->OV_SetFilePosition(f, 0, 0)) {
        ov->OV_CloseFile(f);
        *reason = length >= INT32_MAX ? strerror(EFBIG) : LastFileErrorText();
        return nullptr;
    }
    char *data = (char *)malloc((size_t)length + 1);
    if (!data) {
        ov->OV_CloseFile(f);
        *reason = strerror(ENOMEM);
        return nullptr;
    }
    unsigned got = length > 0 ? ov->OV_ReadFile(data, (unsigned)length, f) : 0;
    if ((long)got != length)
        *reason = LastFileErrorText();
    ov->OV_CloseFile(f);
    if ((long)got != length) {
        free(data);
        return nullptr;
    }
    data[length] = '\0';
    *size = length;
    return data;
}

// The rule of a file that is there but cannot be read: a player's file is said, with
// why, and held until it can be read and kept aside.
void SayUnreadable(const char *name, const std::string &reason, bool *unreadable)
{
    if (unreadable)
        *unreadable = true;
    if (!IsPlayersFile(name))
        return;
    ov->OV_PrintDebugf(2,
                       "The file '%s' is there but cannot be read (%s): it is kept as it is and not written over "
                       "before it can be read and kept aside.\n",
                       name, reason.c_str());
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

bool FileMissing(const char *name)
{
    const std::string kind = FileKindAt(name);
    if (!kind.empty())
        return kind == "nothing";
    // An engine that cannot be asked (no "FileKind"): its open tells, by its reason.
    if (FileOpens(name))
        return false;
    const char *reason = ov->OV_CallExtension("LastFileError", "Kind");
    return reason && strcmp(reason, "Missing") == 0;
}

char *ReadWholeFile(const char *name, long *size, bool *unreadable)
{
    if (unreadable)
        *unreadable = false;
    bool missing = false;
    std::string reason;
    char *data = ReadWhole(name, size, &missing, &reason);
    if (!data && !missing && name && name[0])
        SayUnreadable(name, reason, unreadable);
    return data;
}

ov_file_t *OpenFileForReading(const char *name, bool *unreadable)
{
    if (unreadable)
        *unreadable = false;
    bool missing = false;
    std::string reason;
    ov_file_t *f = OpenOrSayWhy(name, &missing, &reason);
    if (!f && !missing && name && name[0])
        SayUnreadable(name, reason, unreadable);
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

// Whether the system's reason is one of the errors.
bool ReasonIs(const std::string &reason, std::initializer_list<int> errors)
{
    for (int e : errors)
        if (reason == strerror(e))
            return true;
    return false;
}

// What helps with a failed save, by its reason, as a sentence.
const char *WhatHelps(const std::string &reason)
{
    if (ReasonIs(reason, {ENOSPC, EDQUOT}))
        return "Free some space on the device, then play on.";
    if (ReasonIs(reason, {EACCES, EPERM, EROFS}))
        return "Let the game read and write there, then play on.";
    // The engine's words for something other than a file in the way name it and end so.
    if (ReasonIs(reason, {EISDIR, ENOTDIR, EEXIST, ENOTEMPTY, ELOOP}) || reason.find(", not a file") != std::string::npos)
        return "Remove what is in the way, then play on.";
    return "Free some space or remove what is in the way, then play on.";
}

}  // namespace

std::string SaveNoticeText(const char *name, const char *reason, FailedStep step)
{
    std::string file = name ? name : "";
    if (IsPlayersFile(file.c_str()))
        file = file.substr(7);
    const std::string why = reason && reason[0] ? reason : "unknown error";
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
    }
    text += " (" + why + "). ";
    text += WhatHelps(why);
    return text;
}

void ReportFailedSave(const char *name, const char *reason, FailedStep step)
{
    name = name ? name : "";
    reason = reason && reason[0] ? reason : "unknown error";
    if (step == FailedStep::KeepAside)
        ReportFailedWrite(name, (std::string("the damaged file it would replace could not be kept aside (") + reason +
                                 ")").c_str());
    else
        ReportFailedWrite(name, reason);
    if (!IsPlayersFile(name))
        return;
    std::string text = SaveNoticeText(name, reason, step);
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
WriteFailure WriteThroughSibling(const char *name, const void *data, size_t size, std::string *reason)
{
    auto write = reinterpret_cast<ov_write_file_replacing_fn>(ov->ext ? ov->ext[OV_EXT_WRITE_FILE_REPLACING] : nullptr);
    if (!write) {
        *reason = "the engine has no safe writer";
        return WriteFailure::Open;
    }
    int result = write(name, data, size);
    if (result == OV_WRITE_DONE)
        return WriteFailure::None;
    *reason = LastFileErrorText();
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
    std::string reason;
    WriteFailure failure = WriteThroughSibling(name, data, size, &reason);
    if (failure == WriteFailure::None)
        return true;
    if (failure == WriteFailure::Open)
        ov->OV_Popupf(1, "Unable to open file '%s' for writing.\n", name);
    else
        ov->OV_Popupf(1, "Unable to write file '%s'.\n", name);
    if (players_data)
        ReportFailedSave(name, reason.c_str());
    else
        ReportFailedWrite(name, reason.c_str());
    return false;
}

// Walks "<name>.bad", "<name>.bad2", ... up to ".bad999": a copy with the same bytes is
// the one; the first name where no file opens takes the new copy (something else in
// its way fails the copy, said with what it is).
DamagedCopy KeepDamagedCopy(const char *name)
{
    DamagedCopy copy;
    long size = 0;
    bool missing = false;
    char *data = ReadWhole(name, &size, &missing, &copy.reason);
    if (!data)
        return copy;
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
            copy.kept = WriteThroughSibling(candidate.c_str(), data, (size_t)size, &copy.reason) == WriteFailure::None;
        }
        if (copy.kept)
            copy.name = candidate;
        break;
    }
    free(data);
    if (!copy.kept && copy.reason.empty())
        copy.reason = "every name for a copy is taken";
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
    ReportFailedSave(name, copy.reason.c_str(), FailedStep::KeepAside);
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
    if (names.any)
        return names.any_depth || middle.find('/') == std::string::npos;
    if (middle.size() > 9 || middle.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int n = atoi(middle.c_str());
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

// Says what stands at a leftover's name and removes it without opening it.
void RemoveUnfinishedWrite(const std::string &name)
{
    const std::string kind = FileKindAt(name.c_str());
    if (kind == "nothing")
        return;
    {
        std::lock_guard<std::mutex> lock(s_stuck_lock);
        if (s_stuck.count(name))
            return;
    }
    const std::string what = kind.empty() ? "" : kind == "a file" ? "" : " (" + kind + ")";
    if (ov->OV_CallExtension("ClearLeftover", name.c_str()))
        ov->OV_Printf("Removed '%s'%s, left by a write that was cut short.\n", name.c_str(), what.c_str());
    else {
        ov->OV_PrintDebugf(1, "Unable to remove '%s', left by a write that was cut short: %s\n", name.c_str(),
                           LastFileErrorText().c_str());
        std::lock_guard<std::mutex> lock(s_stuck_lock);
        s_stuck.insert(name);
    }
}

// The leftovers beside every file of a pattern: the folder is listed.
void RemoveUnfinishedWritesOfPattern(const PlayerFileNames &names)
{
    const size_t slash = names.prefix.rfind('/');
    const std::string folder = names.prefix.substr(0, slash);
    const char *listed = ov->OV_CallExtension("ListPlayerFolder", folder.c_str());
    if (!listed)
        return;
    std::vector<std::string> entries;
    for (const char *at = listed; *at;) {
        const char *end = strchr(at, '\n');
        if (!end)
            break;
        entries.emplace_back(at, end - at);
        at = end + 1;
    }
    for (const std::string &entry : entries) {
        const std::string name = folder + "/" + entry;
        for (const char *unfinished : kUnfinished)
            if (EndsWith(name, unfinished) && HoldsName(names, name.substr(0, name.size() - strlen(unfinished))))
                RemoveUnfinishedWrite(name);
    }
}

int CheckPlayerPath(const char *name)
{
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
                names.digits = atoi(pattern.substr(at + 1, d - at - 1).c_str());
        }
    }
    PlayerFileList().push_back(names);
}

bool IsRegisteredPlayerPath(const char *name)
{
    if (!IsPlayersFile(name))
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
    for (const PlayerFileNames &names : PlayerFileList()) {
        if (under && !StartsWith(names.prefix, under) && !StartsWith(under, names.prefix))
            continue;
        if (names.any) {
            if (!names.any_depth)  // a developer's tree of edits is the tools' own
                RemoveUnfinishedWritesOfPattern(names);
            continue;
        }
        const bool numbered = names.last >= names.first;
        for (int n = numbered ? names.first : 0; n <= (numbered ? names.last : 0); n++) {
            std::string name = numbered ? names.prefix + NumberText(names, n) + names.suffix : names.prefix;
            if (under && name.compare(0, strlen(under), under) != 0)
                continue;
            for (const char *unfinished : kUnfinished)
                RemoveUnfinishedWrite(name + unfinished);
        }
    }
}
