// Engine files: the opener list, opening by static or relative name, closing, and the
// read, write and position calls of the interface with their stream twins. Every open
// handle is counted so that the log can report files left open at exit.
#include "core/fs/fs.h"
#include "core/fs/ovfile.h"
#include "core/ov_state.h"
#include "core/services.h"
#include "narray.h"
#include "player-names.h"

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <atomic>
#include <new>
#include <string>

namespace {

nArray<ovFileOpener *> &Openers();
const char *MapMode(const char *mode);
void FreeOpeners();
ovFile *Inner(ov_file_t *file);

// Raised by each counted open, lowered by each close; worker threads open files too.
std::atomic<int> s_open_files{0};

// Each thread's own: a worker's failure must not be taken for the main thread's.
thread_local int t_file_error = 0;
// What stood in the way of the last failure, when it was not a file (OVFS_SetFileErrorAt).
thread_local int t_file_kind = 0;
thread_local char t_file_path[512];
thread_local bool t_file_removal = false;
// The kind of the folder on the way the last failure stopped at (OVFS_SetFileErrorOnWay),
// OVFS_KIND_NOTHING when it did not stop on the way.
thread_local int t_file_way_kind = 0;
// The words of a failure the system has none for (OVFS_SetFileErrorReason); "" otherwise.
thread_local char t_file_reason[1024];
// The failure is the player's folder's own, which did not open at the start.
thread_local bool t_file_no_root = false;
// The failure's words are in the log already (OVFS_SetFileErrorSaid).
thread_local bool t_file_said = false;
// What stands in the way stands where a folder was wanted (a part of the way, a folder
// listed or made), not a file.
thread_local bool t_file_folder_wanted = false;

// The application's registry of its paths in the player's folder; null: none is checked.
std::atomic<ov_player_path_check_fn> s_player_path_check{nullptr};
// Above 0 while the thread looks a relative name up along the search paths (archives
// probed included): lookups are not the player's files and are not checked.
thread_local int t_lookup_depth = 0;

}  // namespace

// Creates the openers in the order pak, native, HTTP; a new run starts without search paths.
// A write past the process's file-size limit raises SIGXFSZ, which would end the program
// at once: it is ignored, so that such a write fails with EFBIG and is reported like
// any other failed write.
void OVI_InitFileOpeners(void)
{
    signal(SIGXFSZ, SIG_IGN);
    s_player_path_check = nullptr;
    FreeOpeners();
    OVI_ClearSearchPaths();
    OVFS_ForgetProgramFileSizes();
    s_open_files = 0;
    ovFileOpener *created[] = {OVFS_CreatePakOpener(), OVFS_CreatePosixOpener(), OVFS_CreateHttpOpener()};
    for (ovFileOpener *opener : created) {
        if (opener && opener->Init())
            Openers().InsertLast(opener);
        else
            delete opener;
    }
}

// Frees every opener (closing the cached archives) and releases the search paths.
void OVI_CloseFileOpeners(void)
{
    FreeOpeners();
    OVI_ClearSearchPaths();
}

// The number of handles open through OV_OpenFile and not yet closed.
int OVI_OpenFileCount(void)
{
    return s_open_files;
}

void OVFS_SetFileError(int error)
{
    t_file_error = error;
    t_file_kind = OVFS_KIND_NOTHING;
    t_file_path[0] = '\0';
    t_file_removal = false;
    t_file_way_kind = OVFS_KIND_NOTHING;
    t_file_reason[0] = '\0';
    t_file_no_root = false;
    t_file_folder_wanted = false;
    t_file_said = false;
}

void OVFS_SetFileErrorReason(int error, const char *reason)
{
    OVFS_SetFileError(error ? error : EIO);
    nStringFormat(t_file_reason, (int)sizeof t_file_reason, "%s", reason ? reason : "");
}

void OVFS_SetFileErrorNoRoot(void)
{
    OVFS_SetFileErrorReason(ENOENT, "the player's folder did not open at the start of the run");
    t_file_no_root = true;
}

bool OVFS_FileErrorIsNoRoot(void)
{
    return t_file_error && t_file_no_root;
}

void OVFS_FileErrorWantsAFolder(void)
{
    t_file_folder_wanted = t_file_error != 0;
}

