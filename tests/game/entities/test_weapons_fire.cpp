// Firing through the world: the fan of projectiles with scripted draws, bullets and
// entity projectiles (hit points scaled by a smaller shooter), recoil and the shot
// counter, the fire sound's volume and pitch, and a weapon without projectile type.
// Also the reload's sound and clip effect in a world.
#include "tests/game/game_fixture.h"

#include "app/services/audioman.h"
#include "app/services/random.h"
#include "app/ui/partfx.h"
#include "app/ui/parts.h"
#include "game/entities/entity-ai.h"
#include "game/entities/entity-types.h"
#include "game/entities/entity.h"
#include "game/entities/stock.h"
#include "game/entities/weapons.h"
#include "game/gamestate.h"
#include "ovrecords.h"

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <fstream>

#include <string>
#include <vector>

namespace {

// One entry per call the game makes through the engine's play-sound hook, holding the arguments it
// was given.
struct PlayedSound {
    std::string name;
    float volume, pan, frequency;
};
// Emptied in SetUp and again before each table case, so a test only sees the sounds its own firing
// or reloading caused.
std::vector<PlayedSound> played;

// Installed as ov->OV_PlaySound in SetUp. It records a null sound, or one without a name, under
// the empty name, and it always reports a handle of 1.
long RecordPlaySound(ov_sound_t *s, float volume, float pan, float frequency)
{
    played.push_back({s && s->name ? s->name : "", volume, pan, frequency});
    return 1;
}

// Values handed out in a cycle by ScriptedRandom. With {5, 9}, the draws are 5, 9, 5, 9 and so on,
// so a short script still covers any number of draws.
std::vector<int> script;
size_t script_next = 0;
// An empty script yields 0 on every draw. The modulo wraps the cursor, so the script never runs
// out.
int ScriptedRandom()
{
    if (script.empty())
        return 0;
    return script[script_next++ % script.size()];
}
// Restarts the cycle at its first value and routes every draw through ScriptedRandom until
// AppSetRandomSource(nullptr) is called.
void ScriptDraws(std::vector<int> values)
{
    script = std::move(values);
    script_next = 0;
    AppSetRandomSource(ScriptedRandom);
}

// Shooter is in the PLAYERS group. Slug (10 damage) and Drone (40 hit points, 3 damage) inherit
// their group from whoever fires them.
const char kEntities[] =
    "<node id=\"Shooter\" flags=\"NORMAL MOVABLE\" friend_group=\"PLAYERS\" hit_points=\"100\" scale=\"1\" "
    "top_speed=\"100\" />\n"
    "<node id=\"Slug\" flags=\"PROJECTILE\" friend_group=\"INHERIT\" hit_points=\"1\" damage=\"10\" scale=\"1\" />\n"
    "<node id=\"Drone\" flags=\"NORMAL MOVABLE\" friend_group=\"INHERIT\" hit_points=\"40\" damage=\"3\" "
    "scale=\"1\" />\n";

// Fan fires five Slugs at 2x damage. FireTrail inherits all of that but fires one. Launcher fires
// Drones as entities. Dud names no projectile. Clip and SlowReload only exercise reloading.
const char kWeapons[] =
    "<node id=\"Fan\" projectile_entity=\"Slug\" projectiles_per_shot=\"5\" projectile_angle_spread=\"0.5\" "
    "projectile_range=\"200\" projectile_range_random=\"0.5\" projectile_speed=\"300\" "
    "projectile_speed_random=\"0.2\" projectile_damage_multiplier=\"2\" recoil=\"1.5\" snd_fire=\"sfx/fan\" "
    "fire_sound_pitch_min=\"0.8\" fire_sound_pitch_max=\"1.2\" fx_muzzle_flash=\"fxs/flash.lua\" "
    "fx_shell_eject=\"fxs/shell.lua\" shell_eject_x=\"4\" />\n"
    "<node id=\"FireTrail\" inherit=\"Fan\" projectiles_per_shot=\"1\" />\n"
    "<node id=\"Launcher\" projectile_entity=\"Drone\" projectile_class=\"ENTITY\" projectile_splash_damage=\"30\" "
    "projectile_splash_range=\"45\" projectile_angle_spread=\"0\" projectile_damage_multiplier=\"5\" />\n"
    "<node id=\"Dud\" recoil=\"2\" snd_fire=\"sfx/dud\" />\n"
    "<node id=\"Clip\" reload_time=\"2\" snd_reload=\"sfx/reload\" fx_clip_eject=\"fxs/clip.lua\" "
    "clip_eject_x=\"3\" />\n"
    "<node id=\"SlowReload\" clip_size=\"3\" reload_size=\"3\" reload_time=\"2\" "
    "snd_reload_end=\"sfx/reload-end\" />\n";

// A mono 16-bit WAV file of the given frames at 22050 Hz, written into the program folder.
void WriteWav(const std::string &name, int frames)
{
    // The header is the canonical 44-byte PCM layout followed by the samples.
    std::string bytes;
    auto put32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; i++)
            bytes += (char)((v >> (8 * i)) & 0xff);
    };
    auto put16 = [&bytes](uint16_t v) {
        bytes += (char)(v & 0xff);
        bytes += (char)(v >> 8);
    };
    // Each mono 16-bit frame takes 2 bytes. So 11025 frames make 22050 data bytes, which is 0.5 s
    // at 22050 Hz.
    const uint32_t data_size = (uint32_t)frames * 2;
    bytes += "RIFF";
    // The RIFF size counts everything after this field: 4 for "WAVE", 24 for the fmt chunk and 8
    // for the data header, which gives 36, plus the samples.
    put32(36 + data_size);
    bytes += "WAVEfmt ";
    put32(16);
    // Format tag 1 (PCM), followed by the channel count 1.
    put16(1);
    put16(1);
    put32(22050);
    // Byte rate is 22050 frames times 2 bytes. The block align of 2 and the 16 bits per sample
    // follow.
    put32(44100);
    put16(2);
    put16(16);
    bytes += "data";
    put32(data_size);
    for (int i = 0; i < frames; i++)
        put16((uint16_t)(i * 7));
    apptest::WriteFile(name, bytes);
}

