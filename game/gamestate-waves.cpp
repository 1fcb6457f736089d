// The wave script: the level file's "waves" array. In LEVEL mode `SetupNextWave` runs
// the script once from top to bottom, one wave per call; in every other mode
// `SetupNextWaveAtRandom` builds each wave from randomly chosen WAVE_START blocks and
// grows the numbers with the wave count. SPAWN nodes become timed items of the spawn
// manager's queue; other nodes play sounds, show effects, switch emitters, start
// tutorials and make the script wait.
#include "game/gamestate.h"

#include "app/services/audioman.h"
#include "app/services/profile-numbers.h"
#include "app/services/data-numbers.h"
#include "app/services/dataman.h"
#include "app/services/player-values.h"
#include "app/services/profiles.h"
#include "app/services/random.h"
#include "app/services/small-maths.h"
#include "app/services/token-lists.h"
#include "app/ui/partfx.h"
#include "game/entities/stock.h"
#include "game/entities/upgrades.h"
#include "game/game-util.h"
#include "game/scape.h"
#include "game/spawn-manager.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

// Entities one SPAWN node may queue in random mode (the queue holds 512 items).
const double kMaxSpawnsPerNode = 512.0;

// A number of a node of the level's wave script, by the levels' declared ranges; the
// caller's value when the node does not give it (an effect's place differs from a
// spawn's).
float WaveNumber(const DMNode *node, const char *key, float absent)
{
    // The level file's name comes from the global game state, so each number is checked against
    // the ranges declared for the loaded level; with no level loaded a null name is passed.
    const GameState &g = game;
    return DataFloat(kLevelRanges, g.level_db ? g.level_db->name : nullptr, "waves", node, key, absent);
}

// The integer form of WaveNumber. Callers use `absent` as a default meaning, as in min_wave 1 and
// max_wave 0 for "no upper bound".
int WaveCount(const DMNode *node, const char *key, int absent)
{
    const GameState &g = game;
    return DataInt(kLevelRanges, g.level_db ? g.level_db->name : nullptr, "waves", node, key, absent);
}

// Callers test each type word separately and act on every one that matches, so one node can, for
// example, both start a wave and spawn.
bool TypeIs(DMNode *node, const char *word)
{
    return HasWholeToken(NodeText(node, "type"), word);
}

// Seconds as whole milliseconds; negative and non-finite values count 0.
uint32_t Milliseconds(float seconds)
{
    // The negated test also sends NaN to 0, because every comparison with NaN is false.
    if (!(seconds > 0.0f))
        return 0;
    double ms = (double)seconds * 1000.0;
    // Clamped below the uint32_t maximum before the cast. For example, 2.5 s gives 2500 ms.
    return ms >= 4.0e9 ? 4000000000u : (uint32_t)ms;
}

// The hit-point factor of a wave's enemies: 0.9^L + (k - 1) x h, where L is the
// profile's count of losses of the current game. Not finite and positive: 1.
float HitPointFactor(int k)
{
    int lost = 0;
    if (prof)
        lost = ProfileNumber(prof, "current_game", "times_lost", "value", PROFILE_COUNT);
    // For example, 2 losses, k = 3 and a per-wave increase of 0.1 give 0.81 + 0.2 = 1.01. Each
    // loss makes the enemies weaker, and each later wave makes them stronger.
    double factor = pow(0.9, (double)lost) + (double)(k - 1) * (double)upgrades.hitpoint_increase_per_wave;
    if (!isfinite(factor) || !(factor > 0.0))
        return 1.0f;
    return (float)factor;
}

vec2_t Scatter(vec2_t centre, float inner, float spread)
{
    // The angle is uniform over a full turn and the distance lies between inner and inner +
    // spread. Inner 50 and spread 100 give a point 50 to 150 units from the centre.
    float a = Random01() * 2.0f * (float)kPiDouble;
    float d = inner + spread * Random01();
    return vec2_t{centre.x + d * cosf(a), centre.y + d * sinf(a)};
}

