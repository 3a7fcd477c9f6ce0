#include "buffer/chain_slices.h"

#include <cstdio>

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
