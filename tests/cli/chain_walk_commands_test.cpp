// The part commands on a chain through promtool, against the simulated socket that takes each
// slot's chip file in turn, in both port modes.
#include "promtool_harness.h"

namespace {

// Two XC1765D parts of 8,192 bytes each, so the fixture's 16,384-byte image fills both slices
// exactly.
const std::string kChain = "XC1765D*2";   // 8 KiB a part

// Returns false when text is shorter than end. An empty end always matches.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Parametrised on a bool: true adds --direct to every command, and false runs in the driver mode.
// The suite is instantiated below under the names Direct and Driver.
class ChainWalkCommandTest : public PromtoolTest, public testing::WithParamInterface<bool> {
protected:
    // The command in the test's port mode, on the simulated parts `sim`.
    PromtoolRun Run(std::vector<std::string> args, const std::string& sim) {
        // --sim and, in direct mode, --direct go after the command's own arguments, so each test
        // passes only the command itself.
        args.insert(args.end(), {"--sim", sim});
        if (GetParam()) {
            args.push_back("--direct");
        }
        return Promtool(args);
    }
    // Two slots, each with its own chip file, a.prom then b.prom, which the simulated socket takes
    // in turn.
    std::string Chips(const std::string& first, const std::string& second) {
        return first + ":" + PathOf("a.prom") + "," + second + ":" + PathOf("b.prom");
    }
    // Seed 5 gives the same 16,384 bytes to every test, which is the two slices of kChain.
    std::vector<uint8_t> image = RandomImage(16384, 5);
};

TEST_P(ChainWalkCommandTest, ProgramReadVerifyAndOnePart) {
    const std::string file = WriteFile("image.bin", image);
    const std::string chips = Chips("XC1765D", "XC1765D");
    const PromtoolRun programmed = Run({"program", file, "--chain", kChain, "--reset", "low"}, chips);
    ASSERT_EQ(programmed.status, 0) << programmed.err;
    const std::vector<std::string> lines = Lines(programmed.out);
    // One line per part plus the chain's summary line.
    ASSERT_EQ(lines.size(), 3u) << programmed.out;
    EXPECT_EQ(lines[0].rfind("Part 1 of 2 (XC1765D): bytes 0x0-0x1FFF, checksum 0x", 0), 0u) << lines[0];
    // Part 2's line ends with its slice's checksum and the success message.
    EXPECT_TRUE(EndsWith(lines[1], ", checksum 0x01BF: PROM programmed and verified successfully")) << lines[1];
    EXPECT_EQ(lines[2], "Chain XC1765D*2: programmed and verified");

    const PromtoolRun read = Run({"read", PathOf("back.bin"), "--chain", kChain}, chips);
    ASSERT_EQ(read.status, 0) << read.err;
    // Reading the whole chain joins both slices back into the image, byte for byte.
    EXPECT_EQ(ReadBytes(PathOf("back.bin")), image);
    EXPECT_EQ(Lines(read.out).back(), "Chain XC1765D*2: read");
    EXPECT_EQ(Run({"verify", file, "--chain", kChain}, chips).status, 0);

    // Part 2 alone: the socket holds it, nothing is asked, its slice is its own file.
    const PromtoolRun second = Run({"read", PathOf("second.bin"), "--chain", kChain, "--part", "2"}, chips);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(Lines(second.out).size(), 1u);
    EXPECT_EQ(ReadBytes(PathOf("second.bin")), std::vector<uint8_t>(image.begin() + 8192, image.end()));
    const PromtoolRun again = Run({"program", file, "--chain", kChain, "--part", "2", "--reset", "low"}, chips);
    EXPECT_EQ(again.status, 0) << again.err;
    // Programming part 2 again finds its slice already present and reports that.
    EXPECT_TRUE(EndsWith(again.out, ": part 2 of 2 already holds its slice\n")) << again.out;
}

// One chip file for both slots: the part programmed as part 1 comes back as part 2.
TEST_P(ChainWalkCommandTest, APartOfAnotherSlotOrTypeIsNamedAndTheRunEndsThere) {
    const std::string file = WriteFile("image.bin", image);
    // Only a.prom is given, so the socket offers the same chip for both slots. Part 1 programs it,
    // then the chip comes back as part 2 holding part 1's slice, and the run stops with status 1.
    const PromtoolRun putBack = Run({"program", file, "--chain", kChain}, "XC1765D:" + PathOf("a.prom"));
    EXPECT_EQ(putBack.status, 1);
    // Only part 1's success reaches stdout. Part 2's refusal and the chain's summary go to stderr.
    EXPECT_EQ(Lines(putBack.out).size(), 1u);
    const std::vector<std::string> errors = Lines(putBack.err);
    ASSERT_EQ(errors.size(), 2u) << putBack.err;
    EXPECT_NE(errors[0].find("(XC1765D): bytes 0x2000-0x3FFF, checksum 0x"), std::string::npos);
    EXPECT_NE(errors[0].find(": the PROM holds the slice of part 1 of 2, not that of part 2 of 2 (was part 1 of 2 "
                             "put back in?)"),
              std::string::npos);
    EXPECT_EQ(errors[1], "error: Chain XC1765D*2: NOT programmed and verified; programmed and verified: part 1 of 2");

    // a.prom is removed so this run starts blank. The second slot is an XC17128D where the chain
    // names an XC1765D.
    std::filesystem::remove(PathOf("a.prom"));
    const PromtoolRun wrongType = Run({"blank", "--chain", kChain}, Chips("XC1765D", "XC17128D"));
    EXPECT_EQ(wrongType.status, 1);
    EXPECT_EQ(Lines(wrongType.err)[0],
              "error: Part 2 of 2 (XC1765D): the PROM is of type XC17128D, not the XC1765D of part 2 of 2");
}

TEST_P(ChainWalkCommandTest, ProduceCountsWholeChainsWithARowPerPart) {
    const std::string file = WriteFile("image.bin", image);
    const PromtoolRun run =
        Run({"produce", file, "--chain", kChain, "--count", "2", "--log", PathOf("log.csv")}, Chips("XC1765D", "XC1765D"));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    // Four part lines plus the pass/fail tally.
    ASSERT_EQ(lines.size(), 5u) << run.out;
    EXPECT_EQ(lines[3], "Chain 2, part 2 of 2 (XC1765D): PROM programmed and verified successfully");
    EXPECT_EQ(lines[4], "2 chains passed, 0 failed");
    EXPECT_EQ(Lines(ReadFile(PathOf("log.csv"))).size(), 5u);   // the header and a row per part
}

// --busy and --output with a place per part: each part gets its own, a part without the bits none.
TEST_P(ChainWalkCommandTest, EachPartGetsItsOwnBusyAndOutputChoice) {
    // Three slices of 8,192 bytes, one per part.
    const std::string file = WriteFile("image.bin", RandomImage(3 * 8192, 7));
    const std::string sim = "XC1765X:" + PathOf("a.prom") + ",XC1765D:" + PathOf("b.prom") + ",XC1765X:" + PathOf("c.prom");
    // With --busy "pulldown,,floating", part 1 gets pulldown, part 2 is left as it is, and part 3
    // gets floating. --output sets only part 3 to parallel.
    const PromtoolRun run = Run({"produce", file, "--chain", "XC1765X,XC1765D,XC1765X", "--busy", "pulldown,,floating",
                                 "--output", ",,parallel", "--count", "1", "--log", PathOf("log.csv")},
                                sim);
    ASSERT_EQ(run.status, 0) << run.err;
    // Takes the chip file's header from "express=" onward, long enough to cover both the express
    // and busy flags.
    const auto bits = [&](const char* chip) {
        const std::string header = ReadFile(PathOf(chip));
        return header.substr(header.find("express="), std::string("express=0\nbusy=0").size());
    };
    // Part 1's pulldown sets busy to 1 and leaves express at 0. Part 3's parallel sets express to
    // 1, and floating leaves busy at 0.
    EXPECT_EQ(bits("a.prom"), "express=0\nbusy=1");
    EXPECT_EQ(bits("c.prom"), "express=1\nbusy=0");
    const std::vector<std::string> rows = Lines(ReadFile(PathOf("log.csv")));
    ASSERT_EQ(rows.size(), 4u);
    // Each log row shows the chain-wide reset=high and only that part's own choices.
    EXPECT_NE(rows[1].find(",reset=high busy=pulldown,"), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find(",reset=high,"), std::string::npos) << rows[2];
    EXPECT_NE(rows[3].find(",reset=high busy=floating output=parallel,"), std::string::npos) << rows[3];
}

INSTANTIATE_TEST_SUITE_P(BothModes, ChainWalkCommandTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Direct" : "Driver"; });

TEST_F(PromtoolTest, ChainPartsAndResetRefusals) {
    const std::string file = WriteFile("image.bin", RandomImage(16384, 6));
    // Returns only the run's stderr, which is where these refusals are reported.
    const auto error = [&](std::vector<std::string> args) { return Promtool(args).err; };
    EXPECT_EQ(error({"blank", "--part", "1", "--sim", "XC1765D"}),
              "error: --part K needs --chain TYPES: the parts of the cascade, in order\nTry 'promtool --help'.\n");
    // A per-part --reset is refused because the parts share one reset line.
    EXPECT_EQ(error({"program", file, "--chain", kChain, "--reset", "low,high", "--sim", "XC1765D"}),
              "error: --reset is one for the whole chain: its parts share the FPGA's reset line (give --reset high "
              "or --reset low)\nTry 'promtool --help'.\n");
    // A choice per part: one place per part, a choice only for a part whose type has the bit.
    const std::pair<std::vector<std::string>, std::string> perPart[] = {
        {{"--chain", "XC1765X,XC1765D", "--busy", "pulldown,pulldown"},
         "--busy: part 2 of 2 (XC1765D) has no busy-pin bit: leave its place in the list empty"},
        {{"--chain", "XC1765X,XC1765D", "--output", "parallel,serial"},
         "--output: part 2 of 2 (XC1765D) has no express-output bit: leave its place in the list empty"},
        {{"--chain", "XC1765X*3", "--busy", "pulldown,"},
         "--busy gives 2 places for the 3 parts of the chain XC1765X*3: one per part, in chain order, or one choice "
         "for every part"},
        {{"--device", "XC1765X", "--busy", "pulldown,"}, "--busy gives a choice per part: the parts are --chain TYPES"},
        {{"--chain", "XC1765X*2", "--busy", "pulldown,up"},
         "--busy takes floating or pulldown for each part, separated by commas, an empty place for a part left as it "
         "is"},
    };
    for (const auto& [args, reason] : perPart) {
        // Each case's options are appended to the same produce command. Every case must fail with
        // usage status 2 before any part is touched.
        std::vector<std::string> line = {"produce", file, "--sim", "XC1765D", "--count", "1"};
        line.insert(line.end(), args.begin(), args.end());
        const PromtoolRun run = Promtool(line);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(Lines(run.err).front(), "error: " + reason);
    }
}

}  // namespace
