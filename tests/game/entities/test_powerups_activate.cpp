// The twelve power-up effects through the world, with a trooper picking the pick-up and
// with a touch (no picker: the kinds that act on a trooper go to the living trooper of
// the roster nearest the pick-up); pick-ups younger than a second apply nothing; the
// statistics, tutorial and pick effect of every collection.
#include "tests/game/game_fixture.h"

#include "app/services/audioman.h"
#include "app/services/dataman.h"
#include "app/services/profiles.h"
#include "app/ui/parts.h"
#include "app/ui/screen-manager.h"
#include "game/entities/entity-types.h"
#include "game/entities/entity.h"
#include "game/entities/powerups.h"
#include "game/entities/stock.h"
#include "game/entities/upgrades.h"
#include "game/entities/weapons.h"
#include "game/gamestate.h"
#include "ovrecords.h"

#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// Names of the sounds played through the recording hook, emptied in SetUp; the repair test checks
// the name "sfx/repair" and counts entries to see whether a sound played.
std::vector<std::string> played;

// Installed as ov->OV_PlaySound in SetUp: it records each sound's name, or an empty string when
// the sound or its name is null, and returns 1 without playing anything.
long RecordPlaySound(ov_sound_t *s, float, float, float)
{
    played.push_back(s && s->name ? s->name : "");
    return 1;
}

// Trooper's 50 hit points and top speed of 100 give the numbers the health, super trooper and
// super weapon tests expect; Pickup carries the POWERUP flag in the PLAYERS group, which the
// weighted choice counts on the field; Blast is what BazookaBoom fires.
const char kEntities[] =
    "<node id=\"Trooper\" flags=\"NORMAL MOVABLE\" friend_group=\"PLAYERS\" hit_points=\"50\" scale=\"1\" "
    "top_speed=\"100\" />\n"
    "<node id=\"Pickup\" flags=\"POWERUP\" friend_group=\"PLAYERS\" hit_points=\"1\" scale=\"1\" />\n"
    "<node id=\"AlienPet\" flags=\"NORMAL MOVABLE\" friend_group=\"PLAYERS\" hit_points=\"30\" scale=\"1\" />\n"
    "<node id=\"BaseBunker\" flags=\"NORMAL\" friend_group=\"PLAYERS\" hit_points=\"1000\" scale=\"1\" />\n"
    "<node id=\"Blast\" flags=\"PROJECTILE\" friend_group=\"INHERIT\" hit_points=\"1\" scale=\"1\" />\n";

// Clip size 4 becomes the rocket launcher's ammo, the plasma gun's 0.5 move multiplier turns the
// trooper's speed of 100 into 50, and a spread of 0 makes the boom's blast leave at angle 0.
const char kWeapons[] =
    "<node id=\"RocketLauncher\" clip_size=\"4\" />\n"
    "<node id=\"AlienPlasmGun\" clip_size=\"50\" wielding_ent_move_speed_mul=\"0.5\" />\n"
    "<node id=\"BazookaBoom\" projectile_entity=\"Blast\" projectile_angle_spread=\"0\" />\n";

// Twelve records, as SetUp asserts; only ROCKET_LAUNCHER has a pick effect (two particles) and
// only POWERUP_HEALTH an activation effect (three particles), so particle counts tell the two
// effects apart.
const char kPowerups[] =
    "<node id=\"ROCKET_LAUNCHER\" fx_picked=\"fxs/picked.lua\" />\n"
    "<node id=\"POWERUP_SUPER_WEAPON\" />\n"
    "<node id=\"POWERUP_SUPER_TROOPER\" />\n"
    "<node id=\"POWERUP_MONEY\" />\n"
    "<node id=\"POWERUP_SCORE\" />\n"
    "<node id=\"POWERUP_ALIEN_PETS\" />\n"
    "<node id=\"POWERUP_HEALTH\" fx_activate=\"fxs/heal.lua\" />\n"
    "<node id=\"POWERUP_REINFORCEMENTS\" />\n"
    "<node id=\"POWERUP_REPAIR_BUNKER\" />\n"
    "<node id=\"POWERUP_ENERGY_SHIELD\" />\n"
    "<node id=\"POWERUP_ARTILLERY\" />\n"
    "<node id=\"POWERUP_BOOM\" />\n";

