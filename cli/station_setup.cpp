#include "cli/station_setup.h"

#include <cstdio>
#include <filesystem>

#include "driver/parallel_ports.h"
#include "platform/process_signals.h"

namespace cli {

Station::~Station() {
    programmer.reset();
}

bool Station::Open(std::string& error) {
    if (choice.Simulated()) {
        simulation = std::make_unique<sim::SimulatedStation>(choice.portBase, choice.direct);
        if (!InsertSimulatedPart(0, error)) {
            return false;
        }
    } else {
        driver::PortChoice port;
        port.kind = choice.raw ? driver::PortKind::RawHardware : driver::PortKind::Hardware;
        port.base = choice.portBase;
        hardwarePort = driver::OpenStationPort(port, error);
        if (!hardwarePort) {
            return false;
        }
        if (const std::string problem = hardwarePort->DriverProblem(); !problem.empty()) {
            error = "the port driver cannot use the " + driver::PortText(choice.portBase) + ": " + problem;
            return false;
        }
    }
    const driver::StationPort& port = simulation ? *simulation->port : *hardwarePort;
    programmer = std::make_unique<Programmer>(port.PlatformVersion(), port.DirectPort(), choice.portBase,
                                              port.Priority());
    if (simulation) {
        InjectFault();
    }
    return true;
}

// From here on the accesses of a fault's count are the command's own.
void Station::InjectFault() {
    if (choice.fault.mishap) {
        simulation->programmer.ScheduleMishap(*choice.fault.mishap, choice.fault.afterAccesses);
    }
}

bool Station::InsertSimulatedPart(size_t index, std::string& error) {
    const SimulatedPart& chosen = choice.simulatedParts[index];
    const PromDevice& type = *chosen.type;
    partInSocket = index;
    std::error_code ignored;
    if (chosen.chipFile.empty() || !std::filesystem::exists(chosen.chipFile, ignored)) {
        simulation->programmer.InsertBlankPart(type);
        return true;
    }
    sim::SimulatedProm part;
    std::string loadError;
    if (!sim::LoadChipFile(chosen.chipFile, part, loadError)) {
        error = loadError;   // it names the file
        return false;
    }
    if (part.type.name != type.name) {
        error = "chip file " + chosen.chipFile + " holds a PROM of type " + part.type.name + ", not " + type.name;
        return false;
    }
    simulation->programmer.InsertPart(part);
    return true;
}

void Station::InsertBlankSimulatedPart(size_t slot) {
    partInSocket = PartOfSlot(slot);
    simulation->programmer.InsertBlankPart(*choice.simulatedParts[partInSocket].type);
}

bool Station::TakeSimulatedSlotPart(size_t slot, std::string& error) {
    return SaveChipFile(error) && InsertSimulatedPart(PartOfSlot(slot), error);
}

bool Station::SaveChipFile(std::string& error) {
    if (!simulation || choice.simulatedParts[partInSocket].chipFile.empty()) {
        return true;
    }
    const std::string& chipFile = choice.simulatedParts[partInSocket].chipFile;
    // A part pulled in the middle of the run keeps what the run did to it.
    const sim::SimulatedProm* part = simulation->programmer.Part();
    if (!part) {
        part = simulation->programmer.PulledPart();
    }
    if (!part) {
        error = "chip file " + chipFile + ": the socket is empty";
        return false;
    }
    std::string saveError;
    // Written whole: a second Ctrl-C ends promtool at once, but not in the middle of this.
    const platform::StopSignalsHeld held;
    if (!sim::SaveChipFile(chipFile, *part, saveError)) {
        error = "chip file " + chipFile + ": " + saveError;
        return false;
    }
    return true;
}

}  // namespace cli
