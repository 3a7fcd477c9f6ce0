#include "wire/delay.h"

#include <algorithm>

#include "platform/clock.h"

namespace wire {

bool Delay(Registers& registers, int32_t milliseconds) {
    if (milliseconds <= 0) {
        return true;
    }
    constexpr uint64_t kStretch = uint64_t{kMillisecondsBetweenWatches} * 1000;
    platform::Clock& clock = platform::ProcessClock();
    uint64_t now = clock.NowMicroseconds();
    const uint64_t end = now + uint64_t(milliseconds) * 1000;
    for (;;) {
        clock.WaitUntilMicroseconds(std::min(end, now + kStretch));
        now = clock.NowMicroseconds();
        if (now >= end) {
            return true;
        }
        if (!registers.KeepGoing()) {
            return false;
        }
    }
}

}  // namespace wire