class ActivateTest : public gametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        StartGame();
        // The effect scripts and the data files are written before MakeWorld, which loads them;
        // the assertion after it shows the power-up table came from kPowerups.
        apptest::WriteFile("fxs/picked.lua", "FXParm ('num_parts', 2) FXParm ('bitmap', 'dot') "
                                          "FXParm ('age_to_die', 5, 5)");
        apptest::WriteFile("fxs/heal.lua", "FXParm ('num_parts', 3) FXParm ('bitmap', 'dot') "
                                          "FXParm ('age_to_die', 5, 5)");
        WriteEntities(kEntities);
        WriteWeapons(kWeapons);
        WritePowerups(kPowerups);
        profile_.Reset("1.xml");
        // TearDown sets prof back to null before profile_ is destroyed with the fixture.
        prof = &profile_;
        MakeWorld();
        ASSERT_EQ(Powerup::num_powerups, 12);
        played.clear();
        ov->OV_PlaySound = RecordPlaySound;
        game.money_enabled = 1;
        game.parms.game_mode = GAME_MODE_SURVIVAL;
        upgrades = Upgrades();
        // A coin of 40: money adds 40 a pick-up, score adds 40 in SURVIVAL and three times that in
        // the timed modes (40 + 120 = 160, then 280).
        upgrades.coin_value = 40;
        trooper_type = world->stock->GetEntityType("Trooper");
        // The picker far from the pick-up, another trooper near it, a dying one nearer.
        picker = Trooper({100.0f, 100.0f});
        near = Trooper({420.0f, 300.0f});
        dying = Trooper({401.0f, 300.0f});
        world->KillEntity(dying, nullptr, true);
        pickup = world->SpawnEntity(world->stock->GetEntityType("Pickup"), {400.0f, 300.0f});
        ASSERT_NE(pickup, nullptr);
        // One second is the youngest age that applies an effect; YoungPickupAppliesNothing drops
        // it to 0.99.
        pickup->age = 1.0f;
    }
    void TearDown() override
    {
        prof = nullptr;
        upgrades = Upgrades();
        GameTest::TearDown();
    }
    // Spawns a trooper and appends it to game.troopers, the roster a touch chooses its trooper
    // from.
    Entity *Trooper(vec2_t at)
    {
        Entity *t = world->SpawnEntity(trooper_type, at);
        EXPECT_NE(t, nullptr);
        game.troopers.InsertLast(t);
        return t;
    }
    // The profile's count of collected pick-ups, 0 while the statistic is absent.
    int Picked()
    {
        const char *value = profile_.GetValue("stats", "power_ups_picked", "value");
        return value ? atoi(value) : 0;
    }
    // Every call reuses the fixture's one pick-up entity, pointing it at the record first; a
    // failed lookup returns only from this helper.
    void Activate(const char *id, Entity *by)
    {
        Powerup *p = Powerup::GetPowerup(id);
        ASSERT_NE(p, nullptr) << id;
        pickup->powerup = p;
        p->Activate(pickup, by);
    }
    // Living entities of the named type, found by scanning the whole stock pool, so dead records
    // in the pool are skipped.
    std::vector<Entity *> OfType(const char *name)
    {
        std::vector<Entity *> out;
        EntityType *type = world->stock->GetEntityType(name);
        for (int i = 0; i < world->stock->num_entities; i++)
            if (world->stock->entities[i].type == type && world->stock->entities[i].state == Entity::STATE_ALIVE)
                out.push_back(&world->stock->entities[i]);
        return out;
    }

    Profile profile_;
    EntityType *trooper_type = nullptr;
    Entity *picker = nullptr, *near = nullptr, *dying = nullptr, *pickup = nullptr;
};

