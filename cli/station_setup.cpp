#include "cli/station_setup.h"

#include <cstdio>
#include <filesystem>

#include "buffer/part_image.h"
#include "buffer/record_transfer.h"
#include "driver/parallel_ports.h"

namespace cli {
namespace {

// The chip file's part, which must be of `type`; false with a text that names the file.
bool LoadChipFileOfType(const std::string& path, const PromDevice& type, sim::SimulatedProm& part, std::string& error) {
    if (!sim::LoadChipFile(path, part, error)) {
        return false;
    }
    if (part.type.name != type.name) {
        error = "chip file " + path + " holds a PROM of type " + part.type.name + ", not " + type.name;
        return false;
    }
    return true;
}

}  // namespace

Station::~Station() {
    programmer.reset();
}

bool Station::Open(std::string& error) {
    if (choice.Simulated()) {
        simulation = sim::Simulator::Start(choice.portBase, choice.direct, error);
        if (!simulation || !InsertSimulatedPart(0, error)) {
            return false;
        }
    } else {
        driver::PortChoice port;
        port.kind = choice.raw ? driver::PortKind::RawHardware : driver::PortKind::Hardware;
        port.base = choice.portBase;
        port.usbBridge = choice.usbBridge;
        hardwarePort = driver::OpenStationPort(port, error);
        if (!hardwarePort) {
            return false;
        }
        if (const std::string problem = hardwarePort->DriverProblem(); !problem.empty()) {
            error = "the port driver cannot use the " + driver::PortText(choice.portBase, choice.usbBridge) + ": " +
                    problem;
            return false;
        }
    }
    const driver::StationPort& port = simulation ? simulation->Port() : *hardwarePort;
    programmer = std::make_unique<Programmer>(port.PlatformVersion(), port.DirectPort(), choice.portBase,
                                              port.Priority());
    return !simulation || InjectFault(error);
}

// From here on the accesses of a fault's count are the command's own.
bool Station::InjectFault(std::string& error) {
    const FaultChoice& fault = choice.fault;
    if (fault.mishap == sim::Mishap::PartSwapped && (fault.swapType || !fault.swapFile.empty())) {
        sim::SimulatedProm part;
        if (!BuildSwappedInPart(part, error)) {
            return false;
        }
        simulation->Control().SwapPartAfter(fault.afterAccesses, part);
    } else if (fault.mishap) {
        simulation->Control().ScheduleMishap(*fault.mishap, fault.afterAccesses);
    }
    return true;
}

// A record or bitstream file by its name, any other file a chip file of the part's type.
bool Station::BuildSwappedInPart(sim::SimulatedProm& part, std::string& error) const {
    const FaultChoice& fault = choice.fault;
    part = sim::BlankPart(fault.swapType ? *fault.swapType : *choice.simulatedParts[partInSocket].type);
    const std::string& file = fault.swapFile;
    if (file.empty()) {
        return true;
    }
    std::string problem;
    if (FormatForFileName(std::filesystem::path(file).filename().string()) != RecordFormat::Unknown) {
        if (!LoadPartImage(file, part.type, part.contents, problem)) {
            error = "--fault swapped: " + problem;
            return false;
        }
        return true;
    }
    sim::SimulatedProm chip;
    if (!LoadChipFileOfType(file, part.type, chip, problem)) {
        error = "--fault swapped: " + problem;
        return false;
    }
    part.contents = chip.contents;   // its array alone: the option bits stay unprogrammed
    return true;
}

bool Station::InsertSimulatedPart(size_t index, std::string& error) {
    const SimulatedPart& chosen = choice.simulatedParts[index];
    const PromDevice& type = *chosen.type;
    partInSocket = index;
    std::error_code ignored;
    if (chosen.chipFile.empty() || !std::filesystem::exists(chosen.chipFile, ignored)) {
        simulation->Control().InsertBlankPart(type);
    } else {
        sim::SimulatedProm part;
        if (!LoadChipFileOfType(chosen.chipFile, type, part, error)) {
            return false;
        }
        simulation->Control().InsertPart(part);
    }
    if (!chosen.chipFile.empty()) {
        // Kept there, whatever ends this run: the part keeps what was programmed before the end.
        simulation->Control().BelongsToChipFile(chosen.chipFile);
    }
    return true;
}

void Station::InsertBlankSimulatedPart(size_t slot) {
    partInSocket = PartOfSlot(slot);
    simulation->Control().InsertBlankPart(*choice.simulatedParts[partInSocket].type);
}

bool Station::TakeSimulatedSlotPart(size_t slot, std::string& error) {
    return SaveChipFile(error) && InsertSimulatedPart(PartOfSlot(slot), error);
}

bool Station::SaveChipFile(std::string& error) {
    if (!simulation || choice.simulatedParts[partInSocket].chipFile.empty()) {
        return true;
    }
    return simulation->Control().SaveChipFile(choice.simulatedParts[partInSocket].chipFile, error);
}

}  // namespace cli