bool OVFS_FileErrorWantedAFolder(void)
{
    return t_file_error && t_file_folder_wanted;
}

void OVFS_SetFileErrorAt(int error, int kind, const char *native_path, bool cannot_remove)
{
    t_file_error = error ? error : EIO;
    t_file_kind = kind;
    nStringFormat(t_file_path, (int)sizeof t_file_path, "%s", native_path ? native_path : "");
    t_file_removal = cannot_remove;
    t_file_reason[0] = '\0';
    t_file_way_kind = OVFS_KIND_NOTHING;
    t_file_no_root = false;
    t_file_folder_wanted = false;
}

void OVFS_SetFileErrorOnWay(int error, int kind, const char *native_folder)
{
    OVFS_SetFileErrorAt(error, OVFS_KIND_NOTHING, native_folder);
    t_file_way_kind = kind == OVFS_KIND_NOTHING ? OVFS_KIND_UNKNOWN : kind;
}

void OVE_SetPlayerPathCheck(ov_player_path_check_fn check)
{
    s_player_path_check = check;
    OVFS_HoldRegisteredFolders(check);
}

namespace {

// What each operation is said as, in the order of OVFS_OP_*.
const char *const kOperationWords[] = {"reading", "asking what is there", "writing", "deleting",
                                       "listing", "clearing", "making a folder"};

// An operation that changes the player's folder or lays it open: refused for a name the
// registry does not hold. Reading and asking are only said.
bool RegistryRefuses(int operation)
{
    return operation != OVFS_OP_READ && operation != OVFS_OP_ASK;
}

}  // namespace

bool OVFS_PassPlayerName(const char *name, int operation)
{
    if (!OV_IsPlayerName(name))
        return true;
    const char *what = kOperationWords[operation >= 0 && operation <= OVFS_OP_MAKE_FOLDER ? operation : 0];
    const bool folder = operation == OVFS_OP_LIST || operation == OVFS_OP_MAKE_FOLDER;
    const char *fault = OV_PlayerNameFault(name);
    // Asking what stands at the player's folder itself is a fair question (what keeps it
    // from being listed); only an act on a file needs a name in it.
    if (!fault && !name[7] && !folder && operation != OVFS_OP_ASK)
        fault = "it names the player's folder itself, not a file in it";
    char *native = fault ? nullptr : OV_ConvertStaticPathToNativeOSPath(name);
    if (!fault && !native)
        fault = "it does not fit a path of the system";
    nStringFree(native);
    if (fault) {
        OV_PrintDebugf(OV_ERROR, "Refused the name '%s' in the player's folder (%s): %s.\n", name, what, fault);
        OVFS_SetFileError(EINVAL);
        return false;
    }
    // A clearing removes what a write cut short left: a write's sibling, nothing else.
    const size_t ending = OV_WriteSiblingEnd(name);
    if (operation == OVFS_OP_CLEAR && (ending == 0 || strlen(strrchr(name, '/') + 1) <= ending)) {
        OV_PrintDebugf(OV_ERROR, "Refused to clear '%s': only a file left by a write cut short is "
                                 "cleared.\n", name);
        OVFS_SetFileError(EINVAL);
        return false;
    }
    ov_player_path_check_fn check = s_player_path_check;
    if (!check || t_lookup_depth != 0 || operation == OVFS_OP_ASK)
        return true;
    // A folder is asked of the registry with its final '/': it is held when a registered
    // name lies in it.
    bool held;
    if (folder) {
        std::string as_folder = name;
        if (as_folder.back() != '/')
            as_folder += '/';
        held = check(as_folder.c_str()) != 0;
    } else {
        held = check(name) != 0;
    }
    if (held)
        return true;
    if (!RegistryRefuses(operation)) {
        OV_PrintDebugf(OV_ERROR, "'%s' is not a registered player file (%s).\n", name, what);
        return true;
    }
    OV_PrintDebugf(OV_ERROR, "'%s' is not a registered player file (%s): refused.\n", name, what);
    OVFS_SetFileError(EPERM);
    return false;
}

