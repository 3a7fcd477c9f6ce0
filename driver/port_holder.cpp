#include "driver/port_holder.h"

namespace driver {

std::string PortHolderText(const ParallelPort& port) {
    if (!port.activeHolder.empty()) {
        return port.activeHolder;
    }
    std::string drivers;
    for (const std::string& name : port.sharingDrivers) {
        drivers += (drivers.empty() ? "" : ", ") + name;
    }
    return drivers.empty() ? "none" : drivers;
}

std::string HolderOfDevice(const std::string& device, const ParportPaths& paths) {
    for (const ParallelPort& port : ListParallelPorts(paths)) {
        if (port.device == device) {
            return PortHolderText(port);
        }
    }
    return {};
}

}  // namespace driver
