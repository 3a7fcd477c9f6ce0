// Program with verify through the engine against the simulated programmer, in direct mode and
// through the port driver: real CPU time, simulated register accesses per second and the
// hardware time the simulated station would take.
#include <algorithm>

#include "engine_on_simulator.h"

namespace {

void ProgramAndVerify(benchmark::State& state, const char* typeName, Mode mode) {
    sim::SimulatedStation station;
    const auto programmer = ProgrammerOnPart(state, station, typeName, mode, Contents::Erased);
    if (!programmer) {
        return;
    }
    const PromDevice* type = programmer->currentDevice;
    const std::vector<uint8_t> image = BenchContents(programmer->bufferLength, Contents::Random);
    std::copy(image.begin(), image.end(), programmer->buffer.get());

    uint64_t accesses = 0;
    uint64_t simulatedMicroseconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        station.programmer.InsertBlankPart(*type);
        const uint64_t accessesBefore = station.programmer.RegisterAccesses();
        const uint64_t microsecondsBefore = station.clock.NowMicroseconds();
        state.ResumeTiming();

        uint16_t progress = 0;
        if (programmer->ProgramDevice(&progress, PROGRAM_ARRAY, 0, 0) != 0 || progress != 100) {
            state.SkipWithError("program and verify failed");
            return;
        }
        accesses += station.programmer.RegisterAccesses() - accessesBefore;
        simulatedMicroseconds += station.clock.NowMicroseconds() - microsecondsBefore;
    }
    state.counters["accesses/s"] = benchmark::Counter(static_cast<double>(accesses), benchmark::Counter::kIsRate);
    state.counters["accesses"] = benchmark::Counter(static_cast<double>(accesses), benchmark::Counter::kAvgIterations);
    state.counters["simulated_s"] =
        benchmark::Counter(static_cast<double>(simulatedMicroseconds) / 1e6, benchmark::Counter::kAvgIterations);
}

#define PROGRAM_AND_VERIFY(type, mode)                                                \
    BENCHMARK_CAPTURE(ProgramAndVerify, type##_##mode, #type, Mode::mode)             \
        ->Unit(benchmark::kMillisecond)

PROGRAM_AND_VERIFY(XC17V16, Direct)->Iterations(1);
PROGRAM_AND_VERIFY(XC17V16, Driver)->Iterations(1);
PROGRAM_AND_VERIFY(XC1765D, Direct);
PROGRAM_AND_VERIFY(XC1765D, Driver);

}  // namespace