class WeaponFireTest : public gametest::GameTest {
protected:
    // The effect scripts give 1, 2 and 3 particles, so particle counts can tell flash, shell and
    // clip apart. The tables are written before MakeWorld so its stock reads them. The sound log
    // is cleared after the world is built, and volume 1 makes the recorded volume equal the
    // weapon's own.
    void SetUp() override
    {
        GameTest::SetUp();
        StartGame();
        apptest::WriteFile("fxs/flash.lua", "FXParm ('num_parts', 1) FXParm ('bitmap', 'dot') "
                                          "FXParm ('age_to_die', 5, 5)");
        apptest::WriteFile("fxs/shell.lua", "FXParm ('num_parts', 2) FXParm ('bitmap', 'dot') "
                                          "FXParm ('age_to_die', 5, 5)");
        apptest::WriteFile("fxs/clip.lua", "FXParm ('num_parts', 3) FXParm ('bitmap', 'dot') "
                                          "FXParm ('age_to_die', 5, 5)");
        WriteEntities(kEntities);
        WriteWeapons(kWeapons);
        MakeWorld();
        played.clear();
        ov->OV_PlaySound = RecordPlaySound;
        aman.SetSoundVolume(1.0f);
        shooter = world->SpawnEntity(world->stock->GetEntityType("Shooter"), {300.0f, 200.0f});
        ASSERT_NE(shooter, nullptr);
    }
    void TearDown() override
    {
        // Clearing the scripted source here also covers a test whose ASSERT returned before it
        // cleared the source itself.
        AppSetRandomSource(nullptr);
        GameTest::TearDown();
    }
    // Entities in play carrying the flag, in pool order.
    std::vector<Entity *> InPlay(uint32_t flag)
    {
        std::vector<Entity *> out;
        for (int i = 0; i < world->stock->num_entities; i++) {
            Entity *e = &world->stock->entities[i];
            // A pool slot counts only with a type, alive, and sharing at least one bit with flag.
            // So 0xffffffff counts every live entity that has any flag.
            if (e->type && e->state == Entity::STATE_ALIVE && (e->flags & flag))
                out.push_back(e);
        }
        return out;
    }
    // The NORMAL entities in play but the shooter: its entity projectiles.
    std::vector<Entity *> Launched()
    {
        std::vector<Entity *> out;
        // The shooter is NORMAL too, so it has to be excluded by identity.
        for (Entity *e : InPlay(Entity::NORMAL))
            if (e != shooter)
                out.push_back(e);
        return out;
    }
    Entity *shooter = nullptr;
};

