#include "wire/pulse_handshake.h"

namespace wire {
namespace {

// True once `inARow` consecutive status reads show the pulse answer at `level`; false when the
// bound runs out first (a read at the other level starts the count again).
bool AwaitPulseAnswer(Registers& registers, bool level, uint32_t inARow) {
    uint32_t run = 0;
    for (uint32_t reads = 0; reads < kProgrammingPulseReads; ++reads) {
        const bool idle = (registers.Status() & status::kPulseIdle) != 0;
        run = idle == level ? run + 1 : 0;
        if (run == inARow) {
            return true;
        }
    }
    return false;
}

}  // namespace

PulseAnswer RunProgrammingPulse(Registers& registers, uint8_t startValue, uint8_t endValue, uint32_t lowReads,
                                uint32_t highReads) {
    registers.Data(startValue);
    const bool started = AwaitPulseAnswer(registers, false, lowReads);
    registers.Data(endValue);
    if (!started) {
        return PulseAnswer::NeverStarted;
    }
    return AwaitPulseAnswer(registers, true, highReads) ? PulseAnswer::Complete : PulseAnswer::NeverEnded;
}

}  // namespace wire
