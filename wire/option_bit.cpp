#include "wire/option_bit.h"

#include "wire/register_patterns.h"

namespace wire {
namespace {

// The values that reach one bit. The express and busy bits are selected with bit 2 set, whatever
// the part's supply; the reset bit is pulsed, and read, with the clock line up.
struct OptionSignals {
    uint8_t s;
    uint8_t control;
    uint8_t clockLine;
};

OptionSignals SignalsFor(OptionBit bit, const PromDevice& part) {
    if (bit != OptionBit::ResetPolarity) {
        return {line::kSupplySelect, pattern::kControlNewerOptionPulse, 0};
    }
    const bool newerFamily = FamilyOf(part.idCode) == ProgrammingFamily::Newer;
    return {SupplySelect(part.programSupply),
            newerFamily ? pattern::kControlNewerOptionPulse : pattern::kControlOlderOptionPulse, line::kClock};
}

}  // namespace

uint32_t OptionBitClocks(OptionBit bit, const PromDevice& part) {
    switch (bit) {
    case OptionBit::ResetPolarity:
        return part.optionClocks;
    case OptionBit::ExpressOutput:
        return kExpressOutputClocks;
    case OptionBit::BusyPin:
        return kBusyPinClocks;
    }
    return 0;
}

void SelectResetBit(Registers& registers) {
    registers.Data(pattern::ZeroBitClock(0));
    registers.Data(pattern::ResetBitSelect(0));
}

OptionPulse ProgramOptionBitAt(Registers& registers, AddressClock& clock, OptionBit bit, const PromDevice& part) {
    const OptionSignals signals = SignalsFor(bit, part);
    const uint8_t s = signals.s;
    clock.Clocks(OptionBitClocks(bit, part));
    if (bit == OptionBit::ResetPolarity) {
        registers.Data(pattern::ZeroBitClock(0));
    }
    for (uint32_t k = 0; k < part.wordSize; ++k) {
        registers.Data(pattern::ZeroBit(s));
        registers.Data(pattern::ZeroBitClock(s));
    }
    registers.Control(signals.control);
    OptionPulse result;
    const uint8_t up = signals.clockLine;
    result.pulse = RunProgrammingPulse(registers, pattern::PulseRequest(s) | up, pattern::ProgramIdle(s) | up, kTimedPulse);
    registers.Data(pattern::OutputLoad(s) | up);
    registers.Control(pattern::kControlNewerPulse);
    if (result.pulse == PulseAnswer::Complete) {
        result.programmed = (registers.Status() & status::kChipEnableOut) != 0;
    }
    return result;
}

}  // namespace wire
