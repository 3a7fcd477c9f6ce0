#pragma once
#include <cstdint>

#include "platform/device_transport.h"
#include "platform/register_port.h"
#include "wire/address_clock.h"
#include "wire/registers.h"

namespace driver {

// What every command packet says about the socket: the common 10-byte header.
struct PacketHeader {
    uint32_t argument = 0;
    int16_t readSupply = 0;
    int16_t powerMode = 0;
    uint8_t supplySelect = 0;   // S, added to the data-register patterns
    uint8_t resetPolarity = 0;  // 1 while the reset line is active high
};

// Reads the header from the first 10 bytes of a packet.
PacketHeader ParseHeader(const uint8_t* packet);

// The address clock the header's socket gets.
wire::ClockLines ClockLinesOf(const PacketHeader& header);

// The three registers of the port the driver owns, addressed from its base.
class PortSignals final : public wire::Registers {
public:
    // `keepGoing`: the watch of the request the driver runs; none for a run that is not watched.
    PortSignals(platform::RegisterPort& port, uint16_t base, const platform::RequestWatch* keepGoing = nullptr)
        : port(port), base(base), keepGoing(keepGoing) {}

    void Data(uint8_t value) override { port.Write(base, value); }
    void Control(uint8_t value) override { port.Write(static_cast<uint16_t>(base + 2), value); }
    uint8_t Status() override { return port.Read(static_cast<uint16_t>(base + 1)); }
    bool AccessLost() const override { return port.AccessLost(); }
    bool KeepGoing() override { return !port.AccessLost() && (!keepGoing || !*keepGoing || (*keepGoing)()); }

private:
    platform::RegisterPort& port;
    uint16_t base;
    const platform::RequestWatch* keepGoing;
};

}  // namespace driver
