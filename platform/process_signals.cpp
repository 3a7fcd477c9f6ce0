#include "platform/process_signals.h"

namespace platform {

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
