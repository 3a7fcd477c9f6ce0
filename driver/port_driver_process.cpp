#include "driver/port_driver_process.h"

#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
namespace {

std::string EndText(int status) {
    if (WIFSIGNALED(status)) {
        const char* name = sigabbrev_np(WTERMSIG(status));
        return "killed by " + (name ? "SIG" + std::string(name) : "signal " + std::to_string(WTERMSIG(status)));
    }
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

PortDriverProcess::PortDriverProcess(DriverLauncher launcher, ParportPaths paths, KernelCalls& kernel,
                                     uint16_t initialBase)
    : launcher(std::move(launcher)), paths(std::move(paths)), kernel(kernel), portBase(initialBase) {}

PortDriverProcess::~PortDriverProcess() {
    End();
}

void PortDriverProcess::OpenPort() {
    if (!unloaded && socket < 0) {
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
    pid = launcher(ends[1], error);
    ::close(ends[1]);
    socket = ends[0];
    if (pid < 0) {
        portError = error;
        End();
        return false;
    }
    const int handed[] = {portFd, buffer->Descriptor()};
    SocketMessage answer;
    const Received received = SendMessage(socket, {kTakePort, {portBase, 0, 0}, {}}, handed, 2)
                                  ? ReceiveMessage(socket, answer)
                                  : Received::Closed;
    if (received == Received::Message && answer.kind == kPortTaken) {
        access = answer.fields[0];
        // The caller's own switch-off, should it die first.
        PublishClaimedPort(kernel, portFd);
        portError.clear();
        return true;
    }
    if (received != Received::Message || answer.kind != kPortRefused) {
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
    if (socket < 0) {
        return {};
    }
    // End of file on its socket ends the driver: it switches the socket off and releases the port.
    ::close(socket);
    socket = -1;
    int status = 0;
    pid_t ended = -1;
    while (pid > 0 && (ended = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    const bool reaped = pid > 0 && ended == pid;
    pid = -1;
    // Where the driver could not (killed), the port is still claimed through the open port the
    // caller shares: switched off and released from here. Otherwise the kernel refuses both.
    WithdrawClaimedPort(portFd);
    WritePowerOff(kernel, portFd);
    kernel.Ioctl(portFd, PPRELEASE, nullptr);
    kernel.Close(portFd);
    portFd = -1;
    return reaped ? EndText(status) : "not started";
}

bool PortDriverProcess::Lose(const std::string& why) {
    portError = "Lost access to the parallel port " + device + ": " + why;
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
    if (socket < 0 && (code != kSetPortBase || !Start())) {
        return false;   // the port error says why
    }
    std::memcpy(buffer->Data(), in, std::min(inSize, kRequestBufferSize));
    if (!SendMessage(socket, {kRequest, {code, inSize, outSize}, {}})) {
        return Lose("the port driver stopped (" + End() + ")");
    }
    const bool succeeded = AwaitAnswer(out, outSize, returned, watch);
    if (bytesReturned) {
        *bytesReturned = returned;
    }
    return succeeded;
}

bool PortDriverProcess::AwaitAnswer(uint8_t* out, uint32_t outSize, uint32_t& returned,
                                    const platform::RequestWatch& watch) {
    SocketMessage message;
    for (;;) {
        const Received received = ReceiveMessage(socket, message);
        if (received == Received::Closed) {
            return Lose("the port driver stopped (" + End() + ")");
        }
        if (received == Received::Message && message.kind == kAskToGoOn) {
            const uint32_t goOn = !watch || watch() ? 1 : 0;
            SendMessage(socket, {kGoOnAnswer, {goOn, 0, 0}, {}});
            continue;
        }
        if (received == Received::Message && message.kind == kAnswer) {
            returned = message.fields[1];
            std::memcpy(out, buffer->Data(), std::min({returned, outSize, kRequestBufferSize}));
            portError = message.text;
            if (!portError.empty()) {
                End();   // the driver gave the lost port back and ended
            }
            return message.fields[0] == 1;
        }
        const std::string why = received == Received::Message && message.kind == kRequestRefused
                                    ? "the port driver refused a request and stopped (" + message.text + ")"
                                    : "the port driver answered with something that is not an answer and was stopped";
        End();
        return Lose(why);
    }
}

}  // namespace driver
