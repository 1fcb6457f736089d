// The log console: numbers, time-stamps and keeps every printed line, counts lines by
// level and appends them to the numbered log file (console-log.cpp). The overlay that
// shows the lines on screen, with its input line and history, uses the same record
// (console-overlay.cpp).
#ifndef OV_CONSOLE_H
#define OV_CONSOLE_H

#include "core/run-logs.h"
#include "orvex.h"

#include <stdint.h>
#include <stdio.h>
#include <string>
#include <vector>

struct ov_font_t;

// Puts one message on standard error as a whole line: its own line feed, or one added,
// so that the next message starts a line of its own.
void OVI_EchoLine(const char *text);

// Logs a text at a level, as OV_PrintDebugf prints it, and answers whether it reached
// standard error with that: the console echoes its lines there before its start, in
// developer mode and while its log is not written. What must reach standard error once
// is written there by the caller only when the answer is false.
bool OVI_LogEchoed(int level, const char *text);

// A log line that warns (print.cpp): one that begins, after blanks, with the word
// WARNING itself, in capitals, as the program writes its warnings ("WARNING: ...").
// "Warnings: 0", "WARNINGS" and a line that only mentions the word do not warn. The line
// is the `length` characters at `line` (its line end, if any, among them or not).
bool OVI_LineWarns(const char *line, size_t length);
// Whether any line of a text warns.
bool OVI_TextWarns(const char *text);
// The level a line is logged and counted at: a line that warns, printed below warning
// level, is a warning, whoever printed it; any other line keeps the level it was given.
int OVI_LevelOfLine(int level, const char *line, size_t length);

class ovConsole {
public:
    struct line_t {
        uint8_t level;
        int32_t number;
        ov_date_t date;
        char *text;
        char *thread;  // null only for the "..." marker line
    };

    ovConsole();
    ~ovConsole();
    // Sets the console up from the engine state and opens the log file.
    void Init();
    // Adds one message at a level; the caller holds the PRINT mutex. Before Init a
    // warning or an error is kept (the caller has put it on standard error), and Init
    // adds it once the log is open, so that what the settings warn of is in the log too;
    // the information lines of the start-up stay on standard error only.
    void AddString(int16_t level, const char *text);
    // Logs the counts of errors, warnings and infos and the files left open.
    void PrintStats();
    // Frees every stored line and disables the console.
    void Free();
    // A line added now reaches standard error (before Init; in developer mode; when the
    // log is wanted and not written). Under PRINT.
    bool EchoesToStandardError() const;

    // Overlay (console-overlay.cpp), main thread only.
    // Shows or hides the overlay when the console is enabled; keeps it hidden otherwise.
    void Toggle();
    // Slides the overlay in or out (4 per second) and advances the cursor blink.
    void Update(float seconds);
    // Draws the panel, the stored lines that pass the filter and the input line.
    void Draw();
    // Edits the input line, walks the history, scrolls; 1 = consumed, 0 = disabled.
    int ProcessEvent(ov_event_t *ev);

    uint8_t enabled;
    uint8_t visible;
    float shown;
    ov_font_t *font;
    int32_t scroll;
    int32_t line_counter;
    uint8_t log_to_file;
    char log_path[260];
    // The log file, opened once by Init and kept (every line is flushed); null when
    // nothing is written.
    FILE *log_file = nullptr;
    // Bytes written to the log file, and the most it may hold (kLogLimit; a test may set
    // less): the line that would pass it is replaced by one saying where the log
    // stopped, and nothing more is written to the file (the line store and standard
    // error go on).
    int64_t log_bytes = 0;
    int64_t log_limit = kLogLimit;
    uint8_t toggle_key;
    int32_t level_count[8];
    int16_t min_level;
    char input[512];
    int32_t cursor;
    uint8_t browsing_history;
    std::vector<char *> history;
    int32_t history_pos;
    float blink;
    uint8_t paste_armed = 1;  // a paste happens once per hold of the control key
    std::vector<line_t> lines;
    bool initialised;  // Init has run (before that, messages go to standard error)

    // Every line of the run at warning or error level that the store took, kept apart
    // from the store's last kMaxLines (a long run's early warning is named at its end):
    // at most kMaxWarned lines and kMaxWarnedBytes of text; those beyond are counted.
    struct warned_t {
        uint8_t level;
        int32_t number;
        char *text;
    };
    std::vector<warned_t> warned;
    int32_t warned_left_out = 0;
    int64_t warned_bytes = 0;
    enum { kMaxWarned = 20000 };
    static constexpr int64_t kMaxWarnedBytes = 8 << 20;

    enum { kMaxLines = 8192 };
    // The runs' logs kept in user://logs, the new one included.
    enum { kLogsKept = 10 };
    static constexpr int64_t kLogLimit = 32 << 20;

private:
    enum LogFailure { kFolderNotMade, kFolderNotRead, kFolderNotSearched, kFolderIsLink, kNoFreeName, kFileNotMade, kFileNotWritten,
                      kNoPlayerFolder };
    // Warnings and errors kept before Init, at most kMaxEarlyLines (the rest stays on
    // standard error only).
    struct early_t {
        int16_t level;
        char *text;
    };
    enum { kMaxEarlyLines = 512 };
    std::vector<early_t> early_;
    // AddString. on_stderr: the text is on standard error already (a message kept before
    // Init); otherwise it is echoed there in developer mode, and when the log does not
    // take it.
    void AddLine(int16_t level, const char *text, bool on_stderr);
    // Logging is wanted but the log file is not written (it could not be made, a write
    // failed, it reached its limit): the lines go to standard error.
    bool log_unwritten_ = false;
    // Adds the messages kept before Init (already on standard error) and forgets them.
    void AddEarlyLines();
    // Makes the log folder (made_folder: this call created it), makes the new log after
    // the newest one, writes the start lines and removes the oldest logs beyond
    // kLogsKept; false, after one line on standard error, when the log cannot be had.
    bool OpenLogFile(bool *made_folder);
    // Makes the new log in the listed folder (dir), writes its start lines and removes
    // the oldest logs; false, after one line on standard error, when it cannot be made.
    bool StartLogFile(int dir, ovRunLogNames *names, const char *folder);
    // Logs what the removal of old logs did (once the log is open) and forgets it.
    void ReportOldLogs();
    ovRunLogSweep old_logs_ = {0, 0, 0, 0};
    int made_room_ = 0;  // the number of the oldest log removed to make the new one; 0: none
    char log_folder_[260] = "";  // the folder as the words name it (user://logs)
    int64_t log_head_bytes_ = 0;  // the start lines' bytes
    // Appends one numbered line and flushes it; on failure stops writing the file and
    // says so once. False when the line did not reach the file.
    bool AppendToLogFile(int32_t number, const ov_date_t &d, const char *thread, const char *text);
    // Closes the kept log file, if any.
    void CloseLogFile();
    // Keeps one warning or error line in `warned`, or counts it when they are full.
    void KeepWarned(uint8_t level, int32_t number, const char *text);
    // Empties `warned`.
    void ForgetWarned();
    // What failed, where (the native path, named as the other words of the player's
    // folder name it) and why: a warning, counted with the others. At the start it is
    // kept (log_failure_) and said once the console takes lines (SayLogFailure); later,
    // with the print lock held, it is said on standard error and counted at once.
    void ReportLogFailure(LogFailure what, const char *path, int error);
    void SayLogFailure();
    std::string log_failure_;
};

extern ovConsole ov_con;

#endif
