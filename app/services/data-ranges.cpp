// The declared numbers of the game's data files (see data-ranges.h).
//
// Units: positions are world units of the 1024 x 768 field, and may lie a few fields
// off it (things arrive from beyond its edges); a wave's or a drop's "pos_x" / "pos_y"
// are fractions of the field; angles are degrees unless said; times are seconds unless
// said; a random term is a fraction of its value.
#include "app/services/data-ranges.h"

#include <string.h>

namespace {

#define DATA_ARRAY(name, id) \
    const DataArrayRanges name = {id, name##_keys, sizeof name##_keys / sizeof name##_keys[0]}
#define DATA_FILE(name, file) \
    const DataFileRanges name = {file, name##_arrays, sizeof name##_arrays / sizeof name##_arrays[0]}

// A position on or near the field, in world units.
const double kFar = 10000.0;
// An angle in degrees: a few turns either way.
const double kTurns = 3600.0;
// The most hit points or damage any thing may take or deal.
const double kMostHitPoints = 1e9;
// The most money: a price, a bank, a reward.
const double kMostMoney = 1e7;
// A whole-number count of things that live on the field at once, or of waves and levels.
const double kMostCount = 10000.0;
// A long time: an hour.
const double kHour = 3600.0;

// entities.xml, array "entities": an entity type.
const DataKeyRange entity_keys[] = {
    {nullptr, "anim_playback_speed", DATA_REAL, 0.0, 100.0, 1.0},
    {nullptr, "trail_interval", DATA_REAL, 1.0, 10000.0, 16.0},  // units or ms between trail bursts
    {nullptr, "aggro_radius", DATA_REAL, 0.0, kFar, 0.0},
    {nullptr, "color_r", DATA_REAL, 0.0, 1.0, 1.0},
    {nullptr, "color_g", DATA_REAL, 0.0, 1.0, 1.0},
    {nullptr, "color_b", DATA_REAL, 0.0, 1.0, 1.0},
    {nullptr, "color_a", DATA_REAL, 0.0, 1.0, 1.0},
    {nullptr, "barrel_angle", DATA_REAL, -7.0, 7.0, 1.0},  // radians
    {nullptr, "ai_parm_a", DATA_REAL, -1000.0, 1000.0, 0.66},
    {nullptr, "ai_parm_b", DATA_REAL, -1000.0, 1000.0, 0.66},
    {nullptr, "radius", DATA_REAL, 0.0, 512.0, 0.0},
    {nullptr, "scale", DATA_REAL, 0.01, 16.0, 1.0},
    {nullptr, "damage", DATA_REAL, 0.0, kMostHitPoints, 0.0},
    {nullptr, "hit_points", DATA_REAL, 0.0, kMostHitPoints, 0.0},
    {nullptr, "points_worth", DATA_WHOLE, 0.0, 1e6, 0.0},
    {nullptr, "top_speed", DATA_WHOLE, 0.0, 10000.0, 0.0},  // units a second
};
DATA_ARRAY(entity, "entities");
const DataArrayRanges *const kEntitiesRanges_arrays[] = {&entity};

// weapons.xml, array "weapons": a weapon (an absent key keeps its parent's value).
const DataKeyRange weapon_keys[] = {
    {nullptr, "rank", DATA_WHOLE, 0.0, 100.0, 0.0},
    {nullptr, "projectiles_per_shot", DATA_WHOLE, 0.0, 100.0, 1.0},
    {nullptr, "projectile_range", DATA_REAL, 0.0, 100000.0, 100.0},
    {nullptr, "projectile_piercing", DATA_REAL, 0.0, 1.0, 0.0},
    {nullptr, "projectile_range_random", DATA_REAL, 0.0, 1.0, 0.0},
    {nullptr, "projectile_angle_spread", DATA_REAL, 0.0, 6.3, 0.0},  // radians
    {nullptr, "projectile_splash_range", DATA_REAL, 0.0, kFar, 0.0},
    {nullptr, "projectile_splash_damage", DATA_REAL, 0.0, kMostHitPoints, 0.0},
    {nullptr, "projectile_damage_multiplier", DATA_REAL, 0.0, 1e6, 1.0},
    {nullptr, "projectile_speed", DATA_REAL, 0.0, 100000.0, 0.0},  // units a second
    {nullptr, "projectile_speed_random", DATA_REAL, 0.0, 1.0, 0.0},
    {nullptr, "trail_length", DATA_REAL, 0.0, kFar, 0.0},
    {nullptr, "fire_sound_pitch_min", DATA_REAL, 0.0, 10.0, 1.0},
    {nullptr, "fire_sound_pitch_max", DATA_REAL, 0.0, 10.0, 1.0},
    {nullptr, "recoil", DATA_REAL, 0.0, 100.0, 0.0},
    {nullptr, "shot_interval", DATA_REAL, 0.01, 600.0, 1.0},
    {nullptr, "ammo_cost_per_shot", DATA_REAL, 0.0, 1e6, 1.0},
    {nullptr, "reload_time", DATA_REAL, 0.0, 600.0, 1.0},
    {nullptr, "reload_size", DATA_REAL, 0.0, 1e6, 10.0},
    {nullptr, "clip_size", DATA_REAL, 0.0, 1e6, 10.0},
    {nullptr, "barrel_x", DATA_REAL, -1000.0, 1000.0, 0.0},
    {nullptr, "barrel_y", DATA_REAL, -1000.0, 1000.0, 0.0},
    {nullptr, "wielding_ent_move_speed_mul", DATA_REAL, 0.0, 100.0, 1.0},
    {nullptr, "shell_eject_x", DATA_REAL, -1000.0, 1000.0, 0.0},
    {nullptr, "shell_eject_y", DATA_REAL, -1000.0, 1000.0, 0.0},
    {nullptr, "clip_eject_x", DATA_REAL, -1000.0, 1000.0, 0.0},
    {nullptr, "clip_eject_y", DATA_REAL, -1000.0, 1000.0, 0.0},
};
DATA_ARRAY(weapon, "weapons");
const DataArrayRanges *const kWeaponsRanges_arrays[] = {&weapon};

// powerups.xml, array "powerups": a power-up's draw weight and first level.
const DataKeyRange powerup_keys[] = {
    {nullptr, "rarity", DATA_WHOLE, 0.0, 10000.0, 10.0},
    {nullptr, "min_level", DATA_WHOLE, 0.0, kMostCount, 0.0},
};
DATA_ARRAY(powerup, "powerups");
const DataArrayRanges *const kPowerupsRanges_arrays[] = {&powerup};

// shop.xml, array "Upgrades": an item's price and what the special ones carry.
const DataKeyRange shop_keys[] = {
    // A price that cannot be read asks the most: an item is never given away by a typo.
    // (Without a price, the standard kit that is never sold, the shop reads 0.)
    {nullptr, "price", DATA_WHOLE, 0.0, kMostMoney, kMostMoney},
    {nullptr, "price_increase_multiplier", DATA_REAL, 0.0, 100.0, 1.0},
    {nullptr, "forcefield_duration", DATA_REAL, 0.0, kHour, 10.0},
    {nullptr, "strike_radius", DATA_REAL, 0.0, kFar, 50.0},
    {nullptr, "strike_damage", DATA_REAL, 0.0, kMostHitPoints, 100.0},
};
DATA_ARRAY(shop, "Upgrades");
const DataArrayRanges *const kShopRanges_arrays[] = {&shop};

// spawn-groups.xml, array "groups": where a group of the spawn events arrives, and how
// many.
const DataKeyRange spawn_group_keys[] = {
    {nullptr, "pos_x", DATA_REAL, -kFar, kFar, 0.0},
    {nullptr, "pos_y", DATA_REAL, -kFar, kFar, 0.0},
    {nullptr, "radius", DATA_REAL, 0.0, kFar, 0.0},
    {nullptr, "pos_to_x", DATA_REAL, -kFar, kFar, 0.0},
    {nullptr, "pos_to_y", DATA_REAL, -kFar, kFar, 0.0},
    {nullptr, "angle", DATA_REAL, -kTurns, kTurns, 0.0},
    {nullptr, "width", DATA_REAL, 0.0, kFar, 0.0},
    {nullptr, "height", DATA_REAL, 0.0, kFar, 0.0},
    {nullptr, "num_ents_base", DATA_REAL, 0.0, 1000.0, 0.0},
    {nullptr, "num_ents_per_level", DATA_REAL, 0.0, 100.0, 0.0},
    {nullptr, "num_ents_per_sub_level", DATA_REAL, 0.0, 100.0, 0.0},
    {nullptr, "spawn_delay", DATA_REAL, 0.0, 60.0, 0.0},
};
DATA_ARRAY(spawn_group, "groups");
const DataArrayRanges *const kSpawnGroupsRanges_arrays[] = {&spawn_group};

// spawn-events.xml, array "events": when an event may come, its draw weight, its extras.
const DataKeyRange spawn_event_keys[] = {
    {nullptr, "min_level", DATA_WHOLE, 0.0, kMostCount, 0.0},
    {nullptr, "max_level", DATA_WHOLE, 0.0, kMostCount, 0.0},
    {nullptr, "rarity", DATA_WHOLE, 0.0, 10000.0, 0.0},
    {nullptr, "num_extra_ents", DATA_WHOLE, 0.0, 1000.0, 0.0},
};
DATA_ARRAY(spawn_event, "events");
const DataArrayRanges *const kSpawnEventsRanges_arrays[] = {&spawn_event};

// achievements/achievements.xml, array "ACHIEVEMENTS": the count an achievement asks.
const DataKeyRange achievement_keys[] = {
    // An amount that cannot be read asks the most: nothing is granted by a typo.
    {nullptr, "amount", DATA_WHOLE, 1.0, kMostMoney, kMostMoney},
};
DATA_ARRAY(achievement, "ACHIEVEMENTS");
const DataArrayRanges *const kAchievementsRanges_arrays[] = {&achievement};

// The gameplay settings, array "gameplay" of "gameplay-global.xml" and of a level (which
// may set any of them for itself): node id = the setting, its "value".
const DataKeyRange gameplay_keys[] = {
    {"max_troopers", "value", DATA_WHOLE, 1.0, 5.0, 2.0},  // the squad's slots
    {"max_powerups", "value", DATA_WHOLE, 0.0, 64.0, 3.0},
    {"coin_value", "value", DATA_WHOLE, 0.0, kMostMoney, 100.0},
    {"powerup_probability", "value", DATA_REAL, 0.0, 100.0, 100.0},  // percent
    {"powerup_interval", "value", DATA_REAL, 0.0, kHour * 1000.0, 15000.0},  // milliseconds
    {"hitpoint_increase_per_wave", "value", DATA_REAL, 0.0, 10.0, 0.0},
    {"powerup_disappear_time", "value", DATA_WHOLE, 0.0, kHour, 45.0},
    {"super_soldier_time", "value", DATA_WHOLE, 0.0, kHour, 30.0},
    {"starting_money", "value", DATA_WHOLE, 0.0, kMostMoney, 0.0},
    {"num_troopers_at_start", "value", DATA_WHOLE, 0.0, 5.0, 0.0},
    {"delay_between_waves", "value", DATA_REAL, 0.0, kHour, 10.0},
    {"grouping_interval", "value", DATA_WHOLE, -1000.0, 1000.0, 4.0},
    {"reinforcement_wave_interval", "value", DATA_WHOLE, 0.0, 1000.0, 5.0},
    {"spawn_num_increase_per_wave", "value", DATA_REAL, 0.0, 10.0, 0.0},
    {"collector_item_count", "value", DATA_WHOLE, 0.0, 1000.0, 5.0},
};
DATA_ARRAY(gameplay, "gameplay");
const DataArrayRanges *const kGameplayGlobalRanges_arrays[] = {&gameplay};

// A level file's arrays.
const DataKeyRange ai_point_keys[] = {
    {nullptr, "id", DATA_WHOLE, 0.0, 1000.0, 0.0},
    {nullptr, "parent", DATA_WHOLE, 0.0, 1000.0, 0.0},
    {nullptr, "x", DATA_REAL, -kFar, kFar, 0.0},
    {nullptr, "y", DATA_REAL, -kFar, kFar, 0.0},
};
DATA_ARRAY(ai_point, "ai_points");
const DataKeyRange environment_keys[] = {
    {nullptr, "x", DATA_WHOLE, -kFar, kFar, 0.0},
    {nullptr, "y", DATA_WHOLE, -kFar, kFar, 0.0},
};
DATA_ARRAY(environment, "environment");
// A fixed entity, or a placed obstacle: where, turned how far, scaled how much.
const DataKeyRange placed_keys[] = {
    {nullptr, "x", DATA_REAL, -kFar, kFar, 0.0},
    {nullptr, "y", DATA_REAL, -kFar, kFar, 0.0},
    {nullptr, "angle", DATA_REAL, -kTurns, kTurns, 0.0},
    {nullptr, "scale", DATA_REAL, 0.01, 16.0, 1.0},
};
// A fixed entity stands on a whole unit.
const DataKeyRange level_entity_keys[] = {
    {nullptr, "x", DATA_WHOLE, -kFar, kFar, 0.0},
    {nullptr, "y", DATA_WHOLE, -kFar, kFar, 0.0},
    {nullptr, "angle", DATA_REAL, -kTurns, kTurns, 0.0},
    {nullptr, "scale", DATA_REAL, 0.0, 16.0, 0.0},
};
DATA_ARRAY(level_entity, "entities");
const DataArrayRanges level_obstacle = {"obstacles", placed_keys, sizeof placed_keys / sizeof placed_keys[0]};
// The wave script: spawns (how many, how often, where), delays, effects, sounds.
const DataKeyRange wave_keys[] = {
    {nullptr, "num", DATA_WHOLE, 1.0, 1000.0, 1.0},
    {nullptr, "interval", DATA_REAL, 0.0, 600.0, 0.5},
    {nullptr, "spawn_delay", DATA_REAL, 0.0, kHour, 0.0},
    {nullptr, "delay", DATA_REAL, 0.0, kHour, 0.0},
    {nullptr, "pos_x", DATA_REAL, -10.0, 10.0, 0.0},
    {nullptr, "pos_y", DATA_REAL, -10.0, 10.0, 0.0},
    {nullptr, "pos_edge", DATA_REAL, -1000.0, 1000.0, 0.0},  // twelfths round the field's edge
    {nullptr, "spread", DATA_REAL, 0.0, kFar, 0.0},
    {nullptr, "spread_min", DATA_REAL, 0.0, kFar, 0.0},
    {nullptr, "min_wave", DATA_WHOLE, 0.0, kMostCount, 1.0},
    {nullptr, "max_wave", DATA_WHOLE, 0.0, kMostCount, 0.0},
    {nullptr, "boss_spawns", DATA_WHOLE, 0.0, 1000.0, 4.0},
    {nullptr, "volume", DATA_REAL, 0.0, 10.0, 1.0},
    {nullptr, "pan", DATA_REAL, -1.0, 1.0, 1.0},
    {nullptr, "freq", DATA_REAL, 0.01, 100.0, 1.0},
    {nullptr, "angle", DATA_REAL, -kTurns, kTurns, 0.0},
};
DATA_ARRAY(wave, "waves");
// Power-ups the level drops: how many, where.
const DataKeyRange level_powerup_keys[] = {
    {nullptr, "num", DATA_WHOLE, 1.0, 1000.0, 1.0},
    {nullptr, "pos_x", DATA_REAL, -10.0, 10.0, 0.0},
    {nullptr, "pos_y", DATA_REAL, -10.0, 10.0, 0.0},
    {nullptr, "pos_edge", DATA_REAL, -1000.0, 1000.0, 0.0},
    {nullptr, "spread", DATA_REAL, 0.0, kFar, 0.0},
    {nullptr, "spread_min", DATA_REAL, 0.0, kFar, 0.0},
};
DATA_ARRAY(level_powerup, "powerups");
// Ground decals baked into the terrain (and the level editor's decal assets).
const DataKeyRange decal_keys[] = {
    {nullptr, "x", DATA_REAL, -kFar, kFar, 0.0},
    {nullptr, "y", DATA_REAL, -kFar, kFar, 0.0},
    {nullptr, "angle", DATA_REAL, -kTurns, kTurns, 0.0},
    {nullptr, "scale", DATA_REAL, 0.0, 16.0, 1.0},
    {nullptr, "r", DATA_REAL, 0.0, 1.0, 1.0},
    {nullptr, "g", DATA_REAL, 0.0, 1.0, 1.0},
    {nullptr, "b", DATA_REAL, 0.0, 1.0, 1.0},
    {nullptr, "a", DATA_REAL, 0.0, 1.0, 1.0},
};
DATA_ARRAY(decal, "environment_decals");
// Effect emitters of the ground: a burst every interval, run ahead by presimulate.
const DataKeyRange emitter_keys[] = {
    {nullptr, "x", DATA_REAL, -kFar, kFar, 0.0},
    {nullptr, "y", DATA_REAL, -kFar, kFar, 0.0},
    {nullptr, "interval", DATA_REAL, 0.01, 600.0, 0.5},
    {nullptr, "angle", DATA_REAL, -kTurns, kTurns, 0.0},
    {nullptr, "presimulate", DATA_REAL, 0.0, 60.0, 0.0},
};
DATA_ARRAY(emitter, "environment_emitters");
const DataArrayRanges *const kLevelRanges_arrays[] = {
    &gameplay, &ai_point, &environment, &level_entity, &level_obstacle, &wave, &level_powerup, &decal, &emitter,
};

// An obstacle outline: its hit points and the end points of its edges.
const DataKeyRange obstacle_info_keys[] = {
    {"hit_points", "value", DATA_REAL, 0.0, kMostHitPoints, 100.0},
};
DATA_ARRAY(obstacle_info, "info");
const DataKeyRange obstacle_edge_keys[] = {
    {nullptr, "p0x", DATA_REAL, -kFar, kFar, 0.0},
    {nullptr, "p0y", DATA_REAL, -kFar, kFar, 0.0},
    {nullptr, "p1x", DATA_REAL, -kFar, kFar, 0.0},
    {nullptr, "p1y", DATA_REAL, -kFar, kFar, 0.0},
};
DATA_ARRAY(obstacle_edge, "edges");
const DataArrayRanges *const kObstacleRanges_arrays[] = {&obstacle_info, &obstacle_edge};

// terrain/assets.xml: the level editor's decal brushes.
const DataArrayRanges asset_decal = {"decals", decal_keys, sizeof decal_keys / sizeof decal_keys[0]};
const DataArrayRanges *const kTerrainAssetsRanges_arrays[] = {&asset_decal};

// missions.xml, array "EXTRAS": the campaign stars that unlock an extra mission.
const DataKeyRange extra_keys[] = {
    {nullptr, "unlock_stars", DATA_WHOLE, 0.0, 1000.0, 0.0},
};
DATA_ARRAY(extra, "EXTRAS");
const DataArrayRanges *const kMissionsRanges_arrays[] = {&extra};

// ranks.xml: every array ("ranks_<category>") holds a rank's lowest score.
const DataKeyRange rank_keys[] = {
    {nullptr, "score_limit", DATA_WHOLE, 0.0, 1e9, 0.0},
};
DATA_ARRAY(rank, "*");
const DataArrayRanges *const kRanksRanges_arrays[] = {&rank};

// timeline.xml: the screens' fades.
const DataKeyRange timeline_keys[] = {
    // No number fades as fast as it can (an absent key fades half a second).
    {nullptr, "transition_duration", DATA_REAL, 0.0, 60.0, 0.0},
};
DATA_ARRAY(timeline, "*");
const DataArrayRanges *const kTimelineRanges_arrays[] = {&timeline};

// ai-player.xml: every array holds the test player's choices, each with its percent.
const DataKeyRange ai_choice_keys[] = {
    {nullptr, "probability", DATA_WHOLE, 0.0, 100.0, 100.0},
};
DATA_ARRAY(ai_choice, "*");
const DataArrayRanges *const kAiPlayerRanges_arrays[] = {&ai_choice};

// A model: its vertices and the indices of its triangles.
const DataKeyRange model_vertex_keys[] = {
    {nullptr, "x", DATA_REAL, -1e6, 1e6, 0.0},  {nullptr, "y", DATA_REAL, -1e6, 1e6, 0.0},
    {nullptr, "z", DATA_REAL, -1e6, 1e6, 0.0},  {nullptr, "nx", DATA_REAL, -1.0, 1.0, 0.0},
    {nullptr, "ny", DATA_REAL, -1.0, 1.0, 0.0}, {nullptr, "nz", DATA_REAL, -1.0, 1.0, 0.0},
    {nullptr, "u", DATA_REAL, -1000.0, 1000.0, 0.0}, {nullptr, "v", DATA_REAL, -1000.0, 1000.0, 0.0},
};
DATA_ARRAY(model_vertex, "SURFACE_0_VERTICES");
const DataKeyRange model_index_keys[] = {
    // Any whole number: the loader itself stores an index that names no vertex as none,
    // and says it as written.
    {nullptr, "i", DATA_WHOLE, -2147483648.0, 2147483647.0, 0.0},
};
DATA_ARRAY(model_index, "SURFACE_0_INDICES");
const DataArrayRanges *const kModelRanges_arrays[] = {&model_vertex, &model_index};

bool Same(const char *a, const char *b)
{
    return a && b && strcmp(a, b) == 0;
}

bool StartsWith(const char *text, const char *start)
{
    return strncmp(text, start, strlen(start)) == 0;
}

bool EndsWith(const char *text, const char *end)
{
    const size_t n = strlen(text), m = strlen(end);
    return n >= m && strcmp(text + n - m, end) == 0;
}

}  // namespace

DATA_FILE(kEntitiesRanges, "entities.xml");
DATA_FILE(kWeaponsRanges, "weapons.xml");
DATA_FILE(kPowerupsRanges, "powerups.xml");
DATA_FILE(kShopRanges, "shop.xml");
DATA_FILE(kSpawnGroupsRanges, "spawn-groups.xml");
DATA_FILE(kSpawnEventsRanges, "spawn-events.xml");
DATA_FILE(kAchievementsRanges, "achievements/achievements.xml");
DATA_FILE(kGameplayGlobalRanges, "gameplay-global.xml");
DATA_FILE(kLevelRanges, "level");
DATA_FILE(kObstacleRanges, "obstacle");
DATA_FILE(kTerrainAssetsRanges, "terrain/assets.xml");
DATA_FILE(kMissionsRanges, "missions.xml");
DATA_FILE(kRanksRanges, "ranks.xml");
DATA_FILE(kTimelineRanges, "timeline.xml");
DATA_FILE(kAiPlayerRanges, "ai-player.xml");
DATA_FILE(kModelRanges, "model");

const DataKeyRange *DataFindRange(const DataFileRanges &ranges, const char *array, const char *node_id,
                                  const char *key)
{
    if (!key)
        return nullptr;
    const DataKeyRange *any_node = nullptr;
    for (size_t a = 0; a < ranges.count; a++) {
        const DataArrayRanges &arr = *ranges.arrays[a];
        if (!Same(arr.array, "*") && !Same(arr.array, array))
            continue;
        for (size_t k = 0; k < arr.count; k++) {
            const DataKeyRange &r = arr.keys[k];
            if (!Same(r.key, key))
                continue;
            if (r.node && Same(r.node, node_id))
                return &r;
            if (!r.node && !any_node)
                any_node = &r;
        }
    }
    return any_node;
}

const DataFileRanges *DataRangesOfFile(const char *name)
{
    if (!name)
        return nullptr;
    if (StartsWith(name, "res://"))
        name += 6;
    static const DataFileRanges *const kFixed[] = {
        &kEntitiesRanges, &kWeaponsRanges,       &kPowerupsRanges,      &kShopRanges,
        &kSpawnGroupsRanges, &kSpawnEventsRanges, &kAchievementsRanges, &kGameplayGlobalRanges,
        &kTerrainAssetsRanges, &kMissionsRanges,  &kRanksRanges,        &kTimelineRanges,
        &kAiPlayerRanges,
    };
    for (const DataFileRanges *r : kFixed)
        if (strcmp(r->file, name) == 0)
            return r;
    if (StartsWith(name, "missions/") && EndsWith(name, ".xml"))
        return &kLevelRanges;
    if (StartsWith(name, "terrain/obstacles/") && EndsWith(name, ".xml"))
        return &kObstacleRanges;
    return nullptr;
}
