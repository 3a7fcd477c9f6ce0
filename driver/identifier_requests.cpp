#include "driver/identifier_requests.h"

namespace driver {

wire::IdentifierCodes ReadIdentifierCodes(PortSignals& signals, const PacketHeader& header) {
    wire::RegisterClock clock(signals, ClockLinesOf(header));
    return wire::ReadIdentifierCodes(signals, clock, header.supplySelect, header.argument);
}

uint8_t ReadOptionBit(PortSignals& signals, const PacketHeader& header) {
    wire::RegisterClock clock(signals, ClockLinesOf(header));
    return wire::ReadOptionBitUnprogrammed(signals, clock, header.supplySelect, header.argument) ? 1 : 0;
}

}  // namespace driver
