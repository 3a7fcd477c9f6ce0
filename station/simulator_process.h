#pragma once
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "driver/driver_connection.h"
#include "driver/port_driver.h"
#include "driver/request_buffer.h"
#include "sim/virtual_clock.h"
#include "station/simulator_controls.h"

namespace sim {

// The caller's side of the simulator's port-driver program: the port driver of a simulated
// session, with the simulated programmer inside the program, reached over the same socket and
// request buffer as the real port's driver program. It keeps the virtual clock both processes
// share (this process's clock while it lives) and the operator's controls of the simulator. A
// program that ends is a port lost; the next request starts another, with an empty socket.
class SimulatorProcess final : public driver::PortDriverBackend {
public:
    // The simulated programmer hangs on `portBase`. Nothing is started yet.
    explicit SimulatorProcess(uint16_t portBase);
    ~SimulatorProcess() override;
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // False, with why, when the shared memory cannot be had: no simulator can run.
    bool Ready(std::string& error) const;
    VirtualClock& Clock() { return *clock; }
    // The operator's hand on the simulated programmer; the program is started when it is not running.
    SocketControl& Control() { return control; }
    // The running program's process; -1 while none runs.
    pid_t ProgramProcess() const { return connection ? connection->Process() : -1; }

    void OpenPort() override;
    void Unload() override;
    const std::string& PortError() const override { return portError; }
    bool Handle(uint32_t code, const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize,
                uint32_t* bytesReturned, const platform::RequestWatch& watch) override;

private:
    bool Running() const { return connection && connection->Running(); }
    bool Start();
    void End();
    bool Exchange(const driver::SocketMessage& message, driver::SocketMessage& answer);

    const uint16_t portBase;
    std::string setUpError;
    std::unique_ptr<driver::SharedRequestBuffer> requests;
    std::unique_ptr<driver::SharedRequestBuffer> shared;   // the clock's time, then the controls' room
    std::unique_ptr<VirtualClock> clock;
    RemoteSocketControl control;
    std::unique_ptr<driver::DriverConnection> connection;
    bool partLost = false;   // a program ended under a request with the part inside it, none put in since
    bool unloaded = false;
    std::string portError;
};

}  // namespace sim
