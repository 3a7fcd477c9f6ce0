#pragma once
// A station on a port claimed through ppdev, as on real hardware, for what signals and crashes
// leave: the kernel answers from the simulated programmer, keeps the register writes in memory
// that a parent process still reads after its child died, and can make something happen at one
// register access.
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "catalog_type.h"
#include "driver/ppdev_port.h"
#include "engine/programmer.h"
#include "platform/platform_value.h"
#include "random_image.h"
#include "shared_events.h"
#include "station/simulated_station.h"

// The register writes the kernel saw, the latest kept; shared across fork().
using SharedWrites = EventRing<16>;

class SharedWritesKernel final : public driver::KernelCalls {
public:
    SharedWritesKernel(platform::RegisterPort& hardware, uint16_t base)
        : writes(*SharedObject<SharedWrites>()), hardware(hardware), base(base) {}
    ~SharedWritesKernel() override { FreeShared(&writes); }

    int Open(const char*, int) override { return 7; }
    int Close(int) override { return 0; }
    int Ioctl(int, unsigned long request, void* argument) override {
        auto* byte = static_cast<unsigned char*>(argument);
        switch (request) {
        case PPWDATA:
            writes.Add('D', *byte);
            hardware.Write(base, *byte);
            break;
        case PPWCONTROL:
            writes.Add('C', *byte);
            hardware.Write(static_cast<uint16_t>(base + 2), *byte);
            break;
        case PPRSTATUS:
            *byte = hardware.Read(static_cast<uint16_t>(base + 1));
            break;
        default:
            return 0;   // the claim, the mode, the release
        }
        if (++accesses == triggerAt) {
            trigger();
        }
        return 0;
    }
    int Ioperm(unsigned long, unsigned long, int) override { return -1; }
    uint8_t In(uint16_t) override { return 0xFF; }
    void Out(uint16_t, uint8_t) override {}

    SharedWrites& writes;
    uint64_t accesses = 0;
    uint64_t triggerAt = 0;   // 0: never
    std::function<void()> trigger;

private:
    platform::RegisterPort& hardware;
    uint16_t base;
};

// A Programmer in direct mode on the claimed port at 0x378, with a blank XC1765D identified.
class ClaimedTestStation {
public:
    ClaimedTestStation() : folder(std::filesystem::temp_directory_path() / ("claimed-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(folder / "proc" / "parport0");
        std::filesystem::create_directories(folder / "dev");
        std::ofstream(folder / "proc" / "parport0" / "base-addr") << "888\t1912\n";
        std::ofstream(folder / "dev" / "parport0") << "";
        station.programmer.InsertBlankPart(CatalogType("XC1765D"));
        std::string error;
        port = driver::PpdevPort::Open(0x378, {(folder / "proc").string(), (folder / "dev").string()}, kernel, error);
        programmer = std::make_unique<Programmer>(platform::kDirectPortFamilyVersion, port.get());
        programmer->Identify(true);
    }
    ~ClaimedTestStation() {
        programmer.reset();
        port.reset();
        std::filesystem::remove_all(folder);
    }

    // Programs an image, `trigger` running a few thousand register accesses in, the socket powered.
    int32_t ProgramUntil(std::function<void()> trigger) {
        const std::vector<uint8_t> image = RandomImage(programmer->bufferLength, 9);
        std::copy(image.begin(), image.end(), programmer->buffer.get());
        kernel.trigger = std::move(trigger);
        kernel.triggerAt = kernel.accesses + 5000;
        uint16_t progress = 0;
        return programmer->ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0);
    }

    std::filesystem::path folder;
    sim::SimulatedStation station;
    SharedWritesKernel kernel{station.programmer, 0x378};
    std::unique_ptr<driver::PpdevPort> port;
    std::unique_ptr<Programmer> programmer;
};
