#include "station/simulator_process.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

#include "driver/parallel_ports.h"
#include "driver/port_driver_launch.h"
#include "protocol/port_driver_protocol.h"

using namespace port_driver::socket;

namespace sim {
namespace {

std::atomic<uint64_t>* SharedTime(driver::SharedRequestBuffer* shared) {
    return shared ? new (shared->Data()) std::atomic<uint64_t>(0) : nullptr;
}

}  // namespace

SimulatorProcess::SimulatorProcess(uint16_t portBase)
    : portBase(portBase),
      requests(driver::SharedRequestBuffer::Create(setUpError)),
      shared(requests ? driver::SharedRequestBuffer::Create(setUpError) : nullptr),
      clock(shared ? std::make_unique<VirtualClock>(*SharedTime(shared.get())) : std::make_unique<VirtualClock>()),
      control([this](const driver::SocketMessage& message, driver::SocketMessage& answer) {
                  return Exchange(message, answer);
              },
              shared ? shared->Data() + kControlAreaOffset : nullptr,
              shared ? port_driver::kRequestBufferSize - kControlAreaOffset : 0) {}

SimulatorProcess::~SimulatorProcess() {
    End();
}

bool SimulatorProcess::Ready(std::string& error) const {
    error = setUpError;
    return shared != nullptr;
}

void SimulatorProcess::OpenPort() {
    if (!unloaded && !Running()) {
        Start();
    }
}

void SimulatorProcess::Unload() {
    unloaded = true;
    End();
    portError = "the port driver was removed";
}

bool SimulatorProcess::Start() {
    if (!shared) {
        portError = setUpError;
        return false;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        portError = std::string("cannot start the simulator's port driver: ") + std::strerror(errno);
        return false;
    }
    std::string error;
    const pid_t pid = driver::LaunchDriverProgram(driver::kSimulatorProgram, ends[1], error);
    ::close(ends[1]);
    connection = std::make_unique<driver::DriverConnection>(ends[0], pid, requests->Data());
    const int handed[] = {requests->Descriptor(), shared->Descriptor()};
    driver::SocketMessage answer;
    if (pid >= 0 && connection->Exchange({kTakeSimulator, {portBase, 0, 0}, {}}, answer, handed, 2) &&
        answer.kind == kPortTaken) {
        portError.clear();
        return true;
    }
    const std::string ended = pid < 0 ? error : answer.kind == kPortRefused ? answer.text : "it stopped";
    End();
    portError = "the simulator's port driver did not start: " + ended;
    return false;
}

void SimulatorProcess::End() {
    if (connection) {
        connection->End();
        connection.reset();
    }
}

bool SimulatorProcess::Exchange(const driver::SocketMessage& message, driver::SocketMessage& answer) {
    // A part that died with its program is not there to save: another program's empty socket is
    // no answer for it, until a part is put in again.
    if (partLost && message.kind == kSaveChipFile) {
        return false;
    }
    partLost = partLost && message.kind != kInsertPart;
    if (!Running() && (unloaded || !Start())) {
        return false;
    }
    return connection->Exchange(message, answer);
}

bool SimulatorProcess::Handle(uint32_t code, const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize,
                              uint32_t* bytesReturned, const platform::RequestWatch& watch) {
    uint32_t returned = 0;
    bool succeeded = false;
    std::string why;
    if (!unloaded && in && out && (Running() || Start())) {
        switch (connection->Request(code, in, inSize, out, outSize, watch, succeeded, returned, why)) {
        case driver::DriverConnection::Outcome::Answered:
            portError.clear();
            break;
        case driver::DriverConnection::Outcome::PortLost:
            portError = why;   // the simulated PC's driver asks for the port again at the next request
            break;
        case driver::DriverConnection::Outcome::Ended:
            End();
            partLost = true;
            portError = driver::LostPortText("at " + driver::PortBaseText(portBase), why);
            succeeded = false;
            break;
        }
    }
    if (bytesReturned) {
        *bytesReturned = returned;
    }
    return succeeded;
}

}  // namespace sim
