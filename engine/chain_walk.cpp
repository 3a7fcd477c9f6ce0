#include "engine/chain_walk.h"

#include <algorithm>

#include "engine/option_bits.h"
#include "engine/part_in_socket.h"
#include "engine/verdicts.h"

namespace {

// What a part's verdict word is for the chain as a whole.
const char* PassedWord(ChainOperation operation) {
    switch (operation) {
    case ChainOperation::Program:
        return "programmed and verified";
    case ChainOperation::Compare:
        return "compared successfully";
    case ChainOperation::Read:
        return "read";
    case ChainOperation::BlankCheck:
        break;
    }
    return "blank";
}

std::string PartNumberText(const PromChain& chain, size_t index) {
    return "part " + std::to_string(index + 1) + " of " + std::to_string(chain.PartCount());
}

// The walk over one chain; each part's steps return its verdict and whether the walk goes on.
class ChainWalk {
public:
    ChainWalk(Programmer& programmer, const PromChain& chain, uint8_t* data, const ChainJob& job)
        : programmer(programmer), chain(chain), data(data), job(job) {}

    // The verdict of slot `index`, the part in the socket; sets `goOn` false to end the walk.
    PartVerdict WorkOnPart(size_t index, bool& goOn);

private:
    PartVerdict Program(size_t index, bool& goOn);
    PartVerdict Compare(size_t index, bool& goOn);
    PartVerdict Read(size_t index, bool& goOn);
    PartVerdict BlankCheck(bool& goOn);

    void LoadSlice(size_t index) {
        const ChainSlot& slot = chain.Slot(index);
        std::copy(data + slot.first, data + slot.End(), programmer.buffer.get());
    }
    // After a read of the part into the programmer's buffer: the slot whose slice it holds,
    // its own first; none when it holds no slice of a slot of its type.
    std::optional<size_t> SliceHeld(size_t index) const;
    // A part that differs from its slice may be another slot's part put back: names it.
    std::string OtherSliceText(size_t index, size_t other) const {
        return "the PROM holds the slice of " + PartNumberText(chain, other) + ", not that of " +
               PartNumberText(chain, index) + " (was " + PartNumberText(chain, other) + " put back in?)";
    }

    Programmer& programmer;
    const PromChain& chain;
    uint8_t* const data;
    const ChainJob& job;
};

PartVerdict Failed(std::string text) {
    return {PartState::Failed, std::move(text)};
}

PartVerdict ChainWalk::WorkOnPart(size_t index, bool& goOn) {
    goOn = false;
    if (std::string failure = IdentifyPartInSocket(programmer); !failure.empty()) {
        return Failed(failure);
    }
    const PromDevice& found = *programmer.currentDevice;
    if (found.name != chain.Slot(index).type->name) {
        return Failed(chain.WrongTypeText(found, index));
    }
    switch (job.operation) {
    case ChainOperation::Program:
        return Program(index, goOn);
    case ChainOperation::Compare:
        return Compare(index, goOn);
    case ChainOperation::Read:
        return Read(index, goOn);
    case ChainOperation::BlankCheck:
        break;
    }
    return BlankCheck(goOn);
}

std::optional<size_t> ChainWalk::SliceHeld(size_t index) const {
    const uint8_t* part = programmer.buffer.get();
    const auto holds = [&](size_t slot) {
        const ChainSlot& other = chain.Slot(slot);
        return other.type == chain.Slot(index).type && std::equal(part, part + other.bytes, data + other.first);
    };
    if (holds(index)) {
        return index;
    }
    for (size_t slot = 0; slot < chain.PartCount(); ++slot) {
        if (holds(slot)) {
            return slot;
        }
    }
    return std::nullopt;
}

PartVerdict ChainWalk::Program(size_t index, bool& goOn) {
    const uint32_t options = job.PartOptions(index);
    const bool arrayErased = programmer.BlankCheck() == 1;
    if (!programmer.failureText.empty()) {
        return Failed(programmer.failureText);
    }
    if (!arrayErased || !HoldsOptionBits(programmer, PROGRAM_ARRAY)) {
        // Written before: its own slice (passed as it is), another slot's, or what can still
        // take its slice.
        programmer.ReadPart();
        if (!programmer.failureText.empty()) {
            return Failed(programmer.failureText);
        }
        const std::optional<size_t> held = SliceHeld(index);
        if (held == index && HoldsOptionBits(programmer, options)) {
            goOn = true;
            return {PartState::Passed, PartNumberText(chain, index) + " already holds its slice"};
        }
        if (held && held != index) {
            return Failed(OtherSliceText(index, *held));
        }
        LoadSlice(index);
        if (!CheckBeforeProgramming(programmer, options)) {
            return Failed(programmer.failureText);
        }
    } else {
        // Erased with its option bits unprogrammed: it takes any slice and any option bits.
        LoadSlice(index);
    }
    const Verdict programmed = ProgramAndVerify(programmer, options);
    goOn = programmed.success;
    return {programmed.success ? PartState::Passed : PartState::Failed, programmed.text};
}

PartVerdict ChainWalk::Compare(size_t index, bool& goOn) {
    LoadSlice(index);
    const Verdict compared = CompareWithBuffer(programmer);
    if (compared.success) {
        goOn = true;
        return {PartState::Passed, compared.text};
    }
    // A part that stopped answering is no longer the one identified.
    if (programmer.MustEnd() || !programmer.optionBitsKnown) {
        return Failed(compared.text);
    }
    goOn = true;
    programmer.ReadPart();
    if (!programmer.failureText.empty()) {
        goOn = false;
        return Failed(programmer.failureText);
    }
    const std::optional<size_t> held = SliceHeld(index);
    return Failed(held && held != index ? OtherSliceText(index, *held) : compared.text);
}

PartVerdict ChainWalk::Read(size_t index, bool& goOn) {
    programmer.ReadPart();
    if (!programmer.failureText.empty()) {
        return Failed(programmer.failureText);
    }
    const ChainSlot& slot = chain.Slot(index);
    std::copy(programmer.buffer.get(), programmer.buffer.get() + slot.bytes, data + slot.first);
    goOn = true;
    return {PartState::Passed, "read"};
}

PartVerdict ChainWalk::BlankCheck(bool& goOn) {
    const BlankVerdict verdict = CheckBlank(programmer);
    if (verdict == BlankVerdict::NotChecked) {
        return Failed(programmer.failureText.empty() ? BlankLine(verdict) : programmer.failureText);
    }
    goOn = true;
    return {verdict == BlankVerdict::Blank ? PartState::Passed : PartState::Failed, BlankLine(verdict)};
}

}  // namespace

