// Internal calls of the file layer that cross its sources (and that its tests use):
// path utilities, the search-path list, opening without the interface checks, the
// stream twins of the interface calls, packages and directory listing.
#ifndef OV_FS_FS_H
#define OV_FS_FS_H

#include "orvex.h"
#include "nstring.h"

#include <fcntl.h>
#include <stdio.h>

#include <string>

class ovFile;

// --- paths.cpp
// Collapses "." and ".." segment by segment; a static prefix or a leading '/' is kept
// and ".." never climbs above it. A ".." with nothing before it in a relative path stays.
nString OVI_CollapseFileNameRelativePaths(const char *path);
// The directory part of a path without its final '/': a/b/c.png gives a/b, dir/ gives
// dir, a name without '/' (or null) gives an empty string.
nString OV_GetExtractedFilePath(const char *path);
// The first search path + name that exists (opens for reading) or, unless read_only,
// that could be created (its directory exists and is writable). The text lives in one
// of 16 rotating buffers; null when no search path yields one.
const char *OVI_GetFileFullPath(const char *name, bool read_only);

// --- searchpaths.cpp
// Releases every search path (start and end of a run).
void OVI_ClearSearchPaths(void);

// --- files.cpp
// True when the name opens for reading.
bool OV_FileExists(const char *name);
// Opens through the openers without the name and mode checks and without counting.
struct ov_file_t *OVFS_OpenFile(const char *name, const char *mode);
// Closes a handle from OVFS_OpenFile (not counted); false when a write or the close failed.
bool OVFS_CloseFile(struct ov_file_t *file);
// The open file from the first opener that takes the name (see files.cpp).
ovFile *OV_OpenFileCore(const char *name, const char *mode);
unsigned OVFS_ReadFile(void *buffer, unsigned bytes, struct ov_file_t *file);
unsigned OVFS_fread(void *buffer, unsigned size, unsigned count, struct ov_file_t *file);
unsigned OVFS_fwrite(const void *buffer, unsigned size, unsigned count, struct ov_file_t *file);
int OVFS_fgetc(struct ov_file_t *file);
int OVFS_fseek(struct ov_file_t *file, long offset, int whence);
long OVFS_ftell(struct ov_file_t *file);
int OVFS_FlushFile(struct ov_file_t *file);
// The reason (an errno value) of the calling thread's last failed file operation: an
// open, a write, a flush, a close, a replacement or a deletion. OV_OpenFile clears it,
// so after a failed save it tells why that save failed. 0 when nothing failed.
void OVFS_SetFileError(int error);
int OVFS_GetFileError(void);
// The same for a failure about a path that holds something other than a file (a folder,
// a named pipe, a link where none is followed...): the errno, that kind (OVFS_KIND_*) and
// the native path it is about, which need not be the name asked for (a ".tmp" sibling in
// the way of a write). cannot_remove: the thing was in the way and could not be removed
// (error is then why). "LastFileError" words it with the path and the kind.
void OVFS_SetFileErrorAt(int error, int kind, const char *native_path, bool cannot_remove = false);
// The kind and the native path of the calling thread's last failure, when it was set by
// OVFS_SetFileErrorAt (OVFS_KIND_NOTHING and "" otherwise), and whether it was a removal.
int OVFS_GetFileErrorKind(void);
const char *OVFS_GetFileErrorPath(void);
bool OVFS_FileErrorIsRemoval(void);
// The same for a failure that stopped at a folder of the path before the name: the
// errno, what stands at that part (OVFS_KIND_FILE in the place of a folder, ENOTDIR;
// OVFS_KIND_FOLDER for one that cannot be searched, EACCES) and its native path. The
// kind of the failure stays OVFS_KIND_NOTHING (nothing stands at the name);
// "LastFileError" names the part: "'user://afile' is a file, not a folder", "'user://user'
// cannot be searched (Permission denied)".
void OVFS_SetFileErrorOnWay(int error, int kind, const char *native_folder);
// The native path and the kind of that part; "" and OVFS_KIND_NOTHING for any other failure.
const char *OVFS_GetFileErrorWayPath(void);
int OVFS_GetFileErrorWayKind(void);
// The name a native path is told by in the words of a failure (heap string, null when it
// has none): its static name beneath the player's folder ("user://profiles") or in the
// program directory; its own path for the player's folder itself and the folders above
// it ("./data/Talvik"), which no "user://" name names.
char *OVFS_NameForWords(const char *native);
// True when the last failure names a path (something in the way, or a part of the way):
// its text then says more than the system's words.
bool OVFS_FileErrorNamesAPath(void);
// The calling thread's last failure in words (a thread-local buffer, overwritten by the
// next call): the system's words ("No space left on device"), or for something other
// than a file in the way its static name (or native path) and kind: "'user://x.tmp' is
// a folder, not a file" (", and cannot be removed: Directory not empty" when a removal
// failed). "" when nothing failed.
const char *OVFS_FileErrorText(void);
// A failure with its own words (a file refused for what it holds rather than for what
// the system said): the errno and the reason "LastFileError" gives.
void OVFS_SetFileErrorReason(int error, const char *reason);
// True when the calling thread's last failure is such a worded one.
bool OVFS_FileErrorIsWorded(void);
// Marks the calling thread's last failure as said in the log by the engine itself (a
// program file refused for its size): a reader that fails for it tells it no further.
void OVFS_SetFileErrorSaid(void);
bool OVFS_FileErrorIsSaid(void);
// A failure beneath the player's folder in a run whose folder did not open at the start
// (OVFS_HoldPlayerRoot; said once then, naming what stands there): nothing of it can be
// reached this run, so every name in it is as if nothing stood there (ENOENT, "Missing",
// asked: nothing), worded "the player's folder did not open at the start of the run",
// never the root's refusal again nor a fault of the file. The one record of it.
void OVFS_SetFileErrorNoRoot(void);
bool OVFS_FileErrorIsNoRoot(void);
// Marks the last failure's thing in the way as standing where a folder was wanted (a
// part of the way, a folder listed): "'user://profiles' is a link to a file, not a
// folder". A link is told with what it leads to ("a link to a file", "a link that leads
// nowhere").
void OVFS_FileErrorWantsAFolder(void);
bool OVFS_FileErrorWantedAFolder(void);
// The program directory's list of its files' sizes (program-sizes.cpp), read once after
// OVFS_ForgetProgramFileSizes (each start of the file openers). True when the file of
// the static name may be used as its size is: not in the program directory, not listed,
// judged by its own structure (data, PNG, JPEG, WAV), or of the listed size; otherwise
// false, the refusal recorded for "LastFileError" with both sizes and said, once for a
// file at a size ("Said": a reader does not say it again). Any thread.
void OVFS_ForgetProgramFileSizes(void);
bool OVFS_ProgramFileSizeFits(const char *name, long size);
// The names the list holds (relative to res://), one a line; false when there is no list.
bool OVFS_ProgramFileNames(std::string *names);
// The size the list gives the program directory's file ("res://..."); false when the
// list does not hold it (or there is no list).
bool OVFS_ProgramFileListedSize(const char *name, long *size);
// The one gate of a name in the player's folder ("user://"): every operation of the
// engine that takes one passes it before the name becomes a native path. A name that
// breaks the rule of player names (a ".", ".." or empty part, an absolute path; see
// player-names.h), that names the folder itself for an operation on a file, or that
// does not convert is refused; then the application's registry
// (OV_EXT_SET_PLAYER_PATH_CHECK) is asked, a folder by its name with a final '/': a
// write, a removal, a listing, a clearing or a folder made of a name it does not hold is
// refused, a read of one only said ("'%s' is not a registered player file (reading).").
// Each refusal is said once, at error level, naming the name, the operation and why,
// and recorded for "LastFileError" (EINVAL for the name, EPERM for the registry). Other
// names pass. Lookups along the search paths are not asked of the registry.
enum {
    OVFS_OP_READ = 0,
    OVFS_OP_ASK,  // what stands there, nothing opened
    OVFS_OP_WRITE,
    OVFS_OP_REMOVE,
    OVFS_OP_LIST,
    OVFS_OP_CLEAR,  // a write's leftover removed, whatever it is
    OVFS_OP_MAKE_FOLDER,
};
bool OVFS_PassPlayerName(const char *name, int operation);
// The gate, then the native path of a static name (heap string, null on refusal or when
// the name does not convert, EINVAL recorded).
char *OVFS_NativeOfName(const char *name, int operation);

