// The one way a native file is opened: what stands at the path is asked of the file
// system first, and only a regular file is opened. Nothing here blocks (a named pipe is
// never opened, and every open is non-blocking until the descriptor is known to be a
// regular file) and, for the player's folder, nothing follows a link: the player's
// files are ours, and a link there would let a write land anywhere. Every path goes
// through the resolver (beneath.cpp) and is acted on with the *at call on the folder
// it gives, so that what was asked is what is opened or removed. The program
// directory (res://) is laid out with links (run folders link app/native to the built
// program directory), so its names follow them.
//
// A refusal records its kind and the path it is about for "LastFileError" (files.cpp),
// so that the words a player reads name what is in the way and what it is.
#include "core/fs/fs.h"
#include "core/ov_state.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

bool OVFS_InPlayersFolder(const char *native)
{
    const char *base = native ? OVI_GetPathBase(OV_PATH_USER) : nullptr;
    const size_t length = base ? strlen(base) : 0;
    return length && strncmp(native, base, length) == 0 && native[length] == '/';
}

int OVFS_RefuseNotAFile(const char *native, int kind)
{
    OVFS_SetFileErrorAt(kind == OVFS_KIND_FOLDER ? EISDIR : kind == OVFS_KIND_LINK ? ELOOP : EINVAL, kind, native);
    return -1;
}

const char *OVFS_KindWords(int kind)
{
    switch (kind) {
    case OVFS_KIND_NOTHING:
        return "nothing";
    case OVFS_KIND_FILE:
        return "a file";
    case OVFS_KIND_FOLDER:
        return "a folder";
    case OVFS_KIND_PIPE:
        return "a named pipe";
    case OVFS_KIND_DEVICE:
        return "a device";
    case OVFS_KIND_SOCKET:
        return "a socket";
    case OVFS_KIND_LINK:
        return "a link";
    default:
        return "something that is not a file";
    }
}

std::string OVFS_StandsWords(const char *native_path, int kind)
{
    if (kind != OVFS_KIND_LINK || !native_path)
        return OVFS_KindWords(kind);
    // The link itself, named with or without a final '/'.
    std::string link = native_path;
    while (link.size() > 1 && link.back() == '/')
        link.pop_back();
    int led = OVFS_KIND_UNKNOWN, error = 0;
    if (!OVFS_LinkLeadsTo(link.c_str(), &led, &error) || led == OVFS_KIND_UNKNOWN)
        return error == ENOENT ? "a link that leads nowhere" : "a link that cannot be followed";
    return std::string("a link to ") + OVFS_KindWords(led);
}

