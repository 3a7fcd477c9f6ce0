#pragma once
#include <cstdint>

#include "wire/address_clock.h"
#include "wire/registers.h"

namespace wire {

struct IdentifierCodes {
    uint16_t manufacturer = 0;
    uint16_t device = 0;
};

// In programming mode, `clockCount` address clocks from the power-up: the part presents its
// manufacturer and device codes, shifted out most significant bit first.
IdentifierCodes ReadIdentifierCodes(Registers& registers, AddressClock& clock, uint8_t s, uint32_t clockCount);

// In programming mode, `clockCount` address clocks from the power-up: true while the option bit
// there is unprogrammed (status bit 5 reads 0).
bool ReadOptionBitUnprogrammed(Registers& registers, AddressClock& clock, uint8_t s, uint32_t clockCount);

}  // namespace wire
