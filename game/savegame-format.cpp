// Saved-game and statistics bytes: a writer and a checking reader that walk the
// fields in file order with a cursor, little-endian whatever the host.
#include "game/savegame-format.h"

#include "app/services/player-values.h"
#include "nbytes.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

// Each magic holds its 13 characters plus the literal's terminator. Only the 13 characters are
// ever written to a file or compared against one, never the NUL.
const char kSaveGameMagic[SAVEGAME_MAGIC_SIZE + 1] = "SAVE-STATE-15";
const char kSaveTallyMagic[SAVEGAME_MAGIC_SIZE + 1] = "BATTLE-TALLY1";
// The terminator is part of the header. GameStatsFromBytes compares all four bytes, so a file
// whose fourth byte is not zero is rejected.
const char kGameStatsHeader[4] = {'Y', 'O', 'U', 0};

namespace {

// Appends fields at a cursor into a buffer sized by the caller. Writer keeps no end of its own, so
// the buffer must hold every byte the encoder writes: SAVEGAME_MAX_SIZE for a saved game,
// GAMESTATS_FILE_SIZE for statistics.
class Writer {
public:
    explicit Writer(uint8_t *out) : out_(out) {}
    void Bytes(const void *p, size_t n)
    {
        memcpy(out_ + at_, p, n);
        at_ += n;
    }
    void U8(uint8_t v) { out_[at_++] = v; }
    // The least significant byte comes first, so the output does not depend on the host: 0x1234 is
    // written as 0x34 then 0x12.
    void U16(uint16_t v)
    {
        U8((uint8_t)v);
        U8((uint8_t)(v >> 8));
    }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; i++)
            U8((uint8_t)(v >> (8 * i)));
    }
    void I32(int32_t v) { U32((uint32_t)v); }
    // The float's bit pattern is copied, not converted, so the exact IEEE value reaches the file,
    // and U32 fixes its byte order. memcpy reinterprets the bits without breaking aliasing rules.
    void F32(float v)
    {
        uint32_t bits;
        memcpy(&bits, &v, 4);
        U32(bits);
    }
    // A text in a fixed field: at most size - 1 characters, NUL-padded.
    void Text(const char *s, size_t size)
    {
        // Example: with size 64 and a 70-character name, n is 63, so 63 characters and one zero
        // byte are written and the cursor moves 64. A 5-character name gets 59 zero bytes after
        // it.
        size_t n = strnlen(s, size - 1);
        memcpy(out_ + at_, s, n);
        memset(out_ + at_ + n, 0, size - n);
        at_ += size;
    }
    size_t Size() const { return at_; }

private:
    uint8_t *out_;
    size_t at_ = 0;
};

// Reads within a block whose size the caller has checked; any float that is not
// finite or any text without a NUL in its field marks the read failed.
class Reader {
public:
    Reader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool Ok() const { return ok_; }
    size_t At() const { return at_; }
    // Take tests n against size_ - at_ rather than at_ + n against size_. Because at_ never passes
    // size_, the subtraction cannot wrap, while the sum could for a huge n. Failure is sticky:
    // once ok_ is false every later Take returns null. The typed reads then yield 0, so callers
    // can read a run of fields and test Ok() once.
    const uint8_t *Take(size_t n)
    {
        if (!ok_ || n > size_ - at_) {
            ok_ = false;
            return nullptr;
        }
        const uint8_t *p = data_ + at_;
        at_ += n;
        return p;
    }
    uint8_t U8()
    {
        const uint8_t *p = Take(1);
        return p ? p[0] : 0;
    }
    uint16_t U16()
    {
        const uint8_t *p = Take(2);
        return p ? Le16(p) : 0;
    }
    uint32_t U32()
    {
        const uint8_t *p = Take(4);
        return p ? Le32(p) : 0;
    }
    int32_t I32() { return (int32_t)U32(); }
    float F32()
    {
        uint32_t bits = U32();
        float v;
        memcpy(&v, &bits, 4);
        // Infinity and NaN fail the whole read, so no decoded float can spread a non-finite value
        // into the game's arithmetic.
        if (!isfinite(v)) {
            ok_ = false;
            return 0.0f;
        }
        return v;
    }
    void Text(char *dst, size_t size)
    {
        const uint8_t *p = Take(size);
        // A field without a NUL would leave dst unterminated. On failure dst is zeroed, so it
        // still holds an empty string.
        if (!p || !memchr(p, 0, size)) {
            ok_ = false;
            memset(dst, 0, size);
            return;
        }
        memcpy(dst, p, size);
    }
    // The result is ok_ as a whole, so a failure earlier in the read also makes the magic test
    // false.
    bool Magic(const char *magic = kSaveGameMagic)
    {
        const uint8_t *p = Take(SAVEGAME_MAGIC_SIZE);
        if (!p || memcmp(p, magic, SAVEGAME_MAGIC_SIZE) != 0)
            ok_ = false;
        return ok_;
    }
    // Marks a value check as failed while reading goes on. The caller's next Ok() test then
    // reports it together with any short read.
    void Fail() { ok_ = false; }

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
    bool ok_ = true;
};