// --- native-open.cpp: the one way a native file is opened (see there).
enum {
    OVFS_KIND_NOTHING = 0,  // nothing at the path (nor at a folder of its way)
    OVFS_KIND_FILE,         // a regular file
    OVFS_KIND_FOLDER,
    OVFS_KIND_PIPE,         // a named pipe
    OVFS_KIND_DEVICE,       // a character or block device
    OVFS_KIND_SOCKET,
    OVFS_KIND_LINK,         // a symbolic link, where links are not followed
    OVFS_KIND_OTHER,
    OVFS_KIND_UNKNOWN,      // the path could not be asked (no permission on its folder...)
};
// The kind in words for the log and the player: "a named pipe", "a folder".
const char *OVFS_KindWords(int kind);
// What stands at the path in words, a link with what it leads to ("a link to a folder",
// "a link to a file", "a link that leads nowhere"; OVFS_LinkLeadsTo); the kind's words for
// anything else.
std::string OVFS_StandsWords(const char *native_path, int kind);
// The one look at where a link leads: false when no link stands at the path (or it cannot
// be asked). True when one does, with *led the kind of what it leads to now, asked of the
// file system by the link's own folder's handle (the resolver's place), nothing opened; or
// OVFS_KIND_UNKNOWN when it cannot be followed, *error the system's reason (ENOENT or
// ENOTDIR: it leads nowhere). The thread's last failure is left as it was.
bool OVFS_LinkLeadsTo(const char *native_path, int *led, int *error);

