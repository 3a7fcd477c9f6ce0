#include "station/simulator_program.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>

#include "driver/driver_socket.h"
#include "driver/port_driver.h"
#include "driver/request_buffer.h"
#include "driver/request_loop.h"
#include "protocol/port_driver_protocol.h"
#include "sim/simulated_programmer.h"
#include "sim/virtual_clock.h"
#include "station/simulator_controls.h"
#include "wire/register_patterns.h"

using namespace port_driver::socket;

namespace sim {
namespace {

enum ExitStatus { kServed = 0, kRefused = 1, kNotStarted = 2, kNotWrittenBack = 3 };

void Tell(const std::string& text) {
    std::fprintf(stderr, "prom-sim-port-driver: %s\n", text.c_str());
}

// The power-off pattern, as the real port's driver leaves its port.
void SwitchOff(SimulatedProgrammer& programmer) {
    programmer.Write(programmer.PortBase() + 2, wire::pattern::kControlDisconnect);
    programmer.Write(programmer.PortBase(), wire::pattern::kSocketOff);
}

}  // namespace

int RunSimulatorProgram(int socket) {
    // A caller gone is end of file on the socket, not a signal.
    ::signal(SIGPIPE, SIG_IGN);
    driver::SocketMessage take;
    int passed[2] = {-1, -1};
    const driver::Received received = driver::ReceiveMessage(socket, take, passed, 2);
    if (received != driver::Received::Message || take.kind != kTakeSimulator || take.fields[0] > 0xFFFF) {
        if (received == driver::Received::Message) {
            ::close(passed[0]);
            ::close(passed[1]);
        }
        Tell("it was not handed a simulator: promtool and the simulated station start it for each session");
        return kNotStarted;
    }
    std::string error;
    const std::unique_ptr<driver::SharedRequestBuffer> requests = driver::SharedRequestBuffer::Map(passed[0], error);
    const std::unique_ptr<driver::SharedRequestBuffer> shared = driver::SharedRequestBuffer::Map(passed[1], error);
    if (!requests || !shared) {
        driver::SendMessage(socket, {kPortRefused, {kSetUpFailed, 0, 0}, error});
        return kRefused;
    }
    // The caller made the clock; both keep time by it.
    VirtualClock clock(*reinterpret_cast<std::atomic<uint64_t>*>(shared->Data()));
    platform::SetProcessClock(&clock);
    SimulatedProgrammer programmer(clock, static_cast<uint16_t>(take.fields[0]));
    SimulatorControls controls(socket, shared->Data() + kControlAreaOffset,
                               port_driver::kRequestBufferSize - kControlAreaOffset, programmer);
    if (!driver::SendMessage(socket, {kPortTaken, {kSimulated, 0, 0}, {}})) {
        return kServed;
    }
    {
        // The simulated PC has a port at every base; the programmer answers at its own alone.
        driver::RequestLoop loop(
            socket, requests->Data(),
            [&programmer](uint16_t, std::string&) { return driver::BorrowPort(programmer); },
            static_cast<uint16_t>(take.fields[0]),
            [&controls](const driver::SocketMessage& message) { return controls.Serve(message); });
        loop.Run();
    }
    SwitchOff(programmer);
    const bool written = controls.WriteBack(error);
    if (!written) {
        Tell(error);
    }
    platform::SetProcessClock(nullptr);
    return written ? kServed : kNotWrittenBack;
}

}  // namespace sim
