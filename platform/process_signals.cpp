#include "platform/process_signals.h"

#include <unistd.h>

#include <algorithm>

namespace platform {

bool IsSuspendSignal(int signal) {
    return std::find(std::begin(kSuspendSignals), std::end(kSuspendSignals), signal) != std::end(kSuspendSignals);
}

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

StopAndSuspendHandled::StopAndSuspendHandled(void (*handler)(int)) : handler(handler) {
    size_t i = 0;
    for (const int signal : kStopSignals) {
        sigaction(signal, nullptr, &previous[i++]);
    }
    for (const int signal : kSuspendSignals) {
        sigaction(signal, nullptr, &previous[i++]);
    }
    TakeAgain();
}

StopAndSuspendHandled::~StopAndSuspendHandled() {
    size_t i = 0;
    for (const int signal : kStopSignals) {
        sigaction(signal, &previous[i++], nullptr);
    }
    for (const int signal : kSuspendSignals) {
        sigaction(signal, &previous[i++], nullptr);
    }
}

void StopAndSuspendHandled::TakeAgain() {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // A stop interrupts a wait for input, so that it ends.
    for (const int signal : kStopSignals) {
        sigaction(signal, &action, nullptr);
    }
    action.sa_flags |= SA_RESTART;
    for (const int signal : kSuspendSignals) {
        sigaction(signal, &action, nullptr);
    }
}

void SuspendProcess(int signal) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    struct sigaction previous {};
    sigaction(signal, &byDefault, &previous);
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, signal);
    sigset_t before;
    raise(signal);
    // In the signal's handler it is blocked, pending until here.
    sigprocmask(SIG_UNBLOCK, &suspend, &before);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(signal, &previous, nullptr);
}

bool SuspendedAtOnce(int signal, const std::atomic<bool>* socketConnected) {
    if (socketConnected == nullptr || !socketConnected->load()) {
        SuspendProcess(signal);
        return true;
    }
    // The terminal's signal comes back at each retry of the call that met it, which would then
    // never end; ignored, it lets the call go on.
    if (signal != SIGTSTP) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(signal, &ignore, nullptr);
    }
    return false;
}

bool PassedToMainThread(int signal) {
    // The main thread's id is the process's.
    const pid_t process = ::getpid();
    if (::gettid() == process) {
        return false;
    }
    ::tgkill(process, process, signal);
    return true;
}

}  // namespace platform
