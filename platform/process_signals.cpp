#include "platform/process_signals.h"

namespace platform {

StopSignalsHeld::StopSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kStopSignals) {
        sigaddset(&held, signal);
    }
    sigprocmask(SIG_BLOCK, &held, &before_);
}

StopSignalsHeld::~StopSignalsHeld() {
    sigprocmask(SIG_SETMASK, &before_, nullptr);
}

void SuspendProcess() {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    struct sigaction previous {};
    sigaction(SIGTSTP, &byDefault, &previous);
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, SIGTSTP);
    sigset_t before;
    raise(SIGTSTP);
    // In SIGTSTP's handler the signal is blocked, pending until here.
    sigprocmask(SIG_UNBLOCK, &suspend, &before);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGTSTP, &previous, nullptr);
}

}  // namespace platform
