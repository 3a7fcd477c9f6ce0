// The lowest operations on the programmer: register access, power modes and clocks.
#include <cstdio>

#include "link/port_channels.h"
#include "link/port_link.h"
#include "protocol/port_driver_protocol.h"
#include "wire/power_modes.h"
#include "wire/register_patterns.h"

using namespace port_driver;

namespace {

constexpr uint16_t kStatusOffset = 1;
// Every line low: nothing drives the port, as when its card was taken out. (A port with no
// programmer on it reads otherwise.)
constexpr uint8_t kPortCardGone = 0x00;
constexpr uint16_t kControlOffset = 2;

int16_t ReadSupplyOf(const PromDevice* device) {
    return device ? device->readSupply : 0;
}

// The supply select of the part's programming supply, which the read mode's patterns carry.
uint8_t ProgramSupplySelect(const PromDevice* device) {
    return device ? SupplySelect(device->programSupply) : 0;
}

}  // namespace

void PortLink::Data(uint8_t value) {
    channel->Write(socket.portBase, value);
}

void PortLink::Control(uint8_t value) {
    // Set before a write that may connect, cleared only after the one that disconnects: never
    // false while the socket may be on.
    const bool disconnects = value == wire::pattern::kControlDisconnect;
    if (!disconnects) {
        socketConnected = true;
    }
    channel->Write(static_cast<uint16_t>(socket.portBase + kControlOffset), value);
    if (disconnects) {
        socketConnected = false;
    }
}

uint8_t PortLink::Status() {
    return channel->Read(static_cast<uint16_t>(socket.portBase + kStatusOffset));
}

void PortLink::WritePort(uint16_t port, uint8_t value) {
    channel->Write(port, value);
}

uint8_t PortLink::ReadPort(uint16_t port) {
    return channel->Read(port);
}

uint8_t PortLink::ReadStatusAtRest() {
    const uint8_t value = Status();
    if ((value & wire::status::kPulseIdle) == 0) {
        NoteProgrammerGone(value);
    }
    return value;
}

void PortLink::LookForPortCard() {
    NoteIfPortCardGone(Status());
}

void PortLink::NoteIfPortCardGone(uint8_t status) {
    if (status == kPortCardGone) {
        NoteProgrammerGone(status);
    }
}

void PortLink::NoteProgrammerGone(uint8_t status) {
    if (!programmerGone.empty()) {
        return;
    }
    char text[200];
    std::snprintf(text, sizeof text,
                  "The parallel port at 0x%X reads status 0x%02X, which no working programmer gives: the port "
                  "card was taken out, or the programmer stopped answering",
                  unsigned{socket.portBase}, unsigned{status});
    programmerGone = text;
}

void DirectChannel::Write(uint16_t port, uint8_t value) {
    if (link.directPort) {
        link.directPort->Write(port, value);
    }
}

uint8_t DirectChannel::Read(uint16_t port) {
    return link.directPort ? link.directPort->Read(port) : 0;
}

void DriverChannel::Write(uint16_t port, uint8_t value) {
    if (!link.driverOpened || link.driverHandle == platform::kNoDevice) {
        return;
    }
    uint8_t* packet = link.requestBuffer.data();
    Put32(packet, static_cast<uint8_t>(port - link.socket.portBase));
    packet[4] = value;
    link.SendRequest(kWriteRegister, 5, kSmallOutputSize);
    if (!link.lastResult) {
        std::printf("Error: DeviceIoControl\n");
    }
}

uint8_t DriverChannel::Read(uint16_t port) {
    Put32(link.requestBuffer.data(), static_cast<uint8_t>(port - link.socket.portBase));
    return link.SendRequest(kReadRegister, 4, kSmallOutputSize) ? link.requestBuffer[0] : 0;
}

void PortLink::SetPowerMode(int16_t mode, int16_t supplyCode) {
    switch (mode) {
    case POWER_PROGRAM:
        wire::PowerUpForProgramming(*this, SupplySelect(supplyCode));
        break;
    case POWER_READ:
        // The supply code is not used: the part's own supplies decide.
        wire::PowerUpForReading(*this, ReadSupplyOf(socket.currentDevice), ProgramSupplySelect(socket.currentDevice),
                                ResetActiveHigh());
        break;
    case POWER_OFF:
        wire::PowerOff(*this, SupplySelect(supplyCode));
        break;
    default:
        break;
    }
    socket.powerMode = mode;
}

void PortLink::ResetAddressCounter() {
    wire::ResetAddressCounter(*this, ReadSupplyOf(socket.currentDevice), ProgramSupplySelect(socket.currentDevice),
                              ResetActiveHigh());
}

void PortLink::ClockAddress(int16_t supplyCode) {
    channel->ClockAddress(supplyCode);
}

wire::ClockLines PortLink::ClockLinesAt(int16_t supplyCode) const {
    return {socket.powerMode, ReadSupplyOf(socket.currentDevice), SupplySelect(supplyCode), ResetActiveHigh()};
}

void DirectChannel::ClockAddress(int16_t supplyCode) {
    wire::ClockAddress(link, link.ClockLinesAt(supplyCode));
}

void DriverChannel::ClockAddress(int16_t supplyCode) {
    const SocketState& socket = link.socket;
    link.FillRequestHeader(1, ReadSupplyOf(socket.currentDevice), socket.powerMode, SupplySelect(supplyCode));
    link.SendRequest(kAddressClock, kHeaderSize, kSmallOutputSize);
}
