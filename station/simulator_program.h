#pragma once

namespace sim {

// The simulator's port-driver program from the socket it was started on to its end: the port
// driver's own request loop over a simulated programmer, as the real port's driver program runs
// it over a port. It takes the request buffer and the memory it shares with its caller (the
// virtual clock both keep time by, and the room the operator's controls pass parts through),
// answers requests and controls, and when its caller ends, however it ends, switches the
// simulated socket off and writes the part back to the chip file it belongs to. Returns the exit
// status.
int RunSimulatorProgram(int socket);

}  // namespace sim
