#pragma once
#include <cstdint>

#include "catalog/prom_device.h"
#include "wire/address_clock.h"
#include "wire/pulse_handshake.h"
#include "wire/registers.h"

namespace wire {

// The one-time option bits: reset polarity on every part, express output and busy pin on the
// extended parts.
enum class OptionBit { ResetPolarity, ExpressOutput, BusyPin };

// Where the express-output and busy-pin bits lie, in address clocks from the programming power-up.
constexpr uint32_t kExpressOutputClocks = 0x200A0;
constexpr uint32_t kBusyPinClocks = 0x200C0;

// The address clocks from the programming power-up to the bit.
uint32_t OptionBitClocks(OptionBit bit, const PromDevice& part);

// Before the address clocks to the reset-polarity bit: reset down, the serial line up.
void SelectResetBit(Registers& registers);

struct OptionPulse {
    PulseAnswer pulse = PulseAnswer::Complete;
    bool programmed = false;   // status bit 5 after the pulse: the bit reads programmed
};

// In programming mode, from the power-up (and for the reset bit after SelectResetBit): clocks to
// the bit, shifts in a word of zeros (a pulse programs an option bit only from an all-zero input
// register), pulses it in the part's profile, and reads the bit back.
OptionPulse ProgramOptionBitAt(Registers& registers, AddressClock& clock, OptionBit bit, const PromDevice& part);

}  // namespace wire
