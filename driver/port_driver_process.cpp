#include "driver/port_driver_process.h"

#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "driver/claimed_ports.h"
#include "driver/driver_socket.h"
#include "driver/port_holder.h"
#include "driver/ppdev_port.h"
#include "protocol/port_driver_protocol.h"

using namespace port_driver;
using namespace port_driver::socket;

namespace driver {

PortDriverProcess::PortDriverProcess(DriverLauncher launcher, ParportPaths paths, KernelCalls& kernel,
                                     uint16_t initialBase)
    : launcher(std::move(launcher)), paths(std::move(paths)), kernel(kernel), portBase(initialBase) {}

PortDriverProcess::~PortDriverProcess() {
    End();
}

void PortDriverProcess::OpenPort() {
    if (!unloaded && !(connection && connection->Running())) {
        Start();
    }
}

void PortDriverProcess::Unload() {
    unloaded = true;
    End();
    portError = "the port driver was removed";
}

void PortDriverProcess::ChooseUsbBridge(unsigned bridge) {
    if (bridge != usbBridge && portBase == kUsbBridgeBase) {
        End();
    }
    usbBridge = bridge;
}

bool PortDriverProcess::Start() {
    if (!buffer && !(buffer = SharedRequestBuffer::Create(portError))) {
        return false;
    }
    portFd = OpenParportNode(portBase, usbBridge, paths, kernel, device, portError);
    if (portFd < 0) {
        return false;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        portError = std::string("cannot start the port driver: ") + std::strerror(errno);
        kernel.Close(portFd);
        portFd = -1;
        return false;
    }
    std::string error;
    const pid_t pid = launcher(ends[1], error);
    ::close(ends[1]);
    connection = std::make_unique<DriverConnection>(ends[0], pid, buffer->Data());
    if (pid < 0) {
        portError = error;
        End();
        return false;
    }
    const int handed[] = {portFd, buffer->Descriptor()};
    SocketMessage answer;
    if (connection->Exchange({kTakePort, {portBase, 0, 0}, {}}, answer, handed, 2) && answer.kind == kPortTaken) {
        access = answer.fields[0];
        // The caller's own switch-off, should it die first.
        PublishClaimedPort(kernel, portFd);
        portError.clear();
        return true;
    }
    if (answer.kind != kPortRefused) {   // no answer, or not one of the two
        portError = "the port driver stopped before it took " + device + " (" + End() + ")";
        return false;
    }
    switch (answer.fields[0]) {
    case kClaimRefused:
        portError = ClaimFailureText(device, static_cast<int>(answer.fields[1]), HolderOfDevice(device, paths));
        break;
    case kNotAParallelPort:
        portError = "the port driver refused " + device + ": " + answer.text;
        break;
    default:
        portError = "the port driver refused the port: " + answer.text;
        break;
    }
    End();
    return false;
}

std::string PortDriverProcess::End() {
    if (!connection) {
        return {};
    }
    const std::string ended = connection->End();
    connection.reset();
    if (portFd < 0) {
        return ended;
    }
    // Where the driver could not (killed), the port is still claimed through the open port the
    // caller shares: switched off and released from here. Otherwise the kernel refuses both.
    WithdrawClaimedPort(portFd);
    WritePowerOff(kernel, portFd);
    kernel.Ioctl(portFd, PPRELEASE, nullptr);
    kernel.Close(portFd);
    portFd = -1;
    return ended;
}

bool PortDriverProcess::Lose(const std::string& why) {
    portError = LostPortText(device, why);
    return false;
}

bool PortDriverProcess::Handle(uint32_t code, const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize,
                               uint32_t* bytesReturned, const platform::RequestWatch& watch) {
    uint32_t returned = 0;
    if (bytesReturned) {
        *bytesReturned = 0;
    }
    if (unloaded || !in || !out) {
        return false;
    }
    if (code == kSetPortBase && inSize >= 4 && Get32(in) != portBase && Get32(in) <= 0xFFFF) {
        // Another port: another driver, handed that port by the caller.
        End();
        portBase = static_cast<uint16_t>(Get32(in));
    }
    if (!(connection && connection->Running()) && (code != kSetPortBase || !Start())) {
        return false;   // the port error says why
    }
    bool succeeded = false;
    std::string why;
    switch (connection->Request(code, in, inSize, out, outSize, watch, succeeded, returned, why)) {
    case DriverConnection::Outcome::Answered:
        break;
    case DriverConnection::Outcome::PortLost:
        portError = why;
        End();
        break;
    case DriverConnection::Outcome::Ended:
        End();
        succeeded = Lose(why);
        break;
    }
    if (bytesReturned) {
        *bytesReturned = returned;
    }
    return succeeded;
}

}  // namespace driver
