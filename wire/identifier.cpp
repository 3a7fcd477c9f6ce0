#include "wire/identifier.h"

#include "wire/delay.h"
#include "wire/register_patterns.h"

namespace wire {
namespace {

bool DataBit(Registers& registers) {
    return (registers.Status() & status::kDataOut) != 0;
}

// Takes bits `highestBit` down to 0 into `value`, each after a rise of the clock bit.
uint16_t ShiftOutBits(Registers& registers, uint8_t s, uint16_t value, int highestBit) {
    for (int bit = highestBit; bit >= 0; --bit) {
        registers.Data(pattern::OutputLoad(s));
        registers.Data(pattern::OutputLoad(s));
        registers.Data(pattern::OutputClock(s));
        if (DataBit(registers)) {
            value |= static_cast<uint16_t>(1u << bit);
        }
    }
    return value;
}

}  // namespace

IdentifierCodes ReadIdentifierCodes(Registers& registers, AddressClock& clock, uint8_t s, uint32_t clockCount) {
    clock.Clocks(clockCount);
    registers.Data(pattern::ProgramIdle(s));
    Delay(registers, 1);
    registers.Data(pattern::OutputLoad(s));
    // The manufacturer's top bit is out before any clock.
    const uint16_t topBit = DataBit(registers) ? 0x80 : 0;
    IdentifierCodes codes;
    codes.manufacturer = ShiftOutBits(registers, s, topBit, 6);
    codes.device = ShiftOutBits(registers, s, 0, 7);
    return codes;
}

bool ReadOptionBitUnprogrammed(Registers& registers, AddressClock& clock, uint8_t s, uint32_t clockCount) {
    registers.Data(pattern::DataClock(s));
    registers.Data(pattern::AddressClockHigh(s));
    clock.Clocks(clockCount);
    registers.Data(pattern::DataClock(s));
    registers.Data(pattern::OutputClock(s));
    const bool programmed = (registers.Status() & status::kChipEnableOut) != 0;
    registers.Data(pattern::DataClock(s));
    return !programmed;
}

}  // namespace wire
