// The statistics block "user/stats-v111.dat": 376 bytes carried between runs (the
// best scores, the missions finished, the enemies killed in all missions). Read when a
// battle is loaded and by the score script functions, written at each mission end and
// by the script function "SaveScore". Only while the world exists.
#include "game/gamestate.h"

#include "app/services/filehelpers.h"
#include "app/services/damaged-files.h"
#include "app/services/unreached-files.h"
#include "app/services/player-registry.h"
#include "app/services/player-writer.h"
#include "game/savegame-format.h"
#include "game/scape.h"
#include "orvex.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const char kStatsFile[] = "user/stats-v111.dat";
const PlayerFile kStatsFileEntry(kStatsFile);

// "user://user/stats-v111.dat" (the writer makes its folder when a write needs it, and
// says a folder that cannot be made as the refusal of the save).
const char *StatsFileName(char *buf, int size, bool for_writing)
{
    return ov->OV_GetPathEx(buf, size, 1, "%s", kStatsFile);
}

bool WriteBlock(const char *name, const GameStats &stats)
{
    uint8_t bytes[GAMESTATS_FILE_SIZE];
    GameStatsToBytes(stats, bytes);
    return SaveFileReplacing(name, bytes, sizeof bytes);
}

}  // namespace

bool GameState::WriteStats()
{
    if (!GetScape())
        return false;
    // A block never read holds no player's totals: the file is read first, so a write
    // never replaces the statistics it has not seen.
    if (!stats_read)
        ReadStats();
    char name[512];
    if (!StatsFileName(name, sizeof name, true))
        return false;
    if (!stats_hold.MayWrite(name) || !WriteBlock(name, stats))
        return false;
    stats_written = stats;
    return true;
}

// The block as read; a missing file gives the block of a new player; one whose way is
// blocked leaves the block in memory as it is (said by the reader); one that is there
// but cannot be read otherwise gives the block of a new player too (said and held by
// the reader: no write replaces it before it is kept aside); a damaged one (another size, another header, a negative
// score or count: see GameStatsFromBytes), which is first kept aside as ".bad" and then
// replaced by that block (so that it is copied once, not at every read); one whose copy
// cannot be kept is held, and each write tries again to keep it (DamagedFileHold).
// Counters raised since the block was last read or written are written first: reading
// must not lose them.
bool GameState::ReadStats()
{
    if (!GetScape())
        return false;
    // When they cannot be written the block stays as it is in memory, unread.
    if (stats_read && memcmp(&stats, &stats_written, sizeof stats) != 0 && !WriteStats())
        return false;
    char name[512];
    if (!StatsFileName(name, sizeof name, false))
        return false;
    long size = 0;
    bool unreadable = false;
    char *data = ReadWholeFile(name, &size, &unreadable);
    // A file whose way is blocked changes nothing: the block stays as it is in memory,
    // said by the reader. One read before in this run holds all the file did, and is
    // written once the way is clear; one never read is not written before it reads.
    if (!data && unreadable && WasUnreached(name)) {
        if (stats_read)
            KeepsWhatWasRead(name);
        return false;
    }
    bool ok = data && GameStatsFromBytes((const uint8_t *)data, (size_t)size, &stats);
    stats_hold.Release();
    if (!ok) {
        GameStatsDefaults(&stats);
        if (data) {
            DamagedCopy copy = stats_hold.KeepAside(name);
            if (copy.kept) {
                ov->OV_PrintDebugf(2,
                                   "The statistics file '%s' is damaged (%ld bytes): kept aside as '%s', a new "
                                   "block is started.\n",
                                   name, size, copy.name.c_str());
                WriteBlock(name, stats);
            } else {
                ov->OV_PrintDebugf(2,
                                   "The statistics file '%s' is damaged (%ld bytes) and could not be kept aside: "
                                   "%s.\n",
                                   name, size, copy.reason.c_str());
            }
        }
    }
    free(data);
    stats_written = stats;
    stats_read = 1;
    return ok;
}
