#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace driver {

// Where the kernel lists its parallel ports and where their ppdev nodes live; and where it says
// whether it is locked down (Secure Boot), which forbids raw port access.
struct ParportPaths {
    std::string procRoot = "/proc/sys/dev/parport";
    std::string devRoot = "/dev";
    std::string lockdown = "/sys/kernel/security/lockdown";
};

// The base the kernel gives the port of a USB parallel bridge: it has no registers in the
// processor's I/O space and is reached through ppdev only.
inline constexpr uint16_t kUsbBridgeBase = 0;
// Bridges, all at that base, are told apart by their order in the kernel's list, counted from 1:
// `--port usb` is the first, `--port usb2` the second.
inline constexpr unsigned kFirstUsbBridge = 1;

// A parallel port the kernel lists.
struct ParallelPort {
    std::string name;        // parport0
    std::string device;      // /dev/parport0
    uint16_t base = 0;
    unsigned usbBridge = 0;    // a USB bridge's place among the bridges (1, 2, ...); 0 for a port with registers
    bool nodeExists = false;   // false while the ppdev module is not loaded
    bool mayOpen = false;      // this user may open the node for reading and writing
    std::string group;         // the node's group, who may open it
    // The driver that has the port claimed right now ("" when free), and the drivers that
    // share it (any of them makes an exclusive claim fail, the printer driver lp for one).
    std::string activeHolder;
    std::vector<std::string> sharingDrivers;
};

// Every port the kernel lists, in the order of their numbers; empty when there is no
// parallel-port support.
std::vector<ParallelPort> ListParallelPorts(const ParportPaths& paths = ParportPaths{});

// The ppdev node of the parallel port at `portBase`: devRoot/parportN for the parportN whose
// base-addr file starts with that address, the `usbBridge`th of them for a USB bridge's base.
// Empty, with the reason in `error`, when there is none.
std::string FindParportDevice(uint16_t portBase, const ParportPaths& paths, std::string& error,
                              unsigned usbBridge = kFirstUsbBridge);

// The base of parportN as the kernel describes it (its base-addr file); false when it does not.
bool ReadPortBase(const ParportPaths& paths, unsigned number, uint16_t& base);

// The name of the group `gid` from /etc/group; the number when it has none.
std::string GroupName(unsigned gid);

// "0x378".
std::string PortBaseText(unsigned long base);
// How a list of ports names one: "0x378", "USB bridge", or from the second bridge on "USB bridge 2".
std::string ListedBaseText(const ParallelPort& port);
// "parallel port at 0x378", "USB parallel bridge", or from the second bridge on "USB parallel bridge 2".
std::string PortText(uint16_t base, unsigned usbBridge = kFirstUsbBridge);

// True when the kernel is locked down so that no process may reach port registers ("[integrity]"
// or "[confidentiality]" selected in `lockdownFile`).
bool KernelLockedDown(const std::string& lockdownFile);

// The three classic bases of PC parallel ports (LPT1 to LPT3 in the station's selector).
inline constexpr uint16_t kClassicPortBases[] = {0x378, 0x278, 0x3BC};

// The ports the kernel lists beyond the classic three, one a base (a PCI Express card's), and each
// USB bridge unless `rawAccess` (only the port driver reaches those).
std::vector<ParallelPort> OtherPorts(bool rawAccess, const ParportPaths& paths = ParportPaths{});

}  // namespace driver
