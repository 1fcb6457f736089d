// Battle features: the named effects bought in the shop or granted during a mission
// (weapon upgrades of a trooper type, squad size, reinforcements, healing, artillery).
// The game state keeps the active ones in its fixed table; the first addition switches
// the effect on, later ones only count. The lookups are in gamestate-feature-lookup.cpp.
#include "game/gamestate.h"

#include "app/services/dataman.h"
#include "app/services/profiles.h"
#include "app/services/token-lists.h"
#include "app/ui/partfx.h"
#include "app/ui/parts.h"
#include "app/ui/screen-manager.h"
#include "game/entities/entity-types.h"
#include "game/entities/entity.h"
#include "game/entities/powerups.h"
#include "game/entities/stock.h"
#include "game/entities/weapons.h"
#include "game/game-util.h"
#include "game/scape.h"
#include "game/trooper-classes.h"
#include "nstring.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

// Every feature lookup reads shop.xml's "Upgrades" array, whose node ids are the feature names and
// whose values "upgraded_ent_types", "icon" and "flags" are read below.
const char *kShopFile = "shop.xml";
const char *kUpgrades = "Upgrades";
const int kMaxHighlighted = 16;  // entities of one upgraded type that get the icon
// Buffer caps for the queries: beyond 16 living troopers the rest are not healed, beyond 32 not
// rearmed.
const int kMaxHealed = 16;
const int kMaxRearmed = 32;
// Paired with kFieldReach, a radius query from this point takes in the whole field.
const vec2_t kFieldCentre = {10.0f, 10.0f};
const float kFieldReach = 5000.0f;  // "everywhere" on any battlefield

// The entity type a trooper word spawns: a class's feature id (exactly as written) gives
// its type, "UNARMED_TROOPER" the unarmed one; null for any other word.
const char *TrooperWordType(const char *name)
{
    // Compared case-sensitively, so "scout" does not match a feature id "SCOUT".
    for (const TrooperClass &c : kTrooperClasses)
        if (strcmp(name, c.feature) == 0)
            return c.type;
    return strcmp(name, "UNARMED_TROOPER") == 0 ? "UnarmedTrooper" : nullptr;
}

// The weapon of that name with its assets kept resident; null when unknown.
Weapon *CachedWeapon(const char *name)
{
    // With no stock the weapon is still returned, only uncached.
    Weapon *weapon = Weapon::GetWeapon(name);
    Stock *stock = WorldStock();
    if (weapon && stock)
        stock->CacheWeapon(weapon, true);
    return weapon;
}

// Gives the trooper the weapon unless it holds a temporary one, its type is not named
// `type_name` or it already has that weapon.
void ArmTrooper(Entity *e, const char *type_name, Weapon *weapon)
{
    // A temporary weapon is never replaced, so rearming leaves it in the trooper's hands.
    if (e->HoldsSuperWeapon() || !e->IsOfType(type_name))
        return;
    // An entity already holding this weapon is not given it again through SetActive.
    if (e->weapon == weapon)
        return;
    weapon->SetActive(e);
}

// Two particles of the upgrade's icon over every living trooper of the types it lists.
void HighlightUpgradedTroopers(const char *types, const char *icon_name)
{
    Scape *world = GetScape();
    if (!world || !world->stock || !types)
        return;
    ov_bitmap_t *icon = icon_name ? ov->OV_GetBitmap(icon_name) : nullptr;
    char name[64];
    // The list's words by the one rule of word lists (HasWholeToken's separators).
    EveryToken(types, [&](const char *at, size_t length) {
        // A word of 64 characters or more cannot fit the buffer with its terminator and is skipped
        // without a lookup.
        if (length >= sizeof name)
            return true;
        memcpy(name, at, length);
        name[length] = '\0';
        EntityType *type = world->stock->GetEntityType(name);
        Entity *found[kMaxHighlighted];
        // An unknown type gives n = 0, and at most kMaxHighlighted troopers of each type are
        // marked.
        int n = type ? world->QueryEntitiesOfType(type, Entity::MOVABLE, found, kMaxHighlighted) : 0;
        for (int i = 0; i < n && world->top_parts; i++) {
            vec2_t at_trooper = AdjustPosByAverageScale(found[i]->pos);
            // The first icon lives 1.5 s at scale 0.75 and starts at age -0.15; the second lives
            // 1.0 s with blend mode 1 at scale 1.15. Throwaway particles keep their defaults.
            part_t *first = world->top_parts->SpawnPart(at_trooper, icon, 1.5f);
            if (first && !PartMan::IsThrowaway(first)) {
                first->age = -0.15f;
                first->scale = 0.75f;
                first->scale_graph = &graph_linear_0_1;
                first->alpha_graph = &graph_smooth_fade;
            }
            part_t *second = world->top_parts->SpawnPart(at_trooper, icon, 1.0f);
            if (second && !PartMan::IsThrowaway(second)) {
                second->blend_mode = 1;
                second->scale = 1.15f;
                second->scale_graph = &graph_linear_0_1;
                second->alpha_graph = &graph_smooth_fade;
            }
        }
        return true;
    });
}

