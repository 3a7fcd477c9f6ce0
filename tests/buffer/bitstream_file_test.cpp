// Loading bitstream files (.bit and .rbt): what their headers say, what makes one refused, and
// the buffer a bitstream gives.
#include <gtest/gtest.h>

#include "bitstream_files.h"
#include "buffer/record_test_support.h"
#include "buffer/record_transfer.h"

using namespace bitstream_test;
using namespace record_test;

namespace {

// 2268 bytes is 18144 bits, which the rawbits case with 18145 bits goes past by one bit.
constexpr uint32_t kCapacity = 2268;   // the XC1718L's buffer

// One file to load and what loading it must give. The design is compared only for cases that load,
// so the refused cases leave it empty.
struct HeaderCase {
    const char* what;
    const char* name;
    std::string contents;
    std::string problem;             // empty: the file loads
    bool tooLarge = false;
    BitstreamDesign design = {};
};

// The default sync-word bitstream as the characters of a file field. Its 160 bytes are the count
// the loaded cases expect and the length the cut-short messages quote.
std::string Stream() {
    return Text(SyncWordBitstream());
}

// The rawbits header up to its bit count.
const std::string kRawBitsHead = "Xilinx ASCII Bitstream\nDesign name:\tdemo\nPart:\t3s50tq144\nDate:\t2005/01/01\n";

// Each case is one file under its own name. The names b.BIT and b.RBT load as bitstreams too, so
// the extension is matched without regard to case. The cut cases take a prefix of a whole file, so
// the byte counts in their messages follow from where the cut falls. In case k, kCapacity + 1
// gives the 2269 bytes its message names, and that file is both cut short and too large.
const HeaderCase kHeaderCases[] = {
    {"the usual field order", "a.bit", DesignBitFile(SyncWordBitstream()), "", false,
     {"top.ncd;UserID=0xFFFFFFFF", "7a35tcpg236", "2024/09/02", "11:44:48"}},
    {"any order, and keys of a newer tool passed over", "b.BIT",
     BitFile({{'e', Stream()}, {'d', Field("10:00:00")}, {'z', "whatever"}, {'b', Field("part")},
              {'a', Field("name")}, {'c', Field("date")}}),
     "", false, {"name", "part", "date", "10:00:00"}},
    {"control characters shown as '?'", "c.bit", BitFile({{'a', "x\ty\x1B"}, {'e', Stream()}}), "", false, {"x?y?", "", "", ""}},
    {"a field longer than the file", "d.bit", BitFile({{'e', Stream()}, {'b', Field("part")}}).substr(0, 183),
     "its field 'b' gives 5 bytes, but only 2 follow"},
    {"a bitstream longer than the file", "e.bit", BitFile({{'a', Field("name")}, {'e', Stream()}}).substr(0, 100),
     "its field 'e' gives 160 bytes, but only 74 follow"},
    {"a length cut short", "f.bit", BitFile({{'a', Field("name")}}) + std::string("e\x00\x01", 3),
     "it ends within the length of its field 'e': 2 of its 4 bytes follow"},
    {"a key alone at the end", "f2.bit", BitFile({{'a', Field("name")}}) + "e",
     "it ends within the length of its field 'e': none of its 4 bytes follow"},
    {"bytes after the bitstream", "f3.bit", BitFile({{'e', Stream()}}) + std::string("\0\0", 2),
     "its field 'e' is followed by 2 bytes that are no field: 00 00"},
    {"a byte after the opening", "f4.bit", BitFile({}) + std::string(1, '\x0A'),
     "its opening is followed by 1 byte that is no field: 0A"},
    {"a file appended", "f5.bit", BitFile({{'a', Field("name")}, {'e', Stream()}}) + Text(Bytes(10, 0xFF)),
     "its field 'e' is followed by 10 bytes that are no field: FF FF FF FF FF FF FF FF ..."},
    {"an empty bitstream", "f6.bit", BitFile({{'a', Field("name")}, {'e', ""}}),
     "it holds an empty bitstream: its field 'e' gives 0 bytes"},
    {"no bitstream field", "g.bit", BitFile({{'a', Field("name")}, {'b', Field("part")}}),
     "it holds no bitstream field ('e')"},
    {"two bitstream fields", "h.bit", BitFile({{'e', Stream()}, {'e', Stream()}}), "it holds two bitstream fields ('e')"},
    {"another opening", "i.bit", std::string("\x00\x08", 2) + BitFile({{'e', Stream()}}).substr(2),
     "it does not begin as a bitstream file does (the length 9 and a 9-byte field, then a 2-byte length)"},
    {"a bitstream larger than the buffer", "j.bit", BitFile({{'e', std::string(kCapacity + 1, '\0')}}), "", true},
    {"larger than the buffer and cut short: the lengths come first", "k.bit",
     BitFile({{'e', std::string(kCapacity + 1, '\0')}}).substr(0, 2000), "its field 'e' gives 2269 bytes, but only 1982 follow",
     true},
    {"rawbits: header and bits", "a.rbt", DesignRawBitsFile(SyncWordBitstream()), "", false,
     {"top.ncd;UserID=0xFFFFFFFF", "7a35tcpg236", "Mon Sep 02 11:44:48 2024", ""}},
    {"rawbits: fewer bits than the header gives", "b.RBT", RawBitsFile(kRawBitsHead + "Bits: 64\n", Words({kSync})),
     "its header gives 64 bits, but 32 follow"},
    {"rawbits: more bits than the header gives", "c.rbt", RawBitsFile(kRawBitsHead + "Bits: 31\n", Words({kSync})),
     "its header gives 31 bits, but 32 follow"},
    {"rawbits: no bit count", "d.rbt", RawBitsFile(kRawBitsHead, Words({kSync})),
     "its header gives no bit count (a line \"Bits:\")"},
    {"rawbits: a bit count that is no number", "e.rbt", RawBitsFile(kRawBitsHead + "Bits: many\n", Words({kSync})),
     "its bit count (\"Bits:\") is no number"},
    {"rawbits: a character among the bits", "f.rbt", kRawBitsHead + "Bits: 8\n0101\n01x1\n",
     "it holds 'x' among its bits, on line 7"},
    {"rawbits: an empty bitstream", "h.rbt", kRawBitsHead + "Bits: 0\n",
     "it holds an empty bitstream: its header gives 0 bits"},
    {"rawbits: more bits than the buffer", "g.rbt", kRawBitsHead + "Bits: 18145\n" + std::string(18145, '1'), "", true},
};

// Every case must come back as a bitstream read. A refusal must leave the buffer's fill untouched.
// A load must give the header fields, no warning and the 160 stored bytes.
TEST(BitstreamFileHeaders, TheFieldsAreTakenAndALengthThatDoesNotAddUpIsRefusedWithNothingStored) {
    ScratchDir dir;
    for (const HeaderCase& header : kHeaderCases) {
        SCOPED_TRACE(header.what);
        WriteFile(dir / header.name, header.contents);
        // Filled with 0xAA rather than 0xFF, so any byte a refused load stores, or a loaded one
        // stores past byte 160, shows up.
        std::vector<uint8_t> buffer(kCapacity, 0xAA);
        const LoadResult loaded = LoadRecordFile(dir / header.name, buffer.data(), kCapacity);
        ASSERT_TRUE(loaded.bitstream);
        EXPECT_EQ(loaded.bitstream->problem, header.problem);
        EXPECT_EQ(loaded.bitstream->tooLarge, header.tooLarge);
        // A file is refused when it names a problem or is too large, and only then.
        EXPECT_EQ(loaded.BitstreamRefused(), !header.problem.empty() || header.tooLarge);
        // A refused bitstream still counts as a file with content: HoldsNoData stays false for it.
        if (loaded.BitstreamRefused()) {
            EXPECT_EQ(buffer, std::vector<uint8_t>(kCapacity, 0xAA));
            EXPECT_FALSE(loaded.HoldsNoData());
            continue;
        }
        EXPECT_EQ(loaded.bitstream->design.name, header.design.name);
        EXPECT_EQ(loaded.bitstream->design.fpgaPart, header.design.fpgaPart);
        EXPECT_EQ(loaded.bitstream->design.date, header.design.date);
        EXPECT_EQ(loaded.bitstream->design.time, header.design.time);
        EXPECT_EQ(loaded.warning, LoadWarning::None);
        EXPECT_EQ(loaded.count, 160u);
        // The buffer holds the bitstream with each byte reversed, as the load stores it.
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 160), Reversed(SyncWordBitstream()));
        EXPECT_EQ(buffer[160], 0xAA);   // the caller erases the buffer first
    }
}

