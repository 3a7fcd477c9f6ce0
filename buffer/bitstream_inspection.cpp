#include "buffer/bitstream_inspection.h"

#include <cstdio>

#include "buffer/bitstream_file.h"

namespace {

constexpr uint32_t kSyncWord = 0xAA995566;
constexpr uint8_t kBusWidthDetection[] = {0x00, 0x00, 0x00, 0xBB, 0x11, 0x22, 0x00, 0x44};
constexpr uint64_t kLeastLeadingOnes = 8;
constexpr uint32_t kPreamble = 0b0010;
constexpr uint32_t kAfterLengthCount = 0b1111;
constexpr uint32_t kIdcodeRegister = 12;
constexpr uint32_t kEarlierIdcodeRegister = 14;
// Bits 11-0 of the maker's IDCODEs: its JEDEC code, and the 1 that ends every IDCODE.
constexpr uint32_t kMakerIdcodeEnd = 0x093;

// Bit `index` of the bitstream: the PROM shifts out bit 0 of each buffer byte first.
uint32_t StreamBit(const uint8_t* data, uint64_t index) {
    return (data[index / 8] >> (index % 8)) & 1u;
}

// The 32-bit word of the bitstream at byte `offset`, as the FPGA takes it (big-endian).
uint32_t StreamWord(const uint8_t* data, uint64_t offset) {
    uint32_t word = 0;
    for (uint64_t i = offset; i < offset + 4; ++i) {
        word = word << 8 | ReversedBits(data[i]);
    }
    return word;
}

uint32_t ErasedFrom(const uint8_t* data, uint32_t size) {
    uint32_t end = size;
    while (end > 0 && data[end - 1] == 0xFF) {
        --end;
    }
    return end;
}

bool FindLengthCount(const uint8_t* data, uint32_t size, BitstreamInspection& found) {
    const uint64_t bits = uint64_t{size} * 8;
    uint64_t at = 0;
    while (at < bits && data[at / 8] == 0xFF) {
        at += 8;
    }
    while (at < bits && StreamBit(data, at) == 1) {
        ++at;
    }
    if (at < kLeastLeadingOnes || at + 4 + 24 + 4 > bits) {
        return false;
    }
    const auto take = [&](int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            value = value << 1 | StreamBit(data, at++);
        }
        return value;
    };
    if (take(4) != kPreamble) {
        return false;
    }
    const uint32_t lengthCount = take(24);
    // A count that ends within its own header counts nothing.
    if (take(4) != kAfterLengthCount || lengthCount < at) {
        return false;
    }
    found.kind = BitstreamKind::LengthCount;
    found.lengthCountBits = lengthCount;
    found.runsPastEnd = lengthCount > bits;
    return true;
}

bool BusWidthDetectionAt(const uint8_t* data, uint32_t size, uint64_t offset) {
    if (offset + sizeof kBusWidthDetection > size) {
        return false;
    }
    for (size_t i = 0; i < sizeof kBusWidthDetection; ++i) {
        if (ReversedBits(data[offset + i]) != kBusWidthDetection[i]) {
            return false;
        }
    }
    return true;
}

// Follows the packets after the sync word up to the first word that is no packet header.
void FollowPackets(const uint8_t* data, uint32_t size, BitstreamInspection& found) {
    uint64_t at = uint64_t{found.syncOffset} + 4;
    while (at + 4 <= size) {
        const uint32_t header = StreamWord(data, at);
        uint64_t words = 0;
        if (header >> 29 == 1) {
            const uint32_t reg = (header >> 13) & 0x3FFF;
            if (reg > 0x1F) {
                break;   // reserved bits set: a header of some other layout
            }
            words = header & 0x7FF;
            const bool writesOneWord = ((header >> 27) & 3) == 2 && words == 1;
            if (writesOneWord && (reg == kIdcodeRegister || reg == kEarlierIdcodeRegister) && at + 8 <= size &&
                !found.idcode) {
                const uint32_t value = StreamWord(data, at + 4);
                if ((value & 0xFFF) == kMakerIdcodeEnd) {
                    found.idcode = value;
                }
            }
        } else if (header >> 29 == 2) {
            words = header & 0x07FFFFFF;
            found.type2Words = found.type2Words.value_or(0) + words;
        } else {
            break;
        }
        at += 4 + 4 * words;
    }
    if (at > size) {
        found.runsPastEnd = true;
    } else {
        found.packetsEnd = at;
    }
}