bool OVFS_LinkLeadsTo(const char *native_path, int *led, int *error)
{
    *led = OVFS_KIND_UNKNOWN;
    *error = 0;
    const OVFS_KeptFileFailure kept;
    ovPlace place;
    struct stat st;
    const bool link = native_path && OVFS_Resolve(native_path, &place, OVFS_RESOLVE_HOLDER) &&
                      fstatat(place.folder, place.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    if (link) {
        if (fstatat(place.folder, place.leaf.c_str(), &st, 0) == 0)
            *led = OVFS_KindOfMode(st.st_mode);
        else
            *error = errno;
    }
    kept.Restore();
    return link;
}

OVFS_KeptFileFailure::OVFS_KeptFileFailure()
    : error_(OVFS_GetFileError()), kind_(OVFS_GetFileErrorKind()), way_kind_(OVFS_GetFileErrorWayKind()),
      path_(OVFS_GetFileErrorPath()), way_path_(OVFS_GetFileErrorWayPath()), removal_(OVFS_FileErrorIsRemoval()),
      no_root_(OVFS_FileErrorIsNoRoot()), folder_wanted_(OVFS_FileErrorWantedAFolder())
{
}

void OVFS_KeptFileFailure::Restore() const
{
    if (no_root_)
        OVFS_SetFileErrorNoRoot();
    else if (way_kind_ != OVFS_KIND_NOTHING)
        OVFS_SetFileErrorOnWay(error_, way_kind_, way_path_.c_str());
    else if (kind_ != OVFS_KIND_NOTHING)
        OVFS_SetFileErrorAt(error_, kind_, path_.c_str(), removal_);
    else
        OVFS_SetFileError(error_);
    if (folder_wanted_)
        OVFS_FileErrorWantsAFolder();
}

int OVFS_KindAt(const char *native, bool follow_links, int *error, struct stat *st)
{
    // Asking records nothing, unless a link stands on the way, or a folder on it refuses
    // to be searched: that is then the answer's reason (ELOOP, the link named as what is
    // in the way; EACCES, the folder named).
    const OVFS_KeptFileFailure kept;
    ovPlace place;
    if (!OVFS_Resolve(native, &place, OVFS_RESOLVE_HOLDER)) {
        const int failed = OVFS_GetFileError();
        if (error)
            *error = failed;
        // Nothing is looked at behind a link on the way: what stands there is not the
        // player's, and a name there can be told neither missing nor present. The link
        // stays recorded as the reason, as does a folder that cannot be searched.
        if (OVFS_GetFileErrorKind() == OVFS_KIND_LINK || OVFS_GetFileErrorWayKind() == OVFS_KIND_FOLDER)
            return OVFS_KIND_UNKNOWN;
        // Beneath anything else that is no folder (a file, a named pipe, a device) no name
        // can be: nothing is there, as the system says of a file on the way.
        kept.Restore();
        return failed == ENOENT || failed == ENOTDIR ? OVFS_KIND_NOTHING : OVFS_KIND_UNKNOWN;
    }
    return OVFS_KindIn(place, follow_links && !place.beneath, error, st);
}

bool OVFS_FollowsLinks(const char *name)
{
    return !name || strncmp(name, "user://", 7) != 0;
}

int OVFS_OpenNative(const char *native, int access, bool follow_links)
{
    ovPlace place;
    if (!OVFS_Resolve(native, &place, OVFS_RESOLVE_HOLDER)) {
        // A link on the way is the reason, whatever stands behind it: the name cannot be
        // reached, which is not missing.
        return -1;
    }
    // Beneath the player's root no link is followed, the last part's neither.
    if (place.beneath)
        follow_links = false;
    // The kind first, without opening: a pipe or a device is never opened at all.
    int error = 0;
    int kind = OVFS_KindIn(place, follow_links, &error);
    if (kind == OVFS_KIND_NOTHING && !(access & O_CREAT)) {
        OVFS_SetFileError(error ? error : ENOENT);
        return -1;
    }
    if (kind != OVFS_KIND_NOTHING && kind != OVFS_KIND_FILE && kind != OVFS_KIND_UNKNOWN)
        return OVFS_RefuseNotAFile(native, kind);
    // Whatever may have taken the name since is met by an open that neither waits nor
    // follows a link, and asked again once open.
    const bool truncate = (access & O_TRUNC) != 0;
    int flags = (access & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW);
    int fd;
    do
        fd = openat(place.folder, place.leaf.c_str(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        int open_error = errno;
        int now = OVFS_KindIn(place, follow_links, nullptr);
        if (now != OVFS_KIND_NOTHING && now != OVFS_KIND_FILE && now != OVFS_KIND_UNKNOWN)
            return OVFS_RefuseNotAFile(native, now);
        OVFS_SetFileError(open_error);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int failed = errno;
        close(fd);
        OVFS_SetFileError(failed);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return OVFS_RefuseNotAFile(native, OVFS_KindOfMode(st.st_mode));
    }
    int status = fcntl(fd, F_GETFL);
    if (status == -1 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1 || (truncate && ftruncate(fd, 0) != 0)) {
        int failed = errno;
        close(fd);
        OVFS_SetFileError(failed ? failed : EIO);
        return -1;
    }
    return fd;
}

bool OVFS_ClearAt(int folder, const char *leaf, const char *native)
{
    struct stat st;
    if (fstatat(folder, leaf, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true;
        OVFS_SetFileError(errno ? errno : EIO);
        return false;
    }
    // Only a regular file is a write's leftover; anything else was put there by someone
    // else and stays.
    const int kind = OVFS_KindOfMode(st.st_mode);
    if (kind != OVFS_KIND_FILE) {
        OVFS_SetFileErrorAt(EEXIST, kind, native, true);
        return false;
    }
    if (unlinkat(folder, leaf, 0) == 0 || errno == ENOENT)
        return true;
    OVFS_SetFileError(errno);
    return false;
}

bool OVFS_ClearWay(const char *native)
{
    ovPlace place;
    if (!OVFS_Resolve(native, &place, OVFS_RESOLVE_HOLDER))
        return false;
    return OVFS_ClearAt(place.folder, place.leaf.c_str(), native);
}

bool OVFS_RemoveFile(const char *native, bool follow_links)
{
    ovPlace place;
    if (!OVFS_Resolve(native, &place, OVFS_RESOLVE_HOLDER))
        return false;
    int error = 0;
    const int kind = OVFS_KindIn(place, false, &error);
    if (kind == OVFS_KIND_NOTHING || kind == OVFS_KIND_UNKNOWN) {
        OVFS_SetFileError(error ? error : ENOENT);
        return false;
    }
    // Where links are followed (the program directory), a link is removed as the name it
    // is; in the player's folder only a regular file is the player's to remove. Whatever
    // takes the name meanwhile is removed, if at all, as itself and in the folder that
    // was checked: never a folder, never what a link leads to.
    if (kind != OVFS_KIND_FILE && !(follow_links && !place.beneath && kind == OVFS_KIND_LINK)) {
        OVFS_RefuseNotAFile(native, kind);
        return false;
    }
    const bool removed = unlinkat(place.folder, place.leaf.c_str(), 0) == 0;
    OVFS_SetFileError(removed ? 0 : errno);
    return removed;
}
