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
    if (choice.simulatedType) {
        simulation = std::make_unique<sim::SimulatedStation>(choice.portBase, choice.direct);
        if (!InsertSimulatedPart(error)) {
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

bool Station::InsertSimulatedPart(std::string& error) {
    const PromDevice& type = *choice.simulatedType;
    std::error_code ignored;
    if (choice.chipFile.empty() || !std::filesystem::exists(choice.chipFile, ignored)) {
        simulation->programmer.InsertBlankPart(type);
        return true;
    }
    sim::SimulatedProm part;
    std::string loadError;
    if (!sim::LoadChipFile(choice.chipFile, part, loadError)) {
        error = loadError;   // it names the file
        return false;
    }
    if (part.type.name != type.name) {
        error = "chip file " + choice.chipFile + " holds a PROM of type " + part.type.name + ", not " + type.name;
        return false;
    }
    simulation->programmer.InsertPart(part);
    return true;
}

void Station::InsertBlankSimulatedPart() {
    simulation->programmer.InsertBlankPart(*choice.simulatedType);
}

bool Station::SaveChipFile(std::string& error) {
    if (choice.chipFile.empty()) {
        return true;
    }
    // A part pulled in the middle of the run keeps what the run did to it.
    const sim::SimulatedProm* part = simulation->programmer.Part();
    if (!part) {
        part = simulation->programmer.PulledPart();
    }
    if (!part) {
        error = "chip file " + choice.chipFile + ": the socket is empty";
        return false;
    }
    std::string saveError;
    // Written whole: a second Ctrl-C ends promtool at once, but not in the middle of this.
    const platform::StopSignalsHeld held;
    if (!sim::SaveChipFile(choice.chipFile, *part, saveError)) {
        error = "chip file " + choice.chipFile + ": " + saveError;
        return false;
    }
    return true;
}

}  // namespace cli
