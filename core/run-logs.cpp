// The numbered run logs of one folder (run-logs.h): listing, the next number, the new
// log made afresh and the removal of the oldest.
#include "core/run-logs.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kPrefix[] = "orvex-";
const char kSuffix[] = ".log";
const int kCount = OV_RUN_LOG_LAST - OV_RUN_LOG_FIRST + 1;

// n moved by step around the circle of numbers.
int Around(int n, int step)
{
    int i = ((n - OV_RUN_LOG_FIRST + step) % kCount + kCount) % kCount;
    return OV_RUN_LOG_FIRST + i;
}

// What stands at the name, asked without following a link.
ovRunLogKind KindAt(int folder, const char *name)
{
    struct stat st;
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? OV_RUN_LOG_FREE : OV_RUN_LOG_OTHER;  // unknown is taken
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode) ? OV_RUN_LOG_OLD : OV_RUN_LOG_OTHER;
}

// Makes the name afresh: nothing that stands there, made meanwhile included, is opened.
int MakeAfresh(int folder, const char *name)
{
    return openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

}  // namespace

void OVI_RunLogName(char *name, int n)
{
    snprintf(name, OV_RUN_LOG_NAME_SIZE, "%s%.4d%s", kPrefix, n, kSuffix);
}

int OVI_RunLogNumber(const char *name)
{
    const size_t prefix = sizeof kPrefix - 1;
    if (strlen(name) != prefix + 4 + strlen(kSuffix) || strncmp(name, kPrefix, prefix) != 0 ||
        strcmp(name + prefix + 4, kSuffix) != 0)
        return 0;
    int n = 0;
    for (size_t i = prefix; i < prefix + 4; i++) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n >= OV_RUN_LOG_FIRST && n <= OV_RUN_LOG_LAST ? n : 0;
}

bool OVI_ListRunLogs(int folder, ovRunLogNames *names, int *error)
{
    memset(names, 0, sizeof *names);
    // A descriptor of its own: the listing owns and closes it.
    int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!dir) {
        *error = errno;
        if (fd >= 0)
            close(fd);
        return false;
    }
    errno = 0;
    while (struct dirent *e = readdir(dir)) {
        int n = OVI_RunLogNumber(e->d_name);
        if (n)
            names->kind[n] = KindAt(folder, e->d_name);
        errno = 0;
    }
    *error = errno;
    closedir(dir);
    return *error == 0;
}

int OVI_NewestRunLog(const ovRunLogNames &names)
{
    // The widest stretch of free numbers between two logs, going round, lies after the
    // newest; on a tie the stretch that goes round past the top wins.
    int first = 0, previous = 0, newest = 0, widest = -1;
    for (int n = OV_RUN_LOG_FIRST; n <= OV_RUN_LOG_LAST; n++) {
        if (names.kind[n] != OV_RUN_LOG_OLD)
            continue;
        if (!first) {
            first = n;
        } else if (n - previous - 1 > widest) {
            widest = n - previous - 1;
            newest = previous;
        }
        previous = n;
    }
    if (!first)
        return 0;
    if ((OV_RUN_LOG_LAST - previous) + (first - OV_RUN_LOG_FIRST) >= widest)
        newest = previous;
    return newest;
}

int OVI_MakeRunLog(int folder, ovRunLogNames *names, int *number, int *error, int *made_room)
{
    if (made_room)
        *made_room = 0;
    int newest = OVI_NewestRunLog(*names);
    int n = newest ? Around(newest, 1) : OV_RUN_LOG_FIRST;
    for (int tries = 0; tries < kCount; tries++, n = Around(n, 1)) {
        if (names->kind[n] != OV_RUN_LOG_FREE)
            continue;
        char name[OV_RUN_LOG_NAME_SIZE];
        OVI_RunLogName(name, n);
        int fd = MakeAfresh(folder, name);
        if (fd >= 0) {
            *number = n;
            return fd;
        }
        if (errno != EEXIST) {
            *error = errno;
            *number = n;
            return -1;
        }
        names->kind[n] = KindAt(folder, name);  // made since the listing
        if (names->kind[n] == OV_RUN_LOG_FREE)
            names->kind[n] = OV_RUN_LOG_OTHER;  // and gone again: still not ours
    }
    // Every name is taken: the oldest earlier log, the first one after the newest going
    // round, makes room. One removal, asked again right before: a regular file or a link
    // (the link goes, never what it points at).
    *error = EEXIST;
    *number = 0;
    newest = OVI_NewestRunLog(*names);
    for (int step = 1; newest && step <= kCount; step++) {
        const int oldest = Around(newest, step);
        if (names->kind[oldest] != OV_RUN_LOG_OLD)
            continue;
        char name[OV_RUN_LOG_NAME_SIZE];
        OVI_RunLogName(name, oldest);
        if (KindAt(folder, name) != OV_RUN_LOG_OLD)
            return -1;  // no longer a log: nothing else is removed in its stead
        if (unlinkat(folder, name, 0) != 0) {
            *error = errno;
            return -1;
        }
        names->kind[oldest] = OV_RUN_LOG_FREE;
        if (made_room)
            *made_room = oldest;
        *number = oldest;
        const int fd = MakeAfresh(folder, name);
        if (fd < 0) {
            *error = errno;
            names->kind[oldest] = KindAt(folder, name);
        }
        return fd;
    }
    return -1;
}

ovRunLogSweep OVI_RemoveOldRunLogs(int folder, const ovRunLogNames &names, int newest, int keep)
{
    ovRunLogSweep sweep = {0, 0, 0, 0};
    int kept = 1;  // the new log
    for (int step = 1; step < kCount; step++) {
        int n = Around(newest, -step);
        if (names.kind[n] != OV_RUN_LOG_OLD)
            continue;
        if (kept < keep) {
            kept++;
            continue;
        }
        char name[OV_RUN_LOG_NAME_SIZE];
        OVI_RunLogName(name, n);
        // Asked again: only a regular file or a link is removed, whatever stands there now.
        if (KindAt(folder, name) != OV_RUN_LOG_OLD)
            continue;
        if (unlinkat(folder, name, 0) == 0) {
            sweep.removed++;
        } else if (errno != ENOENT) {
            if (!sweep.failed) {
                sweep.first_failed = n;
                sweep.first_error = errno;
            }
            sweep.failed++;
        }
    }
    return sweep;
}
