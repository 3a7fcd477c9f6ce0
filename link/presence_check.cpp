// Makes sure a programmer is on the port and its micro controller answers a pulse request.
#include "link/port_channels.h"
#include "link/port_link.h"
#include "wire/presence_check.h"

int32_t PortLink::CheckProgrammer() {
    // A programmer that was gone may be back: each check looks afresh.
    programmerGone.clear();
    channel->AskForLostPort();
    const wire::PresenceAnswer answer = wire::RunPresenceCheck(*this);
    NoteIfPortCardGone(answer.loopBackStatus);
    SetPowerMode(POWER_OFF, 33);
    return answer.result;
}
