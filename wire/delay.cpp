#include "wire/delay.h"

#include "platform/clock.h"

namespace wire {

void Delay(int32_t milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    platform::Clock& clock = platform::ProcessClock();
    clock.WaitUntilMicroseconds(clock.NowMicroseconds() + uint64_t(milliseconds) * 1000);
}

}  // namespace wire
