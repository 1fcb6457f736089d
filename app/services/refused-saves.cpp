// Refused saves of the player's files, kept and made again (see refused-saves.h).
#include "app/services/refused-saves.h"

#include "app/services/filehelpers.h"
#include "orvex.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The longest wait between two tries of a refused save, in frames (about two seconds at
// sixty frames a second): a try costs a walk to the folder and a refused open or write.
const unsigned kLongestWait = 128;

// One refused save: what the file is to hold (or its deletion), the notice of its
// refusal, and when it is tried next.
struct Waiting {
    bool deletion = false;
    std::string bytes;
    bool players_data = true;
    std::string notice;
    unsigned long due = 0;  // the frame of the next try
    unsigned wait = 1;      // frames until the try after a refused one
};

std::recursive_mutex s_write_lock;
// Guarded by s_write_lock.
std::map<std::string, Waiting> s_waiting;
unsigned long s_frame = 0;

void Keep(const char *name, Waiting waiting)
{
    waiting.due = s_frame + 1;
    s_waiting[name] = std::move(waiting);
}

// The first refused save that still waits, other than the file's.
const std::pair<const std::string, Waiting> *AnotherWaiting(const std::string &name)
{
    for (const auto &entry : s_waiting)
        if (entry.first != name)
            return &entry;
    return nullptr;
}

// Said, and its notice taken back: the file holds what the program last meant.
void MadeAfterAll(const std::string &name, bool deletion)
{
    if (deletion)
        ov->OV_Printf("Deleted '%s' after all: its deletion was refused earlier in the run.\n", name.c_str());
    else
        ov->OV_Printf("Saved '%s' after all: its save was refused earlier in the run.\n", name.c_str());
    const auto *next = AnotherWaiting(name);
    TellSaveMadeAfterAll(name.c_str(), next ? next->first.c_str() : nullptr, next ? next->second.notice : "",
                         deletion);
}

// Every refused save is tried at the next frame: a write went through, the way may be clear.
void AllDueNow()
{
    for (auto &entry : s_waiting)
        entry.second.due = std::min(entry.second.due, s_frame + 1);
}

// Tries the file's refused save again, quietly; true when it is made (or dropped, as a
// write refused until the file is read). Called with s_write_lock held.
bool TryAgain(const std::string &name, std::string *why)
{
    auto it = s_waiting.find(name);
    if (it == s_waiting.end())
        return true;
    Waiting waiting = it->second;
    QuietRefusals(true);
    SaveOutcome outcome;
    if (waiting.deletion)
        outcome = DeleteFileNow(name.c_str()) ? SaveOutcome::Done : SaveOutcome::Failed;
    else
        outcome = WritePlayerFile(name.c_str(), waiting.bytes.data(), waiting.bytes.size(), waiting.players_data);
    QuietRefusals(false);
    it = s_waiting.find(name);
    if (it == s_waiting.end())
        return true;  // a newer save or deletion took its place
    if (outcome == SaveOutcome::Failed) {
        if (why)
            *why = waiting.deletion ? FailureWords(name.c_str(), LastFileFailure(name.c_str(), false))
                                    : LastRefusalWords(name.c_str());
        it->second.wait = std::min(it->second.wait * 2, kLongestWait);
        it->second.due = s_frame + it->second.wait;
        return false;
    }
    s_waiting.erase(it);
    if (outcome == SaveOutcome::NotReadYet) {
        ov->OV_Printf("The refused save of '%s' is dropped: the file is kept as it is until it has been read.\n",
                      name.c_str());
        return true;
    }
    MadeAfterAll(name, waiting.deletion);
    AllDueNow();
    return true;
}

}  // namespace

PlayerWritesLock::PlayerWritesLock()
{
    s_write_lock.lock();
}

PlayerWritesLock::~PlayerWritesLock()
{
    s_write_lock.unlock();
}

void KeepRefusedSave(const char *name, const void *data, size_t size, bool players_data, const std::string &notice)
{
    PlayerWritesLock lock;
    Waiting waiting;
    waiting.bytes.assign((const char *)data, data ? size : 0);
    waiting.players_data = players_data;
    waiting.notice = notice;
    Keep(name, std::move(waiting));
}

void KeepRefusedDeletion(const char *name, const std::string &notice)
{
    PlayerWritesLock lock;
    Waiting waiting;
    waiting.deletion = true;
    waiting.notice = notice;
    Keep(name, std::move(waiting));
}

void SaveMadeAfterAll(const char *name, bool deleted)
{
    PlayerWritesLock lock;
    auto it = s_waiting.find(name);
    if (it != s_waiting.end()) {
        const bool same_change = it->second.deletion == deleted;
        s_waiting.erase(it);
        if (same_change)
            MadeAfterAll(name, deleted);
    }
    AllDueNow();
}

void DropRefusedSave(const char *name)
{
    PlayerWritesLock lock;
    s_waiting.erase(name);
}

void RetryRefusedSaves()
{
    std::unique_lock<std::recursive_mutex> lock(s_write_lock, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    ++s_frame;
    std::vector<std::string> due;
    for (const auto &entry : s_waiting)
        if (entry.second.due <= s_frame)
            due.push_back(entry.first);
    for (const std::string &name : due)
        TryAgain(name, nullptr);
}

size_t FinishRefusedSaves()
{
    PlayerWritesLock lock;
    std::vector<std::string> names;
    for (const auto &entry : s_waiting)
        names.push_back(entry.first);
    size_t not_made = 0;
    for (const std::string &name : names) {
        std::string why;
        if (TryAgain(name, &why))
            continue;
        not_made++;
        ReportFailedWrite(name.c_str(), (why + "; the run ends before it could be saved").c_str());
    }
    s_waiting.clear();
    return not_made;
}

size_t RefusedSavesWaiting()
{
    PlayerWritesLock lock;
    return s_waiting.size();
}

void ForgetRefusedSaves()
{
    PlayerWritesLock lock;
    s_waiting.clear();
    s_frame = 0;
}
