#include "buffer/chain_slices.h"

#include <cstdio>

#include "buffer/bitstream_inspection.h"
#include "buffer/buffer_checksum.h"

uint16_t SliceChecksum(const PromChain& chain, size_t index, const uint8_t* data) {
    const ChainSlot& slot = chain.Slot(index);
    return BufferChecksum(data + slot.first, slot.bytes);
}

std::string SliceRangeText(const ChainSlot& slot) {
    char text[48];
    std::snprintf(text, sizeof text, "bytes 0x%X-0x%X", slot.first, slot.End() - 1);
    return text;
}

std::string SliceLine(const PromChain& chain, size_t index, const uint8_t* data) {
    std::string label = chain.PartLabel(index);
    label[0] = 'P';
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "0x%04X", unsigned{SliceChecksum(chain, index, data)});
    return label + ": " + SliceRangeText(chain.Slot(index)) + ", checksum " + checksum;
}

std::vector<BufferMark> PartStartMarks(const PromChain& chain) {
    std::vector<BufferMark> marks;
    if (chain.PartCount() < 2) {
        return marks;
    }
    for (size_t index = 0; index < chain.PartCount(); ++index) {
        const uint32_t first = chain.Slot(index).first;
        marks.push_back({first, "-- " + chain.PartLabel(index) + " from " + ByteOffsetText(first)});
    }
    return marks;
}