// Queues one SPAWN node's n entities from time t (ms on the spawn clock); t moves on
// for the next node unless the node starts the next one at the same time.
void SpawnNode(GameState &g, DMNode *node, int n, bool level_mode, int k, uint32_t &t)
{
    Scape *world = GetScape();
    SpawnManager *spawns = world ? world->spawn_manager : nullptr;
    if (!world || !world->stock || !spawns)
        return;
    EntityType *type = world->stock->GetEntityType(NodeText(node, "spawn_type"));
    // boss_spawns changes only when the node names it; otherwise the earlier value stays.
    if (NodeText(node, "boss_spawns"))
        g.boss_spawns = WaveCount(node, "boss_spawns", g.boss_spawns);
    uint32_t interval = Milliseconds(WaveNumber(node, "interval", 0.5f));
    // Random mode ignores spawn_delay, so its nodes queue from t itself.
    uint32_t delay = level_mode ? Milliseconds(WaveNumber(node, "spawn_delay", 0.0f)) : 0;
    const char *formation = NodeText(node, "formation");
    // A missing formation, or one starting with 'S', puts all n entities on one point. Any other
    // formation gives every entity after the first a fresh point.
    bool shared = !formation || formation[0] == 'S';
    const char *edge = NodeText(node, "pos_edge");
    float edge_pos = WaveNumber(node, "pos_edge", 0.0f);
    float spread = WaveNumber(node, "spread", 0.0f);
    float inner = WaveNumber(node, "spread_min", 0.0f);
    // pos_x and pos_y are fractions of the 1024 x 768 field, so 0.5, 0.5 gives 512, 384.
    vec2_t centre = {WaveNumber(node, "pos_x", 0.0f) * 1024.0f, WaveNumber(node, "pos_y", 0.0f) * 768.0f};

    vec2_t point;
    // An edge position takes precedence over the centre and spread.
    if (edge) {
        point = GetRandomPositionOutsideEdges(edge_pos + spread * (Random01() - 0.5f));
    } else if (level_mode) {
        float d = randf(0.0f, spread) + inner;
        float a = randf(0.0f, 2.0f * (float)kPiDouble);
        point = vec2_t{centre.x + d * cosf(a), centre.y + d * sinf(a)};
    } else {
        point = Scatter(centre, inner, spread);
    }

    bool no_alert = g.IsWaveFlagActive("NO_SPAWN_ALERT");
    float factor = HitPointFactor(k);
    // The due time is kept in 64 bits so that adding the delay and intervals cannot overflow; only
    // its low 32 bits go into the queue, matching the spawn clock.
    uint64_t due = (uint64_t)t + delay;
    for (int i = 0; i < n; i++) {
        if (!shared && i > 0)
            point = edge ? GetRandomPositionOutsideEdges(edge_pos + spread * (Random01() - 0.5f))
                         : Scatter(centre, inner, spread);
        // Items follow one another by the interval. With t 1000, no delay, interval 500 and n 3,
        // they fall due at 1000, 1500 and 2000.
        SpawnInfo *item = spawns->AddSpawnInfo((unsigned long)(due & 0xffffffffu), type, point);
        // A null item means the queue takes no more, so the rest of this node is dropped.
        if (!item)
            break;
        item->no_alert = no_alert ? 1 : 0;
        item->hit_point_factor = factor;
        due += interval;
    }
    // The spawn delay is not added here. With t 1000, n 3 and interval 500, the next node starts
    // at 2500.
    if (!g.IsWaveFlagActive("NEXT_WAVE_AT_THE_SAME_TIME"))
        t = (uint32_t)(((uint64_t)t + (uint64_t)n * interval) & 0xffffffffu);
}

