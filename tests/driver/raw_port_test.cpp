// Raw port access: direct mode on a real port through ioperm and port instructions, here
// answered by a fake kernel over the simulated programmer.
#include <gtest/gtest.h>

#include <algorithm>

#include "catalog_type.h"
#include "driver/ppdev_port.h"
#include "driver/raw_port.h"
#include "engine/programmer.h"
#include "fake_kernel.h"
#include "platform/platform_value.h"
#include "random_image.h"
#include "station/simulated_station.h"

namespace {

// Counts what reaches the programmer, so that a refused access can be seen not to.
class CountingPort final : public platform::RegisterPort {
public:
    explicit CountingPort(platform::RegisterPort& hardware) : hardware(hardware) {}
    void Write(uint16_t address, uint8_t value) override {
        touched.push_back(address);
        hardware.Write(address, value);
    }
    uint8_t Read(uint16_t address) override {
        touched.push_back(address);
        return hardware.Read(address);
    }
    std::vector<uint16_t> touched;

private:
    platform::RegisterPort& hardware;
};

TEST(RawPort, ProgramsAPartOnlyOnThePortItClaimedAndLeavesItOff) {
    FakeParportTree tree;
    tree.ListPort("parport0", "888\t1912\n");
    tree.ListPort("parport1", "53264\n");   // a PCI Express card at 0xD010
    tree.AddNode("parport0");
    tree.AddNode("parport1");
    sim::SimulatedStation station(0xD010);
    station.programmer.InsertBlankPart(CatalogType("XC1765D"));
    CountingPort hardware(station.programmer);
    FakeKernel kernel(hardware, 0xD010);
    std::string error;
    auto port = driver::RawPort::Open(0xD010, tree.paths, kernel, error);
    ASSERT_NE(port, nullptr) << error;
    EXPECT_TRUE(kernel.exclusive && kernel.claimed) << "held through ppdev for the whole session";
    {
        Programmer programmer(platform::kDirectPortFamilyVersion, port.get(), 0xD010);
        EXPECT_EQ(programmer.CheckProgrammer(), 0);
        ASSERT_TRUE(programmer.Identify(true));
        const std::vector<uint8_t> image = RandomImage(programmer.bufferLength, 3);
        std::copy(image.begin(), image.end(), programmer.buffer.get());
        uint16_t progress = 0;
        EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 0) << programmer.failureText;
        EXPECT_EQ(station.programmer.Part()->contents, image);
        EXPECT_FALSE(port->AccessLost());
    }
    port.reset();
    EXPECT_EQ(kernel.WritesBeforeRelease(), (std::vector<KernelEvent>{{'C', 0x0B}, {'D', 0x02}}));
    EXPECT_FALSE(kernel.claimed);
    // Not even the power-off at start went to the first classic port.
    EXPECT_TRUE(std::all_of(hardware.touched.begin(), hardware.touched.end(),
                            [](uint16_t address) { return address - 0xD010u < 3; }));
    ASSERT_EQ(kernel.ioperms.size(), 2u);
    EXPECT_EQ(kernel.ioperms.front().turnOn, 1);
    EXPECT_EQ(kernel.ioperms.back().turnOn, 0);
    EXPECT_EQ(kernel.ioperms.back().from, 0xD010u);
}

