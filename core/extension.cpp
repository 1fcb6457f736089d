// The extension call OV_CallExtension (slot 22): one string command in, a borrowed reply
// or null out. The device part answers first, then the engine's own command table, and
// what neither answers goes to the renderer. This file owns the dispatch and the
// information commands (eye, program, product values, platform, dates); the resource
// reports, the path switches and file replacement have files of their own.
//
// Replies are borrowed: literals, fields of the application or platform record, values
// of the cached settings, or static buffers that the next call of the same command
// overwrites. No lock is taken; callers copy what they keep and treat null as "this
// service is not available here".
#include "core/extension.h"
#include "core/console.h"

#include "core/fs/fs.h"

#include "core/ov_state.h"
#include "core/platform-info.h"
#include "core/refused-files.h"
#include "core/service-calls.h"
#include "core/services.h"
#include "core/settings.h"
#include "nstring.h"
#include "ntextnumber.h"
#include "ovrecords.h"
#include "platform/signals.h"

#include <dirent.h>
#include <stdio.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <strings.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One row of the engine's table: the command name and what it does. A handler returns
// true when it answered (its reply, null included, is final) and false when the walk
// goes on to the next rows and the renderer.
struct EngineCommand {
    const char *name;
    bool any_case;  // the name is compared ignoring case
    bool (*run)(const char *arg, const char **reply);
};

bool EyeMode(const char *arg, const char **reply);
bool ProgramInfo(const char *arg, const char **reply);
bool SetExitStatus(const char *arg, const char **reply);
bool ProductValue(const char *arg, const char **reply);
bool PlatformInfo(const char *arg, const char **reply);
bool Date(const char *arg, const char **reply);
bool TimeStamp(const char *arg, const char **reply);
bool Hacks(const char *arg, const char **reply);
bool KeyboardUi(const char *arg, const char **reply);
bool MemUsageEstimates(const char *arg, const char **reply);
bool ResourceUsage(const char *arg, const char **reply);
bool ProgramBasePath(const char *arg, const char **reply);
bool UserDataPath(const char *arg, const char **reply);
bool SharedUserDataPath(const char *arg, const char **reply);
bool ReplaceFile(const char *arg, const char **reply);
bool LastFileError(const char *arg, const char **reply);
bool FileKind(const char *arg, const char **reply);
bool LinkLeadsTo(const char *arg, const char **reply);
bool WhatStands(const char *arg, const char **reply);
bool FileIdentity(const char *arg, const char **reply);
bool ClearLeftover(const char *arg, const char **reply);
bool ListPlayerFolder(const char *arg, const char **reply);
bool ProgramFileList(const char *arg, const char **reply);
bool CannotStart(const char *arg, const char **reply);
bool CannotGoOn(const char *arg, const char **reply);
bool CannotStartAsTold(const char *arg, const char **reply);
bool CannotGoOnAsTold(const char *arg, const char **reply);
bool PlayerFolderProblem(const char *arg, const char **reply);
bool LogLines(const char *arg, const char **reply);
bool TakeRefusedFile(const char *arg, const char **reply);
bool Tell(const char *arg, const char **reply);
bool FileFailureLines(const char *arg, const char **reply);
bool TellAtExit(const char *arg, const char **reply);
bool TellIfCutShort(const char *arg, const char **reply);

