#pragma once
#include <algorithm>
#include <memory>
#include <string>

#include "cli/command_line.h"
#include "driver/station_port.h"
#include "engine/programmer.h"
#include "station/simulator.h"

namespace cli {

// The programmer the part commands work with: the simulated one (with its part, from a chip
// file or blank) in direct or driver mode, or real hardware through the port driver over ppdev.
class Station {
public:
    explicit Station(const StationChoice& choice) : choice(choice) {}
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // False, with the reason in `error`, when the programmer or the part cannot be had.
    bool Open(std::string& error);
    Programmer& GetProgrammer() { return *programmer; }
    bool IsSimulated() const { return simulation != nullptr; }
    // Puts a new blank part of the simulated type of chain slot `slot` in the socket, in place
    // of the one there.
    void InsertBlankSimulatedPart(size_t slot = 0);
    // The simulated socket takes the part of chain slot `slot` (the last simulated part for a
    // slot past them), the one there written back to its chip file first. False, with the
    // reason in `error`, when either file fails.
    bool TakeSimulatedSlotPart(size_t slot, std::string& error);
    // Writes the simulated part back to its chip file; true when there is none.
    bool SaveChipFile(std::string& error);

private:
    // Simulated part `index` of the choice, from its chip file or blank.
    bool InsertSimulatedPart(size_t index, std::string& error);
    size_t PartOfSlot(size_t slot) const { return std::min(slot, choice.simulatedParts.size() - 1); }
    // Schedules the fault chosen; false, with the reason, when the part a swap puts in cannot be had.
    bool InjectFault(std::string& error);
    bool BuildSwappedInPart(sim::SimulatedProm& part, std::string& error) const;

    StationChoice choice;
    size_t partInSocket = 0;   // which of the simulated parts
    // The programmer's port, simulated or real; declared first: outlives the programmer.
    std::unique_ptr<sim::Simulator> simulation;
    std::unique_ptr<driver::StationPort> hardwarePort;
    std::unique_ptr<Programmer> programmer;
};

}  // namespace cli
