// What the look at the end of a pass costs now that it reads the part's start again: register
// accesses of the check after a read of a part of random data, against the look it replaced
// (/CEO for a plain part, the identifier's power-up for an extended one), and that difference in
// milliseconds at 1 µs an access.
#include <vector>

#include "engine/access_path.h"
#include "engine/part_still_answers.h"
#include "engine_on_simulator.h"

namespace {

void SamePartCheck(benchmark::State& state, const char* typeName, Mode mode) {
    sim::SimulatedStation station;
    const auto programmer = ProgrammerOnPart(state, station, typeName, mode, Contents::Random);
    if (!programmer) {
        return;
    }
    const PromDevice* type = programmer->currentDevice;
    const uint32_t total = type->sizeBits / 8;
    std::vector<uint8_t> read(total);
    const int16_t supply = type->programSupply;
    uint64_t checkAccesses = 0;
    uint64_t formerAccesses = 0;
    for (auto _ : state) {
        programmer->SetPowerMode(POWER_OFF, supply);
        programmer->SetPowerMode(IsExtended(*type) ? POWER_PROGRAM : POWER_READ, supply);
        programmer->Path().ReadArray(read.data(), total, nullptr);
        uint64_t before = station.programmer.RegisterAccesses();
        if (CheckPartStillAnswers(*programmer, total, ArrayImage{read.data(), total}) != PartAnswer::Answers) {
            state.SkipWithError("the part did not pass the check");
            return;
        }
        checkAccesses += station.programmer.RegisterAccesses() - before;
        // The look it replaced.
        before = station.programmer.RegisterAccesses();
        if (IsExtended(*type)) {
            programmer->SetPowerMode(POWER_OFF, supply);
            uint16_t deviceCode = 0;
            programmer->ReadIdentifier(type->idClocks, supply, deviceCode);
        } else {
            programmer->link.ReadStatusAtRest();
        }
        formerAccesses += station.programmer.RegisterAccesses() - before;
        programmer->SetPowerMode(POWER_OFF, supply);
    }
    const auto perRun = [&state](uint64_t accesses) {
        return static_cast<double>(accesses) / static_cast<double>(state.iterations());
    };
    state.counters["check_accesses"] = perRun(checkAccesses);
    state.counters["former_accesses"] = perRun(formerAccesses);
    state.counters["extra_accesses"] = perRun(checkAccesses - formerAccesses);
    state.counters["extra_ms_at_1us"] = perRun(checkAccesses - formerAccesses) / 1000.0;
}

BENCHMARK_CAPTURE(SamePartCheck, XC1718L_Direct, "XC1718L", Mode::Direct)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(SamePartCheck, XC1718L_Driver, "XC1718L", Mode::Driver)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(SamePartCheck, XC17V16_Direct, "XC17V16", Mode::Direct)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(SamePartCheck, XC17V16_Driver, "XC17V16", Mode::Driver)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
