#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "catalog/prom_device.h"
#include "sim/simulated_programmer.h"

namespace sim {

// What an operator does to the simulated programmer box and its socket, wherever the simulator
// runs: in this process, or inside the simulator's port-driver program.
class SocketControl {
public:
    virtual ~SocketControl() = default;

    virtual void PlugInto(uint16_t portBase) = 0;
    virtual void InsertPart(const SimulatedProm& part) = 0;
    virtual void InsertBlankPart(const PromDevice& type) = 0;
    virtual void RemovePart() = 0;
    virtual void SwapPartAfter(uint64_t accesses, std::optional<SimulatedProm> replacement) = 0;
    virtual void SetFault(ProgrammerFault fault) = 0;
    virtual void ScheduleMishap(Mishap mishap, uint64_t accesses) = 0;
    // The part in the socket as a chip file keeps it (no injected faults); none when it is empty.
    virtual std::optional<SimulatedProm> PartInSocket() = 0;
    // Writes the part in the socket to `chipFile`, or the part last pulled out when the socket is
    // empty (it keeps what the run did to it). From then on the part belongs to that file: where
    // the simulator runs in a program of its own, that program writes it back there when its
    // caller ends, however it ends. False, with why, when there is no part or the file fails.
    virtual bool SaveChipFile(const std::string& chipFile, std::string& error) = 0;
    // The part in the socket came from `chipFile`: written back there as above, should the
    // caller end without saving it.
    virtual void BelongsToChipFile(const std::string& chipFile) = 0;
};

// The simulator in this process: the operator's hand on `programmer` itself.
class LocalSocketControl final : public SocketControl {
public:
    explicit LocalSocketControl(SimulatedProgrammer& programmer) : programmer(programmer) {}

    void PlugInto(uint16_t portBase) override { programmer.PlugInto(portBase); }
    void InsertPart(const SimulatedProm& part) override { programmer.InsertPart(part); }
    void InsertBlankPart(const PromDevice& type) override { programmer.InsertBlankPart(type); }
    void RemovePart() override { programmer.RemovePart(); }
    void SwapPartAfter(uint64_t accesses, std::optional<SimulatedProm> replacement) override {
        programmer.SwapPartAfter(accesses, std::move(replacement));
    }
    void SetFault(ProgrammerFault fault) override { programmer.SetFault(fault); }
    void ScheduleMishap(Mishap mishap, uint64_t accesses) override { programmer.ScheduleMishap(mishap, accesses); }
    std::optional<SimulatedProm> PartInSocket() override;
    bool SaveChipFile(const std::string& chipFile, std::string& error) override;
    // This process's own end is its caller's: nothing is left to write back then.
    void BelongsToChipFile(const std::string&) override {}

private:
    SimulatedProgrammer& programmer;
};

}  // namespace sim
