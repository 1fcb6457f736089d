/*
 * Drives the screen tour. SetUp starts the game on the test's display with the shipped data tables
 * and a profile partway through the first chapter. TourStops lists each screen to visit: what is
 * pushed under it, the messages it is sent, the '|'-separated names of the components it must
 * show, and an optional preparation. Show clears the stack, waits for leaving screens, prepares,
 * pushes the screen under and then the screen, and settles both. RefusedLevelNotices writes
 * damaged forms of one level file to gather the notice the game gives for each kind of fault, and
 * restores the shipped file afterwards.
 */
#include "tests/game/screens/screen_tour_fixture.h"

#include "app/services/data-at-stake.h"
#include "app/services/dataman.h"
#include "app/services/profiles.h"
#include "app/ui/screen-manager.h"
#include "app/ui/transition.h"
#include "game/entities/entity-types.h"
#include "game/entities/entity.h"
#include "game/gamestate.h"
#include "game/game-script.h"
#include "game/screens/battle-screen.h"
#include "game/screens/flags.h"
#include "game/screens/game-over.h"
#include "game/screens/leaderboards-screen.h"
#include "game/screens/level-won.h"
#include "game/screens/loader-transition.h"
#include "game/screens/loading.h"
#include "game/screens/pick-reinforcement.h"
#include "game/screens/pick-upgrade.h"
#include "game/screens/shop.h"
#include "online/achievementman.h"
#include "online/leaderboards-manager.h"
#include "online/news-manager.h"

#include "tests/support/read_all.h"
#include "tests/support/scratch_files.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <map>

#ifndef ORVEX_CONTENT_DIR
#error "ORVEX_CONTENT_DIR: the build's program directory"
#endif