TEST_F(ActivateTest, YoungPickupAppliesNothing)
{
    // Just under a second: neither the heal nor the money applies, and nothing is counted or
    // marked.
    pickup->age = 0.99f;
    picker->hit_points = 10.0f;
    Activate("POWERUP_HEALTH", picker);
    Activate("POWERUP_MONEY", nullptr);
    EXPECT_FLOAT_EQ(picker->hit_points, 10.0f);
    EXPECT_EQ(game.money, 0);
    EXPECT_EQ(Picked(), 0);
    EXPECT_FALSE(profile_.TagExists("tutorials_completed", "POWERUPS"));
}

TEST_F(ActivateTest, EveryCollectionCountsMarksTheTutorialAndPlaysThePickEffect)
{
    const int before = world->top_parts->GetLiveCount();
    Activate("ROCKET_LAUNCHER", picker);
    EXPECT_EQ(Picked(), 1);
    EXPECT_TRUE(profile_.TagExists("tutorials_completed", "POWERUPS"));
    // Two new particles: the two of fxs/picked.lua, the rocket launcher's pick effect.
    EXPECT_EQ(world->top_parts->GetLiveCount(), before + 2);
    Activate("POWERUP_SCORE", nullptr);
    EXPECT_EQ(Picked(), 2);
    // Score pick-ups of the timed modes are not counted.
    for (int mode : {GAME_MODE_COLLECTOR, GAME_MODE_INCOMING}) {
        game.parms.game_mode = mode;
        Activate("POWERUP_SCORE", nullptr);
        EXPECT_EQ(Picked(), 2);
        Activate("POWERUP_MONEY", nullptr);
        EXPECT_EQ(Picked(), 3);
        profile_.SetValue("stats", "power_ups_picked", "value", "2");
    }
}

// Kinds acting on a trooper: the picker, or for a touch the nearest living trooper.
TEST_F(ActivateTest, RocketLauncherArmsThePickerOrTheNearestTrooper)
{
    Weapon *rockets = Weapon::GetWeapon("RocketLauncher");
    ASSERT_NE(rockets, nullptr);
    Activate("ROCKET_LAUNCHER", picker);
    EXPECT_EQ(picker->weapon, rockets);
    // The ammo equals the RocketLauncher's clip size of 4.
    EXPECT_FLOAT_EQ(picker->ammo, 4.0f);
    EXPECT_NE(near->weapon, rockets);
    Activate("ROCKET_LAUNCHER", nullptr);
    EXPECT_EQ(near->weapon, rockets);
    EXPECT_NE(dying->weapon, rockets);
}

TEST_F(ActivateTest, SuperWeaponArmsThePlasmaGun)
{
    Weapon *plasma = Weapon::GetWeapon("AlienPlasmGun");
    Activate("POWERUP_SUPER_WEAPON", picker);
    EXPECT_TRUE(picker->powerup_active);
    EXPECT_STREQ(picker->powerup_id, "POWERUP_SUPER_WEAPON");
    EXPECT_EQ(picker->weapon, plasma);
    // The trooper's top speed of 100 times the plasma gun's multiplier of 0.5.
    EXPECT_FLOAT_EQ(picker->speed, 50.0f);
    // A super trooper keeps its speed.
    near->powerup_active = true;
    near->powerup_id = "POWERUP_SUPER_TROOPER";
    Activate("POWERUP_SUPER_WEAPON", nullptr);
    EXPECT_EQ(near->weapon, plasma);
    EXPECT_STREQ(near->powerup_id, "POWERUP_SUPER_WEAPON");
    // 160 is the super trooper's speed (see the next test), kept although the powerup_id now names
    // the super weapon.
    EXPECT_FLOAT_EQ(near->speed, 160.0f);
}

