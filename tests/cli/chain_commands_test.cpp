// A chain through promtool: one file for the whole chain, cut into the parts' files and joined
// back (the other tools' files among them), what is refused before anything is written, the
// chain's inspection, and a file in the other bit order.
#include <cstdlib>

#include "bitstream_files.h"
#include "json_reader.h"
#include "promtool_harness.h"

using namespace bitstream_test;

namespace {

constexpr uint32_t kSlice = 32768;   // an XC17256D's
const std::string kChain = "XC17256D*3";

class ChainCommandTest : public PromtoolTest {
protected:
    // srec_cat, run in the test's folder; fails the test when it does.
    void SrecCat(const std::string& arguments) {
        const std::string line = "cd '" + folder.string() + "' && srec_cat " + arguments + " >srec.log 2>&1";
        ASSERT_EQ(std::system(line.c_str()), 0) << arguments << "\n" << ReadFile(PathOf("srec.log"));
    }
    // The bytes [first, first + size) of `image`, erased (0xFF) past its end.
    static Bytes Slice(const Bytes& image, size_t first, size_t size) {
        Bytes slice(size, 0xFF);
        for (size_t i = first; i < image.size() && i < first + size; ++i) {
            slice[i - first] = image[i];
        }
        return slice;
    }
};

struct ToolFormat {
    const char* extension;
    const char* srecCat;   // srec_cat's name of the format
};
const ToolFormat kFormats[] = {{"mcs", "-intel"}, {"exo", "-motorola"}, {"bin", "-binary"}};

// A chain's file as srec_cat writes it (extended linear addresses past 64 KiB), cut by split
// into files that srec_cat reads as the slices from address 0, and joined back in each format.
TEST_F(ChainCommandTest, SplitAndJoinRoundTripWithAnotherToolsFiles) {
    const Bytes image = RandomImage(2 * kSlice + 1000, 9);   // the third part mostly erased
    WriteFile("image.bin", image);
    SrecCat("image.bin -binary -o whole.mcs -intel");
    for (const ToolFormat& format : kFormats) {
        SCOPED_TRACE(format.extension);
        const std::string ext = format.extension;
        const PromtoolRun split = Promtool({"split", PathOf("whole.mcs"), "--chain", kChain, PathOf("part." + ext)});
        ASSERT_EQ(split.status, 0) << split.err;
        ASSERT_EQ(Lines(split.out).size(), 4u);
        EXPECT_EQ(Lines(split.out)[1].substr(0, 40), "Part 2 of 3 (XC17256D): bytes 0x8000-0xF");
        std::vector<std::string> joinArgs = {"join"};
        for (int part = 1; part <= 3; ++part) {
            const std::string name = "part-" + std::to_string(part) + "." + ext;
            SrecCat(name + " " + format.srecCat + " -fill 0xFF 0 " + std::to_string(kSlice) + " -o slice.bin -binary");
            EXPECT_EQ(ReadBytes(PathOf("slice.bin")), Slice(image, (part - 1) * kSlice, kSlice)) << name;
            joinArgs.push_back(PathOf(name));
        }
        joinArgs.insert(joinArgs.end(), {PathOf("joined." + ext), "--chain", kChain});
        const PromtoolRun join = Promtool(joinArgs);
        ASSERT_EQ(join.status, 0) << join.err;
        EXPECT_EQ(Lines(join.out).front(), Lines(split.out).back());   // the chain's checksum
        SrecCat("joined." + ext + " " + format.srecCat + " -o joined.bin -binary");
        EXPECT_EQ(ReadBytes(PathOf("joined.bin")), Slice(image, 0, 3 * kSlice));
    }

    // The other tool's part files, each from address 0, join as well.
    for (int part = 1; part <= 3; ++part) {
        SrecCat("image.bin -binary -crop " + std::to_string((part - 1) * kSlice) + " " + std::to_string(part * kSlice) +
                " -offset -" + std::to_string((part - 1) * kSlice) + " -o tool-" + std::to_string(part) + ".exo -motorola");
    }
    const PromtoolRun join = Promtool({"join", PathOf("tool-1.exo"), PathOf("tool-2.exo"), PathOf("tool-3.exo"),
                                       PathOf("tool.bin"), "--chain", kChain});
    ASSERT_EQ(join.status, 0) << join.err;
    EXPECT_EQ(ReadBytes(PathOf("tool.bin")), Slice(image, 0, 3 * kSlice));
}

TEST_F(ChainCommandTest, WhatDoesNotFitOrWouldBeOverwrittenIsRefusedBeforeAnythingIsWritten) {
    const std::string image = WriteFile("image.bin", RandomImage(3 * kSlice, 2));
    ASSERT_EQ(Promtool({"split", image, "--chain", kChain, PathOf("part.mcs")}).status, 0);
    const std::string first = ReadFile(PathOf("part-1.mcs"));

    // The numbered files of an earlier split are kept unless --force.
    const std::string other = WriteFile("other.bin", RandomImage(3 * kSlice, 3));
    PromtoolRun run = Promtool({"split", other, "--chain", kChain, PathOf("part.mcs")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "error: " + PathOf("part-1.mcs") + " exists: --force replaces the part files, or give OUT "
                       "another name\n");
    EXPECT_EQ(ReadFile(PathOf("part-1.mcs")), first);
    EXPECT_EQ(Promtool({"split", other, "--chain", kChain, PathOf("part.mcs"), "--force"}).status, 0);
    EXPECT_NE(ReadFile(PathOf("part-1.mcs")), first);

    // A part's file larger than its slot, and a file larger than the chain.
    run = Promtool({"join", PathOf("part-1.mcs"), image, PathOf("part-3.mcs"), PathOf("joined.mcs"), "--chain", kChain});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "error: " + image + " holds data for 98304 bytes, more than the 32768 bytes of part 2 of 3 "
                       "(XC17256D)\n");
    run = Promtool({"convert", image, PathOf("joined.mcs"), "--chain", "XC17256D*2"});
    EXPECT_EQ(run.err, "error: " + image + " holds data for 98304 bytes, more than the 65536 bytes of the chain "
                       "XC17256D*2: --chain XC17256D*3 takes it\n");
    const std::string bit = WriteFile("design.bit", DesignBitFile(SyncWordBitstream(20000)));   // 80,096 bytes
    run = Promtool({"inspect", bit, "--chain", "XC17256D,XC17128D"});
    EXPECT_EQ(run.err, "error: " + bit + " holds a bitstream of 640768 bits (80096 bytes), more than the 49152 bytes "
                       "of the chain XC17256D,XC17128D: --chain XC17256D,XC17128D*3 takes it\n");
    EXPECT_FALSE(std::filesystem::exists(PathOf("joined.mcs")));

    // What the command line gets wrong, before any file is read.
    const std::pair<std::vector<std::string>, std::string> usage[] = {
        {{"checksum", image, "--chain", kChain, "--device", "XC17256D"}, "give either --chain or --device, not both"},
        {{"split", image, PathOf("x.mcs")}, "split needs --chain TYPES: the parts of the cascade, in order"},
        {{"join", image, PathOf("x.mcs"), "--chain", kChain},
         "join takes one file per part, then OUT: the chain has 3 parts, and 1 part file was given"},
        {{"split", image, "-", "--chain", kChain, "--format", "mcs"}, "split has a file for each part: name them, not '-'"},
        {{"--sim", "XC17256D", "program", image, "--chain", kChain, "--part", "4"},
         "--part 4 lies outside the chain XC17256D*3 of 3 parts"},
    };
    for (const auto& [args, reason] : usage) {
        run = Promtool(args);
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_EQ(Lines(run.err).front(), "error: " + reason);
    }
    // split onto its own input: image.bin itself is no part's file, image-1.bin is.
    run = Promtool({"split", image, PathOf("image.bin"), "--chain", kChain});
    EXPECT_EQ(run.status, 0) << run.err;
    run = Promtool({"split", PathOf("image-1.bin"), PathOf("image.bin"), "--chain", kChain, "--force"});
    EXPECT_EQ(Lines(run.err).front(), "error: " + PathOf("image-1.bin") + " is the input file: give the output another file");
}

TEST_F(ChainCommandTest, InspectDumpAndChecksumTellTheParts) {
    const std::string bit = WriteFile("design.bit", DesignBitFile(SyncWordBitstream(10000)));   // 40,096 bytes
    const PromtoolRun run = Promtool({"inspect", bit, "--chain", kChain});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"The bitstream ends in part 2 of 3 (XC17256D) at byte 7328 (0x1CA0) of its slice",
                                        "Past its end only erased bytes (0xFF): the parts after part 2 hold none of it"}));

    const PromtoolRun json = Promtool({"--json", "inspect", bit, "--chain", kChain});
    const std::optional<JsonValue> object = JsonReader::Read(json.out);
    ASSERT_TRUE(object) << json.out;
    EXPECT_EQ(object->Find("chain")->Find("end")->text, "40096");
    EXPECT_EQ(object->Find("chain")->Find("start_part")->text, "1");
    EXPECT_EQ(object->Find("bitstream")->Find("bit_order")->text, "reversed");

    // A chain of one part is the part: nothing is said of parts.
    EXPECT_EQ(Promtool({"inspect", bit, "--chain", "XC17V01"}).out, Promtool({"inspect", bit, "--device", "XC17V01"}).out);

    // A slice that ends within a line of the dump: the part's start is marked before that line.
    const std::string small = WriteFile("small.bit", DesignBitFile(SyncWordBitstream(16)));
    const std::vector<std::string> dump = Lines(Promtool({"dump", small, "--chain", "XC1718L*2", "--from", "2260"}).out);
    ASSERT_GE(dump.size(), 6u);
    EXPECT_EQ(dump[4], "-- part 2 of 2 (XC1718L) from byte 2268 (0x8DC)");
    EXPECT_EQ(dump[5].substr(0, 7), "0008D0:");

    const PromtoolRun checksum = Promtool({"--json", "checksum", bit, "--chain", kChain});
    const std::optional<JsonValue> sums = JsonReader::Read(checksum.out);
    ASSERT_TRUE(sums) << checksum.out;
    const JsonValue* parts = sums->Find("parts");
    ASSERT_NE(parts, nullptr);
    ASSERT_EQ(parts->items.size(), 3u);
    EXPECT_EQ(parts->items[2].Find("first")->text, "65536");
    EXPECT_EQ(parts->items[2].Find("checksum")->text, "0x8000");   // 32,768 bytes of 0xFF
}

