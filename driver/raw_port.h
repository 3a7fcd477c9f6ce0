#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/kernel_calls.h"
#include "driver/parallel_ports.h"
#include "driver/ppdev_port.h"
#include "platform/register_port.h"

namespace driver {

// Parallel ports reached with the processor's port instructions, where the process may (root,
// or the CAP_SYS_RAWIO capability): no system call per access, so the engine's direct mode
// runs at the port's own speed. Only ports the kernel lists are ever touched, each claimed
// through ppdev first and held so for the whole session (the printer driver and other programs
// stay off it, and the kernel sets a card's mode so that the base is the data pins), then
// granted by ioperm. A USB bridge's port, which has no registers to reach, and an access
// anywhere else are refused without I/O; a refused access loses the port until an access to a
// port it holds.
class RawPort final : public platform::RegisterPort {
public:
    // nullptr, with the reason in `error`, when the kernel lists no port at `firstBase`, the port
    // cannot be claimed, or ioperm refuses it.
    static std::unique_ptr<RawPort> Open(uint16_t firstBase, const ParportPaths& paths, KernelCalls& kernel,
                                         std::string& error);
    // Gives the permissions back; each port's release leaves its programmer powered off.
    ~RawPort() override;
    RawPort(const RawPort&) = delete;
    RawPort& operator=(const RawPort&) = delete;

    void Write(uint16_t address, uint8_t value) override;
    uint8_t Read(uint16_t address) override;
    bool AccessLost() const override { return refused; }
    std::string LostAccessText() const override { return refusal; }

private:
    struct HeldPort {
        uint16_t base;
        std::unique_ptr<PpdevPort> claim;
    };

    RawPort(const ParportPaths& paths, KernelCalls& kernel) : paths(paths), kernel(kernel) {}
    // True when `address` is a register of a port held (claimed on first use).
    bool Granted(uint16_t address);
    bool Hold(uint16_t base, std::string& error);

    ParportPaths paths;
    KernelCalls& kernel;
    std::vector<HeldPort> held;
    uint16_t lastBase = 0;   // the base of the last access, to skip the search
    bool refused = false;
    std::string refusal;
};

// Raw access for real hardware, on the machine's kernel.
std::unique_ptr<platform::RegisterPort> OpenRawPort(uint16_t portBase, std::string& error);

}  // namespace driver
