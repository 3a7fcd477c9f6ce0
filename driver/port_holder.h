#pragma once
#include <string>

#include "driver/parallel_ports.h"

namespace driver {

// Who keeps the station off `port`, as `promtool ports` shows it: the driver that has it claimed,
// else the drivers that share it (any of them makes an exclusive claim fail), else "none".
std::string PortHolderText(const ParallelPort& port);

// The holder of the port whose ppdev node is `device`; "" when the kernel lists no such port.
std::string HolderOfDevice(const std::string& device, const ParportPaths& paths);

}  // namespace driver
