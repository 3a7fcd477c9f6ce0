#include <algorithm>
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "driver/parallel_ports.h"
#include "driver/port_holder.h"

namespace cli {
namespace {

std::string AccessText(const driver::ParallelPort& port) {
    if (!port.nodeExists) {
        return "no (" + port.device + " is missing: sudo modprobe ppdev)";
    }
    return port.mayOpen ? "yes" : "no (join the group " + port.group + ")";
}

}  // namespace

int RunPorts(const Console& console) {
    const driver::ParportPaths paths;
    std::string error;
    // An address no port has: only the reason for a missing list is wanted here.
    driver::FindParportDevice(0, paths, error);
    const std::vector<driver::ParallelPort> ports = driver::ListParallelPorts(paths);
    if (ports.empty()) {
        console.Error(error);
        return kExitFailed;
    }
    // A second USB bridge's base ("USB bridge 2") widens its column.
    int baseWidth = 10;
    for (const driver::ParallelPort& port : ports) {
        baseWidth = std::max(baseWidth, static_cast<int>(driver::ListedBaseText(port).size()));
    }
    char line[160];
    std::snprintf(line, sizeof line, "%-16s %-*s %-12s %s\n", "DEVICE", baseWidth, "BASE", "HELD BY", "MAY OPEN");
    console.out << line;
    std::vector<JsonObject> found;
    for (const driver::ParallelPort& port : ports) {
        std::snprintf(line, sizeof line, "%-16s %-*s %-12s ", port.device.c_str(), baseWidth,
                      driver::ListedBaseText(port).c_str(), driver::PortHolderText(port).c_str());
        console.out << line << AccessText(port) << '\n';
        found.push_back(JsonObject()
                            .AddText("device", port.device)
                            .AddText("base", driver::ListedBaseText(port))
                            .AddText("held_by", driver::PortHolderText(port))
                            .AddBool("may_open", port.nodeExists && port.mayOpen)
                            .AddText("access", AccessText(port)));
    }
    if (console.report) {
        console.report->Fields().AddArray("ports", found);
    }
    return kExitSuccess;
}

}  // namespace cli
