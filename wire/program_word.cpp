#include "wire/program_word.h"

#include <algorithm>

#include "catalog/prom_device.h"
#include "wire/register_patterns.h"

namespace wire {
namespace {

// Into the input register, word bit 0 first; the serial line up stands for a 0 bit.
void ShiftWordIn(Registers& registers, uint8_t s, const uint8_t* bits, uint32_t wordSize) {
    for (uint32_t k = 0; k < wordSize; ++k) {
        if (bits[k] == 0) {
            registers.Data(pattern::ZeroBit(s));
            registers.Data(pattern::ZeroBitClock(s));
        } else {
            registers.Data(pattern::ProgramIdle(s));
            registers.Data(pattern::DataClock(s));
        }
    }
}

void ReadWordBack(Registers& registers, uint8_t s, uint8_t* bits, uint32_t wordSize) {
    for (uint32_t k = 0; k < wordSize; ++k) {
        registers.Data(pattern::OutputLoad(s));
        bits[k] = (registers.Status() & status::kDataOut) ? 1 : 0;
        registers.Data(pattern::OutputClock(s));
    }
}

// True when the read-back differs; `result` then says where and by how many bits.
bool ReadBackDiffers(const uint8_t* written, const uint8_t* readBack, uint32_t wordSize, WordProgramming& result) {
    result.firstDifferingBit = 0;
    result.differingBits = 0;
    for (uint32_t k = 0; k < wordSize; ++k) {
        if (written[k] != readBack[k]) {
            if (result.differingBits == 0) {
                result.firstDifferingBit = k;
            }
            ++result.differingBits;
        }
    }
    return result.differingBits > 0;
}

// Nothing to program; an extended part still has its output register clocked through.
void SkipErasedWord(Registers& registers, uint8_t s, bool extended, uint32_t wordSize) {
    if (!extended) {
        return;
    }
    registers.Data(pattern::OutputClock(s));
    for (uint32_t k = 0; k < wordSize; ++k) {
        registers.Data(pattern::OutputLoad(s));
        registers.Data(pattern::OutputClock(s));
    }
}

// One programmer-timed pulse; the part gives no read-back in programming mode, so the margin
// verify judges the word. The pulse ends with the programming level back without the supply
// select, as these parts have always been pulsed.
WordProgramming PulseOnce(Registers& registers, uint8_t s, const uint8_t* bits, uint32_t wordSize) {
    registers.Control(pattern::kControlSinglePulse);
    registers.Data(pattern::ProgramIdle(s));
    ShiftWordIn(registers, s, bits, wordSize);
    registers.Data(pattern::ProgramIdle(s));
    WordProgramming result;
    result.pulse = RunProgrammingPulse(registers, pattern::PulseRequest(s), pattern::ProgramIdle(0), kTimedPulse);
    result.programmed = result.pulse == PulseAnswer::Complete;
    return result;
}

// Pulses, reads back and pulses again while the word differs; the input register keeps the
// word, so a retry only pulses again. A gated pulse must hold the level through its start, and
// the cells read back valid only a while after the pulse ended.
WordProgramming PulseAndReadBack(Registers& registers, uint8_t s, bool newerFamily, const uint8_t* bits,
                                 uint32_t wordSize, uint8_t* readBack) {
    registers.Control(pattern::kControlNewerPulse);
    registers.Data(pattern::ProgramIdle(s));
    ShiftWordIn(registers, s, bits, wordSize);
    WordProgramming result;
    for (int pulses = 1;; ++pulses) {
        registers.Data(pattern::ProgramIdle(s));
        result.pulse = RunProgrammingPulse(registers, pattern::PulseRequest(s), pattern::ProgramIdle(s), kGatedPulse);
        if (result.pulse != PulseAnswer::Complete) {
            result.programmed = false;
            return result;
        }
        registers.Data(pattern::OutputLoad(s));
        ReadWordBack(registers, s, readBack, wordSize);
        result.programmed = !ReadBackDiffers(bits, readBack, wordSize, result);
        registers.Control(newerFamily ? pattern::kControlNewerPulse : pattern::kControlReadBackPulse);
        if (result.programmed || pulses == kMaxPulsesPerWord) {
            return result;
        }
    }
}

}  // namespace

WordProgramming ProgramWord(Registers& registers, uint8_t s, uint16_t deviceCode, const uint8_t* bits,
                            uint32_t wordSize, uint8_t* readBack) {
    const bool erased = std::all_of(bits, bits + wordSize, [](uint8_t bit) { return bit != 0; });
    WordProgramming result;
    const ProgrammingFamily family = FamilyOf(deviceCode);
    if (erased) {
        SkipErasedWord(registers, s, IsExtendedCode(deviceCode), wordSize);
    } else if (family == ProgrammingFamily::SinglePulse) {
        result = PulseOnce(registers, s, bits, wordSize);
    } else {
        result = PulseAndReadBack(registers, s, family == ProgrammingFamily::Newer, bits, wordSize, readBack);
    }
    registers.Data(pattern::DataClock(s));
    return result;
}

}  // namespace wire
