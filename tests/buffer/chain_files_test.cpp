// A chain's files: how far a file's data reach when they do not fit, the refusals that name the
// chain or the part, and the parts' slices.
#include <gtest/gtest.h>

#include "bitstream_files.h"
#include "buffer/buffer_checksum.h"
#include "buffer/chain_refusal.h"
#include "buffer/chain_slices.h"
#include "buffer/record_test_support.h"
#include "buffer/record_transfer.h"
#include "catalog_type.h"

using namespace record_test;

namespace {

// Sixteen bytes of data that the .mcs and .exo files place below their gap.
const std::vector<uint8_t> kSixteen(16, 0x5A);

// Each format's file whose data reach byte 0x20003 past a gap, however its reader stops.
const std::pair<const char*, std::string> kFilesReaching0x20004[] = {
    {"far.mcs", IntelRecord(4, 0, {0x00, 0x01}) + "\n" + IntelRecord(0, 0x1230, kSixteen) + "\n" +
                    IntelRecord(4, 0, {0x00, 0x02}) + "\n" + IntelRecord(0, 0, {1, 2, 3, 4}) + "\n:00000001FF\n"},
    {"far.exo", SRecordLine(2, 0x11230, kSixteen) + "\n" + SRecordLine(3, 0x20000, {1, 2, 3, 4}) + "\n" +
                    SRecordLine(1, 0, {9}) + "\nS9030000FC\n"},
    {"far.bin", std::string(0x20004, '\x11')},
    {"far.bit", bitstream_test::DesignBitFile(bitstream_test::Bytes(0x20004, 0x22))},
};

// With a buffer of 0x20004 bytes every file fits and dataEnd is 0. With 0x10000 it is the end of
// the data. In far.mcs a linear address record of 0x0002 puts four bytes at 0x20000, so the data
// end at 0x20004.
TEST(ChainFiles, AFileBeyondTheBufferTellsHowFarItsDataReach) {
    ScratchDir dir;
    for (const auto& [name, contents] : kFilesReaching0x20004) {
        SCOPED_TRACE(name);
        WriteFile(dir / name, contents);
        std::vector<uint8_t> buffer(0x20004, 0xFF);
        EXPECT_EQ(LoadRecordFile(dir / name, buffer.data(), 0x20004).dataEnd, 0u);
        EXPECT_EQ(LoadRecordFile(dir / name, buffer.data(), 0x10000).dataEnd, 0x20004u);
    }
}

// 70208 bytes divided by 8192 is 8.6, so nine XC1765D take it. The bitstream's 600000 bytes would
// need 74, more than the 64 parts the message allows, so no option is named. A file that fits
// gives an empty refusal. XC1718L parts of 2268 bytes would need 441 for a million bytes, so again
// there is no option.
TEST(ChainFiles, RefusalsNameBothSizesAndTheChainOrPartThatWouldTakeIt) {
    const PromChain chain(CatalogType("XC1765D"), 2);   // 2 x 8,192 bytes
    LoadResult records;
    records.dataEnd = 70208;
    EXPECT_EQ(ChainRefusal(records, "image.mcs", chain),
              "image.mcs holds data for 70208 bytes, more than the 16384 bytes of the chain XC1765D*2: "
              "--chain XC1765D*9 takes it");
    EXPECT_EQ(SlotRefusal(records, "part2.mcs", chain, 1),
              "part2.mcs holds data for 70208 bytes, more than the 8192 bytes of part 2 of 2 (XC1765D)");

    LoadResult bitstream;
    bitstream.bitstream = BitstreamRead{};
    bitstream.bitstream->bits = 8 * 600000 - 3;
    bitstream.bitstream->tooLarge = true;
    bitstream.dataEnd = 600000;
    EXPECT_EQ(ChainRefusal(bitstream, "design.bit", chain),
              "design.bit holds a bitstream of 4799997 bits (600000 bytes), more than the 16384 bytes of the chain "
              "XC1765D*2: no chain of up to 64 parts takes it");

    LoadResult fits;
    fits.dataEnd = 0;
    EXPECT_EQ(ChainRefusal(fits, "image.mcs", chain), "");
    EXPECT_EQ(ShortestChainOption(CatalogType("XC17256D"), 75000), "--chain XC17256D*3");
    EXPECT_EQ(ShortestChainOption(CatalogType("XC1718L"), 1000000), "");
}

// Parts of 8192 and 2268 bytes make a 10460-byte buffer, so part 2's slice runs from 0x2000 (8192)
// to 0x28DB (10459). The slice checksums added in 16 bits give the whole buffer's checksum.
TEST(ChainFiles, EachPartHoldsItsSliceWithItsOwnChecksum) {
    const PromChain chain({&CatalogType("XC1765D"), &CatalogType("XC1718L")});
    std::vector<uint8_t> buffer(chain.BufferBytes(), 0xFF);
    buffer[0] = 0x01;
    buffer[8192] = 0x02;
    EXPECT_EQ(SliceLine(chain, 0, buffer.data()), "Part 1 of 2 (XC1765D): bytes 0x0-0x1FFF, checksum 0xDF02");
    EXPECT_EQ(SliceLine(chain, 1, buffer.data()), "Part 2 of 2 (XC1718L): bytes 0x2000-0x28DB, checksum 0xD227");
    // The parts' checksums add up to the chain's.
    EXPECT_EQ(uint16_t(SliceChecksum(chain, 0, buffer.data()) + SliceChecksum(chain, 1, buffer.data())),
              BufferChecksum(buffer.data(), chain.BufferBytes()));
}

}  // namespace
