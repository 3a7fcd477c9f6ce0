#include "ui/program_options.h"

#include "engine/programmer.h"
#include "buffer/operator_services.h"

namespace {

// A set pair's second button, or the second answer to the prompt of an unset pair, asks for
// `flag`. False when the operator aborted the prompt.
bool TakeOption(int choice, OptionPrompt prompt, uint32_t flag, OperatorServices& operatorServices,
                ProgramOptions& options) {
    if (choice == -1) {
        const PromptAnswer answer = operatorServices.AskOption(prompt);
        if (answer == PromptAnswer::Abort) {
            return false;
        }
        if (answer == PromptAnswer::Second) {
            options.word |= flag;
        }
    } else if (choice == 1) {
        options.word |= flag;
    }
    return true;
}

}  // namespace

ProgramOptions GatherProgramOptions(const OptionChoices& choices, bool vFamilyDevice, OperatorServices& operatorServices) {
    ProgramOptions options{PROGRAM_ARRAY, false};
    options.aborted =
        !TakeOption(choices.reset, OptionPrompt::ResetPolarity, PROGRAM_RESET_LOW, operatorServices, options);
    if (vFamilyDevice && !options.aborted) {
        // An abort of the busy prompt leaves the output prompt unasked.
        options.aborted =
            !TakeOption(choices.busy, OptionPrompt::BusyPin, PROGRAM_BUSY_PULLDOWN, operatorServices, options) ||
            !TakeOption(choices.output, OptionPrompt::OutputMode, PROGRAM_EXPRESS_PARALLEL, operatorServices, options);
    }
    return options;
}