// Tested in this order once the device part declined.
const EngineCommand kEngineCommands[] = {
    {"Renderer", false, EyeMode},
    {"ProgramInfo", false, ProgramInfo},
    {"SetExitStatus", false, SetExitStatus},
    {"GetProductValue", false, ProductValue},
    {"PlatformInfo", false, PlatformInfo},
    {"GetDate", false, Date},
    {"GetTimeStamp", false, TimeStamp},
    {"Hacks", false, Hacks},
    {"UI", false, KeyboardUi},
    {"RefreshMemUsageEstimates", false, MemUsageEstimates},
    {"ListResourceUsage", false, ResourceUsage},
    {"SwitchProgramBasePath", true, ProgramBasePath},
    {"SwitchUserDataPath", true, UserDataPath},
    {"SwitchSharedUserDataPath", true, SharedUserDataPath},
    {"ReplaceFile", false, ReplaceFile},
    {"LastFileError", false, LastFileError},
    {"FileKind", false, FileKind},
    {"LinkLeadsTo", false, LinkLeadsTo},
    {"WhatStands", false, WhatStands},
    {"FileIdentity", false, FileIdentity},
    {"ClearLeftover", false, ClearLeftover},
    {"ListPlayerFolder", false, ListPlayerFolder},
    {"ProgramFileList", false, ProgramFileList},
    {"CannotStart", false, CannotStart},
    {"CannotGoOn", false, CannotGoOn},
    {"CannotStartAsTold", false, CannotStartAsTold},
    {"CannotGoOnAsTold", false, CannotGoOnAsTold},
    {"PlayerFolderProblem", false, PlayerFolderProblem},
    {"LogLines", false, LogLines},
    {"TakeRefusedFile", false, TakeRefusedFile},
    {"Tell", false, Tell},
    {"FileFailureLines", false, FileFailureLines},
    {"TellAtExit", false, TellAtExit},
    {"TellIfCutShort", false, TellIfCutShort},
};

bool NameMatches(const EngineCommand &row, const char *name);
// The renderer's own commands, asked last: only a loaded and initialised renderer.
const char *RendererExtension(const char *name, const char *arg);

}  // namespace

// Answers a string command: the device part, then the engine's table, then the renderer.
const char *OV_CallExtension(const char *name, const char *arg)
{
    if (!name)
        return nullptr;
    if (const char *reply = OVD_CallExtension(name, arg))
        return reply;
    for (const EngineCommand &row : kEngineCommands) {
        if (!NameMatches(row, name))
            continue;
        const char *reply = nullptr;
        if (row.run(arg, &reply))
            return reply;
    }
    return RendererExtension(name, arg);
}

