// Printing and developer popups: the three print calls of the interface format into
// one shared buffer under the PRINT mutex and hand the text to the log console.
// Popups show each distinct text once per run; those raised off the main thread are
// queued and printed by the next engine frame.
#include "core/console.h"
#include "core/ov_state.h"
#include "nstring.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <mutex>
#include <string>

namespace {

char msg_buf[4096];

// How this thread's error lines are said (OVI_SetThreadErrorLines): the application's
// writer has the file layer's refusals of a save that waits said as warnings, and those
// of a refused save tried again not at all (their refusal was said).
thread_local int t_error_lines = OV_ERROR;

// What the player is told as the program ends (OVI_SetExitNotice).
std::mutex s_exit_notice_lock;
std::string &ExitNotice()
{
    static std::string &notice = *new std::string();
    return notice;
}

struct QueuedPopup {
    int level;
    char *text;
};

// Both live for the whole process, so popups raised during exit still find them.
std::vector<char *> &Blocked()
{
    static std::vector<char *> &blocked = *new std::vector<char *>();
    return blocked;
}

std::vector<QueuedPopup> &ov_popup_queue = *new std::vector<QueuedPopup>();

// The texts OVI_PrintDebugOncef printed; under the PRINT mutex.
std::vector<char *> &PrintedOnce()
{
    static std::vector<char *> &printed = *new std::vector<char *>();
    return printed;
}

const char kCutMark[] = " [...] ";

// Formats into buf (size bytes with the NUL). A text longer than that keeps its start
// and its end, joined by kCutMark: what a message says last (why, and its line end) is
// never the part cut off, however long a name or value in its middle. The result is the
// formatted length, as vsnprintf gives it.
int FormatKeepingTheEnd(char *buf, size_t size, const char *fmt, va_list ap)
{
    va_list again;
    va_copy(again, ap);
    const int n = vsnprintf(buf, size, fmt, ap);
    if (n >= 0 && (size_t)n >= size) {
        char *whole = (char *)malloc((size_t)n + 1);
        if (whole) {
            vsnprintf(whole, (size_t)n + 1, fmt, again);
            const size_t mark = sizeof kCutMark - 1;
            const size_t tail = (size - 1 - mark) / 2;
            const size_t head = size - 1 - mark - tail;
            memcpy(buf, whole, head);
            memcpy(buf + head, kCutMark, mark);
            memcpy(buf + head + mark, whole + (size_t)n - tail, tail);
            buf[size - 1] = '\0';
            free(whole);
        }
    }
    va_end(again);
    return n;
}

// A text that says it warns is a warning, whoever prints it and through which call: a
// plain print (level 0) whose text begins with "WARNING" (in any case) is logged and
// counted at warning level, so that no warning escapes the closing count.
const char kWarningWord[] = "warning";

int LevelOfText(int level, const char *text)
{
    if (level == OV_INFO && strncasecmp(text, kWarningWord, sizeof kWarningWord - 1) == 0)
        return OV_WARNING;
    return level;
}

// A format whose text may begin with the warning word: it begins so, or with a conversion.
bool MayWarn(const char *fmt)
{
    return fmt && (fmt[0] == '%' || strncasecmp(fmt, kWarningWord, sizeof kWarningWord - 1) == 0);
}

// Formats into msg_buf and hands the text, at its level (LevelOfText), to the console;
// the caller checked the level it was given. A plain print that turns out to be a warning
// is printed when the verbose level lets warnings through; 0 when it is not printed.
int PrintLocked(int level, const char *fmt, va_list ap)
{
    OVI_LockCoreMutex(OV_MUTEX_PRINT);
    int n = FormatKeepingTheEnd(msg_buf, sizeof msg_buf, fmt, ap);
    level = LevelOfText(level, msg_buf);
    if (ov_state.verbose_level > level) {
        OVI_UnlockCoreMutex(OV_MUTEX_PRINT);
        return 0;
    }
    if (!ov_con.initialised)
        OVI_EchoLine(msg_buf);  // nothing is lost before the console exists
    ov_con.AddString((int16_t)level, msg_buf);
    OVI_UnlockCoreMutex(OV_MUTEX_PRINT);
    return n;
}

}  // namespace

