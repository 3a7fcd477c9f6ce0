// Bitstream files wherever promtool takes an image, and inspect on a file and on the part.
#include "bitstream_files.h"
#include "json_reader.h"
#include "promtool_harness.h"

using namespace bitstream_test;

namespace {

// The four header lines printed first for a file made by DesignBitFile; the tests below copy this
// list and append the command's own lines to it.
const std::vector<std::string> kDesignLines = {"Design: top.ncd;UserID=0xFFFFFFFF", "FPGA part: 7a35tcpg236",
                                               "Date: 2024/09/02", "Time: 11:44:48"};

// The fixture gives each type its own chip file, so programming one type in a test leaves the
// other types blank. For example, Chip("XC1765D") is "XC1765D:" followed by the path of
// XC1765D.prom in the test's folder.
class BitstreamCommandTest : public PromtoolTest {
protected:
    // A chip file of its own for each type.
    std::string Chip(const std::string& type) { return type + ":" + PathOf(type + ".prom"); }
};

// The README's round trip: the .mcs converted from a .bit is the one written from its bytes
// reversed, and an .rbt of the same bitstream gives the same.
TEST_F(BitstreamCommandTest, ConvertGivesTheMcsOfTheReversedBytesAndChecksumAndDumpShowTheDesign) {
    // The sizes asserted below are 16 words giving 160 bytes and 2100 words giving 8,496 bytes. By
    // the same rule, 100 words give 496 bytes, which fits within the XC1765D's 8,192.
    const Bytes stream = SyncWordBitstream(100);
    const std::string bit = WriteFile("design.bit", DesignBitFile(stream));
    const std::string rbt = WriteFile("design.rbt", DesignRawBitsFile(stream));
    const std::string reversed = WriteFile("reversed.bin", Reversed(stream));
    // Each input gets its own .mcs next to it, named after it, so the three outputs can be
    // compared byte for byte.
    for (const std::string& in : {bit, rbt, reversed}) {
        const PromtoolRun run = Promtool({"convert", in, PathOf(in + ".mcs"), "--device", "XC1765D"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
    }
    // The .bit and .rbt must both load as each byte reversed, the same as the file written from
    // Reversed(stream) directly.
    EXPECT_EQ(ReadFile(bit + ".mcs"), ReadFile(reversed + ".mcs"));
    EXPECT_EQ(ReadFile(rbt + ".mcs"), ReadFile(reversed + ".mcs"));

    // Checksum of the plain reversed file prints only its checksum line, with no header.
    const std::string checksum = Promtool({"checksum", reversed, "--device", "XC1765D"}).out;
    std::vector<std::string> lines = kDesignLines;
    // The trailing newline is dropped so that this line can stand as the last expected line for
    // the .bit, after its four header lines.
    lines.push_back(checksum.substr(0, checksum.size() - 1));
    EXPECT_EQ(Lines(Promtool({"checksum", bit, "--device", "XC1765D"}).out), lines);
    // A rawbits file gives its time within its date.
    EXPECT_EQ(Lines(Promtool({"checksum", rbt, "--device", "XC1765D"}).out),
              (std::vector<std::string>{kDesignLines[0], kDesignLines[1], "Date: Mon Sep 02 11:44:48 2024",
                                        lines.back()}));
    // Dump prints the whole 8,192-byte device at 16 bytes a line, which is 512 lines, after the
    // four header lines.
    const std::vector<std::string> dump = Lines(Promtool({"dump", bit, "--device", "XC1765D"}).out);
    ASSERT_EQ(dump.size(), 4u + 8192 / 16);
    EXPECT_EQ(std::vector<std::string>(dump.begin(), dump.begin() + 4), kDesignLines);
    // The bitstream opens with 0xFF dummy bytes.
    EXPECT_EQ(dump[4].substr(0, 32), "000000: FF FF FF FF FF FF FF FF ");
    // dump[7] is the fourth data line, at offset 0x30 = 48. This is where inspect places the sync
    // word.
    EXPECT_EQ(dump[7].substr(0, 20), "000030: 55 99 AA 66 ");   // the sync word, reversed
}

TEST_F(BitstreamCommandTest, InspectTellsWhatAFileAndThePartHold) {
    // Sixteen words give 160 bytes, so the packets end at byte 160 and the rest of the image is
    // reported erased.
    const std::string bit = WriteFile("design.bit", DesignBitFile(SyncWordBitstream(16)));
    std::vector<std::string> lines = kDesignLines;
    for (const char* line :
         {"Bitstream: sync word 0xAA995566 at byte 48 (0x30)", "Bit order: each byte reversed, as the PROM shifts it out",
          "IDCODE: 0x03631093", "Type 2 packets: 16 words",
          "Bitstream length: 160 bytes: the packets end at byte 160 (0xA0)",
          "Erased (0xFF) from byte 160 (0xA0) to the end"}) {
        lines.push_back(line);
    }
    const PromtoolRun file = Promtool({"inspect", bit, "--device", "XC1765D"});
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(Lines(file.out), lines);

    // Random bytes hold neither a sync word nor a preamble, so inspect's first line says there is
    // no bitstream, and no design header is printed.
    const std::string random = WriteFile("random.bin", RandomImage(8192, 3));
    EXPECT_EQ(Lines(Promtool({"inspect", random, "--device", "XC1765D"}).out).front(),
              "No bitstream: neither a sync word after dummy bytes nor a preamble and length count at the start");

    // On the part: blank, then programmed with a bitstream of the older serial families.
    const PromtoolRun blank = Promtool({"--sim", Chip("XC1765D"), "inspect", "--read"});
    EXPECT_EQ(blank.status, 0) << blank.err;
    EXPECT_EQ(Lines(blank.out).back(), "Erased (0xFF) from byte 0 (0x0) to the end");
    // A .bit holding only a part-name field 'b' and a length-count bitstream in field 'e', with no
    // design header.
    const std::string serial =
        WriteFile("serial.bit", BitFile({{'b', Field("4005epc84")}, {'e', Text(LengthCountBitstream(70000))}}));
    // 70,000 bits is more than the XC1765D's 65,536, so programming exits 1. The XC17128D has its
    // own blank chip file and takes it.
    ASSERT_EQ(Promtool({"--sim", Chip("XC1765D"), "program", serial}).status, 1);   // 70,000 bits: too large
    ASSERT_EQ(Promtool({"--sim", Chip("XC17128D"), "program", serial}).status, 0);
    const PromtoolRun read = Promtool({"--json", "--sim", Chip("XC17128D"), "inspect", "--read"});
    EXPECT_EQ(read.status, 0) << read.out;
    const std::optional<JsonValue> object = JsonReader::Read(read.out);
    ASSERT_TRUE(object);
    const JsonValue* found = object->Find("bitstream");
    ASSERT_NE(found, nullptr);
    // JSON values are compared through their text, so numbers and booleans are checked as written.
    EXPECT_EQ(found->Find("kind")->text, "length_count");
    EXPECT_EQ(found->Find("length_count_bits")->text, "70000");
    EXPECT_EQ(found->Find("runs_past_end")->text, "false");
    // 70,000 bits / 8 = 8,750 bytes, the first byte past the bitstream.
    EXPECT_EQ(found->Find("erased_from")->text, "8750");
    EXPECT_EQ(object->Find("part")->Find("type")->text, "XC17128D");
}

// Nothing is programmed, and no file written, from a bitstream that is refused.
TEST_F(BitstreamCommandTest, ABitstreamThatDoesNotFitOrDoesNotAddUpIsRefusedBeforeAnything) {
    // 8,496 bytes × 8 = 67,968 bits, more than 65,536, so the whole part list and a cascade of 2
    // are offered.
    const std::string large = WriteFile("large.bit", DesignBitFile(SyncWordBitstream(2100)));   // 8,496 bytes
    const PromtoolRun program = Promtool({"--sim", Chip("XC1765D"), "program", large});
    EXPECT_EQ(program.status, 1);
    EXPECT_EQ(program.err,
              "error: " + large +
                  " holds a bitstream of 67968 bits (8496 bytes), more than the XC1765D's 65536 bits (8192 bytes): "
                  "types that take it whole are XC17S10XL, XC17S10, XC17S05XL, XC17128X or XC17128EL, XC17128E, "
                  "XC17128D, XC17128L, XC17S30XL, XC17S30, XC17S20XL, XC17S20, XC17256X or XC17256EL, XC17256E, "
                  "XC17256D, XC17256L, XC17S15A, XC17S30A, XC17512L, XC17S40XL, XC17S40, XC17S50A, XC17S100A, "
                  "XC17S150A, XC1701, XC1701L, XC17S150XL, XC17S100XL, XC17S50XL, XC17V01, XC17S200A, XC17V02, "
                  "XC17S300A, XC1702L, XC17V04, XC1704L, XC17V08, XC17V16; a cascade would need 2 XC1765D "
                  "(--chain XC1765D*2)\n");
    // The refused program wrote nothing, so the part still reads blank.
    EXPECT_EQ(Promtool({"--sim", Chip("XC1765D"), "blank"}).out, "PROM blank: Yes\n");

    std::string damaged = DesignBitFile(SyncWordBitstream(16));
    // Dropping the last byte leaves field 'e' claiming 160 bytes with only 159 following.
    damaged.resize(damaged.size() - 1);
    const std::string cut = WriteFile("cut.bit", damaged);
    const PromtoolRun checksum = Promtool({"checksum", cut, "--device", "XC1765D"});
    EXPECT_EQ(checksum.status, 1);
    EXPECT_EQ(checksum.err,
              "error: " + cut + " cannot be loaded as a bitstream: its field 'e' gives 160 bytes, but only 159 follow\n");

    // An empty bitstream, and bytes after the bitstream that are no field, are named as such.
    const std::string empty = WriteFile("empty.bit", BitFile({{'a', Field("top")}, {'e', ""}}));
    // Three zero bytes follow field 'e' and can't be parsed as another field.
    const std::string padded = WriteFile("padded.bit", DesignBitFile(SyncWordBitstream(16)) + std::string(3, '\0'));
    for (const auto& [file, problem] :
         {std::pair{empty, "it holds an empty bitstream: its field 'e' gives 0 bytes"},
          std::pair{padded, "its field 'e' is followed by 3 bytes that are no field: 00 00 00"}}) {
        const PromtoolRun refused = Promtool({"checksum", file, "--device", "XC1765D"});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, "error: " + file + " cannot be loaded as a bitstream: " + problem + "\n");
    }
    // Bits that end within a byte load, with a word on the last byte.
    const std::string odd12 = WriteFile("odd.rbt", "Bits: 12\n000011110000\n");
    const PromtoolRun odd = Promtool({"checksum", odd12, "--device", "XC1765D"});
    // Status 3 marks a run that finished with a warning; here the checksum still runs.
    EXPECT_EQ(odd.status, 3);
    EXPECT_EQ(odd.err,
              "warning: The bitstream ends within a byte: its last bits were loaded and the rest of that byte left erased "
              "(1s)\n");

    // Bitstream files are read, never written.
    const std::string image = WriteFile("image.bin", RandomImage(8192, 4));
    // Both convert and read are refused for .bit and .rbt outputs, with the same filetype message.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"convert", image, PathOf("out.bit"), "--device", "XC1765D"},
          {"--sim", Chip("XC1765D"), "read", PathOf("out.rbt")}}) {
        const PromtoolRun run = Promtool(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "error: Valid filetypes are [mcs], [hex], [exo], or [bin]\n");
    }
    // The refusal happens before any output file is created.
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.bit")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.rbt")));
}

}  // namespace
