#include "cli/commands.h"
#include "cli/image_files.h"
#include "cli/part_steps.h"
#include "engine/verdicts.h"

namespace cli {
namespace {

// A success on standard output, a failure as an error.
int Tell(const Verdict& verdict, const Console& console) {
    if (verdict.success) {
        console.out << verdict.text << '\n';
        return kExitSuccess;
    }
    console.Error(verdict.text);
    return kExitFailed;
}

}  // namespace

int RunProgram(Programmer& programmer, const std::string& file, const OptionBitChoices& optionBits, bool force,
               const Console& console, const PromChain& chain) {
    if (!CheckLoadName(file, console) || !IdentifyPart(programmer, console, chain)) {
        return kExitFailed;
    }
    if (!CheckOptionBitsFit(*programmer.currentDevice, optionBits, console)) {
        return kExitUsage;
    }
    if (!LoadPartImage(programmer, *programmer.currentDevice, file, kNotProgrammedUnforced, console, force, !force)) {
        return kExitFailed;
    }
    const uint32_t options = OptionsWord(optionBits);
    if (!CheckBeforeProgramming(programmer, options)) {
        console.Error(programmer.failureText);
        return kExitFailed;
    }
    const Verdict programmed = ProgramAndVerify(programmer, options);
    // Programming read the option bits again after setting them.
    ReportPart(programmer, console);
    return Tell(programmed, console);
}

int RunVerify(Programmer& programmer, const std::string& file, const Console& console, const PromChain& chain) {
    if (!CheckLoadName(file, console) || !IdentifyPart(programmer, console, chain) ||
        !LoadPartImage(programmer, *programmer.currentDevice, file, "the PROM was not compared", console)) {
        return kExitFailed;
    }
    return Tell(CompareWithBuffer(programmer), console);
}

}  // namespace cli