// Every living trooper back to its maximum hit points, with the health power-up's
// effect on each.
void HealTroopers()
{
    Scape *world = GetScape();
    if (!world)
        return;
    Entity *found[kMaxHealed];
    // Only movable entities of the players' group, at most kMaxHealed of them.
    int n = world->QueryEntitiesInRadiusInFriendGroup(kFieldCentre, kFieldReach, Entity::MOVABLE, Entity::PLAYERS,
                                                      found, kMaxHealed);
    Powerup *health = Powerup::GetPowerup("POWERUP_HEALTH");
    // Without a health power-up fx stays null, so SpawnTopEffect shows nothing but the healing
    // still happens.
    fx_t *fx = health ? health->fx_activate : nullptr;
    for (int i = 0; i < n; i++) {
        if (!found[i]->IsAlive())
            continue;
        found[i]->hit_points = found[i]->max_hit_points;
        SpawnTopEffect(world, fx, found[i]->pos);
    }
}

}  // namespace

int SquadSizeOfFeature(const char *name)
{
    // Only "SQUAD_SIZE_1" to "SQUAD_SIZE_6" exactly: "SQUAD_SIZE_4" gives 4, while "SQUAD_SIZE_7"
    // or "SQUAD_SIZE_40" gives 0. name[11] is read only after strncmp matched 11 characters, so it
    // is within the string.
    if (name && strncmp(name, "SQUAD_SIZE_", 11) == 0 && name[11] >= '1' && name[11] <= '6' && name[12] == '\0')
        return name[11] - '0';
    return 0;
}

void GameState::ActivateFeature(const char *name, bool on)
{
    ActivateFeature(name, on, true);
}

void GameState::ActivateFeature(const char *name, bool on, bool spawn_troopers)
{
    // Switching off applies nothing, so RemoveFeature only clears the table entry.
    if (!on || !name)
        return;

    // Any feature that lists upgraded types marks those troopers, whatever else it does.
    const char *types = dman().GetValue(kShopFile, kUpgrades, name, "upgraded_ent_types");
    if (types)
        HighlightUpgradedTroopers(types, dman().GetValue(kShopFile, kUpgrades, name, "icon"));

    // Artillery leaves the Shop screen and switches aiming on.
    if (strcmp(name, "ARTILLERY_1") == 0) {
        sman.PopScreen("Shop");
        artillery_aiming = 1;
    }
    if (strcmp(name, "HEAL") == 0)
        HealTroopers();
    if (int size = SquadSizeOfFeature(name))
        squad_size = size;
    if (strcmp(name, "REINFORCEMENT") == 0)
        sman.PushScreen("PickReinforcement", 0);
    const char *trooper_type = TrooperWordType(name);
    // With spawn_troopers false a trooper word does nothing here; otherwise it spawns one
    // reinforcement with no squad slot (-1).
    if (trooper_type && spawn_troopers) {
        Stock *stock = WorldStock();
        EntityType *type = stock ? stock->GetEntityType(trooper_type) : nullptr;
        if (type)
            SpawnReinforcementTrooper(type, -1);
    }
    // "REARM_<type>_<weapon>": tokens 1 and 2 of the underscore split are the type and the weapon,
    // each freed by the caller, so a type or weapon name with an underscore of its own is split
    // apart.
    if (strncmp(name, "REARM_", 6) == 0) {
        char *type = GetUnderscoreToken(name, 1);
        char *weapon = GetUnderscoreToken(name, 2);
        RearmEntitiesOfTypeWithNewWeapon(type, weapon);
        free(type);
        free(weapon);
    }
    if (strcmp(name, "PYRO_DEATHWISH") == 0) {
        pyro_deathwish = 1;
        Stock *stock = WorldStock();
        // The pyro type is looked up once and kept.
        if (stock && !pyro_trooper_type)
            pyro_trooper_type = stock->GetEntityType("PyroTrooper");
        RearmEntitiesOfTypeWithNewWeapon("PyroTrooper", "PyroDeathwish");
    }
}

void GameState::ActivateFeature(Entity *e, const char *name, bool /*on*/)
{
    if (!e || !name)
        return;
    // Matched case-insensitively here, unlike the name form above; any other name is taken as a
    // REARM_ name without its prefix being checked.
    if (strcasecmp(name, "PYRO_DEATHWISH") == 0) {
        Weapon *weapon = CachedWeapon("PyroDeathwish");
        if (!weapon) {
            ov->OV_PrintDebugf(1, "RearmTroopers: Unknown weapon PyroDeathwish\n");
            return;
        }
        pyro_deathwish = 1;
        ArmTrooper(e, "PyroTrooper", weapon);
        return;
    }
    char *type = GetUnderscoreToken(name, 1);
    char *weapon_name = GetUnderscoreToken(name, 2);
    // An empty weapon token is skipped silently, without the unknown-weapon message.
    if (type && weapon_name && *weapon_name) {
        Weapon *weapon = CachedWeapon(weapon_name);
        if (!weapon)
            ov->OV_PrintDebugf(1, "RearmTroopers: Unknown weapon '%s'\n", weapon_name);
        else
            ArmTrooper(e, type, weapon);
    }
    free(type);
    free(weapon_name);
}