// Every number of a saved game into the range of its kind: the game counts, adds and
// multiplies with them (a wave number of 2147483647 would overflow at the next wave).
void ClampSavedNumbers(SavedGame *s)
{
    s->score = PlayerScore(s->score);
    s->game_clock = (uint32_t)PlayerTimeMs(s->game_clock);
    s->squad_size = PlayerTroopers(s->squad_size);
    s->troopers_to_pick = PlayerTroopers(s->troopers_to_pick);
    s->living_troopers = PlayerTroopers(s->living_troopers);
    s->most_troopers_held = PlayerTroopers(s->most_troopers_held);
    s->troopers_spawned = PlayerCount(s->troopers_spawned);
    s->boss_kills = PlayerCount(s->boss_kills);
    s->regular_kills = PlayerCount(s->regular_kills);
    s->further_counter = PlayerCount(s->further_counter);
    s->shots_fired = PlayerCount(s->shots_fired);
    s->boss_spawns = PlayerCount(s->boss_spawns);
    s->wave_script_pos = PlayerWave(s->wave_script_pos);
    s->wave_number = PlayerWave(s->wave_number);
    s->num_waves = PlayerWave(s->num_waves);
    s->money = PlayerMoney(s->money);
    s->money_earned = PlayerMoney(s->money_earned);
    s->money_spent = PlayerMoney(s->money_spent);
    // Any nonzero state becomes 1, so only 0 and 1 reach the game.
    s->wave_advance_state = s->wave_advance_state != 0;  // waiting for the next wave, or not
    s->lowest_bunker_hp = PlayerHitPoints(s->lowest_bunker_hp);
    s->wave_banner_phase = PlayerPhase(s->wave_banner_phase);
    s->between_waves_phase = PlayerPhase(s->between_waves_phase);
    s->script_wait = PlayerSeconds(s->script_wait);
    s->force_field_time = PlayerSeconds(s->force_field_time);
    s->level_number_shown = PlayerWaveShown(s->level_number_shown);
    s->pending_bunker_repair = PlayerHitPoints(s->pending_bunker_repair);
    s->bunker_hit_points = PlayerHitPoints(s->bunker_hit_points);
    // Bounded by both the count and the array, so the loop stays inside troopers even for a record
    // that never passed SaveGameFromBytes' checks.
    for (int i = 0; i < s->num_troopers && i < SAVEGAME_MAX_TROOPERS; i++) {
        s->troopers[i].x = PlayerPosition(s->troopers[i].x);
        s->troopers[i].y = PlayerPosition(s->troopers[i].y);
        s->troopers[i].hit_points = PlayerHitPoints(s->troopers[i].hit_points);
    }
    SavedTally &t = s->tally;
    t.troopers_lost = PlayerCount(t.troopers_lost);
    t.gas_kills = PlayerCount(t.gas_kills);
    t.burn_kills = PlayerCount(t.burn_kills);
    t.blast_kills = PlayerCount(t.blast_kills);
    for (int i = 0; i < t.roster_size && i < SAVEGAME_MAX_ROSTER; i++) {
        SavedRosterTrooper &r = t.roster[i];
        // Damage is counted in hit points, summed over a whole battle.
        r.damage_dealt = Clamp(r.damage_dealt, 0.0f, (float)kPlayerMaxCount);
        r.damage_taken = Clamp(r.damage_taken, 0.0f, (float)kPlayerMaxCount);
        r.kills = PlayerCount(r.kills);
        r.shots_fired = PlayerCount(r.shots_fired);
        r.deaths = PlayerCount(r.deaths);
    }
}

