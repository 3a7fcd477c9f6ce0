#include "wire/address_clock.h"

#include "wire/register_patterns.h"

namespace wire {

void ClockAddress(Registers& registers, const ClockLines& lines) {
    const uint8_t s = lines.supplySelect;
    if (lines.powerMode == POWER_PROGRAM) {
        registers.Data(pattern::DataClock(s));
        registers.Data(pattern::AddressClockLow(s));
        registers.Data(pattern::AddressClockLow(s));
        registers.Data(pattern::AddressClockHigh(s));
        registers.Data(pattern::DataClock(s));
    } else if (lines.powerMode == POWER_READ) {
        bool known = false;
        uint8_t level = pattern::ReadLevel(lines.readSupply, s, known);
        if (!known) {
            registers.Data(pattern::kSocketOff);
            registers.Control(pattern::kControlDisconnect);
            return;
        }
        if (!lines.resetActiveHigh) {
            level |= line::kReset;   // the reset line held inactive
        }
        registers.Data(level | line::kClock);
        registers.Data(level);
    }
}

}  // namespace wire
