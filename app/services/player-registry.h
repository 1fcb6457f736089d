// The registry of the player's files: every name the program keeps in the player's folder.
#ifndef APP_SERVICES_PLAYER_REGISTRY_H
#define APP_SERVICES_PLAYER_REGISTRY_H

#include <string>
#include <vector>

// A player's file: the one registry of every path the program keeps in the player's
// folder. What a write cut short left beside a registered file (a regular file at a
// write's sibling name, player-names.h, of the file or of its kept copy) is cleared at
// each start (RemoveUnfinishedWrites); anything else at such a name is left as it is,
// and the engine logs at error level any "user://" path it opens, writes or deletes
// that the registry does not hold (InstallPlayerPathCheck). Made as a static object by
// the file's owner (the engine's run logs are registered by the service manager).
class PlayerFile {
public:
    // The name in the player's folder ("user/save-15.dat", or whole: "user://x.xml"); or
    // a "%d" (or "%04d") pattern of such names numbered from first to last
    // ("profiles/%d.xml", 1, 64); or a "*" pattern of names within one folder
    // ("logs/playlog-*.csv": any name without '/' in the place of the '*'), or a "**"
    // pattern of any names below a folder ("dev-edits/**": the developer tools' tree).
    explicit PlayerFile(const char *in_players_folder, int first = 0, int last = -1);
};
// True when the static name is a registered player file, a write's sibling of it, a kept
// copy of it ("<name>.bad", ".bad2" .. ".bad999") or a copy's sibling.
bool IsRegisteredPlayerPath(const char *name);
// Every registered name ("user://profiles/1.xml" ...), numbered runs written out; the
// "*" patterns go to *patterns when given ("user://logs/playlog-*.csv").
std::vector<std::string> RegisteredPlayerPaths(std::vector<std::string> *patterns = nullptr);
// Hands the registry to the engine (OV_EXT_SET_PLAYER_PATH_CHECK): from then on a
// "user://" path it opens, writes or deletes that is not registered is logged at error
// level. The service manager's start calls it.
void InstallPlayerPathCheck();
// Removes the leftovers of writes cut short beside every registered player's file whose
// name starts with under ("user://profiles/"; null: all), each said in the log with its
// kind when it is not a file. Nothing is opened: a leftover is asked what it is and
// removed (a link, never what it leads to; a pipe; an empty folder); a folder with
// contents stays, said. Each folder registered files lie in is listed once and only the
// names found there are asked about. Only at a start, before anything is written.
void RemoveUnfinishedWrites(const char *under = nullptr);

#endif