TEST_F(ActivateTest, SuperTrooperGrowsAndKeepsTheSuperWeaponId)
{
    Activate("POWERUP_SUPER_TROOPER", picker);
    EXPECT_TRUE(picker->powerup_active);
    EXPECT_STREQ(picker->powerup_id, "POWERUP_SUPER_TROOPER");
    // The super trooper grows to 1.5, runs at 160 and gets 100 hit points, twice the type's 50,
    // with a powerup_time of 0.01.
    EXPECT_FLOAT_EQ(picker->scale, 1.5f);
    EXPECT_FLOAT_EQ(picker->speed, 160.0f);
    EXPECT_FLOAT_EQ(picker->hit_points, 100.0f);
    EXPECT_FLOAT_EQ(picker->max_hit_points, 100.0f);
    EXPECT_FLOAT_EQ(picker->powerup_time, 0.01f);
    Activate("POWERUP_SUPER_WEAPON", nullptr);
    Activate("POWERUP_SUPER_TROOPER", nullptr);
    // The super trooper applied after the super weapon keeps the super weapon's id but still
    // changes scale, speed and hit points.
    EXPECT_STREQ(near->powerup_id, "POWERUP_SUPER_WEAPON");
    EXPECT_FLOAT_EQ(near->scale, 1.5f);
    EXPECT_FLOAT_EQ(near->speed, 160.0f);
    EXPECT_FLOAT_EQ(near->hit_points, 100.0f);
}

TEST_F(ActivateTest, HealthHealsWithOrWithoutItsEffect)
{
    picker->hit_points = 5.0f;
    int before = world->top_parts->GetLiveCount();
    Activate("POWERUP_HEALTH", picker);
    // Healed to 50, the Trooper type's full hit points.
    EXPECT_FLOAT_EQ(picker->hit_points, 50.0f);
    // Nothing picked (no fx_picked), three particles of the activation effect.
    EXPECT_EQ(world->top_parts->GetLiveCount(), before + 3);

    // Clearing the effect on the shared record holds for the rest of this test: the heal still
    // applies but no particle appears.
    Powerup::GetPowerup("POWERUP_HEALTH")->fx_activate = nullptr;
    near->hit_points = 7.0f;
    before = world->top_parts->GetLiveCount();
    Activate("POWERUP_HEALTH", nullptr);
    EXPECT_FLOAT_EQ(near->hit_points, 50.0f);
    EXPECT_EQ(world->top_parts->GetLiveCount(), before);
}

TEST_F(ActivateTest, BoomFiresAtThePicker)
{
    Activate("POWERUP_BOOM", picker);
    std::vector<Entity *> blasts = OfType("Blast");
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0]->owner, picker);
    // The blast starts at the picker's position, owned by the picker, at angle 0 from the zero
    // spread.
    EXPECT_FLOAT_EQ(blasts[0]->pos.x, picker->pos.x);
    EXPECT_FLOAT_EQ(blasts[0]->pos.y, picker->pos.y);
    EXPECT_FLOAT_EQ(blasts[0]->angle, 0.0f);
    Activate("POWERUP_BOOM", nullptr);
    blasts = OfType("Blast");
    ASSERT_EQ(blasts.size(), 2u);
    // The touch gives the second blast to the nearest living trooper, not to the picker.
    EXPECT_EQ(blasts[1]->owner, near);
}

TEST_F(ActivateTest, TroopersKindsWithoutLivingTrooperDoNothing)
{
    // With both living troopers killed and the third already dead, no trooper can receive an
    // effect; near's 3 hit points show no heal reached it.
    world->KillEntity(picker, nullptr, true);
    world->KillEntity(near, nullptr, true);
    near->hit_points = 3.0f;
    for (const char *id : {"ROCKET_LAUNCHER", "POWERUP_SUPER_WEAPON", "POWERUP_SUPER_TROOPER", "POWERUP_HEALTH",
                           "POWERUP_BOOM"}) {
        SCOPED_TRACE(id);
        Activate(id, nullptr);
        // A dead picker collects nothing either.
        Activate(id, picker);
    }
    // Ten collections, five kinds by two calls each: every one is counted although none applied.
    EXPECT_EQ(Picked(), 10);
    EXPECT_EQ(near->weapon, nullptr);
    EXPECT_FALSE(near->powerup_active);
    EXPECT_FLOAT_EQ(near->hit_points, 3.0f);
    EXPECT_TRUE(OfType("Blast").empty());
}

