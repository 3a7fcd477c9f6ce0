#include "driver/claimed_ports.h"

#include <linux/ppdev.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <atomic>
#include <cstdlib>

#include "platform/alternate_signal_stack.h"
#include "platform/process_signals.h"
#include "wire/register_patterns.h"

namespace driver {
namespace {

// A station holds one port; a raw port may claim each port the operator picks.
constexpr int kMaxClaimedPorts = 8;

// Filled before its descriptor is set, emptied by clearing the descriptor first: a handler that
// sees a descriptor sees its kernel.
struct ClaimedPort {
    std::atomic<KernelCalls*> kernel{nullptr};
    std::atomic<int> fd{-1};
};
ClaimedPort claimed[kMaxClaimedPorts];

// The faults, and the signals whose default ends the process with a core dump: an abort (and
// std::terminate), a CPU limit hit (RLIMIT_CPU, or RLIMIT_RTTIME in a real-time spin), a file
// size limit, a system call a filter refused, a trap.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGXCPU, SIGXFSZ, SIGSYS, SIGTRAP};

// A fault is its thread's own; a CPU limit's signal may come to any thread of the process, and
// is the main thread's to take, as the stop signals are.
void EndOnCrash(int signal) {
    if (signal != SIGXCPU || !platform::PassedToMainThread(signal)) {
        EndWithSocketOff(signal);
    }
}

}  // namespace

bool WritePowerOff(KernelCalls& kernel, int fd) {
    unsigned char control = wire::pattern::kControlDisconnect;
    unsigned char data = wire::pattern::kSocketOff;
    const bool disconnected = kernel.Ioctl(fd, PPWCONTROL, &control) == 0;
    return kernel.Ioctl(fd, PPWDATA, &data) == 0 && disconnected;
}

bool PublishClaimedPort(KernelCalls& kernel, int fd) {
    // exit() runs no destructor of the objects that hold ports (Qt calls it when the display
    // connection is lost, from inside the event loop).
    [[maybe_unused]] static const bool offAtExit = std::atexit(PowerOffClaimedPorts) == 0;
    for (ClaimedPort& port : claimed) {
        if (port.fd.load() < 0) {
            port.kernel.store(&kernel);
            port.fd.store(fd);
            return true;
        }
    }
    return false;
}

void WithdrawClaimedPort(int fd) {
    for (ClaimedPort& port : claimed) {
        if (port.fd.load() == fd) {
            port.fd.store(-1);
        }
    }
}

void PowerOffClaimedPorts() {
    for (ClaimedPort& port : claimed) {
        const int fd = port.fd.load();
        if (fd >= 0) {
            WritePowerOff(*port.kernel.load(), fd);
        }
    }
}

void EndWithSocketOff(int signal) {
    PowerOffClaimedPorts();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // Blocked while its handler runs: taken, by default, as the handler returns.
    raise(signal);
}

void PowerOffOnCrash() {
    platform::HaveAlternateSignalStack();
    struct sigaction action {};
    action.sa_handler = EndOnCrash;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals) {
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace driver
