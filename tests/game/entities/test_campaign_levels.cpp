// The shipped level files of the second and third chapters on the shipped battle data
// (types, weapons, power-ups, shop and effects from the built program directory), driven
// frame by frame in the battle screen's order with the squad standing at its posts; in
// the missions with roaming enemies the squad's weapon ranges are multiplied by 10, as
// the test player multiplies them.
//
// `SetsUpAndStartsItsFirstWave`: every level sets up its base type, squad and waves and
// sends its first enemies within a few seconds, with no developer popup.
// `CampaignLevelWin` (one case per mission): the squad strengthened as the test player
// strengthens it, holding its posts, wins within six game minutes; the level drawn at
// its second wave.
// `DISABLED_PassiveSquadBalanceTable` (--gtest_also_run_disabled_tests): the plain squad
// plays every level; one line per mission with game seconds, outcome, stars, kills and
// the base's hit points left. CAMPAIGN_SEED, CAMPAIGN_HOLD, CAMPAIGN_TRACE=<mission id>
// (the field every five seconds) and CAMPAIGN_DEBUG (what is left at the end) help tuning.
#include "tests/game/battle_driver.h"
#include "tests/app/ui/widget_fixture.h"
#include "tests/support/headless_engine.h"

#include "app/services/dataman.h"
#include "app/services/random.h"
#include "app/ui/screen-manager.h"
#include "game/controls.h"
#include "game/entities/entity-types.h"
#include "game/entities/entity.h"
#include "game/entities/move-path.h"
#include "game/entities/powerups.h"
#include "game/entities/stock.h"
#include "game/entities/weapons.h"
#include "gfx/redraw.h"
#include "game/obstacles.h"
#include "game/scape.h"
#include "game/spawn-manager.h"

#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using gametest::popups;
using gametest::RecordPopupf;

const float kStep = 1.0f / 60.0f;
const float kMaxSeconds = 360.0f;

struct Mission {
    const char *file;      // under "missions/"
    const char *id;        // mission id
    const char *base;      // base entity type
    int squad;             // starting troopers
    bool roaming;          // enemies that never come to the base: ranges boosted
};

const Mission kMissions[] = {
    {"2_1", "MISSION2_1", "BaseBunker", 3, false},     {"2_2", "MISSION2_2", "BaseBunker", 3, false},
    {"2_3", "MISSION2_3", "BaseBunker", 3, true},      {"2_4", "MISSION2_4", "BaseBunker", 3, false},
    {"2_5", "MISSION2_5", "BaseBunker", 3, false},     {"2_6", "MISSION2_6", "BaseBunker", 3, true},
    {"2_7", "MISSION2_7", "BaseBunker", 3, false},     {"2_8", "MISSION2_8", "BaseLauncher", 3, false},
    {"2_9", "MISSION2_9", "BaseBunker", 3, false},     {"2_10", "MISSION2_10", "BaseBunker", 3, false},
    {"3_1", "MISSION3_1", "BaseBunker", 4, false},     {"3_2", "MISSION3_2", "BaseBunker", 4, false},
    {"3_3", "MISSION3_3", "BaseBunker", 4, false},     {"3_4", "MISSION3_4", "BaseBunker", 4, true},
    {"3_5", "MISSION3_5", "BaseBunker", 4, false},     {"3_6", "MISSION3_6", "BaseBunker", 4, true},
    {"3_7", "MISSION3_7", "BasePowerPlant", 4, false}, {"3_8", "MISSION3_8", "BaseBunker", 4, false},
    {"3_9", "MISSION3_9", "BaseBunker", 4, false},     {"3_10", "MISSION3_10", "BaseBunker", 4, true},
};

// The built program directory's parts the battle data and the levels name.
const char *const kShippedParts[] = {"entities.xml", "weapons.xml", "powerups.xml", "shop.xml", "texts.xml",
                                     "gameplay-global.xml", "fxs", "data-sfx-WAV_22050_MONO", "blood",
                                     "game-ui", "shop", "troopers", "chapter-1", "chapter-2", "chapter-3",
                                     "bunker", "projectiles", "powerups", "terrain"};

