// The ppdev port: finding /dev/parportN for a base, every way opening it can fail, and the real
// port class end to end against a fake kernel over the simulated programmer.
#include <gtest/gtest.h>

#include <linux/parport.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "catalog_type.h"
#include "driver/claimed_ports.h"
#include "driver/port_driver.h"
#include "driver/ppdev_port.h"
#include "engine/programmer.h"
#include "fake_kernel.h"
#include "platform/platform_value.h"
#include "protocol/port_driver_protocol.h"
#include "random_image.h"
#include "recording_port.h"
#include "station/simulated_station.h"
#include "port_access.h"

namespace {

namespace fs = std::filesystem;

TEST(PpdevPort, FindsTheNodeWhoseBaseAddressMatches) {
    FakeParportTree tree;
    tree.ListPort("parport0", "888\t1912\n");
    tree.ListPort("parport1", "632\t1656\n");
    tree.ListPort("parport12", "0x3bc\n");
    fs::create_directories(tree.root / "proc" / "default");   // the kernel's settings folder

    std::string error;
    // 0x278 is 632 and 0x378 is 888, so each lookup matches the first number of one listing; the
    // hex listing 0x3bc matches as well.
    EXPECT_EQ(driver::FindParportDevice(0x278, tree.paths, error), tree.Node("parport1"));
    EXPECT_EQ(driver::FindParportDevice(0x378, tree.paths, error), tree.Node("parport0"));
    EXPECT_EQ(driver::FindParportDevice(0x3BC, tree.paths, error), tree.Node("parport12"));

    // Only the first number counts: 1912 is the port's upper range.
    EXPECT_EQ(driver::FindParportDevice(1912, tree.paths, error), "");
    // 1912 is 0x778, the second number of parport0's listing. The error lists the three listed
    // bases and leaves out the default folder.
    EXPECT_EQ(error, "no parallel port at 0x778 (the kernel lists 0x378, 0x278, 0x3BC)");
}

TEST(PpdevPort, ListsEveryPortWithItsAccessAndHolders) {
    FakeParportTree tree;
    // 53264 is 0xD010. parport10 gets no device node, so its nodeExists must come out false.
    tree.ListPort("parport10", "53264\n");   // a PCI Express card at 0xD010
    tree.ListPort("parport0", "888\t1912\n");
    // Only parport0 gets a node in the device tree.
    tree.AddNode("parport0");
    // Each folder under devices names a driver sharing the port, here lp; the active file names
    // the current holder.
    fs::create_directories(tree.root / "proc" / "parport0" / "devices" / "lp");
    std::ofstream(tree.root / "proc" / "parport0" / "devices" / "active") << "lp\n";

    const std::vector<driver::ParallelPort> ports = driver::ListParallelPorts(tree.paths);
    ASSERT_EQ(ports.size(), 2u);
    // parport0 comes first although parport10 was listed first.
    EXPECT_EQ(ports[0].device, tree.Node("parport0"));
    EXPECT_EQ(ports[0].base, 0x378);
    EXPECT_TRUE(ports[0].nodeExists);
    EXPECT_TRUE(ports[0].mayOpen);
    EXPECT_EQ(ports[0].activeHolder, "lp");
    EXPECT_EQ(ports[0].sharingDrivers, std::vector<std::string>{"lp"});
    EXPECT_EQ(ports[1].base, 0xD010);
    EXPECT_FALSE(ports[1].nodeExists);
    EXPECT_EQ(ports[1].activeHolder, "");
}

TEST(PpdevPort, EveryMissingPieceIsAClearOpenFailure) {
    FakeParportTree tree;
    RecordingPort nothing;
    FakeKernel kernel(nothing, 0x378);
    std::string error;
    // Each call reuses the same tree, kernel and error string, so every step below changes one
    // thing and opens again.
    const auto open = [&] { return driver::PpdevPort::Open(0x378, tree.paths, kernel, error); };

    driver::ParportPaths noModule = tree.paths;
    // With no proc root at all, the message points to loading parport_pc rather than to a missing
    // port.
    noModule.procRoot = (tree.root / "proc" / "missing").string();
    EXPECT_EQ(driver::PpdevPort::Open(0x378, noModule, kernel, error), nullptr);
    EXPECT_NE(error.find("modprobe parport_pc"), std::string::npos) << error;

    EXPECT_EQ(open(), nullptr);
    // At this point the tree lists no port, so the lookup itself fails before the kernel is asked.
    EXPECT_NE(error.find("no parallel port at 0x378 (the kernel lists none"), std::string::npos) << error;

    // Space-separated numbers with no trailing newline still parse as a listing.
    tree.ListPort("parport1", "888 1912");
    tree.AddNode("parport1");
    // The node exists and is listed, but the kernel's open fails with ENOENT, which is reported as
    // ppdev not being loaded.
    kernel.openErrno = ENOENT;
    EXPECT_EQ(open(), nullptr);
    EXPECT_NE(error.find("parport1 is missing: the ppdev module is not loaded (load it: sudo modprobe ppdev)"),
              std::string::npos) << error;

    kernel.openErrno = EACCES;
    EXPECT_EQ(open(), nullptr);
    struct stat node {};
    ASSERT_EQ(::stat(tree.Node("parport1").c_str(), &node), 0);
    // The expected group is looked up the same way the port does, from the node's owning gid, so
    // the hint names whatever group owns the temporary node.
    const std::string group = driver::GroupName(node.st_gid);
    EXPECT_NE(error.find("no permission to open " + tree.Node("parport1")), std::string::npos) << error;
    EXPECT_NE(error.find("sudo usermod -aG " + group + " $USER"), std::string::npos) << error;

    kernel.openErrno = 0;
    // Open now succeeds and the claim fails instead; EBUSY gives an exact message and ENXIO a
    // wider one.
    kernel.claimErrno = EBUSY;
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(error, "The parallel port " + tree.Node("parport1") + " is in use by another program");
    kernel.claimErrno = ENXIO;
    EXPECT_EQ(open(), nullptr);
    EXPECT_NE(error.find("in use by another program or driver"), std::string::npos) << error;
    EXPECT_EQ(kernel.events.back().what, 'X') << "a port that could not be claimed is closed";

    kernel.claimErrno = 0;
    // With no injected errors, Open claims exclusively, sets compatibility mode and sets the data
    // direction to output.
    EXPECT_NE(open(), nullptr);
    EXPECT_TRUE(kernel.exclusive);
    EXPECT_EQ(kernel.mode, IEEE1284_MODE_COMPAT);
    EXPECT_EQ(kernel.direction, 0) << "the data lines are driven";
}


// A Programmer on the simulated programmer behind the real ppdev port class and a fake kernel.
struct PpdevStation {
    // In Direct mode the station opens the port itself and hands the Programmer a raw pointer, so
    // the Programmer must go before the port. In Driver mode it installs a factory under the port
    // driver's device name instead.
    explicit PpdevStation(PortAccess mode, const char* typeName) {
        tree.ListPort("parport0", "888\t1912\n");
        tree.AddNode("parport0");
        station.programmer.InsertBlankPart(CatalogType(typeName));
        std::string error;
        if (mode == PortAccess::Direct) {
            port = driver::PpdevPort::Open(0x378, tree.paths, kernel, error);
            EXPECT_NE(port, nullptr) << error;
            programmer = std::make_unique<Programmer>(platform::kDirectPortFamilyVersion, port.get());
        } else {
            // The factory captures this, so the tree and kernel must outlive the installed driver;
            // Close removes it.
            driver::InstallPortDriver(port_driver::kDeviceName, [this](uint16_t base, std::string& openError) {
                return std::unique_ptr<platform::RegisterPort>(
                    driver::PpdevPort::Open(base, tree.paths, kernel, openError));
            });
            // The Programmer gets no port here; in this mode it comes from the factory installed
            // above.
            programmer = std::make_unique<Programmer>(platform::kDriverFamilyVersion);
        }
    }
    ~PpdevStation() { Close(); }
    // Closes the station as it ends: the port is given back, while the fake kernel still lives.
    void Close() {
        // The Programmer goes first, because in Direct mode it holds a raw pointer into port.
        programmer.reset();
        port.reset();
        driver::RemovePortDriver(port_driver::kDeviceName);
    }
    std::string LostText() const { return "Lost access to the parallel port " + tree.Node("parport0") + ": " +
                                          std::strerror(EIO); }

