#include "wire/pulse_handshake.h"

#include "platform/clock.h"

namespace wire {
namespace {

// The pulse answer looked at, each look with its time; remembers whether two looks were ever so
// far apart that a whole pulse may have run between them.
class AnswerWatch {
public:
    explicit AnswerWatch(Registers& registers) : registers(registers), clock(platform::ProcessClock()) {}

    // Writes the request (or the release) of a pulse. Its wait is timed from before the write,
    // which counts as a look: a hold inside the write, after it took effect, is a gap at the
    // next look, in which a whole pulse may have run.
    void Write(uint8_t value) {
        lastLook = clock.NowMicroseconds();
        registers.Data(value);
        writtenBy = clock.NowMicroseconds();
    }

    // One look; true when no pulse runs.
    bool LookIdle() {
        const bool idle = (registers.Status() & status::kPulseIdle) != 0;
        const uint64_t now = clock.NowMicroseconds();
        lastGap = now - lastLook >= kPulseHidingGapMicroseconds;
        gapSeen = gapSeen || lastGap;
        lastLook = now;
        return idle;
    }
    // False once the port is gone, or the request watch, asked every few thousand reads (it
    // also repaints the window), ends the run.
    bool MayGoOn(uint32_t reads) {
        return !registers.AccessLost() &&
               (reads % kStepsBetweenWatches != kStepsBetweenWatches - 1 || registers.KeepGoing());
    }
    uint64_t LastLook() const { return lastLook; }
    // The last write took effect by then at the latest: a hold before its effect delays the pulse.
    uint64_t WrittenBy() const { return writtenBy; }
    bool LastLookAfterGap() const { return lastGap; }
    bool GapSeen() const { return gapSeen; }
    void WaitUntil(uint64_t microseconds) { clock.WaitUntilMicroseconds(microseconds); }

private:
    Registers& registers;
    platform::Clock& clock;
    uint64_t lastLook = 0;
    uint64_t writtenBy = 0;
    bool lastGap = false;
    bool gapSeen = false;
};

enum class Level { Held, NeverHeld, Unseen, Ended };

// Looks, from the write just made, until the answer has read `idle` for `inARow` looks in a row
// spanning `microseconds`. A look at the other level starts again; but one after a gap, once the
// level was seen, means it came and went while the process was held (Unseen, when
// `giveUpAfterGap`, as a pulse that ran in a gap before it was seen at all, once a pulse would
// be over). NeverHeld when the bound runs out first; Ended when the port or the request watch
// ends the run.
Level AwaitLevel(AnswerWatch& watch, bool idle, uint32_t inARow, uint64_t microseconds, const WaitBound& bound,
                 bool giveUpAfterGap) {
    const uint64_t start = watch.LastLook();
    uint32_t run = 0;
    uint64_t runStart = 0;
    for (uint32_t reads = 0; reads < bound.reads || watch.LastLook() - start < bound.microseconds; ++reads) {
        if (!watch.MayGoOn(reads)) {
            return Level::Ended;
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
        if (giveUpAfterGap && watch.GapSeen() && watch.LastLook() - watch.WrittenBy() >= kPulseOverWithinMicroseconds) {
            return Level::Unseen;
        }
    }
    return giveUpAfterGap && watch.GapSeen() ? Level::Unseen : Level::NeverHeld;
}

}  // namespace

PulseAnswer RunProgrammingPulse(Registers& registers, uint8_t startValue, uint8_t endValue, const PulseHold& hold) {
    AnswerWatch watch(registers);
    watch.Write(startValue);
    const Level start = AwaitLevel(watch, false, hold.lowReads, hold.lowMicroseconds, kProgrammingPulse, true);
    watch.Write(endValue);
    if (start == Level::NeverHeld || start == Level::Ended) {
        return PulseAnswer::NeverStarted;
    }
    // A pulse that ran unseen ended long ago; the settle still counts from the release.
    const Level end = AwaitLevel(watch, true, hold.idleReads, hold.idleMicroseconds, kProgrammingPulse, false);
    return end == Level::Held ? PulseAnswer::Complete : PulseAnswer::NeverEnded;
}

bool TestPulseAnswered(Registers& registers, uint8_t requestValue, uint8_t idleValue) {
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        AnswerWatch watch(registers);
        watch.Write(requestValue);
        // Idle at the first look: a status line stuck low is no answer.
        const bool idleFirst = watch.LookIdle();
        const Level start = idleFirst ? AwaitLevel(watch, false, 1, 0, kPresencePulseStart, false) : Level::NeverHeld;
        watch.Write(idleValue);
        if (start == Level::Held) {
            // A pulse that never ends is as much a fault as one that never starts.
            return AwaitLevel(watch, true, 1, 0, kPresencePulseEnd, false) == Level::Held;
        }
        if (start == Level::Ended || !watch.GapSeen() || attempt == kAttempts) {
            return false;
        }
        // The process was held while the pulse ran, or before it was looked at: ask again once
        // that pulse is surely over.
        watch.WaitUntil(watch.LastLook() + kPulseOverWithinMicroseconds);
    }
}

}  // namespace wire