void WriteTally(Writer &w, const SavedTally &t)
{
    w.Bytes(kSaveTallyMagic, SAVEGAME_MAGIC_SIZE);
    w.I32(t.troopers_lost);
    w.I32(t.gas_kills);
    w.I32(t.burn_kills);
    w.I32(t.blast_kills);
    // The count written always equals the records that follow, which ReadTally's exact size test
    // depends on. Example: roster_size 70 writes 64 and 64 records; -3 writes 0 and no records.
    const int n = Clamp(t.roster_size, 0, (int)SAVEGAME_MAX_ROSTER);
    w.I32(n);
    for (int i = 0; i < n; i++) {
        const SavedRosterTrooper &r = t.roster[i];
        w.Text(r.type_name, sizeof r.type_name);
        w.Text(r.base_weapon, sizeof r.base_weapon);
        w.I32(r.slot);
        w.I32(r.record);
        w.F32(r.damage_dealt);
        w.I32(r.kills);
        w.I32(r.shots_fired);
        w.I32(r.deaths);
        w.F32(r.damage_taken);
    }
    w.Bytes(kSaveTallyMagic, SAVEGAME_MAGIC_SIZE);
}

// The tally that fills the rest of the file exactly; false when it is damaged: its
// magics, its size, a roster record naming no trooper record of the file or one named
// before, a slot below -1 or beyond a squad.
bool ReadTally(Reader &r, size_t size, int num_troopers, SavedTally *t)
{
    // The tally's first magic must follow the game's trailing magic directly.
    if (!r.Magic(kSaveTallyMagic))
        return false;
    t->troopers_lost = r.I32();
    t->gas_kills = r.I32();
    t->burn_kills = r.I32();
    t->blast_kills = r.I32();
    t->roster_size = r.I32();
    if (!r.Ok() || t->roster_size < 0 || t->roster_size > SAVEGAME_MAX_ROSTER)
        return false;
    // The records and the closing magic must fill the rest of the file exactly. Example: with a
    // roster of 2, 2 × 156 + 13 = 325 bytes must remain after the roster count. This is tested
    // before any record is read.
    if (size - r.At() != (size_t)t->roster_size * SAVEGAME_ROSTER_SIZE + SAVEGAME_MAGIC_SIZE)
        return false;
    // Marks which trooper records a roster entry has claimed. Each entry's record is
    // bounds-checked below num_troopers, at most SAVEGAME_MAX_TROOPERS, before it indexes this
    // array.
    bool named[SAVEGAME_MAX_TROOPERS] = {};
    for (int i = 0; i < t->roster_size; i++) {
        SavedRosterTrooper &e = t->roster[i];
        r.Text(e.type_name, sizeof e.type_name);
        r.Text(e.base_weapon, sizeof e.base_weapon);
        e.slot = r.I32();
        e.record = r.I32();
        e.damage_dealt = r.F32();
        e.kills = r.I32();
        e.shots_fired = r.I32();
        e.deaths = r.I32();
        e.damage_taken = r.F32();
        if (e.slot < -1 || e.slot >= kPlayerMaxTroopers || e.record < -1 || e.record >= num_troopers)
            return false;
        if (e.record >= 0) {
            if (named[e.record])
                return false;
            named[e.record] = true;
        }
    }
    // Unused roster entries are zeroed, so none keeps bytes from before the read.
    for (int i = t->roster_size; i < SAVEGAME_MAX_ROSTER; i++)
        memset(&t->roster[i], 0, sizeof t->roster[i]);
    // Both the closing magic and the cursor ending exactly at size must hold.
    return r.Magic(kSaveTallyMagic) && r.At() == size;
}

}  // namespace