// The tutorials the levels show: marked as read, so that none halts the passive run.
const char *const kTutorials[] = {"MOVING", "FIRING", "POWERUPS", "BUNKER_TRASHED", "TROOPER_DEATH",
                                  "TROOPER_REVIVE", "UNDER_ATTACK", "TARGETING", "SHOPPING", "TACTICAL",
                                  "TACTICAL_2", "ENEMY_CRABFLY", "ENEMY_EGG", "ENEMY_HIVE", "ENEMY_BOSS",
                                  "ENEMY_JUGGER", "ENEMY_RAIDER", "ENEMY_STALKER", "PICK_UPGRADE"};

std::string ReadLevel(const char *file)
{
    std::ifstream in(std::string(ORVEX_SOURCE_DIR) + "/content/missions/" + file + ".xml");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Outcome {
    bool won = false;
    bool lost = false;
    float seconds = 0.0f;
    int stars = 0;
    int kills = 0;
    float base_hp = 0.0f;
    int troopers = 0;
    std::string left;  // the enemies still alive at the end
};

class CampaignLevels : public battletest::BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        popups.clear();
        StartGame(1024, 768);
        ov->OV_Popupf = RecordPopupf;  // the engine table is restored after the test
        ASSERT_NO_FATAL_FAILURE(
            gametest::CopyShippedParts(ORVEX_PROGRAM_DIR, kShippedParts, sizeof kShippedParts / sizeof *kShippedParts));
        ov->OV_AddSearchPath("res://data-sfx-WAV_22050_MONO", true);
        for (const char *name : {"ArmTroopers", "PickReinforcement", "LevelLost", "LevelWon", "GameOver",
                                 "AchievementUnlocked", "Shop", "PickUpgrade"})
            MakeScreen(name);
        battle = MakeScreen("Game");
        sman.PushScreen(battle, 0);
        Steps(1, 0.0f);
    }

    // A fresh world and profile, and the mission set up from its shipped level file.
    void StartMission(const Mission &m)
    {
        ForgetBattle();
        for (const char *db : {"entities.xml", "weapons.xml", "powerups.xml", "shop.xml"})
            dman().ReleaseDatabase(db);
        profile.Reset("1.xml");
        prof = &profile;
        for (const char *t : kTutorials)
            profile.AddTag("tutorials_completed", t);
        Powerup::last_powerup_timestamp = 0;
        sman.prev_time_ms = sman.time_ms = 0;
        AppSeedRandom(getenv("CAMPAIGN_SEED") ? (uint32_t)strtoul(getenv("CAMPAIGN_SEED"), nullptr, 10) : 20261210u);
        MakeWorld();
        controls.Init(CONTROLS_TOUCH_COMMANDS);
        controls.Reset();
        StartLevel(GAME_MODE_LEVEL, ReadLevel(m.file), m.id, m.id[7] == '2' ? "CHAPTER2" : "CHAPTER3");
    }

    void Frame()
    {
        sman.prev_time_ms = sman.time_ms;
        sman.time_ms += 1000 / 60 + (frame_++ % 3 == 0 ? 1 : 0);
        vec2_t base = game.base ? game.base->pos : vec2_t{512.0f, 384.0f};
        world->spawn_manager->SetSpawnParms(base, game.wave_number, 1);
        controls.Update(kStep);
        game.UpdateTutorial(kStep);
        world->Update(kStep);
        game.Update(kStep);
    }

    // The troopers' weapons' ranges multiplied by 10, once per weapon, as the test player
    // does in the missions with roaming enemies; undone by `UnboostRanges`.
    void BoostRanges()
    {
        for (int i = 0; i < game.troopers.Count(); i++) {
            Weapon *w = game.troopers[i]->weapon;
            if (w && boosted_.insert(w).second)
                w->projectile_range *= 10.0f;
        }
    }
    void UnboostRanges()
    {
        for (Weapon *w : boosted_)
            w->projectile_range /= 10.0f;
        boosted_.clear();
    }

    // Troopers knocked away from their posts by hits walk back, as a player holding the
    // line would send them: every two seconds, a living trooper more than 40 units from
    // where it stood once arrived gets a path back. The posts are taken 8 s in.
    void HoldPosts()
    {
        if (game.game_clock < 8000u || frame_ % 120 != 0)
            return;
        for (int i = 0; i < game.troopers.Count(); i++) {
            Entity *t = game.troopers[i];
            if ((int)posts_.size() <= i)
                posts_.push_back(t->pos);
            vec2_t post = posts_[i];
            float dx = t->pos.x - post.x, dy = t->pos.y - post.y;
            if (!t->IsAlive() || !t->path || dx * dx + dy * dy < 40.0f * 40.0f)
                continue;
            t->path->Reset();
            t->path->AddPoint(t->pos);
            t->path->AddPoint(post);
            t->path_pos = 0.0f;
        }
    }

    // The test player's strengthening, once the squad is placed: the base at 10 times
    // its type's hit points, every trooper at 3000.
    void BoostSquadAndBase()
    {
        if (game.base) {
            game.base->hit_points = game.base->max_hit_points = 10.0f * game.base->type->hit_points;
        }
        for (int i = 0; i < game.troopers.Count(); i++)
            if (game.troopers[i]->IsAlive())
                game.troopers[i]->hit_points = game.troopers[i]->max_hit_points = 3000.0f;
    }

    // Plays the mission to its end (at most six game minutes and a little): the ranges
    // boosted where enemies roam; with `boost_squad` the base and troopers as the test
    // player makes them; with `hold_posts` knocked-away troopers walk back.
    Outcome Play(const Mission &m, bool boost_squad, bool hold_posts)
    {
        StartMission(m);
        posts_.clear();
        Outcome out;
        bool boosted = false;
        for (float t = 0.0f; t < kMaxSeconds + 4.0f; t += kStep) {
            Frame();
            if (hold_posts)
                HoldPosts();
            if (!boosted && game.starting_troopers_placed && game.troopers.Count() > 0) {
                if (m.roaming)
                    BoostRanges();
                if (boost_squad)
                    BoostSquadAndBase();
                boosted = true;
            }
            if (game.won || game.lost)
                break;
            if (getenv("CAMPAIGN_TRACE") && strcmp(getenv("CAMPAIGN_TRACE"), m.id) == 0 && frame_ % 300 == 0) {
                std::string kinds;
                for (int i = 0; i < world->stock->num_entities; i++) {
                    const Entity &e = world->stock->entities[i];
                    if (e.type && e.IsAlive() && e.friend_group == Entity::ENEMIES)
                        kinds += std::string(" ") + e.type->name + "(" + std::to_string((int)e.pos.x) + "," +
                                 std::to_string((int)e.pos.y) + ")";
                }
                std::string troopers;
                for (int i = 0; i < game.troopers.Count(); i++)
                    if (game.troopers[i]->IsAlive())
                        troopers += " T(" + std::to_string((int)game.troopers[i]->pos.x) + "," +
                                    std::to_string((int)game.troopers[i]->pos.y) + "," +
                                    std::to_string((int)game.troopers[i]->hit_points) + ")";
                printf("trace %5.1f wave %d base %.0f%s |%s\n", game.game_clock / 1000.0f, game.wave_number,
                       game.base ? game.base->hit_points : 0.0f, troopers.c_str(), kinds.c_str());
            }
        }
        out.won = game.won;
        out.lost = game.lost;
        out.seconds = game.game_clock / 1000.0f;
        out.stars = game.GetCurrentStarRating();
        out.kills = game.regular_kills + game.boss_kills;
        out.base_hp = game.base ? game.base->hit_points : 0.0f;
        out.troopers = game.living_troopers;
        for (int i = 0; i < world->stock->num_entities; i++) {
            const Entity &e = world->stock->entities[i];
            if (e.type && e.IsAlive() && e.friend_group == Entity::ENEMIES)
            {
                out.left += std::string(" ") + e.type->name + "@" + std::to_string((int)e.pos.x) + "," +
                            std::to_string((int)e.pos.y);
                if (getenv("CAMPAIGN_DEBUG"))
                    printf("  %s left %s hp %.0f scale %.2f target %s at %.0f,%.0f wp %d goal %.0f,%.0f thr %.2f speed %.1f vel %.1f,%.1f chill %.2f att %.2f\n",
                           m.id, e.type->name, e.hit_points, e.scale, e.target && e.target->type ? e.target->type->name : "-",
                           e.target ? e.target->pos.x : 0.f, e.target ? e.target->pos.y : 0.f, e.waypoint,
                           e.goal.x, e.goal.y, e.throttle, e.speed, e.velocity.x, e.velocity.y, e.chill_time, e.attack_phase);
            }
        if (getenv("CAMPAIGN_DEBUG"))
            for (int i = 0; i < game.troopers.Count(); i++) {
                Entity *t = game.troopers[i];
                printf("  %s trooper %s %s at %.0f,%.0f hp %.0f weapon %s range %.0f target %p\n", m.id, t->type->name,
                       t->IsAlive() ? "alive" : "dead", t->pos.x, t->pos.y, t->hit_points,
                       t->weapon ? t->weapon->id : "-", t->weapon ? t->weapon->projectile_range : 0.f, (void *)t->target);
            }
        }
        UnboostRanges();
        return out;
    }

    std::set<Weapon *> boosted_;
    std::vector<vec2_t> posts_;
    int frame_ = 0;
};