char *OVFS_NativeOfName(const char *name, int operation)
{
    const char *what = kOperationWords[operation >= 0 && operation <= OVFS_OP_MAKE_FOLDER ? operation : 0];
    // Any other name keeps the rule of every engine file name (no "..", not absolute, a
    // known prefix), as the readers of the program directory hold it.
    if (!OV_IsPlayerName(name) && !OV_IsValidFileName(name)) {
        OV_PrintDebugf(OV_ERROR, "Refused the name '%s' (%s): it is no engine file name (a '..', an absolute path "
                                 "or an unknown prefix).\n", name ? name : "(null)", what);
        OVFS_SetFileError(EINVAL);
        return nullptr;
    }
    if (!OVFS_PassPlayerName(name, operation))
        return nullptr;
    char *native = OV_ConvertStaticPathToNativeOSPath(name);
    if (!native)
        OVFS_SetFileError(EINVAL);
    return native;
}

char *OVFS_NameForWords(const char *native)
{
    if (!native)
        return nullptr;
    // The player's folder itself and the folders above it (data/ and the developer's
    // folder) are no names in the player's folder: named by their paths. A trailing '/'
    // names the same folder.
    std::string path = native;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const char *base = OVI_GetPathBase(OV_PATH_USER), *root = OVI_GetPathRoot(OV_PATH_USER);
    const size_t base_length = base ? strlen(base) : 0, root_length = root ? strlen(root) : 0;
    const bool beneath_base = base_length && path.compare(0, base_length, base) == 0 && path.size() > base_length &&
                              path[base_length] == '/';
    const bool within_root = root_length && path.compare(0, root_length, root) == 0 &&
                             (path.size() == root_length || path[root_length] == '/');
    if (within_root && !beneath_base)
        return nStringDuplicate(path.c_str());
    return OV_ConvertNativeOSPathToStaticPath(native);
}

const char *OVFS_FileErrorText(void)
{
    thread_local char text[1280];
    text[0] = '\0';
    if (!t_file_error)
        return text;
    if (t_file_reason[0]) {
        nStringFormat(text, (int)sizeof text, "%s", t_file_reason);
        return text;
    }
    if (!t_file_path[0] || (t_file_kind == OVFS_KIND_NOTHING && t_file_way_kind == OVFS_KIND_NOTHING)) {
        nStringFormat(text, (int)sizeof text, "%s", strerror(t_file_error));
        return text;
    }
    char *name = OVFS_NameForWords(t_file_path);
    const char *shown = name ? name : t_file_path;
    if (t_file_kind == OVFS_KIND_NOTHING) {
        // The way stopped at a folder of the path: a file in its place, or a folder that
        // refuses to be searched.
        if (t_file_way_kind == OVFS_KIND_FILE && t_file_error == ENOTDIR)
            nStringFormat(text, (int)sizeof text, "'%s' is a file, not a folder", shown);
        else if (t_file_error == EACCES || t_file_error == EPERM)
            nStringFormat(text, (int)sizeof text, "'%s' cannot be searched (%s)", shown, strerror(t_file_error));
        else
            nStringFormat(text, (int)sizeof text, "'%s' cannot be passed (%s)", shown, strerror(t_file_error));
        nStringFree(name);
        return text;
    }
    // A file in the way is only a fault where a folder was wanted (a listing, a folder
    // made or passed through), and so is anything refused as no folder (ENOTDIR: a pipe
    // where a folder of the way belongs): the message names what was wanted.
    const char *wanted =
        t_file_folder_wanted || t_file_kind == OVFS_KIND_FILE || t_file_error == ENOTDIR ? "a folder" : "a file";
    // A link is told with what it leads to: "a link to a folder, not a file", "a link to
    // a file, not a folder", "a link that leads nowhere".
    const std::string kind = OVFS_StandsWords(t_file_path, t_file_kind);
    if (t_file_removal)
        nStringFormat(text, (int)sizeof text, "'%s' is %s, not %s, and cannot be removed: %s",
                      name ? name : t_file_path, kind.c_str(), wanted, strerror(t_file_error));
    else
        nStringFormat(text, (int)sizeof text, "'%s' is %s, not %s", name ? name : t_file_path, kind.c_str(), wanted);
    nStringFree(name);
    return text;
}

int OVFS_GetFileErrorKind(void)
{
    return t_file_error ? t_file_kind : OVFS_KIND_NOTHING;
}