namespace {

// "FILE\tWHAT\tWHY": the application's data cannot be played on; the start ends, or the
// run under way (its game shown) cannot go on. The refusal is logged as the error it is,
// or, told (the application logged and counted the failure where it found it), logged
// without being counted a second time.
bool EndsTheRun(const char *arg, const char **reply, bool under_way, bool told)
{
    if (!OVI_SetCannotStart(arg, under_way, told))
        return false;
    *reply = "OK";
    return true;
}

bool CannotStart(const char *arg, const char **reply)
{
    return EndsTheRun(arg, reply, false, false);
}

bool CannotGoOn(const char *arg, const char **reply)
{
    return EndsTheRun(arg, reply, true, false);
}

bool CannotStartAsTold(const char *arg, const char **reply)
{
    return EndsTheRun(arg, reply, false, true);
}

bool CannotGoOnAsTold(const char *arg, const char **reply)
{
    return EndsTheRun(arg, reply, true, true);
}

// Why the player's folder did not open at the start, in words; "" when it is held.
bool PlayerFolderProblem(const char *, const char **reply)
{
    thread_local std::string problem;
    problem = OVFS_PlayerRootProblem();
    *reply = problem.c_str();
    return true;
}

// No arg: the oldest program file a loader refused, "its <what>, <name>, cannot be read:
// <why>", taken from the waiting ones; null when none waits.
bool TakeRefusedFile(const char *, const char **reply)
{
    thread_local std::string refused;
    refused = OVI_TakeRefusedFile();
    *reply = refused.empty() ? nullptr : refused.c_str();
    return true;
}

bool NameMatches(const EngineCommand &row, const char *name)
{
    return row.any_case ? nStringsMatchIncaseSensitive(row.name, name) : nStringsMatch(row.name, name);
}

const char *RendererExtension(const char *name, const char *arg)
{
    if (ov_gfx_calls.RendererLoaded() && ov_state.renderer_ready)
        return ov_gfx_calls.RendererCallExtension(name, arg);
    return nullptr;
}

// The eye of the current draw pass: 1 left, 2 right, anything else the whole screen.
bool EyeMode(const char *arg, const char **reply)
{
    if (!nStringsMatch(arg, "EyeMode"))
        return false;
    *reply = ov_state.eye_mode == 1 ? "Left" : ov_state.eye_mode == 2 ? "Right" : "Mono";
    return true;
}

// The program id, or the application and variant features joined by one comma.
bool ProgramInfo(const char *arg, const char **reply)
{
    if (nStringsMatch(arg, "ProgramId")) {
        *reply = ov_prog ? ov_prog->id : "null";
        return true;
    }
    if (nStringsMatch(arg, "Features")) {
        static nString all_features;
        all_features.Set(ov_state.features);
        if (ov_state.variant_features && ov_state.variant_features[0]) {
            if (!all_features.IsEmpty())
                all_features.Append(",");
            all_features.Append(ov_state.variant_features);
        }
        *reply = all_features.IsEmpty() ? "" : all_features.Get();
        return true;
    }
    return false;
}

// The status the program ends with once its main loop is over: a whole number from -128
// to 255 (an unattended run that could not do what it was started for fails this way).
// Anything else is not answered.
// "error", "warning" or "none": how the calling thread's error lines are said from now
// on (the application's writer around a save whose refusal waits, or is tried again).
bool FileFailureLines(const char *arg, const char **reply)
{
    if (!arg)
        return false;
    if (strcmp(arg, "error") == 0)
        OVI_SetThreadErrorLines(OV_ERROR);
    else if (strcmp(arg, "warning") == 0)
        OVI_SetThreadErrorLines(OV_WARNING);
    else if (strcmp(arg, "none") == 0)
        OVI_SetThreadErrorLines(-1);
    else
        return false;
    *reply = "OK";
    return true;
}

// The text the player is told as the program ends ("" for nothing): on standard error,
// and in a message box on a display.
bool TellAtExit(const char *arg, const char **reply)
{
    OVI_SetExitNotice(arg);
    // Said by a second signal too, should it cut the end short before the text is told.
    ovdev::SetCutShortWords(arg);
    *reply = "OK";
    return true;
}

// The text standard error is to hold should a second shutdown signal end the process
// before the run's end is done ("" for nothing): what the player would lose then.
bool TellIfCutShort(const char *arg, const char **reply)
{
    ovdev::SetCutShortWords(arg);
    *reply = "OK";
    return true;
}

bool SetExitStatus(const char *arg, const char **reply)
{
    int status = 0;
    if (!arg || nTextReadInt(arg, &status, -128, 255, NTEXT_WHOLE_TEXT) != NTEXT_NUMBER)
        return false;
    ov_state.exit_status = status;
    *reply = "OK";
    return true;
}

// A value of the program settings; a missing one is null and nothing else is asked.
bool ProductValue(const char *arg, const char **reply)
{
    *reply = OVI_GetProductValue(arg);
    return true;
}

bool PlatformInfo(const char *arg, const char **reply)
{
    if (!arg)
        return false;
    const struct {
        const char *arg;
        const char *text;
    } fields[] = {
        {"DeviceModel", ov_platform_info.device_model}, {"OSMajor", ov_platform_info.os_major},
        {"OSMinor", ov_platform_info.os_minor},         {"OrvexImp", ov_platform_info.orvex_imp},
        {"UniqueId", ov_platform_info.unique_id},       {"GPUDesc", ov_platform_info.gpu_desc},
        {"CPUDesc", ov_platform_info.cpu_desc},
    };
    for (const auto &f : fields) {
        if (strcmp(arg, f.arg) == 0) {
            *reply = f.text;
            return true;
        }
    }
    if (strcmp(arg, "DesktopWidth") == 0) {
        static char width[16];
        nStringFormat(width, sizeof width, "%d", ov_device_info.desktop_width);
        *reply = width;
        return true;
    }
    if (strcmp(arg, "DesktopHeight") == 0) {
        static char height[16];
        nStringFormat(height, sizeof height, "%d", ov_device_info.desktop_height);
        *reply = height;
        return true;
    }
    if (strcmp(arg, "PlatformId") == 0) {
        *reply = OVI_GetPlatformIdAsString(ov_platform_info.platform_id);
        return true;
    }
    if (strcmp(arg, "ScreenSizeId") == 0) {
        *reply = OVI_GetScreenSizeIdAsString(ov_platform_info.screen_size_id);
        return true;
    }
    return false;
}

// Local date as year-month-day.
bool Date(const char *, const char **reply)
{
    static char date[32];
    ov_date_t d = OVT_GetDate();
    nStringFormat(date, sizeof date, "%d-%.2d-%.2d", d.year, d.month, d.day);
    *reply = date;
    return true;
}

// Local time as year-month-day:hour-minute.
bool TimeStamp(const char *, const char **reply)
{
    static char stamp[32];
    ov_date_t d = OVT_GetDate();
    nStringFormat(stamp, sizeof stamp, "%d-%.2d-%.2d:%.2d-%.2d", d.year, d.month, d.day, d.hour, d.minute);
    *reply = stamp;
    return true;
}

// Lets a re-initialisation keep the requested resolution; answers nothing itself.
bool Hacks(const char *arg, const char **)
{
    if (nStringsMatch(arg, "AllowAllResolutions"))
        ov_state.allow_all_resolutions = 1;
    return false;
}

// The engine's own keyboard form is not built (the device part carries the keyboard);
// it tells the developer so and answers nothing itself.
bool KeyboardUi(const char *arg, const char **)
{
    if (nStringsMatch(arg, "BeginKeyboardInput") || nStringsMatch(arg, "EndKeyboardInput"))
        OV_Popupf(OV_WARNING, "Unimplemented.\n");
    return false;
}

bool MemUsageEstimates(const char *, const char **reply)
{
    OVI_RefreshMemUsageEstimates();
    *reply = nullptr;
    return true;
}

bool ResourceUsage(const char *, const char **reply)
{
    OVI_ListResourceUsage();
    *reply = nullptr;
    return true;
}

bool ProgramBasePath(const char *arg, const char **reply)
{
    OVI_SwitchProgramBasePath(arg);
    *reply = nullptr;
    return true;
}

bool UserDataPath(const char *arg, const char **reply)
{
    OVI_SwitchUserDataPath("SwitchUserDataPath", OV_PATH_USER0, arg);
    *reply = nullptr;
    return true;
}

bool SharedUserDataPath(const char *arg, const char **reply)
{
    OVI_SwitchUserDataPath("SwitchSharedUserDataPath", OV_PATH_USER, arg);
    *reply = nullptr;
    return true;
}

// Puts the written and closed sibling "<name>.tmp" in place of the file, crash-safely;
// "OK", or null with the file untouched and the sibling removed.
bool ReplaceFile(const char *arg, const char **reply)
{
    *reply = OV_ReplaceFile(arg) ? "OK" : nullptr;
    return true;
}

// Why the calling thread's last file operation failed, in words (naming what is in the
// way and its kind when something other than a file is), or with the argument "Kind" as a
// word a caller can test ("Missing": nothing is at the name), "Errno" as the system's
// number in decimal, "InTheWay" and "InTheWayKind" what stands in the way ("InTheWayWords"
// the same, a link told with what it leads to: "a link to a folder"), "Unsearchable"
// the folder on the way that refused to be searched, "Said" "1" when the engine said the
// failure in the log itself; null when none
// failed since its last open (see orvex.h).
bool LastFileError(const char *arg, const char **reply)
{
    thread_local char text[512];
    int error = OVFS_GetFileError();
    int kind = OVFS_GetFileErrorKind();
    *reply = nullptr;
    if (!error)
        return true;
    if (nStringsMatch(arg, "Kind")) {
        *reply = kind != OVFS_KIND_NOTHING ? "NotAFile" : error == ENOENT ? "Missing" : "Other";
    } else if (nStringsMatch(arg, "Errno")) {
        nStringFormat(text, sizeof text, "%d", OVFS_FileErrorIsWorded() ? 0 : error);
        *reply = text;
    } else if (nStringsMatch(arg, "Said")) {
        *reply = OVFS_FileErrorIsSaid() ? "1" : nullptr;
    } else if (nStringsMatch(arg, "InTheWay")) {
        if (kind != OVFS_KIND_NOTHING || OVFS_GetFileErrorWayKind() == OVFS_KIND_FILE) {
            char *name = OVFS_NameForWords(OVFS_GetFileErrorPath());
            nStringFormat(text, sizeof text, "%s", name ? name : OVFS_GetFileErrorPath());
            nStringFree(name);
            *reply = text;
        }
    } else if (nStringsMatch(arg, "InTheWayKind")) {
        if (kind != OVFS_KIND_NOTHING)
            *reply = OVFS_KindWords(kind);
        else if (OVFS_GetFileErrorWayKind() == OVFS_KIND_FILE)
            *reply = OVFS_KindWords(OVFS_KIND_FILE);
    } else if (nStringsMatch(arg, "InTheWayWords")) {
        if (kind != OVFS_KIND_NOTHING) {
            nStringFormat(text, sizeof text, "%s", OVFS_StandsWords(OVFS_GetFileErrorPath(), kind).c_str());
            *reply = text;
        } else if (OVFS_GetFileErrorWayKind() == OVFS_KIND_FILE) {
            *reply = OVFS_KindWords(OVFS_KIND_FILE);
        }
    } else if (nStringsMatch(arg, "Unsearchable")) {
        if (OVFS_GetFileErrorWayKind() == OVFS_KIND_FOLDER) {
            char *name = OVFS_NameForWords(OVFS_GetFileErrorWayPath());
            nStringFormat(text, sizeof text, "%s", name ? name : OVFS_GetFileErrorWayPath());
            nStringFree(name);
            *reply = text;
        }
    } else {
        *reply = OVFS_FileErrorText();
    }
    return true;
}

// "LogLines" with a level name ("WARNING" or "ERROR"; others are not answered): the lines the log console took at
// that level up to ERROR in the whole run (the SYSTEM lines are the engine's own notes,
// counted as neither), each "<number>: <text>" ending with a line feed, oldest first,
// however many lines the console's store has let go since; "" when there are none. When
// the run had more such lines than the console keeps, a last line says how many more
// ("<N> more lines at warning or error level are not kept."). For an unattended run,
// which must name every warning it met.
bool LogLines(const char *arg, const char **reply)
{
    thread_local std::string text;
    const int level = OVI_ParseVerboseLevel(arg);
    if (!arg || level < OV_WARNING || level > OV_ERROR)
        return false;
    text.clear();
    OVI_LockCoreMutex(OV_MUTEX_PRINT);
    for (const ovConsole::warned_t &line : ov_con.warned) {
        if (line.level < level || line.level > OV_ERROR)
            continue;
        char number[16];
        snprintf(number, sizeof number, "%.4d: ", line.number);
        text += number;
        text += line.text;
        if (text.back() != '\n')
            text += '\n';
    }
    if (ov_con.warned_left_out > 0)
        text += std::to_string(ov_con.warned_left_out) + " more lines at warning or error level are not kept.\n";
    OVI_UnlockCoreMutex(OV_MUTEX_PRINT);
    *reply = text.c_str();
    return true;
}

// "Tell" with a text: logs it (level 0) and makes sure it reaches standard error once, in
// every mode: the console echoes it already in developer mode, before its start and when
// its log is not written; otherwise it is written there here. For what a run must say to
// whoever started it (why it fails). Answers "OK".
bool Tell(const char *arg, const char **reply)
{
    if (!arg)
        return false;
    if (!OVI_LogEchoed(OV_INFO, arg))
        OVI_EchoLine(arg);
    *reply = "OK";
    return true;
}

// The regular files under the program directory's folder, relative to it, sorted.
static bool ProgramFolderNames(std::string *names)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path base = OVI_GetPathBase(OV_PATH_RES);
    if (!fs::is_directory(base, error))
        return false;
    std::vector<std::string> found;
    for (fs::recursive_directory_iterator it(base, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error) && !it->is_symlink(error))
            found.push_back(it->path().lexically_relative(base).generic_string());
    if (error)
        return false;
    std::sort(found.begin(), found.end());
    names->clear();
    for (const std::string &name : found)
        *names += name + "\n";
    return true;
}

