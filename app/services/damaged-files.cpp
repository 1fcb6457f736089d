// Damaged and unreadable player's files (damaged-files.h): a copy kept aside before one
// is written over, and the files held until it can be.
#include "app/services/damaged-files.h"

#include "app/services/filehelpers.h"
#include "app/services/unreached-files.h"
#include "app/services/player-writer.h"
#include "orvex.h"

#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <set>
#include <string>

namespace {

// The player's files that were found unreadable (or damaged without a copy) and must be
// kept aside before they are written.
std::mutex s_held_lock;
std::set<std::string> s_held;

// True when the file opens and holds exactly these bytes (its size is compared first,
// so a copy of another length is not read).
bool FileHolds(const char *name, const char *data, long size)
{
    ov_file_t *f = ov->OV_OpenFile(name, "rb");
    if (!f)
        return false;
    bool same = ov->OV_SetFilePosition(f, 0, 2) && ov->OV_GetFilePosition(f) == size &&
                ov->OV_SetFilePosition(f, 0, 0);
    char block[65536];
    for (long at = 0; same && at < size;) {
        unsigned want = (unsigned)(size - at < (long)sizeof block ? size - at : (long)sizeof block);
        same = ov->OV_ReadFile(block, want, f) == want && memcmp(block, data + at, want) == 0;
        at += want;
    }
    ov->OV_CloseFile(f);
    return same;
}

}  // namespace


// Walks "<name>.bad", "<name>.bad2", ... up to ".bad999": a copy with the same bytes is
// the one; the first name where no file opens takes the new copy (something else in
// its way fails the copy, said with what it is).
DamagedCopy KeepDamagedCopy(const char *name)
{
    DamagedCopy copy;
    long size = 0;
    bool missing = false;
    char *data = ReadWholeUnheld(name, &size, &missing, &copy.why);
    if (!data) {
        copy.missing = missing;
        copy.reason = FailureWords(name, copy.why);
        return copy;
    }
    for (int n = 1; n <= 999; n++) {
        std::string candidate = std::string(name) + ".bad";
        if (n > 1)
            candidate += std::to_string(n);
        if (FileHolds(candidate.c_str(), data, size)) {
            copy.kept = true;
        } else if (FileOpens(candidate.c_str()) || KindOfFile(candidate.c_str()) == FileKind::File) {
            continue;  // an earlier copy, readable or not, is never written over
        } else {
            // A copy is none of the player's progress: its failure is said once, by the
            // caller, with this reason.
            copy.kept = WriteThroughSibling(candidate.c_str(), data, (size_t)size, &copy.why) == WriteFailure::None;
        }
        if (copy.kept)
            copy.name = candidate;
        break;
    }
    free(data);
    if (!copy.kept && !copy.why.error && copy.why.text.empty())
        copy.why = FailureInWords("every name for a copy is taken");
    if (!copy.kept)
        copy.reason = FailureWords(name, copy.why);
    return copy;
}

bool KeepAsideBeforeWriting(const char *name, std::string *kept_as)
{
    if (kept_as)
        kept_as->clear();
    if (FileMissing(name))
        return true;
    DamagedCopy copy = KeepDamagedCopy(name);
    if (copy.kept) {
        if (kept_as)
            *kept_as = copy.name;
        return true;
    }
    // Gone since it was asked: nothing is left to keep aside or to lose.
    if (copy.missing)
        return true;
    ReportFailedSave(name, copy.why, FailedStep::KeepAside);
    return false;
}

DamagedCopy DamagedFileHold::KeepAside(const char *name)
{
    DamagedCopy copy = KeepDamagedCopy(name);
    held_ = !copy.kept;
    return copy;
}

bool DamagedFileHold::MayWrite(const char *name)
{
    if (!held_)
        return true;
    std::string kept_as;
    if (!KeepAsideBeforeWriting(name, &kept_as))
        return false;
    held_ = false;
    if (kept_as.empty())
        ov->OV_Printf("The damaged file '%s' is gone: nothing is left to keep aside.\n", name);
    else
        ov->OV_Printf("The damaged file '%s' is kept aside as '%s' now: it is written over.\n", name, kept_as.c_str());
    return true;
}

bool KeepHeldFileAside(const char *name)
{
    {
        std::lock_guard<std::mutex> lock(s_held_lock);
        if (!s_held.count(name))
            return true;
    }
    DamagedFileHold hold;
    hold.Hold();
    if (!hold.MayWrite(name))
        return false;
    std::lock_guard<std::mutex> lock(s_held_lock);
    s_held.erase(name);
    return true;
}

void HoldUnreadFile(const char *name)
{
    if (!IsPlayersFileName(name))
        return;
    std::lock_guard<std::mutex> lock(s_held_lock);
    s_held.insert(name);
}

void ForgetHeldFiles()
{
    {
        std::lock_guard<std::mutex> lock(s_held_lock);
        s_held.clear();
    }
    ForgetUnreachedFiles();
}
