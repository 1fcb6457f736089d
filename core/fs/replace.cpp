// Crash-safe replacement of a file. A writer puts the whole new content into a new
// sibling of the file, made for this write under a fresh name ("<file>.tmp-<tag>",
// player-names.h) with O_EXCL, and closes it; replacing then flushes the sibling to the disk,
// renames it over the file and syncs the directory. rename() swaps the directory entry
// in one step, so a crash or a kill at any moment leaves either the old file or the
// new one, whole, never a mix or a cut file. On failure the file is left as it was and
// the sibling removed, with a log line that names the file and the reason.
//
// The sibling is made, renamed and removed in the folder the resolver gives
// (beneath.cpp) with the *at calls on its descriptor: in the player's folder that is the
// folder that holds the name, reached without a link, and a writer's sibling is renamed
// in the very folder it was written in.
//
// Nothing that stands at a sibling's name is ever cleared, opened or written through: a
// name taken (by a leftover, a player's folder, a pipe, a link) is passed over for
// another fresh one, so nothing put at one name blocks a save.
//
// Also here: the stdio and engine-file forms of "write the sibling, then replace",
// which the engine's own writers use. The "ReplaceFile" extension replaces a file by
// the ".tmp" sibling its caller wrote itself.
#include "core/fs/fs.h"
#include "core/ov_state.h"
#include "core/services.h"
#include "nstring.h"
#include "player-names.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

namespace {

const char kTempSuffix[] = OV_SIBLING_MARK;
// How many fresh names a write tries before it gives up (each taken one is passed over).
const int kSiblingTries = 32;

// The tests' hook at the step before a sibling is made under a candidate name.
ovfs_sibling_step_fn s_sibling_candidate = nullptr;

void SiblingCandidate(const char *native_sibling)
{
    if (s_sibling_candidate)
        s_sibling_candidate(native_sibling);
}

// A fresh sibling ending (".tmp-" and a tag of letters and digits), drawn from the
// kernel; should it have none to give, from the clock, the process and a count.
std::string FreshSiblingEnding()
{
    static const char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    unsigned char bytes[kOVSiblingTagLength];
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != (ssize_t)sizeof bytes) {
        static std::atomic<unsigned> count{0};
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned long mix = (unsigned long)now.tv_nsec * 2654435761u ^ (unsigned long)getpid() << 16 ^ count++;
        for (unsigned char &b : bytes) {
            b = (unsigned char)mix;
            mix = mix * 6364136223846793005ull + 1442695040888963407ull;
            b ^= (unsigned char)(mix >> 33);
        }
    }
    std::string ending = std::string(kTempSuffix) + "-";
    for (unsigned char b : bytes)
        ending += kLetters[b % (sizeof kLetters - 1)];
    return ending;
}

// Makes a new sibling of the file named leaf in the folder, under a fresh name: a name
// something already stands at is passed over (O_EXCL), never cleared or opened. The
// descriptor, with the sibling's name in *temp_leaf; -1 with the reason recorded.
int MakeFreshSibling(int folder, const std::string &leaf, const char *native_path, std::string *temp_leaf)
{
    for (int tries = 0; tries < kSiblingTries; tries++) {
        const std::string ending = FreshSiblingEnding();
        *temp_leaf = leaf + ending;
        SiblingCandidate((std::string(native_path) + ending).c_str());
        int fd = openat(folder, temp_leaf->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) {
            OVFS_SetFileError(errno);
            return -1;
        }
    }
    OVFS_SetFileError(EEXIST);
    return -1;
}

// Forces the data of an open descriptor to the disk; true when it is there (or when
// the file system has nothing to sync, which it says with EINVAL).
bool SyncDescriptor(int fd)
{
    while (fsync(fd) != 0) {
        if (errno == EINTR)
            continue;
        return errno == EINVAL;
    }
    return true;
}

// Syncs the folder that holds the name, so that the rename itself is on the disk: the
// open folder of a place, or for a path acted on as named, the folder of the path.
bool SyncFolder(int folder, const char *native_path)
{
    int fd;
    if (folder == AT_FDCWD) {
        nString dir = OV_GetExtractedFilePath(native_path);
        const char *d = dir.IsEmpty() ? (native_path[0] == '/' ? "/" : ".") : dir.Get();
        fd = open(d, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
        fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0)
        return false;
    bool ok = SyncDescriptor(fd);
    close(fd);
    return ok;
}

// The descriptor behind a sibling's stream and the errno of its first failed call, and
// where the sibling was made: the folder's descriptor (owned) and the file's name in it.
struct SiblingCookie {
    int fd;
    int error;
    int folder;
    std::string leaf;
    std::string temp_leaf;
    bool beneath;
};

std::mutex s_cookies_lock;
// The open sibling streams and their cookies (the stream does not hand its cookie back).
std::unordered_map<FILE *, SiblingCookie *> &Cookies()
{
    static std::unordered_map<FILE *, SiblingCookie *> cookies;
    return cookies;
}

ssize_t CookieWrite(void *c, const char *buf, size_t size)
{
    SiblingCookie *cookie = (SiblingCookie *)c;
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(cookie->fd, buf + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (!cookie->error)
                cookie->error = n < 0 ? errno : EIO;
            break;
        }
        done += (size_t)n;
    }
    return (ssize_t)done;  // short: the stream marks its error
}

