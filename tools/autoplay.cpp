// The unattended run's switches (see autoplay.h).
#include "tools/autoplay.h"
#include "ntextnumber.h"

#include "app/services/command-line.h"
#include "app/services/featureman.h"
#include "app/services/random.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "game/controls.h"
#include "game/entities/entity-types.h"
#include "game/entities/entity.h"
#include "game/entities/stock.h"
#include "game/entities/weapons.h"
#include "game/gamestate.h"
#include "game/scape.h"
#include "game/screens/loader-transition.h"
#include "game/spawn-manager.h"
#include "tools/ai-player.h"
#include "nstring.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>

AutoplayRun autoplay;

namespace {

bool IsResultScreen(const char *name)
{
    return nStringsMatch(name, "LevelWon") || nStringsMatch(name, "LevelLost") || nStringsMatch(name, "GameOver");
}

// The screens a won battle's result leads through before the play goes on: the medal
// notice, the unlocked features and a completed chapter's page.
bool IsPageAfterResult(const char *name)
{
    const size_t n = strlen(name);
    return nStringsMatch(name, "AchievementUnlocked") || nStringsMatch(name, "FeatureUnlocked") ||
           (strncmp(name, "Chapter_", 8) == 0 && n > 10 && strcmp(name + n - 10, "_Completed") == 0);
}

const char kSwitchHead[] = "--autoplay-";

// A count's value: a whole decimal number of 0 to kMaxCount, digits only; -1 for
// anything else.
int CountOf(const std::string &text)
{
    if (text.empty() || text.size() > 7)
        return -1;
    for (char c : text)
        if (c < '0' || c > '9')
            return -1;
    int v = 0;
    if (nTextReadInt(text.c_str(), &v, 0, AutoplayRun::kMaxCount, NTEXT_WHOLE_TEXT) != NTEXT_NUMBER)
        return -1;
    return v;
}

// A mission's value: "CHAPTER:MISSION", both parts there, one colon.
bool MissionOf(const std::string &text)
{
    const size_t colon = text.find(':');
    return colon != std::string::npos && colon > 0 && colon + 1 < text.size() &&
           text.find(':', colon + 1) == std::string::npos;
}

// What keeps a battle at the limit going: the wave script's place, the spawn queue,
// every living enemy (type, position, hit points; the first 16) and the living troopers
// (position, hit points, target, range, walking speed), so that a maintainer sees which
// enemy the battle waits for and why the squad does not get to it.
void LogBattleLeft(Scape *world)
{
    SpawnManager *spawns = world ? world->spawn_manager : nullptr;
    ov->OV_Printf("AI player: at the limit: wave node %d of %d, advance state %d, script wait %.1f, tutorial %d, "
                  "spawn queue %s.\n",
                  game.wave_script_pos, game.num_wave_nodes, game.wave_advance_state, (double)game.script_wait,
                  (int)game.tutorial_shown, spawns && spawns->AreEnemiesLeftToSpawn() ? "waiting" : "empty");
    if (!world)
        return;
    Entity *left[64];
    int n = world->QueryEntitiesInFriendGroup((int)Entity::ALL_FLAGS, Entity::ENEMIES, left, 64);
    int shown = 0;
    for (int i = 0; i < n; i++) {
        Entity *e = left[i];
        if (e->state != Entity::STATE_ALIVE)
            continue;
        if (shown++ < 16)
            ov->OV_Printf("AI player: enemy left: '%s' at (%.0f, %.0f), %.0f hit points, flags %u.\n",
                          e->type->name ? e->type->name : "", (double)e->pos.x, (double)e->pos.y,
                          (double)e->hit_points, (unsigned)e->flags);
    }
    ov->OV_Printf("AI player: %d enemies left, %d marked as primary targets.\n", shown, controls.targets.Count());
    for (int i = 0; i < game.troopers.Count(); i++) {
        Entity *t = game.troopers[i];
        if (!t || !t->type || !t->IsAlive())
            continue;
        ov->OV_Printf("AI player: trooper '%s' at (%.0f, %.0f), %.0f hit points, target '%s', range %.0f, "
                      "speed %.0f.\n",
                      t->type->name ? t->type->name : "", (double)t->pos.x, (double)t->pos.y, (double)t->hit_points,
                      t->target && t->target->type && t->target->type->name ? t->target->type->name : "",
                      t->weapon ? (double)t->weapon->projectile_range : 0.0, (double)t->speed);
    }
}

// The battle in play, as the loader transition was given it: "CHAPTER:MISSION".
std::string BattleId()
{
    return std::string(game.parms.chapter_id) + ":" + game.parms.mission_id;
}

int64_t ClockNs(clockid_t clock)
{
    struct timespec ts;
    clock_gettime(clock, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

int EntitiesInPlay(const Scape *world)
{
    int n = 0;
    if (world && world->stock)
        for (int i = 0; i < world->stock->num_entities; i++)
            n += world->stock->entities[i].type != nullptr;
    return n;
}

struct Summary {
    double mean, p99, sd;
};

Summary Summarise(std::vector<double> values)
{
    Summary s = {0.0, 0.0, 0.0};
    if (values.empty())
        return s;
    for (double v : values)
        s.mean += v;
    s.mean /= (double)values.size();
    for (double v : values)
        s.sd += (v - s.mean) * (v - s.mean);
    s.sd = sqrt(s.sd / (double)values.size());
    std::sort(values.begin(), values.end());
    s.p99 = values[std::min(values.size() - 1, (size_t)ceil(0.99 * (double)values.size()) - 1)];
    return s;
}

}  // namespace

long PeakResidentKb()
{
    FILE *f = fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof line, f))
        if (strncmp(line, "VmHWM:", 6) == 0) {
            kb = nTextLeadingInt(line + 6);
            break;
        }
    fclose(f);
    return kb;
}

