// Bitstream files with a header of length-prefixed fields (.bit), read through a RecordFile.
// The file opens with a 2-byte length and the 9-byte field it gives, then a 2-byte length (1,
// a key's) that tells nothing more; then keyed fields: 'a' design name, 'b' FPGA part, 'c' date, 'd' time, each with a
// 2-byte length, and 'e' the bitstream with a 4-byte length. Lengths are big-endian. Fields
// may stand in any order; unknown keys are passed over. A key is a printable character: a byte
// that is none where a key would stand starts what is left over of a damaged file.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "buffer/record_file.h"

namespace {

constexpr uint32_t kOpeningFieldLength = 9;
constexpr uint8_t kStreamKey = 'e';

// Reads a big-endian number of `count` bytes (at most 4); returns how many of them the file
// held, `count` when it held them all.
size_t ReadBigEndian(RecordFile& file, size_t count, uint32_t& value) {
    std::array<uint8_t, 4> bytes{};
    const size_t got = file.ReadBytes(bytes.data(), count);
    value = 0;
    for (size_t i = 0; i < got; ++i) {
        value = value << 8 | bytes[i];
    }
    return got;
}

// Moves past `count` bytes without keeping them; returns how many there were.
uint64_t Skip(RecordFile& file, uint64_t count) {
    std::array<uint8_t, 4096> scratch;
    uint64_t skipped = 0;
    while (skipped < count) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(scratch.size(), count - skipped));
        const size_t got = file.ReadBytes(scratch.data(), piece);
        skipped += got;
        if (got < piece) {
            break;
        }
    }
    return skipped;
}

std::string FieldCutShort(uint8_t key, uint64_t given, uint64_t found) {
    return "its field " + CharacterName(key) + " gives " + std::to_string(given) + " bytes, but only " +
           std::to_string(found) + " follow";
}

std::string LengthCutShort(uint8_t key, size_t lengthBytes, size_t found) {
    const std::string ofIts = " of its " + std::to_string(lengthBytes) + " bytes ";
    const std::string what = found == 0 ? "none" + ofIts + "follow"
                                        : std::to_string(found) + ofIts + (found == 1 ? "follows" : "follow");
    return "it ends within the length of its field " + CharacterName(key) + ": " + what;
}

// Keys are printable characters; a byte that is none starts no field.
bool IsKey(uint8_t code) {
    return code > ' ' && code < 0x7F;
}

// Bytes that cannot be a field, from `first` to the end of the file, after the field `lastKey`
// (0: after the opening): how many, and the first few of them.
std::string LeftOver(RecordFile& file, uint8_t first, uint8_t lastKey) {
    constexpr size_t kShown = 8;
    std::array<uint8_t, kShown> shown{first};
    const size_t more = file.ReadBytes(shown.data() + 1, kShown - 1);
    const uint64_t count = 1 + more + Skip(file, UINT64_MAX);
    std::string text = (lastKey == 0 ? "its opening" : "its field " + CharacterName(lastKey)) + " is followed by " +
                       std::to_string(count) + (count == 1 ? " byte that is no field:" : " bytes that are no field:");
    for (size_t i = 0; i <= more; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", unsigned{shown[i]});
        text += hex;
    }
    return count > kShown ? text + " ..." : text;
}

void TakeField(uint8_t key, const std::string& value, BitstreamDesign& design) {
    switch (key) {
    case 'a':
        design.name = ShownFieldText(value);
        break;
    case 'b':
        design.fpgaPart = ShownFieldText(value);
        break;
    case 'c':
        design.date = ShownFieldText(value);
        break;
    case 'd':
        design.time = ShownFieldText(value);
        break;
    default:
        break;   // a key of a newer tool: nothing the station shows
    }
}

BitstreamRead ReadBitFile(RecordFile& file, uint8_t* data, uint32_t capacity) {
    BitstreamRead read;
    uint32_t length = 0;
    if (ReadBigEndian(file, 2, length) != 2 || length != kOpeningFieldLength ||
        Skip(file, kOpeningFieldLength) != kOpeningFieldLength || ReadBigEndian(file, 2, length) != 2) {
        read.problem = "it does not begin as a bitstream file does (the length 9 and a 9-byte field, then a 2-byte "
                       "length)";
        return read;
    }
    std::vector<uint8_t> stream;
    bool streamMet = false;
    uint8_t lastKey = 0;
    for (int next = file.NextChar(); next != -1; next = file.NextChar()) {
        const auto key = static_cast<uint8_t>(next);
        if (!IsKey(key)) {
            read.problem = LeftOver(file, key, lastKey);
            return read;
        }
        lastKey = key;
        const size_t lengthBytes = key == kStreamKey ? 4 : 2;
        if (const size_t got = ReadBigEndian(file, lengthBytes, length); got != lengthBytes) {
            read.problem = LengthCutShort(key, lengthBytes, got);
            return read;
        }
        if (key != kStreamKey) {
            std::string value(length, '\0');
            const size_t got = file.ReadBytes(reinterpret_cast<uint8_t*>(value.data()), length);
            if (got < length) {
                read.problem = FieldCutShort(key, length, got);
                return read;
            }
            TakeField(key, value, read.design);
            continue;
        }
        if (streamMet) {
            read.problem = "it holds two bitstream fields ('e')";
            return read;
        }
        streamMet = true;
        read.bits = uint64_t{length} * 8;
        read.tooLarge = length > capacity;
        // A bitstream too large for the buffer is passed over, so that the lengths are still checked.
        stream.resize(read.tooLarge ? 0 : length);
        const uint64_t got = read.tooLarge ? Skip(file, length) : file.ReadBytes(stream.data(), length);
        if (got < length) {
            read.problem = FieldCutShort(key, length, got);
            return read;
        }
    }
    if (!streamMet) {
        read.problem = "it holds no bitstream field ('e')";
    } else if (read.bits == 0) {
        read.problem = "it holds an empty bitstream: its field 'e' gives 0 bytes";
    } else if (!read.tooLarge) {
        StoreBitstream(stream, data, read);
    }
    return read;
}

}  // namespace

BitstreamRead RecordFile::ReadBitFile(uint8_t* data, uint32_t capacity) {
    if (data == nullptr) {
        return {};
    }
    SeekToStart();
    return ::ReadBitFile(*this, data, capacity);
}
