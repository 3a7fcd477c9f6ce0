#pragma once
#include <cstdint>

// Settle and hold times of the simulated programmer and PROM, in microseconds of virtual time.
// Each is the station's own wait in full: a wait of N ms lasts at least N ms.
namespace sim::timing {

constexpr uint64_t kMillisecond = 1000;

// Read-mode power-up: the supply with the power-up pattern (data bit 4 set) for 200 ms, then
// the read pattern and 1000 ms for the read supply to settle.
constexpr uint64_t kPowerUpPattern = 200 * kMillisecond;
constexpr uint64_t kReadSupplySettle = 1000 * kMillisecond;
// After a full power-off (supply and programming level both gone) the socket discharges for
// 1000 ms; a power-up before that leaves the part in an undefined state.
constexpr uint64_t kDischarge = 1000 * kMillisecond;

// Programming-mode entry: 200 ms powered, 50 ms off under the programming level, two arming
// clocks 10 ms apart, 10 ms to the supply, 10 ms before the part takes anything.
constexpr uint64_t kEntryPowered = 200 * kMillisecond;
constexpr uint64_t kEntryOff = 50 * kMillisecond;
constexpr uint64_t kArmingClockGap = 10 * kMillisecond;
constexpr uint64_t kProgrammingSettle = 10 * kMillisecond;
// The identifier answers only when the address count began 100 ms after the entry.
constexpr uint64_t kIdentifierSettle = 100 * kMillisecond;

// The micro controller's loop-back wakes 100 ms after data bit 4 rises and follows data bit 1
// 10 ms after it changes.
constexpr uint64_t kLoopBackWake = 100 * kMillisecond;
constexpr uint64_t kLoopBackFollow = 10 * kMillisecond;

// A gated pulse (array words, control 0 or 2) programs only if the programming level is held
// low for the first 32 µs of the pulse. Array cells read back valid 1 ms after a pulse ends.
constexpr uint64_t kGatedPulseHold = 32;
constexpr uint64_t kCellRecovery = 1000;

}  // namespace sim::timing
