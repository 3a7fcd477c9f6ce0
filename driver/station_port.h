#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "driver/parallel_ports.h"
#include "driver/port_driver.h"
#include "platform/register_port.h"
#include "platform/timing_priority.h"

namespace driver {

class PortDriverProcess;

// Where the station's programmer hangs, and how the station reaches it.
enum class PortKind {
    Simulated,     // the simulator's registers: in direct mode or through the port driver; or the
                   // simulator's port-driver program
    Hardware,      // a real parallel port, through the port-driver program (raw access or ppdev)
    RawHardware,   // a real parallel port, in direct mode with the processor's port instructions
};

struct PortChoice {
    PortKind kind = PortKind::Hardware;
    bool direct = false;                         // Simulated: the engine drives the registers itself
    uint16_t base = 0x378;                       // the port the programmer is on
    unsigned usbBridge = kFirstUsbBridge;        // which USB bridge, for theirs
    platform::RegisterPort* simulated = nullptr;   // Simulated: the simulator's registers
    // Simulated, driver mode, in place of `simulated`: the simulator's port-driver program.
    std::shared_ptr<PortDriverBackend> simulatorProgram;
};

// The one place that turns "which port" and "which mode" into what the Programmer is built on:
// the platform value of the mode and, in direct mode, the registers. While it lives the port
// driver it installed answers under the station's device name (also in direct mode, for a
// simulated port, so that either mode can be chosen for a Programmer built on it), and a raw
// port stays granted.
class StationPort {
public:
    ~StationPort();
    StationPort(const StationPort&) = delete;
    StationPort& operator=(const StationPort&) = delete;

    uint32_t PlatformVersion() const;
    // The registers of direct mode; nullptr when every access goes through the port driver.
    platform::RegisterPort* DirectPort() const;
    // Why the port driver has no port (none at the base, no permission, ...); empty while it has one.
    std::string DriverProblem() const;
    // What the Programmer raises for its timing-critical operations: the process's real-time
    // priority on a real port in direct mode; nullptr through the port-driver program, which
    // keeps the timing and raises its own, and on the simulator, whose time does not pass while it
    // waits.
    platform::TimingPriority* Priority() const;
    // Which USB bridge the port driver reaches at the bridges' base from here on.
    void ChooseUsbBridge(unsigned usbBridge);

private:
    friend std::unique_ptr<StationPort> OpenStationPort(const PortChoice& choice, std::string& error);
    StationPort() = default;

    bool direct = false;
    platform::RegisterPort* directPort = nullptr;
    std::unique_ptr<platform::RegisterPort> rawPort;
    std::shared_ptr<PortDriverProcess> driverProcess;
    bool driverInstalled = false;
};

// nullptr, with the reason in `error`, when raw access to the port is refused. A port the
// driver cannot open is no reason to refuse: the station starts and tells the operator.
std::unique_ptr<StationPort> OpenStationPort(const PortChoice& choice, std::string& error);

}  // namespace driver
