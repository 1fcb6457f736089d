// The statistics block "user://user/stats-v111.dat" in a world on the headless engine:
// the block of a new player, the round trip, a damaged file kept aside, counters that
// survive a read (also the score script functions' reads) and failed writes.
#include "game/gamestate.h"
#include "tests/support/write_siblings.h"

#include "app/services/filehelpers.h"
#include "app/services/player-registry.h"
#include "app/services/player-writer.h"
#include "app/services/player-values.h"
#include "game/game-script.h"
#include "game/savegame-format.h"
#include "nbytes.h"
#include "tests/game/game_fixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

const char kStats[] = "user://user/stats-v111.dat";

Bytes ReadFileBytes(const char *name)
{
    long size = 0;
    char *data = ReadWholeFile(name, &size);
    Bytes bytes;
    if (data)
        bytes.assign(data, data + size);
    free(data);
    return bytes;
}

void WriteFileBytes(const char *name, const Bytes &bytes)
{
    ov->OV_CreateDirectory("user://user");
    ASSERT_TRUE(SaveFileReplacing(name, bytes.data(), bytes.size()));
}

int32_t Int32At(const Bytes &b, size_t at)
{
    return LeInt32(&b[at]);
}

void PutInt32(Bytes &b, size_t at, int32_t value)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (uint8_t)((uint32_t)value >> (8 * i));
}

// A block as a player's file holds it: best scores, counters and other bytes set.
Bytes PlayerFile()
{
    Bytes b(376, 0);
    memcpy(&b[0], "YOU", 4);
    for (int slot = 0; slot < 8; slot++)
        PutInt32(b, 72 + 4 * slot, 100 * (slot + 1));
    PutInt32(b, 112, 7);
    PutInt32(b, 116, 250);
    b[200] = 0x5A;  // a byte no field names, carried
    return b;
}

// Removes the folder of that name under the test's scratch folder (where user:// is);
// true when one went.
bool RemoveFolderNamed(const std::string &leaf)
{
    for (const auto &entry : std::filesystem::recursive_directory_iterator("."))
        if (entry.is_directory() && entry.path().filename() == leaf)
            return std::filesystem::remove(entry.path());
    return false;
}


class StatsTest : public gametest::GameTest {
protected:
    void SetUp() override
    {
        gametest::GameTest::SetUp();
        StartGame();
        MakeWorld();
    }
    // A write of the counters over a file that cannot be kept aside (a folder in the way of
    // it or of its copy, named where it stands): refused, said once, and told to the player.
    void ExpectWriteRefusedByAFolder(const std::string &folder)
    {
        EXPECT_FALSE(game.WriteStats());
        const std::string in_the_way = folder == "user://user/stats-v111.dat"
                                           ? std::string("it is a folder, not a file")
                                           : "'" + folder + "' is a folder in the way";
        // A folder at the name itself is no damaged file: the write is refused for it.
        const bool at_the_name = folder == "user://user/stats-v111.dat";
        EXPECT_EQ(apptest::CountLogged(at_the_name ? "Unable to save 'user://user/stats-v111.dat': it is a folder, not a "
                                                     "file: Is a directory"
                                                   : "Unable to save 'user://user/stats-v111.dat': the damaged file it "
                                                     "would replace could not be kept aside (" + in_the_way +
                                                         ": Is a directory)"),
                  1);
        const std::string shown = folder.substr(7);
        const std::string told = folder == "user://user/stats-v111.dat"
                                     ? std::string("it is a folder, not a file")
                                     : "\"" + shown + "\" is a folder in the way";
        std::string notice;
        ASSERT_TRUE(TakeFailedSaveNotice(&notice));
        EXPECT_EQ(notice, "Your progress could not be saved: \"user/stats-v111.dat\" in the game's save folder " +
                              std::string(at_the_name ? "could not be written: "
                                                      : "cannot be read or is damaged, and no copy of it could be "
                                                        "kept: ") +
                              told + " (Is a directory). Remove it, then play on.");
    }
};

