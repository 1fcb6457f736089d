// The log side of the console: the line store, the level counters and the numbered
// log file under user://logs. Every call here runs under the PRINT core mutex. When
// the log folder or file cannot be made or written, one line on standard error says
// where and why, and the run carries on without a log file: every line that would have
// gone to it goes to standard error instead, so that nothing the program says is lost.
//
// Each run's log is made afresh after the newest one (run-logs.h), the oldest beyond
// kLogsKept are removed at start, and one log holds at most log_limit bytes: the line
// that would pass it is replaced by a last line saying where the log stopped.
#include "core/console.h"
#include "core/fs/fs.h"
#include "core/ov_state.h"
#include "core/run-logs.h"
#include "nstring.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

ovConsole ov_con;

namespace {

char *CopyRange(const char *from, size_t n)
{
    char *s = (char *)malloc(n + 1);
    memcpy(s, from, n);
    s[n] = 0;
    return s;
}

void FreeLine(ovConsole::line_t &l)
{
    nStringFree(l.text);
    nStringFree(l.thread);
}

// Flushes a file written with stdio: 0 when every byte so far reached the file, else
// the errno of the first failure (a full disk shows at the flush).
int FlushWritten(FILE *f)
{
    int error = 0;
    if (ferror(f))
        error = errno ? errno : EIO;
    if (fflush(f) != 0 && !error)
        error = errno ? errno : EIO;
    return error;
}

// "32 MB" for whole megabytes, else the bytes.
void DescribeSize(char *out, size_t size, int64_t bytes)
{
    const int64_t mb = 1 << 20;
    if (bytes % mb == 0)
        snprintf(out, size, "%lld MB", (long long)(bytes / mb));
    else
        snprintf(out, size, "%lld bytes", (long long)bytes);
}

}  // namespace

ovConsole::ovConsole()
    : enabled(0), visible(0), shown(0), font(nullptr), scroll(0), line_counter(0), log_to_file(0),
      log_path(), toggle_key(0), level_count(), min_level(0), input(), cursor(0), browsing_history(0),
      history_pos(0), blink(0), initialised(false)
{
}

ovConsole::~ovConsole()
{
    CloseLogFile();
    for (early_t &e : early_)
        nStringFree(e.text);
    for (char *h : history)
        nStringFree(h);
    for (line_t &l : lines)
        FreeLine(l);
    ForgetWarned();
}

void ovConsole::ForgetWarned()
{
    for (warned_t &w : warned)
        nStringFree(w.text);
    warned.clear();
    warned_left_out = 0;
    warned_bytes = 0;
}

void ovConsole::KeepWarned(uint8_t level, int32_t number, const char *text)
{
    const int64_t size = (int64_t)strlen(text) + 1;
    if ((int)warned.size() >= kMaxWarned || warned_bytes + size > kMaxWarnedBytes) {
        warned_left_out++;
        return;
    }
    warned.push_back(warned_t{level, number, nStringDuplicate(text)});
    warned_bytes += size;
}

void ovConsole::Init()
{
    visible = 0;
    enabled = 0;
    shown = 0;
    // A character toggles the console; a named key types none.
    const int key = ov_state.console_toggle_key;
    toggle_key = key > 0 && (key & OV_KEY_NAMED) ? 0 : (uint8_t)(key & 0xff);
    log_path[0] = 0;
    memset(level_count, 0, sizeof level_count);
    ForgetWarned();
    input[0] = 0;
    scroll = 0;
    cursor = 0;
    blink = 0;
    min_level = (int16_t)ov_state.verbose_level;
    log_to_file = 0;
    log_unwritten_ = false;
    log_bytes = 0;
    old_logs_ = ovRunLogSweep{0, 0, 0, 0};
    made_room_ = 0;
    CloseLogFile();  // a new start writes a new log
    // Until the log file is open (or known to be impossible), messages go to standard
    // error: a failure to open it must not be lost.
    initialised = false;
    bool made_folder = false;
    if (ov_state.console) {
        // A log that cannot be had leaves the console on: its lines are kept, counted
        // and said on standard error.
        if (ov_state.logging && !OpenLogFile(&made_folder))
            log_unwritten_ = true;
        enabled = 1;
    }
    initialised = true;
    AddEarlyLines();
    SayLogFailure();
    if (made_folder)
        OV_PrintDebugf(OV_SYSTEM, "Creating Directory: '%s'..\n", OV_GetPath(OV_PATH_USER, OV_RUN_LOG_FOLDER));
    ReportOldLogs();
}

