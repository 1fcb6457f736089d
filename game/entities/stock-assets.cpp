// The stock's set-up: the pool's records, the shared battle assets, the behaviours'
// registration table, and keeping the battle's bitmaps cached.
#include "game/entities/stock.h"

#include "game/entities/ai-enemies.h"
#include "game/entities/ai-pickup.h"
#include "game/entities/ai-projectiles.h"
#include "game/entities/ai-structures.h"
#include "game/entities/ai-trooper.h"
#include "game/entities/entity-ai.h"
#include "game/entities/entity-types.h"
#include "game/entities/powerups.h"
#include "game/entities/weapons.h"
#include "game/trooper-classes.h"

#include "app/services/dataman.h"
#include "app/services/featureman.h"
#include "app/ui/partfx.h"
#include "orvex.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

// One behaviour of the registration table: its name and how it is made.
template <class Behaviour>
static EntityAI *MakeBehaviour(const char *name)
{
    // The object is new and owned by the caller; RegisterBehaviours either hands it to the
    // registry or deletes it.
    return new Behaviour(name);
}

// The name is both the lookup key and the argument passed to the behaviour's constructor.
struct BehaviourEntry {
    const char *name;
    EntityAI *(*make)(const char *name);
};

// Every behaviour an entity type may name, in registration order, each made as its own
// class ("Default" is the base behaviour).
static const BehaviourEntry kBehaviours[] = {
    {"Default", MakeBehaviour<EntityAI>},
    {"Player", MakeBehaviour<EntityAIPlayer>},
    {"Trooper", MakeBehaviour<EntityAITrooper>},
    {"BaseBunker", MakeBehaviour<EntityAIBaseBunker>},
    {"Seeker", MakeBehaviour<EntityAISeeker>},
    {"SeekerLeaper", MakeBehaviour<EntityAISeekerLeaper>},
    {"SeekerFlyer", MakeBehaviour<EntityAISeekerFlyer>},
    {"Splitter", MakeBehaviour<EntityAISplitter>},
    {"QuadSplitter", MakeBehaviour<EntityAIQuadSplitter>},
    {"Spawner", MakeBehaviour<EntityAISpawner>},
    {"BossSplitter", MakeBehaviour<EntityAIBossSplitter>},
    {"Mine", MakeBehaviour<EntityAIMine>},
    {"WaypointAttacker", MakeBehaviour<EntityAIWaypointAttacker>},
    {"HangAround", MakeBehaviour<EntityAIHangAround>},
    {"HiveMind", MakeBehaviour<EntityAIHiveMind>},
    {"Kamikaze", MakeBehaviour<EntityAIKamikaze>},
    {"Bullet", MakeBehaviour<EntityAIBullet>},
    {"Rocket", MakeBehaviour<EntityAIRocket>},
    {"RocketNapalm", MakeBehaviour<EntityAIRocketNapalm>},
    {"Flame", MakeBehaviour<EntityAIFlame>},
    {"Ice", MakeBehaviour<EntityAIIce>},
    {"Gas", MakeBehaviour<EntityAIGas>},
    {"Powerup", MakeBehaviour<EntityAIPowerup>},
};

// Path i becomes bm_shop_icons[i]. The array size is NUM_SHOP_ICONS (30), so a 31st path fails to
// compile, while fewer leave trailing null entries.
static const char *const kShopIcons[Stock::NUM_SHOP_ICONS] = {
    "shop/minigunstandard.png", "shop/minigunpower.png",    "shop/minigunammo.png",
    "shop/minigundu.png",       "shop/minigunsawedoff.png", "shop/firebullets.png",
    "shop/shotgunstandard.png", "shop/shotgunsawedoff.png", "shop/shotgunpower.png",
    "shop/shotgunassault.png",  "shop/shotgunfire.png",     "shop/shotgunslug.png",
    "shop/bazookastandard.png", "shop/bazookarocket.png",   "shop/bazookamulti.png",
    "shop/bazookastream.png",   "shop/bazookanapalm.png",   "shop/bazookagrenades.png",
    "shop/pyrostandard.png",    "shop/pyropower.png",       "shop/pyrofreeze.png",
    "shop/pyrofiretrail.png",   "shop/pyrotoxygen.png",     "shop/pyroboom.png",
    "shop/sniperstandard.png",  "shop/sniperammo.png",      "shop/sniperrailgun.png",
    "shop/sniperrapid.png",     "shop/sniperexplosive.png", "shop/sniperalien.png",
};

