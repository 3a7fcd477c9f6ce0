// The chain: --chain's text, the slots' byte ranges over one buffer, and what a chain that
// takes a larger file would be.
#include <gtest/gtest.h>

#include "catalog_type.h"
#include "engine/prom_chain.h"

namespace {

struct GoodChain {
    const char* text;
    const char* optionText;   // how the chain gives itself back
    std::vector<uint32_t> firsts;
    uint32_t bufferBytes;
};

TEST(PromChain, ParsesTypesAndCountsIntoSlotsThatFollowEachOther) {
    const GoodChain cases[] = {
        {"XC17V16,XC17V08", "XC17V16,XC17V08", {0, 0x200000}, 0x300000},
        {"XC17256D*3", "XC17256D*3", {0, 0x8000, 0x10000}, 0x18000},
        {" xc1765x*2 , XC17V16 ", "XC1765X*2,XC17V16", {0, 0x2000, 0x4000}, 0x204000},
        {"XC17V16,XC17V16,XC1718L", "XC17V16*2,XC1718L", {0, 0x200000, 0x400000}, 0x400000 + 2268},
        {"XC1718L*64", "XC1718L*64", {}, 64 * 2268},
    };
    for (const GoodChain& c : cases) {
        SCOPED_TRACE(c.text);
        PromChain chain;
        std::string error;
        ASSERT_TRUE(ParseChain(c.text, DeviceCatalog::Standard(), chain, error)) << error;
        EXPECT_EQ(chain.OptionText(), c.optionText);
        EXPECT_EQ(chain.BufferBytes(), c.bufferBytes);
        for (size_t i = 0; i < c.firsts.size(); ++i) {
            EXPECT_EQ(chain.Slot(i).first, c.firsts[i]);
        }
        for (size_t i = 0; i < chain.PartCount(); ++i) {
            const ChainSlot& slot = chain.Slot(i);
            EXPECT_EQ(slot.bytes, slot.type->sizeBits / 8);
            EXPECT_EQ(slot.End(), i + 1 < chain.PartCount() ? chain.Slot(i + 1).first : chain.BufferBytes());
            EXPECT_EQ(chain.SlotHolding(slot.first), i);
            EXPECT_EQ(chain.SlotHolding(slot.End() - 1), i);
        }
    }
}

TEST(PromChain, RefusesWhatNamesNoChainWithTheReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"XC17V61", "unknown PROM type 'XC17V61' in --chain; the nearest catalogue names are XC17V01, XC17V16 or "
                    "XC17V08 ('promtool devices' lists the types)"},
        {" ", "--chain needs at least one PROM type, such as --chain XC17V16,XC17V08 or --chain XC17256D*3"},
        {"XC17V16,,XC17V08", "--chain XC17V16,,XC17V08 has an empty type name"},
        {"XC17256D*0", "--chain: 'XC17256D*0' gives no part: a count goes from 1"},
        {"XC17256D*", "--chain: 'XC17256D*' needs a count of parts after the *"},
        {"XC17256D*-2", "--chain: 'XC17256D*-2' needs a count of parts after the *"},
        {"XC17256D*65", "--chain gives more than 64 parts: no board cascades that many, and the limit is ours"},
        {"XC1765D*40,XC17V16*30", "--chain gives more than 64 parts: no board cascades that many, and the limit is ours"},
        {"XC1765D*99999999999999999999999", "--chain gives more than 64 parts: no board cascades that many, and the "
                                            "limit is ours"},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        PromChain chain;
        std::string error;
        EXPECT_FALSE(ParseChain(text, DeviceCatalog::Standard(), chain, error));
        EXPECT_EQ(error, reason);
        EXPECT_TRUE(chain.Empty());
    }
}

TEST(PromChain, NamesItsPartsAndTheChainThatHoldsMore) {
    const PromChain chain(CatalogType("XC17256D"), 3);
    EXPECT_EQ(chain.PartLabel(1), "part 2 of 3 (XC17256D)");
    EXPECT_EQ(chain.WrongTypeText(CatalogType("XC17V08"), 1), "the PROM is of type XC17V08, not the XC17256D of part 2 of 3");

    EXPECT_EQ(PartsNeeded(CatalogType("XC17256D"), 32768), 1u);
    EXPECT_EQ(PartsNeeded(CatalogType("XC17256D"), 32769), 2u);
    EXPECT_EQ(ChainHolding(chain, 3 * 32768).OptionText(), "XC17256D*3");
    EXPECT_EQ(ChainHolding(chain, 3 * 32768 + 1).OptionText(), "XC17256D*4");
    const PromChain mixed({&CatalogType("XC17V16"), &CatalogType("XC17V08")});
    EXPECT_EQ(ChainHolding(mixed, 0x500000).OptionText(), "XC17V16,XC17V08*3");
    EXPECT_TRUE(ChainHolding(chain, uint64_t{65} * 32768).Empty());
}

}  // namespace