TEST_F(CampaignLevels, SetsUpAndStartsItsFirstWave)
{
    for (const Mission &m : kMissions) {
        StartMission(m);
        ASSERT_NE(game.base, nullptr) << m.file;
        EXPECT_STREQ(m.base, game.base->type->name) << m.file;
        EXPECT_GE(game.num_waves, 2) << m.file;
        EXPECT_LE(game.num_waves, 8) << m.file;
        for (int i = 0; i < 12 * 60 && game.wave_number < 1; i++)
            Frame();
        EXPECT_EQ(1, game.wave_number) << m.file;
        EXPECT_EQ(m.squad, game.living_troopers) << m.file;
        for (int i = 0; i < 6 * 60; i++)
            Frame();
        EXPECT_TRUE(world->spawn_manager->AreEnemiesLeft()) << m.file;
        EXPECT_FALSE(game.lost) << m.file;
    }
    for (const std::string &p : popups)
        ADD_FAILURE() << "developer popup: " << p;
}

// The test player's run: every level won within six game minutes by the squad standing
// at its posts (and walking back to them when knocked away: waves come from every side),
// strengthened as the test player strengthens it. One case per mission,
// so that each runs in a fresh process.
class CampaignLevelWin : public CampaignLevels, public ::testing::WithParamInterface<Mission> {};

