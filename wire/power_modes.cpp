#include "wire/power_modes.h"

#include "wire/delay.h"
#include "wire/register_patterns.h"

namespace wire {
namespace {

void SocketOff(Registers& registers) {
    registers.Data(pattern::kSocketOff);
    registers.Control(pattern::kControlDisconnect);
}

}  // namespace

void PowerOff(Registers& registers, uint8_t s) {
    registers.Data(pattern::PoweringOff(s));
    Delay(registers, 10);
    SocketOff(registers);
    Delay(registers, 1000);
}

void PowerUpForProgramming(Registers& registers, uint8_t s) {
    registers.Data(pattern::EntryUnpowered(s));
    registers.Control(pattern::kControlConnect);
    registers.Data(pattern::ProgramIdle(s));
    if (!Delay(registers, 200)) {
        return;
    }
    registers.Data(pattern::EntryOff(s));
    Delay(registers, 50);
    registers.Data(pattern::EntryArmingClock(s));
    Delay(registers, 10);
    registers.Data(pattern::EntryOff(s));
    registers.Data(pattern::EntryArmingClock(s));
    Delay(registers, 10);
    registers.Data(pattern::DataClock(s));
    Delay(registers, 10);
    registers.Data(pattern::ProgramIdle(s));
    registers.Data(pattern::DataClock(s));
    registers.Data(pattern::ProgramIdle(s));
}

void PowerUpForReading(Registers& registers, int16_t readSupply, uint8_t s, bool resetActiveHigh) {
    registers.Data(pattern::ReadPowerUp(resetActiveHigh));
    registers.Control(pattern::kControlConnect);
    if (!Delay(registers, 200)) {
        return;
    }
    bool known = false;
    const uint8_t level = pattern::ReadLevel(readSupply, 0, known);
    if (known) {
        registers.Data(level);
    } else {
        SocketOff(registers);
    }
    if (Delay(registers, 1000)) {
        ResetAddressCounter(registers, readSupply, s, resetActiveHigh);
    }
}

void ResetAddressCounter(Registers& registers, int16_t readSupply, uint8_t s, bool resetActiveHigh) {
    bool known = false;
    const uint8_t level = pattern::ReadLevel(readSupply, s, known);
    if (!known) {
        SocketOff(registers);
        return;
    }
    // Reset active high: a short high; active low: a short low from the inactive high.
    const uint8_t inactive = resetActiveHigh ? level : level | line::kReset;
    const uint8_t active = resetActiveHigh ? level | line::kReset : level;
    registers.Data(inactive);
    registers.Data(active);
    registers.Data(inactive);
}

}  // namespace wire
