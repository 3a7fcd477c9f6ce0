#include "engine/part_still_answers.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "engine/programmer.h"
#include "engine/verdicts.h"
#include "wire/registers.h"

namespace {

bool ReadsAsSeen(std::span<const uint8_t> head, const ArrayImage& seen) {
    for (uint32_t i = 0; i < head.size(); ++i) {
        if (head[i] != seen[i]) {
            return false;
        }
    }
    return true;
}

// The first byte of the head that holds a programmed bit, or the head's length when it is erased.
uint32_t FirstProgrammedByte(const ArrayImage& seen, uint32_t headLength) {
    uint32_t i = 0;
    while (i < headLength && seen[i] == 0xFF) {
        ++i;
    }
    return i;
}

// A new programming-mode power-up, the first bytes of an extended part's array into `head` on the
// way (each word read clocks the address on), and the identifier; leaves the socket off.
PartAnswer AskIdentifier(Programmer& programmer, std::span<uint8_t> head) {
    const PromDevice& device = *programmer.currentDevice;
    programmer.SetPowerMode(POWER_OFF, device.programSupply);
    const auto readHead = [&programmer, head, &device]() -> std::optional<uint32_t> {
        if (!programmer.Path().ReadArray(head.data(), static_cast<uint32_t>(head.size()), nullptr)) {
            return std::nullopt;
        }
        return static_cast<uint32_t>((head.size() + WordBytes(device) - 1) / WordBytes(device));
    };
    uint16_t deviceCode = 0;
    const uint16_t manufacturer = programmer.ReadIdentifier(device.idClocks, device.programSupply, deviceCode,
                                                            head.empty() ? Programmer::OnTheWay{} : readHead);
    if (programmer.MustEnd()) {
        return PartAnswer::ProgrammerGone;   // a stop may have cut the identifier's clocks short
    }
    return manufacturer == 0xC9 && deviceCode == device.idCode ? PartAnswer::Answers : PartAnswer::PartGone;
}

// A plain part in read mode: a reset starts it over from its first bit.
bool ReadHeadAgain(Programmer& programmer, std::span<uint8_t> head) {
    programmer.ResetAddressCounter();
    return programmer.Path().ReadArray(head.data(), static_cast<uint32_t>(head.size()), nullptr) &&
           !programmer.MustEnd();
}

// Erased bits are all a part that stopped driving its output shows (a part pushed into the
// powered socket gives nothing until the next power-up), so the check ends on a look at bits only
// the part can give: /CEO low after the whole array, then the start again up to its first
// programmed byte once more; or the identifier. A start that is erased throughout is not read
// again: it would read the same from a part gone.
PartAnswer AskPlainPart(Programmer& programmer, uint8_t status, uint32_t streamed, const ArrayImage& seen) {
    const bool streamedToEnd = streamed == programmer.currentDevice->sizeBits / 8;
    if (streamedToEnd && (status & wire::status::kChipEnableOut) != 0) {
        return PartAnswer::PartGone;
    }
    std::vector<uint8_t> head(std::min(kHeadBytes, streamed));
    const uint32_t programmed = FirstProgrammedByte(seen, static_cast<uint32_t>(head.size()));
    if (programmed == head.size()) {
        return streamedToEnd ? PartAnswer::Answers : AskIdentifier(programmer, {});
    }
    const std::span<uint8_t> look(head.data(), programmed + 1);
    for (const std::span<uint8_t> again : {std::span<uint8_t>(head), look}) {
        if (!ReadHeadAgain(programmer, again)) {
            return PartAnswer::ProgrammerGone;
        }
        if (!ReadsAsSeen(again, seen)) {
            return PartAnswer::PartChanged;
        }
    }
    return PartAnswer::Answers;
}

PartAnswer AskExtendedPart(Programmer& programmer, uint32_t streamed, const ArrayImage& seen) {
    std::vector<uint8_t> head(std::min(kHeadBytes, streamed));
    const PartAnswer answer = AskIdentifier(programmer, head);
    if (answer != PartAnswer::Answers) {
        return answer;
    }
    return ReadsAsSeen(head, seen) ? PartAnswer::Answers : PartAnswer::PartChanged;
}

}  // namespace

PartAnswer CheckPartStillAnswers(Programmer& programmer, uint32_t streamed, const ArrayImage& seen) {
    const uint8_t status = programmer.link.ReadStatusAtRest();
    PartAnswer answer = PartAnswer::ProgrammerGone;
    if (!programmer.link.AccessLost()) {
        answer = IsExtended(*programmer.currentDevice) ? AskExtendedPart(programmer, streamed, seen)
                                                       : AskPlainPart(programmer, status, streamed, seen);
    }
    if (answer != PartAnswer::Answers) {
        // Whatever is in the socket now, its option bits were not read.
        programmer.optionBitsKnown = false;
    }
    return answer;
}

std::string PartAnswerText(const Programmer& programmer, PartAnswer answer, const char* operation) {
    switch (answer) {
    case PartAnswer::Answers:
        break;
    case PartAnswer::ProgrammerGone:
        return programmer.EndedText();
    case PartAnswer::PartGone:
        return std::string("The PROM stopped answering before the end of the ") + operation + ": " + kPartGoneWhy;
    case PartAnswer::PartChanged:
        return std::string("The PROM was changed or replaced during the ") + operation +
               ": it no longer reads as it did";
    }
    return {};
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

void NameWhatFailed(Programmer& programmer, const char* operation) {
    BlameAProgrammerGone(programmer);
    if (programmer.MustEnd()) {
        return;
    }
    const std::string programmerFailure = PresenceCheckFailure(programmer, programmer.CheckProgrammer());
    if (!programmerFailure.empty()) {
        programmer.failureText = programmerFailure;
        return;
    }
    switch (AskIdentifier(programmer, {})) {
    case PartAnswer::ProgrammerGone:
        programmer.failureText = programmer.EndedText();
        break;
    case PartAnswer::PartGone:
        programmer.failureText = std::string("No ") + programmer.currentDevice->name +
                                 " answers in the socket any more: the PROM was taken out or replaced during the " +
                                 operation;
        programmer.optionBitsKnown = false;
        break;
    case PartAnswer::Answers:
    case PartAnswer::PartChanged:
        break;
    }
}
