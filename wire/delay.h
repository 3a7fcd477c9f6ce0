#pragma once
#include <cstdint>

namespace wire {

// Waits at least `milliseconds` on the process clock: until the clock reads its start plus that
// many milliseconds (real or virtual).
void Delay(int32_t milliseconds);

}  // namespace wire
