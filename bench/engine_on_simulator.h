#pragma once
// The set-up the engine benches share: a Programmer in either mode on a simulated station,
// with a part of the named type in the socket, identified.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/programmer.h"
#include "platform/platform_value.h"
#include "station/simulated_station.h"

enum class Mode { Direct, Driver };

// What a part holds: nothing, or the same random data in every bench.
enum class Contents { Erased, Random };

inline std::vector<uint8_t> BenchContents(uint32_t bytes, Contents contents) {
    std::vector<uint8_t> data(bytes, 0xFF);
    if (contents == Contents::Random) {
        std::mt19937 random(1);
        for (uint8_t& b : data) b = static_cast<uint8_t>(random());
    }
    return data;
}

// The Programmer, with the part identified; nullptr, the bench skipped, when it cannot be had.
inline std::unique_ptr<Programmer> ProgrammerOnPart(benchmark::State& state, sim::SimulatedStation& station,
                                                    const char* typeName, Mode mode, Contents contents) {
    auto programmer = mode == Mode::Direct
                          ? std::make_unique<Programmer>(platform::kDirectPortFamilyVersion, &station.programmer)
                          : std::make_unique<Programmer>(platform::kDriverFamilyVersion);
    const PromDevice* type = programmer->FindByName(typeName);
    if (!type) {
        state.SkipWithError("unknown type");
        return nullptr;
    }
    sim::SimulatedProm part;
    part.type = *type;
    part.contents = BenchContents(type->sizeBits / 8, contents);
    station.programmer.InsertPart(part);
    if (!programmer->Identify(true)) {
        state.SkipWithError("part not identified");
        return nullptr;
    }
    return programmer;
}
