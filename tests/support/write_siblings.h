// The temporary siblings a whole-file write makes beside a file, found by the writers'
// own naming rule (player-names.h) rather than by one name, and a way to put something
// at the name a write is about to make its sibling under (the engine's candidate hook).
#ifndef TESTS_SUPPORT_WRITE_SIBLINGS_H
#define TESTS_SUPPORT_WRITE_SIBLINGS_H

#include "core/fs/fs.h"
#include "player-names.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// The entries beside the native file whose name is the file's and a write's sibling
// ending: with old_name, the ".tmp" one an older run made as well as the fresh ones.
inline std::vector<std::string> WriteSiblingsOf(const std::string &native_file, bool old_name = false)
{
    std::vector<std::string> found;
    const std::filesystem::path file(native_file);
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        const size_t ending = OV_WriteSiblingEnd(name.c_str());
        if (ending == 0 || name.compare(0, name.size() - ending, file.filename().string()) != 0 ||
            name.size() - ending != file.filename().string().size())
            continue;
        if (old_name || ending > sizeof OV_SIBLING_MARK - 1)
            found.push_back(entry.path().string());
    }
    return found;
}

// While it lives, makes plant(path) run at the candidate sibling names of the writes
// that follow, at the which-th candidate named while it lives (0: the first; -1: every
// one); every candidate named is kept in Candidates(). Not thread-safe, as the hook is not.
class PlantAtCandidate {
public:
    PlantAtCandidate(std::function<void(const std::string &)> plant, int which = 0)
    {
        State() = {std::move(plant), which, 0, {}};
        OVFS_SetSiblingCandidateHook(&PlantAtCandidate::Hook);
    }
    ~PlantAtCandidate()
    {
        OVFS_SetSiblingCandidateHook(nullptr);
        State() = {};
    }
    static const std::vector<std::string> &Candidates() { return State().candidates; }

private:
    struct Planting {
        std::function<void(const std::string &)> plant;
        int which = 0;
        int seen = 0;
        std::vector<std::string> candidates;
    };
    static Planting &State()
    {
        static Planting planting;
        return planting;
    }
    static void Hook(const char *native_sibling)
    {
        Planting &p = State();
        p.candidates.push_back(native_sibling);
        if ((p.which < 0 || p.seen == p.which) && p.plant)
            p.plant(native_sibling);
        p.seen++;
    }
};

// While it lives, every name a write's sibling could take is taken (a folder with
// something in it is put there at the step before the write makes it): each whole-file
// write fails ("File exists") and leaves the file as it was. The folders stay, as a
// player's would: Taken() lists them.
class EveryNameTaken {
public:
    EveryNameTaken()
        : plant_(
              [](const std::string &at) {
                  std::filesystem::create_directories(at);
                  std::ofstream(at + "/kept.txt") << "the player's\n";
              },
              -1)
    {
    }
    std::vector<std::string> Taken() const { return PlantAtCandidate::Candidates(); }

private:
    PlantAtCandidate plant_;
};

}  // namespace testsupport

#endif
