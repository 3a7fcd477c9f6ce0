#pragma once
#include <atomic>
#include <cstdint>

#include "platform/clock.h"

namespace sim {

// Simulated time, kept in nanoseconds so that a port faster than a microsecond an access can be
// modelled: the simulated programmer moves it on by its access time per register access, and a
// wait jumps straight to its end. Its time may live in memory another process maps (the
// simulator's port-driver program and its caller share one time); the two never run at once.
class VirtualClock final : public platform::Clock {
public:
    VirtualClock() : nanoseconds(&ownTime) {}
    explicit VirtualClock(std::atomic<uint64_t>& sharedTime) : nanoseconds(&sharedTime) {}
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    uint64_t NowMicroseconds() override { return Nanoseconds() / 1000; }
    void WaitUntilMicroseconds(uint64_t target) override {
        if (target * 1000 > Nanoseconds()) {
            nanoseconds->store(target * 1000, std::memory_order_relaxed);
        }
    }
    void Advance(uint64_t microseconds) { AdvanceNanoseconds(microseconds * 1000); }
    // One process moves it at a time: a plain store, no locked instruction on every access.
    void AdvanceNanoseconds(uint64_t span) { nanoseconds->store(Nanoseconds() + span, std::memory_order_relaxed); }

private:
    uint64_t Nanoseconds() const { return nanoseconds->load(std::memory_order_relaxed); }

    std::atomic<uint64_t> ownTime{0};
    std::atomic<uint64_t>* nanoseconds;
};

}  // namespace sim
