#pragma once
#include <cstdint>

#include "wire/registers.h"

namespace wire {

// Power modes of the PROM socket.
constexpr int16_t POWER_OFF = 1;
constexpr int16_t POWER_READ = 2;
constexpr int16_t POWER_PROGRAM = 3;

// What an address clock's pattern depends on.
struct ClockLines {
    int16_t powerMode = POWER_OFF;   // read mode and programming mode have a clock; the others none
    int16_t readSupply = 0;          // the read level of read mode (50 or 33)
    uint8_t supplySelect = 0;        // S
    bool resetActiveHigh = true;     // read mode holds the reset line inactive
};

// One address clock on the registers: reset down in programming mode, at the read level in read
// mode. A read supply without a pattern gets the off pattern instead.
void ClockAddress(Registers& registers, const ClockLines& lines);

// How a sequence gives its address clocks: on the registers, or as one port-driver request each.
class AddressClock {
public:
    virtual ~AddressClock() = default;
    virtual void Clock() = 0;
    // The largest parts' identifier lies 131,264 clocks in, most of a second of port time: the
    // run looks up every few milliseconds and ends early when it must (the codes it leads to are
    // then not the part's, and the caller, which ends too, does not use them).
    void Clocks(uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            if (i % kStepsBetweenWatches == kStepsBetweenWatches - 1 && !KeepGoing()) {
                return;
            }
            Clock();
        }
    }
    virtual bool KeepGoing() { return true; }
};

// Address clocks on the registers themselves.
class RegisterClock final : public AddressClock {
public:
    RegisterClock(Registers& registers, const ClockLines& lines) : registers(registers), lines(lines) {}
    void Clock() override { ClockAddress(registers, lines); }
    bool KeepGoing() override { return registers.KeepGoing(); }

private:
    Registers& registers;
    ClockLines lines;
};

}  // namespace wire
