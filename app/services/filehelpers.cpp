// File helpers: the one reader (a missing file told apart from one that cannot be read),
// what stands at a name and why a file operation failed, and the engine's crash-safe
// writer called alone. Damaged files, unreached files and the registry live beside them
// (damaged-files.cpp, unreached-files.cpp, player-registry.cpp); what a save tells is the
// writer's (player-writer.cpp, player-writer-notice.cpp).
#include "app/services/filehelpers.h"
#include "app/services/unreached-files.h"
#include "ntextnumber.h"

#include "orvex.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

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
    *why = LastFileFailure(name);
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
        *why = length >= INT32_MAX ? FailureOf(EFBIG) : LastFileFailure(name);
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
        *why = LastFileFailure(name);
    ov->OV_CloseFile(f);
    if ((long)got != length) {
        free(data);
        return nullptr;
    }
    data[length] = '\0';
    *size = length;
    return data;
}


// What stands in the way, in a clause: "'user://profiles/1.xml' is a folder in the way:
// Is a directory"; the reason alone when nothing does.
std::string WhatAndWhy(const char *name, const FileFailure &why)
{
    if (why.in_the_way.empty())
        return why.Reason();
    if (why.unsearchable)
        return "'" + why.in_the_way + "' cannot be searched: " + why.Reason();
    const std::string kind = why.WhatWords();
    const std::string because = why.KindIsTheReason() ? "" : ": " + why.Reason();
    if (why.in_the_way == (name ? name : ""))
        return std::string("it is ") + kind + ", not a file" + because;
    return "'" + why.in_the_way + "' is " + kind + " in the way" + because;
}

}  // namespace

bool IsPlayersFileName(const char *name)
{
    return name && strncmp(name, "user://", 7) == 0;
}

char *ReadWholeUnheld(const char *name, long *size, bool *missing, FileFailure *why)
{
    return ReadWhole(name, size, missing, why);
}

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

std::string WhatStandsAt(const char *name)
{
    const char *words = name && name[0] ? ov->OV_CallExtension("WhatStands", name) : nullptr;
    return words ? words : "";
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
        NoteReached(name);
    if (!data && !missing && name && name[0])
        NoteUnreadable(name, failure, unreadable);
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
        NoteUnreadable(name, why, unreadable);
    return f;
}

std::string LastFileErrorText()
{
    const char *reason = ov->OV_CallExtension("LastFileError", nullptr);
    return reason && reason[0] ? reason : "unknown error";
}

// Whether the error is one of these.
bool ErrorIsOneOf(int error, std::initializer_list<int> errors)
{
    for (int e : errors)
        if (error == e)
            return true;
    return false;
}

namespace {

// Errors that say nothing stands in the way: a full disk, a refused permission, a
// missing file, a failing device, no memory, a file too large.
bool ErrorOfNoPlace(int error)
{
    return ErrorIsOneOf(error, {ENOSPC, EDQUOT, EACCES, EPERM, EROFS, ENOENT, EIO, ENOMEM, EFBIG});
}

}  // namespace

bool StandsInTheWay(FileKind kind)
{
    return kind == FileKind::Folder || kind == FileKind::Pipe || kind == FileKind::Device ||
           kind == FileKind::Socket || kind == FileKind::Link;
}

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
        return "it is " + WhatWords() + ", not a file";
    if (error)
        return strerror(error);
    return text.empty() ? "unknown error" : text;
}

std::string FileFailure::WhatWords() const
{
    return what_words.empty() ? KindWords(what) : what_words;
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

FileFailure LastFileFailure(const char *name)
{
    FileFailure why;
    const char *number = ov->OV_CallExtension("LastFileError", "Errno");
    why.error = number ? nTextLeadingInt(number) : 0;
    if (!why.error)
        why.text = LastFileErrorText();
    why.said = ov->OV_CallExtension("LastFileError", "Said") != nullptr;
    // The engine names what it found in the way, the sibling its write goes through
    // included: that is the one to tell.
    const char *in_the_way = ov->OV_CallExtension("LastFileError", "InTheWay");
    if (in_the_way && in_the_way[0]) {
        why.in_the_way = in_the_way;
        why.what = KindOfWords(ov->OV_CallExtension("LastFileError", "InTheWayKind"));
        const char *words = ov->OV_CallExtension("LastFileError", "InTheWayWords");
        why.what_words = words ? words : "";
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
    if (!IsPlayersFileName(name) || ErrorOfNoPlace(why.error))
        return why;
    // What the engine does not name: a file in the place of a folder of the path, or an
    // engine that keeps no such record. Asked at each place the way may be blocked: the
    // folders of the path and the file itself (a write's sibling is made under a fresh
    // name, so nothing at a sibling's name is in its way).
    std::vector<std::string> places;
    if (why.error == ENOTDIR) {
        const std::string path = name;
        for (size_t slash = path.find('/', 7); slash != std::string::npos; slash = path.find('/', slash + 1))
            places.push_back(path.substr(0, slash));
    }
    places.push_back(name);
    for (const std::string &place : places) {
        const FileKind kind = KindOfFile(place.c_str());
        if (StandsInTheWay(kind) || (kind == FileKind::File && place.size() < strlen(name))) {
            why.in_the_way = place;
            why.what = kind;
            why.what_words = WhatStandsAt(place.c_str());
            break;
        }
    }
    return why;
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

std::string FolderOfName(const char *name)
{
    const char *slash = name ? strrchr(name, '/') : nullptr;
    if (!slash || slash == name || slash[-1] == '/')
        return "";
    return std::string(name, slash - name);
}