// What stands at a static name, asked without opening it (see orvex.h).
// "ProgramFileList", no arg: the names (relative to res://) of the program directory's
// files the build listed with their sizes, each followed by a line feed, in the list's
// order; null when the program directory has no list. With a static name ("res://..."):
// the size the list gives that file, in decimal; null when the list does not hold it. A listed file opened for reading
// at another size than the listed one is refused ("LastFileError" gives both sizes, and
// with "Errno" the number 0: the system has none for it). With "*": the names of the
// regular files the program directory holds as a folder on disk (its sub-folders walked,
// links not followed), sorted, each followed by a line feed; null when it cannot be
// listed (it is no folder). Any thread.
bool ProgramFileList(const char *arg, const char **reply)
{
    thread_local std::string names;
    if (arg && strcmp(arg, "*") == 0) {
        *reply = ProgramFolderNames(&names) ? names.c_str() : nullptr;
        return true;
    }
    if (arg && arg[0]) {
        long size = 0;
        *reply = OVFS_ProgramFileListedSize(arg, &size) ? (names = std::to_string(size)).c_str() : nullptr;
        return true;
    }
    *reply = OVFS_ProgramFileNames(&names) ? names.c_str() : nullptr;
    return true;
}

bool FileKind(const char *arg, const char **reply)
{
    *reply = nullptr;
    char *native = OVFS_NativeOfName(arg, OVFS_OP_ASK);
    if (!native) {
        if (!OVFS_GetFileError())
            OVFS_SetFileError(EINVAL);
        return true;
    }
    int error = 0;
    int kind = OVFS_KindAt(native, OVFS_FollowsLinks(arg), &error);
    nStringFree(native);
    // An answer leaves the thread's last failure as it was: a caller asks what stands in
    // the way of a failed write after it failed. No answer: a link on the way is the
    // reason the resolver recorded, anything else the system's.
    if (kind != OVFS_KIND_UNKNOWN)
        *reply = OVFS_KindWords(kind);
    else if (!(error == ELOOP && OVFS_GetFileErrorKind() == OVFS_KIND_LINK) &&
             !(error == OVFS_GetFileError() && OVFS_GetFileErrorWayKind() == OVFS_KIND_FOLDER))
        OVFS_SetFileError(error ? error : EIO);
    return true;
}

