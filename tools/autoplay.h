// The unattended run's switches, read from the command line (only with the product
// feature AUTO_TESTING_MODE):
// - "--autoplay-mission CHAPTER:MISSION": the first time the test player acts on
//   "MainMenu" it enters that mission as the play menu does; a battle it leaves without
//   a result (the pause menu's way out) sends it back into that mission from the next
//   menu it acts on ("MainMenu" or "PlayMenu"), so the run's result is its mission's;
// - "--autoplay-stop N": after the N-th result screen shown ("LevelWon", "LevelLost",
//   "GameOver"; one per battle, however often it is clicked) the program shuts down, once
//   that screen and the screens the result leads through (a medal, the feature pages, a
//   completed chapter's page) are gone: a run that completes a chapter shows and clicks
//   the chapter's page; a loader that leads to the menus after a battle's result is no
//   refusal: the test player plays on from the menus;
// - a battle the loader transition refuses to enter (a mission it does not know, a file
//   of its level that cannot be read, a level that holds no battle, a kept battle not
//   resumed) ends an unattended run with status 1 at that first refusal, saying the
//   loader's reason: the run, whether it names a mission or plays the campaign, cannot do
//   what it was asked, whatever screen (a notice) covers the loader and whatever page (a
//   menu, a result, an unlock page) sent it there;
// - "--autoplay-limit S": a battle whose game clock passes S seconds with "Game" on top
//   is ended by the game's own loss path (its living troopers are killed, and its base);
//   the log names what was left: the wave script's place, the spawn queue, the living
//   enemies and troopers.
// - a screen the run leads to that cannot be shown (its script did not build it whole,
//   ScreenMan::Refused) ends the run with status 1, naming the screen;
// - "--autoplay-real-speed": the screen manager's fast forward stays off, so battles
//   run at the speed a player sees them;
// - "--autoplay-measure S": from the first frame of the first battle, S seconds of
//   frames are measured: the main thread's CPU time per frame (its thread clock from
//   one frame to the next: update, drawing, presenting and the wait) and the time
//   between frames; one line gives their mean, 99th percentile and spread, with the
//   process's peak memory (VmHWM) at that point.
// A seeded run ("--seed N") that is not at real speed nor measuring runs on a fixed
// frame clock: every frame counts kFixedFrameSeconds whatever the wall clock says, so
// that the same seed plays the same game however loaded the machine is.
// Each battle is named by its "CHAPTER:MISSION" in the log; its end is logged with its
// result screen and game seconds, the most entities it had in play at once and the
// process's peak memory. Main thread.
#ifndef TOOLS_AUTOPLAY_H
#define TOOLS_AUTOPLAY_H

#include <stdint.h>

#include <string>
#include <vector>

// The switches, each with the value it takes: a mission "CHAPTER:MISSION", a count (a
// whole decimal number of 0 to AutoplayRun::kMaxCount) or none.
struct AutoplaySwitch {
    const char *name;
    enum Kind { MISSION, COUNT, FLAG } kind;
};
const std::vector<AutoplaySwitch> &AutoplaySwitches();

class AutoplayRun {
public:
    // Reads the switches from the command line and logs them; forgets earlier ones. A
    // run asked for something it cannot read (a "--autoplay-" switch that is none of
    // them or is given twice, a value missing or not of its form) ends before it starts,
    // saying why, with a failure status; false then, and no switch is taken.
    bool Read(const char *command_line);
    // Ends the run with a failure status: logs "AI player: <why>; shutting down with
    // status 1." and asks the main loop to end.
    void EndRun(const std::string &why);
    // An unattended run: a mission, a stop or a battle limit was given, and nobody else
    // is there to play or end it.
    // The run did what it was asked but cannot stand as done (its progress was not all
    // saved): logs "AI player: <why>; the run ends with status 1." and sets that status;
    // the run is already ending.
    void FailAtEnd(const std::string &why);
    // At the run's end: an unattended run ended by a signal from outside before it did
    // what it was asked (its stop, or a failure it said) has not done it: logs "AI player:
    // the run was ended by <signal> before its stop (...); the run ends with status 1." on
    // standard error too, and sets that status. One ended after its stop was reached
    // (its last result screen up, counted or not yet) says so and keeps its status.
    void JudgeASignalledEnd();
    bool Unattended() const { return !mission.empty() || stop_after > 0 || limit_seconds > 0; }
    // The test player cannot play (it has no profile of its own): an unattended run ends,
    // saying why, with a failure status rather than wait at the menus for ever.
    void EndUnplayable(const char *why);
    // On "MainMenu" or "PlayMenu": the run's mission is entered, once, and again after
    // each battle left without a result; true when it was.
    bool EnterMissionFromMenu();
    // The seconds a frame counts: the engine's (wall-clock) ones, or the fixed frame
    // clock's step in a seeded run.
    float FrameSeconds(float engine_seconds) const;
    // Every frame of the test player: battle start, end and limit, and the stop.
    void Update(float dt);
    void Reset();

    std::string mission;      // "CHAPTER:MISSION", empty for none
    int stop_after = 0;       // result-screen clicks before shutdown; 0: never
    int limit_seconds = 0;    // game seconds a battle may last; 0: no limit
    bool real_speed = false;  // no fast forward
    int measure_seconds = 0;  // seconds of frames measured from the first battle; 0: none
    bool fixed_frame = false; // frames count kFixedFrameSeconds
    static constexpr float kFixedFrameSeconds = 1.0f / 60.0f;
    bool mission_sent = false;
    // The loader's count of battles it did not enter, as far as the run has read it.
    int refusals_read = 0;
    int results_shown = 0;  // battles that ended on a result screen
    bool shutdown_signalled = false;
    // The battle being watched.
    bool in_battle = false;
    bool limit_reached = false;
    std::string battle_mission;  // "CHAPTER:MISSION"
    float battle_seconds = 0.0f;
    // The battle clock's last value and the frame seconds it has not moved.
    uint32_t last_clock = 0;
    float still_seconds = 0.0f;
    bool stall_reported = false;
    int most_in_play = 0;  // entities in play at once, this battle
    // The measurement: 0 not started, 1 running, 2 done; the clocks at the last frame
    // and every frame's main-thread CPU time and distance from the one before (ns).
    int measuring = 0;
    int64_t measure_start_ns = 0;
    int64_t last_frame_ns = 0;
    int64_t last_cpu_ns = 0;
    std::vector<double> frame_cpu_ns;
    std::vector<double> frame_interval_ns;
    static constexpr int kMaxCount = 1000000;

private:
    void Measure();
    // The switches into the fields; what cannot be read, "" when all could.
    std::string ReadSwitches(const char *command_line);
};

// The process's peak resident memory (VmHWM) in kB; -1 where it cannot be read.
long PeakResidentKb();

extern AutoplayRun autoplay;

#endif