const char *OVFS_GetFileErrorPath(void)
{
    return t_file_error ? t_file_path : "";
}

const char *OVFS_GetFileErrorWayPath(void)
{
    return t_file_error && t_file_way_kind != OVFS_KIND_NOTHING ? t_file_path : "";
}

int OVFS_GetFileErrorWayKind(void)
{
    return t_file_error ? t_file_way_kind : OVFS_KIND_NOTHING;
}

bool OVFS_FileErrorNamesAPath(void)
{
    return t_file_error && t_file_path[0] &&
           (t_file_kind != OVFS_KIND_NOTHING || t_file_way_kind != OVFS_KIND_NOTHING);
}

bool OVFS_FileErrorIsRemoval(void)
{
    return t_file_error && t_file_removal;
}

bool OVFS_FileErrorIsWorded(void)
{
    return t_file_error && t_file_reason[0];
}

void OVFS_SetFileErrorSaid(void)
{
    t_file_said = t_file_error != 0;
}

bool OVFS_FileErrorIsSaid(void)
{
    return t_file_error && t_file_said;
}

int OVFS_GetFileError(void)
{
    return t_file_error;
}

// Opens a file by static or relative name after checking the name and the mode.
struct ov_file_t *OV_OpenFile(const char *name, const char *mode)
{
    OVFS_SetFileError(0);
    // A name in the player's folder is judged by the gate (OV_OpenFileCore), which says why.
    if (!OV_IsPlayerName(name) && !OV_IsValidFileName(name)) {
        OV_Popupf(OV_WARNING,
                  "ov->OpenFile: Illegal file name '%s'.\nValid name can start with either res://, user://, or relative path like ('ui/').",
                  name ? name : "(null)");
        OVFS_SetFileError(EINVAL);
        return nullptr;
    }
    const char *binary = MapMode(mode);
    if (!binary) {
        OV_Popupf(OV_WARNING,
                  "ov->OpenFile: Illegal mode '%s' while opening file '%s'\nValid modes are read (\"r\"), write (\"w\"), and append (\"a\").\n",
                  mode ? mode : "(null)", name);
        OVFS_SetFileError(EINVAL);
        return nullptr;
    }
    ov_file_t *file = OVFS_OpenFile(name, binary);
    // A file of the program directory of another size than the build listed is cut
    // short or replaced: refused here, the one door every reader comes through.
    if (file && binary[0] == 'r' && !strchr(binary, '+') && !OVFS_ProgramFileSizeFits(file->name, file->size)) {
        OVFS_CloseFile(file);
        return nullptr;
    }
    if (file)
        s_open_files++;
    return file;
}

// Opens through the openers without checks or counting; the handle carries name and size.
ov_file_t *OVFS_OpenFile(const char *name, const char *mode)
{
    if (!name)
        return nullptr;
    ovFile *inner = OV_OpenFileCore(name, mode);
    if (!inner)
        return nullptr;
    ov_file_t *file = new (std::nothrow) ov_file_t{inner->GetName(), inner->GetSize(), inner};
    if (!file)
        inner->Close();
    return file;
}

// Closes a handle from OVFS_OpenFile without touching the count; false when a write
// or the close failed.
bool OVFS_CloseFile(ov_file_t *file)
{
    if (!file)
        return true;
    bool ok = file->file ? file->file->Close() : true;
    delete file;
    return ok;
}

namespace {

// The first failure of a search that was not an absence, kept across the later places'
// attempts and given back as the thread's last failure at the end.
class FirstFailure {
public:
    void Note()
    {
        const int error = OVFS_GetFileError();
        if (error_ || !error || error == ENOENT || error == ENOTDIR)
            return;
        error_ = error;
        kind_ = OVFS_GetFileErrorKind();
        way_kind_ = OVFS_GetFileErrorWayKind();
        path_ = OVFS_GetFileErrorPath();
        removal_ = OVFS_FileErrorIsRemoval();
    }
    void Restore() const
    {
        if (error_ && way_kind_ != OVFS_KIND_NOTHING)
            OVFS_SetFileErrorOnWay(error_, way_kind_, path_.c_str());
        else if (error_ && kind_ != OVFS_KIND_NOTHING)
            OVFS_SetFileErrorAt(error_, kind_, path_.c_str(), removal_);
        else if (error_)
            OVFS_SetFileError(error_);
        else
            OVFS_SetFileError(ENOENT);
    }

private:
    int error_ = 0;
    int kind_ = OVFS_KIND_NOTHING;
    int way_kind_ = OVFS_KIND_NOTHING;
    std::string path_;
    bool removal_ = false;
};

}  // namespace

