#include "cli/production_run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "cli/image_files.h"
#include "cli/part_steps.h"
#include "engine/option_bits.h"
#include "engine/part_in_socket.h"
#include "engine/verdicts.h"
#include "platform/clock.h"

namespace cli {
namespace {

// A part that is not blank passes only when it already holds the buffer and exactly these
// option bits: a part programmed earlier, inserted again. Returns the failure, empty if none.
std::string CheckHeldAlready(Programmer& programmer, uint32_t options) {
    const Verdict compared = CompareWithBuffer(programmer);
    if (programmer.MustEnd()) {
        return programmer.EndedText();
    }
    if (!compared.success) {
        // A part that stopped answering is no longer the one identified: nothing is known of
        // what it holds.
        return programmer.optionBitsKnown ? "the PROM is not blank and does not hold this image" : compared.text;
    }
    if (!HoldsOptionBits(programmer, options)) {
        return "the PROM holds this image but other option bits";
    }
    return {};
}

// Blank checks the identified part and programs it from the buffer with `options`, then
// verifies it. Returns the failure, empty if none.
std::string ProgramPart(Programmer& programmer, uint32_t options) {
    const bool arrayErased = programmer.BlankCheck() == 1;
    if (!programmer.failureText.empty()) {
        return programmer.failureText;
    }
    if (!arrayErased || !HoldsOptionBits(programmer, PROGRAM_ARRAY)) {
        return CheckHeldAlready(programmer, options);
    }
    // Erased, its option bits unprogrammed: nothing is left to check before the first pulse.
    const Verdict programmed = ProgramAndVerify(programmer, options);
    return programmed.success ? std::string() : programmed.text;
}

class ProductionRun {
public:
    ProductionRun(Programmer& programmer, const ProductionJob& job, ProductionLog& log, const Console& console)
        : programmer(programmer), job(job), log(log), console(console), options(OptionsWord(job.optionBits)),
          optionBitsText(OptionBitsText(job.optionBits)) {}

    int Run(const NextPart& nextPart);

private:
    // Takes `partType` as the run's type: the option bits must fit it and the image must load
    // whole into a buffer of its size. Otherwise sets `endStatus`.
    bool TakeType(const PromDevice& partType);
    PartRecord DoPart(uint32_t number);
    std::string WorkOnPart(PartRecord& part);
    void Report(const PartRecord& part);

    Programmer& programmer;
    const ProductionJob& job;
    ProductionLog& log;
    const Console& console;
    const uint32_t options;
    const std::string optionBitsText;

    const PromDevice* type = nullptr;
    std::vector<uint8_t> image;
    std::optional<uint16_t> imageChecksum;
    uint32_t passed = 0;
    uint32_t failed = 0;
    std::optional<int> endStatus;   // the run cannot go on
};

int ProductionRun::Run(const NextPart& nextPart) {
    // A file that cannot be had fails before the first part, as far as it can be known then:
    // without a type, the image loads into a buffer of the first part's size.
    if (!CheckLoadName(job.imageFile, console) || (job.type && !TakeType(*job.type))) {
        return endStatus.value_or(kExitFailed);
    }
    if (!job.type && !std::ifstream(job.imageFile, std::ios::binary)) {
        console.Error("File could not be Opened: " + job.imageFile + " (" + std::strerror(errno) + ")");
        return kExitFailed;
    }
    for (uint32_t number = 1; job.partCount == 0 || number <= job.partCount; ++number) {
        if (programmer.stopRequested || !nextPart(number)) {
            break;
        }
        const PartRecord part = DoPart(number);
        if (endStatus) {
            break;
        }
        Report(part);
        if (endStatus || programmer.MustEnd()) {
            break;
        }
    }
    console.out << passed << " passed, " << failed << " failed\n";
    if (endStatus) {
        return *endStatus;
    }
    const bool allPassed = passed > 0 && failed == 0 && !programmer.stopRequested;
    return allPassed ? kExitSuccess : kExitFailed;
}

bool ProductionRun::TakeType(const PromDevice& partType) {
    if (!CheckOptionBitsFit(partType, job.optionBits, console)) {
        endStatus = kExitUsage;
        return false;
    }
    if (!programmer.ResizeBuffer(partType.sizeBits / 8)) {
        console.Error("not enough memory for the buffer of a " + partType.name);
        endStatus = kExitFailed;
        return false;
    }
    if (!LoadPartImage(programmer, partType, job.imageFile, kNoPartProgrammedUnforced, console, job.force,
                       !job.force)) {
        endStatus = kExitFailed;
        return false;
    }
    image.assign(programmer.buffer.get(), programmer.buffer.get() + programmer.GetBufferLength());
    imageChecksum = programmer.checksum;
    type = &partType;
    return true;
}

PartRecord ProductionRun::DoPart(uint32_t number) {
    platform::Clock& clock = platform::ProcessClock();
    const uint64_t start = clock.NowMicroseconds();
    PartRecord part;
    part.number = number;
    part.image = job.imageFile;
    part.optionBits = optionBitsText;
    part.failure = WorkOnPart(part);
    part.checksum = imageChecksum;
    part.seconds = static_cast<double>(clock.NowMicroseconds() - start) / 1e6;
    return part;
}

// Returns the part's failure, empty if none.
std::string ProductionRun::WorkOnPart(PartRecord& part) {
    const std::string identifyFailure = IdentifyPartInSocket(programmer);
    if (!identifyFailure.empty()) {
        return identifyFailure;
    }
    const PromDevice& identified = *programmer.currentDevice;
    part.type = identified.name;
    if (!type && !TakeType(identified)) {
        return {};   // the run ends here: the part is not one of it
    }
    if (identified.name != type->name) {
        return "the PROM is of type " + identified.name + ", not " + type->name;
    }
    // The identification gave the part a fresh, erased buffer.
    std::copy(image.begin(), image.end(), programmer.buffer.get());
    return ProgramPart(programmer, options);
}

void ProductionRun::Report(const PartRecord& part) {
    // Logged first: a part that was programmed is on record whatever became of standard output.
    std::string error;
    if (log.IsOpen() && !log.Append(part, error)) {
        console.Error(error);
        endStatus = kExitFailed;
    }
    console.out << "Part " << part.number << ": " << (part.type.empty() ? "" : part.type + " ");
    if (part.failure.empty()) {
        ++passed;
        console.out << "passed in " << SecondsText(part.seconds) << " s\n";
    } else {
        ++failed;
        console.out << "failed: " << part.failure << '\n';
    }
    // The operator follows the run line by line; with no one to follow it (a pipe closed), it ends.
    if (!console.out.flush()) {
        console.Error("standard output could not be written");
        endStatus = kExitFailed;
    }
}

}  // namespace

int RunProduction(Programmer& programmer, const ProductionJob& job, const NextPart& nextPart, ProductionLog& log,
                  const Console& console) {
    return ProductionRun(programmer, job, log, console).Run(nextPart);
}

}  // namespace cli
