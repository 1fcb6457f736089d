// The saved-game and statistics byte layouts alone: every check of the reader on a
// malformed file, the writer's clamps, and the statistics block by field.
#include "game/savegame-format.h"

#include "app/services/player-values.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// Writes v little-endian, lowest byte first, into b[at] to b[at + 3], so 0x01020304 becomes 04 03
// 02 01. operator[] does no bounds check, so at + 4 must not pass b.size().
void Put32(Bytes &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (uint8_t)(v >> (8 * i));
}

void PutF(Bytes &b, size_t at, float f)
{
    uint32_t bits;
    // memcpy moves the float's bit pattern into an integer without breaking aliasing rules. Put32
    // then lays it out in the same byte order as the integers, so NaN and infinity reach the file
    // bit for bit.
    memcpy(&bits, &f, 4);
    Put32(b, at, bits);
}

// A valid file of n troopers written by the writer.
Bytes ValidFile(int troopers)
{
    std::unique_ptr<SavedGame> s(new SavedGame());
    // Zeroing the whole struct leaves every unset field and the tail of every name at zero. The
    // writer's output is then the same on each call, and every string the reader checks has its
    // terminator.
    memset(s.get(), 0, sizeof *s);
    strcpy(s->parms.chapter_id, "CHAPTER1");
    strcpy(s->parms.level_file, "levels/x.xml");
    s->num_features = 1;
    strcpy(s->features[0].name, "HEAL");
    s->wave_script_pos = 2;
    // Each counted record gets a terminated type name. The writer emits one record per counted
    // trooper, which the size test below measures.
    s->num_troopers = troopers;
    for (int i = 0; i < troopers; i++)
        strcpy(s->troopers[i].type_name, "Trooper");
    // The buffer starts at the largest size the writer can produce. SaveGameToBytes returns the
    // count it wrote, and the resize trims the buffer to it.
    Bytes b(SAVEGAME_MAX_SIZE);
    b.resize(SaveGameToBytes(*s, b.data()));
    return b;
}

// A valid file of two troopers followed by a tally of three: the two on the field in the
// opposite order of their records and a fallen one between them.
Bytes FileWithTally()
{
    std::unique_ptr<SavedGame> s(new SavedGame());
    memset(s.get(), 0, sizeof *s);
    strcpy(s->parms.level_file, "levels/x.xml");
    s->num_troopers = 2;
    strcpy(s->troopers[0].type_name, "Trooper");
    strcpy(s->troopers[1].type_name, "Sniper");
    s->has_tally = true;
    s->tally = {};
    s->tally.troopers_lost = 1;
    s->tally.gas_kills = 2;
    s->tally.burn_kills = 3;
    s->tally.blast_kills = 4;
    s->tally.roster_size = 3;
    // In initializer order: type name, base weapon, slot, record, damage dealt, kills, shots
    // fired, deaths, damage taken. Record is the index of a trooper record (1 is the Sniper, 0 the
    // Trooper) and -1 marks the fallen one. A slot of -1 is also accepted.
    const SavedRosterTrooper roster[3] = {
        {"Sniper", "SniperRifle", 0, 1, 1040.5f, 12, 244, 0, 30.0f},
        {"Trooper", "", 1, -1, 310.0f, 3, 99, 1, 100.0f},
        {"Trooper", "Minigun", -1, 0, 5.0f, 0, 7, 0, 0.0f},
    };
    for (int i = 0; i < 3; i++)
        s->tally.roster[i] = roster[i];
    Bytes b(SAVEGAME_MAX_SIZE);
    b.resize(SaveGameToBytes(*s, b.data()));
    return b;
}

// Reads into a fresh SavedGame and reports only whether the reader accepted the bytes; the decoded
// values are dropped.
bool Reads(const Bytes &b)
{
    std::unique_ptr<SavedGame> s(new SavedGame());
    return SaveGameFromBytes(b.data(), b.size(), s.get());
}

TEST(SaveGameFormat, SizesFollowTheTrooperCount)
{
    // Zero troopers give the smallest file and fifteen the largest. Since 10186 - 8986 = 1200 = 15
    // × 80, each trooper record takes 80 bytes, and two troopers add 160.
    EXPECT_EQ(ValidFile(0).size(), 8986u);
    EXPECT_EQ(ValidFile(15).size(), 10186u);
    EXPECT_EQ(ValidFile(2).size(), 8986u + 160u);
    EXPECT_TRUE(Reads(ValidFile(0)));
    EXPECT_TRUE(Reads(ValidFile(15)));
}