// --- beneath.cpp: the one resolver of native paths. Every open, write, rename, removal,
// listing and question of what stands at a native path goes through it and acts with
// the *at call on the place it gives. A path in the player's folder (beneath the root of
// the player's data, or beneath the base of user://) is reached from a handle on that
// root one part at a time, never through a link: the place's folder is the handle of
// the folder that holds the name, checked and then acted on. Any other path (the
// program directory, whose links are followed) is the place (AT_FDCWD, the path).
struct ovPlace {
    int folder = AT_FDCWD;  // the holding folder's descriptor (O_PATH), or AT_FDCWD
    std::string leaf;       // the name in it ("." for the folder itself)
    bool beneath = false;   // resolved beneath the player's root
    bool made_last = false; // OVFS_RESOLVE_MAKE_FOLDER made the last folder of the way

    ovPlace() = default;
    ovPlace(const ovPlace &) = delete;
    ovPlace &operator=(const ovPlace &) = delete;
    ~ovPlace();
    void Release();  // closes the folder and empties the place
    int Take();      // hands the folder's descriptor over to the caller
};
enum {
    OVFS_RESOLVE_HOLDER = 0,     // the folder holding the last part, and that part
    OVFS_RESOLVE_FOLDER,         // the path as a folder itself (leaf ".")
    OVFS_RESOLVE_MAKE_FOLDER,    // the same, missing folders made on the way
};
// Opens the root of the player's data (the root of user://) for the run, as the system
// finds it (made when missing): the player's links on its way, the run folder or data/
// itself a link, are followed. The folders on the engine's own way beneath it (the
// developer's and the program's folders, and the run logs' folder OV_RUN_LOG_FOLDER in
// it) that are links to folders at this moment are held too, each by its path beneath the
// root, as the folder it leads to now; nothing else beneath the root is looked into.
// Every later resolve beneath the root starts from these handles, never from the
// root's path or a held link's name again: a link swapped in later is refused, and a
// held link swapped for another still leads where it led at the start. False, with the
// reason recorded, when the root cannot be opened: then nothing beneath it is reached
// for the run. Start-up calls it; OVFS_ReleasePlayerRoot at shutdown.
bool OVFS_HoldPlayerRoot(void);
// The run logs' folder beneath the player's folder (user://).
#define OV_RUN_LOG_FOLDER "logs"
// Holds, as the root's hold does, the player's links at the folders the application's
// registry of player files holds beneath the program's folder (asked by their "user://"
// names with a final '/'), walking only those; called when the registry is handed over
// (OV_EXT_SET_PLAYER_PATH_CHECK), before anything of the player's is read. At most a
// small fixed number of links is held in all.
void OVFS_HoldRegisteredFolders(ov_player_path_check_fn check);
// How many of the player's links the run holds.
size_t OVFS_HeldLinkCount(void);
void OVFS_ReleasePlayerRoot(void);
// Why the root did not open at the last hold, in words naming what stands there
// ("'./data' is a link to '/x', which cannot be opened (No such file or directory)");
// empty when it is held.
std::string OVFS_PlayerRootProblem(void);
// False with the reason recorded: a folder on the way that is a link (said as a link in
// the way, OVFS_RefuseNotAFile), or a pipe or a device (said with its kind), missing
// (ENOENT) or a file (ENOTDIR); a ".." part (EINVAL).
bool OVFS_Resolve(const char *native, ovPlace *place, int how);
// The kind (OVFS_KIND_*) of a stat mode.
int OVFS_KindOfMode(unsigned mode);
// What stands at the place, asked without opening it (never through a link at the
// leaf unless follow_links); *error (may be null) gets the errno of a failed ask, and
// *st (may be null) what the system tells of it when it answered.
int OVFS_KindIn(const ovPlace &place, bool follow_links, int *error, struct stat *st = nullptr);
// Opens the folder at a native path for reading its entries (O_RDONLY, never a link in
// the player's folder, never blocking); -1 with the reason recorded and, when something
// other than a folder stands there or on its way, *kind (may be null) saying what.
int OVFS_OpenFolder(const char *native, int *kind);
// The calling thread's last file failure (its error, kind, path, the part of the way and
// whether it was a removal), kept to be put back as it was after an ask that is no file
// operation of the caller's.
class OVFS_KeptFileFailure {
public:
    OVFS_KeptFileFailure();
    void Restore() const;

private:
    int error_, kind_, way_kind_;
    std::string path_, way_path_;
    bool removal_, no_root_, folder_wanted_;
};
// What stands at the native path, asked without opening it (lstat, or stat when links
// are followed); *error (may be null) gets the errno of a failed ask, *st (may be null)
// what the system tells of it when it answered.
int OVFS_KindAt(const char *native, bool follow_links, int *error, struct stat *st = nullptr);
// Records that the native path holds something of that kind other than a file, as the
// opener's refusals do (its kind and path for "LastFileError"); gives -1.
int OVFS_RefuseNotAFile(const char *native, int kind);
// True when the native path lies below the player's folder (user://).
bool OVFS_InPlayersFolder(const char *native);
// Whether the engine follows a link at a static name: in the program directory (res://)
// yes, in the player's folder (user://) never.
bool OVFS_FollowsLinks(const char *name);  // for reading; writes never follow one
// Opens the native path and gives its descriptor (blocking, close-on-exec), or -1 with
// the reason recorded (OVFS_SetFileError / OVFS_SetFileErrorAt). access: O_RDONLY,
// or O_WRONLY / O_RDWR with O_CREAT, O_TRUNC, O_APPEND, O_EXCL as open() takes them.
// The kind is asked first and only a regular file is opened (nothing missing is
// created over a non-file); the open never blocks (O_NONBLOCK until the descriptor is
// known to be a regular file) and, unless follow_links, never follows a link; a
// truncation happens only once the descriptor is known to be a regular file.
int OVFS_OpenNative(const char *native, int access, bool follow_links);
// Removes the file at a native path: asked first as OVFS_OpenNative asks, in the folder
// the resolver gives (no folder on the way in the player's folder is a link), and only
// a regular file is removed (where links are followed, a link too: the link, not what it
// leads to). False with the reason recorded: nothing there (ENOENT), or what stands there
// named with its kind (OVFS_RefuseNotAFile).
bool OVFS_RemoveFile(const char *native, bool follow_links);
// Removes a write's leftover at a native path (a sibling a cut write left): only a
// regular file, never opened. Anything else there (a folder, a link, a named pipe, ...)
// is not the engine's and stays. True when nothing is there now; otherwise false with
// the reason recorded, naming the path and its kind.
bool OVFS_ClearWay(const char *native);
// The same for the name leaf in an open folder (native names it in what is recorded).
bool OVFS_ClearAt(int folder, const char *leaf, const char *native);

