// The one way a native file is opened: what stands at the path is asked of the file
// system first, and only a regular file is opened. Nothing here blocks (a named pipe is
// never opened, and every open is non-blocking until the descriptor is known to be a
// regular file) and, for the player's folder, nothing follows a link: the player's
// files are ours, and a link there would let a write land anywhere. The program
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

namespace {

int KindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return OVFS_KIND_FILE;
    if (S_ISDIR(mode))
        return OVFS_KIND_FOLDER;
    if (S_ISFIFO(mode))
        return OVFS_KIND_PIPE;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return OVFS_KIND_DEVICE;
    if (S_ISSOCK(mode))
        return OVFS_KIND_SOCKET;
    if (S_ISLNK(mode))
        return OVFS_KIND_LINK;
    return OVFS_KIND_OTHER;
}

// The length of the path's first part, below the player's folder (user://), that is a
// link; 0 when none is, or the path is not in the player's folder.
size_t LinkOnTheWay(const char *native)
{
    if (!OVFS_InPlayersFolder(native))
        return 0;
    const size_t length = strlen(OVI_GetPathBase(OV_PATH_USER));
    std::string way(native);
    for (size_t slash = way.find('/', length + 1); slash != std::string::npos; slash = way.find('/', slash + 1)) {
        struct stat st;
        if (lstat(way.substr(0, slash).c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return slash;
    }
    return 0;
}

}  // namespace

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

bool OVFS_RefuseLinkOnTheWay(const char *native)
{
    const size_t link = LinkOnTheWay(native);
    if (link)
        OVFS_RefuseNotAFile(std::string(native, link).c_str(), OVFS_KIND_LINK);
    return link != 0;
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

int OVFS_KindAt(const char *native, bool follow_links, int *error)
{
    struct stat st;
    int got = follow_links ? stat(native, &st) : lstat(native, &st);
    if (error)
        *error = got == 0 ? 0 : errno;
    if (got != 0)
        return errno == ENOENT || errno == ENOTDIR ? OVFS_KIND_NOTHING : OVFS_KIND_UNKNOWN;
    return KindOfMode(st.st_mode);
}

bool OVFS_FollowsLinks(const char *name)
{
    return !name || strncmp(name, "user://", 7) != 0;
}

int OVFS_OpenNative(const char *native, int access, bool follow_links)
{
    if (!native || !native[0]) {
        OVFS_SetFileError(EINVAL);
        return -1;
    }
    // The kind first, without opening: a pipe or a device is never opened at all.
    int error = 0;
    int kind = OVFS_KindAt(native, follow_links, &error);
    if (kind == OVFS_KIND_NOTHING && !(access & O_CREAT)) {
        OVFS_SetFileError(error ? error : ENOENT);
        return -1;
    }
    // A folder of the player's that is a link would take the file out of the folder.
    if (!follow_links && OVFS_RefuseLinkOnTheWay(native))
        return -1;
    if (kind != OVFS_KIND_NOTHING && kind != OVFS_KIND_FILE && kind != OVFS_KIND_UNKNOWN)
        return OVFS_RefuseNotAFile(native, kind);
    // Whatever may have taken the name since is met by an open that neither waits nor
    // follows a link, and asked again once open.
    const bool truncate = (access & O_TRUNC) != 0;
    int flags = (access & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW);
    int fd;
    do
        fd = open(native, flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        int open_error = errno;
        int now = OVFS_KindAt(native, follow_links, nullptr);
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
        return OVFS_RefuseNotAFile(native, KindOfMode(st.st_mode));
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

bool OVFS_ClearWay(const char *native)
{
    if (OVFS_RefuseLinkOnTheWay(native))
        return false;
    int error = 0;
    int kind = OVFS_KindAt(native, false, &error);
    if (kind == OVFS_KIND_NOTHING)
        return true;
    if (kind == OVFS_KIND_UNKNOWN) {
        OVFS_SetFileError(error ? error : EIO);
        return false;
    }
    if ((kind == OVFS_KIND_FOLDER ? rmdir(native) : unlink(native)) == 0 || errno == ENOENT)
        return true;
    error = errno;
    if (kind == OVFS_KIND_FILE)
        OVFS_SetFileError(error);
    else
        OVFS_SetFileErrorAt(error, kind, native, true);
    return false;
}

bool OVFS_RemoveFile(const char *native, bool follow_links)
{
    if (!native || !native[0]) {
        OVFS_SetFileError(EINVAL);
        return false;
    }
    if (!follow_links && OVFS_RefuseLinkOnTheWay(native))
        return false;
    int error = 0;
    const int kind = OVFS_KindAt(native, false, &error);
    if (kind == OVFS_KIND_NOTHING || kind == OVFS_KIND_UNKNOWN) {
        OVFS_SetFileError(error ? error : ENOENT);
        return false;
    }
    // Where links are followed (the program directory), a link is removed as the name it
    // is; in the player's folder only a regular file is the player's to remove.
    if (kind != OVFS_KIND_FILE && !(follow_links && kind == OVFS_KIND_LINK)) {
        OVFS_RefuseNotAFile(native, kind);
        return false;
    }
    const bool removed = unlink(native) == 0;
    OVFS_SetFileError(removed ? 0 : errno);
    return removed;
}
