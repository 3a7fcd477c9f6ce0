#pragma once
#include <cstdint>

#include "wire/address_clock.h"
#include "wire/registers.h"

// The data array streamed out of the part: bit by bit in read mode, where each address clock
// brings the next bit, or word by word in programming mode (extended parts), where a load puts
// the word at the address into the output register and data clocks move it on. The first bit
// delivered goes into bit 0 of its byte.
namespace wire {

// Read mode: the next eight bits.
uint8_t ReadSerialByte(Registers& registers, AddressClock& clock);

// Programming mode: the first `bytes` bytes of the word at the address into `out` (the last word
// of a buffer shorter than the part may be cut), then the address clock to the next word.
void ReadWord(Registers& registers, AddressClock& clock, uint8_t s, uint8_t* out, uint32_t bytes);

// Programming mode: true when the word's `bytes` bytes are erased, each bit sampled before its
// clock. Stops at the first byte that is not, without the clock to the next word.
bool BlankCheckWord(Registers& registers, AddressClock& clock, uint8_t s, uint32_t bytes);

// Programming mode: compares the word with `expected`; returns the index of the first byte that
// differs (no further byte is read), or `bytes` when all match. The clock to the next word follows
// either way.
uint32_t VerifyWord(Registers& registers, AddressClock& clock, uint8_t s, const uint8_t* expected, uint32_t bytes);

}  // namespace wire
