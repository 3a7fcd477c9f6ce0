#include "buffer/bitstream_inspection.h"

#include <cstdio>
#include <cstring>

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

// The buffer read as the bitstream, in one bit order.
struct Stream {
    const uint8_t* data;
    uint32_t size;
    BitOrder order;

    // Byte `offset` of the bitstream, as the FPGA takes it.
    uint8_t Byte(uint64_t offset) const {
        return order == BitOrder::Reversed ? ReversedBits(data[offset]) : data[offset];
    }
    // Bit `index`, the FPGA's first bit first.
    uint32_t Bit(uint64_t index) const { return (Byte(index / 8) >> (7 - index % 8)) & 1u; }
    // The 32-bit word at byte `offset`, big-endian.
    uint32_t Word(uint64_t offset) const {
        uint32_t word = 0;
        for (uint64_t i = offset; i < offset + 4; ++i) {
            word = word << 8 | Byte(i);
        }
        return word;
    }
};

// Whether the eight bytes at `at` are all erased: large erased stretches are passed eight bytes
// at a time.
bool ErasedWord(const uint8_t* data, uint64_t at) {
    uint64_t word = 0;
    std::memcpy(&word, data + at, sizeof word);
    return word == ~uint64_t{0};
}

uint32_t ErasedFrom(const uint8_t* data, uint32_t size) {
    uint32_t end = size;
    while (end >= 8 && ErasedWord(data, end - 8)) {
        end -= 8;
    }
    while (end > 0 && data[end - 1] == 0xFF) {
        --end;
    }
    return end;
}

// 0xFF reads the same in either order.
uint64_t PastErasedBytes(const uint8_t* data, uint32_t size, uint64_t at) {
    while (at + 8 <= size && ErasedWord(data, at)) {
        at += 8;
    }
    while (at < size && data[at] == 0xFF) {
        ++at;
    }
    return at;
}

bool FindLengthCount(const Stream& stream, BitstreamInspection& found) {
    const uint64_t bits = uint64_t{stream.size} * 8;
    uint64_t at = PastErasedBytes(stream.data, stream.size, 0) * 8;
    while (at < bits && stream.Bit(at) == 1) {
        ++at;
    }
    if (at < kLeastLeadingOnes || at + 4 + 24 + 4 > bits) {
        return false;
    }
    const uint64_t preamble = at;
    const auto take = [&](int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            value = value << 1 | stream.Bit(at++);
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
    found.headerOffset = static_cast<uint32_t>(preamble / 8);
    found.lengthCountBits = lengthCount;
    found.runsPastEnd = lengthCount > bits;
    return true;
}

bool BusWidthDetectionAt(const Stream& stream, uint64_t offset) {
    if (offset + sizeof kBusWidthDetection > stream.size) {
        return false;
    }
    for (size_t i = 0; i < sizeof kBusWidthDetection; ++i) {
        if (stream.Byte(offset + i) != kBusWidthDetection[i]) {
            return false;
        }
    }
    return true;
}

// Follows the packets after the sync word up to the first word that is no packet header.
void FollowPackets(const Stream& stream, BitstreamInspection& found) {
    const uint32_t size = stream.size;
    uint64_t at = uint64_t{found.syncOffset} + 4;
    while (at + 4 <= size) {
        const uint32_t header = stream.Word(at);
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
                const uint32_t value = stream.Word(at + 4);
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

bool FindSyncWord(const Stream& stream, BitstreamInspection& found) {
    // The sync word's first byte is no dummy byte: a run of them is passed over whole.
    for (uint64_t at = PastErasedBytes(stream.data, stream.size, 0); at + 4 <= stream.size;
         at = PastErasedBytes(stream.data, stream.size, at)) {
        if (stream.Word(at) == kSyncWord) {
            found.kind = BitstreamKind::SyncWord;
            found.syncOffset = static_cast<uint32_t>(at);
            found.headerOffset = found.syncOffset;
            FollowPackets(stream, found);
            return true;
        }
        if (!BusWidthDetectionAt(stream, at)) {
            return false;   // anything but dummy bytes before a sync word is no such bitstream
        }
        at += sizeof kBusWidthDetection;
    }
    return false;
}

bool FindBitstream(const Stream& stream, BitstreamInspection& found) {
    found.order = stream.order;
    return FindSyncWord(stream, found) || FindLengthCount(stream, found);
}

std::string Hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

const char kCutOrCascaded[] = "the bitstream is cut short, or goes on in the next PROM of a cascade";

void AddSyncWordLines(const BitstreamInspection& found, std::vector<std::string>& lines) {
    lines.push_back("Bitstream: sync word " + Hex32(kSyncWord) + " at " + ByteOffsetText(found.syncOffset));
    lines.push_back("IDCODE: " + (found.idcode ? Hex32(*found.idcode) : std::string("none recognised (no one-word write of one of the maker's IDCODEs)")));
    lines.push_back("Type 2 packets: " +
                    (found.type2Words ? std::to_string(*found.type2Words) + " words" : std::string("none")));
    if (!found.packetsEnd) {
        lines.push_back(std::string("Packets run past the end of the buffer: ") + kCutOrCascaded);
    } else if (*found.packetsEnd >= found.erasedFrom) {
        lines.push_back("Bitstream length: " + std::to_string(*found.packetsEnd) + " bytes: the packets end at " +
                        ByteOffsetText(*found.packetsEnd));
    } else {
        lines.push_back("Packets followed to " + ByteOffsetText(*found.packetsEnd) +
                        ", where a word is no packet header; data go on to " + ByteOffsetText(found.erasedFrom) +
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

std::string BitOrderLine(BitOrder order) {
    return order == BitOrder::Reversed
               ? "Bit order: each byte reversed, as the PROM shifts it out"
               : "Bit order: each byte as the FPGA takes it, not reversed: a PROM programmed from it cannot "
                 "configure the FPGA";
}

}  // namespace

std::string ByteOffsetText(uint64_t offset) {
    char text[48];
    std::snprintf(text, sizeof text, "byte %llu (0x%llX)", static_cast<unsigned long long>(offset),
                  static_cast<unsigned long long>(offset));
    return text;
}

BitstreamInspection InspectBitstream(const uint8_t* data, uint32_t size) {
    BitstreamInspection found;
    found.bufferBytes = size;
    found.erasedFrom = ErasedFrom(data, size);
    if (!FindBitstream({data, size, BitOrder::Reversed}, found) && !FindBitstream({data, size, BitOrder::AsTaken}, found)) {
        found.order = BitOrder::Reversed;
    }
    return found;
}

bool HoldsOtherBitOrder(const uint8_t* data, uint32_t size) {
    const BitstreamInspection found = InspectBitstream(data, size);
    return found.kind != BitstreamKind::None && found.order == BitOrder::AsTaken;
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
    if (inspection.kind != BitstreamKind::None) {
        lines.insert(lines.begin() + 1, BitOrderLine(inspection.order));
    }
    if (inspection.erasedFrom == inspection.bufferBytes) {
        lines.push_back("Erased (0xFF) to the end: nothing, the last byte holds data");
    } else {
        lines.push_back("Erased (0xFF) from " + ByteOffsetText(inspection.erasedFrom) + " to the end");
    }
    return lines;
}
