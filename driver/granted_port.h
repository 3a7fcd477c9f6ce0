#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "driver/kernel_calls.h"
#include "driver/ppdev_port.h"
#include "platform/register_port.h"

namespace driver {

// One parallel port, claimed through ppdev and held so, whose three registers ioperm granted the
// process: each access is one processor instruction, no system call. An access to any other
// address is refused without I/O and loses the port.
class GrantedPort final : public platform::RegisterPort {
public:
    // Asks ioperm for the registers at `base` alone; nullptr, with why in `error`, when it refuses
    // (the claim is then handed back in `claim`).
    static std::unique_ptr<GrantedPort> Grant(std::unique_ptr<PpdevPort>& claim, uint16_t base, KernelCalls& kernel,
                                              std::string& error);

    void Write(uint16_t address, uint8_t value) override;
    uint8_t Read(uint16_t address) override;
    bool AccessLost() const override { return refused; }
    std::string LostAccessText() const override { return refusal; }

private:
    GrantedPort(std::unique_ptr<PpdevPort> claim, uint16_t base, KernelCalls& kernel)
        : claim(std::move(claim)), base(base), kernel(kernel) {}
    bool Granted(uint16_t address);

    std::unique_ptr<PpdevPort> claim;   // released last: the release switches the programmer off
    uint16_t base;
    KernelCalls& kernel;
    bool refused = false;
    std::string refusal;
};

}  // namespace driver
