#include "cli/stop_on_signal.h"

#include <csignal>
#include <iterator>

#include "driver/claimed_ports.h"
#include "platform/process_signals.h"

namespace cli {
namespace {

using platform::kStopSignals;

std::atomic<std::atomic<bool>*> stopFlag{nullptr};
std::atomic<const std::atomic<bool>*> socketConnected{nullptr};
volatile std::sig_atomic_t caught = 0;
struct sigaction previousStop[std::size(kStopSignals)];
struct sigaction previousSuspend;

void AskToStop(int signal) {
    if (signal == SIGTSTP) {
        const std::atomic<bool>* connected = socketConnected.load();
        if (connected == nullptr || !connected->load()) {
            platform::SuspendProcess();
            return;
        }
        if (caught != 0) {
            return;   // stopping already
        }
    } else if (caught != 0) {
        // Asked twice: the operator wants out now.
        driver::EndWithSocketOff(signal);
        return;
    }
    caught = signal;
    if (std::atomic<bool>* flag = stopFlag.load()) {
        flag->store(true);
    }
}

}  // namespace

StopOnSignal::StopOnSignal(Programmer& programmer) {
    caught = 0;
    stopFlag.store(&programmer.stopRequested);
    socketConnected.store(&programmer.link.SocketConnected());
    struct sigaction action {};
    action.sa_handler = AskToStop;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], &action, &previousStop[i]);
    }
    sigaction(SIGTSTP, &action, &previousSuspend);
}

StopOnSignal::~StopOnSignal() {
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], &previousStop[i], nullptr);
    }
    sigaction(SIGTSTP, &previousSuspend, nullptr);
    stopFlag.store(nullptr);
    socketConnected.store(nullptr);
}

int StopOnSignal::Signal() const {
    return caught;
}

}  // namespace cli
