#pragma once
#include <cstdint>

#include "wire/registers.h"

// Every value the wire protocol writes to the programmer's registers, named for what it does and
// built from the lines it drives. `s` is the supply select S (0 or 4), added where the part's
// supply decides; the hexadecimal value each pattern makes for S = 0 is in its comment.
namespace wire::pattern {

using namespace line;

// --- Power. The off pattern leaves only the loop-back line up; control 0x0B disconnects the
// socket, control 0x01 connects it.
constexpr uint8_t kSocketOff = kSerialIn;                                   // 0x02
constexpr uint8_t kControlConnect = 0x01;
constexpr uint8_t kControlDisconnect = 0x0B;
// Powered and about to go off: the last pattern before kSocketOff.
constexpr uint8_t PoweringOff(uint8_t s) { return kProgramLevel | kSupply | s; }   // 0xC0

// Programming-mode entry: reset and data in without the supply, then the supply under the
// programming level, off again, two arming clocks, the supply back.
constexpr uint8_t EntryUnpowered(uint8_t s) { return kShift | kReset | s; }                 // 0x18
constexpr uint8_t EntryOff(uint8_t s) { return kProgramLevel | kShift | kReset | s; }       // 0x98
constexpr uint8_t EntryArmingClock(uint8_t s) { return EntryOff(s) | kClock; }              // 0x99

// Read-mode power-up: the power-up pattern holds data in and reset active (reset high while the
// reset-polarity bit is unprogrammed), with the 3.3 V select always; then the read level.
constexpr uint8_t ReadPowerUp(bool resetActiveHigh) {                                       // 0xDC, 0xD4
    return kProgramLevel | kSupply | kShift | kSupplySelect | (resetActiveHigh ? kReset : 0);
}
// Read mode at the part's read supply (50 or 33); `ok` false for a supply without a pattern.
constexpr uint8_t ReadLevel(int16_t readSupply, uint8_t s, bool& ok) {                     // 0xC0, 0xE0
    ok = readSupply == 50 || readSupply == 33;
    return kProgramLevel | kSupply | (readSupply == 33 ? kReadLevel33 : 0) | s;
}

// --- Programming mode: supply and programming level up.
constexpr uint8_t ProgramIdle(uint8_t s) { return kProgramLevel | kSupply | kShift | kReset | s; }   // 0xD8
// A data clock (reset up): shifts a bit in while data in is up, moves the output on otherwise.
constexpr uint8_t DataClock(uint8_t s) { return ProgramIdle(s) | kClock; }                         // 0xD9
// A 0 bit shifted in: the serial line up.
constexpr uint8_t ZeroBit(uint8_t s) { return ProgramIdle(s) | kSerialIn; }                        // 0xDA
constexpr uint8_t ZeroBitClock(uint8_t s) { return ZeroBit(s) | kClock; }                          // 0xDB
// An address clock: reset down.
constexpr uint8_t AddressClockLow(uint8_t s) { return kProgramLevel | kSupply | kShift | s; }      // 0xD0
constexpr uint8_t AddressClockHigh(uint8_t s) { return AddressClockLow(s) | kClock; }              // 0xD1
// Data in down: loads the output register from the address, then each clock moves it on.
constexpr uint8_t OutputLoad(uint8_t s) { return kProgramLevel | kSupply | kReset | s; }           // 0xC8
constexpr uint8_t OutputClock(uint8_t s) { return OutputLoad(s) | kClock; }                       // 0xC9
// The programming level down: asks the programmer for a pulse.
constexpr uint8_t PulseRequest(uint8_t s) { return ProgramIdle(s) & ~kProgramLevel; }              // 0x58
// The reset bit's address is reached with reset down and the serial line up.
constexpr uint8_t ResetBitSelect(uint8_t s) { return ZeroBitClock(s) & ~kReset; }                  // 0xD3

// Pulse profiles of the programmer, by control value.
constexpr uint8_t kControlNewerPulse = 2;        // array words of the newer families (F = 2-5, C)
constexpr uint8_t kControlReadBackPulse = 0;     // the older read-back families' retries
constexpr uint8_t kControlSinglePulse = 5;       // one programmer-timed pulse (F = E, F); the presence check
constexpr uint8_t kControlNewerOptionPulse = 3;  // option bits of the newer families, express and busy
constexpr uint8_t kControlOlderOptionPulse = 7;  // the reset bit of the other families

// --- Presence check: the loop-back with data in up, at the 3.3 V select, toggling the serial line.
constexpr uint8_t LoopBack(bool serialIn) {                                                        // 0xF4, 0xF6
    return kProgramLevel | kSupply | kReadLevel33 | kShift | kSupplySelect | (serialIn ? kSerialIn : 0);
}
// The pulse test asks at the read power-up's pattern with reset low.
constexpr uint8_t kPresencePulseIdle = ReadPowerUp(false);                                         // 0xD4
constexpr uint8_t kPresencePulseRequest = kPresencePulseIdle & ~kProgramLevel;                     // 0x54

}  // namespace wire::pattern