void ovConsole::ReportOldLogs()
{
    if (made_room_) {
        char name[OV_RUN_LOG_NAME_SIZE];
        OVI_RunLogName(name, made_room_);
        OV_PrintDebugf(OV_SYSTEM, "Log folder '%s' had no free log name: its oldest log, '%s', was removed first to "
                                  "make this one.\n", log_folder_, name);
    }
    made_room_ = 0;
    if (old_logs_.removed)
        OV_PrintDebugf(OV_SYSTEM, "Removed %d old log%s from '%s': the newest %d logs are kept.\n", old_logs_.removed,
                       old_logs_.removed == 1 ? "" : "s", log_folder_, (int)kLogsKept);
    if (old_logs_.failed) {
        char name[OV_RUN_LOG_NAME_SIZE];
        OVI_RunLogName(name, old_logs_.first_failed);
        if (old_logs_.failed == 1)
            OV_PrintDebugf(OV_WARNING, "Old log '%s/%s' could not be removed (%s).\n", log_folder_, name,
                           strerror(old_logs_.first_error));
        else
            OV_PrintDebugf(OV_WARNING, "Old log '%s/%s' could not be removed (%s), nor %d older ones.\n",
                           log_folder_, name, strerror(old_logs_.first_error), old_logs_.failed - 1);
    }
    old_logs_ = ovRunLogSweep{0, 0, 0, 0};
}

bool ovConsole::OpenLogFile(bool *made_folder)
{
    char *folder = OV_ConvertStaticPathToNativeOSPath(OV_GetPath(OV_PATH_USER, OV_RUN_LOG_FOLDER));
    int error = 0;
    if (!folder || !OVFS_MakeDirectories(folder, made_folder, &error)) {
        // A link on the way, or at the folder's own name, is said as the link it is.
        if (folder && error == ELOOP && OVFS_GetFileErrorKind() == OVFS_KIND_LINK)
            ReportLogFailure(kFolderIsLink, std::string(OVFS_GetFileErrorPath()).c_str(), error);
        else if (folder && OVFS_FileErrorIsNoRoot())
            ReportLogFailure(kNoPlayerFolder, folder, error);
        else
            ReportLogFailure(kFolderNotMade, folder ? folder : "user://logs", error);
        nStringFree(folder);
        return false;
    }
    // The folder itself, reached as every folder of the player's is (never through a
    // link, the folder's own name included); nothing there blocks. The logs are made,
    // listed and removed in it through this one handle.
    int kind = OVFS_KIND_NOTHING;
    int dir = OVFS_OpenFolder(folder, &kind);
    ovRunLogNames *names = dir >= 0 ? (ovRunLogNames *)malloc(sizeof *names) : nullptr;
    bool made = false;
    if (dir < 0 || !names || !OVI_ListRunLogs(dir, names, &error)) {
        error = dir < 0 ? errno : names ? error : ENOMEM;
        // A folder that opens but whose names cannot be looked up (no search right) is
        // said as that, not as one that cannot be read.
        int probe = -1;
        const bool unsearchable = dir >= 0 && (error == EACCES || error == EPERM) &&
                                  (probe = openat(dir, ".", O_PATH | O_DIRECTORY | O_CLOEXEC)) < 0 &&
                                  (errno == EACCES || errno == EPERM);
        if (probe >= 0)
            close(probe);
        ReportLogFailure(kind == OVFS_KIND_LINK ? kFolderIsLink : unsearchable ? kFolderNotSearched : kFolderNotRead,
                         kind == OVFS_KIND_LINK ? OVFS_GetFileErrorPath() : folder, error);
    } else {
        made = StartLogFile(dir, names, folder);
    }
    free(names);
    if (dir >= 0)
        close(dir);
    nStringFree(folder);
    return made;
}