// What the link at a name leads to (see orvex.h): asked of the file system by the link's
// own folder's handle, nothing opened or followed further; the thread's last failure is
// left as it was.
bool LinkLeadsTo(const char *arg, const char **reply)
{
    *reply = nullptr;
    const OVFS_KeptFileFailure kept;
    char *native = OVFS_NativeOfName(arg, OVFS_OP_ASK);
    int led = OVFS_KIND_UNKNOWN, error = 0;
    if (native && OVFS_LinkLeadsTo(native, &led, &error)) {
        if (led != OVFS_KIND_UNKNOWN)
            *reply = OVFS_KindWords(led);
        else if (error == ENOENT || error == ENOTDIR)
            *reply = OVFS_KindWords(OVFS_KIND_NOTHING);
    }
    nStringFree(native);
    kept.Restore();
    return true;
}

// What stands at a static name in words, as "FileKind" finds it, a link told with what it
// leads to ("a link to a folder", "a link that leads nowhere"); null when it cannot be
// asked. Nothing is followed but the look at where a link leads; the thread's last
// failure is left as it was.
bool WhatStands(const char *arg, const char **reply)
{
    thread_local std::string words;
    *reply = nullptr;
    const OVFS_KeptFileFailure kept;
    char *native = OVFS_NativeOfName(arg, OVFS_OP_ASK);
    if (native) {
        int error = 0;
        const int kind = OVFS_KindAt(native, OVFS_FollowsLinks(arg), &error);
        if (kind != OVFS_KIND_UNKNOWN) {
            words = OVFS_StandsWords(native, kind);
            *reply = words.c_str();
        }
        nStringFree(native);
    }
    kept.Restore();
    return true;
}

