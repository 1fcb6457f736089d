// Creating directories (with their missing parents) and deleting files by static name.
#include "core/fs/fs.h"
#include "core/ov_state.h"
#include "nstring.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int OVFS_MakeDirectories(const char *native_path, bool *created, int *error)
{
    if (created)
        *created = false;
    if (error)
        *error = 0;
    if (!native_path)
        return 0;
    char buf[260];
    nStringFormat(buf, sizeof buf, "%s", native_path);
    size_t n = strlen(buf);
    if (n <= 5) {
        if (error)
            *error = EINVAL;
        return 0;
    }
    if (buf[n - 1] != '/' && n + 1 < sizeof buf) {
        buf[n] = '/';
        buf[n + 1] = 0;
    }
    OVI_LockCoreMutex(OV_MUTEX_CREATE_DIR);
    // In the player's folder each folder is made in the one before it, reached without a
    // link: a folder swapped for a link on the way stops the making there.
    ovPlace place;
    const bool resolved = OVFS_Resolve(native_path, &place, OVFS_RESOLVE_MAKE_FOLDER);
    if (resolved && place.beneath) {
        OVI_UnlockCoreMutex(OV_MUTEX_CREATE_DIR);
        if (created)
            *created = place.made_last;
        return 1;
    }
    if (!resolved) {
        // A folder that stands behind a link already is there: nothing is made through
        // the link, and what then acts in it says the link in its way.
        struct stat behind;
        if (OVFS_GetFileErrorKind() == OVFS_KIND_LINK && stat(native_path, &behind) == 0 && S_ISDIR(behind.st_mode)) {
            OVI_UnlockCoreMutex(OV_MUTEX_CREATE_DIR);
            return 1;
        }
        OVI_UnlockCoreMutex(OV_MUTEX_CREATE_DIR);
        if (error)
            *error = OVFS_GetFileError() ? OVFS_GetFileError() : EIO;
        return 0;
    }
    char last[260] = "";
    bool made_last = false;
    int first_error = 0;
    for (size_t i = 5; buf[i]; i++) {
        if (buf[i] != '/')
            continue;
        buf[i] = 0;
        // The process umask still applies: nothing is made world-writable.
        made_last = mkdir(buf, 0777) == 0;
        if (!made_last && errno != EEXIST && first_error == 0)
            first_error = errno;
        nStringFormat(last, sizeof last, "%s", buf);
        buf[i] = '/';
    }
    struct stat st;
    bool exists = last[0] && stat(last, &st) == 0 && S_ISDIR(st.st_mode);
    if (!exists && first_error == 0)
        first_error = last[0] ? ENOTDIR : EINVAL;  // a file of that name stands in the way
    OVI_UnlockCoreMutex(OV_MUTEX_CREATE_DIR);
    if (created)
        *created = exists && made_last;
    if (error)
        *error = exists ? 0 : first_error;
    return exists;
}

int OVFS_CreateDirectory(const char *native_path)
{
    bool created = false;
    int error = 0;
    int ok = OVFS_MakeDirectories(native_path, &created, &error);
    // Beneath a player's folder that did not open: said once, at the start.
    const bool no_root = !ok && OVFS_FileErrorIsNoRoot();
    if (native_path && (created || !ok) && !no_root) {
        // Named as every word of the player's folder names it (user://profiles), a
        // folder above it by its path; without the final '/'.
        char *named = OVFS_NameForWords(native_path);
        const char *shown = named ? named : native_path;
        int n = (int)strlen(shown);
        if (n > 1 && shown[n - 1] == '/')
            n--;
        if (created)
            OV_PrintDebugf(OV_SYSTEM, "Creating Directory: '%.*s'..\n", n, shown);
        else if (OVFS_FileErrorNamesAPath() && OVFS_GetFileError() == error)
            OV_PrintDebugf(OV_ERROR, "Unable to create directory '%.*s': %s.\n", n, shown, OVFS_FileErrorText());
        else
            OV_PrintDebugf(OV_ERROR, "Unable to create directory '%.*s': %s.\n", n, shown, strerror(error));
        nStringFree(named);
    }
    // What stands in the way, when the resolver named it, stays the recorded reason.
    if (!ok && !no_root && !(OVFS_FileErrorNamesAPath() && OVFS_GetFileError() == error))
        OVFS_SetFileError(error ? error : EIO);
    errno = error;
    return ok;
}

int OV_CreateDirectory(const char *path)
{
    char *native = OVFS_NativeOfName(path, OVFS_OP_MAKE_FOLDER);
    if (!native)
        return 0;
    int ok = OVFS_CreateDirectory(native);
    nStringFree(native);
    return ok;
}

// Removes the file behind a static name. In the player's folder it is asked first, as
// the opener does: only a regular file is removed, never through a folder that is a link;
// anything else is refused and said with its kind.
int OV_DeleteFile(const char *path)
{
    char *native = OVFS_NativeOfName(path, OVFS_OP_REMOVE);
    if (!native)
        return 0;
    int ok = OVFS_RemoveFile(native, OVFS_FollowsLinks(path));
    if (!ok && OVFS_GetFileErrorKind() != OVFS_KIND_NOTHING)
        OV_PrintDebugf(OV_ERROR, "Refused to delete '%s': %s.\n", path, OVFS_FileErrorText());
    nStringFree(native);
    return ok;
}
