// The spawn manager: the fixed pool of spawn items, the queue in due-time order, the
// per-frame spawning and warning signs, and the spawn groups and events read from
// "spawn-groups.xml" and "spawn-events.xml".
#include "game/spawn-manager.h"
#include "game/world-counters.h"

#include "app/services/data-numbers.h"
#include "app/services/dataman.h"
#include "app/services/featureman.h"
#include "app/services/prog.h"
#include "app/services/random.h"
#include "app/services/small-maths.h"
#include "app/services/token-lists.h"
#include "app/ui/screen-manager.h"
#include "game/entities/entity-types.h"
#include "game/entities/entity.h"
#include "game/entities/stock.h"
#include "game/gamestate.h"
#include "game/scape.h"
#include "ovrecords.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

// A queued item shows its warning sign only while its due time lies less than this many
// milliseconds after the clock; DrawSpawnAlerts also uses it as the span of the sign's fade, so t
// = remaining / 2000.
static const uint32_t kAlertMs = 2000;

// Milliseconds between two members of a formation; negative delays count 0.
static uint32_t DelayMs(float delay)
{
    float ms = delay * 1000.0f;
    // The negated test also sends NaN to 0. For example, a delay of 0.25 s gives 250 ms.
    if (!(ms > 0.0f))
        return 0;
    // Values at or above the largest float below 2^32 saturate to UINT32_MAX, because converting a
    // larger float to uint32_t would be undefined.
    if (ms >= 4294967040.0f)
        return 4294967295u;
    return (uint32_t)ms;
}

Scape *SpawnManager::World() const
{
    // This can still be null when no world is set and GetScape() has none, so every caller checks
    // the result.
    return world ? world : GetScape();
}

SpawnManager::SpawnManager(int count)
{
    memset(groups, 0, sizeof(groups));
    memset(events, 0, sizeof(events));
    // With a count of 0 or less, no pool is allocated.
    if (count > 0) {
        items = new SpawnInfo[count];
        memset(items, 0, sizeof(SpawnInfo) * (size_t)count);
        num_items = count;
    }
    // Threads every pool item onto the free list and leaves the queue empty.
    ClearSpawnList();
}

SpawnManager::~SpawnManager()
{
    // The ids were strdup'd by LoadSpawnGroups.
    for (int i = 0; i < num_groups; ++i)
        free(groups[i].id);
    delete[] items;
}

void SpawnManager::Init()
{
    // Groups are loaded first because LoadSpawnEvents resolves each event's group by name through
    // GetSpawnGroup.
    LoadSpawnGroups();
    LoadSpawnEvents();
}

void SpawnManager::Reset()
{
    // Queued items are returned to the pool without spawning. Groups and events stay loaded; only
    // the events' use counts are cleared.
    ClearSpawnList();
    clock = 0;
    level = 1;
    sub_level = 1;
    for (int i = 0; i < num_events; ++i)
        events[i].times_used = 0;
}

void SpawnManager::ClearSpawnList()
{
    free_list = nullptr;
    // Walking backwards leaves items[0] at the head of the free list, so items are handed out in
    // index order.
    for (int i = num_items - 1; i >= 0; --i) {
        items[i].next = free_list;
        free_list = &items[i];
    }
    queue_head = nullptr;
    queue_tail = nullptr;
}

void SpawnManager::Free() {}

void SpawnManager::SetSpawnParms(vec2_t player, int levelNumber, int subLevel)
{
    // The player position offsets SPAWN_AROUND_PLAYER groups, and the level numbers scale every
    // group's member count.
    player_pos = player;
    level = levelNumber;
    sub_level = subLevel;
}