// Which file a name reads and as what it stands there (see orvex.h): found as a read
// finds it, without the program directory's check of its size (a file cut short has an
// identity too), then asked of the file system by its static name. The thread's last
// failure is left as it was: asking is no file operation.
bool FileIdentity(const char *arg, const char **reply)
{
    thread_local std::string identity;
    *reply = nullptr;
    if (!arg || !arg[0])
        return true;
    const OVFS_KeptFileFailure kept;
    ov_file_t *f = OVFS_OpenFile(arg, "rb");
    if (!f) {
        const int error = OVFS_GetFileError();
        if (error == ENOENT || error == ENOTDIR || error == 0)
            *reply = "nothing";
        kept.Restore();
        return true;
    }
    identity = std::string(f->name ? f->name : arg) + "\t" + std::to_string(f->size);
    char *native = f->name ? OVFS_NativeOfName(f->name, OVFS_OP_ASK) : nullptr;
    struct stat st;
    if (native && OVFS_KindAt(native, OVFS_FollowsLinks(f->name), nullptr, &st) == OVFS_KIND_FILE)
        identity += "\t" + std::to_string((unsigned long long)st.st_dev) + ":" +
                    std::to_string((unsigned long long)st.st_ino) + "\t" + std::to_string((long long)st.st_mtim.tv_sec) +
                    "." + std::to_string((long)st.st_mtim.tv_nsec) + "\t" + std::to_string((long long)st.st_ctim.tv_sec) +
                    "." + std::to_string((long)st.st_ctim.tv_nsec);
    nStringFree(native);
    OVFS_CloseFile(f);
    kept.Restore();
    *reply = identity.c_str();
    return true;
}

