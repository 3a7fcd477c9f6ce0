#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {

const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

MonotonicClock& DefaultClock() {
    static MonotonicClock clock;
    return clock;
}

Clock* installedClock = nullptr;

}  // namespace

uint64_t MonotonicClock::NowMicroseconds() {
    auto elapsed = std::chrono::steady_clock::now() - processStart;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

void MonotonicClock::WaitUntilMicroseconds(uint64_t target) {
    // Sleep through the long power waits (a second spun at real-time priority starves the
    // desktop), then spin the last stretch: the end must not depend on the scheduler waking us
    // up on time. A sleep that ends late only makes the wait longer, never shorter.
    constexpr uint64_t kSpunMicroseconds = 2000;
    const uint64_t now = NowMicroseconds();
    if (target > now + kSpunMicroseconds) {
        std::this_thread::sleep_for(std::chrono::microseconds(target - now - kSpunMicroseconds));
    }
    while (NowMicroseconds() < target) {
    }
}

Clock& ProcessClock() {
    return installedClock ? *installedClock : DefaultClock();
}

void SetProcessClock(Clock* clock) {
    installedClock = clock;
}

}  // namespace platform