TEST_F(ActivateTest, MoneyAndScore)
{
    Activate("POWERUP_MONEY", picker);
    EXPECT_EQ(game.money, 40);
    Activate("POWERUP_MONEY", nullptr);
    EXPECT_EQ(game.money, 80);
    Activate("POWERUP_SCORE", nullptr);
    EXPECT_EQ(game.score, 40);
    game.parms.game_mode = GAME_MODE_INCOMING;
    Activate("POWERUP_SCORE", picker);
    // INCOMING triples the coin: 40 + 3 × 40 = 160; COLLECTOR adds another 120 for 280.
    EXPECT_EQ(game.score, 160);
    game.parms.game_mode = GAME_MODE_COLLECTOR;
    Activate("POWERUP_SCORE", nullptr);
    EXPECT_EQ(game.score, 280);
}

// A coin worth the data's largest or smallest int: the timed modes' triple is held, and
// so is the score it is added to.
TEST_F(ActivateTest, ScoreOfTheLargestCoinsIsHeld)
{
    const struct {
        int coin_value;
        int expected;
    } cases[] = {{INT_MAX, INT_MAX}, {INT_MAX / 3 + 1, INT_MAX}, {INT_MIN, INT_MIN}, {-700, -2100}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.coin_value);
        upgrades.coin_value = c.coin_value;
        game.score = 0;
        game.parms.game_mode = GAME_MODE_INCOMING;
        Activate("POWERUP_SCORE", picker);
        EXPECT_EQ(game.score, c.expected);
    }
}

TEST_F(ActivateTest, AlienPetsSpawnAtThePickupFacingWest)
{
    Activate("POWERUP_ALIEN_PETS", nullptr);
    std::vector<Entity *> pets = OfType("AlienPet");
    ASSERT_EQ(pets.size(), 1u);
    EXPECT_FLOAT_EQ(pets[0]->pos.x, 400.0f);
    EXPECT_FLOAT_EQ(pets[0]->pos.y, 300.0f);
    // Facing -π, west, in both body and aim.
    EXPECT_FLOAT_EQ(pets[0]->angle, (float)-M_PI);
    EXPECT_FLOAT_EQ(pets[0]->aim_angle, (float)-M_PI);
    Activate("POWERUP_ALIEN_PETS", picker);
    EXPECT_EQ(OfType("AlienPet").size(), 2u);
}

TEST_F(ActivateTest, ReinforcementsPushThePickScreen)
{
    // The screen must exist before the reinforcements effect can push it onto the stack.
    MakeScreen("PickReinforcement");
    Activate("POWERUP_REINFORCEMENTS", nullptr);
    EXPECT_TRUE(sman.IsScreenInStack("PickReinforcement"));
}

TEST_F(ActivateTest, ReinforcementsPickedByATrooperPushThePickScreen)
{
    MakeScreen("PickReinforcement");
    Activate("POWERUP_REINFORCEMENTS", picker);
    EXPECT_TRUE(sman.IsScreenInStack("PickReinforcement"));
}

