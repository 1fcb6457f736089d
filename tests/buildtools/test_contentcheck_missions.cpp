// orvex-contentcheck on the mission catalogue and its level files: a small campaign
// (three chapters of ten missions over a few level files, six extras in the score modes)
// that passes, then one fault at a time, each reported with its own message and exit
// status 1.
#include "tests/buildtools/contentcheck_fixture.h"

#include <gtest/gtest.h>

#include <ctype.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Prologue and open root; each builder below closes the root itself.
const char kHead[] = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n";

// One type per behaviour and the types the code names (the battle data's own rules run
// on the same file), plus the kinds the level rules tell apart.
const char kEntities[] =
    "<array id=\"entities\">\n"
    "<node id=\"BaseBunker\" ai=\"BaseBunker\" type=\"Structure\" flags=\"NORMAL\" friend_group=\"PLAYERS\" />\n"
    "<node id=\"BaseLauncher\" ai=\"BaseBunker\" type=\"Structure\" flags=\"NORMAL\" friend_group=\"PLAYERS\" />\n"
    "<node id=\"BasePowerPlant\" ai=\"BaseBunker\" type=\"Structure\" flags=\"NORMAL\" friend_group=\"PLAYERS\" />\n"
    "<node id=\"MedTent\" ai=\"BaseBunker\" type=\"Structure\" flags=\"NORMAL\" friend_group=\"PLAYERS\" />\n"
    "<node id=\"Wreck\" ai=\"Default\" type=\"Structure\" flags=\"BLOCKS_MOVEMENT\" />\n"
    "<node id=\"MinigunTrooper\" ai=\"Trooper\" flags=\"NORMAL MOVABLE\" friend_group=\"PLAYERS\" />\n"
    "<node id=\"ShotgunTrooper\" ai=\"Trooper\" flags=\"NORMAL MOVABLE\" friend_group=\"PLAYERS\" />\n"
    "<node id=\"BazookaTrooper\" ai=\"Trooper\" flags=\"NORMAL MOVABLE\" friend_group=\"PLAYERS\" />\n"
    "<node id=\"PyroTrooper\" ai=\"Trooper\" flags=\"NORMAL MOVABLE\" friend_group=\"PLAYERS\" />\n"
    "<node id=\"SniperTrooper\" ai=\"Trooper\" flags=\"NORMAL MOVABLE\" friend_group=\"PLAYERS\" />\n"
    "<node id=\"UnarmedTrooper\" ai=\"Trooper\" flags=\"NORMAL MOVABLE\" friend_group=\"PLAYERS\" />\n"
    "<node id=\"AlienPet\" ai=\"Seeker\" flags=\"NORMAL\" friend_group=\"PLAYERS\" />\n"
    "<node id=\"Hound\" ai=\"Seeker\" flags=\"NORMAL\" friend_group=\"ENEMIES\" />\n"
    "<node id=\"Leaper\" ai=\"SeekerLeaper\" flags=\"NORMAL\" friend_group=\"ENEMIES\" />\n"
    "<node id=\"Flyer\" ai=\"SeekerFlyer\" flags=\"NORMAL\" friend_group=\"ENEMIES\" />\n"
    "<node id=\"Splitter\" ai=\"Splitter\" flags=\"NORMAL\" friend_group=\"ENEMIES\" />\n"
    "<node id=\"Quad\" ai=\"QuadSplitter\" flags=\"NORMAL\" friend_group=\"ENEMIES\" />\n"
    "<node id=\"Den\" ai=\"Spawner\" flags=\"NORMAL\" friend_group=\"ENEMIES\" />\n"
    "<node id=\"Worm\" ai=\"BossSplitter\" flags=\"NORMAL\" friend_group=\"ENEMIES\" />\n"
    "<node id=\"Egg\" ai=\"Mine\" flags=\"NORMAL\" friend_group=\"ENEMIES\" />\n"
    "<node id=\"Raider\" ai=\"WaypointAttacker\" flags=\"NORMAL\" friend_group=\"ENEMIES\" />\n"
    "<node id=\"Drone\" ai=\"HangAround\" flags=\"NORMAL\" friend_group=\"ENEMIES\" />\n"
    "<node id=\"Mother\" ai=\"HiveMind\" flags=\"NORMAL\" friend_group=\"ENEMIES\" controls_entities=\"Drone\" />\n"
    "<node id=\"Bloater\" ai=\"Kamikaze\" flags=\"NORMAL\" friend_group=\"ENEMIES\" />\n"
    "<node id=\"Cocoon\" ai=\"Player\" flags=\"NORMAL\" friend_group=\"ENEMIES\" />\n"
    "<node id=\"ProjectileLead\" ai=\"Bullet\" type=\"ProjectileTrailed\" flags=\"PROJECTILE\" />\n"
    "<node id=\"ProjectileRocket\" ai=\"Rocket\" type=\"ProjectileTrailed\" flags=\"PROJECTILE\" />\n"
    "<node id=\"ProjectileNapalm\" ai=\"RocketNapalm\" type=\"ProjectileSimple\" flags=\"PROJECTILE\" />\n"
    "<node id=\"ProjectileFlame\" ai=\"Flame\" type=\"ProjectileFlame\" flags=\"PROJECTILE\" />\n"
    "<node id=\"ProjectileIce\" ai=\"Ice\" type=\"ProjectileSimple\" flags=\"PROJECTILE\" />\n"
    "<node id=\"ProjectileGas\" ai=\"Gas\" type=\"ProjectileSimple\" flags=\"PROJECTILE\" />\n"
    "<node id=\"Powerup\" ai=\"Powerup\" type=\"Powerup\" flags=\"POWERUP\" friend_group=\"PLAYERS\" />\n"
    "<node id=\"PowerupParachute\" ai=\"Powerup\" type=\"PowerupParachute\" flags=\"POWERUP\" "
    "friend_group=\"PLAYERS\" />\n"
    "<node id=\"PowerupScore\" ai=\"Powerup\" type=\"Powerup\" flags=\"POWERUP\" friend_group=\"PLAYERS\" />\n"
    "<node id=\"PowerupHealth\" ai=\"Powerup\" type=\"Powerup\" flags=\"POWERUP\" friend_group=\"PLAYERS\" />\n"
    "<node id=\"PowerupSuperWeapon\" ai=\"Powerup\" type=\"Powerup\" flags=\"POWERUP\" friend_group=\"PLAYERS\" />\n"
    "</array>\n</root>\n";

