// Bitstream files in their text form (.rbt), read through a RecordFile: header lines ("Design
// name:", "Architecture:", "Part:", "Date:", "Bits:" and others), then the bitstream as '0' and
// '1' characters, first bit first, in lines of any length. The header ends at the first line
// that starts with a bit; its bit count must be the number of bits that follow.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "buffer/record_file.h"

namespace {

// Of a header line no more is ever shown.
constexpr size_t kHeaderLineKept = 2 * kShownFieldLength;

std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The value of a header line that starts with `key`, or nothing.
std::optional<std::string_view> ValueOf(std::string_view line, std::string_view key) {
    if (line.substr(0, key.size()) != key) {
        return std::nullopt;
    }
    return Trimmed(line.substr(key.size()));
}

// Takes what the station shows of one header line, and its bit count; false, with the problem,
// for a bit count that is no number.
bool TakeHeaderLine(std::string_view line, BitstreamRead& read, std::optional<uint64_t>& declaredBits) {
    if (const auto value = ValueOf(line, "Design name:")) {
        read.design.name = ShownFieldText(std::string(*value));
    } else if (const auto part = ValueOf(line, "Part:")) {
        read.design.fpgaPart = ShownFieldText(std::string(*part));
    } else if (const auto date = ValueOf(line, "Date:")) {
        read.design.date = ShownFieldText(std::string(*date));
    } else if (const auto bits = ValueOf(line, "Bits:")) {
        uint64_t count = 0;
        const auto [end, problem] = std::from_chars(bits->data(), bits->data() + bits->size(), count);
        if (bits->empty() || problem != std::errc() || end != bits->data() + bits->size()) {
            read.problem = "its bit count (\"Bits:\") is no number";
            return false;
        }
        declaredBits = count;
    }
    return true;
}

BitstreamRead ReadRawBits(RecordFile& file, uint8_t* data, uint32_t capacity) {
    BitstreamRead read;
    std::optional<uint64_t> declaredBits;
    uint64_t lineNumber = 1;
    int c = file.NextChar();
    while (c != -1 && c != '0' && c != '1') {
        std::string line;
        for (; c != -1 && c != '\n'; c = file.NextChar()) {
            if (line.size() < kHeaderLineKept) {
                line += static_cast<char>(c);
            }
        }
        if (c == '\n') {
            ++lineNumber;
            c = file.NextChar();
        }
        if (!TakeHeaderLine(line, read, declaredBits)) {
            return read;
        }
    }
    if (!declaredBits) {
        read.problem = "its header gives no bit count (a line \"Bits:\")";
        return read;
    }
    read.bits = *declaredBits;
    read.tooLarge = read.bits > uint64_t{capacity} * 8;
    // Bits beyond the declared count, or of a bitstream too large for the buffer, are counted
    // and not kept.
    std::vector<uint8_t> stream(read.tooLarge ? 0 : static_cast<size_t>((read.bits + 7) / 8), 0xFF);
    const uint64_t kept = read.tooLarge ? 0 : read.bits;
    uint64_t count = 0;
    for (; c != -1; c = file.NextChar()) {
        if (c == '0' || c == '1') {
            if (c == '0' && count < kept) {
                stream[count / 8] = static_cast<uint8_t>(stream[count / 8] & ~(0x80u >> (count % 8)));
            }
            ++count;
        } else if (c == '\n') {
            ++lineNumber;
        } else if (c != '\r' && c != ' ' && c != '\t') {
            read.problem = "it holds " + CharacterName(static_cast<uint8_t>(c)) + " among its bits, on line " +
                           std::to_string(lineNumber);
            return read;
        }
    }
    if (count != read.bits) {
        read.problem = "its header gives " + std::to_string(read.bits) + " bits, but " + std::to_string(count) +
                       " follow";
    } else if (read.bits == 0) {
        read.problem = "it holds an empty bitstream: its header gives 0 bits";
    } else if (!read.tooLarge) {
        StoreBitstream(stream, data, read);
    }
    return read;
}

}  // namespace

BitstreamRead RecordFile::ReadRawBitsFile(uint8_t* data, uint32_t capacity) {
    if (data == nullptr) {
        return {};
    }
    SeekToStart();
    return ReadRawBits(*this, data, capacity);
}
