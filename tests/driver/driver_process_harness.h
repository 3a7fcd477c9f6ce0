#pragma once
// The port-driver program's work in a child process, on a port claimed through a kernel that
// answers from the simulated programmer, and the caller's side as the station has it. What the
// two processes must agree on lives in memory shared across fork(): the virtual clock (the
// caller's waits and the simulator's settle times) and what the kernel saw.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "catalog_type.h"
#include "driver/driver_socket.h"
#include "driver/driver_system.h"
#include "driver/port_driver.h"
#include "driver/port_driver_process.h"
#include "driver/port_driver_program.h"
#include "engine/programmer.h"
#include "fake_kernel.h"
#include "fake_priority_calls.h"
#include "platform/platform_value.h"
#include "protocol/port_driver_protocol.h"
#include "random_image.h"
#include "shared_events.h"
#include "sim/simulated_programmer.h"
#include "sim/virtual_clock.h"

// What the kernel saw, from either process: the port's writes through ppdev ('D', 'C') and
// its other events: 'P' ioperm, 'K' capabilities given up, 'T' real-time priority, 'S' a word to
// the operator, 'R' release, 'X' close. The latest kept.
struct SharedEvents : EventRing<64> {
    uint64_t accesses = 0;      // register accesses, both ways
    uint64_t triggerAt = 0;     // the access at which the driver's kernel runs its trigger; 0 none
    uint64_t rawAccesses = 0;   // through the granted registers, no system call
    unsigned long permittedFrom = 0;
    unsigned long permittedCount = 0;
    pid_t driver = 0;           // the child serving the last session started
    bool claimed = false;       // the open port's claim, which both processes share
    uint64_t stopAt = 0;        // when the caller asked to stop (virtual time)
    uint64_t offAt = 0;         // the first control 0x0B written after it

    // Every register write kept is one of the power-off pattern's.
    bool OnlyPowerOffWrites() const {
        for (int i = std::max(0, count - kKept); i < count; ++i) {
            const char kind = what[i % kKept];
            if ((kind == 'D' && value[i % kKept] != 0x02) || (kind == 'C' && value[i % kKept] != 0x0B)) {
                return false;
            }
        }
        return true;
    }
};

// ppdev and port I/O answered from the simulated programmer, with `trigger` run at one access.
class SharedEventsKernel final : public driver::KernelCalls {
public:
    SharedEventsKernel(SharedEvents& events, platform::RegisterPort& hardware) : events(events), hardware(hardware) {}

    int Open(const char* path, int flags) override { return ::open(path, flags); }   // a plain file
    int Close(int fd) override {
        events.Add('X');
        return ::close(fd);
    }
    int Ioctl(int, unsigned long request, void* argument) override {
        auto* byte = static_cast<unsigned char*>(argument);
        if (request == PPCLAIM) {
            errno = claimErrno;
            events.claimed = claimErrno == 0;
            return events.claimed ? 0 : -1;
        }
        if (request == PPEXCL) {
            return 0;
        }
        if (!events.claimed) {
            errno = EINVAL;   // as ppdev answers a port not claimed through this open port
            return -1;
        }
        switch (request) {
        case PPRELEASE:
            events.Add('R');
            events.claimed = false;
            return 0;
        case PPWDATA:
            events.Add('D', *byte);
            hardware.Write(kBase, *byte);
            break;
        case PPWCONTROL:
            events.Add('C', *byte);
            if (*byte == 0x0B && events.stopAt != 0 && events.offAt == 0) {
                events.offAt = platform::ProcessClock().NowMicroseconds();
            }
            hardware.Write(kBase + 2, *byte);
            break;
        case PPRSTATUS:
            *byte = hardware.Read(kBase + 1);
            break;
        default:
            return 0;   // mode, direction
        }
        Count();
        return 0;
    }
    int Ioperm(unsigned long from, unsigned long count, int turnOn) override {
        events.Add('P');
        if (turnOn) {
            events.permittedFrom = from;
            events.permittedCount = count;
        }
        return 0;
    }
    uint8_t In(uint16_t address) override {
        ++events.rawAccesses;
        Count();
        return hardware.Read(address);
    }
    void Out(uint16_t address, uint8_t value) override {
        ++events.rawAccesses;
        hardware.Write(address, value);
        Count();
    }

    static constexpr uint16_t kBase = 0x378;
    int claimErrno = 0;
    std::function<void()> trigger;   // set before the driver starts: it runs in the driver

private:
    void Count() {
        if (++events.accesses == events.triggerAt && trigger) {
            trigger();
        }
    }