TEST(SaveGameFormat, EveryCheckRefusesAMalformedFile)
{
    // The lambdas below capture these by copy through [=], as they do the two offsets.
    const float nan = nanf(""), inf = INFINITY;
    struct Case {
        const char *what;
        std::function<void(Bytes &)> spoil;
    };
    // In a two-trooper file the records start at 8973, right after the trooper count at 8969. The
    // 13-byte trailing magic follows them at 8973 + 160.
    const size_t trooper = SAVEGAME_TROOPERS_OFFSET;  // the first of two records
    const size_t trailer = trooper + 2 * SAVEGAME_TROOPER_SIZE;
    // Each case breaks one thing; the size must be 8986 + 80 × count with a count of 0 to 15.
    // Fixed offsets: chapter id (64 bytes) at 17, mission (64) at 81, level file (256) at 145,
    // score at 401, feature count at 405, and 128 features of 66 bytes from 409. Within a trooper
    // record come a 64-byte name, then x, y, angle and hit points at 64, 68, 72 and 76. A name
    // filling its field, NaN or infinity is refused rather than clamped.
    const Case cases[] = {
        {"empty", [](Bytes &b) { b.clear(); }},
        {"one byte short", [](Bytes &b) { b.pop_back(); }},
        {"one byte long", [](Bytes &b) { b.push_back(0); }},
        {"below the smallest size", [](Bytes &b) { b.resize(8985); }},
        {"above the largest size", [](Bytes &b) { b.resize(10187); }},
        {"leading magic", [](Bytes &b) { b[12] = '6'; }},
        {"trailing magic", [=](Bytes &b) { b[trailer] = 's'; }},
        {"feature count -1", [](Bytes &b) { Put32(b, 405, (uint32_t)-1); }},
        {"feature count 129", [](Bytes &b) { Put32(b, 405, 129); }},
        {"trooper count -1", [](Bytes &b) { Put32(b, 8969, (uint32_t)-1); }},
        {"trooper count 16", [](Bytes &b) { Put32(b, 8969, 16); }},
        {"trooper count 3 in a file of 2", [](Bytes &b) { Put32(b, 8969, 3); }},
        {"chapter without NUL", [](Bytes &b) { memset(&b[17], 'C', 64); }},
        {"mission without NUL", [](Bytes &b) { memset(&b[81], 'M', 64); }},
        {"level file without NUL", [](Bytes &b) { memset(&b[145], 'L', 256); }},
        {"first feature name without NUL", [](Bytes &b) { memset(&b[409], 'F', 64); }},
        {"last feature name without NUL", [](Bytes &b) { memset(&b[409 + 127 * 66], 'F', 64); }},
        {"trooper name of 64 characters", [=](Bytes &b) { memset(&b[trooper], 'T', 64); }},
        {"second trooper name without NUL", [=](Bytes &b) { memset(&b[trooper + 80], 'T', 64); }},
        {"lowest bunker hit points NaN", [=](Bytes &b) { PutF(b, 8898, nan); }},
        {"banner phase infinite", [=](Bytes &b) { PutF(b, 8919, inf); }},
        {"between-waves phase -inf", [=](Bytes &b) { PutF(b, 8923, -inf); }},
        {"script wait NaN", [=](Bytes &b) { PutF(b, 8927, nan); }},
        {"force-field time NaN", [=](Bytes &b) { PutF(b, 8931, nan); }},
        {"level shown infinite", [=](Bytes &b) { PutF(b, 8935, inf); }},
        {"bunker repair NaN", [=](Bytes &b) { PutF(b, 8961, nan); }},
        {"bunker hit points infinite", [=](Bytes &b) { PutF(b, 8965, inf); }},
        {"trooper x NaN", [=](Bytes &b) { PutF(b, trooper + 64, nan); }},
        {"trooper y infinite", [=](Bytes &b) { PutF(b, trooper + 68, inf); }},
        {"trooper angle NaN", [=](Bytes &b) { PutF(b, trooper + 72, nan); }},
        {"second trooper hit points NaN", [=](Bytes &b) { PutF(b, trooper + 80 + 76, nan); }},
        {"wave-script position -1", [](Bytes &b) { Put32(b, 8907, (uint32_t)-1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = ValidFile(2);
        // Checking the untouched file first shows that each refusal comes from the one change made
        // after it.
        ASSERT_TRUE(Reads(b));
        c.spoil(b);
        EXPECT_FALSE(Reads(b));
    }
}

TEST(SaveGameFormat, TallyFollowsTheTrailerAndReadsBack)
{
    const Bytes b = FileWithTally();
    // The tally starts right after a two-trooper state. It adds 46 bytes (a 13-byte leading magic,
    // 20 bytes of counts ending with the roster size, a 13-byte trailing magic) plus 156 per
    // roster entry: 9146 + 46 + 468 = 9660.
    const size_t tally = 8986u + 160u;
    ASSERT_EQ(b.size(), tally + 46u + 3u * 156u);
    EXPECT_EQ(memcmp(&b[tally - 13], "SAVE-STATE-15", 13), 0) << "the state's own layout comes first, whole";
    EXPECT_EQ(memcmp(&b[tally], "BATTLE-TALLY1", 13), 0);
    EXPECT_EQ(memcmp(&b[b.size() - 13], "BATTLE-TALLY1", 13), 0);
    std::unique_ptr<SavedGame> s(new SavedGame());
    ASSERT_TRUE(SaveGameFromBytes(b.data(), b.size(), s.get()));
    ASSERT_TRUE(s->has_tally);
    EXPECT_EQ(s->tally.troopers_lost, 1);
    EXPECT_EQ(s->tally.gas_kills, 2);
    EXPECT_EQ(s->tally.burn_kills, 3);
    EXPECT_EQ(s->tally.blast_kills, 4);
    ASSERT_EQ(s->tally.roster_size, 3);
    EXPECT_STREQ(s->tally.roster[0].type_name, "Sniper");
    EXPECT_STREQ(s->tally.roster[0].base_weapon, "SniperRifle");
    EXPECT_EQ(s->tally.roster[0].record, 1);
    EXPECT_EQ(s->tally.roster[0].damage_dealt, 1040.5f);
    EXPECT_EQ(s->tally.roster[0].shots_fired, 244);
    EXPECT_EQ(s->tally.roster[1].slot, 1);
    EXPECT_EQ(s->tally.roster[1].record, -1);
    EXPECT_EQ(s->tally.roster[1].deaths, 1);
    EXPECT_EQ(s->tally.roster[1].damage_taken, 100.0f);
    EXPECT_EQ(s->tally.roster[2].slot, -1);
    EXPECT_EQ(s->tally.roster[2].kills, 0);
    // A file of the layout before the tally reads as one without.
    const Bytes old = ValidFile(2);
    ASSERT_TRUE(SaveGameFromBytes(old.data(), old.size(), s.get()));
    EXPECT_FALSE(s->has_tally);
    EXPECT_EQ(s->tally.roster_size, 0);
    EXPECT_EQ(s->tally.troopers_lost, 0);
}

TEST(SaveGameFormat, EveryCheckRefusesAMalformedTally)
{
    struct Case {
        const char *what;
        std::function<void(Bytes &)> spoil;
    };
    const size_t tally = 8986u + 160u;
    // Each roster entry is 156 bytes: two 64-byte names, then slot at 128 and record at 132. Here
    // record is the offset of that field; damage dealt lies 4 past it and damage taken 20 past it.
    const size_t roster = tally + 13 + 20;  // the first of three records
    const size_t record = 64 + 64 + 4;       // within a roster record
    // The roster size must lie between 0 and 64 and match the bytes present. A slot of -1 passes
    // but -2 and 64 are refused. A record must be -1 or below the file's two troopers. No two
    // entries may name one record: setting the third entry's record to 1 repeats the first's.
    const Case cases[] = {
        {"one byte short", [](Bytes &b) { b.pop_back(); }},
        {"one byte long", [](Bytes &b) { b.push_back(0); }},
        {"cut inside its counts", [=](Bytes &b) { b.resize(tally + 20); }},
        {"its leading magic", [=](Bytes &b) { b[tally] = 'b'; }},
        {"its trailing magic", [](Bytes &b) { b[b.size() - 1] = '2'; }},
        {"roster size -1", [=](Bytes &b) { Put32(b, tally + 13 + 16, (uint32_t)-1); }},
        {"roster size 65", [=](Bytes &b) { Put32(b, tally + 13 + 16, 65); }},
        {"roster size 2 in a tally of 3", [=](Bytes &b) { Put32(b, tally + 13 + 16, 2); }},
        {"type name without NUL", [=](Bytes &b) { memset(&b[roster], 'T', 64); }},
        {"weapon name without NUL", [=](Bytes &b) { memset(&b[roster + 156 + 64], 'W', 64); }},
        {"slot -2", [=](Bytes &b) { Put32(b, roster + 128, (uint32_t)-2); }},
        {"slot beyond a squad", [=](Bytes &b) { Put32(b, roster + 128, 64); }},
        {"record beyond the file's troopers", [=](Bytes &b) { Put32(b, roster + record, 2); }},
        {"record -2", [=](Bytes &b) { Put32(b, roster + record, (uint32_t)-2); }},
        {"a record named twice", [=](Bytes &b) { Put32(b, roster + 2 * 156 + record, 1); }},
        {"damage dealt NaN", [=](Bytes &b) { PutF(b, roster + record + 4, nanf("")); }},
        {"damage taken infinite", [=](Bytes &b) { PutF(b, roster + 156 + record + 20, INFINITY); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh file per case keeps the changes from piling up.
        Bytes b = FileWithTally();
        ASSERT_TRUE(Reads(b));
        c.spoil(b);
        EXPECT_FALSE(Reads(b));
    }
}

TEST(SaveGameFormat, WriterCutsLongNamesAndClampsTheTrooperCount)
{
    std::unique_ptr<SavedGame> s(new SavedGame());
    memset(s.get(), 0, sizeof *s);
    // The writer must bound its read of a name that has no terminator.
    memset(s->parms.chapter_id, 'C', sizeof s->parms.chapter_id);  // no terminator in memory
    s->num_troopers = 40;
    // Every element of the array, counted or not, gets a 64-byte name with no terminator.
    for (SavedTrooper &t : s->troopers)
        memset(t.type_name, 'T', sizeof t.type_name);
    Bytes b(SAVEGAME_MAX_SIZE);
    b.resize(SaveGameToBytes(*s, b.data()));
    // 10186 is the fifteen-trooper size, so the writer cut the count of 40 down to 15.
    ASSERT_EQ(b.size(), 10186u);
    // The 64-byte chapter field at 17 keeps 63 characters and puts a NUL in its last byte. The
    // first trooper's name at 8973 is cut the same way.
    EXPECT_EQ(b[17 + 62], 'C');
    EXPECT_EQ(b[17 + 63], 0);
    EXPECT_EQ(b[8973 + 63], 0);
    std::unique_ptr<SavedGame> back(new SavedGame());
    ASSERT_TRUE(SaveGameFromBytes(b.data(), b.size(), back.get()));
    EXPECT_EQ(back->num_troopers, 15);
    // The last written record reads back with its name cut to 63 characters.
    EXPECT_EQ(strlen(back->troopers[14].type_name), 63u);
}

TEST(GameStatsFormat, DefaultBlockIsZerosAfterYou)
{
    GameStats stats;
    // Filling with 0xAB first makes any field that GameStatsDefaults leaves unset show up as a
    // nonzero byte below.
    memset(&stats, 0xAB, sizeof stats);
    GameStatsDefaults(&stats);
    uint8_t bytes[GAMESTATS_FILE_SIZE];
    GameStatsToBytes(stats, bytes);
    EXPECT_EQ(memcmp(bytes, "YOU\0", 4), 0);
    for (int i = 4; i < GAMESTATS_FILE_SIZE; i++)
        ASSERT_EQ(bytes[i], 0) << i;
}

TEST(GameStatsFormat, FieldsAtTheirOffsetsAndOtherBytesCarried)
{
    Bytes file(GAMESTATS_FILE_SIZE);
    for (size_t i = 0; i < file.size(); i++)
        file[i] = (uint8_t)(i * 7 + 1);
    memcpy(&file[0], "YOU", 4);
    // Eight best scores of 4 bytes each start at 72, so slot 3 holds 1000 × 3 + 5 = 3005.
    for (int slot = 0; slot < 8; slot++)
        Put32(file, 72 + 4 * slot, (uint32_t)(1000 * slot + 5));
    Put32(file, 112, 42);
    // Four distinct bytes show that the value is read little-endian.
    Put32(file, 116, 0x01020304);
    GameStats stats;
    ASSERT_TRUE(GameStatsFromBytes(file.data(), file.size(), &stats));
    EXPECT_EQ(stats.best_scores[3], 3005);
    EXPECT_EQ(stats.missions_finished, 42);
    EXPECT_EQ(stats.enemies_killed, 0x01020304);
    Bytes back(GAMESTATS_FILE_SIZE);
    GameStatsToBytes(stats, back.data());
    // Equality of the whole block shows the writer puts the decoded fields back at their offsets
    // and carries every other byte through unchanged.
    EXPECT_EQ(back, file);
}

// Checked as the saved game is: the header and no score or count below zero.
TEST(GameStatsFormat, WrongHeaderOrNegativeValuesAreRefused)
{
    // An all-zero block after the header is accepted, as the assert below shows.
    Bytes good(GAMESTATS_FILE_SIZE, 0);
    memcpy(&good[0], "YOU", 4);
    // Read as signed 32-bit values, these spoil the fields with 0x80000000 (the lowest int),
    // 0xffffffff (-1) and 0xfffffff0 (-16).
    const std::vector<std::pair<const char *, std::function<void(Bytes &)>>> spoils = {
        {"header", [](Bytes &b) { b[1] = 'o'; }},
        {"header terminator", [](Bytes &b) { b[3] = '!'; }},
        {"best score", [](Bytes &b) { Put32(b, 72 + 4 * 7, 0x80000000u); }},
        {"missions finished", [](Bytes &b) { Put32(b, 112, 0xffffffffu); }},
        {"enemies killed", [](Bytes &b) { Put32(b, 116, 0xfffffff0u); }},
    };
    GameStats stats;
    ASSERT_TRUE(GameStatsFromBytes(good.data(), good.size(), &stats));
    for (const auto &spoil : spoils) {
        Bytes bad = good;
        spoil.second(bad);
        GameStatsDefaults(&stats);
        // The sentinel 9 shows that a refused read leaves stats as it was.
        stats.enemies_killed = 9;
        EXPECT_FALSE(GameStatsFromBytes(bad.data(), bad.size(), &stats)) << spoil.first;
        EXPECT_EQ(stats.enemies_killed, 9) << spoil.first;
    }
}

// Every number of a saved game comes out in its kind's range, the extremes included.
TEST(SaveGameFormat, NumbersAreClampedIntoTheirRanges)
{
    struct Field {
        size_t at;
        uint32_t written;
        std::function<int64_t(const SavedGame &)> read;
        int64_t expected;
    };
    // kMax and kMin are the bit patterns of the largest and smallest 32-bit signed values.
    const uint32_t kMax = 0x7fffffffu, kMin = 0x80000000u;
    // Large values clamp to each kind's ceiling. Negative score, living troopers and money clamp
    // to 0, while a wave-script position of -1 refuses the whole file. A game clock of 0xffffffff
    // comes out at its maximum, not 0, so it is not taken as negative. A wave advance state of 7
    // comes out as 1. The last entry shows an in-range value is left alone.
    const Field fields[] = {
        {401, kMax, [](const SavedGame &s) { return s.score; }, kPlayerMaxScore},
        {401, kMin, [](const SavedGame &s) { return s.score; }, 0},
        {8857, 0xffffffffu, [](const SavedGame &s) { return (int64_t)s.game_clock; }, kPlayerMaxTimeMs},
        {8861, kMax, [](const SavedGame &s) { return s.squad_size; }, kPlayerMaxTroopers},
        {8865, kMax, [](const SavedGame &s) { return s.troopers_to_pick; }, kPlayerMaxTroopers},
        {8869, kMin, [](const SavedGame &s) { return s.living_troopers; }, 0},
        {8873, kMax, [](const SavedGame &s) { return s.troopers_spawned; }, kPlayerMaxCount},
        {8878, kMax, [](const SavedGame &s) { return s.boss_kills; }, kPlayerMaxCount},
        {8882, kMax, [](const SavedGame &s) { return s.regular_kills; }, kPlayerMaxCount},
        {8890, kMax, [](const SavedGame &s) { return s.most_troopers_held; }, kPlayerMaxTroopers},
        {8894, kMax, [](const SavedGame &s) { return s.shots_fired; }, kPlayerMaxCount},
        {8903, kMax, [](const SavedGame &s) { return s.boss_spawns; }, kPlayerMaxCount},
        {8907, kMax, [](const SavedGame &s) { return s.wave_script_pos; }, kPlayerMaxWave},
        {8915, 7, [](const SavedGame &s) { return s.wave_advance_state; }, 1},
        {8939, kMax, [](const SavedGame &s) { return s.wave_number; }, kPlayerMaxWave},
        {8943, kMax, [](const SavedGame &s) { return s.num_waves; }, kPlayerMaxWave},
        {8948, kMax, [](const SavedGame &s) { return s.money; }, kPlayerMaxMoney},
        {8948, kMin, [](const SavedGame &s) { return s.money; }, 0},
        {8952, kMax, [](const SavedGame &s) { return s.money_earned; }, kPlayerMaxMoney},
        {8956, kMax, [](const SavedGame &s) { return s.money_spent; }, kPlayerMaxMoney},
        {8939, 12, [](const SavedGame &s) { return s.wave_number; }, 12},  // in range: as written
    };
    for (const Field &f : fields) {
        SCOPED_TRACE(f.at);
        // A fresh one-trooper file per field changes one field at a time; offsets from 8973 land
        // in its single trooper record.
        Bytes b = ValidFile(1);
        Put32(b, f.at, f.written);
        std::unique_ptr<SavedGame> s(new SavedGame());
        ASSERT_TRUE(SaveGameFromBytes(b.data(), b.size(), s.get()));
        EXPECT_EQ(f.read(*s), f.expected);
    }
}

// The floats too: phases within 0..1, times and hit points not below zero nor past
// their ranges, positions within the world's range.
TEST(SaveGameFormat, FloatsAreClampedIntoTheirRanges)
{
    struct Field {
        size_t at;
        float written;
        std::function<float(const SavedGame &)> read;
        float expected;
    };
    // Script wait comes out in seconds, capped at the millisecond limit divided by 1000.
    // 2147483648.0f (2^31) lies past the int range and still comes back as kPlayerMaxWave. A
    // position's lower bound is the negated maximum. NaN and infinity in these fields refuse the
    // file instead.
    const Field fields[] = {
        {8898, 3e9f, [](const SavedGame &s) { return s.lowest_bunker_hp; }, kPlayerMaxHitPoints},
        {8919, 7.5f, [](const SavedGame &s) { return s.wave_banner_phase; }, 1.0f},
        {8923, -2.0f, [](const SavedGame &s) { return s.between_waves_phase; }, 0.0f},
        {8927, 1e30f, [](const SavedGame &s) { return s.script_wait; }, kPlayerMaxTimeMs / 1000.0f},
        {8931, -5.0f, [](const SavedGame &s) { return s.force_field_time; }, 0.0f},
        {8935, 2147483648.0f, [](const SavedGame &s) { return s.level_number_shown; }, (float)kPlayerMaxWave},
        {8961, -1.0f, [](const SavedGame &s) { return s.pending_bunker_repair; }, 0.0f},
        {8965, 1e20f, [](const SavedGame &s) { return s.bunker_hit_points; }, kPlayerMaxHitPoints},
        {8973 + 64, -3e9f, [](const SavedGame &s) { return s.troopers[0].x; }, -kPlayerMaxPosition},
        {8973 + 76, 1e38f, [](const SavedGame &s) { return s.troopers[0].hit_points; }, kPlayerMaxHitPoints},
        {8965, 850.5f, [](const SavedGame &s) { return s.bunker_hit_points; }, 850.5f},  // in range: as written
    };
    for (const Field &f : fields) {
        SCOPED_TRACE(f.at);
        Bytes b = ValidFile(1);
        PutF(b, f.at, f.written);
        std::unique_ptr<SavedGame> s(new SavedGame());
        ASSERT_TRUE(SaveGameFromBytes(b.data(), b.size(), s.get()));
        EXPECT_EQ(f.read(*s), f.expected);
    }
}

TEST(GameStatsFormat, OnlyAFileOfTheBlockSizeReads)
{
    // None of these sizes is the block size. Each refusal must also leave stats untouched, as the
    // sentinel 9 shows.
    for (size_t size : {0u, 4u, 375u, 377u, 1000u}) {
        Bytes file(size, 1);
        GameStats stats;
        GameStatsDefaults(&stats);
        stats.enemies_killed = 9;
        EXPECT_FALSE(GameStatsFromBytes(file.data(), file.size(), &stats)) << size;
        EXPECT_EQ(stats.enemies_killed, 9);
    }
}

}  // namespace
