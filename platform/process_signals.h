#pragma once
#include <csignal>

namespace platform {

// The signals that stop the operation under way and end the program, as Ctrl-C does: the
// terminal's SIGINT and SIGQUIT, SIGHUP of a session that dropped, and SIGTERM.
inline constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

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

// Stops the process as Ctrl-Z does (SIGTSTP's default action) and returns once it is continued,
// SIGTSTP handled as before. Async-signal-safe; from SIGTSTP's own handler too.
void SuspendProcess();

}  // namespace platform