bool ovConsole::StartLogFile(int dir, ovRunLogNames *names, const char *folder)
{
    int number = 0;
    int error = 0;
    int made_room = 0;
    int fd = OVI_MakeRunLog(dir, names, &number, &error, &made_room);
    char name[OV_RUN_LOG_NAME_SIZE];
    OVI_RunLogName(name, number);
    nStringFormat(log_path, sizeof log_path, "%s/%s", folder, number ? name : "");
    if (fd < 0) {
        if (number)
            ReportLogFailure(kFileNotMade, log_path, error);
        else
            ReportLogFailure(kNoFreeName, folder, error);
        return false;
    }
    FILE *f = fdopen(fd, "w");
    if (!f) {
        ReportLogFailure(kFileNotMade, log_path, errno);
        close(fd);
        unlinkat(dir, name, 0);
        return false;
    }
    ov_date_t d = OVT_GetDate();
    int head = fprintf(f, "ORVEX (core version %.4d)\n-------------------------\nLogging started on %.2d-%.2d-%.2d.",
                       OV_CORE_VERSION, d.year, d.month, d.day);
    error = FlushWritten(f);
    if (error || head < 0) {
        fclose(f);
        ReportLogFailure(kFileNotWritten, log_path, error ? error : EIO);
        unlinkat(dir, name, 0);  // a head cut short is no log
        return false;
    }
    log_file = f;
    log_to_file = 1;
    log_bytes = head;
    log_head_bytes_ = head;
    old_logs_ = OVI_RemoveOldRunLogs(dir, *names, number, kLogsKept);
    made_room_ = made_room;
    // Named in the words of the old logs as every word of the player's folder names it.
    char *named = OVFS_NameForWords(folder);
    nStringFormat(log_folder_, sizeof log_folder_, "%s", named ? named : folder);
    nStringFree(named);
    return true;
}

void ovConsole::CloseLogFile()
{
    if (log_file)
        fclose(log_file);
    log_file = nullptr;
}

void ovConsole::ReportLogFailure(LogFailure what, const char *path, int error)
{
    const char *reason = error ? strerror(error) : "unknown reason";
    // The player's folder's own names (user://logs) as every word about it says them.
    char *named = OVFS_NameForWords(path);
    const char *shown = named ? named : path;
    char line[1200] = "";
    switch (what) {
    case kFolderNotMade: {
        // Something other than a folder in its place is named by its kind; something on
        // its way (a file where a folder above it goes) by what and where it is. A folder
        // that stands there already was not to be made: what keeps it from use is said.
        const std::string way = OVFS_FileErrorNamesAPath() ? OVFS_FileErrorText() : "";
        const int kind = OVFS_KindAt(path, false, nullptr);
        if (kind != OVFS_KIND_NOTHING && kind != OVFS_KIND_FOLDER && kind != OVFS_KIND_UNKNOWN)
            nStringFormat(line, (int)sizeof line, "Log folder '%s' cannot be made: %s stands in its place (%s)", shown,
                                 OVFS_StandsWords(path, kind).c_str(), reason);
        else if (kind == OVFS_KIND_FOLDER)
            nStringFormat(line, (int)sizeof line, "Log folder '%s' cannot be reached: %s", shown,
                                 way.empty() ? reason : way.c_str());
        else if (!way.empty())
            nStringFormat(line, (int)sizeof line, "Log folder '%s' cannot be made: %s", shown, way.c_str());
        else
            nStringFormat(line, (int)sizeof line, "Log folder '%s' cannot be made (%s)", shown, reason);
        break;
    }
    case kNoPlayerFolder:
        // The player's folder's own refusal was said at the start, naming what stands there.
        nStringFormat(line, (int)sizeof line, "Log folder '%s' is in the player's folder, which did not open", shown);
        break;
    case kFolderNotRead:
        nStringFormat(line, (int)sizeof line, "Log folder '%s' cannot be read (%s)", shown, reason);
        break;
    case kFolderNotSearched:
        nStringFormat(line, (int)sizeof line, "Log folder '%s' cannot be searched (%s)", shown, reason);
        break;
    case kFolderIsLink: {
        // Named with what the link leads to when that is no folder ("a link to a file").
        const std::string words = OVFS_FileErrorText();
        if (!words.empty())
            nStringFormat(line, (int)sizeof line, "Log folder cannot be made: %s", words.c_str());
        else
            nStringFormat(line, (int)sizeof line, "Log folder '%s' is a link, not a folder", shown);
        break;
    }
    case kNoFreeName:
        // EEXIST: nothing at a log name is an earlier log that could make room.
        if (error && error != EEXIST)
            nStringFormat(line, (int)sizeof line, "Log folder '%s' has no free log name (orvex-0001.log to orvex-9999.log are all "
                                 "taken) and its oldest log could not be removed (%s)", shown, reason);
        else
            nStringFormat(line, (int)sizeof line, "Log folder '%s' has no free log name (orvex-0001.log to orvex-9999.log are all "
                                 "taken)", shown);
        break;
    case kFileNotMade:
        nStringFormat(line, (int)sizeof line, "Log file '%s' cannot be made (%s)", shown, reason);
        break;
    case kFileNotWritten:
        nStringFormat(line, (int)sizeof line, "Log file '%s' cannot be written (%s)", shown, reason);
        break;
    }
    nStringFree(named);
    const std::string text = std::string(line) + "; carrying on without a log.\n";
    if (!initialised) {
        log_failure_ = text;
        return;
    }
    // Later in the run, from a line being logged (the print lock held): said at once.
    OVI_EchoLine(text.c_str());
    level_count[OV_WARNING]++;
}

