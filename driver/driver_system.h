#pragma once
#include <string>

namespace driver {

// What the port-driver program asks of the system about the descriptor it is handed and its own
// privilege, behind a seam so that tests stand in for a port and a capability that are not there.
class DriverSystem {
public:
    virtual ~DriverSystem() = default;
    // The number N of the parallel port (/dev/parportN) whose ppdev node `fd` is open on; false
    // when `fd` is no ppdev node.
    virtual bool ParportNumber(int fd, unsigned& number) = 0;
    // True while the process holds CAP_SYS_RAWIO, the right to ask ioperm for a port.
    virtual bool HoldsRawIo() = 0;
    // Gives up every capability for good; false, with why in `error`, when one is left.
    virtual bool DropCapabilities(std::string& error) = 0;
    // From here on the process may make only the system calls a serving driver makes (on `socket`
    // and `port`, and its memory, clock and signals); any other ends it with SIGSYS. False, with
    // why in `error`, when the system has no such confinement.
    virtual bool Confine(int socket, int port, std::string& error) = 0;
};

// The machine's own: fstat, libcap and libseccomp (in the prom_driver_confinement library).
DriverSystem& SystemDriverSystem();

}  // namespace driver
