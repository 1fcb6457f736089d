// The gameplay-tuning record and its reading at mission set-up (see upgrades.h).
#include "game/entities/upgrades.h"

#include "app/services/dataman.h"
#include "app/services/data-numbers.h"
#include "app/services/small-maths.h"

#include <stddef.h>

// The record that Init overwrites field by field; every field is set on each call, so values from
// an earlier mission do not carry over.
Upgrades upgrades;

namespace {

// Names both the database opened for the global "gameplay" array and the file reported to the
// number check when a value comes from it.
const char kGlobalFile[] = "gameplay-global.xml";

// The "value" of node `key` of array "gameplay": the level's first, then the global one;
// *file names the file it came from.
const char *TuningValue(DMArray *level, const char *level_file, DMArray *global, const char *key, const char **file)
{
    // A null level array (no level file, or no "gameplay" array in it) skips straight to the
    // global file. *file is set to level_file even when the value ends up null, but callers only
    // use it when a value was found.
    const char *value = level ? level->GetNodeValue(key, "value") : nullptr;
    *file = level_file;
    if (!value && global) {
        value = global->GetNodeValue(key, "value");
        *file = kGlobalFile;
    }
    return value;
}

void ReadInt(DMArray *level, const char *level_file, DMArray *global, const char *key, int32_t *field,
             int32_t fallback)
{
    const char *file;
    // A key missing from both files leaves the field at the fallback rather than unchanged. A
    // found text is checked against kGameplayGlobalRanges under the file it came from, then passed
    // through SaturatedInt.
    const char *value = TuningValue(level, level_file, global, key, &file);
    *field = value ? SaturatedInt(DataNumberOfText(kGameplayGlobalRanges, file, "gameplay", key, "value", value)) : fallback;
}

void ReadFloat(DMArray *level, const char *level_file, DMArray *global, const char *key, float *field,
               float fallback)
{
    const char *file;
    const char *value = TuningValue(level, level_file, global, key, &file);
    *field = value ? (float)DataNumberOfText(kGameplayGlobalRanges, file, "gameplay", key, "value", value) : fallback;
}

}  // namespace

void Upgrades::Init(const char *level_file)
{
    DMArray *level = level_file ? dman().GetDatabase(level_file)->GetArray("gameplay") : nullptr;
    DMArray *global = dman().GetDatabase(kGlobalFile)->GetArray("gameplay");
    // A freshly built record supplies each fallback, so a key absent from both files restores the
    // start value rather than keeping the previous mission's.
    const Upgrades defaults;
    ReadInt(level, level_file, global, "max_troopers", &max_troopers, defaults.max_troopers);
    ReadInt(level, level_file, global, "max_powerups", &max_powerups, defaults.max_powerups);
    ReadInt(level, level_file, global, "coin_value", &coin_value, defaults.coin_value);
    ReadFloat(level, level_file, global, "powerup_probability", &powerup_probability, defaults.powerup_probability);
    ReadFloat(level, level_file, global, "powerup_interval", &powerup_interval, defaults.powerup_interval);
    ReadFloat(level, level_file, global, "hitpoint_increase_per_wave", &hitpoint_increase_per_wave,
              defaults.hitpoint_increase_per_wave);
    ReadInt(level, level_file, global, "powerup_disappear_time", &powerup_disappear_time,
            defaults.powerup_disappear_time);
    ReadInt(level, level_file, global, "super_soldier_time", &super_soldier_time, defaults.super_soldier_time);
}
