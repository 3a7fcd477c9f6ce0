// Bitstream files with a header of length-prefixed fields (.bit), read through a RecordFile.
// The file opens with a 2-byte length and the 9-byte field it gives, then a 2-byte length (1,
// a key's) that tells nothing more; then keyed fields: 'a' design name, 'b' FPGA part, 'c' date, 'd' time, each with a
// 2-byte length, and 'e' the bitstream with a 4-byte length. Lengths are big-endian. Fields
// may stand in any order; unknown keys are passed over.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "buffer/record_file.h"

namespace {

constexpr uint32_t kOpeningFieldLength = 9;
constexpr uint8_t kStreamKey = 'e';

// Reads a big-endian number of `count` bytes (at most 4); false when the file ends first.
bool ReadBigEndian(RecordFile& file, size_t count, uint32_t& value) {
    std::array<uint8_t, 4> bytes{};
    if (file.ReadBytes(bytes.data(), count) != count) {
        return false;
    }
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        value = value << 8 | bytes[i];
    }
    return true;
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
    if (!ReadBigEndian(file, 2, length) || length != kOpeningFieldLength ||
        Skip(file, kOpeningFieldLength) != kOpeningFieldLength || !ReadBigEndian(file, 2, length)) {
        read.problem = "it does not begin as a bitstream file does (the length 9 and a 9-byte field, then a 2-byte "
                       "length)";
        return read;
    }
    std::vector<uint8_t> stream;
    bool streamMet = false;
    for (int next = file.NextChar(); next != -1; next = file.NextChar()) {
        const auto key = static_cast<uint8_t>(next);
        const size_t lengthBytes = key == kStreamKey ? 4 : 2;
        if (!ReadBigEndian(file, lengthBytes, length)) {
            read.problem = "it ends within the length of its field " + CharacterName(key);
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
