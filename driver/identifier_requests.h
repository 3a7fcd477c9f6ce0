#pragma once
#include <cstdint>

#include "driver/port_signals.h"
#include "wire/identifier.h"

namespace driver {

// After the header's number of address clocks from the programming power-up, shifts out the
// manufacturer and device codes, most significant bit first.
wire::IdentifierCodes ReadIdentifierCodes(PortSignals& signals, const PacketHeader& header);

// After the header's number of address clocks, reads one option bit: 1 while it is unprogrammed
// (status bit 5 reads 0), else 0.
uint8_t ReadOptionBit(PortSignals& signals, const PacketHeader& header);

}  // namespace driver
