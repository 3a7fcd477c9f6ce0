// What the port driver's own process costs a session: one request's round trip over the socket
// (small, and with the input of a verify chunk of the largest part), and how many requests an
// XC17V16 program + verify sends. With the port's own time and the engine's per access
// (port_access_bench, engine_program_bench) they give that run's time through the driver.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "driver/driver_system.h"
#include "driver/port_driver.h"
#include "driver/port_driver_process.h"
#include "driver/port_driver_program.h"
#include "driver/port_driver_service.h"
#include "engine/programmer.h"
#include "platform/platform_value.h"
#include "protocol/port_driver_protocol.h"
#include "station/simulated_station.h"

using namespace port_driver;

namespace {

// The port's registers answered from the simulated programmer, with no system call of their own:
// what is measured is the socket.
class SimulatorKernel final : public driver::KernelCalls {
public:
    explicit SimulatorKernel(platform::RegisterPort& hardware) : hardware(hardware) {}
    int Open(const char* path, int flags) override { return ::open(path, flags); }
    int Close(int fd) override { return ::close(fd); }
    int Ioctl(int, unsigned long request, void* argument) override {
        auto* byte = static_cast<unsigned char*>(argument);
        if (request == PPWDATA) {
            hardware.Write(0x378, *byte);
        } else if (request == PPWCONTROL) {
            hardware.Write(0x37A, *byte);
        } else if (request == PPRSTATUS) {
            *byte = hardware.Read(0x379);
        }
        return 0;
    }
    int Ioperm(unsigned long, unsigned long, int) override { return -1; }
    uint8_t In(uint16_t) override { return 0xFF; }
    void Out(uint16_t, uint8_t) override {}

private:
    platform::RegisterPort& hardware;
};

// parport0 is the plain file the caller opens; the driver confined as the program is.
class PlainFileSystem final : public driver::DriverSystem {
public:
    bool ParportNumber(int, unsigned& number) override {
        number = 0;
        return true;
    }
    bool HoldsRawIo() override { return false; }
    bool DropCapabilities(std::string&) override { return true; }
    bool Confine(int socket, int port, std::string& error) override {
        return driver::SystemDriverSystem().Confine(socket, port, error);
    }
};

// A port driver in a child process over the simulator, as the station starts one.
class DriverChild {
public:
    DriverChild()
        : root(std::filesystem::temp_directory_path() / ("driver-socket-bench-" + std::to_string(::getpid()))),
          kernel(station.programmer) {
        std::filesystem::create_directories(root / "proc" / "parport0");
        std::filesystem::create_directories(root / "dev");
        std::ofstream(root / "proc" / "parport0" / "base-addr") << "888\n";
        std::ofstream(root / "dev" / "parport0") << "";
        const driver::ParportPaths paths{(root / "proc").string(), (root / "dev").string()};
        process = std::make_unique<driver::PortDriverProcess>(
            [this, paths](int driverEnd, std::string&) {
                const pid_t pid = fork();
                if (pid == 0) {
                    dup2(driverEnd, 3);
                    close_range(4, ~0U, 0);
                    _exit(driver::RunPortDriver(3, {kernel, system, paths, nullptr, [](const std::string&) {}, {}}));
                }
                return pid;
            },
            paths, kernel, 0x378);
        process->OpenPort();
    }
    ~DriverChild() {
        process.reset();
        std::filesystem::remove_all(root);
    }

    std::filesystem::path root;
    sim::SimulatedStation station;
    SimulatorKernel kernel;
    PlainFileSystem system;
    std::unique_ptr<driver::PortDriverProcess> process;
};

// A version request carrying `inSize` bytes: the driver answers it without touching the port.
void RequestRoundTrip(benchmark::State& state, uint32_t inSize) {
    DriverChild child;
    if (!child.process->PortError().empty()) {
        state.SkipWithError(child.process->PortError().c_str());
        return;
    }
    std::vector<uint8_t> buffer(kRequestBufferSize);
    uint32_t returned = 0;
    for (auto _ : state) {
        if (!child.process->Handle(kVersion, buffer.data(), inSize, buffer.data(), kSmallOutputSize, &returned, {})) {
            state.SkipWithError("no answer");
            return;
        }
    }
    state.counters["s/request"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate |
                                                                         benchmark::Counter::kInvert);
}
// Register requests, address clocks, identifier and option-bit reads.
BENCHMARK_CAPTURE(RequestRoundTrip, Small, kHeaderSize)->UseRealTime();
// Each verify and program chunk carries the part's size of input, 2 MiB for an XC17V16.
BENCHMARK_CAPTURE(RequestRoundTrip, XC17V16Chunk, kHeaderSize + 2097152)->UseRealTime();

// Counts the requests an installed driver answers.
class CountingBackend final : public driver::PortDriverBackend {
public:
    explicit CountingBackend(std::shared_ptr<driver::PortDriverBackend> inner) : inner(std::move(inner)) {}
    void OpenPort() override { inner->OpenPort(); }
    void Unload() override { inner->Unload(); }
    const std::string& PortError() const override { return inner->PortError(); }
    bool Handle(uint32_t code, const uint8_t* in, uint32_t inSize, uint8_t* out, uint32_t outSize,
                uint32_t* bytesReturned, const platform::RequestWatch& watch) override {
        ++requests;
        return inner->Handle(code, in, inSize, out, outSize, bytesReturned, watch);
    }

    uint64_t requests = 0;

private:
    std::shared_ptr<driver::PortDriverBackend> inner;
};

// The requests of an XC17V16 program and verify in driver mode (after its identification).
void RequestsPerProgramAndVerify(benchmark::State& state) {
    sim::SimulatedStation station;
    auto counting = std::make_shared<CountingBackend>(std::make_shared<driver::PortDriverService>(
        [&station](uint16_t, std::string&) { return driver::BorrowPort(station.programmer); }, 0x378));
    driver::InstallPortDriver(kDeviceName, counting);
    Programmer programmer(platform::kDriverFamilyVersion);
    station.programmer.InsertBlankPart(*programmer.FindByName("XC17V16"));
    std::mt19937 random(1);
    for (auto _ : state) {
        if (!programmer.Identify(true)) {
            state.SkipWithError("part not identified");
            return;
        }
        std::generate_n(programmer.buffer.get(), programmer.bufferLength,
                        [&random] { return static_cast<uint8_t>(random()); });
        const uint64_t microseconds = station.clock.NowMicroseconds();
        const uint64_t requests = counting->requests;
        const uint64_t accesses = station.programmer.RegisterAccesses();
        uint16_t progress = 0;
        if (programmer.ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0) != 0) {
            state.SkipWithError("program and verify failed");
            return;
        }
        state.counters["simulated_s"] = static_cast<double>(station.clock.NowMicroseconds() - microseconds) / 1e6;
        state.counters["requests"] = static_cast<double>(counting->requests - requests);
        state.counters["accesses"] = static_cast<double>(station.programmer.RegisterAccesses() - accesses);
    }
}
BENCHMARK(RequestsPerProgramAndVerify)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