// Fields go out in the order SaveGameFromBytes reads them. A change to either function needs the
// same change in the other and in SAVEGAME_TROOPERS_OFFSET.
size_t SaveGameToBytes(const SavedGame &s, uint8_t *out)
{
    Writer w(out);
    w.Bytes(kSaveGameMagic, SAVEGAME_MAGIC_SIZE);
    w.I32(s.parms.game_mode);
    w.Text(s.parms.chapter_id, sizeof s.parms.chapter_id);
    w.Text(s.parms.mission_id, sizeof s.parms.mission_id);
    w.Text(s.parms.level_file, sizeof s.parms.level_file);
    w.I32(s.score);
    w.I32(s.num_features);
    // Every entry of features is written, whatever num_features says. This keeps the fixed part
    // one size, so the trooper records always start at SAVEGAME_TROOPERS_OFFSET.
    for (const GameFeature &f : s.features) {
        w.Text(f.name, sizeof f.name);
        w.U16(f.count);
    }
    w.U32(s.game_clock);
    w.I32(s.squad_size);
    w.I32(s.troopers_to_pick);
    w.I32(s.living_troopers);
    w.I32(s.troopers_spawned);
    w.U8(s.starting_troopers_placed);
    w.I32(s.boss_kills);
    w.I32(s.regular_kills);
    w.I32(s.further_counter);
    w.I32(s.most_troopers_held);
    w.I32(s.shots_fired);
    w.F32(s.lowest_bunker_hp);
    w.U8(s.pyro_deathwish);
    w.I32(s.boss_spawns);
    w.I32(s.wave_script_pos);
    w.I32(s.further_word);
    w.I32(s.wave_advance_state);
    w.F32(s.wave_banner_phase);
    w.F32(s.between_waves_phase);
    w.F32(s.script_wait);
    w.F32(s.force_field_time);
    w.F32(s.level_number_shown);
    w.I32(s.wave_number);
    w.I32(s.num_waves);
    w.U8(s.wave_sound_played);
    w.I32(s.money);
    w.I32(s.money_earned);
    w.I32(s.money_spent);
    w.U8(s.saving_allowed);
    w.F32(s.pending_bunker_repair);
    w.F32(s.bunker_hit_points);
    const int n = Clamp(s.num_troopers, 0, (int)SAVEGAME_MAX_TROOPERS);
    w.I32(n);
    for (int i = 0; i < n; i++) {
        const SavedTrooper &t = s.troopers[i];
        w.Text(t.type_name, sizeof t.type_name);
        w.F32(t.x);
        w.F32(t.y);
        w.F32(t.angle);
        w.F32(t.hit_points);
    }
    // This trailing magic ends the game state; the tally, if any, follows it.
    w.Bytes(kSaveGameMagic, SAVEGAME_MAGIC_SIZE);
    if (s.has_tally)
        WriteTally(w, s.tally);
    return w.Size();
}

bool SaveGameFromBytes(const uint8_t *data, size_t size, SavedGame *s)
{
    // A cheap range test before any decoding. The exact size is checked once the trooper count is
    // known.
    if (!data || size < SAVEGAME_MIN_SIZE || size > SAVEGAME_MAX_SIZE)
        return false;
    Reader r(data, size);
    if (!r.Magic())
        return false;
    s->parms.game_mode = r.I32();
    r.Text(s->parms.chapter_id, sizeof s->parms.chapter_id);
    r.Text(s->parms.mission_id, sizeof s->parms.mission_id);
    r.Text(s->parms.level_file, sizeof s->parms.level_file);
    s->score = r.I32();
    // Reading continues after Fail, and the failure is caught at the Ok() test after the fixed
    // part.
    s->num_features = r.I32();
    if (s->num_features < 0 || s->num_features > GAME_MAX_FEATURES)
        r.Fail();
    // All entries are read, as the writer writes them, so the cursor advances by the fixed size.
    for (GameFeature &f : s->features) {
        r.Text(f.name, sizeof f.name);
        f.count = r.U16();
    }
    s->game_clock = r.U32();
    s->squad_size = r.I32();
    s->troopers_to_pick = r.I32();
    s->living_troopers = r.I32();
    s->troopers_spawned = r.I32();
    s->starting_troopers_placed = r.U8();
    s->boss_kills = r.I32();
    s->regular_kills = r.I32();
    s->further_counter = r.I32();
    s->most_troopers_held = r.I32();
    s->shots_fired = r.I32();
    s->lowest_bunker_hp = r.F32();
    s->pyro_deathwish = r.U8();
    s->boss_spawns = r.I32();
    s->wave_script_pos = r.I32();
    if (s->wave_script_pos < 0)
        r.Fail();
    s->further_word = r.I32();
    s->wave_advance_state = r.I32();
    s->wave_banner_phase = r.F32();
    s->between_waves_phase = r.F32();
    s->script_wait = r.F32();
    s->force_field_time = r.F32();
    s->level_number_shown = r.F32();
    s->wave_number = r.I32();
    s->num_waves = r.I32();
    s->wave_sound_played = r.U8();
    s->money = r.I32();
    s->money_earned = r.I32();
    s->money_spent = r.I32();
    s->saving_allowed = r.U8();
    s->pending_bunker_repair = r.F32();
    s->bunker_hit_points = r.F32();
    s->num_troopers = r.I32();
    // The cursor must land exactly on the first trooper record, which confirms the fixed part has
    // the layout the size constants assume.
    if (!r.Ok() || r.At() != SAVEGAME_TROOPERS_OFFSET)
        return false;
    if (s->num_troopers < 0 || s->num_troopers > SAVEGAME_MAX_TROOPERS)
        return false;
    // The records and the trailer fill the rest of the file exactly, or are followed by a
    // tally.
    const size_t state_size = (size_t)SAVEGAME_MIN_SIZE + (size_t)s->num_troopers * SAVEGAME_TROOPER_SIZE;
    if (size != state_size && size < state_size + SAVEGAME_TALLY_MIN_SIZE)
        return false;
    for (int i = 0; i < s->num_troopers; i++) {
        SavedTrooper &t = s->troopers[i];
        r.Text(t.type_name, sizeof t.type_name);
        t.x = r.F32();
        t.y = r.F32();
        t.angle = r.F32();
        t.hit_points = r.F32();
    }
    // Records beyond the count are zeroed, so none keeps stale contents.
    for (int i = s->num_troopers; i < SAVEGAME_MAX_TROOPERS; i++)
        memset(&s->troopers[i], 0, sizeof s->troopers[i]);
    if (!r.Magic())
        return false;
    // Any bytes left after the trailing magic are taken as a tally; ReadTally then demands that
    // they form a whole one.
    s->has_tally = r.At() != size;
    // The tally is zeroed first, so a file without one yields zero counts and an empty roster.
    memset(&s->tally, 0, sizeof s->tally);
    if (s->has_tally && !ReadTally(r, size, s->num_troopers, &s->tally))
        return false;
    // Clamping runs only after every check has passed, on a record read in full.
    ClampSavedNumbers(s);
    return true;
}

