#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/prom_device.h"
#include "platform/register_port.h"
#include "sim/virtual_clock.h"

namespace sim {

// Programmer faults an operator can inject.
enum class ProgrammerFault {
    None,
    Absent,          // nothing on the port: the status register always reads 0xFF
    FlatBattery,     // the loop-back stays at 0 and pulses program only some bits
    NoPulseAnswer,   // the micro controller never answers a pulse request
    EndlessPulse,    // a requested pulse starts and never ends
    PortLost,        // the PC's port stops answering (a card or its driver gone): no I/O reaches the box
    Vanished,        // the port card is gone without an error: every register reads 0x00, writes go nowhere
};

// What a rehearsal can make go wrong at a chosen moment: a programmer fault, the part taken out,
// the part taken out and a blank one of its type put in its place, or the operating system
// holding the station's process (it stalls from then on, at random).
enum class Mishap { Absent, FlatBattery, NoPulseAnswer, EndlessPulse, PortLost, Vanished, PartPulled, PartSwapped, Stall };
inline constexpr Mishap kEveryMishap[] = {Mishap::Absent,     Mishap::FlatBattery, Mishap::NoPulseAnswer,
                                          Mishap::EndlessPulse, Mishap::PortLost,  Mishap::Vanished,
                                          Mishap::PartPulled, Mishap::PartSwapped, Mishap::Stall};
// Its name on promtool's command line: "absent", "flat-battery", "no-pulse", "endless-pulse",
// "port-lost", "vanished", "pulled", "swapped", "stall".
const char* MishapName(Mishap mishap);

// Where the operating system holds the station's process: between two register accesses (the
// last call returned, the next one not yet made), or inside one, after it took effect and before
// the call returns.
enum class HoldPlace { BetweenAccesses, InsideAccess };
// The writes of a pulse request: the fall of the programming level that asks for the pulse, and
// the rise that releases it.
enum class PulseWrite { Request, Release };

// The PROM in the socket: its type, its stored bits and its option bits.
// Contents are kept in the buffer layout (bit 0 of byte 0 is the first bit delivered).
struct SimulatedProm {
    PromDevice type;
    std::vector<uint8_t> contents;     // sizeBits / 8 bytes, 0xFF when erased
    bool resetProgrammed = false;      // reset active low once programmed
    bool expressProgrammed = false;    // extended types only: parallel express output
    bool busyProgrammed = false;       // extended types only: busy pin pulled down

    // Faults of the part.
    uint8_t manufacturerCode = 0xC9;            // another value simulates a part of an unknown maker
    std::vector<std::pair<uint32_t, int>> weakWords;  // (word index, pulses needed: 2 or 3)
    std::vector<uint32_t> deadBits;             // array bit indexes that never program
};

// A part of `type` with its array erased and its option bits unprogrammed.
SimulatedProm BlankPart(const PromDevice& type);

// Pulses that reached a part in programming mode and programmed nothing, by cause.
struct RefusedPulses {
    uint64_t overVoltage = 0;    // 5 V selected where the part programs at 3.3 V
    uint64_t underVoltage = 0;   // 3.3 V selected where the part programs at 5 V
    uint64_t wrongProfile = 0;   // the control register did not select the part's pulse
    uint64_t disturbed = 0;      // a line or the control register changed before the pulse ended
    uint64_t releasedEarly = 0;  // an array pulse whose programming level was not held long enough
};

// The programmer box on the parallel port with a PROM socket, simulated at register level.
// Strict: a sequence the hardware would not accept gives wrong data or no answer (the rules
// are listed in README.md).
class SimulatedProgrammer final : public platform::RegisterPort {
public:
    // The micro controller answers a pulse request (a fall of data bit 7) after this delay
    // and holds status bit 7 low for the pulse width.
    static constexpr uint64_t kPulseStartDelayMicroseconds = 20;
    static constexpr uint64_t kPulseWidthMicroseconds = 200;
    // One register access: 1 µs on a mainboard port, 0.3 µs on a PCI Express card.
    static constexpr uint32_t kMainboardAccessNanoseconds = 1000;
    static constexpr uint32_t kExpressCardAccessNanoseconds = 300;
    // The spans the operating system holds the process for when it stalls.
    static constexpr uint64_t kShortestStallMicroseconds = 100;
    static constexpr uint64_t kLongestStallMicroseconds = 50'000;

    explicit SimulatedProgrammer(VirtualClock& clock, uint16_t portBase = 0x378);
    ~SimulatedProgrammer() override;

    void Write(uint16_t address, uint8_t value) override;
    uint8_t Read(uint16_t address) override;
    bool AccessLost() const override;
    std::string LostAccessText() const override;

