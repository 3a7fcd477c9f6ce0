#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/programmer.h"
#include "engine/prom_chain.h"

// The part-by-part walk over a cascade: the operator brings each part of the chain into the
// socket in chain order, and each is identified, checked against its slot and worked on with
// its slice of the chain's buffer. promtool and the station walk a chain through this alone.

enum class ChainOperation { Program, Compare, Read, BlankCheck };

// Where one slot of the chain stands after a walk.
enum class PartState { NotYet, Passed, Failed };

struct PartVerdict {
    PartState state = PartState::NotYet;
    // What became of the part: the engine's verdict ("PROM programmed and verified
    // successfully", "PROM blank: Yes", ...), "read", "part 2 of 3 already holds its slice", or
    // the failure.
    std::string text;
};

// The operator's side of the walk.
class ChainOperator {
public:
    virtual ~ChainOperator() = default;
    // Brings the part of slot `index` into the socket (see InsertPartQuestion). False ends the
    // walk: the operator stopped it, or the part cannot be had.
    virtual bool BringPart(const PromChain& chain, size_t index) = 0;
    // The verdict of slot `index`, as soon as it is known.
    virtual void TellPart(const PromChain& chain, size_t index, const PartVerdict& verdict) = 0;
};

struct ChainJob {
    ChainOperation operation = ChainOperation::Compare;
    // Program: the options word of ProgramDevice for every part, the array and the reset
    // polarity: one for the whole chain, its parts sharing the FPGA's reset line.
    uint32_t options = PROGRAM_ARRAY;
    // Program: the express and busy bits asked of each slot's part alone (none past the end),
    // given only where the slot's type has them.
    std::vector<uint32_t> partBits;
    // That slot alone, the part already in the socket; otherwise every slot in chain order.
    std::optional<size_t> onlySlot;

    // The options word the part of slot `index` is programmed with.
    uint32_t PartOptions(size_t index) const;
};

struct ChainOutcome {
    std::vector<PartVerdict> parts;   // one per slot; NotYet for a slot the walk did not reach

    // Every slot walked has passed, and no slot was left out by an early end.
    bool Passed(const ChainJob& job) const;
};

// Walks `chain` with `data`, the chain's buffer (BufferBytes() bytes): Program and Compare work
// each part against its slice, Read fills its slice from the part. The walk ends at a part that
// is not its slot's type, at a stop, a lost port or a programmer fault, and at any failure of
// Program and Read; Compare and BlankCheck go on past a part that only differs. A part is
// worked on only once identified as its slot's type, and programmed only when it is blank
// (option bits included) or can take its slice, which it is then checked for before any pulse.
ChainOutcome WalkChain(Programmer& programmer, const PromChain& chain, uint8_t* data, const ChainJob& job,
                       ChainOperator& chainOperator);

// "Insert part 2 of 3 (XC17256D) and press Enter".
std::string InsertPartQuestion(const PromChain& chain, size_t index);

// The end of a walk over the whole chain: "Chain XC17V16*3: programmed and verified", or what it
// is not and which parts are ("Chain XC17V16*3: NOT programmed and verified; programmed and
// verified: part 1 of 3").
std::string ChainEndText(const PromChain& chain, const ChainJob& job, const ChainOutcome& outcome);
