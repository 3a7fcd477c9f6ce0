// What a chain's buffer holds across its parts: where the bitstream ends, what lies past it, and
// parts put in the wrong order.
#include <gtest/gtest.h>

#include <algorithm>

#include "bitstream_files.h"
#include "buffer/chain_inspection.h"
#include "catalog_type.h"
#include "random_image.h"

using namespace bitstream_test;

namespace {

// Three XC1765D of 8,192 bytes each.
const PromChain& Chain() {
    static const PromChain chain(CatalogType("XC1765D"), 3);
    return chain;
}

// The lines after the bitstream's own.
std::vector<std::string> ChainLines(const Bytes& buffer) {
    return ChainInspectionLines(Chain(), InspectChain(Chain(), buffer.data()));
}

TEST(ChainInspection, TellsWhereTheBitstreamEndsAndWhatLiesPastIt) {
    // 96 + 4 x 3000 bytes: ends at byte 12,096, in part 2.
    Bytes buffer = BufferHolding(SyncWordBitstream(3000), 3 * 8192);
    EXPECT_EQ(ChainLines(buffer),
              (std::vector<std::string>{
                  "The bitstream ends in part 2 of 3 (XC1765D) at byte 3904 (0xF40) of its slice",
                  "Past its end only erased bytes (0xFF): the parts after part 2 hold none of it"}));

    buffer[2 * 8192 + 5] = 0x00;   // a part 3 that held something before
    EXPECT_EQ(ChainLines(buffer),
              (std::vector<std::string>{"The packets end in part 2 of 3 (XC1765D) at byte 3904 (0xF40) of its slice",
                                        "Past its end, data in part 3 of 3 (XC1765D) at byte 5 (0x5) of its slice"}));

    // The older families' length count, to the last bit of the chain.
    EXPECT_EQ(ChainLines(BufferHolding(LengthCountBitstream(3 * 8192 * 8), 3 * 8192)),
              (std::vector<std::string>{"The bitstream ends in part 3 of 3 (XC1765D) at byte 8192 (0x2000) of its slice",
                                        "Past its end only erased bytes (0xFF)"}));

    EXPECT_EQ(ChainLines(BufferHolding(SyncWordBitstream(7000), 3 * 8192)),
              (std::vector<std::string>{"The bitstream runs past the end of the last part, part 3 of 3 (XC1765D): cut "
                                        "short, or the chain lacks a part"}));
}

TEST(ChainInspection, ABitstreamThatStartsInALaterPartTellsThePartsAreOutOfOrder) {
    const Bytes inOrder = BufferHolding(SyncWordBitstream(5000), 3 * 8192);
    const std::string outOfOrder = "Part 1 holds no bitstream start, but part 2 of 3 (XC1765D) does: the parts are "
                                   "probably out of order";
    // Parts 1 and 2 swapped: part 1 holds frame data.
    Bytes swapped = inOrder;
    std::swap_ranges(swapped.begin(), swapped.begin() + 8192, swapped.begin() + 8192);
    const ChainInspection found = InspectChain(Chain(), swapped.data());
    EXPECT_EQ(found.bitstream.kind, BitstreamKind::None);
    EXPECT_EQ(found.startPart, 1u);
    EXPECT_EQ(ChainInspectionLines(Chain(), found), std::vector<std::string>{outOfOrder});

    // An erased part 1 before the start reads as dummy bytes: the bitstream is found, in part 2.
    Bytes erasedFirst(8192, 0xFF);
    erasedFirst.insert(erasedFirst.end(), inOrder.begin(), inOrder.begin() + 2 * 8192);
    EXPECT_EQ(ChainLines(erasedFirst).front(), outOfOrder);

    // No part starts one.
    const Bytes random = RandomImage(3 * 8192, 5);
    EXPECT_EQ(InspectChain(Chain(), random.data()).startPart, std::nullopt);
    EXPECT_TRUE(ChainLines(random).empty());
    EXPECT_EQ(InspectChain(Chain(), inOrder.data()).startPart, 0u);
}

}  // namespace