TEST_F(StatsTest, MissingFileGivesTheBlockOfANewPlayer)
{
    memset(&game.stats, 0x33, sizeof game.stats);
    EXPECT_FALSE(game.ReadStats());
    EXPECT_EQ(memcmp(game.stats.header, "YOU", 4), 0);
    const uint8_t *p = (const uint8_t *)&game.stats;
    for (size_t i = 4; i < sizeof game.stats; i++)
        ASSERT_EQ(p[i], 0) << i;
    EXPECT_TRUE(ReadFileBytes(kStats).empty());  // reading writes nothing
}

// A file that is there but cannot be read (a folder in its place) is no missing one: it
// is said with its reason, and the next write of the counters is refused and told to
// the player, the folder and what is in it kept. Once it is gone the write goes through.
TEST_F(StatsTest, UnreadableFileIsSaidAndNeverWrittenOver)
{
    ASSERT_TRUE(ov->OV_CreateDirectory("user://user"));
    ASSERT_TRUE(ov->OV_CreateDirectory("user://user/stats-v111.dat"));
    ResetFailedSaveNotice();
    EXPECT_FALSE(game.ReadStats());
    // No file is there to be damaged: what stands there is said as what it is.
    EXPECT_EQ(apptest::CountLogged("'user://user/stats-v111.dat' cannot be read: it is a folder, not a file: Is a "
                                   "directory. It is left as it is: nothing is written there while it stands."),
              1);
    game.stats.enemies_killed += 2;
    ExpectWriteRefusedByAFolder("user://user/stats-v111.dat");
    ASSERT_TRUE(RemoveFolderNamed("stats-v111.dat"));
    EXPECT_TRUE(game.WriteStats());
    EXPECT_FALSE(apptest::Logged("damaged"));
    EXPECT_TRUE(apptest::Logged("Saved 'user://user/stats-v111.dat' after all"));
    EXPECT_EQ(Int32At(ReadFileBytes(kStats), 116), 2);
}

TEST_F(StatsTest, NothingWithoutTheWorld)
{
    WriteFileBytes(kStats, PlayerFile());
    FreeWorld();
    game.stats.enemies_killed = 3;
    EXPECT_FALSE(game.ReadStats());
    EXPECT_FALSE(game.WriteStats());
    EXPECT_EQ(game.stats.enemies_killed, 3);
    EXPECT_EQ(ReadFileBytes(kStats), PlayerFile());
}

TEST_F(StatsTest, ReadAndWrittenByteForByte)
{
    WriteFileBytes(kStats, PlayerFile());
    ASSERT_TRUE(game.ReadStats());
    EXPECT_EQ(game.stats.best_scores[0], 100);
    EXPECT_EQ(game.stats.best_scores[7], 800);
    EXPECT_EQ(game.stats.missions_finished, 7);
    EXPECT_EQ(game.stats.enemies_killed, 250);
    game.stats.missions_finished++;
    ASSERT_TRUE(game.WriteStats());
    Bytes expected = PlayerFile();
    PutInt32(expected, 112, 8);
    EXPECT_EQ(ReadFileBytes(kStats), expected);
}

TEST_F(StatsTest, AWriteBeforeAnyReadKeepsThePlayersFile)
{
    // A script's "SaveScore" on the menus, before any battle has read the block.
    WriteFileBytes(kStats, PlayerFile());
    memset(&game.stats, 0, sizeof game.stats);
    game.stats_read = 0;
    ASSERT_TRUE(game.WriteStats());
    EXPECT_EQ(ReadFileBytes(kStats), PlayerFile());
    EXPECT_EQ(game.stats.missions_finished, 7);
}

