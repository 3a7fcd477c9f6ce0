#include "driver/claimed_ports.h"

#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <atomic>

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

}  // namespace

bool WritePowerOff(KernelCalls& kernel, int fd) {
    unsigned char control = wire::pattern::kControlDisconnect;
    unsigned char data = wire::pattern::kSocketOff;
    const bool disconnected = kernel.Ioctl(fd, PPWCONTROL, &control) == 0;
    return kernel.Ioctl(fd, PPWDATA, &data) == 0 && disconnected;
}

bool PublishClaimedPort(KernelCalls& kernel, int fd) {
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

}  // namespace driver
