// Printing and developer popups: the three print calls of the interface format into
// one shared buffer under the PRINT mutex and hand the text to the log console.
// Popups show each distinct text once per run; those raised off the main thread are
// queued and printed by the next engine frame.
#include "core/console.h"
#include "core/ov_state.h"
#include "nstring.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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

// The word a line that warns begins with, as the program's warnings are written
// ("WARNING: ..."): in capitals, so that "Warnings: 0" is news, not a warning.
const char kWarningWord[] = "WARNING";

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

// A format whose text may hold a line that warns (OVI_LineWarns): one with a conversion,
// or one that spells the word itself. Any other format prints as it is written.
bool MayWarn(const char *fmt)
{
    return fmt && (strchr(fmt, '%') || strstr(fmt, kWarningWord));
}

// Formats into msg_buf and hands the text to the console, which stores it line by line,
// each line at its level (OVI_LevelOfLine); the caller checked the level it was given.
// A plain print with a line that warns is printed when the verbose level lets warnings
// through; 0 when nothing of it is printed.
int PrintLocked(int level, const char *fmt, va_list ap)
{
    OVI_LockCoreMutex(OV_MUTEX_PRINT);
    int n = FormatKeepingTheEnd(msg_buf, sizeof msg_buf, fmt, ap);
    if (ov_state.verbose_level > level && !(ov_state.verbose_level <= OV_WARNING && OVI_TextWarns(msg_buf))) {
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

bool OVI_LineWarns(const char *line, size_t length)
{
    size_t i = 0;
    while (i < length && line[i] != '\n' && isspace((unsigned char)line[i]))
        i++;
    const size_t word = sizeof kWarningWord - 1;
    if (length - i < word || memcmp(line + i, kWarningWord, word) != 0)
        return false;
    // The word itself: "WARNINGS" and "WARNING_LEVEL" are other words.
    const size_t after = i + word;
    return after == length || !(isalnum((unsigned char)line[after]) || line[after] == '_');
}

bool OVI_TextWarns(const char *text)
{
    for (const char *line = text; line && *line;) {
        const char *end = strchr(line, '\n');
        const size_t length = end ? (size_t)(end - line) : strlen(line);
        if (OVI_LineWarns(line, length))
            return true;
        line = end ? end + 1 : nullptr;
    }
    return false;
}

int OVI_LevelOfLine(int level, const char *line, size_t length)
{
    return level < OV_WARNING && OVI_LineWarns(line, length) ? OV_WARNING : level;
}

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
