#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the two bitstream files (.bit, and its text form .rbt) hold besides the bitstream, and
// what reading one found. Both readers are RecordFile members, read-only, one file each
// (bit_file_format.cpp, rawbits_format.cpp).

// The design a bitstream file names; what the file leaves out stays empty.
struct BitstreamDesign {
    std::string name;
    std::string fpgaPart;
    std::string date;
    std::string time;   // a rawbits file gives it within its date
};

struct BitstreamRead {
    // Why the file cannot be taken as a bitstream, as the end of a sentence that names the file
    // ("its field 'b' gives 40 bytes, but only 12 follow"); empty when it can.
    std::string problem;
    // The bitstream's length. More than the buffer holds: nothing was stored.
    uint64_t bits = 0;
    bool tooLarge = false;
    BitstreamDesign design;
    // Bytes stored at the start of the buffer: the bitstream rounded up to whole bytes.
    uint32_t storedBytes = 0;
};

// A key or character of a file as the operator's text names it: 'b', or 0x07 for one that is no
// printable character.
std::string CharacterName(uint8_t code);

// The lines that show a design: "Design: ...", "FPGA part: ...", "Date: ...", "Time: ...", each
// only when the file gives it.
std::vector<std::string> DesignLines(const BitstreamDesign& design);

namespace bit_reversal {
constexpr std::array<uint8_t, 256> Table() {
    std::array<uint8_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        for (unsigned bit = 0; bit < 8; ++bit) {
            table[byte] = static_cast<uint8_t>(table[byte] | (((byte >> bit) & 1) << (7 - bit)));
        }
    }
    return table;
}
// A table: whole buffers of several MiB are reversed byte by byte.
inline constexpr std::array<uint8_t, 256> kTable = Table();
}  // namespace bit_reversal

// The FPGA takes each byte of its bitstream most significant bit first; the PROM shifts out
// bit 0 of each buffer byte first. A bitstream byte and a buffer byte are each other reversed.
constexpr uint8_t ReversedBits(uint8_t byte) {
    return bit_reversal::kTable[byte];
}

// Reverses the bits of each of data[0, size): the buffer in the other bit order.
void ReverseBitsOfEachByte(uint8_t* data, size_t size);

// Text of a header field as the operator may see it: NULs that end it dropped, control
// characters shown as '?', at most kShownFieldLength characters.
inline constexpr size_t kShownFieldLength = 256;
std::string ShownFieldText(const std::string& raw);

// Stores the bitstream (bytes as the FPGA takes them) reversed into data[0, stream.size()); the
// rest of the buffer is left as it is. Sets read.storedBytes.
void StoreBitstream(const std::vector<uint8_t>& stream, uint8_t* data, BitstreamRead& read);
