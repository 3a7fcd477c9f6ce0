#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "driver/station_port.h"
#include "sim/socket_control.h"

namespace sim {

class SimulatedStation;
class SimulatorProcess;

// The simulated programmer as promtool and the simulated station run it: in direct mode in this
// process, where the engine drives its registers itself; in driver mode inside the simulator's
// port-driver program, reached through the same socket and requests as a real port's driver.
// Its virtual clock is the process clock while it lives. One at a time.
class Simulator {
public:
    // nullptr, with why in `error`, when the simulator's port-driver program cannot be started.
    static std::unique_ptr<Simulator> Start(uint16_t portBase, bool direct, std::string& error);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    SocketControl& Control();
    const driver::StationPort& Port() const;

private:
    Simulator() = default;

    std::unique_ptr<SimulatedStation> inProcess;   // direct mode
    std::shared_ptr<SimulatorProcess> process;     // driver mode
    std::unique_ptr<SocketControl> ownControl;     // direct mode's
    std::unique_ptr<driver::StationPort> port;
};

}  // namespace sim