// A file that holds the bitstream's bytes as the FPGA takes them: told wherever it loads,
// refused by program unless --force, and mended by convert --swap-bits.
TEST_F(ChainCommandTest, AFileInTheOtherBitOrderIsToldRefusedAndMended) {
    const Bytes stream = SyncWordBitstream(16);
    const std::string other = WriteFile("other.bin", stream);
    const std::string chip = "XC1765D:" + PathOf("chip.prom");

    PromtoolRun run = Promtool({"checksum", other, "--device", "XC1765D"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "warning: " + other + " holds an FPGA bitstream in the other bit order: each byte as the FPGA "
                       "takes it, not reversed as the PROM shifts it out; a PROM programmed from it cannot configure "
                       "the FPGA ('promtool convert IN OUT --swap-bits' writes the PROM's order)\n");
    EXPECT_EQ(Lines(Promtool({"inspect", other, "--device", "XC1765D"}).out)[1],
              "Bit order: each byte as the FPGA takes it, not reversed: a PROM programmed from it cannot configure the "
              "FPGA");

    run = Promtool({"--sim", chip, "program", other});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.err).back(), "error: " + other + " holds a bitstream in the other bit order: the PROM was not "
                                     "programmed (--force programs it as it loaded)");
    EXPECT_EQ(Promtool({"--sim", chip, "blank"}).status, 0);

    run = Promtool({"convert", other, PathOf("mended.mcs"), "--device", "XC1765D", "--swap-bits"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::string bit = WriteFile("design.bit", DesignBitFile(stream));
    ASSERT_EQ(Promtool({"convert", bit, PathOf("fromBit.mcs"), "--device", "XC1765D"}).status, 0);
    EXPECT_EQ(ReadFile(PathOf("mended.mcs")), ReadFile(PathOf("fromBit.mcs")));

    run = Promtool({"--sim", chip, "program", other, "--force"});
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(ChainCommandTest, AChainOfOnePartOnAPartCommandTakesOnlyItsType) {
    const std::string image = WriteFile("image.bin", RandomImage(1000, 4));
    const std::string chip = "XC17128D:" + PathOf("chip.prom");
    const PromtoolRun wrong = Promtool({"--sim", chip, "program", image, "--chain", "XC1765D"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, "error: the PROM is of type XC17128D, not the XC1765D of part 1 of 1\n");
    EXPECT_EQ(Promtool({"--sim", chip, "blank"}).status, 0);
    EXPECT_EQ(Promtool({"--sim", chip, "program", image, "--chain", "XC17128D"}).status, 0);
}

}  // namespace
