#include "wire/word_stream.h"

#include "wire/register_patterns.h"

namespace wire {
namespace {

uint8_t DataBit(Registers& registers) {
    return (registers.Status() & status::kDataOut) ? 1 : 0;
}

uint8_t ReadWordByte(Registers& registers, uint8_t s) {
    uint8_t value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        registers.Data(pattern::OutputLoad(s));
        value |= static_cast<uint8_t>(DataBit(registers) << bit);
        registers.Data(pattern::OutputClock(s));
    }
    return value;
}

// The blank check samples each bit before its data clock.
uint8_t BlankCheckWordByte(Registers& registers, uint8_t s) {
    uint8_t value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        value |= static_cast<uint8_t>(DataBit(registers) << bit);
        registers.Data(pattern::OutputLoad(s));
        registers.Data(pattern::OutputClock(s));
    }
    return value;
}

}  // namespace

uint8_t ReadSerialByte(Registers& registers, AddressClock& clock) {
    uint8_t value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        value |= static_cast<uint8_t>(DataBit(registers) << bit);
        clock.Clock();
    }
    return value;
}

void ReadWord(Registers& registers, AddressClock& clock, uint8_t s, uint8_t* out, uint32_t bytes) {
    registers.Data(pattern::OutputLoad(s));
    for (uint32_t i = 0; i < bytes; ++i) {
        out[i] = ReadWordByte(registers, s);
    }
    registers.Data(pattern::DataClock(s));
    clock.Clock();
}

bool BlankCheckWord(Registers& registers, AddressClock& clock, uint8_t s, uint32_t bytes) {
    registers.Data(pattern::OutputLoad(s));
    for (uint32_t i = 0; i < bytes; ++i) {
        if (BlankCheckWordByte(registers, s) != 0xFF) {
            return false;
        }
    }
    clock.Clock();
    return true;
}

uint32_t VerifyWord(Registers& registers, AddressClock& clock, uint8_t s, const uint8_t* expected, uint32_t bytes) {
    registers.Data(pattern::OutputLoad(s));
    uint32_t i = 0;
    while (i < bytes && ReadWordByte(registers, s) == expected[i]) {
        ++i;
    }
    registers.Data(pattern::DataClock(s));
    clock.Clock();
    return i;
}

}  // namespace wire