// A TUTORIAL node: shown now or after its delay, unless completed; a node naming a type
// in "when_on_field" waits until a creature of that type is on the field.
void TutorialNode(GameState &g, DMNode *node)
{
    const char *name = NodeText(node, "tutorial");
    // A tutorial already recorded as completed in the profile is skipped entirely.
    if (!name || (prof && prof->TagExists("tutorials_completed", name)))
        return;
    float delay = WaveNumber(node, "delay", 0.0f);
    const char *awaited = NodeText(node, "when_on_field");
    Scape *world = GetScape();
    EntityType *type = awaited && world && world->stock ? world->stock->GetEntityType(awaited) : nullptr;
    // Waiting for a creature type wins over the delay, and the delay wins over showing the
    // tutorial at once. An unknown type name falls through to the delay.
    if (type) {
        g.AwaitTutorial(name, type);
    } else if (delay > 0.0f) {
        g.delayed_tutorial_time = delay;
        g.delayed_tutorial = name;
    } else {
        g.SetTutorial(name);
    }
    // Read from the current node's flags. Update skips WaveFlow while such a tutorial is shown.
    g.tutorial_pauses_waves = g.IsWaveFlagActive("TUTORIAL_PAUSES_WAVES") ? 1 : 0;
}

}  // namespace

vec2_t GetRandomPositionOutsideEdges(float position)
{
    if (!isfinite(position))
        position = 0.0f;
    // A full circuit of the border is 12 units, with 3 per edge, starting 1.5 units before the
    // top-left corner. Position 0 gives e = 0.5, the top middle at (512, -40). Position 3 gives
    // the right middle at (1064, 384).
    float wrapped = fmodf(position + 1.5f, 12.0f);
    if (wrapped < 0.0f)
        wrapped += 12.0f;
    // Adding 12 to a tiny negative remainder can round to exactly 12, which is reset so that e
    // stays below 4.
    if (wrapped >= 12.0f)
        wrapped = 0.0f;
    float e = wrapped * 4.0f / 12.0f;
    if (e < 1.0f)
        return vec2_t{e * 1024.0f, -40.0f};
    if (e < 2.0f)
        return vec2_t{1064.0f, (e - 1.0f) * 768.0f};
    if (e < 3.0f)
        return vec2_t{(1.0f - (e - 2.0f)) * 1024.0f, 808.0f};
    return vec2_t{-40.0f, (1.0f - (e - 3.0f)) * 768.0f};
}

bool GameState::IsWaveFlagActive(const char *flag)
{
    // A flag counts as active when its text appears anywhere in the current node's flags string.
    return wave_flags && flag && strstr(wave_flags, flag) != nullptr;
}

bool GameState::ProcessWaveEffects(DMNode *node)
{
    // A null node counts as done, so the caller goes on.
    if (!node)
        return true;
    Scape *world = GetScape();
    if (const char *sound = NodeText(node, "sound"))
        PlayNamedSound(sound, WaveNumber(node, "volume", 1.0f), WaveNumber(node, "pan", 1.0f), WaveNumber(node, "freq", 1.0f));
    if (IsWaveFlagActive("BOSS_WAVE"))
        PlayNamedSound("sfx/boss_incoming");
    if (const char *fx_name = NodeText(node, "fx")) {
        PartMan *layer = world ? (IsWaveFlagActive("BACK") ? world->ground_parts : world->top_parts) : nullptr;
        // Unlike a spawn, an effect without a position lands at (1024, 768).
        vec2_t at = {WaveNumber(node, "pos_x", 1.0f) * 1024.0f, WaveNumber(node, "pos_y", 1.0f) * 768.0f};
        SpawnEffect(layer, pbman.GetFX(fx_name), at, WaveNumber(node, "angle", 0.0f), WaveNumber(node, "delay", 0.0f));
    }
    const char *enable = NodeText(node, "enable_emitter");
    const char *disable = NodeText(node, "disable_emitter");
    // When a node both enables and disables, only the enable is used.
    const char *emitter = enable ? enable : disable;
    if (emitter && world) {
        uint8_t wanted = enable ? 1 : 0;
        bool later = IsWaveFlagActive("WHEN_NO_ENEMIES_LEFT_TO_SPAWN");
        for (int i = 0; i < world->emitters.Count(); i++) {
            ScapeEmitter &em = world->emitters[i];
            // Emitters already in the wanted state are left alone. With
            // WHEN_NO_ENEMIES_LEFT_TO_SPAWN, only the mode is set and the emitter is not switched
            // now.
            if (strcmp(em.id, emitter) != 0 || em.active == wanted)
                continue;
            if (later)
                em.mode = 1;
            else
                em.active = wanted;
        }
    }
    // Any node that has a delay key, a TUTORIAL node's included, stops the script here. WaveFlow
    // counts script_wait down before the next step.
    if (NodeText(node, "delay")) {
        script_wait = WaveNumber(node, "delay", 0.0f);
        return false;
    }
    return true;
}

