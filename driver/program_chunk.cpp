#include "driver/program_chunk.h"

#include "wire/program_word.h"

namespace driver {
namespace {

constexpr uint32_t kLongestWord = 128;

bool ProgramWord(PortSignals& signals, const ProgramChunkRequest& chunk, const uint8_t* word) {
    uint8_t bits[kLongestWord];
    uint8_t readBack[kLongestWord];
    for (uint32_t k = 0; k < chunk.wordSize; ++k) {
        bits[k] = (word[k / 8] >> (k % 8)) & 1;
    }
    return wire::ProgramWord(signals, chunk.header.supplySelect, chunk.idCode, bits, chunk.wordSize, readBack)
        .programmed;
}

}  // namespace

uint32_t ProgramChunk(PortSignals& signals, const ProgramChunkRequest& chunk) {
    const uint32_t wordBytes = chunk.wordSize / 8u;
    wire::RegisterClock clock(signals, ClockLinesOf(chunk.header));
    uint32_t programmed = 0;
    while (programmed < chunk.header.argument && signals.KeepGoing() &&
           ProgramWord(signals, chunk, chunk.data + programmed * wordBytes)) {
        ++programmed;
        clock.Clock();
    }
    return programmed;
}

}  // namespace driver
