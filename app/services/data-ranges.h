// The declared numbers of the game's data files: for every data file the game reads
// numbers from, one table of its numeric keys, each with its kind (a whole number or a
// number with a fraction), its lowest and highest value and its default. The ranges are
// those of what the key means (a scale, a radius, a speed, a count, a price, a time),
// wide enough for every shipped value and any sensible edit of it.
//
// The loaders read every number through the one reader (data-numbers.h), which holds a
// value to its key's range; the build's content check (buildtools/contentcheck) checks
// the shipped data against the same tables. A number a loader reads whose key the table
// does not declare is said and recorded (DataNumbersWithoutRange), so that a test that
// loads and plays every shipped file fails on it.
//
// Plain constant data: any thread.
#ifndef APP_SERVICES_DATA_RANGES_H
#define APP_SERVICES_DATA_RANGES_H

#include <stddef.h>

enum DataNumberKind {
    DATA_WHOLE = 0,  // a whole number (a count, a price, a level)
    DATA_REAL,       // a number with a fraction (a scale, a radius, a time)
};

// One numeric key of a data file's array.
struct DataKeyRange {
    const char *node;  // the node whose key this is (a setting named by its node); null: any node
    const char *key;
    DataNumberKind kind;
    double low, high;
    double fallback;  // the value of an absent key, and of one that is no number
};

// The numeric keys of one array of a data file.
struct DataArrayRanges {
    const char *array;
    const DataKeyRange *keys;
    size_t count;
};

// The numeric keys of one data file (or of every file of one kind: the level files).
struct DataFileRanges {
    const char *file;  // the name it is said by when the caller names none
    const DataArrayRanges *const *arrays;
    size_t count;
};

// The tables, one per data file.
extern const DataFileRanges kEntitiesRanges;       // "entities.xml"
extern const DataFileRanges kWeaponsRanges;        // "weapons.xml"
extern const DataFileRanges kPowerupsRanges;       // "powerups.xml"
extern const DataFileRanges kShopRanges;           // "shop.xml"
extern const DataFileRanges kSpawnGroupsRanges;    // "spawn-groups.xml"
extern const DataFileRanges kSpawnEventsRanges;    // "spawn-events.xml"
extern const DataFileRanges kAchievementsRanges;   // "achievements/achievements.xml"
extern const DataFileRanges kGameplayGlobalRanges; // "gameplay-global.xml"
extern const DataFileRanges kLevelRanges;          // a mission's level file (missions/*.xml)
extern const DataFileRanges kObstacleRanges;       // an obstacle outline (terrain/obstacles/*.xml)
extern const DataFileRanges kTerrainAssetsRanges;  // "terrain/assets.xml"
extern const DataFileRanges kMissionsRanges;       // "missions.xml"
extern const DataFileRanges kRanksRanges;          // "ranks.xml"
extern const DataFileRanges kTimelineRanges;       // "timeline.xml"
extern const DataFileRanges kAiPlayerRanges;       // "ai-player.xml"
extern const DataFileRanges kModelRanges;          // a model file (its vertices and indices)

// The key's declared range in the file's array (a key declared for one node first, then
// for any node); null when the table does not declare it.
const DataKeyRange *DataFindRange(const DataFileRanges &ranges, const char *array, const char *node_id,
                                  const char *key);

// The table of a file of the program directory by its name there ("entities.xml",
// "missions/1_3.xml", "terrain/obstacles/rock-a.xml"); null for a file the game reads
// no numbers of through a table (the engine's own "prog.xml", the texts, the layouts).
const DataFileRanges *DataRangesOfFile(const char *relative_name);

#endif