TEST(RawPort, TouchesOnlyPortsTheKernelListsAndSaysWhyItCannot) {
    FakeParportTree tree;
    tree.ListPort("parport0", "888\t1912\n");
    tree.ListPort("parport1", "632\t1656\n");
    tree.AddNode("parport0");
    tree.AddNode("parport1");
    sim::SimulatedStation station;
    CountingPort hardware(station.programmer);
    FakeKernel kernel(hardware, 0x378);
    std::string error;

    // A classic base the kernel does not list: refused before any system call.
    EXPECT_EQ(driver::RawPort::Open(0x3BC, tree.paths, kernel, error), nullptr);
    EXPECT_EQ(error, "raw port access refused: no parallel port at 0x3BC (the kernel lists 0x378, 0x278)");
    EXPECT_TRUE(kernel.events.empty());
    EXPECT_TRUE(kernel.ioperms.empty());
    EXPECT_TRUE(hardware.touched.empty());

    kernel.iopermErrno = EPERM;
    EXPECT_EQ(driver::RawPort::Open(0x378, tree.paths, kernel, error), nullptr);
    EXPECT_NE(error.find("needs root or the CAP_SYS_RAWIO capability"), std::string::npos) << error;
    tree.LockDown("none [integrity] confidentiality\n");
    EXPECT_EQ(driver::RawPort::Open(0x378, tree.paths, kernel, error), nullptr);
    EXPECT_EQ(error, "raw port access to 0x378 refused: the kernel is locked down (Secure Boot), which allows it to "
                     "no one, not even root; use the port driver (without --raw)");
    tree.LockDown("[none] integrity confidentiality\n");
    EXPECT_EQ(driver::RawPort::Open(0x378, tree.paths, kernel, error), nullptr);
    EXPECT_NE(error.find("needs root or the CAP_SYS_RAWIO capability"), std::string::npos) << error;
    kernel.iopermErrno = ENOSYS;   // as in many virtual machines
    EXPECT_EQ(driver::RawPort::Open(0x378, tree.paths, kernel, error), nullptr);
    EXPECT_EQ(error, "this kernel does not allow raw port access; use the port driver (without --raw)");
    EXPECT_FALSE(kernel.claimed) << "a port that cannot be granted is given back";
    kernel.iopermErrno = 0;

    auto port = driver::RawPort::Open(0x378, tree.paths, kernel, error);
    ASSERT_NE(port, nullptr) << error;
    const size_t claimWrites = hardware.touched.size();   // the power-off through ppdev
    port->Write(0x80, 0x55);   // not a port register at all
    EXPECT_TRUE(port->AccessLost());
    EXPECT_NE(port->LostAccessText().find("0x80 is not a register of a parallel port"), std::string::npos);
    kernel.iopermErrno = EPERM;
    EXPECT_EQ(port->Read(0x279), 0xFF);   // a listed port that ioperm refuses
    EXPECT_TRUE(port->AccessLost());
    EXPECT_EQ(hardware.touched.size(), claimWrites + 4) << "only that port's claim and release wrote: the power-off";
    kernel.iopermErrno = 0;

    port->Write(0x378, 0x02);   // the port held answers again
    EXPECT_FALSE(port->AccessLost());
    EXPECT_EQ(hardware.touched.back(), 0x378);
}

// A USB parallel bridge registers its port with base 0: no registers in I/O space, so the port
// driver reaches it through ppdev and raw access never tries ioperm on the DMA controller's.
TEST(UsbBridge, IsReachedThroughPpdevOnly) {
    FakeParportTree tree;
    tree.ListPort("parport0", "888\t1912\n");
    tree.ListPort("parport3", "0\t0\n");
    tree.AddNode("parport0");
    tree.AddNode("parport3");
    std::string error;
    EXPECT_EQ(driver::FindParportDevice(driver::kUsbBridgeBase, tree.paths, error), tree.Node("parport3"));
    ASSERT_EQ(driver::OtherPorts(false, tree.paths).size(), 1u);
    EXPECT_EQ(driver::OtherPorts(false, tree.paths)[0].device, tree.Node("parport3"));
    EXPECT_TRUE(driver::OtherPorts(true, tree.paths).empty());

    sim::SimulatedStation bridge(driver::kUsbBridgeBase);
    bridge.programmer.InsertBlankPart(CatalogType("XC1765D"));
    FakeKernel bridgeKernel(bridge.programmer, driver::kUsbBridgeBase);
    auto ppdev = driver::PpdevPort::Open(driver::kUsbBridgeBase, tree.paths, bridgeKernel, error);
    ASSERT_NE(ppdev, nullptr) << error;
    Programmer programmer(platform::kDirectPortFamilyVersion, ppdev.get(), driver::kUsbBridgeBase);
    EXPECT_TRUE(programmer.Identify(true)) << programmer.failureText;
    ppdev.reset();

    sim::SimulatedStation station;
    CountingPort hardware(station.programmer);
    FakeKernel kernel(hardware, 0x378);
    EXPECT_EQ(driver::RawPort::Open(driver::kUsbBridgeBase, tree.paths, kernel, error), nullptr);
    EXPECT_EQ(error, "raw port access refused: a USB parallel bridge has no port registers to reach; use the port "
                     "driver (without --raw)");
    auto port = driver::RawPort::Open(0x378, tree.paths, kernel, error);
    ASSERT_NE(port, nullptr) << error;
    port->Write(0x0002, 0x0B);   // the bridge's control register, were it a base in I/O space
    EXPECT_TRUE(port->AccessLost());
    ASSERT_EQ(kernel.ioperms.size(), 1u);
    EXPECT_EQ(kernel.ioperms[0].from, 0x378u);

    tree.ListPort("parport3", "632\n");
    EXPECT_EQ(driver::FindParportDevice(driver::kUsbBridgeBase, tree.paths, error), "");
    EXPECT_EQ(error, "no USB parallel bridge (the kernel lists 0x378, 0x278)");
}

}  // namespace
