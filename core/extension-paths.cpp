// The path switches of the extension call: "SwitchProgramBasePath" gives user:// a new
// program directory, "SwitchUserDataPath" and "SwitchSharedUserDataPath" set the native
// base directory of user path kinds 0 and 1. Every argument must stay inside the
// player data of the run folder: no "..", not absolute, no link on its way, and short
// enough for its buffer.
#include "core/extension.h"

#include "core/fs/fs.h"
#include "core/ov_state.h"
#include "nstring.h"
#include "player-names.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace {

// Longest program directory name and longest native base directory.
const size_t kMaxProgramName = 31;
const size_t kMaxBaseDirectory = 259;

// True for a non-empty relative path without ".." of at most max_length characters.
bool StaysInside(const char *path, size_t max_length);

// Why the way to the folder rest beneath the player data (root, named top in the run
// folder) is blocked, naming the first part that is not a folder as the switch names it
// ("'data/linked' is a link to a folder, not a folder"); the system's reason when every
// part is one.
std::string BlockedWay(const char *root, const std::string &top, const char *rest);

}  // namespace

// Makes the title the program directory of user:// (sanitised like the record's title).
void OVI_SwitchProgramBasePath(const char *title)
{
    if (!StaysInside(title, kMaxProgramName)) {
        OV_PrintDebugf(OV_WARNING, "SwitchProgramBasePath new path parameter invalid.\n");
        return;
    }
    char program[32], developer[32];
    OVI_ProgramDirName(title, program);
    // The developer name is copied first: setting the names rewrites its buffer.
    nStringFormat(developer, sizeof developer, "%s", OVI_GetUserDirectoryName(0));
    OVI_SetUserDirectoryNames(developer, program);
    OVI_InitFileSystem();
    // As at start-up, the program's user directory exists before anything is saved.
    OVFS_CreateDirectory(OVI_GetPathBase(OV_PATH_USER));
    OV_PrintDebugf(OV_INFO, "Program base path switched to '%s'.\n", OVI_GetPathBase(OV_PATH_USER));
    if (ov_state.logging && ov)
        ov->OV_CreateDirectory("user://logs");
}

// Makes the path the native base directory of user path kind 0 or 1. The path is
// relative to the run folder (the working folder, or, for a program started elsewhere,
// the folder above the absolute root of user://, core/fs/runfolder.h) and must lie
// beneath its player data (the root of user://, "data/..."): each part a name of its
// own, and no folder on its way a link or anything but a folder, as the resolver finds
// it. Anything else is refused and said: a switch never reaches the program directory,
// the run folder beside the player data, or anywhere a link leads.
void OVI_SwitchUserDataPath(const char *command, int kind, const char *path)
{
    const char *root = OVI_GetPathRoot(OV_PATH_USER);
    const char *slash = root ? strrchr(root, '/') : nullptr;
    const std::string top = slash ? slash + 1 : root ? root : "";
    std::string native;
    std::string why;
    if (!path || !path[0])
        why = "it is empty";
    else if (strlen(path) > kMaxBaseDirectory)
        why = "it is longer than " + std::to_string(kMaxBaseDirectory) + " characters";
    else if (top.empty() || strncmp(path, top.c_str(), top.size()) != 0 || path[top.size()] != '/')
        why = "it does not lie beneath the player data, '" + top + "/'";
    else if (!path[top.size() + 1])
        why = "it names the player data itself, not a folder in it";
    else if (const char *fault = OV_PlayerNameFault(("user://" + std::string(path)).c_str()))
        why = fault;  // judged whole: "data//x" has an empty part, it is not absolute
    if (why.empty()) {
        native = std::string(root) + "/" + (path + top.size() + 1);
        if (native.size() > kMaxBaseDirectory)
            why = "it is longer than " + std::to_string(kMaxBaseDirectory) + " characters in the run folder";
    }
    if (why.empty()) {
        // What stands on the way now: a missing folder is made when first used; a link,
        // a file or anything else is refused, as every later use would refuse it.
        ovPlace place;
        if (!OVFS_Resolve(native.c_str(), &place, OVFS_RESOLVE_FOLDER) &&
            (OVFS_GetFileErrorKind() != OVFS_KIND_NOTHING || OVFS_GetFileError() != ENOENT))
            why = BlockedWay(root, top, path + top.size() + 1);
    }
    if (!why.empty() || !OVI_SetPathBase(kind, native.c_str())) {
        OV_PrintDebugf(OV_WARNING, "%s new path parameter invalid. '%s' is refused: %s.\n", command,
                       path ? path : "(null)", why.empty() ? "it does not fit" : why.c_str());
        return;
    }
    OV_PrintDebugf(OV_INFO, "%s: user path kind %d is now '%s'.\n", command, kind, native.c_str());
}

namespace {

std::string BlockedWay(const char *root, const std::string &top, const char *rest)
{
    const int failed = OVFS_GetFileError();
    const std::string parts = rest;
    for (size_t end = 0; end != std::string::npos;) {
        end = parts.find('/', end + 1);
        const std::string part = parts.substr(0, end);
        int error = 0;
        const int kind = OVFS_KindAt((std::string(root) + "/" + part).c_str(), false, &error);
        if (kind == OVFS_KIND_NOTHING)
            break;  // missing from here on: made when first used
        if (kind != OVFS_KIND_FOLDER && kind != OVFS_KIND_UNKNOWN)
            return "'" + top + "/" + part + "' is " + OVFS_StandsWords((std::string(root) + "/" + part).c_str(), kind) +
                   ", not a folder";
        if (kind == OVFS_KIND_UNKNOWN)
            return "'" + top + "/" + part + "' cannot be looked at: " + strerror(error ? error : failed);
    }
    return std::string("its way is blocked: ") + strerror(failed ? failed : EIO);
}

bool StaysInside(const char *path, size_t max_length)
{
    return path && path[0] && path[0] != '/' && !strstr(path, "..") && strlen(path) <= max_length;
}

}  // namespace