bool FindSyncWord(const uint8_t* data, uint32_t size, BitstreamInspection& found) {
    for (uint64_t at = 0; at + 4 <= size;) {
        if (StreamWord(data, at) == kSyncWord) {
            found.kind = BitstreamKind::SyncWord;
            found.syncOffset = static_cast<uint32_t>(at);
            FollowPackets(data, size, found);
            return true;
        }
        if (data[at] == 0xFF) {
            ++at;
        } else if (BusWidthDetectionAt(data, size, at)) {
            at += sizeof kBusWidthDetection;
        } else {
            return false;   // anything but dummy bytes before a sync word is no such bitstream
        }
    }
    return false;
}

std::string Offset(uint64_t offset) {
    char text[48];
    std::snprintf(text, sizeof text, "byte %llu (0x%llX)", static_cast<unsigned long long>(offset),
                  static_cast<unsigned long long>(offset));
    return text;
}

std::string Hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

const char kCutOrCascaded[] = "the bitstream is cut short, or goes on in the next PROM of a cascade";

void AddSyncWordLines(const BitstreamInspection& found, std::vector<std::string>& lines) {
    lines.push_back("Bitstream: sync word " + Hex32(kSyncWord) + " at " + Offset(found.syncOffset));
    lines.push_back("IDCODE: " + (found.idcode ? Hex32(*found.idcode) : std::string("none recognised (no one-word write of one of the maker's IDCODEs)")));
    lines.push_back("Type 2 packets: " +
                    (found.type2Words ? std::to_string(*found.type2Words) + " words" : std::string("none")));
    if (!found.packetsEnd) {
        lines.push_back(std::string("Packets run past the end of the buffer: ") + kCutOrCascaded);
    } else if (*found.packetsEnd >= found.erasedFrom) {
        lines.push_back("Bitstream length: " + std::to_string(*found.packetsEnd) + " bytes: the packets end at " +
                        Offset(*found.packetsEnd));
    } else {
        lines.push_back("Packets followed to " + Offset(*found.packetsEnd) +
                        ", where a word is no packet header; data go on to " + Offset(found.erasedFrom) +
                        ": the bitstream's length is not known");
    }
}

void AddLengthCountLines(const BitstreamInspection& found, std::vector<std::string>& lines) {
    const uint64_t bufferBits = uint64_t{found.bufferBytes} * 8;
    lines.push_back("Bitstream: preamble 0010 and length count");
    if (found.runsPastEnd) {
        lines.push_back("Length count: " + std::to_string(found.lengthCountBits) + " bits, more than the buffer's " +
                        std::to_string(bufferBits) + " bits: " + kCutOrCascaded);
    } else {
        lines.push_back("Length count: " + std::to_string(found.lengthCountBits) + " bits; the buffer holds " +
                        std::to_string(bufferBits) + " bits");
    }
}

}  // namespace

BitstreamInspection InspectBitstream(const uint8_t* data, uint32_t size) {
    BitstreamInspection found;
    found.bufferBytes = size;
    found.erasedFrom = ErasedFrom(data, size);
    if (!FindSyncWord(data, size, found)) {
        FindLengthCount(data, size, found);
    }
    return found;
}

std::vector<std::string> InspectionLines(const BitstreamInspection& inspection) {
    std::vector<std::string> lines;
    switch (inspection.kind) {
    case BitstreamKind::SyncWord:
        AddSyncWordLines(inspection, lines);
        break;
    case BitstreamKind::LengthCount:
        AddLengthCountLines(inspection, lines);
        break;
    case BitstreamKind::None:
        lines.push_back("No bitstream: neither a sync word after dummy bytes nor a preamble and length count at "
                        "the start");
        break;
    }
    if (inspection.erasedFrom == inspection.bufferBytes) {
        lines.push_back("Erased (0xFF) to the end: nothing, the last byte holds data");
    } else {
        lines.push_back("Erased (0xFF) from " + Offset(inspection.erasedFrom) + " to the end");
    }
    return lines;
}