    FakeParportTree tree;
    sim::SimulatedStation station;
    // The kernel is built over station.programmer, so station must be declared before it.
    FakeKernel kernel{station.programmer, 0x378};
    std::unique_ptr<driver::PpdevPort> port;
    std::unique_ptr<Programmer> programmer;
};

// Control first: data first would drop data bit 7 while a pulse profile may still be selected.
const std::vector<KernelEvent> kPowerOffPattern = {{'C', 0x0B}, {'D', 0x02}};

TEST(PpdevPort, SwitchesTheProgrammerOffFirstAndIsPublishedWhileClaimed) {
    FakeParportTree tree;
    tree.ListPort("parport0", "888\t1912\n");
    tree.AddNode("parport0");
    RecordingPort programmer;
    FakeKernel kernel(programmer, 0x378);
    std::string error;
    auto port = driver::PpdevPort::Open(0x378, tree.paths, kernel, error);
    ASSERT_NE(port, nullptr) << error;
    // Open writes the power-off pattern before returning.
    EXPECT_EQ(kernel.events, kPowerOffPattern) << "a killed run may have left the socket powered";

    // What a dying process writes.
    driver::PowerOffClaimedPorts();
    // The first two events are the writes made by Open, so only what PowerOffClaimedPorts added is
    // compared.
    EXPECT_EQ(std::vector<KernelEvent>(kernel.events.begin() + 2, kernel.events.end()), kPowerOffPattern);
    port.reset();
    const size_t released = kernel.events.size();
    driver::PowerOffClaimedPorts();
    EXPECT_EQ(kernel.events.size(), released) << "a port given back is no longer written";
}

// Parameters pair an access mode with the catalog type put in the socket.
class PpdevEndToEnd : public testing::TestWithParam<std::tuple<PortAccess, const char*>> {};

TEST_P(PpdevEndToEnd, IdentifiesProgramsReadsAndVerifiesThroughThePort) {
    const auto [mode, typeName] = GetParam();
    PpdevStation real(mode, typeName);
    Programmer& programmer = *real.programmer;
    ASSERT_TRUE(programmer.Identify(true));
    ASSERT_EQ(programmer.currentDevice->name, typeName);

    // Data at both ends, erased between: erased words cost no pulses.
    std::vector<uint8_t> image(programmer.bufferLength, 0xFF);
    const std::vector<uint8_t> data = RandomImage(1024, 17);
    std::copy(data.begin(), data.end(), image.begin());
    std::copy(data.begin(), data.end(), image.end() - static_cast<long>(data.size()));
    std::copy(image.begin(), image.end(), programmer.buffer.get());
    uint16_t progress = 0;
    // ProgramDevice returns 0 on success; the part's contents must then equal the whole image,
    // erased middle included.
    EXPECT_EQ(programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0), 0) << programmer.failureText;
    EXPECT_EQ(real.station.programmer.Part()->contents, image);