void GameStatsDefaults(GameStats *stats)
{
    memset(stats, 0, sizeof *stats);
    memcpy(stats->header, kGameStatsHeader, sizeof kGameStatsHeader);
}

// Fields go out in the order GameStatsFromBytes reads them: header, best scores, reserved_104, the
// two counts, then reserved_120 as raw bytes.
void GameStatsToBytes(const GameStats &stats, uint8_t out[GAMESTATS_FILE_SIZE])
{
    Writer w(out);
    w.Bytes(stats.header, sizeof stats.header);
    for (int32_t v : stats.best_scores)
        w.I32(v);
    for (int32_t v : stats.reserved_104)
        w.I32(v);
    w.I32(stats.missions_finished);
    w.I32(stats.enemies_killed);
    w.Bytes(stats.reserved_120, sizeof stats.reserved_120);
}

bool GameStatsFromBytes(const uint8_t *data, size_t size, GameStats *stats)
{
    // Only a file of exactly GAMESTATS_FILE_SIZE bytes is accepted.
    if (!data || size != GAMESTATS_FILE_SIZE)
        return false;
    Reader r(data, size);
    // Decoding goes into a local, so *stats is written only on success.
    GameStats s;
    memcpy(s.header, r.Take(sizeof s.header), sizeof s.header);
    if (memcmp(s.header, kGameStatsHeader, sizeof kGameStatsHeader) != 0)
        return false;
    // Negativity is tested on each score as stored, before PlayerScore clamps it and could hide
    // the sign.
    bool negative = false;
    for (int32_t &v : s.best_scores) {
        v = r.I32();
        negative = negative || v < 0;
        v = PlayerScore(v);
    }
    for (int32_t &v : s.reserved_104)
        v = r.I32();
    s.missions_finished = r.I32();
    s.enemies_killed = r.I32();
    if (negative || s.missions_finished < 0 || s.enemies_killed < 0)
        return false;  // no count or score of a player goes below zero: damaged
    s.missions_finished = PlayerCount(s.missions_finished);
    s.enemies_killed = PlayerCount(s.enemies_killed);
    // The reserved bytes are kept as they are, so a read followed by a write gives them back
    // unchanged.
    memcpy(s.reserved_120, r.Take(sizeof s.reserved_120), sizeof s.reserved_120);
    *stats = s;
    return true;
}

std::string SavedBattleDigest(const void *data, size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const Bytef *at = static_cast<const Bytef *>(data);
    // crc32 takes a uInt length, so the data is fed in parts of at most 0x40000000 bytes. A size_t
    // length too large for uInt is then never cut short.
    for (size_t left = size; left > 0;) {
        const uInt part = left > 0x40000000u ? 0x40000000u : (uInt)left;
        crc = crc32(crc, at, part);
        at += part;
        left -= part;
    }
    char text[48];
    // The length is printed in decimal and the CRC as eight zero-padded lowercase hex digits. 48
    // bytes hold the longest such text: 20 digits, a colon, 8 digits and the NUL.
    snprintf(text, sizeof text, "%zu:%08lx", size, (unsigned long)crc);
    return text;
}
