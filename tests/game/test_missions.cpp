// The campaign's tables looked up: a mission's node in whichever chapter holds it, a
// category's ranks (its name in any letter case, the top rank by -1) and the five
// trooper classes by entity type or by feature id.
#include "tests/game/game_fixture.h"

#include "app/services/dataman.h"
#include "game/missions.h"
#include "game/trooper-classes.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <set>
#include <string>

namespace {

class Missions : public gametest::GameTest {
protected:
    void SetUp() override
    {
        gametest::GameTest::SetUp();
        StartGame();
        apptest::WriteFile("missions.xml", "<?xml version=\"1.0\"?>\n<root>\n"
                                           "<array id=\"CHAPTER1\">\n<node id=\"MISSION1_1\" name=\"First\"/>\n</array>\n"
                                           "<array id=\"CHAPTER2\">\n<node id=\"MISSION2_4\" name=\"Later\"/>\n</array>\n"
                                           "</root>\n");
        apptest::WriteFile("ranks.xml", "<?xml version=\"1.0\"?>\n<root>\n"
                                        "<array id=\"ranks_dune_survival\">\n"
                                        "<node id=\"r0\" name=\"Private\" score_limit=\"0\"/>\n"
                                        "<node id=\"r1\" name=\"Sergeant\" score_limit=\"1500\"/>\n"
                                        "<node id=\"r2\" name=\"Major\" score_limit=\"9000\"/>\n</array>\n"
                                        "<array id=\"ranks_empty\">\n</array>\n"
                                        "<array id=\"ranks_odd\">\n"
                                        "<node id=\"r0\" score_limit=\" 250 points\"/>\n"
                                        "<node id=\"r1\" score_limit=\"99999999999\"/>\n"
                                        "<node id=\"r2\" score_limit=\"-99999999999\"/>\n"
                                        "<node id=\"r3\" score_limit=\"lots\"/>\n"
                                        "<node id=\"r4\"/>\n</array>\n"
                                        "</root>\n");
        dman().ReleaseDatabase("missions.xml");
        dman().ReleaseDatabase("ranks.xml");
    }
};

TEST_F(Missions, ANodeIsFoundInWhicheverChapterHoldsIt)
{
    DMNode *first = MissionNode("MISSION1_1");
    DMNode *later = MissionNode("MISSION2_4");
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, later);
    EXPECT_STREQ("First", first->GetValue("name"));
    EXPECT_STREQ("Later", later->GetValue("name"));
    EXPECT_EQ(nullptr, MissionNode("MISSION9_9"));
    EXPECT_EQ(nullptr, MissionNode(nullptr));
}

// A mission id longer than the 63 characters the game holds is left out when
// missions.xml loads, said once by its id; ids of 63 characters and less stay. No part
// of the game can then meet the id cut to another mission's.
TEST_F(Missions, AMissionIdLongerThanTheGameHoldsIsLeftOutAndSaid)
{
    const std::string longest = "MISSION1_" + std::string(63 - 9, '9');
    ASSERT_EQ(longest.size(), 63u);
    // One past the limit, and one far past it: the line keeps its reason whole.
    for (size_t length : {size_t(64), size_t(5000)}) {
        SCOPED_TRACE(length);
        const std::string over = "MISSION1_" + std::string(length - 9, '8');
        apptest::WriteFile("missions.xml", "<?xml version=\"1.0\"?>\n<root>\n<array id=\"CHAPTER1\">\n"
                                           "<node id=\"" + over + "\" name=\"Over\"/>\n"
                                           "<node id=\"" + longest + "\" name=\"Longest\"/>\n"
                                           "<node id=\"MISSION1_1\" name=\"First\"/>\n</array>\n</root>\n");
        dman().ReleaseDatabase("missions.xml");
        dman().SetLoadCheck("missions.xml", LeaveOutOverlongMissionIds);
        DMArray *chapter = dman().GetArray("missions.xml", "CHAPTER1");
        dman().SetLoadCheck("missions.xml", nullptr);
        ASSERT_NE(chapter, nullptr);
        EXPECT_EQ(chapter->GetSize(), 2);
        EXPECT_EQ(MissionNode(over.c_str()), nullptr);
        EXPECT_EQ(MissionNode(over.substr(0, 63).c_str()), nullptr);
        ASSERT_NE(MissionNode(longest.c_str()), nullptr);
        EXPECT_STREQ(MissionNode(longest.c_str())->GetValue("name"), "Longest");
        EXPECT_EQ(apptest::CountLogged("Mission '" + over.substr(0, 63) + "...' of chapter 'CHAPTER1' in missions.xml is "
                                       "left out: its id of " + std::to_string(length) +
                                       " characters is longer than the 63 characters a mission id holds."),
                  1);
        EXPECT_EQ(apptest::CountLogged("Mission '" + longest + "'"), 0);
        dman().ReleaseDatabase("missions.xml");
    }
}

