#include "driver/raw_port.h"

#include <cerrno>
#include <cstring>

namespace driver {
namespace {

constexpr uint16_t kRegisterCount = 3;   // data, status, control

bool IsRegisterOf(uint16_t base, uint16_t address) {
    return static_cast<uint16_t>(address - base) < kRegisterCount;
}

}  // namespace

std::unique_ptr<RawPort> RawPort::Open(uint16_t firstBase, const ParportPaths& paths, KernelCalls& kernel,
                                       std::string& error) {
    std::unique_ptr<RawPort> port(new RawPort(paths, kernel));
    if (!port->Hold(firstBase, error)) {
        return nullptr;
    }
    return port;
}

RawPort::~RawPort() {
    for (const HeldPort& port : held) {
        kernel.Ioperm(port.base, kRegisterCount, 0);
    }
}

bool RawPort::Hold(uint16_t base, std::string& error) {
    if (base == kUsbBridgeBase) {
        error = "raw port access refused: a USB parallel bridge has no port registers to reach; use the port "
                "driver (without --raw)";
        return false;
    }
    std::string claimError;
    std::unique_ptr<PpdevPort> claim = PpdevPort::Open(base, paths, kernel, claimError);
    if (!claim) {
        error = "raw port access refused: " + claimError;
        return false;
    }
    if (kernel.Ioperm(base, kRegisterCount, 1) != 0) {
        const int reason = errno;
        if (reason == ENOSYS) {
            error = "this kernel does not allow raw port access; use the port driver (without --raw)";
            return false;
        }
        error = "raw port access to " + PortBaseText(base) + " refused: ";
        if (reason == EPERM && KernelLockedDown(paths.lockdown)) {
            error += "the kernel is locked down (Secure Boot), which allows it to no one, not even root; use the "
                     "port driver (without --raw)";
            return false;
        }
        error += std::strerror(reason);
        if (reason == EPERM) {
            error += " (it needs root or the CAP_SYS_RAWIO capability)";
        }
        return false;
    }
    held.push_back({base, std::move(claim)});
    lastBase = base;
    return true;
}

bool RawPort::Granted(uint16_t address) {
    if (!held.empty() && IsRegisterOf(lastBase, address)) {
        refused = false;
        return true;
    }
    for (const HeldPort& port : held) {
        if (IsRegisterOf(port.base, address)) {
            lastBase = port.base;
            refused = false;
            return true;
        }
    }
    for (const ParallelPort& listed : ListParallelPorts(paths)) {
        if (IsRegisterOf(listed.base, address)) {
            refused = !Hold(listed.base, refusal);
            return !refused;
        }
    }
    refused = true;
    refusal = "raw port access refused: " + PortBaseText(address) + " is not a register of a parallel port of "
              "this machine";
    return false;
}

void RawPort::Write(uint16_t address, uint8_t value) {
    if (Granted(address)) {
        kernel.Out(address, value);
    }
}

uint8_t RawPort::Read(uint16_t address) {
    return Granted(address) ? kernel.In(address) : 0xFF;
}

std::unique_ptr<platform::RegisterPort> OpenRawPort(uint16_t portBase, std::string& error) {
    return RawPort::Open(portBase, ParportPaths{}, SystemKernel(), error);
}

}  // namespace driver