TEST_P(CampaignLevelWin, BoostedSquadAtItsPostsWinsWithinSixMinutes)
{
    const Mission &m = GetParam();
    Outcome o = Play(m, true, true);
    printf("boosted %-12s %s after %6.1f s, %d stars, %3d kills\n", m.id, o.won ? "won " : (o.lost ? "LOST" : "OPEN"),
           o.seconds, o.stars, o.kills);
    EXPECT_TRUE(o.won) << m.id << ", enemies left:" << o.left;
    EXPECT_LE(o.seconds, kMaxSeconds) << m.id;
}

std::string MissionName(const ::testing::TestParamInfo<Mission> &info)
{
    std::string name = std::string("M") + info.param.file;
    for (char &c : name)
        if (c == '_')
            c = 'x';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Chapters2And3, CampaignLevelWin, ::testing::ValuesIn(kMissions), MissionName);

// Each level drawn at its second wave, the picture kept to be looked at: the ground is
// composed (background, pad, decals and obstacles give many colours) and the base and
// enemies stand on it.
TEST_P(CampaignLevelWin, SecondWaveIsDrawnOnItsGround)
{
    const Mission &m = GetParam();
    StartMission(m);
    for (int i = 0; i < 200 * 60 && game.wave_number < 2 && !game.lost; i++) {
        Frame();
        if (m.roaming && boosted_.empty() && game.troopers.Count() > 0)
            BoostRanges();  // roamers die only to boosted ranges
    }
    ASSERT_EQ(game.wave_number, 2) << m.id;
    for (int i = 0; i < 4 * 60; i++)
        Frame();
    DrawBattleFrame();
    widgettest::Frame f = widgettest::ReadFrame();
    for (size_t i = 3; i < f.px.size(); i += 4)
        f.px[i] = 255;  // the screen as shown
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < f.px.size(); i += 4 * 7)
        colours.insert((uint32_t)f.px[i] << 16 | (uint32_t)f.px[i + 1] << 8 | f.px[i + 2]);
    EXPECT_GT(colours.size(), 200u) << m.id;
    EXPECT_TRUE(widgettest::SavePng(f, enginetest::ShotPath("campaign", std::string(m.file) + "-wave2.png")));
    UnboostRanges();
}

