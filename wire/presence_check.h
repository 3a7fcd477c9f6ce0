#pragma once
#include <cstdint>

#include "wire/registers.h"

namespace wire {

struct PresenceAnswer {
    int32_t result = 0;          // 0 present, 1 no loop-back, 2 no pulse answer
    uint8_t loopBackStatus = 0;  // the status the loop-back's first read gave
};

// Makes sure a programmer is on the port and its micro controller answers: status bit 4 must
// follow data bit 1 inverted, then a requested pulse must start and end in bounded reads. Leaves
// the socket powered in the check's own pattern: the caller powers it off.
PresenceAnswer RunPresenceCheck(Registers& registers);

}  // namespace wire