TEST_F(Missions, RanksOfACategoryInAnyLetterCase)
{
    ASSERT_NE(nullptr, RankArray("DUNE_SURVIVAL"));
    EXPECT_EQ(RankArray("DUNE_SURVIVAL"), RankArray("Dune_Survival"));
    EXPECT_EQ(nullptr, RankArray("JUNGLE"));
    EXPECT_EQ(nullptr, RankArray(nullptr));
    const struct {
        const char *category;
        int index, limit;
    } cases[] = {
        {"DUNE_SURVIVAL", 0, 0},  {"DUNE_SURVIVAL", 1, 1500}, {"DUNE_SURVIVAL", -1, 9000},
        {"DUNE_SURVIVAL", 3, 0},  {"EMPTY", -1, 0},           {"JUNGLE", -1, 0},
        // By the declared range of a score (0 to a billion), the same as the leaderboards
        // screen reads them: a limit beyond it is held, one not wholly a number is 0.
        {"ODD", 0, 0},            {"ODD", 1, 1000000000},     {"ODD", 2, 0},
        {"ODD", 3, 0},            {"ODD", -1, 0},             {"ODD", 5, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.limit, RankLimit(c.category, c.index)) << c.category << " " << c.index;
        if (c.index >= 0) {
            EXPECT_EQ(c.limit, RankScoreLimit(RankArray(c.category), c.index)) << c.category << " " << c.index;
        }
    }
}

// Each class under its four names; types compare exactly, feature ids in any case.
TEST(TrooperClasses, EachClassByTypeAndByFeature)
{
    std::set<std::string> words, features, types, icons, portraits;
    for (const TrooperClass &c : kTrooperClasses) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(&c, TrooperClassOfType(c.type));
        EXPECT_EQ(&c, TrooperClassOfFeature(c.feature));
        EXPECT_EQ(std::string(c.word) + "Trooper", c.type);
        words.insert(c.word);
        features.insert(c.feature);
        types.insert(c.type);
        icons.insert(c.icon);
        portraits.insert(c.portrait);
        EXPECT_NE(std::string(c.icon), c.portrait) << "the portrait is the icon without the shop's buy mark";
    }
    EXPECT_EQ(5u, words.size());
    EXPECT_EQ(5u, features.size());
    EXPECT_EQ(5u, icons.size());
    EXPECT_EQ(5u, portraits.size());
    EXPECT_STREQ("Minigun", kTrooperClasses[0].word) << "the first button, the one escape picks";
    EXPECT_STREQ("PyroTrooper", TrooperClassOfFeature("pyro_trooper")->type);
    EXPECT_EQ(nullptr, TrooperClassOfType("pyrotrooper"));
    EXPECT_EQ(nullptr, TrooperClassOfType("UnarmedTrooper"));
    EXPECT_EQ(nullptr, TrooperClassOfFeature("PYRO_TROOPER_UPGRADE"));
    EXPECT_EQ(nullptr, TrooperClassOfType(nullptr));
    EXPECT_EQ(nullptr, TrooperClassOfFeature(nullptr));
}

}  // namespace