// Damaged files: the wrong size, the wrong header, a score or a count below zero.
std::vector<std::pair<const char *, Bytes>> DamagedFiles()
{
    std::vector<std::pair<const char *, Bytes>> files = {
        {"empty", Bytes()}, {"375 bytes", Bytes(375, 0x41)}, {"377 bytes", Bytes(377, 0x41)}};
    Bytes header = PlayerFile();
    header[2] = 'X';
    files.push_back({"another header", header});
    Bytes all = Bytes(376, 0x41);
    files.push_back({"no header at all", all});
    Bytes score = PlayerFile();
    PutInt32(score, 72 + 4 * 3, -5);
    files.push_back({"negative best score", score});
    Bytes missions = PlayerFile();
    PutInt32(missions, 112, INT32_MIN);
    files.push_back({"negative missions", missions});
    Bytes kills = PlayerFile();
    PutInt32(kills, 116, -1);
    files.push_back({"negative kills", kills});
    return files;
}

TEST_F(StatsTest, DamagedFileIsKeptAsideOnce)
{
    for (const auto &file : DamagedFiles()) {
        SCOPED_TRACE(file.first);
        const Bytes &damaged = file.second;
        WriteFileBytes(kStats, damaged);
        ov->OV_DeleteFile("user://user/stats-v111.dat.bad");
        EXPECT_FALSE(game.ReadStats());
        EXPECT_EQ(memcmp(game.stats.header, "YOU", 4), 0);
        EXPECT_EQ(game.stats.enemies_killed, 0);
        EXPECT_EQ(ReadFileBytes("user://user/stats-v111.dat.bad"), damaged);
        // The file now holds the new block, so a second read copies nothing.
        Bytes fresh = ReadFileBytes(kStats);
        ASSERT_EQ(fresh.size(), 376u);
        EXPECT_EQ(memcmp(fresh.data(), "YOU", 4), 0);
        EXPECT_TRUE(game.ReadStats());
        EXPECT_TRUE(ReadFileBytes("user://user/stats-v111.dat.bad2").empty());
        EXPECT_TRUE(apptest::Logged("The statistics file '" + std::string("user://user/stats-v111.dat") + "' is damaged ("));
    }
}

// A damaged file whose copy cannot be kept (a folder where the copy goes) is said with
// the reason and not written over while it cannot, however the counters change: each
// write fails, told to the player as every failed save is. Once the way is clear the
// next write keeps the copy and writes the counters.
TEST_F(StatsTest, DamagedFileIsWrittenOverOnlyOnceItsCopyIsKept)
{
    const Bytes damaged(375, 0x41);
    WriteFileBytes(kStats, damaged);
    ASSERT_TRUE(ov->OV_CreateDirectory("user://user/stats-v111.dat.bad"));
    ResetFailedSaveNotice();
    EXPECT_FALSE(game.ReadStats());
    EXPECT_TRUE(apptest::Logged("The statistics file 'user://user/stats-v111.dat' is damaged (375 bytes) and could "
                                "not be kept aside: 'user://user/stats-v111.dat.bad' is a folder in the way: Is a "
                                "directory."));
    game.stats.enemies_killed += 3;
    ExpectWriteRefusedByAFolder("user://user/stats-v111.dat.bad");
    EXPECT_FALSE(game.ReadStats());  // it would lose the counters it cannot write first
    EXPECT_EQ(ReadFileBytes(kStats), damaged);
    EXPECT_EQ(game.stats.enemies_killed, 3);

    ASSERT_TRUE(RemoveFolderNamed("stats-v111.dat.bad"));
    ASSERT_TRUE(game.WriteStats());
    EXPECT_TRUE(apptest::Logged("The damaged file 'user://user/stats-v111.dat' is kept aside as "
                                "'user://user/stats-v111.dat.bad' now: it is written over."));
    EXPECT_EQ(ReadFileBytes("user://user/stats-v111.dat.bad"), damaged);
    ASSERT_TRUE(game.ReadStats());
    EXPECT_EQ(game.stats.enemies_killed, 3);
}