    // The port the programmer hangs on: accesses to any other address reach nothing.
    void PlugInto(uint16_t portBase);
    uint16_t PortBase() const;

    // Socket. An inserted part's contents are cut or padded (erased) to its type's size.
    void InsertPart(const SimulatedProm& part);
    void InsertBlankPart(const PromDevice& type);
    void RemovePart();
    // Removes the part after `accesses` more register accesses (a part pulled mid-operation).
    void RemovePartAfter(uint64_t accesses);
    // Removes the part after `accesses` more register accesses and inserts `replacement` in its
    // place, or without one a blank part of the removed one's type (a part changed mid-operation;
    // pushed into a powered socket, it gives nothing until the socket is powered off and up again).
    void SwapPartAfter(uint64_t accesses, std::optional<SimulatedProm> replacement = std::nullopt);
    const SimulatedProm* Part() const;
    SimulatedProm* Part();
    // The part last taken out of the socket (pulled or swapped out), as it was then; nullptr if none was.
    const SimulatedProm* PulledPart() const;

    void SetFault(ProgrammerFault fault);
    // Sets `fault` after `accesses` more register accesses (a cable or battery that gives out
    // in the middle of an operation).
    void SetFaultAfter(ProgrammerFault fault, uint64_t accesses);
    // Lets `mishap` happen after `accesses` more register accesses.
    void ScheduleMishap(Mishap mishap, uint64_t accesses);

    // The process is held (the clock runs on, no access is made) for `microseconds` before access
    // `accesses` from now (0 for the next), or inside it: once it took effect, before the call
    // returns, as a system call preempted on its way back or an interrupt after a port
    // instruction holds it.
    void HoldProcessAfter(uint64_t accesses, uint64_t microseconds, HoldPlace place = HoldPlace::BetweenAccesses);
    // The process is held for `microseconds` at the write that makes the `request`th powered pulse
    // request from now (1 for the next), or at the write that releases it: right after the write,
    // or inside it. The moments a preempted station misreads a pulse.
    void HoldProcessAtPulse(uint64_t request, PulseWrite write, uint64_t microseconds, HoldPlace place);
    // The process is held at access `accesses` from now, and then again and again at random
    // accesses, each time for a random span between the shortest and longest stall, before the
    // access or inside it at random. `seed` makes the stalls repeatable.
    void StallFrom(uint64_t accesses, uint64_t seed);
    void SetAccessNanoseconds(uint32_t nanoseconds);
    // All the time the process was held for so far.
    uint64_t HeldMicroseconds() const;

    // Observability.
    struct RegisterWrite {
        uint64_t timeMicroseconds;
        uint8_t offset;   // 0 data, 2 control (1: a write to the status register, which does nothing)
        uint8_t value;
    };
    void SetWriteLogEnabled(bool enabled);   // off by default: a 2 MiB read makes many writes
    const std::vector<RegisterWrite>& WriteLog() const;
    void ClearWriteLog();
    // 1 off, 2 read, 3 programming, appended on change. The socket's own modes: a programming
    // power-up shows as 2, 1, 3 because it first powers up in read mode.
    const std::vector<int>& PowerModeHistory() const;
    uint64_t PulsesGiven() const;          // pulses that acted on a settled part in programming mode
    const RefusedPulses& Refused() const;  // pulses that reached the part and programmed nothing
    uint64_t PulseRequests() const;        // every falling edge of data bit 7
    // The falling edges of data bit 7 that leave the supply (data bit 6) on: requests for a
    // pulse, where the others are power-offs.
    uint64_t PoweredPulseRequests() const;
    // PulsesGiven and PoweredPulseRequests when the last fault or removal scheduled "after N
    // accesses" took effect.
    uint64_t PulsesGivenBeforeScheduledEvent() const;
    uint64_t PoweredPulseRequestsBeforeScheduledEvent() const;
    // Whether the status register was read after that event: whatever the station made of the
    // part after it, it made of the fault.
    bool StatusReadAfterScheduledEvent() const;
    uint64_t RegisterAccesses() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

// Virtual chip files keep a simulated PROM between runs (format in README.md).
bool SaveChipFile(const std::string& path, const SimulatedProm& part, std::string& error);
bool LoadChipFile(const std::string& path, SimulatedProm& part, std::string& error);
// The same in memory: the contents a save writes, and a load of `contents` whose error texts
// name the file `name`.
bool ChipFileContents(const SimulatedProm& part, std::string& contents, std::string& error);
bool ParseChipFile(std::string_view contents, const std::string& name, SimulatedProm& part, std::string& error);

}  // namespace sim
