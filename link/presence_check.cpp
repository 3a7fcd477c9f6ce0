// Makes sure a programmer is on the port and its micro controller answers a pulse request.
#include "link/port_channels.h"
#include "link/port_link.h"
#include "wire/presence_check.h"

namespace {
// Every line low: nothing drives the port, as when its card was taken out. (A port with no
// programmer on it reads otherwise, and is told apart by the loop-back alone.)
constexpr uint8_t kPortCardGone = 0x00;
}  // namespace

int32_t PortLink::CheckProgrammer() {
    // A programmer that was gone may be back: each check looks afresh.
    programmerGone.clear();
    channel->AskForLostPort();
    const wire::PresenceAnswer answer = wire::RunPresenceCheck(*this);
    if (answer.loopBackStatus == kPortCardGone) {
        NoteProgrammerGone(answer.loopBackStatus);
    }
    SetPowerMode(POWER_OFF, 33);
    return answer.result;
}
