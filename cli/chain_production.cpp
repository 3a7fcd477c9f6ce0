#include "cli/chain_production.h"

#include <unistd.h>

#include <algorithm>

#include "buffer/chain_slices.h"
#include "cli/image_files.h"
#include "cli/operator_prompt.h"
#include "cli/part_steps.h"
#include "engine/chain_walk.h"
#include "platform/clock.h"

namespace cli {
namespace {

// Brings each part (a fresh blank one into the simulated socket after the first chain) and
// logs and tells each part's verdict.
class ProductionChainOperator final : public ChainOperator {
public:
    ProductionChainOperator(Station& station, const CommandLine& line, const uint8_t* data, ProductionLog& log,
                            const Console& console)
        : station(station), line(line), data(data), log(log), console(console) {}

    uint32_t chainNumber = 1;
    uint32_t partNumber = 0;   // parts of the run so far
    bool logFailed = false;

    bool BringPart(const PromChain& chain, size_t index) override {
        started = platform::ProcessClock().NowMicroseconds();
        if (!station.IsSimulated()) {
            return AskForPart(InsertPartQuestion(chain, index), STDIN_FILENO, station.GetProgrammer().stopRequested,
                              console.err);
        }
        if (chainNumber > 1) {
            station.InsertBlankSimulatedPart(index);
            return true;
        }
        std::string error;
        if (!station.TakeSimulatedSlotPart(index, error)) {
            console.Error(error);
            return false;
        }
        return true;
    }

    void TellPart(const PromChain& chain, size_t index, const PartVerdict& verdict) override {
        PartRecord part;
        part.number = ++partNumber;
        part.type = station.GetProgrammer().currentDevice ? station.GetProgrammer().currentDevice->name : "";
        part.image = line.files[0];
        part.checksum = SliceChecksum(chain, index, data);
        part.optionBits = OptionBitsText(PartOptionBits(line, index));
        part.failure = verdict.state == PartState::Passed ? std::string() : verdict.text;
        part.seconds = static_cast<double>(platform::ProcessClock().NowMicroseconds() - started) / 1e6;
        // Logged first: a part that was programmed is on record whatever became of standard output.
        std::string error;
        if (log.IsOpen() && !log.Append(part, error)) {
            console.Error(error);
            logFailed = true;
        }
        std::string label = chain.PartLabel(index);
        console.out << "Chain " << chainNumber << ", " << label << ": "
                    << (part.failure.empty() ? verdict.text : "failed: " + part.failure) << '\n'
                    << std::flush;
    }

private:
    Station& station;
    const CommandLine& line;
    const uint8_t* const data;
    ProductionLog& log;
    const Console& console;
    uint64_t started = 0;
};

}  // namespace

int RunChainProduction(const CommandLine& line, Station& station, ProductionLog& log, const Console& console) {
    const PromChain& chain = line.chain;
    platform::LargeBuffer buffer = ErasedBuffer(chain.BufferBytes());
    if (!CheckLoadName(line.files[0], console)) {
        return kExitFailed;
    }
    if (!CheckOptionBitsFitChain(chain, line.optionBits, console)) {
        return kExitUsage;
    }
    if (!LoadImageToWorkOn(line.files[0], buffer.data(), chain.BufferBytes(), chain, kNoPartProgrammedUnforced,
                           console, line.force, !line.force)) {
        return kExitFailed;
    }
    ChainJob job;
    job.operation = ChainOperation::Program;
    job.options = OptionsWord(line.optionBits);
    job.partBits = PartBits(line);
    Programmer& programmer = station.GetProgrammer();
    ProductionChainOperator chainOperator(station, line, buffer.data(), log, console);
    uint32_t passed = 0;
    uint32_t failed = 0;
    for (; line.partCount == 0 || chainOperator.chainNumber <= line.partCount; ++chainOperator.chainNumber) {
        const ChainOutcome outcome = WalkChain(programmer, chain, buffer.data(), job, chainOperator);
        const bool anyFailed = std::any_of(outcome.parts.begin(), outcome.parts.end(),
                                           [](const PartVerdict& part) { return part.state == PartState::Failed; });
        if (outcome.Passed(job)) {
            ++passed;
        } else if (anyFailed) {
            ++failed;
        }
        // A chain left before its end without a failure: the operator ended the run.
        if (!outcome.Passed(job) && !anyFailed) {
            break;
        }
        if (chainOperator.logFailed || programmer.MustEnd()) {
            break;
        }
    }
    console.out << passed << (passed == 1 ? " chain" : " chains") << " passed, " << failed << " failed\n";
    if (chainOperator.logFailed) {
        return kExitFailed;
    }
    return passed > 0 && failed == 0 && !programmer.stopRequested ? kExitSuccess : kExitFailed;
}

}  // namespace cli
