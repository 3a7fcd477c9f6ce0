#pragma once
#include <cstdint>

#include "wire/registers.h"

namespace wire {

// Every wait for the programmer ends: a pulled cable or a dead micro controller must fail the
// operation, never hang it. A wait gives up only once it has made its reads and its time has
// passed on the process clock, both: a fast port (a PCI Express card answers in well under a
// microsecond) makes many reads in little time, a process the system held makes few in much.
// Its time runs from before the write that asks for it, so a hold inside that write counts. It
// asks the registers' KeepGoing every few thousand reads and ends early when told to.
struct WaitBound {
    uint32_t reads;
    uint64_t microseconds;
};

// The presence check's request for a pulse must be answered within this bound...
constexpr WaitBound kPresencePulseStart{6000, 6000};
// ...and the pulse must end within as much again.
constexpr WaitBound kPresencePulseEnd{6000, 6000};
// A programming pulse must start, and end, within about a second.
constexpr WaitBound kProgrammingPulse{1'000'000, 1'000'000};

// A requested pulse has started and ended this long after its request.
constexpr uint64_t kPulseOverWithinMicroseconds = 2000;
// Two looks at the pulse answer this far apart may have a whole pulse between them.
constexpr uint64_t kPulseHidingGapMicroseconds = 50;

// How long each level must hold, in reads in a row and in time, both: the request's level low
// once the pulse is seen running (a gated pulse programs only if it is held through its start),
// and the answer idle once the level is released (the cells read back valid only a while after).
struct PulseHold {
    uint32_t lowReads;
    uint64_t lowMicroseconds;
    uint32_t idleReads;
    uint64_t idleMicroseconds;
};
// The programmer times the pulse itself: one look at each level is enough.
constexpr PulseHold kTimedPulse{1, 0, 1, 0};
// An array pulse gated by the programming level, on a part read back after it.
constexpr PulseHold kGatedPulse{32, 32, 1024, 1000};

// How the programmer answered a request for a programming pulse. Complete also when the system
// held the process so long that the pulse may have come and gone unseen: the cells decide then,
// by their read-back or the margin verify.
enum class PulseAnswer { Complete, NeverStarted, NeverEnded };

// Asks the programmer for one timed programming pulse: writes `startValue` (the programming
// level down), waits until the pulse is seen running for the hold's low reads and time, writes
// `endValue` and waits until the answer has been idle for the hold's idle reads and time. Each
// wait is bounded; `endValue` is written in every case. A wait that KeepGoing or a lost port
// ended answers NeverStarted or NeverEnded: the caller, which sees why, says so.
PulseAnswer RunProgrammingPulse(Registers& registers, uint8_t startValue, uint8_t endValue, const PulseHold& hold);

// The presence check's test pulse, asked for with `requestValue` and released with `idleValue`:
// true when the answer was idle at the first look, then fell and rose again in bounded waits. A
// test the system's holding of the process left in doubt is asked again; one that KeepGoing
// ended is not.
bool TestPulseAnswered(Registers& registers, uint8_t requestValue, uint8_t idleValue);

}  // namespace wire
