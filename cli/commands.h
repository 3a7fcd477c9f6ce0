#pragma once
#include <string>

#include "cli/command_line.h"
#include "cli/console.h"
#include "cli/station_setup.h"
#include "engine/programmer.h"

namespace cli {

// Each returns the exit status.

// The catalogue, one type a line.
int RunDevices(const Console& console);
// The machine's parallel ports: device, base, who holds it, whether this user may open it.
int RunPorts(const Console& console);

// On the part in the programmer.
int RunIdentify(Programmer& programmer, const Console& console);
// `chain`: --chain of one part, which refuses a part of another type (see IdentifyPart).
int RunBlank(Programmer& programmer, const Console& console, const PromChain& chain = PromChain());
int RunRead(Programmer& programmer, const std::string& file, const Console& console, const PromChain& chain = PromChain());
// `force`: program an image that loaded with a warning, or holds the other bit order, as it loaded.
int RunProgram(Programmer& programmer, const std::string& file, const OptionBitChoices& optionBits, bool force,
               const Console& console, const PromChain& chain = PromChain());
int RunVerify(Programmer& programmer, const std::string& file, const Console& console, const PromChain& chain = PromChain());
// Reads the part and tells what bitstream it holds.
int RunInspectPart(Programmer& programmer, const Console& console, const PromChain& chain = PromChain());
// program, verify, read, blank and inspect --read on a chain of more than one part, or on the
// part of --part: part by part, the operator asked for each (the simulated socket takes each
// slot's part).
int RunChainCommand(const CommandLine& line, Station& station, const Console& console);
// A production run: one part after another from the station, until the count or the operator
// ends it; with --chain, the parts of one chain after another.
int RunProduce(const CommandLine& line, Station& station, const Console& console);

// On files, with a buffer of the size the command line gives.
int RunConvert(const CommandLine& line, const Console& console);
int RunChecksum(const CommandLine& line, const Console& console);
int RunDump(const CommandLine& line, const Console& console);
// Tells what bitstream the buffer holds once the file is loaded.
int RunInspect(const CommandLine& line, const Console& console);

// A chain's files: one record file for the whole chain cut into a file per part, each from
// address 0 (OUT-1.mcs, OUT-2.mcs, ...), and a file per part joined into one.
int RunSplit(const CommandLine& line, const Console& console);
int RunJoin(const CommandLine& line, const Console& console);

}  // namespace cli
