#include "wire/presence_check.h"

#include "wire/delay.h"
#include "wire/pulse_handshake.h"
#include "wire/register_patterns.h"

namespace wire {
namespace {

bool PulseAnswerHigh(Registers& registers) {
    return (registers.Status() & status::kPulseIdle) != 0;
}

// Asks for a pulse; 0 when it started (status bit 7 fell after at least one read) and ended.
int32_t PulseTest(Registers& registers) {
    registers.Control(pattern::kControlSinglePulse);
    registers.Data(pattern::kPresencePulseIdle);
    registers.Data(pattern::kPresencePulseRequest);
    uint32_t reads = 0;
    while (PulseAnswerHigh(registers)) {
        if (++reads >= kPresencePulseStartReads) {
            break;
        }
    }
    registers.Data(pattern::kPresencePulseIdle);
    if (reads >= kPresencePulseStartReads || reads == 0) {
        return 2;
    }
    // A pulse that never ends is as much a fault as one that never starts.
    for (uint32_t endReads = 0; !PulseAnswerHigh(registers);) {
        if (++endReads >= kPresencePulseEndReads) {
            return 2;
        }
    }
    return 0;
}

}  // namespace

PresenceAnswer RunPresenceCheck(Registers& registers) {
    PresenceAnswer answer;
    registers.Data(pattern::LoopBack(false));
    registers.Control(pattern::kControlConnect);
    Delay(100);
    answer.loopBackStatus = registers.Status();
    const bool first = (answer.loopBackStatus & status::kDataOut) != 0;
    registers.Data(pattern::LoopBack(true));
    Delay(10);
    const bool second = (registers.Status() & status::kDataOut) != 0;
    answer.result = first && !second ? PulseTest(registers) : 1;
    return answer;
}

}  // namespace wire