void AutoplayRun::Measure()
{
    int64_t now = ClockNs(CLOCK_MONOTONIC), cpu = ClockNs(CLOCK_THREAD_CPUTIME_ID);
    if (measuring == 0) {
        measuring = 1;
        measure_start_ns = now;
        frame_cpu_ns.clear();
        frame_interval_ns.clear();
        frame_cpu_ns.reserve((size_t)measure_seconds * 128);
        frame_interval_ns.reserve((size_t)measure_seconds * 128);
        ov->OV_Printf("AI player: measuring %d seconds of frames.\n", measure_seconds);
    } else {
        frame_cpu_ns.push_back((double)(cpu - last_cpu_ns));
        frame_interval_ns.push_back((double)(now - last_frame_ns));
    }
    last_frame_ns = now;
    last_cpu_ns = cpu;
    double seconds = (double)(now - measure_start_ns) / 1e9;
    if (seconds < (double)measure_seconds)
        return;
    measuring = 2;
    Summary c = Summarise(frame_cpu_ns), t = Summarise(frame_interval_ns);
    ov->OV_Printf("AI player: measured %d frames in %.1f s: main-thread CPU per frame mean %.3f ms, p99 %.3f ms; "
                  "frame time mean %.3f ms, p99 %.3f ms, sd %.3f ms; VmHWM %ld kB.\n",
                  (int)frame_cpu_ns.size(), seconds, c.mean / 1e6, c.p99 / 1e6, t.mean / 1e6, t.p99 / 1e6,
                  t.sd / 1e6, PeakResidentKb());
}

void AutoplayRun::Reset()
{
    *this = AutoplayRun();
    // Refusals before the run (or before a test's run) are not the run's.
    refusals_read = screen_loader_transition.refused_entries;
}

const std::vector<AutoplaySwitch> &AutoplaySwitches()
{
    static const std::vector<AutoplaySwitch> switches = {
        {"--autoplay-mission", AutoplaySwitch::MISSION}, {"--autoplay-stop", AutoplaySwitch::COUNT},
        {"--autoplay-limit", AutoplaySwitch::COUNT},     {"--autoplay-real-speed", AutoplaySwitch::FLAG},
        {"--autoplay-measure", AutoplaySwitch::COUNT},
    };
    return switches;
}

