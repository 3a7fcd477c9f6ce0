#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalog/prom_device.h"
#include "platform/device_transport.h"
#include "platform/register_port.h"
#include "wire/address_clock.h"
#include "wire/delay.h"
#include "wire/registers.h"

class PortChannel;

// Power modes of the PROM socket.
using wire::POWER_OFF;
using wire::POWER_PROGRAM;
using wire::POWER_READ;
// Waits at least the given number of milliseconds on the process clock.
using wire::Delay;

// What the port signalling reads of the station's state: fields that the Programmer owns.
struct SocketState {
    const uint16_t& portBase;
    int16_t& powerMode;                       // recorded by SetPowerMode
    const int32_t& resetPolarity;             // 1 while the part's reset is active high
    const PromDevice* const& currentDevice;   // its supply codes choose the read patterns
};

// The station's end of the programmer cable: the three port registers reached directly or
// through the port driver (the registers the wire sequences run on), the signalling primitives
// built on them, and the presence check.
class PortLink final : public wire::Registers {
public:
    // `platformVersion`'s high 16 bits choose direct mode (0xC000) or the port driver;
    // `directPort` is the register port of direct mode.
    PortLink(uint32_t platformVersion, platform::RegisterPort* directPort, SocketState socket);

    ~PortLink() override;   // closes the driver
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;

    // Direct mode (the family of the platform value reaches the registers itself) or the port
    // driver: decided once, when the link is built.
    bool IsDirectMode() const;
    // Opens the port driver, unless in direct mode.
    void Connect();
    // The port base changed: the port driver is told (direct mode has nothing to tell).
    void TakePortBase();

    // Port driver interface.
    // True when the driver opened (and, on a re-open, took the port base).
    bool OpenDriver();
    // What the driver asks between the words of a request (see platform::RequestWatch); kept
    // for every handle opened from now on.
    void WatchRequests(platform::RequestWatch watch);
    void CloseDriver();
    uint32_t GetDriverVersion();
    // Fills the common command header in the request buffer.
    void FillRequestHeader(uint32_t argument, int16_t readSupply, int16_t mode, uint8_t supplySelect);
    // Sends a request from the request buffer unless the driver is not open (then the last
    // result keeps its value). True when the request succeeded and returned at least one byte.
    bool SendRequest(uint32_t code, uint32_t inSize, uint32_t outSize);

    // The registers at the port base.
    void Data(uint8_t value) override;
    void Control(uint8_t value) override;
    uint8_t Status() override;

    // Signalling primitives.
    void WritePort(uint16_t port, uint8_t value);
    uint8_t ReadPort(uint16_t port);
    void SetPowerMode(int16_t mode, int16_t supplyCode);
    void ResetAddressCounter();
    void ClockAddress(int16_t supplyCode);
    // 0 present, 1 no loop-back, 2 no pulse answer; leaves the socket off. Through the port
    // driver, a port lost before is asked for again first (a cable put back).
    int32_t CheckProgrammer();

    // Reads the status register at a moment when no pulse runs. A working programmer then
    // answers status bit 7 high; a status without it (a port card taken out reads 0x00) counts
    // as a lost port from here on, until the next presence check. Returns the status read.
    uint8_t ReadStatusAtRest();
    // Reads the status register: every line low (a port whose card was taken out) counts as a
    // lost port, as above. For a moment when a pulse may still be running.
    void LookForPortCard();

    // True once the port stopped answering: a direct port's system call failed, the port
    // driver lost its port, or the status showed no programmer at all. The operation under
    // way ends at its next word or chunk.
    bool AccessLost() const override;
    // The watch the Programmer set (see WatchRequests), for the sequences run on the link itself.
    bool KeepGoing() override { return !requestWatch || requestWatch(); }
    // Why, for the operator ("Lost access to the parallel port ..."); empty while it answers.
    std::string LostAccessText() const;

    // False only while the last control pattern written disconnected the socket: whether the
    // process may be stopped now (by a signal handler, which may read it) without leaving a part
    // powered. True until the first power-off: another run may have left the socket on.
    const std::atomic<bool>& SocketConnected() const { return socketConnected; }

    // Port driver state.
    uint16_t platformValue = 0;   // the high 16 bits of the operating-system version
    const bool directMode;
    platform::RegisterPort* directPort = nullptr;
    platform::DeviceHandle driverHandle = platform::kNoDevice;
    bool driverOpened = false;
    std::vector<uint8_t> requestBuffer;
    platform::RequestWatch requestWatch;
    uint32_t bytesReturned = 0;
    bool lastResult = true;   // no request has failed yet
    std::string driverPortFailure;   // why the driver's port failed a request; empty while it answers
    std::string programmerGone;      // a status no programmer gives, for the operator; empty while none was seen

private:
    friend class DirectChannel;
    friend class DriverChannel;
    // Remembers, for the operator, that `status` came from no working programmer.
    void NoteProgrammerGone(uint8_t status);
    void NoteIfPortCardGone(uint8_t status);
    // What an address clock at `supplyCode` depends on, as the socket stands.
    wire::ClockLines ClockLinesAt(int16_t supplyCode) const;
    // The socket's reset line is active high (the reset-polarity bit unprogrammed).
    bool ResetActiveHigh() const { return socket.resetPolarity == 1; }

    SocketState socket;
    std::unique_ptr<PortChannel> channel;   // chosen once, by the platform value
    std::atomic<bool> socketConnected{true};
};
