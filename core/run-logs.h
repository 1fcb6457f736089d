// The numbered run logs of one folder: "orvex-0001.log" to "orvex-9999.log". Each run
// makes its log afresh under a name where nothing stands, right after the newest log,
// and the oldest logs beyond a number kept are removed.
//
// "Newest" follows the numbers around the circle: after 9999 comes 0001 again. The logs
// present lie on one arc of it, and the widest stretch of free numbers is taken as the
// gap between the newest log and the oldest one; so logs 9995 to 9999 and 0001 to 0003
// have 0003 as the newest and the next log is 0004.
//
// Nothing here opens an existing name: what stands at a name is asked with lstat
// (through the folder's descriptor), the new log is made with O_EXCL|O_NOFOLLOW, and
// only regular files and links at log names are ever removed (a link, never what it
// points at). Caller holds the PRINT mutex or otherwise owns the folder for the call.
#ifndef CORE_RUN_LOGS_H
#define CORE_RUN_LOGS_H

#include <stdint.h>

enum {
    OV_RUN_LOG_FIRST = 1,
    OV_RUN_LOG_LAST = 9999,
    OV_RUN_LOG_NAME_SIZE = 16,  // "orvex-NNNN.log" and its NUL
};

// What stands at each log name of the folder.
enum ovRunLogKind : uint8_t {
    OV_RUN_LOG_FREE = 0,   // nothing
    OV_RUN_LOG_OLD = 1,    // a regular file or a link: an earlier log, removable
    OV_RUN_LOG_OTHER = 2,  // a folder, a pipe, a device, a socket: taken, left alone
};

struct ovRunLogNames {
    uint8_t kind[OV_RUN_LOG_LAST + 1];  // by number; index 0 unused
};

// What the removal of old logs did.
struct ovRunLogSweep {
    int removed;               // old logs removed
    int failed;                // old logs that could not be removed
    int first_failed;          // the number of the first of those (0: none)
    int first_error;           // and its errno
};

// The log name of number n ("orvex-0042.log") into name (OV_RUN_LOG_NAME_SIZE bytes).
void OVI_RunLogName(char *name, int n);

// The number of a log name, 0 when name is not one.
int OVI_RunLogNumber(const char *name);

// Lists what stands at every log name of the folder (a descriptor opened on it);
// false, with the errno, when the folder cannot be listed.
bool OVI_ListRunLogs(int folder, ovRunLogNames *names, int *error);

// The number of the newest earlier log; 0 when there is none.
int OVI_NewestRunLog(const ovRunLogNames &names);

// Makes the new log afresh (mode 0644, closed on exec) at the first name where nothing
// stands, starting right after the newest log and going round; a name taken meanwhile
// is marked in names and passed over. When every name is taken, the oldest earlier log
// (a regular file or a link, asked again right before) is removed first and the new log
// made at its name; its number goes to *made_room (0 when nothing was removed). Returns
// the descriptor and number, or -1 with the errno (EEXIST: every log name is taken and
// no earlier log could make room; the removal's own errno when it failed).
int OVI_MakeRunLog(int folder, ovRunLogNames *names, int *number, int *error, int *made_room = nullptr);

// Removes the oldest earlier logs so that `keep` logs remain, the new one (number
// `newest`) included. What stands at a name is asked again right before its removal.
ovRunLogSweep OVI_RemoveOldRunLogs(int folder, const ovRunLogNames &names, int newest, int keep);

#endif