std::string AutoplayRun::ReadSwitches(const char *command_line)
{
    const std::vector<std::string> args = SplitCommandLine(command_line);
    std::vector<std::string> given;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string &arg = args[i];
        if (arg.compare(0, sizeof kSwitchHead - 1, kSwitchHead) != 0)
            continue;
        const AutoplaySwitch *rule = nullptr;
        for (const AutoplaySwitch &s : AutoplaySwitches())
            if (arg == s.name)
                rule = &s;
        if (!rule)
            return "'" + arg + "' is no switch of the test player";
        if (std::find(given.begin(), given.end(), arg) != given.end())
            return arg + " is given twice";
        given.push_back(arg);
        if (rule->kind == AutoplaySwitch::FLAG) {
            real_speed = true;
            continue;
        }
        if (i + 1 >= args.size() || args[i + 1].compare(0, 2, "--") == 0)
            return arg + " needs a value";
        const std::string &value = args[++i];
        if (rule->kind == AutoplaySwitch::MISSION) {
            if (!MissionOf(value))
                return arg + " needs CHAPTER:MISSION, not '" + value + "'";
            mission = value;
            continue;
        }
        const int count = CountOf(value);
        if (count < 0)
            return arg + " needs a whole number from 0 to " + std::to_string(kMaxCount) + ", not '" + value + "'";
        int &field = arg == "--autoplay-stop" ? stop_after : arg == "--autoplay-limit" ? limit_seconds : measure_seconds;
        field = count;
    }
    return "";
}

bool AutoplayRun::Read(const char *command_line)
{
    Reset();
    if (!feature_man.ProductFeatureExists("AUTO_TESTING_MODE"))
        return true;
    const std::string unreadable = ReadSwitches(command_line);
    if (!unreadable.empty()) {
        Reset();
        EndRun("the switches cannot be read: " + unreadable);
        return false;
    }
    uint32_t seed = 0;
    fixed_frame = AppGetRunSeed(&seed) && !real_speed && measure_seconds == 0;
    if (Unattended())
        ov->OV_Printf("AI player: mission '%s', stop after %d result screens, limit %d game seconds.\n",
                      mission.c_str(), stop_after, limit_seconds);
    if (real_speed || measure_seconds)
        ov->OV_Printf("AI player: %s speed, %d seconds of frames measured.\n", real_speed ? "real" : "fast-forward",
                      measure_seconds);
    if (fixed_frame)
        ov->OV_Printf("AI player: fixed frame clock of %.1f ms.\n", (double)(kFixedFrameSeconds * 1000.0f));
    return true;
}

float AutoplayRun::FrameSeconds(float engine_seconds) const
{
    return fixed_frame ? kFixedFrameSeconds : engine_seconds;
}

namespace {

// Every line logged so far at warning level or above, named for the run's judge (the
// log file keeps no level): an unattended run of the shipped game meets none.
void NameLoggedWarnings()
{
    const char *lines = ov->OV_CallExtension("LogLines", "WARNING");
    for (const char *at = lines; at && *at;) {
        const char *end = strchr(at, '\n');
        const int length = end ? (int)(end - at) : (int)strlen(at);
        ov->OV_Printf("AI player: logged at warning level or above: %.*s\n", length, at);
        at += length + (end ? 1 : 0);
    }
}

// The reason a run fails, logged and on standard error once, in every mode.
void SayFailure(const std::string &line)
{
    if (!ov->OV_CallExtension("Tell", line.c_str()))
        ov->OV_Printf("%s", line.c_str());
}

}  // namespace

void AutoplayRun::EndRun(const std::string &why)
{
    NameLoggedWarnings();
    shutdown_signalled = true;
    const bool failed = ov->OV_CallExtension("SetExitStatus", "1") != nullptr;
    SayFailure("AI player: " + why + "; shutting down" + (failed ? " with status 1" : "") + ".\n");
    ov->OV_SignalShutdown();
}

