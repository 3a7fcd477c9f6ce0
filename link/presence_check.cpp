// Makes sure a programmer is on the port and its micro controller answers a pulse request.
#include "link/port_channels.h"
#include "link/port_link.h"
#include "wire/presence_check.h"

namespace {

// The link's registers, remembering the last status read: a card taken out in the middle of the
// check shows in it, with no read more.
class StatusKept final : public wire::Registers {
public:
    explicit StatusKept(wire::Registers& registers) : registers(registers) {}
    void Data(uint8_t value) override { registers.Data(value); }
    void Control(uint8_t value) override { registers.Control(value); }
    uint8_t Status() override { return last = registers.Status(); }
    bool AccessLost() const override { return registers.AccessLost(); }
    bool KeepGoing() override { return registers.KeepGoing(); }

    uint8_t last = 0xFF;

private:
    wire::Registers& registers;
};

}  // namespace

int32_t PortLink::CheckProgrammer() {
    // A programmer that was gone may be back: each check looks afresh.
    programmerGone.clear();
    channel->AskForLostPort();
    StatusKept registers(*this);
    const wire::PresenceAnswer answer = wire::RunPresenceCheck(registers);
    NoteIfPortCardGone(answer.loopBackStatus);
    if (answer.result != 0) {
        NoteIfPortCardGone(registers.last);
    }
    SetPowerMode(POWER_OFF, 33);
    return answer.result;
}
