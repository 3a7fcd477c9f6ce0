// Programs one word of the buffer into the part with programming pulses.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/array_image.h"
#include "engine/programmer.h"
#include "wire/program_word.h"

namespace {

[[noreturn]] void QuitForLackOfMemory() {
    std::fputs("\n\nNot enough memory to complete operation.\n Program is quiting", stdout);
    std::fflush(stdout);
    std::exit(1);
}

}  // namespace

bool Programmer::ProgramWord(uint32_t wordIndex, int16_t supplyCode, WordProgramFault& fault) {
    fault = WordProgramFault{};
    if (!currentDevice) {
        return true;
    }
    const PromDevice& device = *currentDevice;
    const uint32_t wordSize = device.wordSize;
    // The word bit by bit, and room for what the part reads back.
    std::unique_ptr<uint8_t[]> toWrite(new (std::nothrow) uint8_t[wordSize]);
    std::unique_ptr<uint8_t[]> readBack(new (std::nothrow) uint8_t[wordSize]);
    if (!toWrite || !readBack) {
        QuitForLackOfMemory();
    }
    const ArrayImage image{buffer.get(), bufferLength};
    const uint32_t firstByte = wordIndex * WordBytes(device);
    for (uint32_t k = 0; k < wordSize; ++k) {
        toWrite[k] = (image[firstByte + k / 8] >> (k % 8)) & 1;
    }
    fault = wire::ProgramWord(link, SupplySelect(supplyCode), device.idCode, toWrite.get(), wordSize, readBack.get());
    return !fault.programmed;
}