namespace screentest {

namespace {

// The data files the game fixture writes empty, put back from the shipped directory.
const char *const kShippedData[] = {"entities.xml", "weapons.xml", "powerups.xml", "spawn-groups.xml",
                                    "spawn-events.xml", "gameplay-global.xml", "missions.xml"};

// The component names the three result screens share, joined by '|'; the GameOver, LevelLost and
// LevelWon stops append their own names after a further '|'.
const char kCards[] =
    "trooper_0_damage|trooper_1_damage|trooper_2_damage|trooper_3_damage|trooper_4_damage|trooper_0_kills|"
    "trooper_0_shots|trooper_0_image|trooper_0_image_weapon|trooper_4_image_weapon|timespent_value|"
    "alienskilled_value|Wave";

// The squad the result screens show: three troopers of the first chapter after a fight.
void GiveSquad()
{
    // These are static because game.troopers keeps pointers to them after the call returns. Each
    // call resets the three entries in place and refills the list.
    static EntityType minigun("MinigunTrooper"), shotgun("ShotgunTrooper");
    static Entity squad[3];
    const struct {
        EntityType *type;
        int damage, kills, shots;
    } troopers[3] = {{&minigun, 4210, 38, 912}, {&shotgun, 2875, 21, 140}, {&minigun, 3990, 35, 870}};
    // The list is cleared first, so calling this on every result stop still leaves exactly three
    // troopers.
    game.troopers.Clear();
    for (int i = 0; i < 3; i++) {
        squad[i] = Entity();
        squad[i].type = troopers[i].type;
        squad[i].damage_dealt = (float)troopers[i].damage;
        squad[i].kills = troopers[i].kills;
        squad[i].shots_fired = troopers[i].shots;
        game.troopers.InsertLast(&squad[i]);
    }
}

}  // namespace

// Empty pieces are dropped, so "a||b" and "|a|" both give {"a","b"} and an empty list gives
// nothing. With "a|b": "a" is taken with at 0 and end 1; "b" is taken with at 2 and end 3 (no
// separator found); then at becomes 4, beyond the size, and the loop stops.
std::vector<std::string> Split(const std::string &list, char sep)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= list.size()) {
        size_t end = list.find(sep, at);
        if (end == std::string::npos)
            end = list.size();
        if (end > at)
            out.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

namespace {

// The player's leaderboards file with the category's scores, one under a stored name
// longer than a name is kept (as a file written elsewhere may hold), read afresh.
void ScoresWithALongName(const char *category)
{
    // The manager is reset before the file is written and initialised only after Save, so it
    // starts with the new file in place.
    leaderboards_man.Reset();
    DMDatabase db;
    DMArray *scores = db.AddArray(category);
    const struct {
        const char *player, *points;
    } kScores[] = {{"Tourist", "4200"}, {"Lieutenant of the Eastern Dune Patrol Squad", "3900"}};
    for (const auto &score : kScores) {
        DMNode *node = scores->AddNode(nullptr);
        node->SetValue("player", score.player);
        node->SetValue("points", score.points);
        node->SetValue("duration", "60000");
    }
    EXPECT_TRUE(db.Save("user://leaderboards-db.xml"));
    leaderboards_man.Initialize();
}

}  // namespace

const std::vector<Stop> &TourStops()
{
    // The tour is built once, on first use. The std::string copy of kCards lets the result stops
    // join names with +.
    static const std::string cards(kCards);
    // Each stop is given in this order: the screen; the screen pushed under it (empty for none);
    // the messages sent to it before it is pushed; the component names as a '|' list; and a
    // preparation run before the screen is looked up.
    static const std::vector<Stop> tour = {
        {"MainMenu", "", {}, "Banner|Play|Extras|Instructions|Continue|Quit|Embers", nullptr},
        {"PopupLoadGame", "MainMenu", {}, "Yes|No", nullptr},
        {"PlayMenu", "MainMenu", {},
         "Back|Achievements|Play|Leaderboards|CHAPTER1|CHAPTER2|CHAPTER3|EXTRAS|Missions|Row_0|Row_9|ExtrasIntel|"
         "MissionName|MissionDesc|MissionStars|MissionBest|StarTotal",
         nullptr},
        // The extras tab once the first extra field is open.
        {"PlayMenu", "MainMenu", {}, "EXTRAS|ExtrasIntel|Leaderboards|Row_0_Best|MissionBest",
         [] {
             prof->AddTag("features", "DUNE_SURVIVAL");
             prof->SetValue("current_game", "active_chapter", "value", "EXTRAS");
             prof->SetValue("current_game", "active_mission", "value", "DUNE_SURVIVAL");
         }},
        {"Extras", "MainMenu", {}, "Options|Profiles|Leaderboards|Credits|Zedivevor|Back|Developer", nullptr},
        {"Tutorial", "MainMenu", {}, "Back|Next|Prev", nullptr},
        {"Options", "MainMenu", {}, "Back|SoundVolume|MusicVolume|Windowed|ResetTutorials", nullptr},
        {"Zedivevor", "MainMenu", {}, "Back|Next|Prev|Portrait|CreatureName|CreatureDesc", nullptr},
        {"Credits", "", {{"setNextScreen", "PlayMenu"}}, "fader|Lines", nullptr},
        {"Profiles", "MainMenu", {}, "Delete|New|Ok|ProfileList", nullptr},
        {"NewProfile", "MainMenu", {}, "Cancel|Ok|Name", nullptr},
        {"DeleteProfile", "MainMenu", {}, "No|Yes", nullptr},
        {"PopupOk", "MainMenu", {{"text", "That name is taken."}}, "Ok|Text", nullptr},
        // The notice of a mission whose level file is not there.
        {"PopupOk", "PlayMenu",
         {{"text", "This mission cannot be played: missions/1_10.xml cannot be read: it is not there."}},
         "Ok|Text", nullptr},
        {"Chapter_1_Begin", "", {}, "tap_to_continue", nullptr},
        {"Chapter_1_Completed", "", {}, "tap_to_continue", nullptr},
        {"Chapter_2_Completed", "", {}, "tap_to_continue", nullptr},
        {"Chapter_3_Completed", "", {}, "tap_to_continue|Exit", nullptr},
        {"Achievements", "", {}, "Back|achipatch|Achi_xenocide|AchiName|AchiDesc", nullptr},
        {"AchievementUnlocked", "", {{"unlock_item", "pyromaniac"}}, "Continue|Icon|Name|Desc", nullptr},
        {"ExitConfirmation", "MainMenu", {}, "Yes|No", nullptr},
        {"PauseMenu", "", {}, "Resume|Restart|MainMenu|Options|Help", nullptr},
        {"LevelLeave", "PauseMenu", {}, "No|Quit", nullptr},
        {"LevelRestart", "PauseMenu", {}, "Restart|Cancel", nullptr},
        {"Shop", "", {}, "Buy|Name|Desc|Cost|OK|Cheat|Money|TrooperCount|TF|ItemsStart|ClipUL|ClipBR|Bunker|BunkerHP|"
                         "BunkerHPEnd|BunkerRepair|Health",
         [] { game.money = 2400; }},
        // Bought in the shop, the reinforcement is chosen over it.
        {"PickReinforcement", "Shop", {}, "Minigun|Shotgun|Bazooka|Pyro|Sniper|Level", [] { game.money = 2400; }},
        {"ArmTroopers", "", {{"0", "MinigunTrooper"}, {"1", "ShotgunTrooper"}, {"2", "MinigunTrooper"}},
         "Trooper_0|Trooper_4|Upgrade_0|Upgrade_4|choices_0|choices_4|Select", nullptr},
        {"ChooseUpgrade", "", {{"trooper_type", "MinigunTrooper"}},
         "Upgrade_0|Upgrade_5|Upgrade_0_selector|Upgrade_5_selector|Lock_1|Lock_5|Name|Subtitle|Desc|Select", nullptr},
        {"PickUpgrade", "",
         {{"a", "REARM_MinigunTrooper_MinigunAmmo"}, {"b", "REARM_ShotgunTrooper_ShotgunPower"},
          {"c", "REPAIR_BUNKER"}},
         "A|B|C|SelectorA|SelectorB|SelectorC|Name|Subtitle|Desc|Minigun_Upgrades|Bazooka_Upgrades|Shotgun_Upgrades|"
         "Pyro_Upgrades|Sniper_Upgrades|Select",
         nullptr},
        {"GameOver", "",
         {{"MissionId", "DUNE_SURVIVAL"}, {"ChapterId", "EXTRAS"}, {"Level", "missions/x-dune-survival.xml"},
          {"Score", "18450"}},
         (cards + "|Result|Score|Page1|Page2|InfoBox|ScoreBox|RankBox|troopers|ButtonGroup|ButtonGroup2|HiScoreAward|"
                  "facebook|custom_gfx_3|custom_gfx_4|Left|Right|TF|Retry|Menu|Leaderboards"),
         [] {
             // The score is both sent as a message and set in the game, which gives the screen one
             // value whichever of the two it reads.
             game.score = 18450;
             GiveSquad();
         }},
        {"LevelLost", "", {}, cards + "|Retry|Quit", GiveSquad},
        {"LevelWon", "", {{"RATING", "3"}}, cards + "|Continue|Star_1|Star_5",
         [] {
             // As with the score, the rating of 3 is given both as the RATING message and in the
             // game state.
             game.star_rating = 3;
             GiveSquad();
         }},
        {"FeatureUnlocked", "", {{"UNLOCK_FEAT_0", "SHOTGUN_TROOPER"}, {"UNLOCK_FEAT_1", "POWERUP_MONEY"}},
         "FeatureIcon_0|FeatureIcon_2|feature_0_selector|feature_2_selector|FeatureCount|FeatureName|FeatureDesc|"
         "FeatureFor|Pick text|Continue",
         nullptr},
        {"Leaderboards", "MainMenu", {},
         "CategoryTitle|NextCategory|PrevCategory|GameCenter|Download|Submit50|Scores|Scissor|TF|Back",
         [] { leaderboards_man.SubmitScore("CAMPAIGN", 23800, 600000); }},
        // A mission's list from the player's file, one stored name too long to show
        // among the others (the list shows its placeholder in its place).
        {"Leaderboards", "MainMenu", {{"SetCategory", "DUNE_SURVIVAL"}},
         "CategoryTitle|NextCategory|PrevCategory|GameCenter|Download|Submit50|Scores|Scissor|TF|Back",
         [] { ScoresWithALongName("DUNE_SURVIVAL"); }},
    };
    return tour;
}

std::vector<std::string> RefusedLevelNotices()
{
    // The campaign's level file of the longest name.
    const std::string missions = testsupport::ReadAll("app/native/missions.xml");
    // The level file whose name is longest is used, so that each notice, which names the file, is
    // at its widest.
    std::string level;
    for (size_t at = missions.find(" level=\""); at != std::string::npos; at = missions.find(" level=\"", at + 1)) {
        // The 8 skips past the text ` level="`, and the name runs up to the next quote.
        const size_t from = at + 8;
        const std::string name = missions.substr(from, missions.find('"', from) - from);
        if (name.size() > level.size())
            level = name;
    }
    EXPECT_FALSE(level.empty()) << "the campaign names no level file";
    // With no level file named, there is nothing to damage and no notice is gathered.
    if (level.empty())
        return {};
    const std::string path = "app/native/" + level;
    const std::string shipped = testsupport::ReadAll(path);
    EXPECT_FALSE(shipped.empty()) << path;

    // The damaged forms are: an empty file; a well-formed document with nothing in it; and the
    // shipped file cut off just before and just after each markup character, quote, space, tab or
    // line break.
    std::vector<std::string> forms = {"", "<?xml version=\"1.0\"?>\n<root/>\n"};
    for (size_t at = 0; at < shipped.size(); at++) {
        if (!strchr("<>=\" \n\t", shipped[at]))
            continue;
        forms.push_back(shipped.substr(0, at));
        forms.push_back(shipped.substr(0, at + 1));
    }
    // Each kind of reason, its digits left out, with its longest words.
    std::map<std::string, std::string> longest;
    auto keep = [&longest](const std::string &why) {
        std::string kind;
        for (char c : why)
            if (c < '0' || c > '9')
                kind += c;
        std::string &kept = longest[kind];
        if (why.size() > kept.size())
            kept = why;
    };
    for (const std::string &form : forms) {
        // Each form is written over the level file and the cached database is released, so
        // NeededDataDamage reads the file as it now stands.
        std::ofstream(path, std::ios::trunc | std::ios::binary) << form;
        dman().ReleaseDatabase(level.c_str());
        keep(NeededDataDamage(level.c_str()));
    }
    // The last form is the file missing altogether.
    remove(path.c_str());
    dman().ReleaseDatabase(level.c_str());
    keep(NeededDataDamage(level.c_str()));
    // The shipped text is written back, and reading it must give an empty reason.
    std::ofstream(path, std::ios::trunc | std::ios::binary) << shipped;
    dman().ReleaseDatabase(level.c_str());
    EXPECT_EQ(NeededDataDamage(level.c_str()), "") << "the shipped level file put back";
    // The database is released once more, so the next reader loads the restored file instead of
    // the copy read during the check.
    dman().ReleaseDatabase(level.c_str());

    std::vector<std::string> notices;
    // A form the game read without fault leaves an empty text under its kind, and such a kind
    // makes no notice.
    for (const auto &kind : longest)
        if (!kind.second.empty())
            notices.push_back(UnplayableMissionNotice({level, kind.second}));

    // The level read whole but holding no battle: its waves taken out, and each list
    // that names an entity type naming one the game does not have.
    std::vector<std::string> no_battle;
    // The waves are cut from their opening tag through the first "</array>" after it; the 8 is the
    // length of that closing tag.
    const size_t waves = shipped.find("<array id=\"waves\"");
    if (waves != std::string::npos)
        no_battle.push_back(shipped.substr(0, waves) + shipped.substr(shipped.find("</array>", waves) + 8));
    // Each list's first type attribute is pointed at a name no entity type has, once for the
    // starting troopers and once for the waves.
    const std::pair<const char *, const char *> namings[] = {{"starting_troopers", " type=\""},
                                                             {"waves", " spawn_type=\""}};
    for (const auto &naming : namings) {
        const char *key = naming.second;
        const size_t list = shipped.find("<array id=\"" + std::string(naming.first) + "\"");
        // If the list is not found, its key is not searched for; either one missing skips that
        // naming.
        const size_t at = list == std::string::npos ? list : shipped.find(key, list);
        if (at == std::string::npos)
            continue;
        const size_t from = at + strlen(key);
        no_battle.push_back(shipped.substr(0, from) + "NoSuchTypeOfAnyLongName" + shipped.substr(shipped.find('"', from)));
    }
    // Three such forms are expected: no waves, an unknown trooper type and an unknown spawn type.
    EXPECT_EQ(no_battle.size(), 3u) << level;
    for (const std::string &form : no_battle) {
        std::ofstream(path, std::ios::trunc | std::ios::binary) << form;
        dman().ReleaseDatabase(level.c_str());
        // Each of these forms must read whole and yet be reported as holding no battle; only a
        // non-empty fault adds a notice.
        const MissionFault fault = MissionFilesDamage(level.c_str());
        EXPECT_TRUE(fault.holds_no_battle) << fault.why;
        if (!fault.empty())
            notices.push_back(UnplayableMissionNotice(fault));
    }
    // The shipped file goes back again and must show no fault, leaving the level as later tests
    // expect.
    std::ofstream(path, std::ios::trunc | std::ios::binary) << shipped;
    dman().ReleaseDatabase(level.c_str());
    EXPECT_TRUE(MissionFilesDamage(level.c_str()).empty()) << "the shipped level file put back";
    dman().ReleaseDatabase(level.c_str());
    return notices;
}

void PreloadBattleScreens()
{
    // The battle's screens and script functions are registered before any of the screens below is
    // loaded.
    RegisterBattleScreens();
    RegisterBattleScriptFunctions();
    ASSERT_TRUE(sman.PreloadScreen(&GetShopScreen()));
    for (Screen *s : {(Screen *)&screen_loader_transition, (Screen *)&screen_game, (Screen *)&screen_transition}) {
        // The preloaded flag is cleared first, so PreLoadScreen does not take the screen as
        // already loaded.
        s->preloaded.store(false);
        ASSERT_TRUE(Screen::PreLoadScreen(s)) << s->name;
    }
}

void RegisterTourScreens()
{
    // Each getter is called only for what it does when called; none of their results is kept.
    GetShopScreen();
    GetPickReinforcementScreen();
    GetArmTroopersScreen();
    GetChooseUpgradeScreen();
    GetPickUpgradeScreen();
    GetGameOverScreen();
    GetLevelLostScreen();
    GetLevelWonScreen();
    GetFeatureUnlockedScreen();
    GetLeaderboardsScreen();
    GetNewsScreen();
    ASSERT_TRUE(sman.PreloadScreen(&screen_transition));
}

void ScreenTourTest::SetUp()
{
    GameTest::SetUp();
    // Battles entered on the tour draw from a fixed seed: what the squad meets is the
    // same on every run, so a test never waits on a battle that chance made longer.
    ScreenLoaderTransition::FixSeed(kTourSeed);
    // The seed is fixed before anything is loaded, and the content is copied before the game
    // starts, so the game reads the copied program directory.
    ASSERT_NO_FATAL_FAILURE(CopyProgramDir(ORVEX_CONTENT_DIR));
    // The program lays its screens out for the reference size of prog.xml on any display.
    StartGame(device_width_, device_height_, 1024, 768);
    // A fatal failure inside StartGame ends the set-up here, before any data is touched.
    if (HasFatalFailure())
        return;
    for (const char *file : kShippedData) {
        // A table the program directory does not ship stays the fixture's.
        if (testsupport::CopyTree(std::string(ORVEX_CONTENT_DIR) + "/" + file, std::string("app/native/") + file).empty())
            dman().ReleaseDatabase(file);
    }
    Profile *p = StartMenuServices("Tourist");
    ASSERT_NE(p, nullptr);
    // The profile started must also be the global prof, which ThreeMissionsWon and the stops'
    // preparations write to.
    ASSERT_EQ(prof, p);
    ThreeMissionsWon();
    achievement_man.Initialize();
    // The draw hook is set last; TearDown clears it first, before the services it draws are
    // stopped.
    apptest::draw = DrawStackOnBlack;
}

void ScreenTourTest::TearDown()
{
    apptest::draw = nullptr;
    ScreenLoaderTransition::UnfixSeed();
    if (achievement_man.IsInitialized())
        achievement_man.Shutdown();
    StopMenuServices();
    // The shipped tables are released again, so a later test does not find this test's tables in
    // the cache.
    for (const char *file : kShippedData)
        dman().ReleaseDatabase(file);
    GameTest::TearDown();
}

void ScreenTourTest::ThreeMissionsWon()
{
    // This leaves the first chapter partway played: missions one to four are open, the first three
    // are rated 4 and played once, and the fourth is active. Three features and one achievement
    // are held as well.
    prof->AddTag("chapters", "CHAPTER1");
    for (const char *m : {"MISSION1_1", "MISSION1_2", "MISSION1_3", "MISSION1_4"})
        prof->AddTag("missions", m);
    for (const char *m : {"MISSION1_1", "MISSION1_2", "MISSION1_3"}) {
        prof->SetValue("missions", m, "rating", "4");
        prof->SetValue("missions", m, "times_played", "1");
    }
    for (const char *f : {"POWERUP_MONEY", "MINIGUN_TROOPER", "SHOTGUN_TROOPER"})
        prof->AddTag("features", f);
    prof->SetValue("current_game", "active_chapter", "value", "CHAPTER1");
    prof->SetValue("current_game", "active_mission", "value", "MISSION1_4");
    prof->AddTag("ACHIEVEMENTS", "xenocide");
}

Screen *ScreenTourTest::Find(const char *name)
{
    // A screen found without a ui is preloaded here. A failed lookup or load is a non-fatal
    // expectation, and the screen, possibly still without a ui, is returned for the caller to
    // test.
    Screen *s = Screen::GetScreen(name);
    EXPECT_NE(s, nullptr) << name;
    if (s && !s->ui) {
        EXPECT_TRUE(sman.PreloadScreen(s)) << name;
    }
    return s;
}

void ScreenTourTest::Settle(int frames)
{
    // Each frame advances the flags and the screen manager by 0.05 s and then draws, so 40 frames
    // take two seconds of fades.
    for (int i = 0; i < frames; i++) {
        flagmaster.Update(0.05f);
        sman.Update(0.05f);
        DrawFrame();
    }
}

void ScreenTourTest::SettleQuickly(int updates)
{
    // These are the same updates as Settle's, but with a single draw at the end, for stops where
    // only the final frame is measured.
    for (int i = 0; i < updates; i++) {
        flagmaster.Update(0.05f);
        sman.Update(0.05f);
    }
    DrawFrame();
}

Screen *ScreenTourTest::Show(const Stop &stop, bool quickly)
{
    sman.PopAllScreens();
    // The screens leave with a fade: a screen still leaving cannot be pushed again
    // (the popups over "MainMenu" then showed over nothing).
    for (int i = 0; i < 100 && sman.stack.Count() > 0; i++) {
        if (quickly)
            sman.Update(0.05f);
        else
            Settle(1);
    }
    EXPECT_EQ(sman.stack.Count(), 0) << "screens still leaving";
    // The preparation runs before Find, so a screen loaded by Find is loaded with the prepared
    // state in place.
    if (stop.prepare)
        stop.prepare();
    Screen *s = Find(stop.screen);
    if (!s || !s->ui) {
        ADD_FAILURE() << stop.screen << " has no layout";
        return nullptr;
    }
    // The messages are sent before the screen is pushed, so it enters with them already handled.
    for (const auto &m : stop.messages)
        sman.SendScreenMessage(nullptr, s, m.first, m.second);
    // An empty under name means the screen is shown alone.
    if (*stop.under) {
        Screen *under = Find(stop.under);
        if (!under)
            return nullptr;
        sman.PushScreen(under, 0);
        if (quickly)
            SettleQuickly(25);
        else
            Settle();
        // The screen under must have finished entering: it must be in the stack and not leaving.
        EXPECT_TRUE(under->in_stack && !under->leaving) << stop.under << " is not under " << stop.screen;
    }
    sman.PushScreen(s, 0);
    if (quickly)
        SettleQuickly(40);
    else
        Settle();
    Screen *top = sman.PeekScreen(0);
    // If another screen ended up on top, for example one pushed while this screen entered, the
    // stop fails instead of measuring the wrong screen.
    if (top != s) {
        ADD_FAILURE() << "on top: " << (top && top->name ? top->name : "nothing") << ", not " << stop.screen;
        return nullptr;
    }
    return s;
}

}  // namespace screentest
