// Player's files whose way was found blocked (unreached-files.h): not damaged, kept as
// they are, and not written over before a read of them goes through.
#include "app/services/unreached-files.h"

#include "app/services/damaged-files.h"
#include "app/services/filehelpers.h"
#include "app/services/player-writer.h"
#include "orvex.h"

#include <errno.h>

#include <mutex>
#include <set>
#include <string>

namespace {

// The player's files whose read found the way to them blocked (a link or something
// other than a folder on their path, a folder that cannot be passed): not damaged, and
// not written over before they have been read.
std::mutex s_unreached_lock;
std::set<std::string> s_unreached;
// The player's files at whose name something other than a file stood when they were read
// (StandsAtTheName): nothing of the player's was there, so the reader goes on as for a
// file that does not read; what stands is never written over, nor a file put there since
// before it has been read.
std::set<std::string> s_stood;

bool Stood(const char *name)
{
    std::lock_guard<std::mutex> lock(s_unreached_lock);
    return name && s_stood.count(name) > 0;
}

}  // namespace

bool StandsAtTheName(const char *name, const FileFailure &why)
{
    if (!name || !name[0])
        return false;
    if (!why.in_the_way.empty() && !why.unsearchable)
        return why.in_the_way == name;
    return StandsInTheWay(KindOfFile(name));
}

bool WayIsBlocked(const char *name, const FileFailure &why)
{
    if (!why.in_the_way.empty())
        return why.in_the_way != (name ? name : "");
    return ErrorIsOneOf(why.error, {ELOOP, ENOTDIR});
}


// A read of the file went through: it may be written again.
void NoteReached(const char *name)
{
    if (!IsPlayersFileName(name))
        return;
    std::lock_guard<std::mutex> lock(s_unreached_lock);
    s_unreached.erase(name);
    s_stood.erase(name);
}

// The rule of a file that is there but cannot be read: a player's file is said, with
// why. One whose way is blocked is kept as it is (not damaged: nothing is kept aside)
// and not written over before a read of it goes through; one that the system fails to
// read is held until it can be read and kept aside.
void NoteUnreadable(const char *name, const FileFailure &why, bool *unreadable)
{
    if (unreadable)
        *unreadable = true;
    if (!IsPlayersFileName(name))
        return;
    if (WayIsBlocked(name, why)) {
        // Said once while the way stays blocked, as a warning: nothing is lost, a save of
        // the file waits in the writer until it can be made.
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(s_unreached_lock);
            first = s_unreached.insert(name).second;
        }
        if (first)
            ov->OV_PrintDebugf(1,
                               "The file '%s' cannot be reached (%s): it is kept as it is, and not written over "
                               "before it has been read.\n",
                               name, FailureWords(name, why).c_str());
        return;
    }
    if (StandsAtTheName(name, why)) {
        // No file is there: nothing is damaged or lost, and nothing is kept aside. What
        // stands there is said once while it stands, as a warning (a save of the file
        // waits in the writer), and no file put in its place is written over unseen
        // (MayWriteUnreached).
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(s_unreached_lock);
            first = s_stood.insert(name).second;
        }
        if (first)
            ov->OV_PrintDebugf(1, "'%s' cannot be read: %s. It is left as it is: nothing is written there while it "
                                  "stands.\n",
                               name, FailureWords(name, why).c_str());
        return;
    }
    ov->OV_PrintDebugf(2,
                       "The file '%s' is there but cannot be read (%s): it is kept as it is and not written over "
                       "before it can be read and kept aside.\n",
                       name, FailureWords(name, why).c_str());
    HoldUnreadFile(name);
}

bool WasUnreached(const char *name)
{
    std::lock_guard<std::mutex> lock(s_unreached_lock);
    return name && s_unreached.count(name) > 0;
}

void KeepsWhatWasRead(const char *name)
{
    NoteReached(name);
}

UnreachedWrite MayWriteUnreached(const char *name, FileFailure *why)
{
    if (Stood(name)) {
        const FileKind kind = KindOfFile(name);
        if (kind == FileKind::Missing) {
            // Taken away: nothing is at the name, nothing to lose.
            std::lock_guard<std::mutex> lock(s_unreached_lock);
            s_stood.erase(name);
            return UnreachedWrite::May;
        }
        if (kind != FileKind::File && !FileOpens(name)) {
            // Still there (or the way to it blocked since): told by what stands.
            *why = LastFileFailure(name);
            return UnreachedWrite::WayBlocked;
        }
        // A file put in its place since: the player's, and not read.
        *why = FailureInWords("something other than a file stood at its name when it was read, and the file there now "
                              "has not been read");
        return UnreachedWrite::NotRead;
    }
    if (!WasUnreached(name))
        return UnreachedWrite::May;
    if (!FileOpens(name)) {
        // While the way is still blocked, that is the reason told (nothing can be told
        // missing behind a file on the way: the name is kept until the way is clear).
        const FileFailure now = LastFileFailure(name);
        if (WayIsBlocked(name, now)) {
            *why = now;
            return UnreachedWrite::WayBlocked;
        }
        // Nothing at the name, the way clear: there is nothing to lose.
        if (FileMissing(name)) {
            std::lock_guard<std::mutex> lock(s_unreached_lock);
            s_unreached.erase(name);
            return UnreachedWrite::May;
        }
    }
    // The way is clear and something is there that has not been read.
    *why = FailureInWords("it could not be reached when it was read, so it is kept as it is until it has been read");
    return UnreachedWrite::NotRead;
}

void NoteNotRead(const char *name)
{
    if (!IsPlayersFileName(name))
        return;
    std::lock_guard<std::mutex> lock(s_unreached_lock);
    s_unreached.insert(name);
}

void ForgetUnreachedFiles()
{
    std::lock_guard<std::mutex> lock(s_unreached_lock);
    s_unreached.clear();
    s_stood.clear();
}