// Init stores each entry into blood_decals, which holds at most MAX_BLOOD_DECALS (16).
static const char *const kBloodDecals[] = {
    "blood/blood-01.tga",
    "blood/blood-02.tga",
    "blood/blood-03.png",
    "blood/blood-06.tga",
};

// The order in which a battle caches the trooper classes, as indexes into the class
// table: minigun, bazooka, shotgun, pyro, sniper. Every class exactly once (checked
// below), so a class added to the table must be placed here too.
static constexpr int kClassCacheOrder[kTrooperClassCount] = {0, 2, 1, 3, 4};

// For each class index k, this counts how often k occurs in the order. Any count other than one
// fails: {0, 2, 1, 3, 3} has no 4, so it gives false and the static_assert below stops the build.
static constexpr bool EveryClassOnce(const int (&order)[kTrooperClassCount])
{
    for (int k = 0; k < kTrooperClassCount; k++) {
        int seen = 0;
        for (int i : order)
            seen += i == k ? 1 : 0;
        if (seen != 1)
            return false;
    }
    return true;
}
static_assert(EveryClassOnce(kClassCacheOrder), "every trooper class is cached exactly once");

// ClearRegistries precedes RegisterBehaviours, so a second Init does not register the 23
// behaviours again on top of the first set. The behaviours must exist before the ProjectileLead
// lookup, whose creation finds its behaviour through this stock.
void Stock::Init(int num)
{
    InitPool(num);
    ClearRegistries();
    LoadSharedAssets();
    Powerup::LoadPowerups();
    RegisterBehaviours();
    // The first request creates the type; the next two find it in the registry, so all three slots
    // hold the same type.
    for (int i = 0; i < NUM_LEAD_PROJECTILES; i++)
        lead_projectiles[i] = GetEntityType("ProjectileLead");
    // The count restarts at zero so that a repeated Init refills the decals instead of appending
    // to them.
    num_blood_decals = 0;
    for (const char *name : kBloodDecals)
        blood_decals[num_blood_decals++] = ov->OV_GetBitmap(name);
    ResetEntities();
}

void Stock::ReleaseSharedAssets()
{
    // The slot is taken by reference so it is nulled in every case. The release is skipped when
    // the icon or the engine pointer ov is null.
    for (ov_bitmap_t *&icon : bm_shop_icons) {
        if (icon && ov)
            ov->OV_ReleaseBitmap(icon);
        icon = nullptr;
    }
}

void Stock::LoadSharedAssets()
{
    // A stock set up again takes its icons once.
    ReleaseSharedAssets();
    bm_tactic_indicator = ov->OV_GetBitmap("game-ui/tactic-indicator.png");
    bm_incoming_enemies = ov->OV_GetBitmap("game-ui/incoming-enemies.png");
    bm_path_arrow = ov->OV_GetBitmap("game-ui/path-arrow.png");
    bm_entity_selector = ov->OV_GetBitmap("game-ui/entity-selector.png");
    bm_entity_target = ov->OV_GetBitmap("game-ui/entity-target.png");
    bm_pause_button = ov->OV_GetBitmap("ui/gfx/pause_button.png");
    bm_play_button = ov->OV_GetBitmap("ui/gfx/play_button.png");
    for (int i = 0; i < NUM_SHOP_ICONS; i++)
        bm_shop_icons[i] = ov->OV_LoadBitmap(kShopIcons[i], 4);
    fx_target_removed = pbman.GetFX("fxs/entity-target-removed.lua");
    fx_target = pbman.GetFX("fxs/entity-target.lua");
    fx_selector = pbman.GetFX("fxs/entity-selector.lua");
    fx_in_flames = pbman.GetFX("fxs/in-flames.lua");
    fx_artillery_strike = pbman.GetFX("fxs/artillery-strike.lua");
    fx_artillery_strike_light = pbman.GetFX("fxs/artillery-strike-light.lua");
    fx_star_lost[0] = pbman.GetFX("fxs/star-lost.lua");
    fx_star_lost[1] = pbman.GetFX("fxs/star-lost-2.lua");
    fx_star_lost[2] = pbman.GetFX("fxs/star-lost-3.lua");
    fx_egg_glow_exploding = pbman.GetFX("fxs/egg_glow_exploding.lua");
    fx_hilight_rank = pbman.GetFX("fxs/hilight-rank.lua");
    bm_reload_magazine = ov->OV_GetBitmap("game-ui/reload-magazine.png");
    bm_range_indicator = ov->OV_GetBitmap("game-ui/range_indicator.png");
    bm_reload_ammo = ov->OV_GetBitmap("game-ui/reload-ammo.png");
    bm_foot_glow_red = ov->OV_GetBitmap("fxs/foot-glow-red.png");
    bm_foot_glow = ov->OV_GetBitmap("fxs/foot-glow.png");
    bm_health_fore = ov->OV_GetBitmap("game-ui/health-foreground.png");
    bm_health_back = ov->OV_GetBitmap("game-ui/health-background.png");
    bm_bunker_health_fore = ov->OV_GetBitmap("game-ui/health-bunker-fore.png");
    bm_bunker_health_back = ov->OV_GetBitmap("game-ui/health-bunker-back.png");
    bm_red_target = ov->OV_GetBitmap("ui/gfx/red_target.png");
    bm_shell = ov->OV_GetBitmap("fxs/45degshell.png");
    // Fonts last.
    bool small = feature_man.ProductFeatureExists("SMALL_SCREEN");
    font_medium = ov->OV_GetFont(small ? "fonts/medium_2x.mft" : "fonts/medium.mft");
    font_large = ov->OV_GetFont(small ? "fonts/large_2x.mft" : "fonts/large.mft");
}