bool SpawnManager::PickupQueuedNear(vec2_t p, float reach) const
{
    // The walk stops after num_items + 1 items at most. Squared distances avoid a square root:
    // with reach 3, an item 2,2 away gives 8 < 9, which counts as near.
    int guard = num_items;
    for (SpawnInfo *item = queue_head; item && guard-- >= 0; item = item->next) {
        if (!item->type || !(item->type->flags & Entity::POWERUP))
            continue;
        float dx = item->pos.x - p.x, dy = item->pos.y - p.y;
        if (dx * dx + dy * dy < reach * reach)
            return true;
    }
    return false;
}

// Takes an item from the free list, gives it default angle, hit-point factor and alert, and
// inserts it into the queue in due-time order. It returns null for a null type or an empty pool;
// callers may adjust the returned item before it is due.
SpawnInfo *SpawnManager::AddSpawnInfo(unsigned long time, EntityType *type, vec2_t pos)
{
    if (!type)
        return nullptr;
    SpawnInfo *item = free_list;
    if (!item) {
        if (!feature_man.ProductFeatureExists("AUTO_TESTING_MODE"))
            ov->OV_Popupf(1, "Out of free spawn info items...\n");
        return nullptr;
    }
    free_list = item->next;

    item->time = (uint32_t)time;
    item->pos = pos;
    item->angle = 0.0f;
    item->hit_point_factor = 1.0f;
    item->no_alert = 0;
    item->type = type;
    item->next = nullptr;

    if (!queue_head) {
        queue_head = queue_tail = item;
    } else if (item->time > queue_tail->time) {
        queue_tail->next = item;
        queue_tail = item;
    } else {
        // Never in front of the head; before the first later item whose time is equal
        // or later, so that among equal times the newest comes first.
        SpawnInfo *prev = queue_head;
        // Example: for queue times 100, 200, 200, 300 and a new item at 200, the walk stops at 100
        // and gives 100, new 200, 200, 200, 300.
        while (prev->next && prev->next->time < item->time) {
            prev = prev->next;
            world_counters.queue_insert_steps++;
        }
        item->next = prev->next;
        prev->next = item;
        // The tail is updated when the item lands at the end, which happens for a time equal to
        // the tail's.
        if (!item->next)
            queue_tail = item;
    }
    return item;
}

void SpawnManager::Update(float dt)
{
    // The clock is in milliseconds and never goes backwards. A dt of 0 or less only spawns what is
    // already due.
    if (dt > 0.0f)
        clock += (uint32_t)SaturatedInt(dt * 1000.0f);
    Scape *here = World();
    // Due items are popped strictly from the head, so one frame spawns every item whose time has
    // passed.
    while (queue_head && queue_head->time <= clock) {
        SpawnInfo *item = queue_head;
        queue_head = item->next;
        // Keeps head and tail both null when the queue is empty, which is the state AddSpawnInfo's
        // first branch expects.
        if (!queue_head)
            queue_tail = nullptr;
        // An item whose spawn fails (a full pool, or an enemy that the squad's reserve
        // of records turns away) is dropped.
        Entity *e = here ? here->SpawnEntity(item->type, item->pos) : nullptr;
        if (e) {
            e->angle = item->angle;
            // Scales the spawned hit points and makes that the maximum, so the entity starts full.
            // For example, 40 hit points with a factor of 1.5 become 60 of 60.
            e->hit_points *= item->hit_point_factor;
            e->max_hit_points = e->hit_points;
        }
        // The item goes back to the pool whether or not the spawn succeeded.
        item->next = free_list;
        free_list = item;
    }
}

bool SpawnManager::AreEnemiesLeftToSpawn() const
{
    // Any queued item counts here, powerups included.
    return queue_head != nullptr;
}

bool SpawnManager::AreEnemiesLeft() const
{
    Scape *here = World();
    // Entities still alive in friend group 1 count, and so does anything still queued.
    if (here && here->GetNumberOfEntitiesInFriendGroup(1) > 0)
        return true;
    return AreEnemiesLeftToSpawn();
}

