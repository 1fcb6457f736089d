// File helpers of the application services: the one reader of a whole engine file, what
// stands at a name and why a file operation failed, and the engine's crash-safe writer
// called alone. They do file work only: what a save tells and what waits on it is the
// writer's (player-writer.h); damaged files, unreached files and the registry of the
// player's files have their own units (damaged-files.h, unreached-files.h,
// player-registry.h).
//
// Every name is an engine file name (res://, user:// or along the search paths for
// reading). Thread-safe as far as the engine's file calls are.
#ifndef APP_SERVICES_FILEHELPERS_H
#define APP_SERVICES_FILEHELPERS_H

#include <stddef.h>

#include <initializer_list>
#include <string>
#include <vector>


struct ov_file_t;

// What stands at a file's name, as the engine's "FileKind" finds it without opening it
// and without following a link.
enum class FileKind { Unknown, Missing, File, Folder, Pipe, Device, Socket, Link };
FileKind KindOfFile(const char *name);
// The kind in words for the player: "a folder", "a named pipe", "a device", "a socket",
// "a link"; "a file", "nothing", "something" for the others.
const char *KindWords(FileKind kind);

// Why a file could not be read, written or deleted, as the program tells it: the system's
// error, and when something that is not a file stands in the way, what it is and where
// (the file itself, or a folder on its way: "user://profiles").
struct FileFailure {
    int error = 0;             // the system's error number; 0 when it is not one
    std::string text;          // the reason in words when it is not the system's error
    std::string in_the_way;    // the name of what stands in the way; empty when nothing does
    FileKind what = FileKind::Unknown;  // what stands there, when something does
    // What stands there in words, a link with what it leads to ("a link to a folder");
    // empty when the engine did not say (then the kind's words).
    std::string what_words;
    // The folder in_the_way is on the way to the file and refused to be searched (for
    // error): the file cannot be reached, which says nothing of the file itself.
    bool unsearchable = false;
    // The engine said this failure in the log itself (a program file refused for its
    // size): the reader that met it does not say it again.
    bool said = false;

    // The reason as the system words it ("Is a directory"), or the text; "unknown error".
    // When the kind is the whole reason (below), the kind: "it is a named pipe, not a file".
    std::string Reason() const;
    // True for the opener's refusal of what it does not open (a pipe, a device, a socket,
    // a link in the player's folder): the number it records for it ("Invalid argument",
    // "Too many levels of symbolic links") says nothing true, so its words are not told.
    bool KindIsTheReason() const;
    // What stands in the way in words: what_words, or the kind's.
    std::string WhatWords() const;
};
// A failure told in words alone (no system error, nothing known in the way).
FileFailure FailureInWords(const std::string &text);
// The calling thread's last failed file operation on the file (the engine's
// "LastFileError" number), and what stands in its way: a folder, a pipe, a device, a
// socket or a link on the file's way or at the file itself. Nothing is named in the way
// for a full disk or a refused permission.
FileFailure LastFileFailure(const char *name);
// The failure in a clause for the log: "'user://profiles/index.xml' is a folder in the
// way: Is a directory", or the reason alone when nothing is named in the way.
std::string FailureWords(const char *name, const FileFailure &why);

// The one way the application reads a file. Null when the file does not open or cannot
// be read whole (its length in *size otherwise, the block malloc'd and zero-terminated:
// release with free). A file that is missing (nothing at the name) is no fault; one that
// is there but cannot be read (no permission, an error of the disk, a folder in its
// place, larger than a 32-bit signed position can address) is: *unreadable is set, and
// when it is a player's file ("user://") it is said at error level with its reason. One
// whose way is blocked is not damaged (WasUnreached): kept as it is, never written over
// before a read of it goes through; any other is held as a damaged file is
// (HoldUnreadFile): never written over before it has been read and kept aside.
char *ReadWholeFile(const char *name, long *size, bool *unreadable = nullptr);
// The same, with why it did not read in *why when it is there but does not read (*why
// is left empty, error 0, when the file is missing).
char *ReadWholeFile(const char *name, long *size, bool *unreadable, FileFailure *why);
// Opens a file for reading by the same rule (null when missing or unreadable; then the
// same as ReadWholeFile), for a reader that measures before it reads.
ov_file_t *OpenFileForReading(const char *name, bool *unreadable = nullptr);

// True when the file opens for reading (on any search path).
bool FileOpens(const char *name);
// What stands at a static name, asked of the file system without opening it (the
// engine's "FileKind": "nothing", "a file", "a folder", "a named pipe", "a device", "a
// socket", "a link"; in the player's folder a link is never followed); "" when it
// cannot be asked.
std::string FileKindAt(const char *name);
// What stands at a static name in words, a link told with what it leads to ("a link to
// a folder", "a link that leads nowhere"; the engine's "WhatStands"); "" when it cannot
// be asked.
std::string WhatStandsAt(const char *name);
// Which file a read of the name finds and as what it stands there, as one text that
// changes when the file is replaced, written, cut or put back (the engine's
// "FileIdentity": its name, size, inode and times; "nothing" when no file is found);
// "" when it cannot be asked. Nothing is read.
std::string FileIdentity(const char *name);
// True when nothing is at the name (FileKindAt: "nothing"); nothing is opened to learn
// it. A folder or anything else in its place is not missing (a new file could not take
// the name).
bool FileMissing(const char *name);

// Why the calling thread's last file operation failed, as the engine's "LastFileError"
// words it ("No space left on device"); "unknown error" when the engine does not say.
std::string LastFileErrorText();

// The folder that holds the file ("user://user" for "user://user/x.dat"); "" for a name
// without a folder of its own.
std::string FolderOfName(const char *name);

// True for a name in the player's folder ("user://...").
bool IsPlayersFileName(const char *name);
// Reads the whole file as ReadWholeFile does, without the reader's notes of unreadable
// files (a damaged file's copy reads so): on failure *missing when nothing is at the
// name, and *why.
char *ReadWholeUnheld(const char *name, long *size, bool *missing, FileFailure *why);
// Whether the error is one of these.
bool ErrorIsOneOf(int error, std::initializer_list<int> errors);
// Something that is not a file, nor nothing (a folder, a pipe, a device, a socket, a
// link): in the way of a file at its name.
bool StandsInTheWay(FileKind kind);


// Where a write through the engine's crash-safe writer failed: making the sibling, or
// anything later.
enum class WriteFailure { None, Open, Write };
// The engine's crash-safe writer alone (OV_EXT_WRITE_FILE_REPLACING: a new sibling
// under a fresh name that never follows a link, checked writes, flushed, synced, renamed over, the
// folder synced); the reason of a failure as the engine says it, in *why. Says nothing
// itself but the engine's own lines.
WriteFailure WriteThroughSibling(const char *name, const void *data, size_t size, FileFailure *why);


#endif
