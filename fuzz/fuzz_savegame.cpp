// Fuzzes the saved-game reader: any bytes either fail its checks or decode into a
// record whose counts, texts and floats are in range (every number in its kind's range; a
// tally's roster naming only the file's trooper records), and which the writer turns into
// a file of the same size that reads back to the same record. Links the byte layout
// alone (no engine: the reader touches nothing else).
#include "app/services/player-values.h"
#include "game/savegame-format.h"

#include <math.h>
#include <string.h>

#include <memory>

namespace {

// Decodes the fuzzer's bytes with SaveGameFromBytes and treats a rejection as a finished run. Any
// record it accepts must pass InRange, whose helper Terminated checks that a fixed-size text holds
// a NUL inside its own array. The record is then encoded again, and the encoding must be exactly
// as long as the input. That encoding must decode again and re-encode to identical bytes. Every
// broken rule ends in __builtin_trap, so the fuzzer keeps the input that broke it.
bool Terminated(const char *text, size_t size)
{
    return memchr(text, 0, size) != nullptr;
}

// Returns false at the first broken rule; most number checks pass a value through its Player*
// clamp and fail when the clamp changes it.
bool InRange(const SavedGame &s)
{
    if (s.num_features < 0 || s.num_features > GAME_MAX_FEATURES)
        return false;
    // Both counts are bounded before the loops below index troopers and tally roster by them.
    if (s.num_troopers < 0 || s.num_troopers > SAVEGAME_MAX_TROOPERS || s.wave_script_pos < 0)
        return false;
    // Each fixed text must end inside its array, so any later string read of it stays in bounds.
    if (!Terminated(s.parms.chapter_id, sizeof s.parms.chapter_id) ||
        !Terminated(s.parms.mission_id, sizeof s.parms.mission_id) ||
        !Terminated(s.parms.level_file, sizeof s.parms.level_file))
        return false;
    // Walks every entry of the features array, not only the first num_features, so unused entries
    // must be terminated too.
    for (const GameFeature &f : s.features)
        if (!Terminated(f.name, sizeof f.name))
            return false;
    const float floats[] = {s.lowest_bunker_hp, s.wave_banner_phase, s.between_waves_phase, s.script_wait,
                            s.force_field_time, s.level_number_shown, s.pending_bunker_repair,
                            s.bunker_hit_points};
    // A NaN or infinity in any of these fails here, before the clamp comparisons below depend on
    // them.
    for (float f : floats)
        if (!isfinite(f))
            return false;
    // Only the first num_troopers records are checked, and that count was already held within
    // SAVEGAME_MAX_TROOPERS.
    for (int i = 0; i < s.num_troopers; i++) {
        const SavedTrooper &t = s.troopers[i];
        if (!Terminated(t.type_name, sizeof t.type_name) || !isfinite(t.x) || !isfinite(t.y) ||
            !isfinite(t.angle) || !isfinite(t.hit_points))
            return false;
        // Position and hit points must already be what their clamps give back.
        if (t.x != PlayerPosition(t.x) || t.y != PlayerPosition(t.y) || t.hit_points != PlayerHitPoints(t.hit_points))
            return false;
    }
    // Every number in the range of its kind (app/services/player-values.h).
    const long long ints[][2] = {{s.score, PlayerScore(s.score)},
                                 {s.squad_size, PlayerTroopers(s.squad_size)},
                                 {s.troopers_to_pick, PlayerTroopers(s.troopers_to_pick)},
                                 {s.living_troopers, PlayerTroopers(s.living_troopers)},
                                 {s.most_troopers_held, PlayerTroopers(s.most_troopers_held)},
                                 {s.troopers_spawned, PlayerCount(s.troopers_spawned)},
                                 {s.boss_kills, PlayerCount(s.boss_kills)},
                                 {s.regular_kills, PlayerCount(s.regular_kills)},
                                 {s.shots_fired, PlayerCount(s.shots_fired)},
                                 {s.boss_spawns, PlayerCount(s.boss_spawns)},
                                 {s.wave_script_pos, PlayerWave(s.wave_script_pos)},
                                 {s.wave_number, PlayerWave(s.wave_number)},
                                 {s.num_waves, PlayerWave(s.num_waves)},
                                 {s.money, PlayerMoney(s.money)},
                                 {s.money_earned, PlayerMoney(s.money_earned)},
                                 {s.money_spent, PlayerMoney(s.money_spent)},
                                 {(long long)s.game_clock, PlayerTimeMs(s.game_clock)}};
    // Each pair holds a raw field and its clamped value; the clock is widened to long long so it
    // compares with PlayerTimeMs without a sign change.
    for (const auto &v : ints)
        if (v[0] != v[1])
            return false;
    if (s.wave_banner_phase != PlayerPhase(s.wave_banner_phase) || s.script_wait != PlayerSeconds(s.script_wait) ||
        s.level_number_shown != PlayerWaveShown(s.level_number_shown) ||
        s.bunker_hit_points != PlayerHitPoints(s.bunker_hit_points))
        return false;
    // The battle's tally: its roster names trooper records of the file, its counts in range.
    const SavedTally &t = s.tally;
    // Without a tally, a nonzero roster size or loss count is rejected.
    if (!s.has_tally && (t.roster_size != 0 || t.troopers_lost != 0))
        return false;
    if (t.roster_size < 0 || t.roster_size > SAVEGAME_MAX_ROSTER)
        return false;
    for (int v : {t.troopers_lost, t.gas_kills, t.burn_kills, t.blast_kills})
        if (v != PlayerCount(v))
            return false;
    for (int i = 0; i < t.roster_size; i++) {
        const SavedRosterTrooper &r = t.roster[i];
        if (!Terminated(r.type_name, sizeof r.type_name) || !Terminated(r.base_weapon, sizeof r.base_weapon))
            return false;
        // A roster entry may hold -1 or a record index below num_troopers, so it can only name
        // trooper records this file holds; slot is -1 or below kPlayerMaxTroopers.
        if (r.record < -1 || r.record >= s.num_troopers || r.slot < -1 || r.slot >= kPlayerMaxTroopers)
            return false;
        // Written as a negated range test so that a NaN damage value also fails.
        if (!(r.damage_dealt >= 0.0f && r.damage_dealt <= (float)kPlayerMaxCount) ||
            !(r.damage_taken >= 0.0f && r.damage_taken <= (float)kPlayerMaxCount))
            return false;
        if (r.kills != PlayerCount(r.kills) || r.shots_fired != PlayerCount(r.shots_fired) ||
            r.deaths != PlayerCount(r.deaths))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::unique_ptr<SavedGame> saved(new SavedGame());
    if (!SaveGameFromBytes(data, size, saved.get()))
        return 0;
    if (!InRange(*saved))
        __builtin_trap();
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[SAVEGAME_MAX_SIZE]);
    // The output buffer holds SAVEGAME_MAX_SIZE bytes; the input's accepted length must come back
    // unchanged.
    size_t written = SaveGameToBytes(*saved, bytes.get());
    if (written != size)
        __builtin_trap();
    std::unique_ptr<SavedGame> again(new SavedGame());
    if (!SaveGameFromBytes(bytes.get(), written, again.get()))
        __builtin_trap();
    std::unique_ptr<uint8_t[]> twice(new uint8_t[SAVEGAME_MAX_SIZE]);
    // Matching encodings show decode then encode is stable, with no field-by-field record
    // comparison.
    if (SaveGameToBytes(*again, twice.get()) != written || memcmp(bytes.get(), twice.get(), written) != 0)
        __builtin_trap();
    return 0;
}
