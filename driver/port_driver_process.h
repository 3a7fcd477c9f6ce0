#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "driver/driver_connection.h"
#include "driver/kernel_calls.h"
#include "driver/parallel_ports.h"
#include "driver/port_driver.h"
#include "driver/request_buffer.h"

namespace driver {

// Starts the port-driver program on `driverEnd`, its end of the caller's socket pair: the child's
// process id, or -1 with why in `error`.
using DriverLauncher = std::function<pid_t(int driverEnd, std::string& error)>;

// The caller's side of the port-driver program, the port driver of a session on a real port. It
// opens the port's ppdev node itself (so the kernel checks the user's right to it), starts the
// program and hands it the descriptor and the shared request buffer; from then on each request
// goes over the socket, and a long one asks the request's watch between its words. A driver that
// stops is a port lost, said so; the caller's own descriptor of the port then switches the socket
// off (the claim belongs to the open port, which the caller shares), as does any of the caller's
// signal or crash handlers. Another port base starts another driver on that port.
class PortDriverProcess final : public PortDriverBackend {
public:
    PortDriverProcess(DriverLauncher launcher, ParportPaths paths, KernelCalls& kernel, uint16_t initialBase);
    ~PortDriverProcess() override;
    PortDriverProcess(const PortDriverProcess&) = delete;
    PortDriverProcess& operator=(const PortDriverProcess&) = delete;

    // Starts the driver unless it runs.
    void OpenPort() override;
    void Unload() override;
    const std::string& PortError() const override { return portError; }
    bool Handle(uint32_t code, const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize,
                uint32_t* bytesReturned, const platform::RequestWatch& watch) override;

    // Which USB bridge the bridges' base names from here on (the first until told): a driver on
    // another bridge ends, and the next open of the port starts one on this one.
    void ChooseUsbBridge(unsigned usbBridge);

    // How the running driver reaches the registers (port_driver::socket::PortAccess); 0 while none runs.
    uint32_t Access() const { return connection && connection->Running() ? access : 0; }

private:
    bool Start();
    // Ends the driver and takes the port back: how the driver ended ("exit status 0", "killed by SIGKILL").
    std::string End();
    // The port is lost because the driver ended: `why`, for the operator.
    bool Lose(const std::string& why);

    DriverLauncher launcher;
    ParportPaths paths;
    KernelCalls& kernel;
    uint16_t portBase;
    unsigned usbBridge = kFirstUsbBridge;
    std::unique_ptr<SharedRequestBuffer> buffer;
    std::unique_ptr<DriverConnection> connection;
    int portFd = -1;        // the caller's descriptor of the port the driver holds
    std::string device;     // its ppdev node
    uint32_t access = 0;
    bool unloaded = false;
    std::string portError;
};

}  // namespace driver
