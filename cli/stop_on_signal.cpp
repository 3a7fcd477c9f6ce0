#include "cli/stop_on_signal.h"

#include <csignal>

#include "driver/claimed_ports.h"

namespace cli {
namespace {

std::atomic<std::atomic<bool>*> stopFlag{nullptr};
std::atomic<const std::atomic<bool>*> socketConnected{nullptr};
volatile std::sig_atomic_t caught = 0;

void AskToStop(int signal) {
    if (platform::PassedToMainThread(signal)) {
        return;
    }
    if (platform::IsSuspendSignal(signal)) {
        if (platform::SuspendedAtOnce(signal, socketConnected.load()) || caught != 0) {
            return;   // suspended and continued, or stopping already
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
    handled.emplace(AskToStop);
}

StopOnSignal::~StopOnSignal() {
    handled.reset();
    stopFlag.store(nullptr);
    socketConnected.store(nullptr);
}

int StopOnSignal::Signal() const {
    return caught;
}

}  // namespace cli