void SpawnManager::DrawSpawnAlerts()
{
    Scape *here = World();
    if (!here || !here->stock)
        return;
    ov_bitmap_t *sign = here->stock->bm_incoming_enemies;
    if (!sign)
        return;
    for (SpawnInfo *item = queue_head; item; item = item->next) {
        // Testing time <= clock first keeps the unsigned subtraction from wrapping.
        if (item->no_alert || item->time <= clock || item->time - clock >= kAlertMs)
            continue;
        vec2_t p = item->pos;
        // The item's point is first kept 5 units inside the world's size.
        float max_x = (float)here->width - 5.0f, max_y = (float)here->height - 5.0f;
        p.x = Clamp(p.x, 5.0f, max_x);
        p.y = Clamp(p.y, 5.0f, max_y);
        // The sign (at most its own size, turned a little) stays whole on the screen and
        // off the battle's buttons.
        p = PlaceHudSign(here->TranslatePointToScape(p),
                         vec2_t{0.55f * (float)sign->width + 2.0f, 0.55f * (float)sign->height + 2.0f});
        // The sign fades in and out over its window. At 1900 ms left, t = 0.95 and alpha ≈ 0.31;
        // at 1000 ms left, alpha = 2, clamped to 1. The scale pulses three times between 0.8 and
        // 1.0.
        float t = (float)(item->time - clock) / (float)kAlertMs;
        float alpha = 2.0f * sinf(t * kPi);
        ov->OV_SetAlpha(Clamp01(alpha));
        ov->OV_DrawBitmapRS(sign, p.x, p.y, 0.1f * cosf(t), 0.9f + 0.1f * cosf(6.0f * kPi * t));
    }
    // Restores full alpha for whatever is drawn next.
    ov->OV_SetAlpha(1.0f);
}

SpawnGroup *SpawnManager::GetSpawnGroup(const char *name)
{
    if (!name)
        return nullptr;
    // Matches ignore case, and the first match wins.
    for (int i = 0; i < num_groups; ++i)
        if (groups[i].id && strcasecmp(groups[i].id, name) == 0)
            return &groups[i];
    return nullptr;
}

void SpawnManager::SpawnSpawnGroupNow(const char *name)
{
    // Queued at the current clock, so the group spawns on the next Update. An unknown name queues
    // nothing.
    SpawnSpawnGroup(GetSpawnGroup(name), clock, 0);
}

void SpawnManager::SpawnSpawnGroup(SpawnGroup *group, unsigned long time, int extra)
{
    if (!group)
        return;
    // Example: base 3, per level 1.5, per sub-level 0, at level 2 gives 6.0. Adding an extra of 2
    // gives 8. The sum is computed in long long and clamped to 0..INT_MAX.
    float number = group->num_ents_base + (float)level * group->num_ents_per_level +
                   (float)sub_level * group->num_ents_per_sub_level;
    long long sum = (long long)extra + SaturatedInt(number);
    int n = (int)Clamp<long long>(sum, 0, INT_MAX);
    vec2_t centre = group->pos;
    // For these groups, pos is an offset from the player.
    if (group->around_player) {
        centre.x += player_pos.x;
        centre.y += player_pos.y;
    }
    switch (group->formation) {
    case SPAWN_FORMATION_POINT:
        SpawnGroupCircle(time, group->entity_type, n, group->spawn_delay, centre, 0.0f);
        break;
    case SPAWN_FORMATION_CIRCLE:
        SpawnGroupCircle(time, group->entity_type, n, group->spawn_delay, centre, group->radius);
        break;
    case SPAWN_FORMATION_LINE:
        // A line uses pos and pos_to as they are, so the player offset does not apply to it.
        SpawnGroupLine(time, group->entity_type, n, group->spawn_delay, group->pos, group->pos_to,
                       group->angle);
        break;
    default:
        // RECTANGLE, and the RANDOM groups loaded as rectangles, land here.
        SpawnGroupRectangle(time, group->entity_type, n, group->spawn_delay, centre, group->width,
                            group->height);
        break;
    }
}

