#include "driver/granted_port.h"

#include <cerrno>
#include <cstring>

namespace driver {
namespace {

constexpr uint16_t kRegisterCount = 3;   // data, status, control

}  // namespace

std::unique_ptr<GrantedPort> GrantedPort::Grant(std::unique_ptr<PpdevPort>& claim, uint16_t base, KernelCalls& kernel,
                                                std::string& error) {
    if (base == kUsbBridgeBase) {
        error = "a USB parallel bridge has no port registers to reach";
        return nullptr;
    }
    if (kernel.Ioperm(base, kRegisterCount, 1) != 0) {
        error = "raw port access to " + PortBaseText(base) + " refused: " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<GrantedPort>(new GrantedPort(std::move(claim), base, kernel));
}

bool GrantedPort::Granted(uint16_t address) {
    if (static_cast<uint16_t>(address - base) < kRegisterCount) {
        return true;
    }
    refused = true;
    refusal = "raw port access refused: " + PortBaseText(address) + " is not a register of the port at " +
              PortBaseText(base);
    return false;
}

void GrantedPort::Write(uint16_t address, uint8_t value) {
    if (Granted(address)) {
        kernel.Out(address, value);
    }
}

uint8_t GrantedPort::Read(uint16_t address) {
    return Granted(address) ? kernel.In(address) : 0xFF;
}

}  // namespace driver