// Scores and counts past their ranges are kept, clamped: the totals are summed and
// counted on without overflowing.
TEST_F(StatsTest, ScoresAndCountsPastTheirRangesAreClamped)
{
    Bytes big = PlayerFile();
    for (int slot = 0; slot < 8; slot++)
        PutInt32(big, 72 + 4 * slot, INT32_MAX);
    PutInt32(big, 112, INT32_MAX);
    PutInt32(big, 116, INT32_MAX);
    WriteFileBytes(kStats, big);
    ASSERT_TRUE(game.ReadStats());
    EXPECT_EQ(game.stats.best_scores[5], kPlayerMaxScore);
    EXPECT_EQ(game.stats.missions_finished, kPlayerMaxCount);
    EXPECT_EQ(game.stats.enemies_killed, kPlayerMaxCount);
    game.stats.enemies_killed++;  // a kill after the read
    EXPECT_TRUE(ReadFileBytes("user://user/stats-v111.dat.bad").empty());
}

TEST_F(StatsTest, CountersRaisedSinceTheLastReadSurviveTheNext)
{
    WriteFileBytes(kStats, PlayerFile());
    ASSERT_TRUE(game.ReadStats());
    game.stats.enemies_killed += 5;  // as the kill routine does
    ASSERT_TRUE(game.ReadStats());
    EXPECT_EQ(game.stats.enemies_killed, 255);
    EXPECT_EQ(Int32At(ReadFileBytes(kStats), 116), 255);
    // Nothing raised: a read writes nothing.
    WriteFileBytes(kStats, PlayerFile());
    ASSERT_TRUE(game.ReadStats());
    EXPECT_EQ(game.stats.enemies_killed, 250);
}

TEST_F(StatsTest, ScoreScriptsKeepCountersAndBestScoresStayAsRead)
{
    WriteFileBytes(kStats, PlayerFile());
    ASSERT_TRUE(game.ReadStats());
    game.stats.enemies_killed += 12;
    game.stats.missions_finished += 1;

    lua_State *L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    lua_pushcfunction(L, luaf_GetHighestScore);
    lua_pushinteger(L, 3);
    ASSERT_EQ(lua_pcall(L, 1, 1, 0), 0);
    EXPECT_EQ(lua_tointeger(L, -1), 400);
    lua_pop(L, 1);
    lua_pushcfunction(L, luaf_GetTotalHighScore);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    EXPECT_EQ(lua_tonumber(L, -1), 200 + 300 + 400 + 500 + 600 + 700 + 800);
    lua_pop(L, 1);
    lua_close(L);

    EXPECT_EQ(game.stats.enemies_killed, 262);
    EXPECT_EQ(game.stats.missions_finished, 8);
    Bytes file = ReadFileBytes(kStats);
    ASSERT_EQ(file.size(), 376u);
    EXPECT_EQ(Int32At(file, 116), 262);
    EXPECT_EQ(Int32At(file, 112), 8);
    for (int slot = 0; slot < 8; slot++)
        EXPECT_EQ(Int32At(file, 72 + 4 * slot), 100 * (slot + 1)) << slot;
    EXPECT_EQ(file[200], 0x5A);
}

// A write that fails (every name its sibling could take is taken, by things the writer
// neither removes nor writes into) keeps the file and the counters it could not write.
TEST_F(StatsTest, FailedWriteKeepsTheFileAndTheUnwrittenCounters)
{
    WriteFileBytes(kStats, PlayerFile());
    ASSERT_TRUE(game.ReadStats());
    game.stats.enemies_killed += 5;
    std::vector<std::string> taken;
    {
        testsupport::PlantAtCandidate plant(
            [&](const std::string &at) {
                taken.push_back(at);
                std::filesystem::create_directories(at + "/kept");
            },
            -1);
        EXPECT_FALSE(game.WriteStats());
        // The read would lose the counters it cannot write first: it does not read.
        EXPECT_FALSE(game.ReadStats());
    }
    EXPECT_TRUE(apptest::Logged("Unable to save 'user://user/stats-v111.dat': File exists"));
    ASSERT_FALSE(taken.empty());
    for (const std::string &at : taken)
        EXPECT_TRUE(std::filesystem::is_directory(at + "/kept")) << at;
    EXPECT_EQ(game.stats.enemies_killed, 255);
    EXPECT_EQ(ReadFileBytes(kStats), PlayerFile());
    ASSERT_TRUE(game.ReadStats());
    EXPECT_EQ(game.stats.enemies_killed, 255);
    EXPECT_EQ(Int32At(ReadFileBytes(kStats), 116), 255);
}

}  // namespace

