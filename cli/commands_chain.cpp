// The part commands on a cascade: the chain walked part by part, the operator asked for each.
#include <unistd.h>

#include <vector>

#include "buffer/chain_slices.h"
#include "cli/bitstream_report.h"
#include "cli/commands.h"
#include "cli/image_files.h"
#include "cli/operator_prompt.h"
#include "cli/part_steps.h"
#include "engine/chain_walk.h"

namespace cli {
namespace {

// Asks for each part on the terminal, or lets the simulated socket take the slot's part.
class ConsoleChainOperator final : public ChainOperator {
public:
    ConsoleChainOperator(Station& station, const Console& console, bool askOperator)
        : station(station), console(console), askOperator(askOperator) {}

    bool BringPart(const PromChain& chain, size_t index) override {
        if (station.IsSimulated()) {
            std::string error;
            if (!station.TakeSimulatedSlotPart(index, error)) {
                console.Error(error);
                return false;
            }
            return true;
        }
        return !askOperator || AskForPart(InsertPartQuestion(chain, index), STDIN_FILENO,
                                          station.GetProgrammer().stopRequested, console.err);
    }
    void TellPart(const PromChain&, size_t, const PartVerdict&) override {}

private:
    Station& station;
    const Console& console;
    const bool askOperator;
};

// "Part 2 of 3 (XC17V16): bytes 0x200000-0x3FFFFF, checksum 0x1234", without the slice for a
// blank check, which has none.
std::string PartLine(const PromChain& chain, size_t index, const uint8_t* data, ChainOperation operation) {
    if (operation != ChainOperation::BlankCheck) {
        return SliceLine(chain, index, data);
    }
    std::string label = chain.PartLabel(index);
    label[0] = 'P';
    return label;
}

// Every part the walk reached with its verdict, then the chain's; a failure as an error. True
// when the walk passed.
bool TellOutcome(const PromChain& chain, const uint8_t* data, const ChainJob& job, const ChainOutcome& outcome,
                 const Console& console) {
    std::vector<JsonObject> parts;
    for (size_t index = 0; index < outcome.parts.size(); ++index) {
        const PartVerdict& verdict = outcome.parts[index];
        if (verdict.state == PartState::NotYet) {
            continue;   // never in the socket: nothing is known of it
        }
        const std::string line = PartLine(chain, index, data, job.operation) + ": " + verdict.text;
        if (verdict.state == PartState::Passed) {
            console.out << line << '\n';
        } else {
            console.Error(line);
        }
        JsonObject part;
        part.AddNumber("part", static_cast<int64_t>(index + 1))
            .AddText("type", chain.Slot(index).type->name)
            .AddBool("passed", verdict.state == PartState::Passed)
            .AddText("verdict", verdict.text);
        if (job.operation != ChainOperation::BlankCheck) {
            part.AddText("checksum", HexNumber(SliceChecksum(chain, index, data), 4));
        }
        parts.push_back(part);
    }
    if (console.report) {
        console.report->Fields().AddArray("parts", parts);
    }
    const bool passed = outcome.Passed(job);
    if (!job.onlySlot) {
        const std::string end = ChainEndText(chain, job, outcome);
        if (passed) {
            console.out << end << '\n';
        } else {
            console.Error(end);
        }
    }
    return passed;
}

}  // namespace

int RunChainCommand(const CommandLine& line, Station& station, const Console& console) {
    const PromChain& chain = line.chain;
    ChainJob job;
    job.onlySlot = line.chainSlot;
    const std::string file = line.files.empty() ? std::string() : line.files[0];
    platform::LargeBuffer buffer = ErasedBuffer(chain.BufferBytes());
    uint8_t* data = buffer.data();
    switch (line.command) {
    case Command::Program:
        job.operation = ChainOperation::Program;
        job.options = OptionsWord(line.optionBits);
        job.partBits = PartBits(line);
        if (!CheckLoadName(file, console)) {
            return kExitFailed;
        }
        if (!CheckOptionBitsFitChain(chain, line.optionBits, console)) {
            return kExitUsage;
        }
        if (!LoadImageToWorkOn(file, data, chain.BufferBytes(), chain, "no part was programmed", console, line.force,
                               !line.force)) {
            return kExitFailed;
        }
        break;
    case Command::Verify:
        job.operation = ChainOperation::Compare;
        if (!CheckLoadName(file, console) ||
            !LoadImageToWorkOn(file, data, chain.BufferBytes(), chain, "no part was compared", console)) {
            return kExitFailed;
        }
        break;
    case Command::Read:
        job.operation = ChainOperation::Read;
        if (!CheckSaveName(file, console)) {
            return kExitFailed;
        }
        break;
    case Command::Inspect:
        job.operation = ChainOperation::Read;
        break;
    default:
        job.operation = ChainOperation::BlankCheck;
        break;
    }
    // With --part the part is in the socket already: a script's or a production line's.
    ConsoleChainOperator chainOperator(station, console, !line.chainSlot);
    const ChainOutcome outcome = WalkChain(station.GetProgrammer(), chain, data, job, chainOperator);
    if (!TellOutcome(chain, data, job, outcome, console)) {
        return kExitFailed;
    }
    if (job.operation != ChainOperation::Read) {
        return kExitSuccess;
    }
    // A part read alone is its own file, as split writes it; the whole chain is the chain's file.
    const ChainSlot whole{nullptr, 0, chain.BufferBytes()};
    const ChainSlot& read = line.chainSlot ? chain.Slot(*line.chainSlot) : whole;
    if (line.command == Command::Inspect) {
        ShowInspection(data + read.first, read.bytes,
                       line.chainSlot ? PromChain(*read.type, 1) : chain, console);
        return kExitSuccess;
    }
    return SaveImage(file, data + read.first, read.bytes, RecordFile::Durability::OnDisk, console) ? kExitSuccess
                                                                                                 : kExitFailed;
}

}  // namespace cli