void AutoplayRun::FailAtEnd(const std::string &why)
{
    const bool failed = ov->OV_CallExtension("SetExitStatus", "1") != nullptr;
    SayFailure("AI player: " + why + (failed ? "; the run ends with status 1" : "") + ".\n");
}

void AutoplayRun::JudgeASignalledEnd()
{
    if (!Unattended() || shutdown_signalled)
        return;
    const char *signal = ov->OV_CallExtension("ShutdownSignal", nullptr);
    if (!signal)
        return;
    shutdown_signalled = true;
    // A battle whose result screen is up when the signal came has its result, though the
    // frame that counts it may not have come yet.
    Screen *top = sman.PeekScreen(0);
    const bool result_up = in_battle && top && top->name && IsResultScreen(top->name);
    const int played = results_shown + (result_up ? 1 : 0);
    std::string where = in_battle && !result_up ? "in battle '" + battle_mission + "', " : "";
    where += std::to_string(played) + " result screen" + (played == 1 ? "" : "s") + " played";
    if (stop_after > 0)
        where += " of " + std::to_string(stop_after);
    if (stop_after > 0 && played >= stop_after) {
        // Its stop was reached: the signal came while the last result's screens were up,
        // before the run ended by itself. What it was asked is played, so the signal does
        // not fail it; a failure it said (a save not made) keeps its status.
        SayFailure(std::string("AI player: the run was ended by ") + signal + " after its stop was reached (" + where +
                   "), while its last result's screens were up: what it was asked is played, so the signal "
                   "leaves the run's status as it is.\n");
        return;
    }
    FailAtEnd(std::string("the run was ended by ") + signal + " before its stop (" + where + ")");
}

void AutoplayRun::EndUnplayable(const char *why)
{
    if (!Unattended() || shutdown_signalled)
        return;
    EndRun(std::string("the unattended run cannot be played (") + why + ")");
}

bool AutoplayRun::EnterMissionFromMenu()
{
    if (mission.empty() || mission_sent)
        return false;
    mission_sent = true;
    Screen *loader = Screen::GetScreen("LoaderTransition");
    if (!loader) {
        EndRun("mission '" + mission + "' cannot be entered (the program has no 'LoaderTransition')");
        return false;
    }
    sman.SendScreenMessage(nullptr, loader, "ENTER_BATTLE", mission.c_str());
    sman.SwitchScreen("LoaderTransition");
    return true;
}

