#pragma once
#include <cstdint>

#include "wire/pulse_handshake.h"
#include "wire/registers.h"

namespace wire {

// What programming one word came to.
struct WordProgramming {
    bool programmed = true;
    PulseAnswer pulse = PulseAnswer::Complete;   // a pulse that did not start or end in time
    uint32_t firstDifferingBit = 0;              // the first word bit that still read back wrong
    uint32_t differingBits = 0;                  // how many word bits still read back wrong
};

// The most pulses one word gets: a weak cell may take a second or third.
constexpr int kMaxPulsesPerWord = 3;

// Programs one word at the part's current address, in programming mode. `bits` holds the word
// bit by bit (bits[k] is word bit k, 0 or 1); `readBack` has room for as many. The part's device
// code picks the sequence: an erased word gets no pulse (an extended part still has its output
// register clocked through); the single-pulse families get one programmer-timed pulse and no
// read-back; the others are read back after each pulse and pulsed again while the word differs.
WordProgramming ProgramWord(Registers& registers, uint8_t s, uint16_t deviceCode, const uint8_t* bits,
                            uint32_t wordSize, uint8_t* readBack);

}  // namespace wire
