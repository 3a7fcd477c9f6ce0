// devices, convert, checksum and dump: commands that need no programmer.
#include <cstdio>

#include "promtool_harness.h"

namespace {

TEST(DevicesTest, ListsTheCatalogueInOrderOneTypeALine) {
    const PromtoolRun run = Promtool({"devices"});
    ASSERT_EQ(run.status, 0);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 46u);
    EXPECT_EQ(lines.front(),
              "XC17V16                16777216 bits 2097152 bytes 128-bit words  ID 7C  read 3.3 V  program 3.3 V  extended");
    EXPECT_EQ(lines[15],
              "XC1701L                 1048576 bits  131072 bytes  64-bit words  ID DB  read 3.3 V  program 5.0 V");
    EXPECT_EQ(lines[34],
              "XC1765X or XC1765EL       65536 bits    8192 bytes  32-bit words  ID FC  read 3.3 V  program 5.0 V  extended");
    EXPECT_EQ(lines.back(),
              "XC1718L                   18144 bits    2268 bytes  32-bit words  ID CE  read 3.3 V  program 5.0 V");
}

class FileCommandTest : public PromtoolTest {};

TEST_F(FileCommandTest, ConvertGoesThroughEveryFormatAndBackBitForBit) {
    // 4,536 bytes: the last Intel Hex and S-record lines are short.
    const std::vector<uint8_t> image = RandomImage(4536, 7);
    std::string previous = WriteFile("image.bin", image);
    const PromtoolRun first = Promtool({"convert", previous, PathOf("image.mcs"), "--device", "XC1736D"});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(Lines(first.out).size(), 1u);
    for (const char* next : {"image.exo", "image.hex", "again.BIN"}) {
        const PromtoolRun run = Promtool({"convert", PathOf("image.mcs"), PathOf(next), "--size", "4536"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, first.out);
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(ReadBytes(PathOf("again.BIN")), image);
    EXPECT_EQ(ReadFile(PathOf("image.hex")), ReadFile(PathOf("image.mcs")));
    EXPECT_EQ(ReadFile(PathOf("image.mcs")).substr(ReadFile(PathOf("image.mcs")).size() - 11), ":00000001ff");
}

TEST_F(FileCommandTest, ConvertFillsWhatTheFileLeavesWithFFAndShowsTheChecksum) {
    const std::string four = WriteFile("four.bin", std::string("\x00\x01\x02\x03", 4));
    EXPECT_EQ(Promtool({"checksum", four, "--size", "4"}).out, "Checksum: 0x0006\n");
    // 6 + 4,532 x 0xFF
    const PromtoolRun run = Promtool({"convert", four, PathOf("out.exo"), "--device", "XC1736D"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Checksum: 0xA252\n");
    EXPECT_EQ(Promtool({"checksum", PathOf("out.exo"), "--device", "XC1736D"}).out, "Checksum: 0xA252\n");
}

// A file with no data in it (empty, or text under a record file's name) is no erased image: every
// command that loads one refuses it before it does anything.
TEST_F(FileCommandTest, AFileWithoutDataIsRefusedByEveryCommandThatLoadsIt) {
    for (const auto& [name, contents] : std::vector<std::pair<std::string, std::string>>{
             {"empty.bin", ""}, {"notes.mcs", "just some text\n"}, {"srecords.hex", "S1040000FFFC\nS9030000FC"}}) {
        SCOPED_TRACE(name);
        const std::string file = WriteFile(name, contents);
        const std::string refusal = "error: The file holds no data records: " + file + "\n";
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"convert", file, PathOf("out.bin"), "--device", "XC1765D"},
              {"checksum", file, "--device", "XC1765D"},
              {"dump", file, "--device", "XC1765D"},
              {"--sim", "XC1765D", "program", file},
              {"--sim", "XC1765D", "verify", file},
              {"--sim", "XC1765D", "produce", file, "--count", "1"}}) {
            const PromtoolRun run = Promtool(args);
            EXPECT_EQ(run.status, 1) << args[0];
            EXPECT_NE(run.err.find(refusal), std::string::npos) << run.err;
            EXPECT_EQ(run.out.find("successfully"), std::string::npos) << run.out;
        }
        EXPECT_FALSE(std::filesystem::exists(PathOf("out.bin")));
    }
}

TEST_F(FileCommandTest, LoadWarningsGoToStandardErrorAndEndWithStatusThree) {
    struct Case {
        std::string name;
        std::string contents;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {"long.bin", std::string(20, '\x11'),
         "Program File is larger than device buffer. The file was truncated to fit into the buffer"},
        {"far.exo", "S1050020AA30\r\n", "Address in file is too large for the buffer"},
        {"bad.mcs", ":0400000001020304F0\r\n:00000001FF", "Checksum failed while reading data"},
        {"cut.mcs", ":0400000001020304F2\r\n", "The file has no end record; it may be incomplete"},
        {"cut.exo", "S107000001020304EE\r\n", "The file has no end record; it may be incomplete"},
        {"lost.mcs", ":0400000001020304F2\r\n0400040005060708DE\r\n:00000001FF",
         "The file holds text that is not a record; it may be damaged"},
        {"after.exo", "S107000001020304EE\r\nS9030000FC\r\nS107000405060708DE\r\n",
         "The file holds text that is not a record; it may be damaged"},
        {"count.exo", "S107000001020304EE\r\nS5030002FA\r\nS9030000FC",
         "The file's record count does not match its records; some may be missing"},
        {"overlap.mcs", ":0400000001020304F2\r\n:0100020009F4\r\n:00000001FF",
         "Records in the file give one address two different values; the last one was taken"},
    };
    for (const Case& c : cases) {
        const std::string in = WriteFile(c.name, c.contents);
        const PromtoolRun convert = Promtool({"convert", in, PathOf("out.bin"), "--size", "16"});
        EXPECT_EQ(convert.status, 3) << c.name;
        EXPECT_EQ(convert.err, "warning: " + c.warning + "\n");
        EXPECT_EQ(Lines(convert.out).size(), 1u);
        // The conversion completes with what the reader stored.
        EXPECT_EQ(ReadBytes(PathOf("out.bin")).size(), 16u);
        EXPECT_EQ(Promtool({"checksum", in, "--size", "16"}).status, 3);
        EXPECT_EQ(Promtool({"dump", in, "--size", "16"}).status, 3);
    }
    // The bytes of the failing record are kept: 01 02 03 04 then 0xFF.
    EXPECT_EQ(Promtool({"dump", PathOf("bad.mcs"), "--size", "16"}).out,
              "000000: 01 02 03 04 FF FF FF FF FF FF FF FF FF FF FF FF \n");
}

// A whole image that gives its first record again before the end record, and an empty data
// record between two others, are whole files: nothing was truncated, nothing lost.
TEST_F(FileCommandTest, ARepeatedRecordOrAnEmptyDataRecordLeavesAWholeFileWhole) {
    const std::vector<uint8_t> bytes = RandomImage(8192, 5);
    const std::string image = WriteFile("image.bin", bytes);
    ASSERT_EQ(Promtool({"convert", image, PathOf("image.mcs"), "--device", "XC1765D"}).status, 0);
    const std::string records = ReadFile(PathOf("image.mcs"));
    const std::string first = records.substr(0, records.find("\r\n") + 2);
    const std::string end = ":00000001ff";
    const std::string body = records.substr(0, records.size() - end.size());

    const std::string repeated = WriteFile("dup.mcs", body + first + end);
    const PromtoolRun checksum = Promtool({"checksum", repeated, "--device", "XC1765D"});
    EXPECT_EQ(checksum.status, 0);
    EXPECT_EQ(checksum.err, "");
    EXPECT_EQ(checksum.out, Promtool({"checksum", image, "--device", "XC1765D"}).out);
    const PromtoolRun program = Promtool({"--sim", "XC1765D", "program", repeated});
    EXPECT_EQ(program.status, 0) << program.err;

    // A one-byte record that gives address 0 another value.
    const unsigned value = bytes[0] ^ 0xFFu;
    char record[16];
    std::snprintf(record, sizeof record, ":01000000%02X%02X\r\n", value, (0x100u - 1 - value) & 0xFFu);
    const std::string differing = WriteFile("differ.mcs", body + record + end);
    const PromtoolRun warned = Promtool({"checksum", differing, "--device", "XC1765D"});
    EXPECT_EQ(warned.status, 3);
    EXPECT_EQ(warned.err,
              "warning: Records in the file give one address two different values; the last one was taken\n");

    const std::string empty = WriteFile("empty-record.mcs", body.substr(0, first.size()) + ":00004000C0\r\n" +
                                                                body.substr(first.size()) + end);
    const PromtoolRun withEmpty = Promtool({"checksum", empty, "--device", "XC1765D"});
    EXPECT_EQ(withEmpty.status, 0);
    EXPECT_EQ(withEmpty.err, "");
}

TEST_F(FileCommandTest, NamesAndFilesTheStationRefusesAreErrors) {
    const std::string image = WriteFile("image.bin", RandomImage(64, 1));
    const std::string text = WriteFile("image.txt", "not a record file");
    const PromtoolRun badIn = Promtool({"convert", text, PathOf("out.mcs"), "--size", "64"});
    EXPECT_EQ(badIn.status, 1);
    EXPECT_EQ(badIn.err, "error: Valid filetypes are [mcs], [exo] and [bin]\n");
    const PromtoolRun badOut = Promtool({"convert", image, PathOf("out.txt"), "--size", "64"});
    EXPECT_EQ(badOut.status, 1);
    EXPECT_EQ(badOut.err, "error: Valid filetypes are [mcs], [hex], [exo], or [bin]\n");
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.txt")));
    const PromtoolRun missing = Promtool({"dump", PathOf("missing.mcs"), "--size", "64"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("error: File could not be Opened: " + PathOf("missing.mcs"), 0), 0u);
    EXPECT_EQ(missing.out, "");
    const PromtoolRun noFolder = Promtool({"convert", image, PathOf("no/such/folder/out.mcs"), "--size", "64"});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_EQ(noFolder.err.rfind("error: File could not be created: ", 0), 0u);
}

TEST_F(FileCommandTest, ConvertReplacesAnExistingFileWhole) {
    const std::string out = WriteFile("out.bin", std::string(100000, 'x'));
    const std::vector<uint8_t> image = RandomImage(2268, 3);
    ASSERT_EQ(Promtool({"convert", WriteFile("in.bin", image), out, "--device", "XC1718L"}).status, 0);
    EXPECT_EQ(ReadBytes(out), image);
    // Never onto itself: a conversion cut short would lose the rest of its input.
    EXPECT_EQ(Promtool({"convert", out, out, "--size", "16"}).status, 2);
    EXPECT_EQ(ReadBytes(out), image);
}

TEST_F(FileCommandTest, DumpShowsTheViewersLinesFromTheLineHoldingTheOffset) {
    std::vector<uint8_t> image(40);
    for (size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<uint8_t>(i);
    }
    const std::string in = WriteFile("image.bin", image);
    const PromtoolRun all = Promtool({"dump", in, "--size", "40"});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out,
              "000000: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \n"
              "000010: 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F \n"
              "000020: 20 21 22 23 24 25 26 27 \n");
    EXPECT_EQ(Promtool({"dump", in, "--size", "40", "--from", "0x1F"}).out,
              "000010: 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F \n"
              "000020: 20 21 22 23 24 25 26 27 \n");
    // A buffer of 2,268 bytes ends in a line of 12 bytes at 0008D0.
    const std::vector<std::string> lines = Lines(Promtool({"dump", in, "--device", "XC1718L"}).out);
    ASSERT_EQ(lines.size(), 142u);
    EXPECT_EQ(lines.back(), "0008D0: FF FF FF FF FF FF FF FF FF FF FF FF ");
}

}  // namespace