void GameState::SetupNextWave()
{
    DMArray *waves = level_db ? level_db->GetArray("waves") : nullptr;
    if (!waves)
        return;
    // A second is added on every call, even when the script is already used up.
    wave_countdown += 1.0f;
    int count = waves->GetSize();
    // Past the end, nothing more is queued. WaveFlow counts the level as won once wave_script_pos
    // reaches the node count and the field and queue are empty.
    if (count <= 0 || wave_script_pos >= count)
        return;
    Scape *world = GetScape();
    SpawnManager *spawns = world ? world->spawn_manager : nullptr;
    // The first spawn falls 1.1 s after the spawn manager's current clock.
    uint32_t t = (spawns ? spawns->clock : 0) + 1100;
    int stars = GetCurrentStarRating();

    for (bool first = true;; first = false) {
        DMNode *node = waves->GetNode(wave_script_pos % count);
        wave_script_pos++;
        if (!node)
            return;
        // A WAVE_START after the first node belongs to the next call, so the position is stepped
        // back onto it.
        if (TypeIs(node, "WAVE_START") && !first) {
            wave_script_pos--;
            return;
        }
        // A DELAY node is consumed and ends the call. A positive delay replaces the countdown
        // before the next wave; zero or less leaves it as it is.
        if (TypeIs(node, "DELAY")) {
            int seconds = SaturatedInt(WaveNumber(node, "delay", 0.0f));
            if (seconds > 0)
                wave_countdown = (float)seconds;
            return;
        }
        if (TypeIs(node, "WAVE_START")) {
            wave_number++;
            wave_banner_phase = 0.001f;
            between_waves_phase = 0.0f;
            wave_banner_text = NodeText(node, "text");
            if (troopers_spawned != living_troopers)
                pending_reinforcements++;
        }
        wave_flags = NodeText(node, "flags");
        if (TypeIs(node, "TUTORIAL"))
            TutorialNode(*this, node);
        if (TypeIs(node, "SPAWN")) {
            int num = WaveCount(node, "num", 1);
            // Fewer stars mean fewer enemies. With num 10 and 3 stars: 10 + 10 x 2 x (-0.1) + 0.5
            // = 8.5 before conversion; with 5 stars the count stays num. At least one entity is
            // always queued.
            int n = SaturatedInt((float)num + (float)num * (float)(5 - stars) * -0.1f + 0.5f);
            // In level mode, the script position serves as the wave index, so later nodes get
            // tougher enemies.
            SpawnNode(*this, node, n < 1 ? 1 : n, true, wave_script_pos, t);
        }
        if (!ProcessWaveEffects(node) || wave_script_pos >= count)
            return;
    }
}

