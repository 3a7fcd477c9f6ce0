#pragma once
#include <cstdint>

#include "wire/address_clock.h"
#include "wire/registers.h"

// The socket's power modes, each brought about from the registers with the waits the part needs.
// A wait that the registers' KeepGoing ends (see Delay) ends a power-up where it is, the socket
// as it then stands: the run is over, and its end powers the socket off. A power-off always
// disconnects the socket; only its discharge is cut short.
namespace wire {

// Off: the supply down, then the socket disconnected, and 1000 ms for it to discharge.
void PowerOff(Registers& registers, uint8_t s);

// Programming mode: 200 ms powered, 50 ms off under the programming level, two arming clocks
// 10 ms apart, the supply 10 ms later; the part then takes nothing for 10 ms.
void PowerUpForProgramming(Registers& registers, uint8_t s);

// Read mode: the power-up pattern for 200 ms, the read level and 1000 ms for it to settle, then
// a reset pulse so that the part's bit counter starts at zero. A read supply without a pattern
// leaves the socket off. `s` is the part's programming supply select, which the reset pulse carries.
void PowerUpForReading(Registers& registers, int16_t readSupply, uint8_t s, bool resetActiveHigh);

// One pulse on the reset line of a part in read mode.
void ResetAddressCounter(Registers& registers, int16_t readSupply, uint8_t s, bool resetActiveHigh);

}  // namespace wire