void ovConsole::SayLogFailure()
{
    if (log_failure_.empty())
        return;
    // On standard error whatever the level shown, and counted as the warning it is.
    OVI_LockCoreMutex(OV_MUTEX_PRINT);
    OVI_EchoLine(log_failure_.c_str());
    AddLine(OV_WARNING, log_failure_.c_str(), true);
    OVI_UnlockCoreMutex(OV_MUTEX_PRINT);
    log_failure_.clear();
}

void ovConsole::AddEarlyLines()
{
    OVI_LockCoreMutex(OV_MUTEX_PRINT);
    std::vector<early_t> early;
    early.swap(early_);
    for (early_t &e : early) {
        AddLine(e.level, e.text, true);
        nStringFree(e.text);
    }
    OVI_UnlockCoreMutex(OV_MUTEX_PRINT);
}

void OVI_EchoLine(const char *text)
{
    const size_t length = strlen(text);
    fputs(text, stderr);
    if (length == 0 || text[length - 1] != '\n')
        fputc('\n', stderr);
    fflush(stderr);
}

bool OVI_LogEchoed(int level, const char *text)
{
    OVI_LockCoreMutex(OV_MUTEX_PRINT);
    const bool echoes = ov_con.EchoesToStandardError();
    OVI_UnlockCoreMutex(OV_MUTEX_PRINT);
    return OV_PrintDebugf(level, "%s", text) > 0 && echoes;
}

bool ovConsole::EchoesToStandardError() const
{
    return !initialised || (enabled && ((ov_prog && ov_prog->parms.developer_mode) || log_unwritten_));
}

void ovConsole::AddString(int16_t level, const char *text)
{
    AddLine(level, text, false);
}

