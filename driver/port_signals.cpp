#include "driver/port_signals.h"

#include "protocol/port_driver_protocol.h"

namespace driver {

PacketHeader ParseHeader(const uint8_t* packet) {
    using namespace port_driver;
    PacketHeader header;
    header.argument = Get32(packet + kArgumentOffset);
    header.readSupply = static_cast<int16_t>(Get16(packet + kReadSupplyOffset));
    header.powerMode = static_cast<int16_t>(Get16(packet + kPowerModeOffset));
    header.supplySelect = packet[kSupplySelectOffset];
    header.resetPolarity = packet[kResetPolarityOffset];
    return header;
}

wire::ClockLines ClockLinesOf(const PacketHeader& header) {
    return {header.powerMode, header.readSupply, header.supplySelect, header.resetPolarity == 1};
}

}  // namespace driver