// Expected values for one fixed draw repeated for every random roll of a Fan shot.
struct FanCase {
    int draw;          // every draw gives this value
    float angle;       // of each projectile, aim 1.0
    float range;
    float speed;
    float pitch;
};

TEST_F(WeaponFireTest, FiveShotFanWithScriptedDraws)
{
    Weapon *fan = Weapon::GetWeapon("Fan");
    ASSERT_NE(fan, nullptr);
    ASSERT_NE(fan->projectile_entity, nullptr);
    // The expectations treat a draw d as d/32767 of the way through each span: angle 0.75..1.25,
    // range 150..250, speed 270..330, pitch 0.8..1.2. 16383 is 0.5 below half of 32767, so each
    // value sits 0.5/32767 of its span under the middle.
    const FanCase kCases[] = {
        {0, 0.75f, 150.0f, 270.0f, 0.8f},
        {32767, 1.25f, 250.0f, 330.0f, 1.2f},
        {16383, 1.0f - 0.5f * 0.5f / 32767.0f, 200.0f - 100.0f * 0.5f / 32767.0f,
         300.0f - 60.0f * 0.5f / 32767.0f, 1.0f - 0.4f * 0.5f / 32767.0f},
    };
    for (const FanCase &c : kCases) {
        SCOPED_TRACE(c.draw);
        // Each case starts from a reset world with a new shooter, so only that case's five slugs
        // are counted.
        world->Reset();
        shooter = world->SpawnEntity(world->stock->GetEntityType("Shooter"), {300.0f, 200.0f});
        ASSERT_NE(shooter, nullptr);
        played.clear();
        const int shots = game.shots_fired;
        ScriptDraws({c.draw});
        // The muzzle point differs from the shooter's position. The slugs must start at the point
        // passed, not at the shooter.
        fan->Fire(shooter, {310.0f, 205.0f}, 1.0f);
        // Cleared right after firing, so nothing later consumes scripted draws.
        AppSetRandomSource(nullptr);
        std::vector<Entity *> slugs = InPlay(Entity::PROJECTILE);
        ASSERT_EQ(slugs.size(), 5u);
        for (Entity *p : slugs) {
            EXPECT_EQ(p->owner, shooter);
            EXPECT_EQ(p->friend_group, Entity::PLAYERS);
            EXPECT_FLOAT_EQ(p->age, 1.0f);
            EXPECT_NEAR(p->angle, c.angle, 1e-5f);
            EXPECT_EQ(p->points_worth, 0);
            EXPECT_NEAR(p->range, c.range, 1e-3f);
            EXPECT_EQ(p->weapon, fan);
            EXPECT_NEAR(p->speed, c.speed, 1e-3f);
            EXPECT_NEAR(p->velocity.x, c.speed * cosf(p->angle), 1e-3f);
            EXPECT_NEAR(p->velocity.y, c.speed * sinf(p->angle), 1e-3f);
            // Slug's damage of 10 times Fan's multiplier of 2.
            EXPECT_FLOAT_EQ(p->damage, 20.0f);
            EXPECT_FLOAT_EQ(p->pos.x, 310.0f);
            EXPECT_FLOAT_EQ(p->pos.y, 205.0f);
        }
        // One trigger pull counts as one shot, however many projectiles it makes.
        EXPECT_EQ(game.shots_fired, shots + 1);
        EXPECT_FLOAT_EQ(shooter->recoil, 1.5f);
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0].name, "sfx/fan");
        EXPECT_FLOAT_EQ(played[0].volume, 1.0f);
        EXPECT_NEAR(played[0].frequency, c.pitch, 1e-5f);
    }
}