int OV_Printf(const char *fmt, ...)
{
    if (ov_state.verbose_level != 0 && !MayWarn(fmt))
        return 0;
    va_list ap;
    va_start(ap, fmt);
    int n = PrintLocked(OV_INFO, fmt, ap);
    va_end(ap);
    return n;
}

void OVI_SetThreadErrorLines(int level)
{
    t_error_lines = level;
}

void OVI_SetExitNotice(const char *text)
{
    std::lock_guard<std::mutex> lock(s_exit_notice_lock);
    ExitNotice() = text ? text : "";
}

std::string OVI_ExitNotice(void)
{
    std::lock_guard<std::mutex> lock(s_exit_notice_lock);
    return ExitNotice();
}

int OV_PrintDebugf(int level, const char *fmt, ...)
{
    if (level == OV_ERROR && t_error_lines != OV_ERROR) {
        if (t_error_lines < 0)
            return 0;
        level = t_error_lines;
    }
    if (ov_state.verbose_level > level)
        return 0;
    va_list ap;
    va_start(ap, fmt);
    int n = PrintLocked(level, fmt, ap);
    va_end(ap);
    return n;
}

int OVI_PrintDebugOncef(int level, const char *fmt, ...)
{
    if (ov_state.verbose_level > level)
        return 0;
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    FormatKeepingTheEnd(text, sizeof text, fmt, ap);
    va_end(ap);
    OVI_LockCoreMutex(OV_MUTEX_PRINT);
    bool seen = false;
    for (char *p : PrintedOnce())
        seen = seen || strcmp(p, text) == 0;
    if (!seen)
        PrintedOnce().push_back(nStringDuplicate(text));
    OVI_UnlockCoreMutex(OV_MUTEX_PRINT);
    return seen ? 0 : OV_PrintDebugf(level, "%s", text);
}

int OV_Popupf(int level, const char *fmt, ...)
{
    if (level < ov_state.verbose_level || !ov_prog || !ov_prog->parms.developer_mode)
        return 0;
    OVI_LockCoreMutex(OV_MUTEX_PRINT);
    va_list ap;
    va_start(ap, fmt);
    FormatKeepingTheEnd(msg_buf, sizeof msg_buf, fmt, ap);
    va_end(ap);
    char *text = nStringDuplicate(msg_buf);
    if (ov_state.core_ready)
        ov_con.AddString((int16_t)level, text);
    for (char *b : Blocked())
        if (strcmp(b, text) == 0) {
            OVI_UnlockCoreMutex(OV_MUTEX_PRINT);
            nStringFree(text);
            return 1;
        }
    Blocked().push_back(nStringDuplicate(text));
    OVI_UnlockCoreMutex(OV_MUTEX_PRINT);

    if (OVT_IsMainThread()) {
        OVD_Popup(level, text);
        nStringFree(text);
    } else {
        OVI_LockCoreMutex(OV_MUTEX_PRINT);
        ov_popup_queue.push_back(QueuedPopup{level, text});
        OVI_UnlockCoreMutex(OV_MUTEX_PRINT);
    }
    return 4;
}

int OVD_Popup(int level, const char *text)
{
    OV_Printf("OV: %s", text);
    return 4;
}

void OVD_PrintDebug(int level, const char *text) {}

void OVI_FlushPopupQueue(void)
{
    OVI_LockCoreMutex(OV_MUTEX_PRINT);
    std::vector<QueuedPopup> lines;
    lines.swap(ov_popup_queue);
    OVI_UnlockCoreMutex(OV_MUTEX_PRINT);
    for (QueuedPopup &p : lines) {
        OV_Printf("OV: %s", p.text);
        nStringFree(p.text);
    }
}

void OVI_ResetPopups(void)
{
    OVI_LockCoreMutex(OV_MUTEX_PRINT);
    for (char *b : Blocked())
        nStringFree(b);
    Blocked().clear();
    for (char *p : PrintedOnce())
        nStringFree(p);
    PrintedOnce().clear();
    for (QueuedPopup &p : ov_popup_queue)
        nStringFree(p.text);
    ov_popup_queue.clear();
    OVI_UnlockCoreMutex(OV_MUTEX_PRINT);
}