void Stock::RegisterBehaviours()
{
    // Each entry makes a fresh object. One refused by the registry, null or past 32 entries, stays
    // the caller's, so it is deleted here.
    for (const BehaviourEntry &entry : kBehaviours) {
        EntityAI *ai = entry.make(entry.name);
        if (!RegisterEntityAI(ai))
            delete ai;
    }
}

void Stock::CacheEntityType(EntityType *type, bool cache)
{
    CacheEntityTypeChain(type, cache, 0);
}

void Stock::CacheWeapon(Weapon *weapon, bool cache)
{
    if (weapon)
        CacheEntityTypeChain(weapon->projectile_entity, cache, 0);
}

void Stock::CacheEntityTypeChain(EntityType *type, bool cache, int depth)
{
    // The depth bound stops a chain of types whose weapons fire one another. A type whose weapon
    // fires that same type is visited at depths 0 to 96 and then stops.
    if (!type || depth > MAX_TYPES)
        return;
    // "KEEP_CACHED" is matched case-insensitively and only blocks a release; caching such a type
    // still sets its mode.
    if (!cache && type->cache_flags && strcasecmp(type->cache_flags, "KEEP_CACHED") == 0)
        return;
    int mode = cache ? 4 : 0;
    // Only these three bitmaps change mode, and null ones are skipped.
    ov_bitmap_t *bitmaps[] = {type->bm_move, type->bm_move2, type->bm_die};
    for (ov_bitmap_t *b : bitmaps) {
        if (b)
            ov->OV_SetBitmapCacheMode(b, mode);
    }
    // Only caching follows the weapon to its projectile type. A release leaves the projectile type
    // alone; CacheGameAssets(false) reaches it by walking the whole registry.
    if (cache && type->weapon)
        CacheEntityTypeChain(type->weapon->projectile_entity, true, depth + 1);
}

void Stock::CacheGameAssets(const char *level_file, bool cache)
{
    if (!cache) {
        // Every registered type is released, including types that no level of this battle named.
        for (int i = 0; i < num_types; i++)
            CacheEntityType(types[i], false);
        return;
    }
    char name[512];
    // A null file name becomes "", which skips the database lookup; names longer than 511
    // characters are truncated.
    snprintf(name, sizeof name, "%s", level_file ? level_file : "");
    DMDatabase *level = name[0] ? dman().GetDatabase(name) : nullptr;
    if (level && level->GetNumberOfArrays() == 0)
        level = nullptr;  // the registry keeps a failed load as an empty database
    // The popup does not end the call: the base bunker and the trooper classes are still cached
    // below, and only the waves are skipped.
    if (!level)
        ov->OV_Popupf(1, "Unable to load level def '%s'\n", name);
    // Every battle caches the base bunker and every trooper class before the level's own.
    CacheEntityType(GetEntityType("BaseBunker"), true);
    // Each entry indexes kTrooperClasses, so the order 0, 2, 1, 3, 4 caches class 0 first, then
    // class 2.
    for (int k : kClassCacheOrder)
        CacheEntityType(GetEntityType(kTrooperClasses[k].type), true);
    DMArray *waves = level ? level->GetArray("waves") : nullptr;
    if (!waves)
        return;
    for (int i = 0; i < waves->GetSize(); i++) {
        // Waves without "spawn_type" are skipped. A repeated type is found in the registry and
        // cached again, and an unknown one yields null, which CacheEntityType ignores.
        const char *spawn_type = waves->GetNodeValue(i, "spawn_type");
        if (spawn_type)
            CacheEntityType(GetEntityType(spawn_type), true);
    }
}
