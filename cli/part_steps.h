#pragma once
#include <string>

#include "cli/command_line.h"
#include "cli/console.h"
#include "engine/programmer.h"

namespace cli {

// Checks that the programmer answers, then identifies the part with its option bits and sizes
// the buffer to it, as the station's Identify button does. A chain of one part (--chain NAME)
// refuses a part of any other type. False after telling why.
bool IdentifyPart(Programmer& programmer, const Console& console, const PromChain& chain = PromChain());
// With --json: the identified part as it is now, its option bits as last read.
void ReportPart(const Programmer& programmer, const Console& console);
// The same as IdentifyPart; empty when the part was identified, else why not.
std::string IdentifyPartFailure(Programmer& programmer);

// Whether `part` has the option bits asked for; says so when not.
bool CheckOptionBitsFit(const PromDevice& part, const OptionBitChoices& optionBits, const Console& console);

// The options word of ProgramDevice: the array and the option bits asked for.
uint32_t OptionsWord(const OptionBitChoices& optionBits);

// Loads FILE into the buffer, sized for a part of `partType`. A file that loads only with a
// warning is refused unless `takeWarned` (the operator's --force): an image cut short or read
// with bad checksums must not reach the part unasked. So is one that holds a bitstream in the
// other bit order when `refuseOtherBitOrder`. False after telling why, with `refusal` naming
// what was not done.
bool LoadPartImage(Programmer& programmer, const PromDevice& partType, const std::string& file,
                   const std::string& refusal, const Console& console, bool takeWarned = false,
                   bool refuseOtherBitOrder = false);

// What `program` and `produce` say of an image they refuse for its load warning.
inline constexpr char kNotProgrammedUnforced[] = "the PROM was not programmed (--force programs it as it loaded)";
inline constexpr char kNoPartProgrammedUnforced[] = "no part was programmed (--force programs them as it loaded)";

}  // namespace cli
