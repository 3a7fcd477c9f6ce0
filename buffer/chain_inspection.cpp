#include "buffer/chain_inspection.h"

namespace {

std::optional<uint64_t> BitstreamEnd(const BitstreamInspection& found) {
    if (found.runsPastEnd) {
        return std::nullopt;
    }
    if (found.kind == BitstreamKind::LengthCount) {
        return (uint64_t{found.lengthCountBits} + 7) / 8;
    }
    return found.packetsEnd;
}

std::optional<uint64_t> FirstDataFrom(const uint8_t* data, uint64_t from, uint32_t size) {
    for (uint64_t at = from; at < size; ++at) {
        if (data[at] != 0xFF) {
            return at;
        }
    }
    return std::nullopt;
}

// "part 2 of 3 (XC17V16) at byte 12 (0xC) of its slice"
std::string PlaceText(const PromChain& chain, uint64_t offset, size_t index) {
    return chain.PartLabel(index) + " at " + ByteOffsetText(offset - chain.Slot(index).first) + " of its slice";
}

}  // namespace

ChainInspection InspectChain(const PromChain& chain, const uint8_t* data) {
    ChainInspection found;
    found.bitstream = InspectBitstream(data, chain.BufferBytes());
    if (found.bitstream.kind != BitstreamKind::None) {
        found.startPart = chain.SlotHolding(found.bitstream.headerOffset);
        found.end = BitstreamEnd(found.bitstream);
        if (found.end) {
            found.dataPastEnd = FirstDataFrom(data, *found.end, chain.BufferBytes());
        }
        return found;
    }
    // Each slice on its own: a chain put together in the wrong order starts its bitstream in a
    // later part.
    for (size_t index = 1; index < chain.PartCount(); ++index) {
        const ChainSlot& slot = chain.Slot(index);
        if (InspectBitstream(data + slot.first, slot.bytes).kind != BitstreamKind::None) {
            found.startPart = index;
            break;
        }
    }
    return found;
}

std::vector<std::string> ChainInspectionLines(const PromChain& chain, const ChainInspection& inspection) {
    std::vector<std::string> lines;
    if (inspection.startPart && *inspection.startPart != 0) {
        lines.push_back("Part 1 holds no bitstream start, but " + chain.PartLabel(*inspection.startPart) +
                        " does: the parts are probably out of order");
    }
    if (inspection.bitstream.kind == BitstreamKind::None) {
        return lines;
    }
    if (!inspection.end) {
        lines.push_back("The bitstream runs past the end of the last part, " +
                        chain.PartLabel(chain.PartCount() - 1) + ": cut short, or the chain lacks a part");
        return lines;
    }
    const uint64_t end = *inspection.end;
    // Packets that stop where data go on leave the bitstream's own length unknown.
    const bool lengthKnown = inspection.bitstream.kind == BitstreamKind::LengthCount || !inspection.dataPastEnd;
    const size_t endPart = chain.SlotHolding(end == 0 ? 0 : end - 1);
    lines.push_back(std::string(lengthKnown ? "The bitstream ends in " : "The packets end in ") +
                    PlaceText(chain, end, endPart));
    if (inspection.dataPastEnd) {
        lines.push_back("Past its end, data in " +
                        PlaceText(chain, *inspection.dataPastEnd, chain.SlotHolding(*inspection.dataPastEnd)));
    } else if (endPart + 1 < chain.PartCount()) {
        lines.push_back("Past its end only erased bytes (0xFF): the parts after part " + std::to_string(endPart + 1) +
                        " hold none of it");
    } else {
        lines.push_back("Past its end only erased bytes (0xFF)");
    }
    return lines;
}
