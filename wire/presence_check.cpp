#include "wire/presence_check.h"

#include "wire/delay.h"
#include "wire/pulse_handshake.h"
#include "wire/register_patterns.h"

namespace wire {

PresenceAnswer RunPresenceCheck(Registers& registers) {
    PresenceAnswer answer;
    registers.Data(pattern::LoopBack(false));
    registers.Control(pattern::kControlConnect);
    const bool settled = Delay(registers, 100);
    answer.loopBackStatus = registers.Status();
    if (!settled) {
        answer.result = 2;   // as a stop inside the test pulse's wait answers
        return answer;
    }
    const bool first = (answer.loopBackStatus & status::kDataOut) != 0;
    registers.Data(pattern::LoopBack(true));
    Delay(registers, 10);
    const bool second = (registers.Status() & status::kDataOut) != 0;
    if (!first || second) {
        answer.result = 1;
        return answer;
    }
    registers.Control(pattern::kControlSinglePulse);
    registers.Data(pattern::kPresencePulseIdle);
    answer.result = TestPulseAnswered(registers, pattern::kPresencePulseRequest, pattern::kPresencePulseIdle) ? 0 : 2;
    return answer;
}

}  // namespace wire