int CookieSeek(void *c, off64_t *offset, int whence)
{
    off_t at = lseek(((SiblingCookie *)c)->fd, (off_t)*offset, whence);
    if (at == (off_t)-1)
        return -1;
    *offset = at;
    return 0;
}

int CookieClose(void *c)
{
    SiblingCookie *cookie = (SiblingCookie *)c;
    if (close(cookie->fd) != 0 && !cookie->error)
        cookie->error = errno;
    return cookie->error ? -1 : 0;
}

// Logs why a replacement failed and removes the sibling; always false.
bool Refuse(const char *native_path, int folder, const std::string &temp, const std::string &temp_leaf,
            const char *what, int err)
{
    OV_PrintDebugf(OV_ERROR, "ReplaceFile: %s '%s' for '%s': %s. The file is unchanged.\n", what, temp.c_str(),
                   native_path, strerror(err));
    unlinkat(folder, temp_leaf.c_str(), 0);
    OVFS_SetFileError(err);
    return false;
}

// Replaces the file named leaf in the folder by its written and closed sibling temp_leaf
// (see the top); native_path names it in what is said. In the player's folder (beneath)
// no link at the name is followed.
bool ReplaceIn(int folder, const std::string &leaf, const std::string &temp_leaf, const char *native_path,
               bool beneath)
{
    const std::string temp = std::string(native_path) + temp_leaf.substr(leaf.size());
    int fd = openat(folder, temp_leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        OV_PrintDebugf(OV_ERROR, "ReplaceFile: no written file '%s' for '%s': %s. The file is unchanged.\n", temp.c_str(),
                       native_path, strerror(error));
        OVFS_SetFileError(error);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        OV_PrintDebugf(OV_ERROR, "ReplaceFile: '%s' is not a regular file. The file '%s' is unchanged.\n", temp.c_str(),
                       native_path);
        OVFS_SetFileError(EINVAL);
        return false;  // not ours to remove
    }
    bool synced = SyncDescriptor(fd);
    int sync_error = errno;
    close(fd);
    if (!synced)
        return Refuse(native_path, folder, temp, temp_leaf, "unable to flush", sync_error);
    // What the rename goes over is asked first, as the opener asks: only a regular file
    // (or nothing) is replaced. A named pipe put at the name stays, and the save is
    // refused naming it. Whatever is put there meanwhile is renamed over in this folder:
    // a link is replaced as the name it is, never followed.
    int kind = OVFS_KIND_NOTHING;
    if (fstatat(folder, leaf.c_str(), &st, beneath ? AT_SYMLINK_NOFOLLOW : 0) == 0)
        kind = OVFS_KindOfMode(st.st_mode);
    if (kind != OVFS_KIND_NOTHING && kind != OVFS_KIND_FILE) {
        OV_PrintDebugf(OV_ERROR, "ReplaceFile: '%s' is %s, not a file: it is not replaced.\n", native_path,
                       OVFS_StandsWords(native_path, kind).c_str());
        unlinkat(folder, temp_leaf.c_str(), 0);
        OVFS_RefuseNotAFile(native_path, kind);
        return false;
    }
    if (renameat(folder, temp_leaf.c_str(), folder, leaf.c_str()) != 0)
        return Refuse(native_path, folder, temp, temp_leaf, "unable to rename", errno);
    // The new content is in place and whole; only its survival of a power cut is in
    // doubt when the folder cannot be synced, so that is a warning, not a failure.
    if (!SyncFolder(folder, native_path))
        OV_PrintDebugf(OV_WARNING, "ReplaceFile: unable to sync the folder of '%s': %s\n", native_path, strerror(errno));
    return true;
}

}  // namespace

// The path with ".tmp" appended; empty for a null or empty path.
nString OVFS_TempSibling(const char *path)
{
    nString temp;
    if (path && path[0]) {
        temp.Set(path);
        temp.Append(kTempSuffix);
    }
    return temp;
}