// The refusal text puts the file's name before the problem the loader gave, joined by "cannot be
// loaded as a bitstream:".
TEST(BitstreamFileHeaders, TheRefusalNamesTheFile) {
    EXPECT_EQ(BitstreamProblemText("board.bit", "it holds no bitstream field ('e')"),
              "board.bit cannot be loaded as a bitstream: it holds no bitstream field ('e')");
}

// The done-when of bitstream files: a .bit and an .rbt of one bitstream give one buffer, the
// bitstream reversed byte by byte and erased after it, which is what the .mcs holds that is
// written from the reversed bytes.
TEST(BitstreamFileLoad, BitAndRawBitsOfOneBitstreamGiveTheBufferOfItsReversedBytes) {
    ScratchDir dir;
    const Bytes stream = SyncWordBitstream(500);
    WriteFile(dir / "design.bit", DesignBitFile(stream));
    WriteFile(dir / "design.rbt", DesignRawBitsFile(stream));
    // Both buffers start erased at 0xFF, so the bytes after the bitstream compare equal as well.
    std::vector<uint8_t> fromBit(kCapacity, 0xFF);
    std::vector<uint8_t> fromRawBits(kCapacity, 0xFF);
    ASSERT_EQ(LoadRecordFile(dir / "design.bit", fromBit.data(), kCapacity).warning, LoadWarning::None);
    ASSERT_EQ(LoadRecordFile(dir / "design.rbt", fromRawBits.data(), kCapacity).warning, LoadWarning::None);
    EXPECT_EQ(fromBit, fromRawBits);
    EXPECT_EQ(fromBit, BufferHolding(stream, kCapacity));
    // The Intel hex text written from the load is compared too, so files written from either
    // source match.
    EXPECT_EQ(WriteText(fromBit, Format::IntelHex), WriteText(BufferHolding(stream, kCapacity), Format::IntelHex));

    // Bits that end within a byte: the rest of that byte stays erased, and the load says so.
    WriteFile(dir / "odd.rbt", kRawBitsHead + "Bits: 12\n0000\n00001010\n");
    // In a 4-byte buffer, the 12 bits 0000 0000 1010 give 0x00 first. Then 1010 is padded with
    // erased 1s to 10101111, which reversed bit by bit is 11110101, 0xF5. The last two bytes stay
    // 0xFF.
    std::vector<uint8_t> odd(4, 0xFF);
    const LoadResult partial = LoadRecordFile(dir / "odd.rbt", odd.data(), 4);
    ASSERT_FALSE(partial.BitstreamRefused());
    // The load still succeeds, but it warns that the last byte was only partly given.
    EXPECT_EQ(partial.warning, LoadWarning::PartialByte);
    EXPECT_EQ(odd, (std::vector<uint8_t>{0x00, 0xF5, 0xFF, 0xFF}));
}

}  // namespace