TEST_F(WeaponFireTest, FanSpreadsWithinHalfTheSpreadEitherWay)
{
    Weapon *fan = Weapon::GetWeapon("Fan");
    ASSERT_NE(fan, nullptr);
    // Distinct draws: each projectile takes its own direction inside aim +- 0.25.
    ScriptDraws({1000, 30000, 5000, 22000, 12000, 27000, 3000, 17000, 9000, 31000, 500, 25000, 14000});
    fan->Fire(shooter, shooter->pos, -2.0f);
    AppSetRandomSource(nullptr);
    std::vector<Entity *> slugs = InPlay(Entity::PROJECTILE);
    ASSERT_EQ(slugs.size(), 5u);
    std::vector<float> angles;
    for (Entity *p : slugs) {
        EXPECT_GE(p->angle, -2.25f);
        EXPECT_LE(p->angle, -1.75f);
        for (float a : angles)
            EXPECT_NE(a, p->angle);
        angles.push_back(p->angle);
    }
}

TEST_F(WeaponFireTest, FireTrailPlaysAtHalfVolumeAndGroupFollowsTheShooter)
{
    Weapon *trail = Weapon::GetWeapon("FireTrail");
    ASSERT_NE(trail, nullptr);
    // Slug inherits its group, so switching the shooter to ENEMIES first shows the group comes
    // from the shooter at fire time. The world's count for that group grows by the new slug.
    shooter->ChangeGroup(Entity::ENEMIES);
    const int enemies = world->group_counts[Entity::ENEMIES];
    trail->Fire(shooter, shooter->pos, 0.0f);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_FLOAT_EQ(played[0].volume, 0.5f);
    std::vector<Entity *> slugs = InPlay(Entity::PROJECTILE);
    ASSERT_EQ(slugs.size(), 1u);
    EXPECT_EQ(slugs[0]->friend_group, Entity::ENEMIES);
    EXPECT_EQ(world->group_counts[Entity::ENEMIES], enemies + 1);
}

struct ScaleCase {
    float shooter_scale;
    float hit_points;
};

TEST_F(WeaponFireTest, EntityProjectilesScaleWithASmallerShooter)
{
    Weapon *launcher = Weapon::GetWeapon("Launcher");
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->projectile_class, WEAPON_PROJECTILE_ENTITY);
    // The expected hit points are Drone's 40 times the shooter's scale, capped at 40: 0.5 gives
    // 20, 0.25 gives 10, and 1.5 stays at 40.
    const ScaleCase kCases[] = {{1.0f, 40.0f}, {0.5f, 20.0f}, {0.25f, 10.0f}, {1.5f, 40.0f}};
    for (const ScaleCase &c : kCases) {
        SCOPED_TRACE(c.shooter_scale);
        world->Reset();
        shooter = world->SpawnEntity(world->stock->GetEntityType("Shooter"), {300.0f, 200.0f});
        ASSERT_NE(shooter, nullptr);
        // Scale is changed after spawning but before firing, which is when the projectile reads
        // it.
        shooter->scale = c.shooter_scale;
        launcher->Fire(shooter, shooter->pos, 0.5f);
        std::vector<Entity *> drones = Launched();
        ASSERT_EQ(drones.size(), 1u);
        Entity *d = drones[0];
        EXPECT_FLOAT_EQ(d->hit_points, c.hit_points);
        EXPECT_FLOAT_EQ(d->max_hit_points, c.hit_points);
        EXPECT_FLOAT_EQ(d->splash_damage, 30.0f);
        EXPECT_FLOAT_EQ(d->splash_range, 45.0f);
        // Entity projectiles keep their own damage, weapon and speed.
        EXPECT_FLOAT_EQ(d->damage, 3.0f);
        EXPECT_EQ(d->weapon, nullptr);
        EXPECT_FLOAT_EQ(d->angle, 0.5f);
        EXPECT_EQ(d->owner, shooter);
    }
}