// A static name goes to each opener in turn. A relative name opens only for reading:
// for each search path in order, the full name is offered to each opener that takes
// search paths, so a package archive is tried before the plain directory.
ovFile *OV_OpenFileCore(const char *name, const char *mode)
{
    if (!name || !mode)
        return nullptr;
    nArray<ovFileOpener *> &openers = Openers();
    // The archives an opener probes for a name ("user://profiles.pak" for
    // "user://profiles/index.xml") are lookups, not the player's files: not checked.
    struct Lookup {
        Lookup() { t_lookup_depth++; }
        ~Lookup() { t_lookup_depth--; }
    };
    if (OV_FileNameContainsStaticPath(name)) {
        const bool writes = mode[0] != 'r' || strchr(mode, '+');
        if (!OVFS_PassPlayerName(name, writes ? OVFS_OP_WRITE : OVFS_OP_READ))
            return nullptr;
        Lookup lookup;
        for (int i = 0; i < openers.Count(); i++)
            if (ovFile *f = openers[i]->OpenFile(name, mode))
                return f;
        return nullptr;
    }
    if (strcmp(mode, "rb") != 0)
        return nullptr;
    Lookup lookup;
    // The reason kept for the caller is that of the first place where something stood
    // and did not open (a named pipe in the program directory is said as one); the
    // absence only when nothing stood anywhere.
    FirstFailure first;
    int paths = OV_GetNumberOfSearchPaths();
    for (int p = 0; p < paths; p++) {
        char full[512];
        int n = snprintf(full, sizeof full, "%s%s", OV_GetSearchPath(p), name);
        if (n < 0 || n >= (int)sizeof full)
            continue;  // a cut name would point at a different file
        for (int i = 0; i < openers.Count(); i++) {
            if (!openers[i]->AllowSearchPaths())
                continue;
            OVFS_SetFileError(0);
            if (ovFile *f = openers[i]->OpenFile(full, mode))
                return f;
            first.Note();
        }
    }
    first.Restore();
    return nullptr;
}

// Closes a handle and releases it. The result is 0, or -1 when something written
// through the handle did not reach the file (a write error or a failed close), as
// fclose reports it: a writer checks it before it counts its file as saved.
int OV_CloseFile(struct ov_file_t *f)
{
    if (!f)
        return 0;
    int before = s_open_files.fetch_sub(1);
    if (before - 1 < 0) {
        OV_Popupf(OV_WARNING, "CloseFile closing too many file handles!\n");
        if (before < 0)
            OV_PrintDebugf(OV_WARNING, "CloseFile closing too many file handles!\n");
    }
    if (!f->file) {
        OV_Popupf(OV_WARNING, "CloseFile: inner file should always exist!\n");
        delete f;
        return 0;
    }
    bool ok = f->file->Close();
    delete f;
    return ok ? 0 : -1;
}

// True when the name opens for reading (the file is closed again at once).
bool OV_FileExists(const char *name)
{
    if (!name)
        return false;
    ov_file_t *f = OV_OpenFile(name, "rb");
    if (!f)
        return false;
    OV_CloseFile(f);
    return true;
}

// Bytes read.
unsigned OV_ReadFile(void *buf, unsigned size, struct ov_file_t *f)
{
    return OVFS_ReadFile(buf, size, f);
}

// Bytes written.
unsigned OV_WriteFile(const void *buf, unsigned size, struct ov_file_t *f)
{
    return OVFS_fwrite(buf, size, 1, f);
}

// Flushes buffered writes; 1 on success.
int OV_FlushFile(struct ov_file_t *f)
{
    return OVFS_FlushFile(f);
}

// The current position, -1 for a null handle.
long OV_GetFilePosition(struct ov_file_t *f)
{
    return OVFS_ftell(f);
}

