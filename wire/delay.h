#pragma once
#include <cstdint>

#include "wire/registers.h"

namespace wire {

// Waits `milliseconds` on the process clock (real or virtual): until it reads its start plus that
// many milliseconds. A wait longer than kMillisecondsBetweenWatches asks the registers' KeepGoing
// after each such stretch, so that a stop and a repaint do not wait for its end. True once the
// whole time has passed; false when KeepGoing ended it early: the part did not get its time, and
// the sequence that waited goes no further.
bool Delay(Registers& registers, int32_t milliseconds);

// The longest stretch of a wait between two looks at KeepGoing.
constexpr int32_t kMillisecondsBetweenWatches = 50;

}  // namespace wire