    SharedEvents& events;
    platform::RegisterPort& hardware;
};

// Any descriptor is parportN's node; the capability is the test's to give.
class TestDriverSystem final : public driver::DriverSystem {
public:
    explicit TestDriverSystem(SharedEvents& events) : events(events) {}
    bool ParportNumber(int, unsigned& number) override {
        number = 0;
        return true;
    }
    bool HoldsRawIo() override { return rawIo; }
    bool DropCapabilities(std::string&) override {
        rawIo = false;
        events.Add('K');
        return true;
    }
    // The machine's own filter: the service runs under it as it does in the program.
    bool Confine(int socket, int port, std::string& error) override {
        return !confine || driver::SystemDriverSystem().Confine(socket, port, error);
    }

    bool rawIo = false;
    // Off where a test's trigger makes calls the driver never does, and under AddressSanitizer,
    // which makes calls of its own (pipe2, to probe memory).
#ifdef __SANITIZE_ADDRESS__
    bool confine = false;
#else
    bool confine = true;
#endif

private:
    SharedEvents& events;
};

// The simulated programmer with a blank part at 0x378 as the kernel lists it, its driver in a
// child and a Programmer in driver mode on it.
class DriverProcessStation {
public:
    // `listedBase` is the kernel's base-addr line: a USB bridge's port is listed at 0.
    explicit DriverProcessStation(const char* typeName = "XC1765D", const char* listedBase = "888\t1912\n")
        : clock(SharedObject<sim::VirtualClock>()), events(SharedObject<SharedEvents>()) {
        prctl(PR_SET_CHILD_SUBREAPER, 1);   // a driver whose caller died is reaped here
        platform::SetProcessClock(clock);
        tree.ListPort("parport0", listedBase);
        tree.AddNode("parport0");
        hardware.InsertBlankPart(CatalogType(typeName));
        priority.onChange = [this] {
            if (priority.scheduled && priority.locked) {
                events->Add('T');
            }
        };
    }
    ~DriverProcessStation() {
        programmer.reset();
        driver::RemovePortDriver(port_driver::kDeviceName);
        platform::SetProcessClock(nullptr);
        FreeShared(events);
        FreeShared(clock);
    }

    // Starts the port driver of the station in a child, as the program would run it.
    pid_t Launch(int driverEnd) {
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(driverEnd, 3);
            close_range(4, ~0U, 0);
            platform::TimingPriority timing(priority, [](const std::string&) {});
            const driver::DriverSetting setting{kernel, system, tree.paths, &timing,
                                                [this](const std::string&) { events->Add('S'); }, "prom-port-driver"};
            _exit(driver::RunPortDriver(3, setting));
        }
        events->driver = pid;
        return pid;
    }

    // The caller's side: the port driver under the station's name, started.
    void Install() {
        driver::InstallPortDriver(port_driver::kDeviceName,
                                  std::make_shared<driver::PortDriverProcess>(
                                      [this](int driverEnd, std::string&) { return Launch(driverEnd); }, tree.paths,
                                      kernel, SharedEventsKernel::kBase));
    }
    // A Programmer on it, the part identified.
    void Identify() {
        programmer = std::make_unique<Programmer>(platform::PlatformVersionFor(false), nullptr);
        EXPECT_TRUE(programmer->Identify(true)) << programmer->failureText;
    }

    // Runs the kernel's trigger `accesses` register accesses from now.
    void TriggerIn(uint64_t accesses) { events->triggerAt = events->accesses + accesses; }

    // Programs a random image.
    int32_t Program() {
        const std::vector<uint8_t> image = RandomImage(programmer->bufferLength, 9);
        std::copy(image.begin(), image.end(), programmer->buffer.get());
        uint16_t progress = 0;
        return programmer->ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0);
    }

    // Waits for the driver of the last session to end: its exit status, or 128 + its signal.
    int DriverEnd() {
        int status = 0;
        if (waitpid(events->driver, &status, 0) != events->driver) {
            return -1;
        }
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }

    sim::VirtualClock* clock;
    SharedEvents* events;
    FakeParportTree tree;
    sim::SimulatedProgrammer hardware{*clock};
    SharedEventsKernel kernel{*events, hardware};
    TestDriverSystem system{*events};
    FakePriorityCalls priority;
    std::unique_ptr<Programmer> programmer;
};