void ovConsole::AddLine(int16_t level, const char *text, bool on_stderr)
{
    if (!initialised) {
        if (text && (level >= OV_WARNING || OVI_TextWarns(text)) && early_.size() < kMaxEarlyLines)
            early_.push_back(early_t{level, nStringDuplicate(text)});
        return;
    }
    if (!enabled)
        return;
    if (!on_stderr && ov_prog && ov_prog->parms.developer_mode && text) {
        OVI_EchoLine(text);
        on_stderr = true;
    }

    // A text of several lines is stored line by line.
    if (text) {
        const char *lf = strchr(text, '\n');
        if (lf && lf[1]) {
            const char *p = text;
            while (*p) {
                const char *end = strchr(p, '\n');
                size_t n = end ? (size_t)(end - p) : strlen(p);
                if (n) {
                    char *part = CopyRange(p, n);
                    AddLine(level, part, on_stderr);
                    free(part);
                }
                p += n;
                if (*p == '\n')
                    p++;
            }
            return;
        }
    }

    if (text)
        level = (int16_t)OVI_LevelOfLine(level, text, strlen(text));
    if ((uint16_t)level > 7)
        level = 2;
    level_count[level]++;
    if (level < min_level || !text || !text[0])
        return;

    line_counter++;
    ov_date_t d = OVT_GetDate();
    OVT_ThreadInfo_t *info = OVT_GetCurrentThreadInfo();
    const char *thread = !info ? "UNKNOWN" : info->name ? info->name : "MAIN";
    lines.push_back(line_t{(uint8_t)level, line_counter, d, nStringDuplicate(text), nStringDuplicate(thread)});
    if (level == OV_WARNING || level == OV_ERROR)
        KeepWarned((uint8_t)level, line_counter, text);
    if ((int)lines.size() > kMaxLines) {
        FreeLine(lines[0]);
        FreeLine(lines[1]);
        lines.erase(lines.begin(), lines.begin() + 2);
        lines.insert(lines.begin(), line_t{3, 0, OVT_GetDate(), nStringDuplicate("..."), nullptr});
    }

    bool written = false;
    if (log_to_file)
        written = AppendToLogFile(line_counter, d, info && info->name ? info->name : nullptr, text);
    // A line the log does not take (it could not be made, a write failed, it is full)
    // is said on standard error.
    if (!written && log_unwritten_ && !on_stderr)
        OVI_EchoLine(text);
}

bool ovConsole::AppendToLogFile(int32_t number, const ov_date_t &d, const char *thread, const char *text)
{
    FILE *f = log_file;
    if (!f)
        return false;
    char head[160];
    int head_size;
    if (!thread)
        head_size = snprintf(head, sizeof head, "%.4d: [%.2d:%.2d.%.2d] ", number, d.hour, d.minute, d.second);
    else
        head_size = snprintf(head, sizeof head, "%.4d: [%.2d:%.2d.%.2d] [%s]> ", number, d.hour, d.minute,
                             d.second, thread);
    if (head_size < 0 || head_size >= (int)sizeof head)
        head_size = (int)strlen(head);  // a thread name too long for the head is cut
    size_t n = strlen(text);
    bool line_end = text[n - 1] != '\n';
    int64_t size = head_size + (int64_t)n + (line_end ? 1 : 0);

    char last[128];
    char limit[32];
    DescribeSize(limit, sizeof limit, log_limit);
    // The head lines end without a line end: the first line follows on the same line.
    int last_size = snprintf(last, sizeof last, "%sLog stopped here: it reached %s; later lines are not kept.\n",
                             log_bytes == log_head_bytes_ ? "\n" : "", limit);
    bool stop = log_bytes + size + last_size > log_limit;
    if (stop) {
        fputs(last, f);
    } else {
        fputs(head, f);
        fputs(text, f);
        if (line_end)
            fputc('\n', f);
        log_bytes += size;
    }
    // Each line reaches the file at once: a crash loses nothing already logged.
    int error = FlushWritten(f);
    if (error) {
        // A full disk: say so once and stop writing, rather than leave a log with
        // holes or lines cut in the middle.
        log_to_file = 0;
        log_unwritten_ = true;
        CloseLogFile();
        ReportLogFailure(kFileNotWritten, log_path, error);
        return false;
    }
    if (stop) {
        log_bytes += last_size;
        log_to_file = 0;
        log_unwritten_ = true;
        CloseLogFile();
        return false;
    }
    return true;
}

void ovConsole::PrintStats()
{
    if (!enabled)
        return;
    OV_Printf("ORVEX log: %d errors, %d warnings, %d infos.\n", level_count[2], level_count[1], level_count[0]);
    OV_Printf("%d files left open..\n", OVI_OpenFileCount());
}

void ovConsole::Free()
{
    for (line_t &l : lines)
        FreeLine(l);
    lines.clear();
    ForgetWarned();
    enabled = 0;
    visible = 0;
}
