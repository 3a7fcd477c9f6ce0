// A hand-edited or corrupt settings file: reading it never fails, and writing the port back
// changes that one setting and keeps every other line in its order. Parsed and written in
// memory: a file per input would cost more than the parsing.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile_text.h"

namespace {

// Views into `text`, which outlives them: the check costs no copies.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

// A line that sets the port, in any section: the only lines a write-back may replace.
bool SetsThePort(std::string_view line) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    std::string_view key = line.substr(0, equals);
    const size_t first = key.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return false;
    }
    key = key.substr(first, key.find_last_not_of(" \t\r") + 1 - first);
    constexpr std::string_view kPortAddress = "port address";
    return std::equal(key.begin(), key.end(), kPortAddress.begin(), kPortAddress.end(),
                      [](char c, char lower) { return std::tolower(static_cast<unsigned char>(c)) == lower; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    platform::ProfileText profile(input);
    profile.Int("Settings", "Port Address", 888);
    profile.LineProblem();
    profile.Set("Settings", "Port Address", "632");
    const std::string written = profile.Contents();
    if (platform::ProfileText(written).Int("Settings", "Port Address", 888) != 632) {
        std::abort();
    }
    // Every other line is still there, in its order.
    const std::vector<std::string_view> before = Lines(input);
    const std::vector<std::string_view> after = Lines(written);
    size_t next = 0;
    for (const std::string_view line : before) {
        if (SetsThePort(line)) {
            continue;
        }
        while (next < after.size() && after[next] != line) {
            ++next;
        }
        if (next == after.size()) {
            std::abort();
        }
        ++next;
    }
    return 0;
}