// The names in a folder of the player's, one a line, in no order (see orvex.h).
bool ListPlayerFolder(const char *arg, const char **reply)
{
    thread_local std::string names;
    *reply = nullptr;
    names.clear();
    char *native = arg && strncmp(arg, "user://", 7) == 0 ? OVFS_NativeOfName(arg, OVFS_OP_LIST) : nullptr;
    if (!native) {
        if (!OVFS_GetFileError())
            OVFS_SetFileError(EINVAL);
        return true;
    }
    // The folder itself, or one on its way, linked elsewhere is not listed: what is
    // listed may be removed. The folder is reached as every name of the player's is.
    OVFS_SetFileError(0);
    const int fd = OVFS_OpenFolder(native, nullptr);
    nStringFree(native);
    DIR *dir = fd < 0 ? nullptr : fdopendir(fd);
    if (!dir) {
        if (fd >= 0) {
            OVFS_SetFileError(errno);
            close(fd);
        }
        return true;
    }
    int error = 0;
    for (;;) {
        errno = 0;
        struct dirent *entry = readdir(dir);
        if (!entry) {
            error = errno;
            break;
        }
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        names += entry->d_name;
        names += '\n';
    }
    closedir(dir);
    // A listing cut short is no listing.
    OVFS_SetFileError(error);
    if (!error)
        *reply = names.c_str();
    return true;
}

// Removes a write's leftover in the player's folder without opening it (see orvex.h).
bool ClearLeftover(const char *arg, const char **reply)
{
    *reply = nullptr;
    char *native = arg && strncmp(arg, "user://", 7) == 0 ? OVFS_NativeOfName(arg, OVFS_OP_CLEAR) : nullptr;
    if (!native) {
        if (!OVFS_GetFileError())
            OVFS_SetFileError(EINVAL);
        return true;
    }
    OVFS_SetFileError(0);
    if (OVFS_ClearWay(native))
        *reply = "OK";
    nStringFree(native);
    return true;
}

}  // namespace
