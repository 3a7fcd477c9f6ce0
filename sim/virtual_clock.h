#pragma once
#include <cstdint>

#include "platform/clock.h"

namespace sim {

// Simulated time, kept in nanoseconds so that a port faster than a microsecond an access can be
// modelled: the simulated programmer moves it on by its access time per register access, and a
// wait jumps straight to its end.
class VirtualClock final : public platform::Clock {
public:
    uint64_t NowMicroseconds() override { return nanoseconds / 1000; }
    void WaitUntilMicroseconds(uint64_t target) override {
        if (target * 1000 > nanoseconds) {
            nanoseconds = target * 1000;
        }
    }
    void Advance(uint64_t microseconds) { nanoseconds += microseconds * 1000; }
    void AdvanceNanoseconds(uint64_t span) { nanoseconds += span; }

private:
    uint64_t nanoseconds = 0;
};

}  // namespace sim
