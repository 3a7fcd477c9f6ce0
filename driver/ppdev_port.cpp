#include "driver/ppdev_port.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "driver/claimed_ports.h"
#include "driver/port_holder.h"

namespace driver {
namespace {

std::string OpenFailure(const std::string& device, int error) {
    if (error == ENOENT) {
        return device + " is missing: the ppdev module is not loaded (load it: sudo modprobe ppdev)";
    }
    if (error == EACCES || error == EPERM) {
        struct stat node {};
        const std::string group = ::stat(device.c_str(), &node) == 0 ? GroupName(node.st_gid) : "lp";
        return "no permission to open " + device + ": it belongs to the group " + group +
               "; join it (sudo usermod -aG " + group + " $USER) and log in again";
    }
    return "cannot open " + device + ": " + std::strerror(error);
}

}  // namespace

std::string ClaimFailureText(const std::string& device, int error, const std::string& holder) {
    const std::string inUse = "The parallel port " + device + " is in use by another program";
    const std::string heldBy = holder.empty() || holder == "none" ? "" : "held by " + holder;
    if (error == EBUSY) {
        return inUse + (heldBy.empty() ? "" : " (" + heldBy + ")");
    }
    if (error == ENXIO) {
        // ppdev cannot register an exclusive user beside another driver of the port.
        return inUse + " or driver (" + (heldBy.empty() ? "" : heldBy + "; ") +
               "the printer driver lp holds every port while it is loaded: sudo modprobe -r lp)";
    }
    return "cannot claim " + device + ": " + std::strerror(error);
}

int OpenParportNode(uint16_t portBase, unsigned usbBridge, const ParportPaths& paths, KernelCalls& kernel,
                    std::string& device, std::string& error) {
    device = FindParportDevice(portBase, paths, error, usbBridge);
    if (device.empty()) {
        return -1;
    }
    const int fd = kernel.Open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = OpenFailure(device, errno);
    }
    return fd;
}

std::unique_ptr<PpdevPort> PpdevPort::Open(uint16_t portBase, const ParportPaths& paths, KernelCalls& kernel,
                                           std::string& error) {
    std::string device;
    const int fd = OpenParportNode(portBase, kFirstUsbBridge, paths, kernel, device, error);
    if (fd < 0) {
        return nullptr;
    }
    int claimRefusal = 0;
    std::unique_ptr<PpdevPort> port = Claim(kernel, fd, portBase, device, error, claimRefusal);
    if (claimRefusal != 0) {
        error = ClaimFailureText(device, claimRefusal, HolderOfDevice(device, paths));
    }
    return port;
}

std::unique_ptr<PpdevPort> PpdevPort::Claim(KernelCalls& kernel, int fd, uint16_t portBase, const std::string& device,
                                            std::string& error, int& claimRefusal) {
    claimRefusal = 0;
    // Exclusive: no other driver of the port may write to it between our accesses.
    if (kernel.Ioctl(fd, PPEXCL, nullptr) != 0 || kernel.Ioctl(fd, PPCLAIM, nullptr) != 0) {
        claimRefusal = errno;
        error = ClaimFailureText(device, claimRefusal, "");
        kernel.Close(fd);
        return nullptr;
    }
    if (!PublishClaimedPort(kernel, fd)) {
        error = "cannot claim " + device + ": too many parallel ports claimed";
        kernel.Ioctl(fd, PPRELEASE, nullptr);
        kernel.Close(fd);
        return nullptr;
    }
    // The port object releases it from here on, on every path.
    std::unique_ptr<PpdevPort> port(new PpdevPort(kernel, fd, portBase, device));
    // Another program may have left the port in another mode or reading its data lines.
    int mode = IEEE1284_MODE_COMPAT;
    int forward = 0;
    if (kernel.Ioctl(fd, PPSETMODE, &mode) != 0 || kernel.Ioctl(fd, PPDATADIR, &forward) != 0) {
        error = "cannot set " + device + " to compatibility mode: " + std::strerror(errno);
        return nullptr;
    }
    // A run that was killed, or lost its power, may have left the socket powered.
    if (!WritePowerOff(kernel, fd)) {
        error = "cannot switch the programmer off through " + device + ": " + std::strerror(errno);
        return nullptr;
    }
    return port;
}

PpdevPort::PpdevPort(KernelCalls& kernel, int fd, uint16_t base, std::string device)
    : kernel(kernel), fd(fd), base(base), device(std::move(device)) {}

PpdevPort::~PpdevPort() {
    // Tried even on a lost port: a cable put back takes them.
    WritePowerOff(kernel, fd);
    WithdrawClaimedPort(fd);
    kernel.Ioctl(fd, PPRELEASE, nullptr);
    kernel.Close(fd);
}

bool PpdevPort::Transfer(unsigned long request, unsigned char& byte) {
    if (lost) {
        return false;
    }
    if (kernel.Ioctl(fd, request, &byte) != 0) {
        lost = true;
        lostText = "Lost access to the parallel port " + device + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void PpdevPort::Write(uint16_t address, uint8_t value) {
    unsigned char byte = value;
    if (address == base) {
        Transfer(PPWDATA, byte);
    } else if (address == base + 2) {
        Transfer(PPWCONTROL, byte);
    }
}

uint8_t PpdevPort::Read(uint16_t address) {
    unsigned long request = 0;
    if (address == base) {
        request = PPRDATA;
    } else if (address == base + 1) {
        request = PPRSTATUS;
    } else if (address == base + 2) {
        request = PPRCONTROL;
    } else {
        return 0;
    }
    unsigned char byte = 0;
    return Transfer(request, byte) ? byte : 0xFF;
}

}  // namespace driver
