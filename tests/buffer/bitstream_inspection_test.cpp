// What the inspection finds in a buffer: hand-made bitstreams of both kinds, made from the
// layouts the configuration guides give, and what is neither.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "bitstream_files.h"
#include "buffer/bitstream_inspection.h"
#include "random_image.h"

using namespace bitstream_test;

namespace {

// 2268 bytes is the 18144 bits the length-count lines compare against.
constexpr size_t kSize = 2268;   // the XC1718L's buffer

// The fields a case expects after inspection. The defaults are: no run past the end, no length
// count, sync at byte 0, and no IDCODE, type-2 count or packet end. They let the cases that are no
// sync-word bitstream give only their kind, erasedFrom and line.
struct BitstreamCase {
    const char* what;
    Bytes buffer;
    BitstreamKind kind;
    uint32_t erasedFrom;
    std::string line;   // one of the lines shown
    bool runsPastEnd = false;
    uint32_t lengthCountBits = 0;
    uint32_t syncOffset = 0;
    std::optional<uint32_t> idcode = {};
    std::optional<uint64_t> type2Words = {};
    std::optional<uint64_t> packetsEnd = {};
};

// Ends both the sync-word line and the length-count line when the data run past the buffer.
const char kCutOrCascaded[] = "the bitstream is cut short, or goes on in the next PROM of a cascade";

// With 96 bytes before a type-2 packet of n words, SyncWordBitstream(16) ends at 96 + 4 × 16 =
// 160. SyncWordBitstream(600) would need 2496 bytes, more than the 2268 here, so it runs past the
// end and erasedFrom is the buffer size. A one-word write to register 14 counts as an IDCODE only
// for a value the inspection recognises; 0 there is none. A 1000-bit length count ends at byte
// 1000 / 8 = 125, while 20000 bits exceed the 18144 the buffer holds. The three near misses are
// all told as no bitstream, with only their erased tail.
const BitstreamCase kBitstreamCases[] = {
    {"a whole bitstream with a sync word, erased after it", BufferHolding(SyncWordBitstream(16), kSize),
     BitstreamKind::SyncWord, 160, "Bitstream length: 160 bytes: the packets end at byte 160 (0xA0)", false, 0,
     48, kIdcode, 16, 160},
    {"the IDCODE register of the earlier families",
     BufferHolding(Words({0xFFFFFFFF, kSync, Type1Write(14, 1), 0x01008093, kNoop}), kSize), BitstreamKind::SyncWord,
     20, "IDCODE: 0x01008093", false, 0, 4, 0x01008093, std::nullopt, 20},
    {"register 14 written without the maker's code is no IDCODE (COR1 of the later families)",
     BufferHolding(Words({0xFFFFFFFF, kSync, Type1Write(14, 1), 0, kNoop}), kSize), BitstreamKind::SyncWord, 20,
     "IDCODE: none recognised (no one-word write of one of the maker's IDCODEs)", false, 0, 4, std::nullopt, std::nullopt, 20},
    {"frame data past the end of the buffer", BufferHolding(SyncWordBitstream(600), kSize), BitstreamKind::SyncWord,
     kSize, std::string("Packets run past the end of the buffer: ") + kCutOrCascaded, true, 0, 48, kIdcode, 600},
    {"packets of another layout (16-bit words) are not followed",
     BufferHolding(Words({0xFFFFFFFF, kSync, 0x30A10007, 0x30A10007}), kSize), BitstreamKind::SyncWord, 16,
     "Packets followed to byte 8 (0x8), where a word is no packet header; data go on to byte 16 (0x10): the "
     "bitstream's length is not known",
     false, 0, 4, std::nullopt, std::nullopt, 8},
    {"a bitstream that fills the buffer", BufferHolding(Words({kSync, kNoop, kNoop}), 12), BitstreamKind::SyncWord, 12,
     "Erased (0xFF) to the end: nothing, the last byte holds data", false, 0, 0, std::nullopt, std::nullopt, 12},
    {"a byte before the sync word that is no dummy", BufferHolding(Words({0xFFFFFF00, kSync, kNoop}), kSize),
     BitstreamKind::None, 12, "No bitstream: neither a sync word after dummy bytes nor a preamble and length count at "
                              "the start"},
    {"a length count within the buffer", BufferHolding(LengthCountBitstream(1000), kSize), BitstreamKind::LengthCount,
     125, "Length count: 1000 bits; the buffer holds 18144 bits", false, 1000},
    {"a length count beyond the buffer", BufferHolding(LengthCountBitstream(20000), kSize),
     BitstreamKind::LengthCount, kSize,
     std::string("Length count: 20000 bits, more than the buffer's 18144 bits: ") + kCutOrCascaded, true, 20000},
    {"seven 1s are too few",
     BufferHolding(FromBits("1111111" "0010" + LengthCountBits(1000) + "1111") + Bytes{0x00}, 16),
     BitstreamKind::None, 6, "Erased (0xFF) from byte 6 (0x6) to the end"},
    {"another preamble", BufferHolding(FromBits("11111111" "0011" + LengthCountBits(1000) + "1111") + Bytes{0x00}, 16),
     BitstreamKind::None, 6, "Erased (0xFF) from byte 6 (0x6) to the end"},
    {"a length count within its own header",
     BufferHolding(FromBits("11111111" "0010" + LengthCountBits(30) + "1111") + Bytes{0x00}, 16),
     BitstreamKind::None, 6, "Erased (0xFF) from byte 6 (0x6) to the end"},
    {"random data", RandomImage(kSize, 7), BitstreamKind::None, kSize,
     "Erased (0xFF) to the end: nothing, the last byte holds data"},
    {"an erased part", Bytes(kSize, 0xFF), BitstreamKind::None, 0, "Erased (0xFF) from byte 0 (0x0) to the end"},
};

// For each case every field is checked, and the expected line must be among those shown. The first
// line begins "No bitstream" exactly when no kind is found. The order is reported as reversed even
// when nothing is found.
TEST(BitstreamInspection, RecognisesBothKindsByTheirLayoutAndNothingElse) {
    for (const BitstreamCase& bitstream : kBitstreamCases) {
        SCOPED_TRACE(bitstream.what);
        const BitstreamInspection found =
            InspectBitstream(bitstream.buffer.data(), static_cast<uint32_t>(bitstream.buffer.size()));
        EXPECT_EQ(found.kind, bitstream.kind);
        EXPECT_EQ(found.bufferBytes, bitstream.buffer.size());
        EXPECT_EQ(found.erasedFrom, bitstream.erasedFrom);
        EXPECT_EQ(found.runsPastEnd, bitstream.runsPastEnd);
        EXPECT_EQ(found.lengthCountBits, bitstream.lengthCountBits);
        EXPECT_EQ(found.syncOffset, bitstream.syncOffset);
        EXPECT_EQ(found.idcode, bitstream.idcode);
        EXPECT_EQ(found.type2Words, bitstream.type2Words);
        EXPECT_EQ(found.packetsEnd, bitstream.packetsEnd);
        const std::vector<std::string> lines = InspectionLines(found);
        EXPECT_NE(std::find(lines.begin(), lines.end(), bitstream.line), lines.end()) << testing::PrintToString(lines);
        EXPECT_EQ(lines.front().rfind("No bitstream", 0) == 0, bitstream.kind == BitstreamKind::None);
        EXPECT_EQ(found.order, BitOrder::Reversed);
    }
}

// The same buffers with each byte as the FPGA takes it, as some tools write their files: found
// alike, and told to be in the other bit order.
TEST(BitstreamInspection, FindsEachKindInTheOtherBitOrderAndSaysSo) {
    // Reversed flips the bits of each byte, giving the buffer as the FPGA takes it. Kind, length
    // count, packet end and IDCODE must come out the same. HoldsOtherBitOrder must be true only
    // for a flipped buffer holding a bitstream, and never for the original. The bit-order warning
    // is the second line exactly for bitstreams.
    for (const BitstreamCase& bitstream : kBitstreamCases) {
        SCOPED_TRACE(bitstream.what);
        const Bytes asTaken = Reversed(bitstream.buffer);
        const auto size = static_cast<uint32_t>(asTaken.size());
        const BitstreamInspection found = InspectBitstream(asTaken.data(), size);
        EXPECT_EQ(found.kind, bitstream.kind);
        EXPECT_EQ(found.lengthCountBits, bitstream.lengthCountBits);
        EXPECT_EQ(found.packetsEnd, bitstream.packetsEnd);
        EXPECT_EQ(found.idcode, bitstream.idcode);
        const bool isBitstream = bitstream.kind != BitstreamKind::None;
        EXPECT_EQ(HoldsOtherBitOrder(asTaken.data(), size), isBitstream);
        EXPECT_FALSE(HoldsOtherBitOrder(bitstream.buffer.data(), size));
        const std::vector<std::string> lines = InspectionLines(found);
        const std::string orderLine = "Bit order: each byte as the FPGA takes it, not reversed: a PROM programmed "
                                      "from it cannot configure the FPGA";
        EXPECT_EQ(lines.size() > 1 && lines[1] == orderLine, isBitstream) << testing::PrintToString(lines);
    }
}

}  // namespace