namespace {

// Every entry below the folder with its kind and bytes.
std::string TreeOf(const std::filesystem::path &folder)
{
    std::string tree;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        tree += entry.path().string() + (entry.is_symlink() ? " link" : entry.is_directory() ? " folder" : " file ");
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            tree += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        tree += "\n";
    }
    return tree;
}

// The statistics read sound, then a folder on the way to them swapped for a link to a
// folder outside holding a look-alike block, while a read and a write come: each folder
// on the way in turn, from the player data down (generated from the file's own path).
// The player data is held from the start, so there both go through to the player's own
// block; below it the read is said as a file that cannot be reached, no file is called
// damaged or kept aside, the block in memory stays, the write is refused, and nothing
// outside changes. With the way clear again the counters raised meanwhile are written
// on top of the totals read before.
TEST_F(StatsTest, AFolderSwappedForALinkIsNoDamageAndTheCountersAreSavedOnceTheWayIsClear)
{
    // The block's own file as the engine placed it, beneath the player data "./data".
    WriteFileBytes(kStats, PlayerFile());
    std::filesystem::path file;
    for (const auto &entry : std::filesystem::recursive_directory_iterator("."))
        if (entry.path().filename() == "stats-v111.dat")
            file = entry.path().lexically_normal();
    ASSERT_FALSE(file.empty());
    const std::filesystem::path data = "data";
    std::vector<std::filesystem::path> folders;
    for (std::filesystem::path at = file.parent_path(); !at.empty(); at = at.parent_path())
        folders.insert(folders.begin(), at);
    ASSERT_EQ(folders.front(), data);
    ASSERT_EQ(folders.back(), file.parent_path());

    Bytes look_alike = PlayerFile();
    PutInt32(look_alike, 116, 999);
    for (size_t i = 0; i < folders.size(); i++) {
        const std::filesystem::path &folder = folders[i];
        SCOPED_TRACE(folder.string());
        const bool held = folder == data;
        WriteFileBytes(kStats, PlayerFile());
        ASSERT_TRUE(game.ReadStats());
        ASSERT_EQ(game.stats.enemies_killed, 250);
        // Outside: the folder's look-alike, the same names and another block.
        const std::filesystem::path outside = std::filesystem::absolute("outside-" + std::to_string(i));
        std::filesystem::copy(folder, outside, std::filesystem::copy_options::recursive);
        {
            std::ofstream out(outside / std::filesystem::relative(file, folder), std::ios::binary | std::ios::trunc);
            out.write((const char *)look_alike.data(), (std::streamsize)look_alike.size());
        }
        const std::string outside_before = TreeOf(outside);
        const std::filesystem::path away = folder.string() + "-away";
        std::filesystem::rename(folder, away);
        std::filesystem::create_directory_symlink(outside, folder);

        const int unreached_before = apptest::CountLogged("cannot be reached");
        EXPECT_EQ(game.ReadStats(), held);
        EXPECT_EQ(game.stats.enemies_killed, 250);
        EXPECT_EQ(apptest::CountLogged("cannot be reached") - unreached_before, held ? 0 : 1);
        game.stats.enemies_killed += 2;
        EXPECT_EQ(game.WriteStats(), held);
        EXPECT_EQ(TreeOf(outside), outside_before);

        std::filesystem::remove(folder);
        std::filesystem::rename(away, folder);
        EXPECT_TRUE(game.WriteStats());
        EXPECT_EQ(Int32At(ReadFileBytes(kStats), 116), 252);
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".bad"));
        EXPECT_EQ(apptest::CountLogged("damaged"), 0);
        EXPECT_EQ(apptest::CountLogged("kept aside"), 0);
    }
}

}  // namespace