void AutoplayRun::Update(float dt)
{
    Screen *top = sman.PeekScreen(0);
    const char *top_name = top && top->name ? top->name : "";
    const bool game_on_top = strcmp(top_name, "Game") == 0;

    if (real_speed)
        sman.fast_forward = false;
    // A screen the menus lead to that cannot be shown, or one shown and taken away,
    // leaves the run nowhere to go.
    if (!sman.refused_screen.empty() && !shutdown_signalled)
        EndRun("screen " + sman.refused_screen +
               (sman.refused_screen_taken_away ? " was taken away" : " cannot be shown"));
    // A battle the loader was sent and did not enter: the run cannot do what it was asked
    // (a named mission, or the campaign's next one), and the first refusal ends it, read
    // from the loader itself whatever covers it or led to it.
    if (screen_loader_transition.refused_entries != refusals_read) {
        refusals_read = screen_loader_transition.refused_entries;
        if (Unattended() && !shutdown_signalled)
            EndRun(screen_loader_transition.last_refusal);
    }
    // A battle begins when "Game" comes up; one that comes up for another mission while
    // a battle was on (the loader transition was sent elsewhere) begins anew, so that
    // nothing of the new battle is credited to the one left.
    if (game_on_top && in_battle && battle_mission != BattleId()) {
        ov->OV_Printf("AI player: battle '%s' left for battle '%s' after %.1f game seconds.\n",
                      battle_mission.c_str(), BattleId().c_str(), (double)battle_seconds);
        in_battle = false;
    }
    if (game_on_top && !in_battle) {
        in_battle = true;
        limit_reached = false;
        stall_reported = false;
        still_seconds = 0.0f;
        most_in_play = 0;
        battle_seconds = 0.0f;
        battle_mission = BattleId();
    }
    if (measure_seconds > 0 && measuring < 2 && (measuring == 1 || (in_battle && game_on_top)))
        Measure();
    if (in_battle)
        most_in_play = std::max(most_in_play, EntitiesInPlay(scape.load()));
    if (in_battle && game_on_top) {
        // A battle whose clock stands still for two minutes of frames is a stall.
        if (game.game_clock != last_clock) {
            last_clock = game.game_clock;
            still_seconds = 0.0f;
        } else if ((still_seconds += dt) > 120.0f && !stall_reported) {
            stall_reported = true;
            ov->OV_Printf("AI player: nothing to press on 'Game'.\n");
        }
        battle_seconds = (float)game.game_clock / 1000.0f;
        if (limit_seconds > 0 && !limit_reached && battle_seconds > (float)limit_seconds) {
            limit_reached = true;
            ov->OV_Printf("AI player: battle '%s' reached the limit of %d game seconds.\n", battle_mission.c_str(),
                          limit_seconds);
            LogBattleLeft(scape.load());
        }
        // Not silently: the game's own loss path ends the battle. Troopers that arrive
        // later go too, and so does the base (a squad lost is no defeat where a base
        // stands, and the battle would wait for new troopers).
        if (limit_reached) {
            if (Scape *world = scape.load()) {
                for (int i = 0; i < game.troopers.Count(); i++) {
                    Entity *t = game.troopers[i];
                    if (t && t->type && t->IsAlive())
                        world->KillEntity(t, nullptr, false);
                }
                if (game.base && game.base->type && game.base->IsAlive())
                    world->KillEntity(game.base, nullptr, false);
            }
        }
    }
    if (in_battle && IsResultScreen(top_name)) {
        in_battle = false;
        results_shown++;
        ov->OV_Printf("AI player: battle '%s' ended with '%s' after %.1f game seconds.\n", battle_mission.c_str(),
                      top_name, (double)battle_seconds);
        // The figures the tuning reads.
        ov->OV_Printf("AI player: battle '%s': %d stars, %d kills, %d money earned.\n", battle_mission.c_str(),
                      strcmp(top_name, "LevelWon") == 0 ? (int)game.star_rating : 0,
                      game.regular_kills + game.boss_kills, game.money_earned);
        ov->OV_Printf("AI player: battle '%s': at most %d entities in play, VmHWM %ld kB.\n", battle_mission.c_str(),
                      most_in_play, PeakResidentKb());
    } else if (in_battle && (strcmp(top_name, "MainMenu") == 0 || strcmp(top_name, "PlayMenu") == 0)) {
        // Left without a result (the pause menu's way out). A run for one mission goes
        // back into it: its result must be that mission's, not the one the menus lead to.
        in_battle = false;
        ov->OV_Printf("AI player: battle '%s' ended with '%s' after %.1f game seconds.\n", battle_mission.c_str(),
                      top_name, (double)battle_seconds);
        if (!mission.empty() && mission_sent) {
            mission_sent = false;
            ov->OV_Printf("AI player: the battle was left without a result; back into '%s' from the menus.\n",
                          mission.c_str());
        }
    }

    // Each battle's result screen, once shown, counts towards the stop (however often it
    // is clicked); the stop waits while the result and the screens it leads through are
    // up (a medal, the feature pages, a chapter's page), so that a run that completes a
    // chapter shows the chapter's page first.
    if (stop_after > 0 && results_shown >= stop_after && !shutdown_signalled && !IsResultScreen(top_name) &&
        !IsPageAfterResult(top_name)) {
        shutdown_signalled = true;
        NameLoggedWarnings();
        ov->OV_Printf("AI player: %d result screens played; shutting down.\n", results_shown);
        ov->OV_SignalShutdown();
    }
}