void SpawnManager::SpawnGroupCircle(unsigned long time, EntityType *type, int n, float delay, vec2_t centre,
                                    float radius)
{
    // Members are spaced step_ms apart starting at time, and the loop stops at the first member
    // the pool cannot take. POINT passes radius 0, so all its members stand on the centre.
    uint32_t step_ms = DelayMs(delay);
    float angle = 0.0f;
    for (int i = 0; i < n; ++i) {
        vec2_t p = {centre.x + radius * cosf(angle), centre.y + radius * sinf(angle)};
        if (!AddSpawnInfo(time + (unsigned long)i * step_ms, type, p))
            return;
        // Starts at +x and steps 2π/n. Example: with n = 4 and radius 10, the members sit at
        // (10,0), (0,10), (-10,0) and (0,-10) around the centre, up to float rounding.
        angle += 2.0f * kPi / (float)n;
    }
}

void SpawnManager::SpawnGroupLine(unsigned long time, EntityType *type, int n, float delay, vec2_t from,
                                  vec2_t to, float facing)
{
    uint32_t step_ms = DelayMs(delay);
    vec2_t step = {0.0f, 0.0f};
    // Members are spread evenly with both ends included: from (0,0) to (30,0) with n = 4 gives x =
    // 0, 10, 20, 30. A single member stands at from.
    if (n >= 2) {
        step.x = (to.x - from.x) / (float)(n - 1);
        step.y = (to.y - from.y) / (float)(n - 1);
    }
    for (int i = 0; i < n; ++i) {
        vec2_t p = {from.x + (float)i * step.x, from.y + (float)i * step.y};
        SpawnInfo *item = AddSpawnInfo(time + (unsigned long)i * step_ms, type, p);
        if (!item)
            return;
        // Each line member faces the group's angle. This is the only formation that sets a spawn
        // angle.
        item->angle = facing;
    }
}

void SpawnManager::SpawnGroupRectangle(unsigned long time, EntityType *type, int n, float delay,
                                       vec2_t centre, float width, float height)
{
    uint32_t step_ms = DelayMs(delay);
    for (int i = 0; i < n; ++i) {
        // Each member's offset from the rectangle's left or top edge is width or height times
        // AppRandom()/32767. A value of 0 gives that edge, and 32767 gives the opposite edge.
        float r1 = (float)AppRandom() / 32767.0f;
        float r2 = (float)AppRandom() / 32767.0f;
        vec2_t p = {centre.x - width / 2.0f + width * r1, centre.y - height / 2.0f + height * r2};
        if (!AddSpawnInfo(time + (unsigned long)i * step_ms, type, p))
            return;
    }
}

namespace {

// A number of a spawn group or a spawn event, by its declared range.
float GroupNumber(const DMNode *node, const char *key)
{
    // Values are read and checked against the declared ranges for spawn groups, with the file and
    // array named for the checks.
    return DataFloat(kSpawnGroupsRanges, "spawn-groups.xml", "groups", node, key);
}

int EventNumber(const DMNode *node, const char *key)
{
    return DataInt(kSpawnEventsRanges, "spawn-events.xml", "events", node, key);
}

}  // namespace

