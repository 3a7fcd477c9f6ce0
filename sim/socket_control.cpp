#include "sim/socket_control.h"

#include "platform/process_signals.h"

namespace sim {

std::optional<SimulatedProm> LocalSocketControl::PartInSocket() {
    const SimulatedProm* part = programmer.Part();
    if (!part) {
        return std::nullopt;
    }
    SimulatedProm kept;
    kept.type = part->type;
    kept.contents = part->contents;
    kept.resetProgrammed = part->resetProgrammed;
    kept.expressProgrammed = part->expressProgrammed;
    kept.busyProgrammed = part->busyProgrammed;
    return kept;
}

bool LocalSocketControl::SaveChipFile(const std::string& chipFile, std::string& error) {
    // A part pulled in the middle of the run keeps what the run did to it.
    const SimulatedProm* part = programmer.Part();
    if (!part) {
        part = programmer.PulledPart();
    }
    if (!part) {
        error = "chip file " + chipFile + ": the socket is empty";
        return false;
    }
    std::string saveError;
    // Written whole: a second Ctrl-C ends the program at once, but not in the middle of this.
    const platform::StopSignalsHeld held;
    if (!sim::SaveChipFile(chipFile, *part, saveError)) {
        error = "chip file " + chipFile + ": " + saveError;
        return false;
    }
    return true;
}

}  // namespace sim
