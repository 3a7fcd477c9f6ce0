#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/device_transport.h"
#include "platform/register_port.h"

namespace driver {

// What answers the requests of an installed port driver: the driver's own code in this process
// (PortDriverService), or the port-driver program it speaks to (PortDriverProcess). Its state
// outlives the handles opened on it, as a kernel driver's does.
class PortDriverBackend {
public:
    virtual ~PortDriverBackend() = default;
    // Takes the port unless it holds it already: each handle opened asks again for a port lost.
    virtual void OpenPort() = 0;
    // Gives the port back for good; every later request fails.
    virtual void Unload() = 0;
    // Why the driver has no port; empty while it has one.
    virtual const std::string& PortError() const = 0;
    // One request; see PortDriverService::Handle.
    virtual bool Handle(uint32_t code, const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize,
                        uint32_t* bytesReturned, const platform::RequestWatch& watch) = 0;
};

// Opens the register port for a port base; returns nullptr and says why in `error` when the
// port cannot be had (no such port, no permission, no parallel-port support).
using PortOpener =
    std::function<std::unique_ptr<platform::RegisterPort>(uint16_t portBase, std::string& error)>;

// The port base the driver uses until it is told another one.
constexpr uint16_t kDefaultPortBase = 0x378;

// Loads the port driver under `deviceName` in the platform transport, running over ports from
// `opener`, starting on `initialBase`. Like a kernel driver, its state (port base, the port, what
// it learned of the part) outlives the handles opened on it and lasts until RemovePortDriver.
// It keeps nothing between runs: the station starts it on the port its settings keep, the one
// its window shows.
void InstallPortDriver(const std::string& deviceName, PortOpener opener, uint16_t initialBase = kDefaultPortBase);
// Loads `backend` under `deviceName` and has it take its port.
void InstallPortDriver(const std::string& deviceName, std::shared_ptr<PortDriverBackend> backend);
void RemovePortDriver(const std::string& deviceName);

// Why the driver installed under `deviceName` has no port (the opener's text); empty while it
// has one. Handles open without a port; their register requests fail.
std::string PortDriverError(const std::string& deviceName);

// A port that forwards to one that lives elsewhere (the simulator's).
std::unique_ptr<platform::RegisterPort> BorrowPort(platform::RegisterPort& port);

}  // namespace driver
