#pragma once
#include <optional>

#include "engine/programmer.h"
#include "platform/process_signals.h"

namespace cli {

// While it lives, the stop signals (Ctrl-C's SIGINT, SIGTERM, SIGHUP of a session that dropped,
// SIGQUIT and the others of platform::kStopSignals) ask the programmer to stop: the operation
// under way ends at its next word or chunk and powers the socket off. The suspend signals (Ctrl-Z's
// SIGTSTP, the terminal's SIGTTIN and SIGTTOU) suspend the process at once while the socket is
// off; while the socket may be powered they ask the programmer to stop in the same way, and the
// caller suspends the process once the command has ended (Signal() is that signal). A second
// signal switches the claimed ports off and ends the process at once. One at a time, on the
// main thread whichever thread they come to.
class StopOnSignal {
public:
    explicit StopOnSignal(Programmer& programmer);
    ~StopOnSignal();
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

    // The signal that asked to stop, 0 for none.
    int Signal() const;

private:
    std::optional<platform::StopAndSuspendHandled> handled;
};

}  // namespace cli