// Replaces the native file by its written and closed sibling, the file's name and ending.
static bool ReplaceBySibling(const char *native_path, const std::string &ending)
{
    if (!native_path || !native_path[0])
        return false;
    ovPlace place;
    if (!OVFS_Resolve(native_path, &place, OVFS_RESOLVE_HOLDER)) {
        // A folder on the way that is a link: the sibling, behind it, is not ours either.
        if (OVFS_GetFileErrorKind() != OVFS_KIND_NOTHING)
            OV_PrintDebugf(OV_ERROR, "ReplaceFile: '%s' is %s on the way to '%s'. The file is unchanged.\n",
                           OVFS_GetFileErrorPath(),
                           OVFS_StandsWords(OVFS_GetFileErrorPath(), OVFS_GetFileErrorKind()).c_str(), native_path);
        else
            OV_PrintDebugf(OV_ERROR, "ReplaceFile: the folder of '%s' cannot be reached: %s. The file is unchanged.\n",
                           native_path, strerror(OVFS_GetFileError()));
        return false;
    }
    return ReplaceIn(place.folder, place.leaf, place.leaf + ending, native_path, place.beneath);
}

// Replaces the native file by its written and closed ".tmp" sibling (see the top).
bool OVFS_ReplaceFile(const char *native_path)
{
    return ReplaceBySibling(native_path, kTempSuffix);
}

// The native path of a static name that may be written ("res://", "user://"; never an
// "http://" one), or null with the refusal said for the caller and EINVAL recorded.
static char *WritableNativeName(const char *name, const char *caller)
{
    // A name in the player's folder is judged, and its refusal said, by the gate.
    if (OV_IsPlayerName(name))
        return OVFS_NativeOfName(name, OVFS_OP_WRITE);
    char *native = nullptr;
    if (OV_IsValidFileName(name) && OV_FileNameContainsStaticPath(name) && strncmp(name, "http://", 7) != 0)
        native = OV_ConvertStaticPathToNativeOSPath(name);
    if (!native) {
        OV_PrintDebugf(OV_ERROR, "%s: '%s' does not name a writable engine file.\n", caller, name ? name : "(null)");
        OVFS_SetFileError(EINVAL);
    }
    return native;
}

// Replaces the file behind a static name ("res://", "user://") by its ".tmp" sibling.
bool OV_ReplaceFile(const char *name)
{
    char *native = WritableNativeName(name, "ReplaceFile");
    if (!native)
        return false;
    bool ok = OVFS_ReplaceFile(native);
    nStringFree(native);
    return ok;
}

// Opens a new sibling of a native path, under a fresh name, with stdio for writing (the
// mode only says writing: the sibling always starts empty). The stream writes through a
// cookie that keeps the reason of the first failed write: by the time the writer
// notices, a codec library or later calls have long overwritten errno.
FILE *OVFS_OpenTempSibling(const char *native_path, const char *mode)
{
    if (!native_path || !native_path[0] || !mode)
        return nullptr;
    ovPlace place;
    if (!OVFS_Resolve(native_path, &place, OVFS_RESOLVE_HOLDER))
        return nullptr;
    // Made new in the folder that holds the name and never through a link, so the write
    // lands in the sibling itself; whatever stands at a candidate name is left as it is.
    std::string temp_leaf;
    int fd = MakeFreshSibling(place.folder, place.leaf, native_path, &temp_leaf);
    if (fd < 0)
        return nullptr;
    SiblingCookie *cookie = new (std::nothrow) SiblingCookie{fd, 0, AT_FDCWD, place.leaf, temp_leaf, place.beneath};
    cookie_io_functions_t io = {nullptr, CookieWrite, CookieSeek, CookieClose};
    FILE *stream = cookie ? fopencookie(cookie, "w", io) : nullptr;
    if (!stream) {
        close(fd);
        delete cookie;
        unlinkat(place.folder, temp_leaf.c_str(), 0);
        OVFS_SetFileError(ENOMEM);
        return nullptr;
    }
    cookie->folder = place.Take();
    std::lock_guard<std::mutex> lock(s_cookies_lock);
    Cookies()[stream] = cookie;
    return stream;
}

void OVFS_SetSiblingCandidateHook(ovfs_sibling_step_fn hook)
{
    s_sibling_candidate = hook;
}

// Ends a write begun with OVFS_OpenTempSibling (see fs.h).
bool OVFS_FinishTempSibling(FILE *stream, const char *native_path, bool written)
{
    if (!stream)
        return false;
    SiblingCookie *cookie = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_cookies_lock);
        auto it = Cookies().find(stream);
        if (it != Cookies().end()) {
            cookie = it->second;
            Cookies().erase(it);
        }
    }
    bool failed = fflush(stream) != 0 || ferror(stream);
    if (fclose(stream) != 0)
        failed = true;
    if (!cookie)
        return false;  // no sibling of ours
    int err = cookie->error;
    bool ok = false;
    if (failed || !written) {
        if (failed)
            OV_PrintDebugf(OV_ERROR, "Unable to write file '%s': %s. The file is unchanged.\n", native_path,
                           strerror(err ? err : EIO));
        unlinkat(cookie->folder, cookie->temp_leaf.c_str(), 0);
        OVFS_SetFileError(err ? err : EIO);
    } else {
        // Renamed in the folder it was written in, whatever became of the folder's name.
        ok = ReplaceIn(cookie->folder, cookie->leaf, cookie->temp_leaf, native_path, cookie->beneath);
    }
    if (cookie->folder >= 0)
        close(cookie->folder);
    delete cookie;
    return ok;
}

