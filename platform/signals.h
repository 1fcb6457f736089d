// Shutdown signals: SIGTERM, SIGINT and SIGHUP become the navigator's exit request, so
// that a run ended from outside (kill, Ctrl-C, a closed terminal) shuts down like one
// the user closed: the application's Shutdown hook runs and the log gets its summary.
#ifndef OVDEV_SIGNALS_H
#define OVDEV_SIGNALS_H

namespace ovdev {

// Installs (or re-arms) the handlers of the three signals, for either backend; call it
// on the main thread after the backend is selected (it replaces SDL's own handlers).
// The first signal asks for the shutdown; any later one, while the shutdown runs, ends
// the process at once with status 1 (a hung shutdown can still be stopped), after
// writing to standard error that the run was cut short and the words SetCutShortWords
// last gave (what the shutdown had yet to make).
void InstallShutdownSignals();
// The shutdown signal the run received (0: none): a run ended from outside says what
// it must on standard error, but waits for no answer on the screen.
int ShutdownSignalReceived();
// What a second shutdown signal says on standard error before the process ends: the
// player's progress that would be lost at that moment ("" or null: nothing). Any thread.
void SetCutShortWords(const char *text);

namespace detail {

// On the pumping thread (bps_get_event): a signal that arrived becomes one navigator
// exit event. It stays pending until navigator events are requested, so a signal
// during start-up still ends the run once the main loop is up.
void DeliverShutdownSignal();
// True once the handlers are installed: blocking waits then wake at least every
// kSignalPollMs to deliver a pending signal.
bool ShutdownSignalsInstalled();
enum { kSignalPollMs = 50 };

}  // namespace detail
}  // namespace ovdev

#endif
