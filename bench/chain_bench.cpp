// A cascade of three XC17V16 on the path without the simulator: a .bit loaded into the chain's
// 6 MiB buffer and saved as one .mcs, as `promtool convert design.bit design.mcs --chain
// XC17V16*3` does, and the chain's inspection of that buffer. Goals, in wall time: under 50 ms
// for the first, under 20 ms for the second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "buffer/bitstream_inspection.h"
#include "buffer/chain_inspection.h"
#include "buffer/record_transfer.h"
#include "catalog/device_catalog.h"
#include "tests/support/bitstream_files.h"

namespace {

using namespace bitstream_test;

const PromChain& Chain() {
    static const PromChain chain(*DeviceCatalog::Standard().FindByName("XC17V16"), 3);
    return chain;
}

// A bitstream of the packet families that ends in the third part: 5.5 MiB of frame words.
Bytes LargeBitstream() {
    constexpr uint32_t kFrameWords = 11 * 1024 * 1024 / 8;
    std::mt19937 random(33);
    Bytes frames(kFrameWords * 4);
    std::generate(frames.begin(), frames.end(), [&random] { return static_cast<uint8_t>(random()); });
    return Words({0xFFFFFFFF, 0xFFFFFFFF, 0x000000BB, 0x11220044, 0xFFFFFFFF, kSync, kNoop, Type1Write(12, 1), kIdcode,
                  Type1Write(2, 0), Type2Write(kFrameWords)}) +
           frames + Words({Type1Write(4, 1), 0x0D, kNoop, kNoop});
}

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "chain-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        std::ofstream(std::filesystem::path(pattern) / "design.bit", std::ios::binary)
            << DesignBitFile(LargeBitstream());
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// `replace`: the .mcs of the run before is replaced, which ext4 writes out at the rename; else
// the file is new.
void LoadBitSaveMcs(benchmark::State& state, bool replace) {
    const std::string bit = (Folder() / "design.bit").string();
    const std::string mcs = (Folder() / "design.mcs").string();
    const uint32_t size = Chain().BufferBytes();
    std::vector<uint8_t> buffer(size);
    for (auto _ : state) {
        if (!replace) {
            state.PauseTiming();
            std::filesystem::remove(mcs);
            state.ResumeTiming();
        }
        std::fill(buffer.begin(), buffer.end(), uint8_t{0xFF});
        const LoadResult loaded = LoadRecordFile(bit, buffer.data(), size);
        benchmark::DoNotOptimize(HoldsOtherBitOrder(buffer.data(), size));
        const SaveResult saved = SaveRecordFile(mcs, buffer.data(), size, RecordFile::Durability::InCache);
        if (!loaded.bitstream || loaded.bitstream->tooLarge || saved.outcome != SaveOutcome::Saved) {
            state.SkipWithError("the .bit did not load or the .mcs was not saved");
            break;
        }
    }
}

void InspectChainBuffer(benchmark::State& state) {
    const uint32_t size = Chain().BufferBytes();
    std::vector<uint8_t> buffer(size, 0xFF);
    LoadRecordFile((Folder() / "design.bit").string(), buffer.data(), size);
    for (auto _ : state) {
        const ChainInspection found = InspectChain(Chain(), buffer.data());
        benchmark::DoNotOptimize(InspectionLines(found.bitstream));
        benchmark::DoNotOptimize(ChainInspectionLines(Chain(), found));
        if (!found.end) {
            state.SkipWithError("the bitstream's end was not found");
            break;
        }
    }
}

}  // namespace

BENCHMARK_CAPTURE(LoadBitSaveMcs, new_output, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(LoadBitSaveMcs, output_replaced, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(InspectChainBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();
