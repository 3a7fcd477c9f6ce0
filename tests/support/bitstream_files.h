#pragma once
// Bitstreams and bitstream files made by hand from the layouts the configuration guides and the
// open descriptions of the file header give, for the tests of loading and inspecting them.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace bitstream_test {

using Bytes = std::vector<uint8_t>;

// 32-bit words, big-endian, as the FPGA takes them.
inline Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes bytes;
    for (uint32_t word : words) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<uint8_t>(word >> shift));
        }
    }
    return bytes;
}

inline Bytes operator+(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Packet headers: type 1 (register, word count) and type 2 (word count); opcode 2 writes.
constexpr uint32_t Type1Write(uint32_t reg, uint32_t words) {
    return 1u << 29 | 2u << 27 | reg << 13 | words;
}
constexpr uint32_t Type2Write(uint32_t words) {
    return 2u << 29 | 2u << 27 | words;
}
constexpr uint32_t kNoop = 0x20000000;
constexpr uint32_t kSync = 0xAA995566;
constexpr uint32_t kIdcode = 0x03631093;

// A bitstream of the packet families: dummy words, bus-width detection, sync, a command, the
// IDCODE write to register 12, `frameWords` words of frame data in a type 2 packet, desync,
// two no-ops. 48 bytes stand before the sync word; the whole is 96 + 4 x frameWords bytes.
inline Bytes SyncWordBitstream(uint32_t frameWords = 16) {
    Bytes frames;
    for (uint32_t i = 0; i < frameWords; ++i) {
        frames = frames + Words({0x01020300 + i});
    }
    return Words({0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                  0x000000BB, 0x11220044, 0xFFFFFFFF, 0xFFFFFFFF, kSync, kNoop, Type1Write(4, 1), 7,
                  Type1Write(12, 1), kIdcode, Type1Write(2, 0), Type2Write(frameWords)}) +
           frames + Words({Type1Write(4, 1), 0x0D, kNoop, kNoop});
}

// Bytes from a string of '0' and '1', first bit first, padded with 1s to whole bytes.
inline Bytes FromBits(std::string bits) {
    while (bits.size() % 8 != 0) {
        bits += '1';
    }
    Bytes bytes;
    for (size_t i = 0; i < bits.size(); i += 8) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(bits.substr(i, 8), nullptr, 2)));
    }
    return bytes;
}

// The 24-bit length count, first bit first.
inline std::string LengthCountBits(uint32_t lengthCount) {
    std::string bits;
    for (int bit = 23; bit >= 0; --bit) {
        bits += ((lengthCount >> bit) & 1) ? '1' : '0';
    }
    return bits;
}

// A bitstream of the older serial families: eight 1s, the preamble 0010, the length count,
// 1111, then data (alternating bits) up to `lengthCount` bits.
inline Bytes LengthCountBitstream(uint32_t lengthCount) {
    std::string bits = "111111110010" + LengthCountBits(lengthCount) + "1111";
    while (bits.size() < lengthCount) {
        bits += bits.size() % 2 ? '1' : '0';
    }
    return FromBits(bits);
}

// Each byte's bits reversed: the bitstream as the PROM holds it.
inline Bytes Reversed(const Bytes& stream) {
    Bytes reversed;
    for (uint8_t byte : stream) {
        uint8_t out = 0;
        for (int bit = 0; bit < 8; ++bit) {
            out = static_cast<uint8_t>(out | (((byte >> bit) & 1) << (7 - bit)));
        }
        reversed.push_back(out);
    }
    return reversed;
}

// A buffer of `size` bytes that holds `stream` as the PROM must, erased beyond it.
inline Bytes BufferHolding(const Bytes& stream, size_t size) {
    Bytes buffer = Reversed(stream);
    buffer.resize(size, 0xFF);
    return buffer;
}

// A .bit file: the opening field and the length of the first key, then the fields as given, in
// their order; 'e' gets a 4-byte length, every other key a 2-byte one.
inline std::string BitFile(const std::vector<std::pair<char, std::string>>& fields) {
    std::string file = {0x00, 0x09, 0x0F, static_cast<char>(0xF0), 0x0F, static_cast<char>(0xF0), 0x0F,
                        static_cast<char>(0xF0), 0x0F, static_cast<char>(0xF0), 0x00, 0x00, 0x01};
    for (const auto& [key, value] : fields) {
        file += key;
        const size_t length = value.size();
        if (key == 'e') {
            file += static_cast<char>(length >> 24);
            file += static_cast<char>(length >> 16);
        }
        file += static_cast<char>(length >> 8);
        file += static_cast<char>(length);
        file += value;
    }
    return file;
}

inline std::string Text(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

// A string with its NUL, as the file's text fields end.
inline std::string Field(const std::string& text) {
    return text + '\0';
}

// The usual .bit file of `stream`: design, part, date, time, bitstream.
inline std::string DesignBitFile(const Bytes& stream) {
    return BitFile({{'a', Field("top.ncd;UserID=0xFFFFFFFF")},
                    {'b', Field("7a35tcpg236")},
                    {'c', Field("2024/09/02")},
                    {'d', Field("11:44:48")},
                    {'e', Text(stream)}});
}

// A .rbt file: the header lines given (each ended with a line feed), then the bits of `stream`
// in lines of 32.
inline std::string RawBitsFile(const std::string& headerLines, const Bytes& stream) {
    std::string bits;
    for (uint8_t byte : stream) {
        for (int bit = 7; bit >= 0; --bit) {
            bits += ((byte >> bit) & 1) ? '1' : '0';
        }
    }
    std::string file = headerLines;
    for (size_t i = 0; i < bits.size(); i += 32) {
        file += bits.substr(i, 32) + "\r\n";
    }
    return file;
}

// The usual .rbt header for `stream`.
inline std::string DesignRawBitsFile(const Bytes& stream) {
    return RawBitsFile("Xilinx ASCII Bitstream\nCreated by hand\nDesign name:\ttop.ncd;UserID=0xFFFFFFFF\n"
                       "Architecture:\tartix7\nPart:\t7a35tcpg236\nDate:\tMon Sep 02 11:44:48 2024\nBits:\t" +
                           std::to_string(stream.size() * 8) + "\n",
                       stream);
}

}  // namespace bitstream_test
