#pragma once
#include <memory>
#include <string>

#include "cli/command_line.h"
#include "driver/station_port.h"
#include "engine/programmer.h"
#include "station/simulated_station.h"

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
    // Puts a new blank part of the simulated type in the socket, in place of the one there.
    void InsertBlankSimulatedPart();
    // Writes the simulated part back to its chip file; true when there is none.
    bool SaveChipFile(std::string& error);

private:
    bool InsertSimulatedPart(std::string& error);
    // Schedules the fault chosen; false, with the reason, when the part a swap puts in cannot be had.
    bool InjectFault(std::string& error);
    bool BuildSwappedInPart(sim::SimulatedProm& part, std::string& error) const;

    StationChoice choice;
    // The programmer's port, simulated or real; declared first: outlives the programmer.
    std::unique_ptr<sim::SimulatedStation> simulation;
    std::unique_ptr<driver::StationPort> hardwarePort;
    std::unique_ptr<Programmer> programmer;
};

}  // namespace cli
