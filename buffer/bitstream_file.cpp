#include "buffer/bitstream_file.h"

#include <cstdio>
#include <utility>

std::string ShownFieldText(const std::string& raw) {
    std::string text = raw.substr(0, raw.find_last_not_of('\0') + 1);
    if (text.size() > kShownFieldLength) {
        text.resize(kShownFieldLength);
    }
    for (char& c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x20 || code == 0x7F) {
            c = '?';
        }
    }
    return text;
}

void StoreBitstream(const std::vector<uint8_t>& stream, uint8_t* data, BitstreamRead& read) {
    for (size_t i = 0; i < stream.size(); ++i) {
        data[i] = ReversedBits(stream[i]);
    }
    read.storedBytes = static_cast<uint32_t>(stream.size());
}

void ReverseBitsOfEachByte(uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        data[i] = ReversedBits(data[i]);
    }
}

std::vector<std::string> DesignLines(const BitstreamDesign& design) {
    std::vector<std::string> lines;
    for (const auto& [label, value] : {std::pair{"Design: ", &design.name}, std::pair{"FPGA part: ", &design.fpgaPart},
                                       std::pair{"Date: ", &design.date}, std::pair{"Time: ", &design.time}}) {
        if (!value->empty()) {
            lines.push_back(label + *value);
        }
    }
    return lines;
}

std::string CharacterName(uint8_t code) {
    if (code > ' ' && code < 0x7F) {
        return std::string("'") + static_cast<char>(code) + "'";
    }
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", unsigned{code});
    return text;
}
