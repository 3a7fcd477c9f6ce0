#pragma once
#include <cstdint>

#include "wire/registers.h"

namespace wire {

// Every wait for the programmer ends: a pulled cable or a dead micro controller must fail the
// operation, never hang it. Bounds count status reads (about 1 µs each on the port).
//
// The presence check's request for a pulse must be answered within this many reads...
constexpr uint32_t kPresencePulseStartReads = 6000;
// ...and the pulse must end within as many again.
constexpr uint32_t kPresencePulseEndReads = 6000;
// A programming pulse must start, and end, within this many reads (about a second).
constexpr uint32_t kProgrammingPulseReads = 1000000;

// How the programmer answered a request for a programming pulse.
enum class PulseAnswer { Complete, NeverStarted, NeverEnded };

// Asks the programmer for one timed programming pulse: writes `startValue` (the programming
// level down), waits until `lowReads` status reads in a row show the pulse running, writes
// `endValue` and waits until `highReads` reads in a row show it over. Each wait gives up after
// a bounded number of reads; `endValue` is written in every case.
PulseAnswer RunProgrammingPulse(Registers& registers, uint8_t startValue, uint8_t endValue, uint32_t lowReads,
                                uint32_t highReads);

}  // namespace wire
