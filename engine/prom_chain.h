#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/device_catalog.h"

// A cascade of PROMs: parts in a chain, each part's /CEO enabling the next part's /CE, so that
// one bitstream is cut into consecutive slices in chain order. The chain's buffer is the sum of
// its parts' sizes; part 1 holds its first bytes, part 2 the next ones, and so on. Both front
// ends work on a chain through this one type; a single part is a chain of one.

// The most parts a chain takes. No board cascades that many; the limit is ours, so that a
// typing slip (XC1765D*640) is told before a buffer is made for it.
inline constexpr size_t kMostChainParts = 64;

// One place in the chain: the type it takes and its slice of the chain's buffer.
struct ChainSlot {
    const PromDevice* type = nullptr;
    uint32_t first = 0;   // the slice's first byte in the chain's buffer
    uint32_t bytes = 0;   // the slice's length: the type's size

    uint32_t End() const { return first + bytes; }
};

class PromChain {
public:
    // An empty chain: none was given.
    PromChain() = default;
    // `types` in chain order, 1 to kMostChainParts of them.
    explicit PromChain(const std::vector<const PromDevice*>& types);
    // `count` parts of one type.
    PromChain(const PromDevice& type, size_t count);

    bool Empty() const { return parts.empty(); }
    size_t PartCount() const { return parts.size(); }
    // Slot `index`, from 0 (the operator's part 1).
    const ChainSlot& Slot(size_t index) const { return parts.at(index); }
    const std::vector<ChainSlot>& Slots() const { return parts; }
    uint32_t BufferBytes() const { return parts.empty() ? 0 : parts.back().End(); }
    // The slot whose slice holds byte `offset` of the chain's buffer (below BufferBytes()).
    size_t SlotHolding(uint64_t offset) const;

    // The chain as --chain gives it, runs of one type counted: "XC17V16*2,XC17V08".
    std::string OptionText() const;
    // How the operator is told of slot `index`: "part 2 of 3 (XC17256D)".
    std::string PartLabel(size_t index) const;
    // Why a part of type `found` cannot stand in slot `index`: "the PROM is of type XC17V08, not
    // the XC17V16 of part 2 of 3".
    std::string WrongTypeText(const PromDevice& found, size_t index) const;

private:
    std::vector<ChainSlot> parts;
};

// Parses --chain's value: types by name (as FindDeviceType takes them) separated by commas, each
// optionally followed by *COUNT ("XC17V16,XC17V08", "XC17256D*3"). False, with the reason in
// `error`, for an unknown type (with the nearest catalogue names), an empty chain or name, a
// count of 0 or no count at all, and more than kMostChainParts parts.
bool ParseChain(const std::string& text, const DeviceCatalog& catalog, PromChain& chain, std::string& error);

// The fewest parts of `type` whose slices hold `bytes`, however many that is.
uint64_t PartsNeeded(const PromDevice& type, uint64_t bytes);

// `chain` with as many more parts of its last type as it takes to hold `bytes` (the chain
// itself when it holds them already); empty when that would need more than kMostChainParts.
PromChain ChainHolding(const PromChain& chain, uint64_t bytes);
