#include "driver/station_port.h"

#include "driver/port_driver.h"
#include "driver/port_driver_launch.h"
#include "driver/port_driver_process.h"
#include "driver/raw_port.h"
#include "platform/platform_value.h"
#include "protocol/port_driver_protocol.h"

namespace driver {

StationPort::~StationPort() {
    if (driverInstalled) {
        RemovePortDriver(port_driver::kDeviceName);
    }
}

uint32_t StationPort::PlatformVersion() const {
    return platform::PlatformVersionFor(direct);
}

platform::RegisterPort* StationPort::DirectPort() const {
    return directPort;
}

std::string StationPort::DriverProblem() const {
    return driverInstalled ? PortDriverError(port_driver::kDeviceName) : std::string();
}

platform::TimingPriority* StationPort::Priority() const {
    return rawPort ? &platform::ProcessTimingPriority() : nullptr;
}

void StationPort::ChooseUsbBridge(unsigned usbBridge) {
    if (driverProcess) {
        driverProcess->ChooseUsbBridge(usbBridge);
    }
}

std::unique_ptr<StationPort> OpenStationPort(const PortChoice& choice, std::string& error) {
    std::unique_ptr<StationPort> port(new StationPort());
    switch (choice.kind) {
    case PortKind::Simulated: {
        if (choice.simulatorProgram) {
            InstallPortDriver(port_driver::kDeviceName, choice.simulatorProgram);
            port->driverInstalled = true;
            break;
        }
        platform::RegisterPort* simulated = choice.simulated;
        // The simulated programmer answers at its own base only, whatever base the driver is told.
        InstallPortDriver(
            port_driver::kDeviceName, [simulated](uint16_t, std::string&) { return BorrowPort(*simulated); },
            choice.base);
        port->driverInstalled = true;
        port->direct = choice.direct;
        port->directPort = simulated;
        break;
    }
    case PortKind::Hardware:
        port->driverProcess =
            std::make_shared<PortDriverProcess>(LaunchPortDriverProgram, ParportPaths{}, SystemKernel(), choice.base);
        port->driverProcess->ChooseUsbBridge(choice.usbBridge);
        InstallPortDriver(port_driver::kDeviceName, port->driverProcess);
        port->driverInstalled = true;
        break;
    case PortKind::RawHardware:
        port->rawPort = OpenRawPort(choice.base, error);
        if (!port->rawPort) {
            return nullptr;
        }
        port->direct = true;
        port->directPort = port->rawPort.get();
        break;
    }
    return port;
}

}  // namespace driver
