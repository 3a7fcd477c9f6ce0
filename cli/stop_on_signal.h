#pragma once
#include "engine/programmer.h"

namespace cli {

// While it lives, Ctrl-C (SIGINT), SIGTERM, SIGHUP (a session that dropped) and SIGQUIT ask the
// programmer to stop: the operation under way ends at its next word or chunk and powers the
// socket off. Ctrl-Z (SIGTSTP) suspends the process at once while the socket is off; while the
// socket may be powered it asks the programmer to stop in the same way, and the caller suspends
// the process once the command has ended (Signal() is SIGTSTP). A second signal switches the
// claimed ports off and ends the process at once. One at a time.
class StopOnSignal {
public:
    explicit StopOnSignal(Programmer& programmer);
    ~StopOnSignal();
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

    // The signal that asked to stop, 0 for none.
    int Signal() const;
};

}  // namespace cli