void GameState::AddFeature(const char *name)
{
    AddFeature(name, true);
}

void GameState::AddFeature(const char *name, bool spawn_troopers)
{
    if (!name || !*name)
        return;
    // The name must fit the entry together with its terminator, so at most sizeof name - 1
    // characters.
    if (strlen(name) >= sizeof features[0].name) {
        ov->OV_Popupf(1, "Feature name '%.63s...' is too long (at most %d characters).\n", name,
                      (int)sizeof features[0].name - 1);
        return;
    }
    GameFeature *known = GetFeature(name);
    // A repeated addition only counts, saturating at UINT16_MAX, and never activates the feature
    // again.
    if (known) {
        if (known->count < UINT16_MAX)
            known->count++;
        return;
    }
    // Activation comes before storing: when all GAME_MAX_FEATURES entries are taken, the effect
    // applies but no entry records it.
    ActivateFeature(name, true, spawn_troopers);
    for (int i = 0; i < GAME_MAX_FEATURES; i++) {
        if (features[i].name[0])
            continue;
        strcpy(features[i].name, name);
        features[i].count = 1;
        // num_features is kept one past the highest entry in use, and a freed entry earlier in the
        // table is reused first.
        if (num_features < i + 1)
            num_features = i + 1;
        return;
    }
}

void GameState::RemoveFeature(const char *name)
{
    GameFeature *feature = GetFeature(name);
    if (!feature)
        return;
    ActivateFeature(name, false);
    int index = (int)(feature - features);
    feature->name[0] = '\0';
    feature->count = 0;
    // Only removing the last entry shrinks num_features, and then by one. With entries 0 to 2
    // used, removing entry 2 gives 2; removing entry 1 leaves 3 and a hole.
    if (index == num_features - 1)
        num_features--;
}

bool GameState::DoesFeatureHaveFlag(const char *name, const char *flag)
{
    if (!name || !flag)
        return false;
    // "flags" is a word list, so a flag matches only as a whole word.
    return HasWholeToken(dman().GetValue(kShopFile, kUpgrades, name, "flags"), flag);
}

bool GameState::HasUpgrades()
{
    DMArray *starting = level_db ? level_db->GetArray("starting_troopers") : nullptr;
    DMArray *upgrades = dman().GetArray(kShopFile, kUpgrades);
    // Without a level, shop data or profile the answer is false.
    if (!starting || !upgrades || !prof)
        return false;
    for (int i = 0; i < starting->GetSize(); i++) {
        DMNode *slot = starting->GetNode(i);
        const char *type = slot ? slot->GetValue("type") : nullptr;
        if (!type || !*type)
            continue;
        for (int j = 0; j < upgrades->GetSize(); j++) {
            DMNode *upgrade = upgrades->GetNode(j);
            if (!upgrade || !upgrade->id)
                continue;
            // True as soon as any starting trooper's type is listed by an upgrade whose id the
            // profile holds under "features".
            if (HasWholeToken(upgrade->GetValue("upgraded_ent_types"), type) &&
                prof->TagExists("features", upgrade->id))
                return true;
        }
    }
    return false;
}

void GameState::RearmEntitiesOfTypeWithNewWeapon(const char *type_name, const char *weapon_name)
{
    Weapon *weapon = CachedWeapon(weapon_name);
    if (!weapon) {
        // A null name is printed as an empty string.
        ov->OV_PrintDebugf(1, "RearmTroopers: Unknown weapon '%s'\n", weapon_name ? weapon_name : "");
        return;
    }
    Scape *world = GetScape();
    EntityType *type = world && world->stock ? world->stock->GetEntityType(type_name) : nullptr;
    if (!type) {
        ov->OV_PrintDebugf(1, "RearmTroopers: Unknown trooper type '%s'\n", type_name ? type_name : "");
        return;
    }
    Entity *found[kMaxRearmed];
    int n = world->QueryEntitiesInRadiusInFriendGroup(kFieldCentre, kFieldReach, Entity::MOVABLE, Entity::PLAYERS,
                                                      found, kMaxRearmed);
    for (int i = 0; i < n; i++) {
        // Only an exact type match that is alive is rearmed, among at most kMaxRearmed players
        // found.
        if (found[i]->type == type && found[i]->IsAlive())
            ArmTrooper(found[i], type->name, weapon);
    }
}