// The battle at its second wave, frame after frame (troopers, enemies, shots and smoke
// moving over the composed ground): most frames are drawn only where they changed, and
// each comes out as the frame drawn whole.
TEST_F(CampaignLevels, BattleFramesDrawnWhereTheyChangedLookWhole)
{
    const Mission &m = kMissions[0];
    StartMission(m);
    for (int i = 0; i < 200 * 60 && game.wave_number < 2 && !game.lost; i++)
        Frame();
    ASSERT_EQ(game.wave_number, 2) << m.id;
    DrawBattleFrame();
    OV_RedrawSetVerify(true);
    OV_RedrawResetStats();
    const int frames = 120;
    for (int i = 0; i < frames; i++) {
        Frame();
        DrawBattleFrame();
    }
    OV_RedrawSetVerify(false);
    ov_redraw_stats_t st = OV_RedrawStats();
    EXPECT_GT(st.frames_partial, frames / 2) << st.last_whole;
    EXPECT_EQ(st.frames_verified, st.frames_partial);
    EXPECT_EQ(st.pixels_differing, 0);
}

// The balance table of the unstrengthened squad (run with --gtest_also_run_disabled_tests;
// CAMPAIGN_SEED picks the seed, CAMPAIGN_HOLD=1 sends knocked-away troopers back to their
// posts): one line per mission, the outcome as it falls.
TEST_F(CampaignLevels, DISABLED_PassiveSquadBalanceTable)
{
    bool hold = getenv("CAMPAIGN_HOLD") != nullptr;
    int won = 0;
    for (const Mission &m : kMissions) {
        Outcome o = Play(m, false, hold);
        printf("balance %-12s %s after %6.1f s, %d stars, %3d kills, base %5.0f hp, %d troopers\n", m.id,
               o.won ? "won " : (o.lost ? "LOST" : "OPEN"), o.seconds, o.stars, o.kills, o.base_hp, o.troopers);
        fflush(stdout);
        won += o.won ? 1 : 0;
    }
    EXPECT_GT(won, 0);
}

}  // namespace
namespace {

// The shipped brood mother, alone on the marsh, lays eggs with her weapon as she roams
// (one every five seconds), and each egg carries its burst.
TEST_F(CampaignLevels, ShippedBroodmotherLaysEggs)
{
    StartMission(kMissions[2]);
    EntityType *egg = world->stock->GetEntityType("Egg");
    Entity *mother = world->SpawnEntity(world->stock->GetEntityType("Broodmother"), vec2_t{300, 300});
    ASSERT_TRUE(mother && egg);
    ASSERT_NE(mother->weapon, nullptr);
    int most = 0;
    for (int i = 0; i < 60 * 11; i++) {
        Frame();
        most = std::max(most, world->GetNumberOfEntitiesOfType(egg));
    }
    EXPECT_GE(most, 2);
    Entity *list[4];
    ASSERT_GE(world->QueryEntitiesOfType(egg, Entity::NORMAL, list, 4), 1);
    EXPECT_GT(list[0]->splash_damage, 0.0f);
}

}  // namespace
