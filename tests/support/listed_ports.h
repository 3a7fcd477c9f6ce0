#pragma once
// Ports as the kernel's list gives them, for the station's port selector.
#include <string>

#include "driver/parallel_ports.h"

inline driver::ParallelPort ListedPort(uint16_t base) {
    driver::ParallelPort port;
    port.base = base;
    return port;
}

// The `usbBridge`th USB bridge, at /dev/parport`number`.
inline driver::ParallelPort ListedUsbBridge(unsigned usbBridge, unsigned number) {
    driver::ParallelPort port = ListedPort(driver::kUsbBridgeBase);
    port.usbBridge = usbBridge;
    port.device = "/dev/parport" + std::to_string(number);
    return port;
}
