#pragma once
#include <functional>
#include <string>

#include "driver/driver_system.h"
#include "driver/kernel_calls.h"
#include "driver/parallel_ports.h"
#include "platform/timing_priority.h"

namespace driver {

// What the port-driver program runs on.
struct DriverSetting {
    KernelCalls& kernel;              // the port's system calls
    DriverSystem& system;             // the descriptor's kind, the capabilities, the confinement
    ParportPaths paths;               // where the kernel describes its ports (their bases)
    platform::TimingPriority* priority = nullptr;   // raised for the driver's whole life
    std::function<void(const std::string&)> tell;   // what the operator should know, once
    std::string program;              // the program's own path, for the hint about its capability
};

// The port-driver program from the socket it was started on to its end. It takes the port its
// caller hands over (the ppdev node's descriptor, never a path), claims it through that
// descriptor alone, asks ioperm for that port's own base where it holds CAP_SYS_RAWIO, gives up
// every capability, confines itself and answers the caller's requests. End of file on the socket,
// a malformed, unknown or too large request, or a port lost end it with the programmer powered
// off and the port released. Returns the exit status.
int RunPortDriver(int socket, const DriverSetting& setting);

}  // namespace driver
