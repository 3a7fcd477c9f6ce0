#pragma once
#include <sys/types.h>

#include <string>

namespace driver {

// The descriptor the port-driver program finds its socket on.
constexpr int kDriverSocketDescriptor = 3;

// Where the port-driver program is, for the program that calls it: in libexec/promstation beside
// the caller's own folder (/usr/bin/promtool finds /usr/libexec/promstation/prom-port-driver, and
// a build tree is laid out alike).
std::string PortDriverProgramPath();

// Starts the port-driver program with `driverEnd` as its socket: its process id, or -1 with why
// in `error`.
pid_t LaunchPortDriverProgram(int driverEnd, std::string& error);

}  // namespace driver
