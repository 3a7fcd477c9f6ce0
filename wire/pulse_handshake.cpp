#include "wire/pulse_handshake.h"

#include "platform/clock.h"

namespace wire {
namespace {

// The pulse answer looked at, each look with its time; remembers whether two looks were ever so
// far apart that a whole pulse may have run between them.
class AnswerWatch {
public:
    explicit AnswerWatch(Registers& registers)
        : registers(registers), clock(platform::ProcessClock()), lastLook(clock.NowMicroseconds()) {}

    // One look; true when no pulse runs.
    bool LookIdle() {
        const bool idle = (registers.Status() & status::kPulseIdle) != 0;
        const uint64_t now = clock.NowMicroseconds();
        lastGap = now - lastLook >= kPulseHidingGapMicroseconds;
        gapSeen = gapSeen || lastGap;
        lastLook = now;
        return idle;
    }
    bool PortLost() const { return registers.AccessLost(); }
    uint64_t LastLook() const { return lastLook; }
    bool LastLookAfterGap() const { return lastGap; }
    bool GapSeen() const { return gapSeen; }
    void WaitUntil(uint64_t microseconds) { clock.WaitUntilMicroseconds(microseconds); }

private:
    Registers& registers;
    platform::Clock& clock;
    uint64_t lastLook;
    bool lastGap = false;
    bool gapSeen = false;
};

enum class Level { Held, NeverHeld, Unseen };

// Looks until the answer has read `idle` for `inARow` looks in a row spanning `microseconds`.
// A look at the other level starts again; but one after a gap, once the level was seen, means it
// came and went while the process was held (Unseen, when `giveUpAfterGap`, as a pulse that ran
// in a gap before it was seen at all, once a pulse would be over). NeverHeld when the bound runs
// out first.
Level AwaitLevel(AnswerWatch& watch, bool idle, uint32_t inARow, uint64_t microseconds, const WaitBound& bound,
                 bool giveUpAfterGap) {
    const uint64_t start = watch.LastLook();
    uint32_t run = 0;
    uint64_t runStart = 0;
    for (uint32_t reads = 0; reads < bound.reads || watch.LastLook() - start < bound.microseconds; ++reads) {
        if (watch.PortLost()) {
            return Level::NeverHeld;
        }
        if (watch.LookIdle() == idle) {
            runStart = run == 0 ? watch.LastLook() : runStart;
            if (++run >= inARow && watch.LastLook() - runStart >= microseconds) {
                return Level::Held;
            }
            continue;
        }
        if (giveUpAfterGap && watch.LastLookAfterGap() && run > 0) {
            return Level::Held;   // it held through the gap, and is over
        }
        run = 0;
        if (giveUpAfterGap && watch.GapSeen() && watch.LastLook() - start >= kPulseOverWithinMicroseconds) {
            return Level::Unseen;
        }
    }
    return giveUpAfterGap && watch.GapSeen() ? Level::Unseen : Level::NeverHeld;
}

}  // namespace

PulseAnswer RunProgrammingPulse(Registers& registers, uint8_t startValue, uint8_t endValue, const PulseHold& hold) {
    registers.Data(startValue);
    // Watched from the request on: a hold before it hid no pulse.
    AnswerWatch watch(registers);
    const Level start = AwaitLevel(watch, false, hold.lowReads, hold.lowMicroseconds, kProgrammingPulse, true);
    registers.Data(endValue);
    if (start == Level::NeverHeld) {
        return PulseAnswer::NeverStarted;
    }
    // A pulse that ran unseen ended long ago; the settle still counts from the release.
    const Level end = AwaitLevel(watch, true, hold.idleReads, hold.idleMicroseconds, kProgrammingPulse, false);
    return end == Level::Held ? PulseAnswer::Complete : PulseAnswer::NeverEnded;
}

bool TestPulseAnswered(Registers& registers, uint8_t requestValue, uint8_t idleValue) {
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        registers.Data(requestValue);
        AnswerWatch watch(registers);
        // Idle at the first look: a status line stuck low is no answer.
        const bool idleFirst = watch.LookIdle();
        const bool started =
            idleFirst && AwaitLevel(watch, false, 1, 0, kPresencePulseStart, false) == Level::Held;
        registers.Data(idleValue);
        if (started) {
            // A pulse that never ends is as much a fault as one that never starts.
            return AwaitLevel(watch, true, 1, 0, kPresencePulseEnd, false) == Level::Held;
        }
        if (!watch.GapSeen() || attempt == kAttempts) {
            return false;
        }
        // The process was held while the pulse ran, or before it was looked at: ask again once
        // that pulse is surely over.
        watch.WaitUntil(watch.LastLook() + kPulseOverWithinMicroseconds);
    }
}

}  // namespace wire
