#include "cli/commands.h"
#include "cli/part_steps.h"
#include "engine/part_texts.h"
#include "engine/verdicts.h"

namespace cli {

int RunIdentify(Programmer& programmer, const Console& console) {
    if (!IdentifyPart(programmer, console)) {
        return kExitFailed;
    }
    const PromDevice& part = *programmer.currentDevice;
    std::ostream& out = console.out;
    out << part_text::PromName(part.name) << '\n'
        << part_text::PromSize(part.sizeBits) << '\n'
        << part_text::WordSize(part.wordSize) << '\n'
        << part_text::ResetActive(programmer.resetPolarity) << '\n';
    if (IsExtended(part)) {
        out << part_text::ExpressOutput(programmer.expressOutput) << '\n'
            << part_text::BusyPin(programmer.busyPin) << '\n';
    }
    out << part_text::ManufacturerCode() << '\n' << part_text::DeviceCode(part.idCode) << '\n';
    return kExitSuccess;
}

int RunBlank(Programmer& programmer, const Console& console, const PromChain& chain) {
    if (!IdentifyPart(programmer, console, chain)) {
        return kExitFailed;
    }
    const BlankVerdict verdict = CheckBlank(programmer);
    if (verdict == BlankVerdict::NotChecked) {
        console.Error(programmer.failureText.empty() ? BlankLine(verdict) : programmer.failureText);
        return kExitFailed;
    }
    const bool blank = verdict == BlankVerdict::Blank;
    console.out << BlankLine(verdict) << '\n';
    if (console.report) {
        console.report->Fields().AddBool("blank", blank);
        console.report->SetNegativeResult("not_blank");
    }
    return blank ? kExitSuccess : kExitFailed;
}

}  // namespace cli
