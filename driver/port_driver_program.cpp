#include "driver/port_driver_program.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "driver/claimed_ports.h"
#include "driver/driver_socket.h"
#include "driver/granted_port.h"
#include "driver/ppdev_port.h"
#include "driver/request_buffer.h"
#include "driver/request_loop.h"
#include "platform/process_signals.h"
#include "protocol/port_driver_protocol.h"

using namespace port_driver::socket;

namespace driver {
namespace {

enum ExitStatus { kServed = 0, kRefused = 1, kNotStarted = 2 };

// The driver's own stop signals, and a call outside its confinement, end it as a crash does:
// the socket off first.
void EndWithSocketOffOnSignals() {
    PowerOffOnCrash();
    struct sigaction action {};
    action.sa_handler = EndWithSocketOff;
    sigemptyset(&action.sa_mask);
    for (int signal : platform::kStopSignals) {
        sigaction(signal, &action, nullptr);
    }
    sigaction(SIGSYS, &action, nullptr);
    // A caller gone is end of file on the socket, not a signal.
    signal(SIGPIPE, SIG_IGN);
}

int Refuse(int socket, PortRefusal reason, int error, const std::string& text) {
    SendMessage(socket, {kPortRefused, {reason, static_cast<uint32_t>(error), 0}, text});
    return kRefused;
}

// The port at `base` through the claim: its registers granted where ioperm allows, else ppdev.
std::unique_ptr<platform::RegisterPort> ReachRegisters(std::unique_ptr<PpdevPort> claim, uint16_t base,
                                                       const DriverSetting& setting, uint32_t& access) {
    std::string error;
    std::unique_ptr<GrantedPort> granted = GrantedPort::Grant(claim, base, setting.kernel, error);
    if (!granted) {
        setting.tell(error + "; the port driver goes through ppdev");
        access = kThroughPpdev;
        return claim;
    }
    access = kRawAccess;
    return granted;
}

}  // namespace

int RunPortDriver(int socket, const DriverSetting& setting) {
    EndWithSocketOffOnSignals();
    SocketMessage take;
    int passed[2] = {-1, -1};
    const Received received = ReceiveMessage(socket, take, passed, 2);
    if (received != Received::Message || take.kind != kTakePort || take.fields[0] > 0xFFFF) {
        if (received == Received::Message) {
            ::close(passed[0]);
            ::close(passed[1]);
        }
        setting.tell("it was not handed a port: the station and promtool start it for each session");
        return kNotStarted;
    }
    const int portFd = passed[0];
    const uint16_t base = static_cast<uint16_t>(take.fields[0]);
    std::string error;
    const std::unique_ptr<SharedRequestBuffer> buffer = SharedRequestBuffer::Map(passed[1], error);
    unsigned number = 0;
    if (!buffer || !setting.system.ParportNumber(portFd, number)) {
        setting.kernel.Close(portFd);
        return buffer ? Refuse(socket, kNotAParallelPort, 0, "it is not a parallel port's ppdev device")
                      : Refuse(socket, kSetUpFailed, 0, error);
    }
    // The base comes from the kernel's description of the port behind the descriptor, never from
    // the caller; ioperm is asked for it alone.
    const std::string device = "/dev/parport" + std::to_string(number);
    uint16_t listedBase = 0;
    const bool mayGrant = setting.system.HoldsRawIo() && ReadPortBase(setting.paths, number, listedBase);
    if (mayGrant && listedBase != base) {
        setting.kernel.Close(portFd);
        return Refuse(socket, kBaseRefused, 0,
                      device + " is the port at " + PortBaseText(listedBase) + ", not at " + PortBaseText(base));
    }
    int claimRefusal = 0;
    std::unique_ptr<PpdevPort> claim = PpdevPort::Claim(setting.kernel, portFd, base, device, error, claimRefusal);
    if (!claim) {
        return Refuse(socket, claimRefusal != 0 ? kClaimRefused : kSetUpFailed, claimRefusal, error);
    }
    uint32_t access = kThroughPpdev;
    std::unique_ptr<platform::RegisterPort> port;
    if (mayGrant) {
        port = ReachRegisters(std::move(claim), base, setting, access);
    } else {
        setting.tell(setting.system.HoldsRawIo()
                         ? "the kernel does not describe the base of " + device + "; the port driver goes through ppdev"
                         : "without the CAP_SYS_RAWIO capability the port driver reaches the port through ppdev, "
                           "one system call per register access: a large part takes up to 1.7 times as long "
                           "(sudo setcap cap_sys_rawio+ep " + setting.program + ")");
        port = std::move(claim);
    }
    // Raised for the driver's whole life, while a capability the program may hold for it
    // (CAP_SYS_NICE, CAP_IPC_LOCK) still counts.
    if (setting.priority) {
        setting.priority->Raise();
    }
    if (!setting.system.DropCapabilities(error)) {
        return Refuse(socket, kSetUpFailed, 0, error);
    }
    if (!setting.system.Confine(socket, portFd, error)) {
        setting.tell(error + "; it serves without (its capabilities given up all the same)");
    }
    if (!SendMessage(socket, {kPortTaken, {access, 0, 0}, {}})) {
        return kServed;
    }
    return RequestLoop(socket, buffer->Data(), std::move(port), base).Run() ? kServed : kRefused;
}

}  // namespace driver