void SpawnManager::LoadSpawnGroups()
{
    // When the array is missing, the groups already loaded are kept.
    DMArray *array = dman().GetArray("spawn-groups.xml", "groups");
    if (!array)
        return;
    for (int i = 0; i < num_groups; ++i)
        free(groups[i].id);
    memset(groups, 0, sizeof(groups));
    num_groups = 0;
    Scape *here = World();
    // Nodes beyond SPAWN_MAX_GROUPS are ignored.
    for (int i = 0; i < array->GetSize() && num_groups < SPAWN_MAX_GROUPS; ++i) {
        const DMNode *node = array->GetNode(i);
        SpawnGroup *g = &groups[num_groups++];
        const char *id = node->GetValue("id");
        // The id is always an allocated string, which the destructor and the next load free.
        g->id = strdup(id ? id : "");
        g->pos.x = GroupNumber(node, "pos_x");
        g->pos.y = GroupNumber(node, "pos_y");
        g->around_player = HasWholeToken(node->GetValue("tags"), "SPAWN_AROUND_PLAYER") ? 1 : 0;
        const char *formation = node->GetValue("formation");
        // Formation names are compared with case, unlike group ids. Only the chosen formation's
        // fields are read; the rest stay zero from the memset.
        if (formation && strcmp(formation, "POINT") == 0) {
            g->formation = SPAWN_FORMATION_POINT;
        } else if (formation && strcmp(formation, "CIRCLE") == 0) {
            g->formation = SPAWN_FORMATION_CIRCLE;
            g->radius = GroupNumber(node, "radius");
        } else if (formation && strcmp(formation, "LINE") == 0) {
            g->formation = SPAWN_FORMATION_LINE;
            g->pos_to.x = GroupNumber(node, "pos_to_x");
            g->pos_to.y = GroupNumber(node, "pos_to_y");
            g->angle = GroupNumber(node, "angle") * kDegreesToRadians;
        } else if (formation && strcmp(formation, "RECTANGLE") == 0) {
            g->formation = SPAWN_FORMATION_RECTANGLE;
            g->width = GroupNumber(node, "width");
            g->height = GroupNumber(node, "height");
        } else {
            // RANDOM: anywhere on the screen, 15 units in from its edges.
            g->formation = SPAWN_FORMATION_RECTANGLE;
            // Any other or missing formation sets the screen's centre and its size less 30,
            // overwriting pos_x/pos_y. A 480×320 screen gives centre (240,160) and a 450×290 area.
            g->pos.x = (float)(prog.parms.width / 2);
            g->pos.y = (float)(prog.parms.height / 2);
            g->width = (float)(prog.parms.width - 30);
            g->height = (float)(prog.parms.height - 30);
        }
        const char *type = node->GetValue("entity_type");
        // The type is resolved now through the world's stock. Without a world or stock it is null,
        // and AddSpawnInfo then refuses this group's members.
        g->entity_type = here && here->stock ? here->stock->GetEntityType(type) : nullptr;
        g->num_ents_base = GroupNumber(node, "num_ents_base");
        g->num_ents_per_level = GroupNumber(node, "num_ents_per_level");
        g->num_ents_per_sub_level = GroupNumber(node, "num_ents_per_sub_level");
        g->spawn_delay = GroupNumber(node, "spawn_delay");
    }
}

void SpawnManager::LoadSpawnEvents()
{
    DMArray *array = dman().GetArray("spawn-events.xml", "events");
    if (!array)
        return;
    // Clearing also zeroes times_used.
    memset(events, 0, sizeof(events));
    num_events = 0;
    for (int i = 0; i < array->GetSize() && num_events < SPAWN_MAX_EVENTS; ++i) {
        const DMNode *node = array->GetNode(i);
        SpawnEvent *e = &events[num_events++];
        const char *tags = node->GetValue("tags");
        e->flags = (uint8_t)((HasWholeToken(tags, "UNIQUE") ? SPAWN_EVENT_UNIQUE : 0) |
                             (HasWholeToken(tags, "FORCE_SPAWN") ? SPAWN_EVENT_FORCE_SPAWN : 0));
        e->min_level = EventNumber(node, "min_level");
        e->max_level = EventNumber(node, "max_level");
        e->rarity = EventNumber(node, "rarity");
        e->num_extra_ents = EventNumber(node, "num_extra_ents");
        // This keeps a pointer into groups, so LoadSpawnGroups must have run first. An unknown
        // name leaves it null.
        e->group = GetSpawnGroup(node->GetValue("group"));
    }
}
