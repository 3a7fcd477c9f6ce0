#include "engine/verdicts.h"

#include "engine/option_bits.h"

namespace {

std::string WithFailureText(const std::string& text, const std::string& failureText) {
    return failureText.empty() ? text : text + ": " + failureText;
}

}  // namespace

std::string PresenceCheckFailure(const Programmer& programmer, int32_t result) {
    if (programmer.link.AccessLost()) {
        return programmer.link.LostAccessText();
    }
    if (result & 1) {
        return "Programmer not present. If programmer is connected, check battery and cable (if used)";
    }
    if (result & 2) {
        // A stop ends the test pulse's wait before it has found anything.
        return programmer.stopRequested ? kStoppedText : "Programmer micro controller error, pulse not found.";
    }
    return {};
}

BlankVerdict CheckBlank(Programmer& programmer) {
    if (!programmer.currentDevice) {
        return BlankVerdict::NotBlank;
    }
    const bool arrayErased = programmer.BlankCheck() == 1;
    if (programmer.MustEnd() || !programmer.failureText.empty() || !programmer.optionBitsKnown) {
        return BlankVerdict::NotChecked;
    }
    return arrayErased && programmer.resetPolarity == 1 ? BlankVerdict::Blank : BlankVerdict::NotBlank;
}

std::string BlankLine(BlankVerdict verdict) {
    switch (verdict) {
    case BlankVerdict::Blank:
        return "PROM blank: Yes";
    case BlankVerdict::NotBlank:
        return "PROM blank: No";
    case BlankVerdict::NotChecked:
        break;
    }
    return "PROM blank: Not checked";
}

bool CheckBeforeProgramming(Programmer& programmer, uint32_t options) {
    ProgramConflicts conflicts;
    return CheckOptionBitsCanBeTaken(programmer, options) && programmer.CheckPartTakesBuffer(conflicts);
}

Verdict ProgramAndVerify(Programmer& programmer, uint32_t options) {
    uint16_t progress = 0;
    const int32_t result = programmer.ProgramDevice(&progress, options, 0, 0);
    if (progress >= 100 && result == 0) {
        return {true, "PROM programmed and verified successfully"};
    }
    return {false, WithFailureText("Device did not program correctly", programmer.failureText)};
}

Verdict CompareWithBuffer(Programmer& programmer) {
    uint16_t progress = 0;
    const int32_t result = programmer.VerifyDevice(&progress, programmer.buffer.get());
    if (progress == 100 && result == 0) {
        return {true, "Device and Buffer compared succesfully"};
    }
    return {false, WithFailureText("Device and Buffer compare FAILED!!", programmer.failureText)};
}