// Each row holds an extra's id, score mode and level file; three extras share missions/x-s.xml.
// Missions, Shop, Categories and Ranks all walk this table, so each extra gets its catalogue node,
// shop node, leaderboard category and ranks array from one place.
const char *const kExtras[][3] = {{"X_DUNES", "SURVIVAL", "missions/x-s.xml"},
                                  {"X_SUPPLY", "COLLECTOR", "missions/x-c.xml"},
                                  {"X_INCOMING", "INCOMING", "missions/x-s.xml"},
                                  {"X_TENTS", "DEFEND_THE_FLAG", "missions/x-f.xml"},
                                  {"X_OPEN", "OPEN_AREA", "missions/x-o.xml"},
                                  {"X_JUNGLE", "SURVIVAL", "missions/x-s.xml"}};

// Lower-cases each character. The cast to unsigned char keeps the argument to tolower in range for
// bytes above 127. Ranks uses it to turn X_TENTS into the array name ranks_x_tents.
std::string Lower(std::string s)
{
    for (char &c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

// Chapter missions play "two", "three" or "four" by their squad; the roaming enemies
// live in MISSION2_3's own level.
std::string Missions()
{
    // The catalogue holds three chapter arrays and then EXTRAS, the order that the
    // arrays-out-of-order case shows the check requires.
    std::string s = kHead;
    for (int c = 1; c <= 3; c++) {
        s += "<array id=\"CHAPTER" + std::to_string(c) + "\">\n";
        for (int m = 1; m <= 10; m++) {
            // Chapter 3 plays four.xml, and missions 1 to 3 of chapter 1 play two.xml. The rest
            // play three.xml; MISSION1_4, for example, falls through to three.xml.
            std::string level = c == 3 ? "four" : (c == 1 && m <= 3) ? "two" : "three";
            // MISSION2_3 alone moves to roam.xml, the one level with an extra spawn.
            if (c == 2 && m == 3)
                level = "roam";
            // c 2 and m 3 give MISSION2_3.
            std::string id = "MISSION" + std::to_string(c) + "_" + std::to_string(m);
            // unlocks is BIG_PRIZE for each boss mission (m 10), "SMALL_PRIZE,BIG_PRIZE" for each
            // first mission, and empty otherwise. Because the same unlocks text repeats across
            // chapters, cases that target one node Swap its whole attribute run.
            s += "<node id=\"" + id + "\" mode=\"LEVEL\" level=\"missions/" + level +
                 ".xml\" name=\"N\" desc=\"D\" pic=\"pic.png\" unlocks=\"" +
                 (m == 10 ? "BIG_PRIZE" : m == 1 ? "SMALL_PRIZE,BIG_PRIZE" : "") + "\" />\n";
        }
        s += "</array>\n";
    }
    s += "<array id=\"EXTRAS\">\n";
    // Star thresholds rise by 20 in table order: X_DUNES 10, X_SUPPLY 30, X_INCOMING 50, X_TENTS
    // 70, X_OPEN 90, X_JUNGLE 110. One case lowers X_SUPPLY's 30 to 6, and the check then counts
    // it beside X_DUNES among what a single win can open.
    int stars = 10;
    for (const auto &x : kExtras) {
        s += std::string("<node id=\"") + x[0] + "\" mode=\"" + x[1] + "\" level=\"" + x[2] +
             "\" name=\"N\" desc=\"D\" pic=\"pic.png\" unlock_stars=\"" + std::to_string(stars) + "\" />\n";
        stars += 20;
    }
    return s + "</array>\n</root>\n";
}

// Shop nodes for both prizes the chapters unlock and for every extra id. The cases show that
// removing any one of them is reported.
std::string Shop()
{
    std::string s = std::string(kHead) +
                    "<array id=\"Upgrades\">\n<node id=\"SMALL_PRIZE\" />\n<node id=\"BIG_PRIZE\" />\n";
    for (const auto &x : kExtras)
        s += std::string("<node id=\"") + x[0] + "\" />\n";
    return s + "</array>\n</root>\n";
}

// Leaderboard categories for CAMPAIGN and every extra; SetUp stores them as
// leaderboards/leaderboards.xml.
std::string Categories()
{
    std::string s = std::string(kHead) + "<array id=\"CATEGORIES\">\n<node id=\"CAMPAIGN\" />\n";
    for (const auto &x : kExtras)
        s += std::string("<node id=\"") + x[0] + "\" />\n";
    return s + "</array>\n</root>\n";
}

// Six game-over texts, then one ranks array per category, named ranks_ plus the lower-cased id,
// such as ranks_campaign or ranks_x_dunes.
std::string Ranks()
{
    std::string s = std::string(kHead) + "<array id=\"game_over_texts\">\n";
    for (int i = 0; i < 6; i++)
        s += "<node text=\"T\" />\n";
    s += "</array>\n";
    std::vector<std::string> cats = {"CAMPAIGN"};
    for (const auto &x : kExtras)
        cats.push_back(x[0]);
    for (const std::string &c : cats) {
        s += "<array id=\"ranks_" + Lower(c) + "\">\n";
        for (int i = 0; i < 6; i++)
            s += "<node name=\"R\" score_limit=\"" + std::to_string(i * 10) + "\" />\n";
        s += "</array>\n";
    }
    return s + "</root>\n";
}

// A LEVEL file for a squad of n troopers: two waves, a tutorial, a boss wave, waypoints.
std::string Level(int n, const char *extra_spawn = "")
{
    // The bunker sits at x 780, inside the 600 to 900 the check allows. max_troopers is the squad
    // size n and the loop below lists exactly n troopers, so adding one trooper to two.xml gives
    // the 3-against-2 case.
    std::string s = std::string(kHead) +
                    "<array id=\"environment\">\n<node id=\"bunker\" x=\"780\" y=\"384\" type=\"bunker\" />\n"
                    "</array>\n<array id=\"gameplay\">\n<node id=\"max_troopers\" value=\"" +
                    std::to_string(n) + "\" />\n</array>\n<array id=\"starting_troopers\">\n";
    for (int i = 0; i < n; i++)
        s += "<node type=\"MinigunTrooper\" />\n";
    // Waypoint 1 leads to 2, and 2 leads to parent 0, which ends the route. Wave nodes count from
    // 1: WAVE_START 1, TUTORIAL 2, the Hound SPAWN 3, then DELAY 4 when extra_spawn is empty; the
    // fault messages use these numbers. The second WAVE_START gives the two waves a LEVEL needs,
    // and its Worm SPAWN carries the BOSS_WAVE flag that boss missions need.
    return s +
           "</array>\n<array id=\"ai_points\">\n<node id=\"1\" x=\"10\" y=\"10\" parent=\"2\" />\n"
           "<node id=\"2\" x=\"90\" y=\"10\" parent=\"0\" />\n</array>\n"
           "<array id=\"waves\">\n<node type=\"WAVE_START\" text=\"One\" />\n"
           "<node type=\"TUTORIAL\" tutorial=\"MOVING\" />\n"
           "<node type=\"SPAWN\" spawn_type=\"Hound\" num=\"10\" interval=\"1\" pos_edge=\"9\" />\n" +
           extra_spawn +
           "<node type=\"DELAY\" delay=\"5\" />\n<node type=\"WAVE_START\" text=\"Two\" />\n"
           "<node type=\"SPAWN\" spawn_type=\"Worm\" num=\"1\" flags=\"BOSS_WAVE\" pos_edge=\"9\" />\n"
           "</array>\n</root>\n";
}

// A score-mode level: wave blocks from wave 1 on, the last one open-ended.
std::string ScoreLevel(bool bunker, const char *entities, const char *drops)
{
    // The bunker is optional here, for the modes that play without one. Waves come in two blocks:
    // Early covers waves 1 to 3, and Late starts at wave 4 with no max_wave, so every wave number
    // has a block and the last never runs out. PowerupScore is always listed, and drops adds
    // further pick-ups.
    return std::string(kHead) + "<array id=\"environment\">\n" +
           (bunker ? "<node id=\"bunker\" x=\"700\" y=\"384\" type=\"bunker\" />\n" : "") +
           "</array>\n<array id=\"gameplay\">\n<node id=\"delay_between_waves\" value=\"8\" />\n"
           "<node id=\"reinforcement_wave_interval\" value=\"5\" />\n</array>\n"
           "<array id=\"starting_troopers\">\n<node type=\"MinigunTrooper\" />\n</array>\n"
           "<array id=\"entities\">\n" +
           entities +
           "</array>\n<array id=\"powerups\">\n<node id=\"PowerupScore\" num=\"1\" />\n" + drops +
           "</array>\n<array id=\"waves\">\n"
           "<node type=\"WAVE_START\" text=\"Early\" min_wave=\"1\" max_wave=\"3\" />\n"
           "<node type=\"SPAWN\" spawn_type=\"Hound\" num=\"4\" pos_edge=\"9\" />\n"
           "<node type=\"WAVE_START\" text=\"Late\" min_wave=\"4\" />\n"
           "<node type=\"SPAWN\" spawn_type=\"Leaper\" num=\"4\" pos_edge=\"9\" />\n"
           "</array>\n</root>\n";
}

// Three MedTents share one outline path, the count the DEFEND_THE_FLAG level must have. The
// outline file is listed in ignore.txt rather than written.
const char kTents[] =
    "<node type=\"MedTent\" x=\"500\" y=\"200\" obstacle=\"terrain/obstacles/medtent.xml\" />\n"
    "<node type=\"MedTent\" x=\"500\" y=\"400\" obstacle=\"terrain/obstacles/medtent.xml\" />\n"
    "<node type=\"MedTent\" x=\"500\" y=\"600\" obstacle=\"terrain/obstacles/medtent.xml\" />\n";

class ContentCheckMissions : public cctest::ContentCheckFixture {
public:
    ContentCheckMissions() : ContentCheckFixture("missions", "native/") {}
    void SetUp() override
    {
        ContentCheckFixture::SetUp();
        // Starts from an empty map, then fills in every file of the passing campaign.
        files_.clear();
        files_["entities.xml"] = std::string(kHead) + kEntities;
        // MOVING is the one tutorial, the one each Level's TUTORIAL node shows.
        files_["texts.xml"] = std::string(kHead) + "<array id=\"tutorial\">\n" +
                              "<node id=\"MOVING\" text=\"T\" flags=\"\" />\n</array>\n</root>\n";
        files_["missions.xml"] = Missions();
        files_["shop.xml"] = Shop();
        files_["ranks.xml"] = Ranks();
        files_["leaderboards/leaderboards.xml"] = Categories();
        // The three chapter level files hold squads of 2, 3 and 4.
        files_["missions/two.xml"] = Level(2);
        files_["missions/three.xml"] = Level(3);
        files_["missions/four.xml"] = Level(4);
        // Only roam.xml adds a spawn, two Mothers, which moves its DELAY to wave node 5.
        // MISSION2_3 is the only mission that plays it.
        files_["missions/roam.xml"] =
            Level(3, "<node type=\"SPAWN\" spawn_type=\"Mother\" num=\"2\" pos_edge=\"9\" />\n");
        // x-s.xml, with a bunker and no extra pick-ups, serves the SURVIVAL and INCOMING extras.
        files_["missions/x-s.xml"] = ScoreLevel(true, "", "");
        // The COLLECTOR level drops SuperWeapon and Health pick-ups; the case that removes Health
        // is reported.
        files_["missions/x-c.xml"] = ScoreLevel(
            true, "", "<node id=\"PowerupSuperWeapon\" num=\"1\" />\n<node id=\"PowerupHealth\" num=\"1\" />\n");
        // Neither this level nor x-o.xml has a bunker; this one holds the three tents instead.
        files_["missions/x-f.xml"] = ScoreLevel(false, kTents, "");
        files_["missions/x-o.xml"] = ScoreLevel(false, "", "");
        // A wall 20 units thick and 800 long.
        files_["terrain/obstacles/wall.xml"] =
            std::string(kHead) +
            "<array id=\"info\">\n<node id=\"hit_points\" value=\"100\" />\n</array>\n<array id=\"edges\">\n"
            "<node p0x=\"-10\" p0y=\"-400\" p1x=\"10\" p1y=\"-400\" />\n"
            "<node p0x=\"10\" p0y=\"-400\" p1x=\"10\" p1y=\"400\" />\n"
            "<node p0x=\"10\" p0y=\"400\" p1x=\"-10\" p1y=\"400\" />\n"
            "<node p0x=\"-10\" p0y=\"400\" p1x=\"-10\" p1y=\"-400\" />\n</array>\n</root>\n";
    }

    // Writes the files and runs the check: its exit status, its lines in out.
    int Run(std::vector<std::string> *out)
    {
        // Every entry of files_ is written on each call, including the edits a case has made.
        for (const auto &f : files_)
            Put(f.first, f.second);
        // pic.png, named by every catalogue node, and the MedTent outline are listed in the file
        // passed with --ignore. The stream closes at the end of the statement, before the check
        // runs.
        std::ofstream(dir_ + "/ignore.txt") << "pic.png  a picture the fixture never draws\n"
                                               "terrain/obstacles/medtent.xml  an outline the fixture never loads\n";
        // This Run hides the fixture's own, so the base version has to be named in full.
        return ContentCheckFixture::Run("--ignore ignore.txt native", out);
    }

    // Keyed by the path each file is written under. Fault lambdas edit entries by key, and
    // operator[] with a key that is not there adds an empty text instead of failing.
    std::map<std::string, std::string> files_;
};

using cctest::Joined;
using cctest::Swap;

TEST_F(ContentCheckMissions, ConsistentCampaignPasses)
{
    std::vector<std::string> out;
    EXPECT_EQ(Run(&out), 0) << Joined(out);
    ASSERT_EQ(out.size(), 1u) << Joined(out);
    // Fifteen files: entities, texts, catalogue, shop, ranks, leaderboards, eight level files and
    // the wall outline. ignore.txt is not counted.
    EXPECT_EQ(out[0], "content check: 0 problems in 15 files");
}

// A wall the enemies can walk round (here its lower end) leaves the way open.
TEST_F(ContentCheckMissions, AWallWithAGapPasses)
{
    // The outline spans x -10 to 10 and y -400 to 400 around its anchor, so at (300, 200) it
    // covers y -200 to 600. At (300, 384) in the fault case it covers y -16 to 784 and is reported
    // as walling off the bunker at y 384.
    Swap(&files_["missions/three.xml"], "<array id=\"gameplay\">",
         "<array id=\"obstacles\">\n<node obstacle=\"terrain/obstacles/wall.xml\" x=\"300\" y=\"200\" />\n"
         "</array>\n<array id=\"gameplay\">");
    std::vector<std::string> out;
    EXPECT_EQ(Run(&out), 0) << Joined(out);
}

TEST_F(ContentCheckMissions, EachFaultIsReportedWithItsMessage)
{
    using T = ContentCheckMissions;
    struct Case {
        const char *what;
        std::function<void(T *)> fault;
        const char *line;
    };
    // The exact text of the second WAVE_START. Its case captures the array by copy, because the
    // lambda has to capture a local array to use it.
    const char kWave2[] = "<node type=\"WAVE_START\" text=\"Two\" />\n";
    const std::vector<Case> cases = {
        // The catalogue.
        {"arrays out of order",
         [](T *t) {
             // The message counts arrays from 1. Renaming the first one breaks the CHAPTER1,
             // CHAPTER2, CHAPTER3, EXTRAS order.
             Swap(&t->files_["missions.xml"], "<array id=\"CHAPTER1\">", "<array id=\"CHAPTERX\">");
         },
         "content: missions.xml: array 1 is 'CHAPTERX' (the arrays are CHAPTER1, CHAPTER2, CHAPTER3, EXTRAS in order)"},
        {"mission ids out of order",
         [](T *t) { Swap(&t->files_["missions.xml"], "id=\"MISSION1_5\"", "id=\"MISSION1_50\""); },
         "content: missions.xml: mission 5 of 'CHAPTER1' is 'MISSION1_50' (MISSION1_5)"},
        {"a chapter mission in a score mode",
         [](T *t) {
             Swap(&t->files_["missions.xml"], "id=\"MISSION1_4\" mode=\"LEVEL\"",
                  "id=\"MISSION1_4\" mode=\"SURVIVAL\"");
         },
         "content: missions.xml: chapter mission 'MISSION1_4' has mode 'SURVIVAL' (only LEVEL missions write "
         "progress)"},
        {"an unlock token without a shop node",
         [](T *t) { Swap(&t->files_["shop.xml"], "<node id=\"SMALL_PRIZE\" />", ""); },
         "content: missions.xml: mission 'MISSION1_1' unlocks 'SMALL_PRIZE', which has no shop node"},
        {"a boss mission that unlocks nothing",
         [](T *t) {
             // The whole attribute run pins down MISSION2_10, since unlocks="BIG_PRIZE" also
             // appears on MISSION1_10, and MISSION3_10 differs from it only in its id and level.
             Swap(&t->files_["missions.xml"], "id=\"MISSION2_10\" mode=\"LEVEL\" level=\"missions/three.xml\" "
                                              "name=\"N\" desc=\"D\" pic=\"pic.png\" unlocks=\"BIG_PRIZE\"",
                  "id=\"MISSION2_10\" mode=\"LEVEL\" level=\"missions/three.xml\" name=\"N\" desc=\"D\" "
                  "pic=\"pic.png\" unlocks=\"\"");
         },
         "content: missions.xml: boss mission 'MISSION2_10' unlocks nothing (its first win would skip the chapter "
         "screen)"},
        {"an extra without a shop node",
         [](T *t) { Swap(&t->files_["shop.xml"], "<node id=\"X_OPEN\" />", ""); },
         "content: missions.xml: extra 'X_OPEN' has no shop node"},
        {"an extra without its ranks array",
         [](T *t) { Swap(&t->files_["ranks.xml"], "<array id=\"ranks_x_tents\">", "<array id=\"ranks_x_tent\">"); },
         "content: missions.xml: extra 'X_TENTS' has no array 'ranks_x_tents' in ranks.xml"},
        {"an extra without its leaderboard category",
         [](T *t) {
             // This case removes X_JUNGLE's category and renames its ranks array in the same step,
             // and only the category line is expected.
             Swap(&t->files_["leaderboards/leaderboards.xml"], "<node id=\"X_JUNGLE\" />", "");
             Swap(&t->files_["ranks.xml"], "<array id=\"ranks_x_jungle\">", "<array id=\"ranks_jungle\">");
         },
         "content: missions.xml: extra 'X_JUNGLE' has no leaderboard category"},
        // Level rules.
        {"a LEVEL file with one WAVE_START",
         [kWave2](T *t) { Swap(&t->files_["missions/two.xml"], kWave2, ""); },
         "content: missions/two.xml: has 1 WAVE_START nodes (a LEVEL mission has 2 to 8 waves)"},
        {"waypoint id 0", [](T *t) { Swap(&t->files_["missions/three.xml"], "<node id=\"2\"", "<node id=\"0\""); },
         "content: missions/three.xml: waypoint 2 has id 0 (1 to 16; id 0 ends the list)"},
        {"a waypoint route in a circle",
         [](T *t) { Swap(&t->files_["missions/three.xml"], "parent=\"0\"", "parent=\"1\""); },
         "content: missions/three.xml: the route from waypoint 1 runs in a circle"},
        {"a Mine as spawn_type",
         [](T *t) { Swap(&t->files_["missions/four.xml"], "spawn_type=\"Hound\"", "spawn_type=\"Egg\""); },
         "content: missions/four.xml: wave node 3 spawns 'Egg', a mine (a spawned mine has no blast; eggs come from "
         "\"EggLayer\")"},
        {"a friendly type as spawn_type",
         [](T *t) { Swap(&t->files_["missions/four.xml"], "spawn_type=\"Hound\"", "spawn_type=\"AlienPet\""); },
         "content: missions/four.xml: wave node 3 spawns 'AlienPet', which is no enemy"},
        {"a roaming enemy outside the five missions",
         [](T *t) { Swap(&t->files_["missions/four.xml"], "spawn_type=\"Hound\"", "spawn_type=\"Raider\""); },
         "content: missions/four.xml: holds 'Raider', which never comes to the base (only MISSION2_3, MISSION2_6, "
         "MISSION3_4, MISSION3_6 and MISSION3_10 may)"},
        {"a cocoon outside the five missions",
         [](T *t) {
             // x-o.xml serves X_OPEN, which is not one of the five missions the message lists.
             Swap(&t->files_["missions/x-o.xml"], "<array id=\"entities\">\n",
                  "<array id=\"entities\">\n<node type=\"Cocoon\" x=\"300\" y=\"300\" />\n");
         },
         "content: missions/x-o.xml: holds 'Cocoon', which never comes to the base (only MISSION2_3, MISSION2_6, "
         "MISSION3_4, MISSION3_6 and MISSION3_10 may)"},
        {"an unknown tutorial",
         [](T *t) { Swap(&t->files_["missions/two.xml"], "tutorial=\"MOVING\"", "tutorial=\"MOVE\""); },
         "content: missions/two.xml: wave node 2 shows unknown tutorial 'MOVE'"},
        {"too long a LEVEL script",
         [](T *t) { Swap(&t->files_["missions/two.xml"], "delay=\"5\"", "delay=\"400\""); },
         "content: missions/two.xml: spawns and waits for 413 game seconds (at most 360)"},
        {"a boss mission without a boss wave",
         [](T *t) { Swap(&t->files_["missions/four.xml"], " flags=\"BOSS_WAVE\"", ""); },
         "content: missions/four.xml: MISSION3_10 is a boss mission without a BOSS_WAVE node"},
        {"a LEVEL without a bunker",
         [](T *t) {
             // The node stays in place, but its id is no longer bunker.
             Swap(&t->files_["missions/two.xml"], "<node id=\"bunker\" x=\"780\"", "<node id=\"bunk\" x=\"780\"");
         },
         "content: missions/two.xml: has no bunker (mode LEVEL needs one)"},
        {"open ground with a bunker",
         [](T *t) {
             // The OPEN_AREA level gets a bunker node.
             Swap(&t->files_["missions/x-o.xml"], "<array id=\"environment\">\n",
                  "<array id=\"environment\">\n<node id=\"bunker\" x=\"700\" y=\"384\" />\n");
         },
         "content: missions/x-o.xml: has a bunker (mode OPEN_AREA plays without one)"},
        {"a bunker too far left", [](T *t) { Swap(&t->files_["missions/two.xml"], "x=\"780\"", "x=\"500\""); },
         "content: missions/two.xml: has its bunker at x 500 (600 to 900: the posts fan out to its left)"},
        {"two tents to defend",
         [](T *t) {
             // Turning the third tent into a Wreck leaves two MedTents with the outline.
             Swap(&t->files_["missions/x-f.xml"], "<node type=\"MedTent\" x=\"500\" y=\"600\"",
                  "<node type=\"Wreck\" x=\"500\" y=\"600\"");
         },
         "content: missions/x-f.xml: has 2 MedTents with the outline \"terrain/obstacles/medtent.xml\" (3 to defend)"},
        {"a trooper over the squad size",
         [](T *t) {
             // two.xml now lists 3 troopers against a max_troopers of 2.
             Swap(&t->files_["missions/two.xml"], "<array id=\"starting_troopers\">\n",
                  "<array id=\"starting_troopers\">\n<node type=\"ShotgunTrooper\" />\n");
         },
         "content: missions/two.xml: starts with 3 troopers (at most 5 and the squad size 2)"},
        {"a creature in the starting squad",
         [](T *t) {
             // The first starting trooper in three.xml becomes a creature; the message counts
             // troopers from 1.
             Swap(&t->files_["missions/three.xml"], "<node type=\"MinigunTrooper\" />", "<node type=\"Hound\" />");
         },
         "content: missions/three.xml: starting trooper 1 is 'Hound', which is no trooper type"},
        {"a chapter-three squad of three",
         [](T *t) {
             // Lowering max_troopers to 3 and dropping one trooper keeps the list within the
             // squad, so only the chapter-three size rule fires. value="4" appears in four.xml
             // only as max_troopers, and MISSION3_1 is the first mission that plays four.xml.
             Swap(&t->files_["missions/four.xml"], "value=\"4\"", "value=\"3\"");
             Swap(&t->files_["missions/four.xml"], "<node type=\"MinigunTrooper\" />\n", "");
         },
         "content: missions/four.xml: MISSION3_1 starts with 3 troopers of a squad of 3 (its squad is 4)"},
        {"the deprecated trooper count",
         [](T *t) {
             Swap(&t->files_["missions/x-s.xml"], "<array id=\"gameplay\">\n",
                  "<array id=\"gameplay\">\n<node id=\"num_troopers_at_start\" value=\"2\" />\n");
         },
         "content: missions/x-s.xml: sets \"num_troopers_at_start\" (list the squad in \"starting_troopers\")"},
        {"a class shown as new that the squad already has",
         [](T *t) {
             // Every Level starts with MinigunTroopers, so that class is in the squad from
             // MISSION1_1 on, while the shop node marks MINIGUN_TROOPER as a new class.
             Swap(&t->files_["missions.xml"], "unlocks=\"SMALL_PRIZE,BIG_PRIZE\"", "unlocks=\"MINIGUN_TROOPER,BIG_PRIZE\"");
             Swap(&t->files_["shop.xml"], "<node id=\"SMALL_PRIZE\" />",
                  "<node id=\"MINIGUN_TROOPER\" type=\"New trooper class\" />");
         },
         "content: missions.xml: mission 'MISSION1_1' unlocks 'MINIGUN_TROOPER' as a new trooper class, but "
         "'MinigunTrooper' has been in the squad since 'MISSION1_1'"},
        {"a win opening more than the page of new features shows",
         [](T *t) {
             // MISSION1_2 now unlocks three prizes, and the expected line adds X_DUNES (stars) as
             // a fourth, against the 3 the page shows.
             Swap(&t->files_["missions.xml"], "id=\"MISSION1_2\" mode=\"LEVEL\" level=\"missions/two.xml\" name=\"N\" "
                  "desc=\"D\" pic=\"pic.png\" unlocks=\"\"",
                  "id=\"MISSION1_2\" mode=\"LEVEL\" level=\"missions/two.xml\" name=\"N\" desc=\"D\" "
                  "pic=\"pic.png\" unlocks=\"A_PRIZE,B_PRIZE,C_PRIZE\"");
             Swap(&t->files_["shop.xml"], "<node id=\"BIG_PRIZE\" />",
                  "<node id=\"BIG_PRIZE\" />\n<node id=\"A_PRIZE\" />\n<node id=\"B_PRIZE\" />\n<node id=\"C_PRIZE\" />");
         },
         "content: missions.xml: the first win of 'MISSION1_2' can open 4 features at once (A_PRIZE, B_PRIZE, "
         "C_PRIZE, X_DUNES (stars)), but the page of new features shows 3: the rest would be granted and never told"},
        {"two extras within one win's stars beside a mission's two unlocks",
         [](T *t) {
             // Two unlocks plus X_DUNES, and X_SUPPLY with its threshold cut from 30 to 6, make
             // four again.
             Swap(&t->files_["missions.xml"], "id=\"MISSION1_2\" mode=\"LEVEL\" level=\"missions/two.xml\" name=\"N\" "
                  "desc=\"D\" pic=\"pic.png\" unlocks=\"\"",
                  "id=\"MISSION1_2\" mode=\"LEVEL\" level=\"missions/two.xml\" name=\"N\" desc=\"D\" "
                  "pic=\"pic.png\" unlocks=\"A_PRIZE,B_PRIZE\"");
             Swap(&t->files_["missions.xml"], "unlock_stars=\"30\"", "unlock_stars=\"6\"");
             Swap(&t->files_["shop.xml"], "<node id=\"BIG_PRIZE\" />",
                  "<node id=\"BIG_PRIZE\" />\n<node id=\"A_PRIZE\" />\n<node id=\"B_PRIZE\" />");
         },
         "content: missions.xml: the first win of 'MISSION1_2' can open 4 features at once (A_PRIZE, B_PRIZE, "
         "X_DUNES (stars), X_SUPPLY (stars)), but the page of new features shows 3: the rest would be granted and "
         "never told"},
        {"a tip waiting for an unknown creature",
         [](T *t) {
             // Hund names no type in entities.xml.
             Swap(&t->files_["missions/two.xml"], "tutorial=\"MOVING\"", "tutorial=\"MOVING\" when_on_field=\"Hund\"");
         },
         "content: missions/two.xml: wave node 2 waits for 'Hund', which is no enemy type"},
        {"a wave of no aliens",
         [](T *t) { Swap(&t->files_["missions/two.xml"], "num=\"10\"", "num=\"0\""); },
         "content: missions/two.xml: array 'waves' node 3 has \"num\" '0', out of range (a whole number 1 to 1000)"},
        {"a gameplay number out of range",
         [](T *t) {
             // 40 is above the 0 to 10 that the message gives for this value.
             Swap(&t->files_["missions/x-s.xml"], "<array id=\"gameplay\">\n",
                  "<array id=\"gameplay\">\n<node id=\"hitpoint_increase_per_wave\" value=\"40\" />\n");
         },
         "content: missions/x-s.xml: array 'gameplay' node 'hitpoint_increase_per_wave' has \"value\" '40', out of "
         "range (a number 0 to 10)"},
        {"a score mode without a pause between waves",
         [](T *t) { Swap(&t->files_["missions/x-s.xml"], "value=\"8\"", "value=\"0\""); },
         "content: missions/x-s.xml: has \"delay_between_waves\" 0 or less (a score mode needs a pause between waves)"},
        {"a gap in the score-mode waves",
         [](T *t) { Swap(&t->files_["missions/x-c.xml"], "min_wave=\"4\"", "min_wave=\"5\""); },
         "content: missions/x-c.xml: has no wave block for wave 4"},
        {"score waves that run out",
         [](T *t) { Swap(&t->files_["missions/x-o.xml"], "min_wave=\"4\" />", "min_wave=\"4\" max_wave=\"9\" />"); },
         "content: missions/x-o.xml: has no wave block without \"max_wave\" (the waves would run out)"},
        {"a collector level without health drops",
         [](T *t) { Swap(&t->files_["missions/x-c.xml"], "<node id=\"PowerupHealth\" num=\"1\" />\n", ""); },
         "content: missions/x-c.xml: mode COLLECTOR drops 'PowerupHealth' but the level lists no such pick-up"},
        {"an unknown emitter switched",
         [](T *t) {
             // The DELAY node is wave node 4 in two.xml.
             Swap(&t->files_["missions/two.xml"], "<node type=\"DELAY\" delay=\"5\" />",
                  "<node type=\"DELAY\" delay=\"5\" disable_emitter=\"smoke\" />");
         },
         "content: missions/two.xml: wave node 4 switches unknown emitter 'smoke'"},
        {"a missing decal",
         [](T *t) {
             Swap(&t->files_["missions/two.xml"], "<array id=\"gameplay\">",
                  "<array id=\"environment_decals\">\n<node bitmap=\"terrain/decals/none.png\" x=\"1\" y=\"1\" />\n"
                  "</array>\n<array id=\"gameplay\">");
         },
         "content: missions/two.xml: names 'terrain/decals/none.png', which is not in the program directory"},
        {"a wall between the left edge and the bunker",
         [](T *t) {
             // The same wall as in the passing test, now centred on the bunker's y of 384.
             Swap(&t->files_["missions/three.xml"], "<array id=\"gameplay\">",
                  "<array id=\"obstacles\">\n<node obstacle=\"terrain/obstacles/wall.xml\" x=\"300\" y=\"384\" />\n"
                  "</array>\n<array id=\"gameplay\">");
         },
         "content: missions/three.xml: obstacles wall the bunker off from the left edge"},
        {"an obstacle on a trooper post",
         [](T *t) {
             // The outline is placed at (660, 454), 120 to the left of and 70 below the bunker at
             // (780, 384).
             Swap(&t->files_["missions/two.xml"], "<array id=\"gameplay\">",
                  "<array id=\"obstacles\">\n<node obstacle=\"terrain/obstacles/medtent.xml\" x=\"660\" y=\"454\" />\n"
                  "</array>\n<array id=\"gameplay\">");
         },
         "content: missions/two.xml: obstacle 1 stands within 80 of trooper post 1"},
    };
    // The cases go to the same shared helper as in the battle file, with false as the third
    // argument where the battle file passes true.
    cctest::ExpectEachFault(this, cases, false);
}

}  // namespace
