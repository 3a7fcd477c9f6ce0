#include "station/simulated_station.h"

namespace sim {

SimulatedStation::SimulatedStation(uint16_t portBase, bool direct) : programmer(clock, portBase) {
    platform::SetProcessClock(&clock);
    driver::PortChoice choice;
    choice.kind = driver::PortKind::Simulated;
    choice.direct = direct;
    choice.base = portBase;
    choice.simulated = &programmer;
    std::string unused;   // a simulated port is never refused
    port = driver::OpenStationPort(choice, unused);
}

SimulatedStation::~SimulatedStation() {
    port.reset();
    platform::SetProcessClock(nullptr);
}

}  // namespace sim
