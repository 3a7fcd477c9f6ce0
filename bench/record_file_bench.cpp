// Reading and writing the largest buffer (2 MiB, random contents) in each record format.
// Bytes processed are buffer bytes, so the rates compare across formats; a read also gives its
// rate in record text ("text", 1000-based: GB/s as a file's size counts).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "buffer/record_file.h"

namespace {

constexpr uint32_t kBufferSize = 2 * 1024 * 1024;

enum Format { kIntelHex, kSRecord, kBinary };

const std::vector<uint8_t>& RandomImage() {
    static const std::vector<uint8_t> image = [] {
        std::mt19937 generator(2024);
        std::vector<uint8_t> bytes(kBufferSize);
        for (auto& byte : bytes) {
            byte = static_cast<uint8_t>(generator());
        }
        return bytes;
    }();
    return image;
}

// A folder of its own for the run's files, removed with them at exit.
class ScratchFolder {
public:
    ScratchFolder() : path_((std::filesystem::temp_directory_path() / "record-bench-XXXXXX").string()) {
        if (mkdtemp(path_.data()) == nullptr) {
            std::abort();
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

const std::string& BenchFolder() {
    static const ScratchFolder folder;
    return folder.Path();
}

std::string PathFor(Format format) {
    static const char* const names[] = {"image.mcs", "image.exo", "image.bin"};
    return BenchFolder() + "/" + names[format];
}

uint32_t Transfer(RecordFile& file, Format format, uint8_t* data, uint16_t direction) {
    uint32_t status = STATUS_NONE;
    switch (format) {
    case kIntelHex:
        return file.TransferIntelHex(data, kBufferSize, status, direction);
    case kSRecord:
        return file.TransferSRecord(data, kBufferSize, status, direction);
    case kBinary:
        return file.TransferBinary(data, kBufferSize, direction);
    }
    return 0;
}

void WriteRecords(benchmark::State& state, Format format) {
    std::vector<uint8_t> data = RandomImage();
    RecordFile file;
    for (auto _ : state) {
        file.Create(PathFor(format));
        benchmark::DoNotOptimize(Transfer(file, format, data.data(), TRANSFER_WRITE));
        // Closing commits the file to the disk: that is the disk's speed, not the writer's.
        state.PauseTiming();
        if (!file.Close()) {
            state.SkipWithError(file.ErrorText().c_str());
            break;
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferSize);
}

void ReadRecords(benchmark::State& state, Format format) {
    {
        std::vector<uint8_t> data = RandomImage();
        RecordFile file;
        file.Create(PathFor(format));
        Transfer(file, format, data.data(), TRANSFER_WRITE);
        file.Close();
    }
    const auto textBytes = static_cast<double>(std::filesystem::file_size(PathFor(format)));
    std::vector<uint8_t> buffer(kBufferSize, 0xFF);
    RecordFile file;
    // What a reader allocates comes fresh from the system on every read, as in a process that
    // reads one file (promtool): its first touch costs page faults, which belong to its time.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    for (auto _ : state) {
        file.Open(PathFor(format));
        const uint32_t count = Transfer(file, format, buffer.data(), TRANSFER_READ);
        file.Close();
        if (count != kBufferSize) {
            state.SkipWithError("the file did not read back whole");
            break;
        }
    }
    if (buffer != RandomImage()) {
        state.SkipWithError("the file read back differently");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBufferSize);
    state.counters["text"] = benchmark::Counter(textBytes * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(WriteRecords, intel_hex, kIntelHex)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WriteRecords, srecord, kSRecord)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WriteRecords, binary, kBinary)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadRecords, intel_hex, kIntelHex)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadRecords, srecord, kSRecord)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadRecords, binary, kBinary)->Unit(benchmark::kMillisecond);
