// The registry of the player's files (player-registry.h): the names the program keeps in
// the player's folder, the engine's question about a path, and the clearing of what
// writes cut short left beside them.
#include "app/services/player-registry.h"

#include "app/services/filehelpers.h"
#include "ntextnumber.h"
#include "orvex.h"
#include "player-names.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// A registered player's file, a numbered run of them (prefix, number, suffix) or a
// pattern of them (prefix, any name, suffix).
struct PlayerFileNames {
    std::string prefix, suffix;
    int first, last;  // last < first: one name, prefix alone
    int digits;       // numbered: at least this many digits ("%04d"), 0: as "%d"
    bool any;         // the part between prefix and suffix is any name within one folder
    bool any_depth;   // ... or in any folder below ("**")
};

// Filled by static objects before main, read at the start: no lock.
std::vector<PlayerFileNames> &PlayerFileList()
{
    static std::vector<PlayerFileNames> list;
    return list;
}

bool EndsWith(const std::string &text, const std::string &ending)
{
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

bool StartsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

// The n-th name's number as the pattern writes it.
std::string NumberText(const PlayerFileNames &names, int n)
{
    char text[16];
    snprintf(text, sizeof text, "%0*d", names.digits, n);
    return text;
}

// Whether the name is one of the registered file names (not a sibling or a copy).
bool HoldsName(const PlayerFileNames &names, const std::string &name)
{
    if (!names.any && names.last < names.first)
        return name == names.prefix;
    if (name.size() < names.prefix.size() + names.suffix.size() + 1 || !StartsWith(name, names.prefix) ||
        !EndsWith(name, names.suffix))
        return false;
    const std::string middle = name.substr(names.prefix.size(), name.size() - names.prefix.size() - names.suffix.size());
    // Only a name that keeps to its folder (no ".", ".." or empty part) is a pattern's.
    if (names.any)
        return (names.any_depth || middle.find('/') == std::string::npos) && !OV_PlayerNameFault(name.c_str());
    if (middle.size() > 9 || middle.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int n = nTextLeadingInt(middle.c_str());
    return n >= names.first && n <= names.last && middle == NumberText(names, n);
}

// The file a player path belongs to: the path without what writes add beside a file
// (a write's sibling ending, player-names.h; ".bad" or ".bad<N>" of a kept copy, and a
// sibling's ending of those).
std::string FileOfPath(std::string name)
{
    name.resize(name.size() - OV_WriteSiblingEnd(name.c_str()));
    const size_t bad = name.rfind(".bad");
    if (bad != std::string::npos) {
        const std::string tail = name.substr(bad + 4);
        if (tail.empty() || (tail.size() <= 3 && tail.find_first_not_of("0123456789") == std::string::npos &&
                             tail[0] != '0' && tail != "1"))
            name.resize(bad);
    }
    return name;
}

// The leftovers said this run that could not be removed: said once, not at every sweep.
std::mutex s_stuck_lock;
std::set<std::string> s_stuck;

// Whether a sweep's failure at the name is to be said: the first time in a run, or the
// first time again after the name came clear. A name that came clear is forgotten.
bool FirstTimeStuck(const std::string &name, bool stuck)
{
    std::lock_guard<std::mutex> lock(s_stuck_lock);
    if (!stuck) {
        s_stuck.erase(name);
        return false;
    }
    return s_stuck.insert(name).second;
}

// Removes a leftover without opening it. Only a regular file can be a cut write's; a
// folder, a pipe or a link at a sibling's name is someone else's and stays (a write
// never uses a name that is taken).
void RemoveUnfinishedWrite(const std::string &name)
{
    const std::string kind = FileKindAt(name.c_str());
    if (kind != "a file")
        return;
    // Tried at every sweep (the way may be clear now); a failure is said once a run.
    if (ov->OV_CallExtension("ClearLeftover", name.c_str())) {
        ov->OV_Printf("Removed '%s', left by a write that was cut short.\n", name.c_str());
        FirstTimeStuck(name, false);
        return;
    }
    const std::string reason = LastFileErrorText();
    if (FirstTimeStuck(name, true))
        ov->OV_PrintDebugf(1, "Unable to remove '%s', left by a write that was cut short: %s\n", name.c_str(),
                           reason.c_str());
}

// The folder a registered name or pattern lies in, as ListPlayerFolder takes it
// ("user://profiles"; "user://" for a name at the top of the player's folder).
std::string FolderOf(const PlayerFileNames &names)
{
    const size_t slash = names.prefix.rfind('/');
    return slash < 7 ? std::string("user://") : names.prefix.substr(0, slash);
}

// A listed entry's player name: the folder and the entry.
std::string InFolder(const std::string &folder, const std::string &entry)
{
    return folder.size() == 7 ? folder + entry : folder + "/" + entry;
}

// Whether the name is a leftover of a write to a registered file beside it: it ends as
// a write's sibling ends and belongs to a name a pattern whose files lie in the folder
// holds (the registry's own matching).
bool IsLeftoverOfFolder(const std::string &folder, const std::string &name)
{
    if (!OV_WriteSiblingEnd(name.c_str()))
        return false;
    const std::string file = FileOfPath(name);
    for (const PlayerFileNames &names : PlayerFileList())
        if (!names.any_depth && FolderOf(names) == folder && HoldsName(names, file))
            return true;
    return false;
}

// The leftovers in one folder of the player's: the folder is listed once and only the
// names found there are asked about. One cause on the way of several folders (the
// player's folder cannot be searched) is said once a run, for the first of them.
void RemoveUnfinishedWritesIn(const std::string &folder)
{
    const char *listed = ov->OV_CallExtension("ListPlayerFolder", folder.c_str());
    if (!listed) {
        // No folder, no leftovers; anything else that keeps the folder from being listed
        // (a link or a pipe in its place, no permission) is said, once a run.
        const std::string reason = LastFileErrorText();
        const bool stuck = FileKindAt(folder.c_str()) != "nothing";
        // (A cause that names a place on the way; the system's bare reason is each folder's.)
        if (stuck && reason.find('\'') != std::string::npos && !FirstTimeStuck("\n" + reason, true))
            return;  // the same cause, said for a folder before
        if (FirstTimeStuck(folder, stuck))
            ov->OV_PrintDebugf(1, "Unable to look in '%s' for writes that were cut short: %s\n", folder.c_str(),
                               reason.c_str());
        return;
    }
    FirstTimeStuck(folder, false);
    std::vector<std::string> entries;
    for (const char *at = listed; *at;) {
        const char *end = strchr(at, '\n');
        if (!end)
            break;
        entries.emplace_back(at, end - at);
        at = end + 1;
    }
    for (const std::string &entry : entries) {
        const std::string name = InFolder(folder, entry);
        if (IsLeftoverOfFolder(folder, name))
            RemoveUnfinishedWrite(name);
    }
}

// Whether a registered name lies in the folder (a "user://" name ending in '/').
bool HoldsFolder(const std::string &folder)
{
    if (folder != "user://" && OV_PlayerNameFault(folder.substr(0, folder.size() - 1).c_str()))
        return false;
    for (const PlayerFileNames &names : PlayerFileList())
        if (StartsWith(names.prefix, folder) || (names.any_depth && StartsWith(folder, names.prefix)))
            return true;
    return false;
}

// The engine's question (OV_EXT_SET_PLAYER_PATH_CHECK): a file's name, or a folder's
// with its final '/'.
int CheckPlayerPath(const char *name)
{
    if (name && IsPlayersFileName(name) && EndsWith(name, "/"))
        return HoldsFolder(name) ? 1 : 0;
    return IsRegisteredPlayerPath(name) ? 1 : 0;
}

}  // namespace

PlayerFile::PlayerFile(const char *in_players_folder, int first, int last)
{
    std::string pattern = IsPlayersFileName(in_players_folder) ? in_players_folder
                                                           : std::string("user://") + in_players_folder;
    PlayerFileNames names{pattern, "", 0, -1, 0, false, false};
    size_t at = pattern.find('%');
    if (pattern.find("**") != std::string::npos) {
        at = pattern.find("**");
        names = {pattern.substr(0, at), pattern.substr(at + 2), 0, -1, 0, true, true};
    } else if (pattern.find('*') != std::string::npos) {
        at = pattern.find('*');
        names = {pattern.substr(0, at), pattern.substr(at + 1), 0, -1, 0, true, false};
    } else if (at != std::string::npos && last >= first) {
        const size_t d = pattern.find('d', at);
        if (d != std::string::npos) {
            names = {pattern.substr(0, at), pattern.substr(d + 1), first, last, 0, false, false};
            if (d > at + 1)
                names.digits = nTextLeadingInt(pattern.substr(at + 1, d - at - 1).c_str());
        }
    }
    PlayerFileList().push_back(names);
}

bool IsRegisteredPlayerPath(const char *name)
{
    // A pattern's "*" or "**" matches only a name that keeps to its folder.
    if (!IsPlayersFileName(name) || OV_PlayerNameFault(name) || !name[7])
        return false;
    const std::string file = FileOfPath(name);
    for (const PlayerFileNames &names : PlayerFileList())
        if (HoldsName(names, file))
            return true;
    return false;
}

std::vector<std::string> RegisteredPlayerPaths(std::vector<std::string> *patterns)
{
    std::vector<std::string> paths;
    for (const PlayerFileNames &names : PlayerFileList()) {
        if (names.any) {
            if (patterns)
                patterns->push_back(names.prefix + (names.any_depth ? "**" : "*") + names.suffix);
        } else if (names.last < names.first) {
            paths.push_back(names.prefix);
        } else {
            for (int n = names.first; n <= names.last; n++)
                paths.push_back(names.prefix + NumberText(names, n) + names.suffix);
        }
    }
    return paths;
}

void InstallPlayerPathCheck()
{
    auto install = reinterpret_cast<ov_set_player_path_check_fn>(ov->ext ? ov->ext[OV_EXT_SET_PLAYER_PATH_CHECK]
                                                                          : nullptr);
    if (install)
        install(CheckPlayerPath);
}

void RemoveUnfinishedWrites(const char *under)
{
    if (!under) {  // a start's whole sweep: each leftover is said afresh
        std::lock_guard<std::mutex> lock(s_stuck_lock);
        s_stuck.clear();
    }
    // A player's folder that cannot be had (it did not open at the start, or something
    // on its way is no folder) was said by the start with what stands in its place:
    // there is nothing in it to look in, and its folders are not each said. One that is
    // there but cannot be listed is said once, for itself.
    const char *problem = ov->OV_CallExtension("PlayerFolderProblem", nullptr);
    if (problem && problem[0])
        return;
    if (!ov->OV_CallExtension("ListPlayerFolder", "user://")) {
        const int error = LastFileFailure("user://").error;
        if (error != ENOENT && error != ENOTDIR)
            RemoveUnfinishedWritesIn("user://");
        return;
    }
    // Each folder that registered files lie in, once (a developer's tree of edits, "**",
    // is the tools' own).
    std::vector<std::string> folders;
    for (const PlayerFileNames &names : PlayerFileList()) {
        if (names.any_depth)
            continue;
        if (under && !StartsWith(names.prefix, under) && !StartsWith(under, names.prefix))
            continue;
        const std::string folder = FolderOf(names);
        bool listed = false;
        for (const std::string &f : folders)
            listed = listed || f == folder;
        if (!listed)
            folders.push_back(folder);
    }
    for (const std::string &folder : folders)
        RemoveUnfinishedWritesIn(folder);
}
