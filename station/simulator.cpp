#include "station/simulator.h"

#include "station/simulated_station.h"
#include "station/simulator_process.h"

namespace sim {

std::unique_ptr<Simulator> Simulator::Start(uint16_t portBase, bool direct, std::string& error) {
    std::unique_ptr<Simulator> simulator(new Simulator());
    if (direct) {
        simulator->inProcess = std::make_unique<SimulatedStation>(portBase, true);
        simulator->ownControl = std::make_unique<LocalSocketControl>(simulator->inProcess->programmer);
        return simulator;
    }
    simulator->process = std::make_shared<SimulatorProcess>(portBase);
    if (!simulator->process->Ready(error)) {
        return nullptr;
    }
    platform::SetProcessClock(&simulator->process->Clock());
    driver::PortChoice choice;
    choice.kind = driver::PortKind::Simulated;
    choice.base = portBase;
    choice.simulatorProgram = simulator->process;
    simulator->port = driver::OpenStationPort(choice, error);
    if (const std::string problem = simulator->port->DriverProblem(); !problem.empty()) {
        error = problem;
        return nullptr;
    }
    return simulator;
}

SocketControl& Simulator::Control() {
    return ownControl ? *ownControl : process->Control();
}

const driver::StationPort& Simulator::Port() const {
    return inProcess ? *inProcess->port : *port;
}

Simulator::~Simulator() {
    port.reset();
    if (process) {
        platform::SetProcessClock(nullptr);
    }
}

}  // namespace sim
