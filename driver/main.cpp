// prom-port-driver: the port driver of one session on a real port, started by the station and by
// promtool with its socket as descriptor 3.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "driver/port_driver_launch.h"
#include "driver/port_driver_program.h"
#include "platform/timing_priority.h"

int main() {
    // Out of the caller's terminal session: Ctrl-C and Ctrl-Z are the caller's to answer (it stops
    // the request under way); the driver ends when the caller does.
    ::setsid();
    // It holds nothing but its socket and what it is handed.
    ::close_range(driver::kDriverSocketDescriptor + 1, ~0U, 0);
    std::error_code unreadable;
    const driver::DriverSetting setting{
        driver::SystemKernel(),
        driver::SystemDriverSystem(),
        driver::ParportPaths{},
        &platform::ProcessTimingPriority(),
        [](const std::string& text) { std::fprintf(stderr, "prom-port-driver: %s\n", text.c_str()); },
        std::filesystem::read_symlink("/proc/self/exe", unreadable).string(),
    };
    return driver::RunPortDriver(driver::kDriverSocketDescriptor, setting);
}
