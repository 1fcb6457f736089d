// Saves of the player's files that were refused (a full disk, a link or a folder that
// cannot be searched on the way, a read-only folder), made again once their cause
// clears. Every write and deletion of a player's file passes through one order
// (SaveFileReplacing, DeletePlayerFile): a refused one keeps what it meant to leave on
// the disk, the latest for each file winning, and is tried again on later frames on a
// back-off (sooner when another write goes through: the folder may be clear) and once
// more at the end of the run. A newer save or deletion of the file takes its place, so
// what waited never goes over it. When it is made, the log says so and the player's
// notice of its refusal is taken back (unread) or followed by one that says it is saved.
#ifndef APP_SERVICES_REFUSED_SAVES_H
#define APP_SERVICES_REFUSED_SAVES_H

#include <stddef.h>

#include <mutex>
#include <string>

// Each frame, main thread: the refused saves that are due on their back-off are tried
// again, quietly (their refusal was said); one made is said and its notice taken back.
// Skips the frame while another thread writes a player's file.
void RetryRefusedSaves();
// At the end of the run: every refused save is tried once more; one still refused is
// said at error level as not saved. Gives how many were not made.
size_t FinishRefusedSaves();
// How many refused saves wait.
size_t RefusedSavesWaiting();
// A new run: nothing waits.
void ForgetRefusedSaves();

// ---- the writer's side (filehelpers.cpp)

// Held across every write and deletion of a player's file and every try of a refused
// save, so that what waited never lands after a newer save of the same file.
class PlayerWritesLock {
public:
    PlayerWritesLock();
    ~PlayerWritesLock();
    PlayerWritesLock(const PlayerWritesLock &) = delete;
    PlayerWritesLock &operator=(const PlayerWritesLock &) = delete;
};

// A write of the file was refused: this content waits (in place of any earlier one),
// with the notice that tells its refusal.
void KeepRefusedSave(const char *name, const void *data, size_t size, bool players_data, const std::string &notice);
// A deletion of the file was refused: it waits, in place of any write of it.
void KeepRefusedDeletion(const char *name, const std::string &notice);
// The file was written (or deleted, when deleted) as the program last meant: what waited
// of it goes; when that was the same kind of change, it is said as made after all and
// its notice taken back. The others are due at the next frame.
void SaveMadeAfterAll(const char *name, bool deleted);
// What waited of the file goes without being made (a write refused until the file is read).
void DropRefusedSave(const char *name);

// What became of one write of a player's file (filehelpers.cpp).
enum class SaveOutcome { Done, Failed, NotReadYet };
// The gates and the write of SaveFileReplacing; the failure said unless quiet.
SaveOutcome WritePlayerFile(const char *name, const void *data, size_t size, bool players_data);
// The deletion alone: true when the file is gone.
bool DeleteFileNow(const char *name);
// On this thread, refusals are not said while quiet (a refused save tried again).
void QuietRefusals(bool quiet);
// The player's notice, and the log's clause, of the thread's last refusal of the file.
std::string LastRefusalNotice(const char *name);
std::string LastRefusalWords(const char *name);
// A refused save of the file is made after all (filehelpers.cpp): its notice, unread, is
// taken back, or gives way to the one of a save still refused (next_name, next_text); the
// player who read it reads that it is saved (deleted: the change was a deletion).
void TellSaveMadeAfterAll(const char *name, const char *next_name, const std::string &next_text, bool deleted);

#endif