void GameState::SetupNextWaveAtRandom()
{
    DMArray *waves = level_db ? level_db->GetArray("waves") : nullptr;
    if (!waves)
        return;
    // The random-wave counter w picks the eligible blocks and sets the growth.
    int w = ++random_wave_counter;
    wave_countdown = delay_between_waves;
    wave_number++;
    Scape *world = GetScape();
    SpawnManager *spawns = world ? world->spawn_manager : nullptr;
    uint32_t t = (spawns ? spawns->clock : 0) + 1100;

    reinforcement_wave_pending = 0;
    // In SURVIVAL, every interval-th wave brings reinforcements; interval 5 gives waves 5, 10 and
    // so on. Any other wave clears the pending revivals.
    if (parms.game_mode == GAME_MODE_SURVIVAL && reinforcement_wave_interval > 0 &&
        w % reinforcement_wave_interval == 0)
        reinforcement_wave_pending = 1;
    else
        pending_reinforcements = 0;

    int count = waves->GetSize();
    std::vector<int> candidates;
    for (int i = 0; i < count; i++) {
        DMNode *node = waves->GetNode(i);
        if (!TypeIs(node, "WAVE_START"))
            continue;
        int min_wave = WaveCount(node, "min_wave", 1);
        int max_wave = WaveCount(node, "max_wave", 0);
        // Candidates hold index + 1 because wave_script_pos is one-based, so a block starts on its
        // own WAVE_START node.
        if (min_wave <= w && (max_wave == 0 || w <= max_wave))
            candidates.push_back(i + 1);
    }
    if (candidates.empty())
        return;  // nothing eligible: an empty wave without a banner

    int blocks;
    // With grouping_interval 4, wave 9 gets 9/4 + 1 = 3 blocks. A negative interval gives 2, 3, 3
    // and so on. The result is clamped to 1 to 3.
    if (grouping_interval > 0)
        blocks = w / grouping_interval + 1;
    else if (grouping_interval == 0)
        blocks = 1;
    else
        blocks = w < 3 ? w + 1 : 3;
    blocks = Clamp(blocks, 1, 3);
    // Each block's counts are divided by the number of blocks, so the total stays near that of one
    // block.
    double size_factor = 1.0 / (double)blocks;
    // An increase of 0.1 on wave 3 gives 1.1^2 = 1.21.
    double growth = pow(1.0 + (double)spawn_num_increase_per_wave, (double)(w - 1));

    wave_script_pos = candidates[AppRandom() % (int)candidates.size()];
    for (;;) {
        bool block_ended = false;
        // The bound limits one block to one lap of the array, wrapping through index 0, when no
        // other WAVE_START follows.
        for (int step = 0; step <= count; step++) {
            int index = (wave_script_pos - 1) % count;
            if (index < 0)
                index += count;
            DMNode *node = waves->GetNode(index);
            if (!node)
                return;
            if (TypeIs(node, "WAVE_START")) {
                if (step > 0) {
                    wave_script_pos--;
                    block_ended = true;
                    break;
                }
                wave_banner_phase = 0.001f;
                between_waves_phase = 0.0f;
                wave_banner_text = NodeText(node, "text");
            }
            wave_script_pos++;
            wave_flags = NodeText(node, "flags");
            if (TypeIs(node, "TUTORIAL"))
                TutorialNode(*this, node);
            if (TypeIs(node, "SPAWN")) {
                // For example, num 10, growth 1.21 and 2 blocks give 10 x 1.21 x 1.25 / 2 = 7.56,
                // so 7 entities.
                double n = (double)WaveCount(node, "num", 1) * growth * 1.25 * size_factor;
                if (!(n < kMaxSpawnsPerNode))
                    n = kMaxSpawnsPerNode;  // also NaN
                int whole = (int)n;
                SpawnNode(*this, node, whole < 1 ? 1 : whole, false, wave_number, t);
            }
            if (!ProcessWaveEffects(node))
                return;
        }
        // A block that ran a whole lap ends the wave. Otherwise another random eligible block is
        // appended until the block count runs out.
        if (!block_ended || blocks <= 1)
            return;
        blocks--;
        wave_script_pos = candidates[AppRandom() % (int)candidates.size()];
    }
}