// The weapon table outlives the stock: a stock deleting its types makes the weapons
// that fire them forget them, and leaves the weapons of other types as they are.
TEST_F(WeaponFireTest, AStockFreeingItsTypesLeavesNoWeaponFiringThem)
{
    Weapon *launcher = Weapon::GetWeapon("Launcher");
    Weapon *fan = Weapon::GetWeapon("Fan");
    ASSERT_NE(launcher, nullptr);
    ASSERT_NE(fan, nullptr);
    EntityType *drone = world->stock->GetEntityType("Drone");
    ASSERT_EQ(launcher->projectile_entity, drone);
    EntityType *others[] = {world->stock->GetEntityType("Shooter"), world->stock->GetEntityType("Slug")};
    // The count of 1 passes only Shooter. Slug is left out, so Fan keeps it until the world itself
    // is freed.
    Weapon::ForgetEntityTypes(others, 1);
    EXPECT_EQ(launcher->projectile_entity, drone);
    EXPECT_EQ(fan->projectile_entity, others[1]);
    FreeWorld();
    EXPECT_EQ(launcher->projectile_entity, nullptr);
    EXPECT_EQ(fan->projectile_entity, nullptr);
}

// A world made again (as a test does, or a second battle set-up) frees the first stock's
// types: the weapon that shot them must fire the new stock's, never the freed ones.
TEST_F(WeaponFireTest, AWorldMadeAgainFiresItsOwnProjectileType)
{
    // This weapon pointer is fired against the first stock. MakeWorld below frees that stock and
    // empties the table.
    Weapon *first = Weapon::GetWeapon("Launcher");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->projectile_entity, world->stock->GetEntityType("Drone"));
    first->Fire(shooter, shooter->pos, 0.5f);
    ASSERT_EQ(Launched().size(), 1u);

    // Frees the old world with its shooter, so a new shooter is spawned in the new world.
    MakeWorld();
    shooter = world->SpawnEntity(world->stock->GetEntityType("Shooter"), {300.0f, 200.0f});
    ASSERT_NE(shooter, nullptr);
    // Looked up again after the table was emptied, so the weapon resolves Drone in the new stock.
    Weapon *launcher = Weapon::GetWeapon("Launcher");
    ASSERT_NE(launcher, nullptr);
    launcher->Fire(shooter, shooter->pos, 0.5f);
    std::vector<Entity *> drones = Launched();
    ASSERT_EQ(drones.size(), 1u);
    EXPECT_EQ(drones[0]->type, world->stock->GetEntityType("Drone"));
    EXPECT_FLOAT_EQ(drones[0]->hit_points, 40.0f);
    EXPECT_FLOAT_EQ(drones[0]->splash_damage, 30.0f);
}

TEST_F(WeaponFireTest, WeaponWithoutProjectileStillSoundsAndKicks)
{
    Weapon *dud = Weapon::GetWeapon("Dud");
    ASSERT_NE(dud, nullptr);
    const int shots = game.shots_fired;
    // Every live entity, counted before firing, so it can be compared after the two shots.
    const size_t before = InPlay(0xffffffffu).size();
    dud->Fire(shooter, shooter->pos, 0.0f);
    dud->Fire(shooter, shooter->pos, 0.0f);
    EXPECT_EQ(InPlay(0xffffffffu).size(), before);
    // Recoil adds up across shots: 2 + 2.
    EXPECT_FLOAT_EQ(shooter->recoil, 4.0f);
    EXPECT_EQ(game.shots_fired, shots + 2);
    EXPECT_EQ(played.size(), 2u);
}