    // Zeroing the buffer first makes the comparison prove that the bytes came back from the part.
    std::fill_n(programmer.buffer.get(), programmer.bufferLength, 0);
    programmer.ReadPart();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), programmer.buffer.get()));
    EXPECT_EQ(programmer.failureText, "");

    real.Close();
    // The last writes before the port is released must be the power-off pattern.
    EXPECT_EQ(real.kernel.WritesBeforeRelease(), kPowerOffPattern);
    EXPECT_FALSE(real.kernel.claimed);
}

// Two modes by two types give four instances.
INSTANTIATE_TEST_SUITE_P(BothModes, PpdevEndToEnd,
                         testing::Combine(testing::Values(PortAccess::Direct, PortAccess::Driver),
                                          testing::Values("XC1765D", "XC17V04")));

// Selects which long operation a lost-port test interrupts.
enum class Operation { Read, Program };

class PpdevLostMidway : public testing::TestWithParam<std::tuple<PortAccess, Operation>> {
protected:
    // Identifies, then runs the operation; true when it reports success.
    static bool Run(PpdevStation& real, Operation operation) {
        Programmer& programmer = *real.programmer;
        if (operation == Operation::Read) {
            programmer.ReadPart();
            return programmer.failureText.empty();
        }
        const std::vector<uint8_t> image = RandomImage(programmer.bufferLength, 5);
        std::copy(image.begin(), image.end(), programmer.buffer.get());
        uint16_t progress = 0;
        // A program run counts only when it returns 0 and the progress reaches 100.
        return programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0) == 0 && progress == 100;
    }
};

TEST_P(PpdevLostMidway, EndsWithTheSystemsReasonAndLeavesTheProgrammerOff) {
    const auto [mode, operation] = GetParam();
    uint64_t accesses = 0;
    {
        PpdevStation clean(mode, "XC1765D");
        ASSERT_TRUE(clean.programmer->Identify(true));
        // Counting starts after Identify, so accesses holds only the operation's own register
        // calls.
        const uint64_t before = clean.kernel.registerCalls;
        ASSERT_TRUE(Run(clean, operation)) << clean.programmer->failureText;
        accesses = clean.kernel.registerCalls - before;
    }
    for (const double point : {0.02, 0.5, 0.98}) {
        PpdevStation real(mode, "XC1765D");
        ASSERT_TRUE(real.programmer->Identify(true));
        // The failure is placed at a fraction of the clean run's calls; if that run took 1000
        // calls, the 0.5 point fails at the 500th call after Identify.
        real.kernel.failAtCall = real.kernel.registerCalls + static_cast<uint64_t>(point * accesses);
        const uint64_t timeBefore = real.station.clock.NowMicroseconds();
        EXPECT_FALSE(Run(real, operation)) << point;
        EXPECT_NE(real.programmer->failureText.find(real.LostText()), std::string::npos)
            << point << ": " << real.programmer->failureText;
        // Ended promptly: far less than the minute a lost port could otherwise keep busy.
        EXPECT_LT(real.station.clock.NowMicroseconds() - timeBefore, 30'000'000u) << point;
        real.Close();
        // Even after the failure, closing must still leave the programmer powered off and the port
        // unclaimed.
        EXPECT_EQ(real.kernel.WritesBeforeRelease(), kPowerOffPattern) << point;
        EXPECT_FALSE(real.kernel.claimed);
    }
}

// Each mode is run with each operation, giving four instances.
INSTANTIATE_TEST_SUITE_P(BothModes, PpdevLostMidway,
                         testing::Combine(testing::Values(PortAccess::Direct, PortAccess::Driver),
                                          testing::Values(Operation::Read, Operation::Program)));

}  // namespace
