#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "driver/driver_socket.h"
#include "sim/socket_control.h"

namespace sim {

// The room for what the simulator's controls pass (a part as its chip file's contents, a chip
// file's name) in the memory the simulator's program shares with its caller, past the clock.
constexpr uint32_t kControlAreaOffset = 64;

// The operator's hand on a simulator that runs inside its port-driver program: each control one
// message, answered by one. Between requests, or while a request waits for its "go on", the
// program is waiting for a message, so a control reaches it at the moments the operator's
// window runs in the simulator's own process too.
class RemoteSocketControl final : public SocketControl {
public:
    // `exchange` sends a message and receives its answer, false when the program is gone; `area`
    // is the shared room, `areaSize` its size.
    using Exchange = std::function<bool(const driver::SocketMessage& message, driver::SocketMessage& answer)>;
    RemoteSocketControl(Exchange exchange, uint8_t* area, uint32_t areaSize)
        : exchange(std::move(exchange)), area(area), areaSize(areaSize) {}

    void PlugInto(uint16_t portBase) override;
    void InsertPart(const SimulatedProm& part) override;
    void InsertBlankPart(const PromDevice& type) override;
    void RemovePart() override;
    void SwapPartAfter(uint64_t accesses, std::optional<SimulatedProm> replacement) override;
    void SetFault(ProgrammerFault fault) override;
    void ScheduleMishap(Mishap mishap, uint64_t accesses) override;
    std::optional<SimulatedProm> PartInSocket() override;
    bool SaveChipFile(const std::string& chipFile, std::string& error) override;
    void BelongsToChipFile(const std::string& chipFile) override;

private:
    // Sends `message`: true when the program did it; `answer` holds its answer.
    bool Send(const driver::SocketMessage& message, driver::SocketMessage& answer);
    bool Send(const driver::SocketMessage& message);
    // `part` put in the shared room: its size, 0 when it does not fit.
    uint32_t PutPart(const SimulatedProm& part);
    uint32_t PutText(const std::string& text);

    Exchange exchange;
    uint8_t* area;
    uint32_t areaSize;
};

// The other end: the simulator's program applying the caller's controls to its own simulator.
class SimulatorControls {
public:
    SimulatorControls(int socket, uint8_t* area, uint32_t areaSize, SimulatedProgrammer& programmer)
        : socket(socket), area(area), areaSize(areaSize), programmer(programmer), control(programmer) {}

    // Applies and answers `message`: false when it is no control.
    bool Serve(const driver::SocketMessage& message);
    // The part to the chip file it belongs to, if it changed since it was read or saved there:
    // the caller ended. False, with why, when that fails.
    bool WriteBack(std::string& error);

private:
    bool Answer(bool done, const std::string& why = {}, uint32_t size = 0);
    bool TakePart(uint32_t size, SimulatedProm& part, std::string& why) const;
    std::string TakeText(uint32_t size) const;
    // The contents of the chip file the part would be saved as; empty when there is no part.
    std::string ContentsToSave() const;

    int socket;
    uint8_t* area;
    uint32_t areaSize;
    SimulatedProgrammer& programmer;
    LocalSocketControl control;
    std::string chipFile;        // where the part belongs; empty for none
    std::string savedContents;   // the chip file's contents of the part when it was last there
};

}  // namespace sim