TEST_F(WeaponFireTest, EffectsGoToTheTopLayer)
{
    Weapon *fan = Weapon::GetWeapon("Fan");
    ASSERT_NE(fan, nullptr);
    const int before = world->top_parts->GetLiveCount();
    fan->Fire(shooter, shooter->pos, 0.0f);
    // One muzzle particle and two shell particles.
    EXPECT_EQ(world->top_parts->GetLiveCount(), before + 3);
}

TEST_F(WeaponFireTest, ReloadPlaysItsSoundAndEjectsTheClip)
{
    Weapon *clip = Weapon::GetWeapon("Clip");
    ASSERT_NE(clip, nullptr);
    // Makes Clip the shooter's weapon before reloading it.
    clip->SetActive(shooter);
    const int before = world->top_parts->GetLiveCount();
    clip->Reload(shooter);
    // reload_time of 2. Clip names no pitch range, so its sound plays at frequency 1. Its eject
    // script adds 3 particles.
    EXPECT_FLOAT_EQ(shooter->reload_timer, 2.0f);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, "sfx/reload");
    EXPECT_FLOAT_EQ(played[0].volume, 1.0f);
    EXPECT_FLOAT_EQ(played[0].frequency, 1.0f);
    EXPECT_EQ(world->top_parts->GetLiveCount(), before + 3);
}

// The weapon update starts the reload-end sound when the reload time left crosses the
// sound's length as the engine reports it, so that the sound ends with the reload.
TEST_F(WeaponFireTest, ReloadEndSoundStartsItsLengthBeforeTheEnd)
{
    WriteWav("sfx/reload-end.wav", 11025);  // 0.5 s
    Weapon *slow = Weapon::GetWeapon("SlowReload");
    ASSERT_NE(slow, nullptr);
    ASSERT_NE(slow->snd_reload_end, nullptr);
    // The engine's extension for sound length, which the weapon update relies on, is checked
    // against the 0.5 s file first.
    ov_get_sound_length_fn length = reinterpret_cast<ov_get_sound_length_fn>(ov->ext[OV_EXT_GET_SOUND_LENGTH]);
    ASSERT_NE(length, nullptr);
    ASSERT_NEAR(length(slow->snd_reload_end), 0.5f, 1e-6f);

    slow->SetActive(shooter);
    shooter->ammo = 0.0f;  // the clip is spent: the next update reloads
    EntityAI *ai = shooter->type->ai;
    ASSERT_NE(ai, nullptr);
    played.clear();
    float started_at = -1.0f;
    // At most 30 frames of 0.125 s, which is 3.75 s and well past the 2 s reload. The loop also
    // stops once the timer goes negative or the clip refills.
    for (int frame = 0; frame < 30 && shooter->reload_timer >= 0.0f; frame++) {
        const float before = shooter->reload_timer;
        ai->UpdateEntityWeapon(shooter, 0.125f);
        if (!played.empty() && started_at < 0.0f) {
            // Steps of 0.125 are exact in binary, so the timer lands exactly on 0.5. Only the
            // frame that takes it from above 0.5 down to 0.5 may start the sound.
            started_at = shooter->reload_timer;
            EXPECT_GT(before, 0.5f);
        }
        if (shooter->ammo > 0.0f)
            break;
    }
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, "sfx/reload-end");
    // Started when half a second was left, and the clip refilled 0.5 s later.
    EXPECT_FLOAT_EQ(started_at, 0.5f);
    // The clip refills to its size of 3 when the timer reaches 0.
    EXPECT_FLOAT_EQ(shooter->ammo, 3.0f);
    EXPECT_FLOAT_EQ(shooter->reload_timer, 0.0f);
}

}  // namespace
