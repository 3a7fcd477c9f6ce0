#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "driver/kernel_calls.h"
#include "driver/parallel_ports.h"
#include "platform/register_port.h"

namespace driver {

// A real parallel port through Linux ppdev, claimed exclusively while open, in compatibility
// mode with the data lines driven, and published while claimed (driver/claimed_ports.h). The
// programmer is switched off first thing after the claim. Every register access is checked: the
// first that fails loses the port for good (no further I/O; reads give 0xFF) and says why.
class PpdevPort final : public platform::RegisterPort {
public:
    // nullptr, with the reason in `error`, when the port cannot be had.
    static std::unique_ptr<PpdevPort> Open(uint16_t portBase, const ParportPaths& paths, KernelCalls& kernel,
                                           std::string& error);
    // Claims the open ppdev node `fd` (taken over: closed when the claim fails) as the port at
    // `portBase`, named `device` in what it tells. nullptr, with the reason in `error` and the
    // kernel's refusal of the claim itself in `claimRefusal` (0 when something else failed).
    static std::unique_ptr<PpdevPort> Claim(KernelCalls& kernel, int fd, uint16_t portBase, const std::string& device,
                                            std::string& error, int& claimRefusal);
    // Leaves the programmer powered off (control 0x0B, then data 0x02), then releases the port.
    ~PpdevPort() override;
    PpdevPort(const PpdevPort&) = delete;
    PpdevPort& operator=(const PpdevPort&) = delete;

    // Offsets 0 (data) and 2 (control) are written; the status register cannot be.
    void Write(uint16_t address, uint8_t value) override;
    // Offsets 0 to 2; 0 for any other address.
    uint8_t Read(uint16_t address) override;
    bool AccessLost() const override { return lost; }
    std::string LostAccessText() const override { return lostText; }

private:
    PpdevPort(KernelCalls& kernel, int fd, uint16_t base, std::string device);
    // One register ioctl; false, losing the port, when the kernel refuses it.
    bool Transfer(unsigned long request, unsigned char& byte);

    KernelCalls& kernel;
    int fd;
    uint16_t base;
    std::string device;
    bool lost = false;
    std::string lostText;
};

// Opens the ppdev node of the port at `portBase` (the `usbBridge`th USB bridge for theirs) for
// reading and writing, as this user (the node's group decides): its descriptor, its name in
// `device`; -1, with the reason in `error`.
int OpenParportNode(uint16_t portBase, unsigned usbBridge, const ParportPaths& paths, KernelCalls& kernel,
                    std::string& device, std::string& error);

// Why the kernel refused (`error`, an errno) the exclusive claim of `device`, naming `holder`, who
// holds it as `promtool ports` says ("" when unknown).
std::string ClaimFailureText(const std::string& device, int error, const std::string& holder);

}  // namespace driver
