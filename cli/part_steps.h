#pragma once
#include <string>
#include <vector>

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

// Whether `part` has the option bits asked for; says so when not.
bool CheckOptionBitsFit(const PromDevice& part, const OptionBitChoices& optionBits, const Console& console);

// Whether the option bits asked for reach at least one part of `chain`; says so when not.
bool CheckOptionBitsFitChain(const PromChain& chain, const OptionBitChoices& optionBits, const Console& console);

// The option bits asked of the part of slot `index` of the chain: --reset's, and --busy's and
// --output's place in their lists, or their one choice where the slot's type has the bit.
OptionBitChoices PartOptionBits(const CommandLine& line, size_t index);

// The express and busy bits of each slot of the chain, as a ChainJob takes them.
std::vector<uint32_t> PartBits(const CommandLine& line);

// The option bits as the production log records them: "reset=low busy=pulldown".
std::string OptionBitsText(const OptionBitChoices& optionBits);

// The options word of ProgramDevice: the array and the option bits asked for.
uint32_t OptionsWord(const OptionBitChoices& optionBits);

// Loads FILE into data[0, capacity), erased before, for `chain`. A file that loads only with a
// warning is refused unless `takeWarned`; so is one that holds a bitstream in the other bit
// order when `refuseOtherBitOrder`. False after telling why, with `refusal` naming what was not
// done.
bool LoadImageToWorkOn(const std::string& file, uint8_t* data, uint32_t capacity, const PromChain& chain,
                       const std::string& refusal, const Console& console, bool takeWarned = false,
                       bool refuseOtherBitOrder = false);

// Loads FILE into the buffer, sized for a part of `partType`, as LoadImageToWorkOn does, and
// takes its checksum. An image cut short or read with bad checksums must not reach the part
// unasked: `takeWarned` is the operator's --force.
bool LoadPartImage(Programmer& programmer, const PromDevice& partType, const std::string& file,
                   const std::string& refusal, const Console& console, bool takeWarned = false,
                   bool refuseOtherBitOrder = false);

// What `program` and `produce` say of an image they refuse for its load warning.
inline constexpr char kNotProgrammedUnforced[] = "the PROM was not programmed (--force programs it as it loaded)";
inline constexpr char kNoPartProgrammedUnforced[] = "no part was programmed (--force programs them as it loaded)";

}  // namespace cli
