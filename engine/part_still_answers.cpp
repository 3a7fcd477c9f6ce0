#include "engine/part_still_answers.h"

#include "engine/programmer.h"
#include "wire/registers.h"

namespace {

PartAnswer AskPart(Programmer& programmer, bool streamedToEnd) {
    const uint8_t status = programmer.link.ReadStatusAtRest();
    if (programmer.link.AccessLost()) {
        return PartAnswer::ProgrammerGone;
    }
    const PromDevice& device = *programmer.currentDevice;
    if (!IsExtended(device) && streamedToEnd) {
        return (status & wire::status::kChipEnableOut) == 0 ? PartAnswer::Answers : PartAnswer::PartGone;
    }
    programmer.SetPowerMode(POWER_OFF, device.programSupply);
    uint16_t deviceCode = 0;
    const uint16_t manufacturer = programmer.ReadIdentifier(device.idClocks, device.programSupply, deviceCode);
    if (programmer.MustEnd()) {
        return PartAnswer::ProgrammerGone;   // a stop may have cut the identifier's clocks short
    }
    return manufacturer == 0xC9 && deviceCode == device.idCode ? PartAnswer::Answers : PartAnswer::PartGone;
}

}  // namespace

PartAnswer CheckPartStillAnswers(Programmer& programmer, bool streamedToEnd) {
    const PartAnswer answer = AskPart(programmer, streamedToEnd);
    if (answer != PartAnswer::Answers) {
        // Whatever is in the socket now, its option bits were not read.
        programmer.optionBitsKnown = false;
    }
    return answer;
}

std::string PartStoppedText(const char* operation) {
    return std::string("The PROM stopped answering before the end of the ") + operation + ": " + kPartGoneWhy;
}

void BlameAProgrammerGone(Programmer& programmer) {
    if (programmer.link.AccessLost()) {
        return;
    }
    programmer.link.LookForPortCard();
    if (programmer.link.AccessLost()) {
        programmer.failureText = programmer.link.LostAccessText();
    }
}