// Extension slot OV_EXT_WRITE_FILE_REPLACING: the whole content of a file behind a static
// name, written through a new sibling and put in place (see orvex.h).
int OVE_WriteFileReplacing(const char *name, const void *data, size_t size)
{
    OVFS_SetFileError(0);
    if (size > 0 && !data) {
        OV_PrintDebugf(OV_ERROR, "WriteFileReplacing: no content to write to '%s'.\n", name ? name : "(null)");
        OVFS_SetFileError(EINVAL);
        return OV_WRITE_NOT_OPENED;
    }
    char *native = WritableNativeName(name, "WriteFileReplacing");
    if (!native)
        return OV_WRITE_NOT_OPENED;
    FILE *stream = OVFS_OpenTempSibling(native, "wb");
    if (!stream) {
        OV_PrintDebugf(OV_ERROR, "Unable to make a new file beside '%s' to write '%s': %s. The file is unchanged.\n",
                       native, name, OVFS_FileErrorText());
        nStringFree(native);
        return OV_WRITE_NOT_OPENED;
    }
    bool written = size == 0 || fwrite(data, 1, size, stream) == size;
    bool ok = OVFS_FinishTempSibling(stream, native, written);
    nStringFree(native);
    return ok ? OV_WRITE_DONE : OV_WRITE_FAILED;
}

namespace {

// The engine files open on a new sibling and the sibling's ending, by file.
std::mutex s_sibling_files_lock;
std::unordered_map<ov_file_t *, std::string> &SiblingFiles()
{
    static std::unordered_map<ov_file_t *, std::string> files;
    return files;
}

}  // namespace

// Opens a new sibling of a static name, under a fresh name, for writing through the
// engine's files: made new ("x": O_EXCL, never through a link), so nothing that stands
// at a candidate name (a leftover, a file linked in) is opened, let alone written
// through; a name taken is passed over for another.
struct ov_file_t *OVFS_OpenTempSiblingFile(const char *name)
{
    OVFS_SetFileError(0);
    if (!name || !name[0]) {
        OVFS_SetFileError(EINVAL);
        return nullptr;
    }
    for (int tries = 0; tries < kSiblingTries; tries++) {
        const std::string ending = FreshSiblingEnding();
        const std::string temp = std::string(name) + ending;
        char *native = OVFS_NativeOfName(temp.c_str(), OVFS_OP_CLEAR);
        if (!native)
            return nullptr;  // a refused name keeps the gate's reason
        SiblingCandidate(native);
        ov_file_t *file = OVFS_OpenFile(temp.c_str(), "wbx");
        // A name something stands at (told as EEXIST, or for a link, as what it is) is
        // passed over.
        const bool taken = !file && (OVFS_GetFileError() == EEXIST || strcmp(OVFS_GetFileErrorPath(), native) == 0);
        nStringFree(native);
        if (file) {
            std::lock_guard<std::mutex> lock(s_sibling_files_lock);
            SiblingFiles()[file] = ending;
            return file;
        }
        if (!taken)
            return nullptr;
    }
    return nullptr;
}

// Ends a write begun by opening a new sibling of a static name (see fs.h).
bool OVFS_FinishTempSiblingFile(struct ov_file_t *file, const char *name, bool written)
{
    if (!file)
        return false;
    std::string ending;
    {
        std::lock_guard<std::mutex> lock(s_sibling_files_lock);
        auto it = SiblingFiles().find(file);
        if (it != SiblingFiles().end()) {
            ending = it->second;
            SiblingFiles().erase(it);
        }
    }
    bool closed = OVFS_CloseFile(file);
    if (ending.empty())
        return false;  // no sibling of ours
    const std::string temp = std::string(name) + ending;
    if (!closed || !written) {
        if (!closed)
            OV_PrintDebugf(OV_ERROR, "Unable to write file '%s'. The file is unchanged.\n", name);
        OV_DeleteFile(temp.c_str());
        return false;
    }
    char *native = WritableNativeName(name, "ReplaceFile");
    if (!native)
        return false;
    bool ok = ReplaceBySibling(native, ending);
    nStringFree(native);
    return ok;
}
