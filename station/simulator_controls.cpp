#include "station/simulator_controls.h"

#include <cstring>
#include <string_view>

#include "protocol/port_driver_socket.h"

using driver::SocketMessage;
using namespace port_driver::socket;

namespace sim {
namespace {

uint32_t Low(uint64_t value) {
    return static_cast<uint32_t>(value);
}
uint32_t High(uint64_t value) {
    return static_cast<uint32_t>(value >> 32);
}
uint64_t Joined(uint32_t low, uint32_t high) {
    return (static_cast<uint64_t>(high) << 32) | low;
}

// What the simulator's controls pass a part as: its chip file's contents, named for the errors.
constexpr const char* kPassedPartName = "the part passed to the simulator";

}  // namespace

bool RemoteSocketControl::Send(const SocketMessage& message, SocketMessage& answer) {
    return exchange(message, answer) && answer.kind == kSimulatorAnswer && answer.fields[0] == 1;
}

bool RemoteSocketControl::Send(const SocketMessage& message) {
    SocketMessage answer;
    return Send(message, answer);
}

uint32_t RemoteSocketControl::PutPart(const SimulatedProm& part) {
    // Cut or padded (erased) to the type's size, as the socket takes a part: a chip file holds
    // exactly that many bytes.
    SimulatedProm sized = part;
    sized.contents.resize(part.type.sizeBits / 8, 0xFF);
    std::string contents;
    std::string unused;
    if (!ChipFileContents(sized, contents, unused)) {
        return 0;
    }
    return PutText(contents);
}

uint32_t RemoteSocketControl::PutText(const std::string& text) {
    if (text.empty() || text.size() > areaSize) {
        return 0;
    }
    std::memcpy(area, text.data(), text.size());
    return static_cast<uint32_t>(text.size());
}

void RemoteSocketControl::PlugInto(uint16_t portBase) {
    Send({kPlugInto, {portBase, 0, 0}, {}});
}

void RemoteSocketControl::InsertPart(const SimulatedProm& part) {
    Send({kInsertPart, {PutPart(part), 0, 0}, {}});
}

void RemoteSocketControl::InsertBlankPart(const PromDevice& type) {
    InsertPart(BlankPart(type));
}

void RemoteSocketControl::RemovePart() {
    Send({kRemovePart, {}, {}});
}

void RemoteSocketControl::SwapPartAfter(uint64_t accesses, std::optional<SimulatedProm> replacement) {
    Send({kSwapPartAfter, {replacement ? PutPart(*replacement) : 0u, Low(accesses), High(accesses)}, {}});
}

void RemoteSocketControl::SetFault(ProgrammerFault fault) {
    Send({kSetFault, {static_cast<uint32_t>(fault), 0, 0}, {}});
}

void RemoteSocketControl::ScheduleMishap(Mishap mishap, uint64_t accesses) {
    Send({kScheduleMishap, {static_cast<uint32_t>(mishap), Low(accesses), High(accesses)}, {}});
}

std::optional<SimulatedProm> RemoteSocketControl::PartInSocket() {
    SocketMessage answer;
    SimulatedProm part;
    std::string unused;
    if (!Send({kPartInSocket, {}, {}}, answer) || answer.fields[1] > areaSize ||
        !ParseChipFile(std::string_view(reinterpret_cast<const char*>(area), answer.fields[1]), kPassedPartName, part,
                       unused)) {
        return std::nullopt;
    }
    return part;
}

bool RemoteSocketControl::SaveChipFile(const std::string& chipFile, std::string& error) {
    SocketMessage answer;
    if (Send({kSaveChipFile, {PutText(chipFile), 0, 0}, {}}, answer)) {
        return true;
    }
    error = answer.kind == kSimulatorAnswer
                ? answer.text
                : "chip file " + chipFile + ": not written: the simulator's port driver stopped with the part in its socket";
    return false;
}

void RemoteSocketControl::BelongsToChipFile(const std::string& chipFile) {
    Send({kBelongsToChipFile, {PutText(chipFile), 0, 0}, {}});
}

bool SimulatorControls::Answer(bool done, const std::string& why, uint32_t size) {
    driver::SendMessage(socket, {kSimulatorAnswer, {done ? 1u : 0u, size, 0}, why});
    return true;
}

bool SimulatorControls::TakePart(uint32_t size, SimulatedProm& part, std::string& why) const {
    return size <= areaSize &&
           ParseChipFile(std::string_view(reinterpret_cast<const char*>(area), size), kPassedPartName, part, why);
}

std::string SimulatorControls::TakeText(uint32_t size) const {
    return size <= areaSize ? std::string(reinterpret_cast<const char*>(area), size) : std::string();
}

std::string SimulatorControls::ContentsToSave() const {
    const SimulatedProm* part = programmer.Part() ? programmer.Part() : programmer.PulledPart();
    std::string contents;
    std::string unused;
    if (part) {
        ChipFileContents(*part, contents, unused);
    }
    return contents;
}

bool SimulatorControls::Serve(const SocketMessage& message) {
    const uint32_t* field = message.fields;
    SimulatedProm part;
    std::string why;
    switch (message.kind) {
    case kPlugInto:
        control.PlugInto(static_cast<uint16_t>(field[0]));
        return Answer(field[0] <= 0xFFFF);
    case kInsertPart:
        if (!TakePart(field[0], part, why)) {
            return Answer(false, why);
        }
        control.InsertPart(part);
        return Answer(true);
    case kRemovePart:
        control.RemovePart();
        return Answer(true);
    case kSwapPartAfter:
        if (field[0] != 0 && !TakePart(field[0], part, why)) {
            return Answer(false, why);
        }
        control.SwapPartAfter(Joined(field[1], field[2]), field[0] != 0 ? std::optional(part) : std::nullopt);
        return Answer(true);
    case kSetFault:
        if (field[0] > static_cast<uint32_t>(ProgrammerFault::Vanished)) {
            return Answer(false, "no such programmer fault");
        }
        control.SetFault(static_cast<ProgrammerFault>(field[0]));
        return Answer(true);
    case kScheduleMishap:
        if (field[0] > static_cast<uint32_t>(Mishap::Stall)) {
            return Answer(false, "no such mishap");
        }
        control.ScheduleMishap(static_cast<Mishap>(field[0]), Joined(field[1], field[2]));
        return Answer(true);
    case kPartInSocket: {
        std::string contents;
        const std::optional<SimulatedProm> inSocket = control.PartInSocket();
        if (!inSocket || !ChipFileContents(*inSocket, contents, why) || contents.size() > areaSize) {
            return Answer(false, why);
        }
        std::memcpy(area, contents.data(), contents.size());
        return Answer(true, {}, static_cast<uint32_t>(contents.size()));
    }
    case kSaveChipFile:
        chipFile = TakeText(field[0]);
        if (!control.SaveChipFile(chipFile, why)) {
            return Answer(false, why);
        }
        savedContents = ContentsToSave();
        return Answer(true);
    case kBelongsToChipFile:
        chipFile = TakeText(field[0]);
        savedContents = ContentsToSave();
        return Answer(true);
    default:
        return false;
    }
}

bool SimulatorControls::WriteBack(std::string& error) {
    if (chipFile.empty() || ContentsToSave() == savedContents) {
        return true;
    }
    return control.SaveChipFile(chipFile, error);
}

}  // namespace sim
