// prom-sim-port-driver: the port driver of one session on the simulated programmer, which runs
// inside it, started by promtool and the simulated station with its socket as descriptor 3.
#include <unistd.h>

#include "driver/port_driver_launch.h"
#include "station/simulator_program.h"

int main() {
    // Out of the caller's terminal session: Ctrl-C and Ctrl-Z are the caller's to answer; the
    // program ends when the caller does.
    ::setsid();
    ::close_range(driver::kDriverSocketDescriptor + 1, ~0U, 0);
    return sim::RunSimulatorProgram(driver::kDriverSocketDescriptor);
}
