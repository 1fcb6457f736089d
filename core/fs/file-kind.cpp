// What stands at a file's name, asked of the file system without opening it and without
// following a link: the words a caller needs to say what is in the way of a file.
#include "core/fs/fs.h"
#include "core/ov_state.h"
#include "nstring.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

const char *OVFS_FileKind(const char *native_path)
{
    struct stat st;
    if (!native_path || !native_path[0])
        return "Unknown";
    if (lstat(native_path, &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "Missing" : "Unknown";
    if (S_ISREG(st.st_mode))
        return "File";
    if (S_ISDIR(st.st_mode))
        return "Folder";
    if (S_ISFIFO(st.st_mode))
        return "Pipe";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "Device";
    if (S_ISSOCK(st.st_mode))
        return "Socket";
    if (S_ISLNK(st.st_mode))
        return "Link";
    return "Unknown";
}

const char *OV_FileKind(const char *name)
{
    if (!name || !OV_FileNameContainsStaticPath(name) || strncmp(name, "http://", 7) == 0)
        return "Unknown";
    char *native = OV_ConvertStaticPathToNativeOSPath(name);
    const char *kind = native ? OVFS_FileKind(native) : "Unknown";
    nStringFree(native);
    return kind;
}