// --- replace.cpp: crash-safe replacement. A writer writes the whole new content to a
// new sibling of the file, made under a fresh name (player-names.h) with O_EXCL, and
// closes it; the replacement flushes the sibling to the
// disk, renames it over the file and syncs the directory. After a crash the file is the
// old one or the new one, whole. One writer per file at a time.
// The path with ".tmp" appended (empty for a null or empty path): the sibling a caller
// of OVFS_ReplaceFile and "ReplaceFile" writes itself.
nString OVFS_TempSibling(const char *path);
// Replaces the native file by its sibling. True on success; on failure (logged with the
// reason) the file is untouched and the sibling removed.
bool OVFS_ReplaceFile(const char *native_path);
// The same for a static name ("res://", "user://"); other names are refused.
bool OV_ReplaceFile(const char *name);
// Opens a new sibling of a native path, under a fresh name, as a stdio stream for writing (it starts empty; the
// mode is a writing mode such as "wb"); null when it cannot. Only OVFS_FinishTempSibling
// closes it.
FILE *OVFS_OpenTempSibling(const char *native_path, const char *mode);
// Ends a write begun with OVFS_OpenTempSibling: closes the stream and, when written is
// true (the caller's own checks passed) and the stream saw no error and closed cleanly,
// replaces the file; otherwise removes the sibling and leaves the file as it was. A
// failed write or close is logged with the path and the reason. True when the file now
// holds the new content.
bool OVFS_FinishTempSibling(FILE *stream, const char *native_path, bool written);
// Opens a new sibling of a static name through the engine's files for writing, under a
// fresh name (O_EXCL, no link followed; a name taken is passed over, never cleared);
// null when it cannot. Not counted as an open file: only
// OVFS_FinishTempSiblingFile closes it.
struct ov_file_t *OVFS_OpenTempSiblingFile(const char *name);
// The same as OVFS_FinishTempSibling for a file from OVFS_OpenTempSiblingFile.
bool OVFS_FinishTempSiblingFile(struct ov_file_t *file, const char *name, bool written);
// For tests: called by both sibling openers with each candidate sibling's native path
// before it is made (O_EXCL), the step another program could put something at that
// name; null (the default) calls nothing. Not thread-safe: set while no writer runs.
typedef void (*ovfs_sibling_step_fn)(const char *native_sibling);
void OVFS_SetSiblingCandidateHook(ovfs_sibling_step_fn hook);

// --- http.cpp: the download cache, shared with the bitmap loader's downloads.
// True when the cache file opens and is not empty; an empty one is removed.
bool OVFS_CacheFileReady(const char *cache_name);
// Writes downloaded bytes to the cache file through a new sibling (whole or not at
// all); false on any failure, which is logged.
bool OVFS_WriteCacheFile(const char *cache_name, const void *data, unsigned bytes);

// --- packages.cpp
// Adds the comma-separated package list as "res://" search paths (see packages.cpp). A
// size in a condition that is no number is said once as the value of key in file (null:
// a "package list").
void OVI_AddPackages(const char *list, bool to_front, const char *file = nullptr, const char *key = nullptr);
// Adds the package lists the program settings stored in the engine state.
void OVI_AddPackagesDefinedInProgramParameters(void);

// --- findfiles.cpp
bool OVFS_FindFiles(ov_list_t *list, const char *directory, const char *wildcard, bool recurse_subdirs);

#endif
