#pragma once
#include <atomic>
#include <csignal>
#include <iterator>

namespace platform {

// The signals that stop the operation under way and end the program, as Ctrl-C does: the
// terminal's SIGINT and SIGQUIT, SIGHUP of a session that dropped, SIGTERM, and every other whose
// default ends the process while letting it finish first: the user signals, the timers' and
// SIGPWR of a power supply that is failing.
inline constexpr int kStopSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGUSR1,
                                       SIGUSR2, SIGALRM, SIGPROF, SIGVTALRM, SIGPWR};

// The signals that stop a process to be continued: Ctrl-Z's SIGTSTP, and the terminal's SIGTTIN
// and SIGTTOU for a background job that reads from it or (with `stty tostop`) writes to it.
inline constexpr int kSuspendSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

bool IsSuspendSignal(int signal);

// While it lives the stop signals wait (they are blocked, and arrive as it ends): for a step
// that must not be cut in two, such as writing the simulated part's chip file.
class StopSignalsHeld {
public:
    StopSignalsHeld();
    ~StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t before_;
};

// While it lives `handler` takes the stop and the suspend signals, on the alternate stack; a call
// that a suspend signal interrupted goes on once the process is continued. The handlers before
// come back as it ends.
class StopAndSuspendHandled {
public:
    explicit StopAndSuspendHandled(void (*handler)(int));
    ~StopAndSuspendHandled();
    StopAndSuspendHandled(const StopAndSuspendHandled&) = delete;
    StopAndSuspendHandled& operator=(const StopAndSuspendHandled&) = delete;

    // Takes the signals again, after SuspendedAtOnce let the terminal's through.
    void TakeAgain();

private:
    void (*handler)(int);
    struct sigaction previous[std::size(kStopSignals) + std::size(kSuspendSignals)];
};

// Stops the process as `signal` (one of kSuspendSignals) does by default and returns once it is
// continued, the signal handled as before. Async-signal-safe; from the signal's own handler too.
void SuspendProcess(int signal);

// For the handler of a suspend signal: suspends the process at once while the socket is off (or
// there is none), and is true. While it may be powered the process must not stop: the call that
// met the terminal's signal goes on from here on (a write goes out from the background, a read
// fails), until the handlers are taken again; false, and the caller stops the operation and
// suspends once the socket is off. Async-signal-safe.
bool SuspendedAtOnce(int signal, const std::atomic<bool>* socketConnected);

// For the handler of a signal sent to the whole process: on a thread other than the main one it
// passes the signal on to the main thread, whose alternate stack the handler then runs on and
// whose register accesses it interrupts, and is true. Async-signal-safe.
bool PassedToMainThread(int signal);

}  // namespace platform