// Moves the position (whence 0 start, 1 current, 2 end); 1 on success.
int OV_SetFilePosition(struct ov_file_t *f, long offset, int origin)
{
    return OVFS_fseek(f, offset, origin);
}

// The next byte (0 to 255), 0 at the end of the file.
int OV_fgetc(struct ov_file_t *f)
{
    return OVFS_fgetc(f);
}

// Moves the position (whence 0 start, 1 current, 2 end); 1 on success.
int OV_fseek(struct ov_file_t *f, long offset, int origin)
{
    return OVFS_fseek(f, offset, origin);
}

// The current position, -1 for a null handle.
long OV_ftell(struct ov_file_t *f)
{
    return OVFS_ftell(f);
}

// Reads size x count bytes; returns the bytes read, not elements.
unsigned OV_fread(void *buf, unsigned size, unsigned count, struct ov_file_t *f)
{
    return OVFS_fread(buf, size, count, f);
}

// Writes size x count bytes; returns the bytes written, not elements.
unsigned OV_fwrite(const void *buf, unsigned size, unsigned count, struct ov_file_t *f)
{
    return OVFS_fwrite(buf, size, count, f);
}

// Reads up to bytes; the bytes read.
unsigned OVFS_ReadFile(void *buffer, unsigned bytes, ov_file_t *file)
{
    ovFile *inner = Inner(file);
    return inner && buffer ? inner->Read(buffer, bytes) : 0;
}

// Reads size x count bytes; the bytes read (nothing when that does not fit an unsigned).
unsigned OVFS_fread(void *buffer, unsigned size, unsigned count, ov_file_t *file)
{
    unsigned long long bytes = (unsigned long long)size * count;
    if (bytes > UINT_MAX)
        return 0;
    return OVFS_ReadFile(buffer, (unsigned)bytes, file);
}

// Writes size x count bytes; the bytes written (nothing when that does not fit an unsigned).
unsigned OVFS_fwrite(const void *buffer, unsigned size, unsigned count, ov_file_t *file)
{
    ovFile *inner = Inner(file);
    unsigned long long bytes = (unsigned long long)size * count;
    if (!inner || !buffer || bytes > UINT_MAX)
        return 0;
    return inner->Write(buffer, (unsigned)bytes);
}

// One byte read into a zeroed value: 0 to 255, and 0 at the end of the file.
int OVFS_fgetc(ov_file_t *file)
{
    ovFile *inner = Inner(file);
    unsigned char byte = 0;
    if (inner)
        inner->Read(&byte, 1);
    return byte;
}

// Moves the position; 1 on success.
int OVFS_fseek(ov_file_t *file, long offset, int whence)
{
    ovFile *inner = Inner(file);
    return inner && inner->SetPosition(offset, whence) ? 1 : 0;
}

// The position; -1 for a null handle.
long OVFS_ftell(ov_file_t *file)
{
    ovFile *inner = Inner(file);
    return inner ? inner->GetPosition() : -1;
}

// Flushes; 1 on success.
int OVFS_FlushFile(ov_file_t *file)
{
    ovFile *inner = Inner(file);
    return inner && inner->Flush() ? 1 : 0;
}

// ---- helpers

namespace {

// The openers in the order they are asked.
nArray<ovFileOpener *> &Openers()
{
    static nArray<ovFileOpener *> openers;
    return openers;
}

// "r", "w", "a" and their binary forms become the binary form; anything else null.
const char *MapMode(const char *mode)
{
    if (!mode)
        return nullptr;
    static const char *const kModes[][2] = {{"r", "rb"}, {"w", "wb"}, {"a", "ab"}, {"rb", "rb"}, {"wb", "wb"}, {"ab", "ab"}};
    for (const auto &m : kModes)
        if (strcmp(mode, m[0]) == 0)
            return m[1];
    return nullptr;
}

// Frees and deletes every opener.
void FreeOpeners()
{
    nArray<ovFileOpener *> &openers = Openers();
    for (int i = 0; i < openers.Count(); i++) {
        openers[i]->Free();
        delete openers[i];
    }
    openers.Clear();
}

// The open file behind a handle; null for a null handle.
ovFile *Inner(ov_file_t *file)
{
    return file ? file->file : nullptr;
}

}  // namespace