TEST_F(ActivateTest, RepairBunkerPlaysAndQueuesATenth)
{
    Entity *bunker = world->SpawnEntity(world->stock->GetEntityType("BaseBunker"), {500.0f, 500.0f});
    ASSERT_NE(bunker, nullptr);
    game.base = bunker;
    Activate("POWERUP_REPAIR_BUNKER", nullptr);
    // A tenth of the bunker's 1000 hit points is queued for repair, and the repair sound plays
    // once.
    EXPECT_FLOAT_EQ(game.pending_bunker_repair, 100.0f);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], "sfx/repair");
    world->KillEntity(bunker, nullptr, true);
    // A dead bunker still plays the sound but queues nothing more; with no base at all the queue
    // also stays at 100.
    Activate("POWERUP_REPAIR_BUNKER", picker);
    EXPECT_FLOAT_EQ(game.pending_bunker_repair, 100.0f);
    EXPECT_EQ(played.size(), 2u);
    game.base = nullptr;
    Activate("POWERUP_REPAIR_BUNKER", picker);
    EXPECT_FLOAT_EQ(game.pending_bunker_repair, 100.0f);
}

TEST_F(ActivateTest, EnergyShieldAddsTheShopDuration)
{
    game.force_field_time = 2.0f;
    Activate("POWERUP_ENERGY_SHIELD", nullptr);
    // 2 seconds left plus 10; after shop.xml gives the forcefield 25.5 seconds and its database is
    // released so the new file is read, 12 + 25.5 = 37.5.
    EXPECT_FLOAT_EQ(game.force_field_time, 12.0f);
    apptest::WriteFile("shop.xml", gametest::XmlArray("Upgrades", "<node id=\"BUNKER_FORCEFIELD\" "
                                                                 "forcefield_duration=\"25.5\" price=\"100\" />"));
    dman().ReleaseDatabase("shop.xml");
    Activate("POWERUP_ENERGY_SHIELD", picker);
    EXPECT_FLOAT_EQ(game.force_field_time, 37.5f);
}

TEST_F(ActivateTest, ArtilleryArmsTheStrike)
{
    EXPECT_FALSE(game.artillery_aiming);
    Activate("POWERUP_ARTILLERY", nullptr);
    EXPECT_TRUE(game.artillery_aiming);
    game.artillery_aiming = 0;
    Activate("POWERUP_ARTILLERY", picker);
    EXPECT_TRUE(game.artillery_aiming);
    // Artillery only arms the strike; the picker receives no weapon.
    EXPECT_EQ(picker->weapon, nullptr);
}

// The weighted choice counts the PLAYERS group's pick-ups on the field.
TEST_F(ActivateTest, ChoiceCountsPickupsOnTheField)
{
    EntityType *pickup_type = world->stock->GetEntityType("Pickup");
    // With a limit of 2 and the fixture's pick-up counted, one more may drop; a second PLAYERS
    // pick-up reaches the limit.
    upgrades.max_powerups = 2;  // the fixture's pick-up is one
    EXPECT_NE(Powerup::GetRandomPowerup(), nullptr);
    Entity *second = world->SpawnEntity(pickup_type, {600.0f, 300.0f});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Powerup::GetRandomPowerup(), nullptr);
    // A pick-up of the other group is not counted.
    second->ChangeGroup(Entity::ENEMIES);
    EXPECT_NE(Powerup::GetRandomPowerup(), nullptr);
}

TEST_F(ActivateTest, ArtilleryOnTheFieldForbidsAnother)
{
    // The table is reloaded with artillery alone, so the choice either returns this one record or
    // nothing.
    WritePowerups("<node id=\"POWERUP_ARTILLERY\" />");
    ASSERT_TRUE(Powerup::LoadPowerups());
    ASSERT_EQ(Powerup::num_powerups, 1);
    Powerup *artillery = &Powerup::powerups[0];
    EXPECT_EQ(Powerup::GetRandomPowerup(), artillery);
    // A field pick-up holding artillery forbids drawing another until its powerup is cleared.
    pickup->powerup = artillery;
    EXPECT_EQ(Powerup::GetRandomPowerup(), nullptr);
    pickup->powerup = nullptr;
    EXPECT_EQ(Powerup::GetRandomPowerup(), artillery);
}

}  // namespace