uint32_t ChainJob::PartOptions(size_t index) const {
    constexpr uint32_t kPartOwn = PROGRAM_EXPRESS_PARALLEL | PROGRAM_BUSY_PULLDOWN;
    return (options & ~kPartOwn) | (index < partBits.size() ? partBits[index] & kPartOwn : 0);
}

bool ChainOutcome::Passed(const ChainJob& job) const {
    for (size_t index = 0; index < parts.size(); ++index) {
        const bool walked = !job.onlySlot || *job.onlySlot == index;
        if (walked && parts[index].state != PartState::Passed) {
            return false;
        }
    }
    return !parts.empty();
}

ChainOutcome WalkChain(Programmer& programmer, const PromChain& chain, uint8_t* data, const ChainJob& job,
                       ChainOperator& chainOperator) {
    ChainOutcome outcome;
    outcome.parts.resize(chain.PartCount());
    ChainWalk walk(programmer, chain, data, job);
    const size_t first = job.onlySlot.value_or(0);
    const size_t end = job.onlySlot ? first + 1 : chain.PartCount();
    for (size_t index = first; index < end; ++index) {
        if (programmer.stopRequested || !chainOperator.BringPart(chain, index)) {
            break;
        }
        bool goOn = false;
        outcome.parts[index] = walk.WorkOnPart(index, goOn);
        chainOperator.TellPart(chain, index, outcome.parts[index]);
        if (!goOn || programmer.MustEnd()) {
            break;
        }
    }
    return outcome;
}

std::string InsertPartQuestion(const PromChain& chain, size_t index) {
    return "Insert " + chain.PartLabel(index) + " and press Enter";
}

std::string ChainEndText(const PromChain& chain, const ChainJob& job, const ChainOutcome& outcome) {
    const std::string word = PassedWord(job.operation);
    const std::string start = "Chain " + chain.OptionText() + ": ";
    if (outcome.Passed(job)) {
        return start + word;
    }
    std::string numbers;
    size_t count = 0;
    for (size_t index = 0; index < outcome.parts.size(); ++index) {
        if (outcome.parts[index].state == PartState::Passed) {
            numbers += (count++ == 0 ? "" : ", ") + std::to_string(index + 1);
        }
    }
    const std::string passed = count == 0 ? "none"
                                          : (count == 1 ? "part " : "parts ") + numbers + " of " +
                                                std::to_string(chain.PartCount());
    return start + "NOT " + word + "; " + word + ": " + passed;
}
