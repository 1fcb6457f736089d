// The mission analysis arithmetic over a level's wave script.
#include "tools/mission-analysis.h"

#include "app/services/dataman.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

// Worth stands in for each type's points in AnalyzeWaves. Grunt is worth 10, Brute 20, and any
// other name 0, so a spawn of "Nobody" still gives a line but adds nothing. The user pointer is
// not read.
int Worth(const char *name, void *)
{
    if (strcmp(name, "Grunt") == 0)
        return 10;
    if (strcmp(name, "Brute") == 0)
        return 20;
    return 0;
}

// Builds a "waves" array in db, one node per inner list, with its pairs appended in order. The
// array belongs to db, so it lives only as long as that database.
DMArray *Waves(DMDatabase &db, const std::vector<std::vector<std::pair<const char *, const char *>>> &nodes)
{
    DMArray *waves = db.AddArray("waves");
    for (const auto &pairs : nodes) {
        DMNode *n = waves->AddNode(nullptr);
        for (const auto &p : pairs)
            n->AppendPair(p.first, p.second);
    }
    return waves;
}

TEST(MissionAnalysis, LinesRunningTotals)
{
    // Each line is the running total before a spawn is added. With "two spawns", 3 Grunts put 500
    // + 30 = 530 before the Brute, so the lines are 500 and 530.
    struct Case {
        const char *what;
        std::vector<std::vector<std::pair<const char *, const char *>>> nodes;
        std::vector<int> lines;
    } cases[] = {
        {"two spawns",
         {{{"type", "SPAWN"}, {"spawn_type", "Grunt"}, {"num", "3"}},
          {{"type", "SPAWN"}, {"spawn_type", "Brute"}, {"num", "1"}}},
         {500, 530}},
        {"no num counts once",
         {{{"type", "SPAWN"}, {"spawn_type", "Brute"}}, {{"type", "SPAWN"}, {"spawn_type", "Grunt"}}},
         {500, 520}},
        {"other nodes give no line",
         {{{"type", "WAIT"}, {"num", "9"}},
          {{"type", "SPAWN"}, {"spawn_type", "Grunt"}, {"num", "2"}},
          {{"spawn_type", "Grunt"}},
          {{"type", "SPAWN"}, {"spawn_type", "Nobody"}, {"num", "4"}},
          {{"type", "SPAWN"}, {"spawn_type", "Grunt"}}},
         {500, 520, 520}},
        // By the declared range of a spawn's count (1 to 1000): a count past it is held
        // at its ends, a fraction counts its whole part.
        {"huge counts are held",
         {{{"type", "SPAWN"}, {"spawn_type", "Grunt"}, {"num", "99999999999"}},
          {{"type", "SPAWN"}, {"spawn_type", "Grunt"}, {"num", "-99999999999"}},
          {{"type", "SPAWN"}, {"spawn_type", "Grunt"}, {"num", "2.9"}}},
         {500, 10500, 10510}},
    };
    // A fresh database for each case, so no case's array leaks into the next.
    for (const Case &c : cases) {
        DMDatabase db;
        DMArray *waves = Waves(db, c.nodes);
        EXPECT_EQ(c.lines, AnalyzeWaves(waves, 500, Worth, nullptr)) << c.what;
    }
    // A null array gives no lines rather than the starting value alone.
    EXPECT_TRUE(AnalyzeWaves(nullptr, 500, Worth, nullptr).empty());
}

// A missing entry reads as 0, and a value past 10,000,000 is held there. A value with text around
// the number is not parsed partly; it falls back to 0.
TEST(MissionAnalysis, StartingMoney)
{
    DMDatabase db;
    EXPECT_EQ(0, ReadStartingMoney(db));
    db.SetValue("gameplay", "starting_money", "value", "750");
    EXPECT_EQ(750, ReadStartingMoney(db));
    db.SetValue("gameplay", "starting_money", "value", "99999999999");
    EXPECT_EQ(10000000, ReadStartingMoney(db));  // the most money there is
    db.SetValue("gameplay", "starting_money", "value", " 12 coins");
    EXPECT_EQ(0, ReadStartingMoney(db));  // not wholly a number: the default
}

}  // namespace
