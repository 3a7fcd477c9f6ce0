#pragma once
#include <sys/types.h>

#include <string>

namespace driver {

// The descriptor the port-driver program finds its socket on.
constexpr int kDriverSocketDescriptor = 3;

// The port-driver programs: the one of a real port, and the one the simulated programmer runs in.
constexpr const char* kPortDriverProgram = "prom-port-driver";
constexpr const char* kSimulatorProgram = "prom-sim-port-driver";

// Where a port-driver program is, for the program that calls it: in libexec/promstation beside
// the caller's own folder (/usr/bin/promtool finds /usr/libexec/promstation/prom-port-driver, and
// a build tree is laid out alike).
std::string DriverProgramPath(const std::string& program);

// Starts the port-driver program `program` with `driverEnd` as its socket: its process id, or
// -1 with why in `error`.
pid_t LaunchDriverProgram(const std::string& program, int driverEnd, std::string& error);
// The real port's.
inline pid_t LaunchPortDriverProgram(int driverEnd, std::string& error) {
    return LaunchDriverProgram(kPortDriverProgram, driverEnd, error);
}

}  // namespace driver
