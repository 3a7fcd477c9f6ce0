#include "platform/profile_text.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace platform {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Views, not copies: every value read or set searches the whole profile.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The section a line opens, if it is a section header.
std::optional<std::string_view> SectionName(std::string_view line) {
    std::string_view trimmed = Trim(line);
    if (trimmed.size() < 2 || trimmed.front() != '[') {
        return std::nullopt;
    }
    size_t close = trimmed.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return Trim(trimmed.substr(1, close - 1));
}

// The key of a "key=value" line; comments and other lines have none.
std::optional<std::string_view> KeyName(std::string_view line) {
    std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') {
        return std::nullopt;
    }
    size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return Trim(trimmed.substr(0, equals));
}

std::string ValueOf(std::string_view line) {
    return std::string(Trim(line.substr(line.find('=') + 1)));
}

struct KeyPosition {
    std::optional<size_t> section;   // line of the section header
    std::optional<size_t> key;       // line of the key within that section
    size_t sectionEnd = 0;           // one past the last non-blank line of the section
};

KeyPosition FindKey(const std::vector<std::string>& lines, const std::string& section, const std::string& key) {
    KeyPosition found;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (std::optional<std::string_view> name = SectionName(line)) {
            if (inSection) {
                break;
            }
            inSection = SameName(*name, section);
            if (inSection) {
                found.section = i;
                found.sectionEnd = i + 1;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (!Trim(line).empty()) {
            found.sectionEnd = i + 1;
        }
        std::optional<std::string_view> name = KeyName(line);
        if (name && SameName(*name, key) && !found.key) {
            found.key = i;
        }
    }
    return found;
}

// Reads a number as the profile functions of the original platform do: decimal digits after
// an optional sign, up to the first other character, wrapping at 32 bits.
uint32_t ParseProfileInt(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    }
    return negative ? 0u - value : value;
}

}  // namespace

ProfileText::ProfileText(std::string_view contents) {
    // Room for every line at once: a profile may hold many short lines.
    lines_.reserve(static_cast<size_t>(std::count(contents.begin(), contents.end(), '\n')) + 1);
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string_view::npos) {
            lines_.emplace_back(contents.substr(start));
            break;
        }
        lines_.emplace_back(contents.substr(start, end - start));
        start = end + 1;
    }
    crlf_ = !lines_.empty() && !lines_.front().empty() && lines_.front().back() == '\r';
}

std::string ProfileText::String(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    KeyPosition position = FindKey(lines_, section, key);
    return position.key ? ValueOf(lines_[*position.key]) : defaultValue;
}

uint32_t ProfileText::Int(const std::string& section, const std::string& key, uint32_t defaultValue) const {
    const std::string value = String(section, key, "");
    return value.empty() ? defaultValue : ParseProfileInt(value);
}

void ProfileText::Set(const std::string& section, const std::string& key, const std::string& value) {
    const std::string lineEnd = crlf_ ? "\r" : "";
    const std::string keyLine = key + "=" + value + lineEnd;

    KeyPosition position = FindKey(lines_, section, key);
    if (position.key) {
        lines_[*position.key] = keyLine;
    } else if (position.section) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(position.sectionEnd), keyLine);
    } else {
        if (!lines_.empty() && !Trim(lines_.back()).empty()) {
            lines_.push_back(lineEnd);
        }
        lines_.push_back("[" + section + "]" + lineEnd);
        lines_.push_back(keyLine);
    }
}

std::string ProfileText::Contents() const {
    size_t size = 0;
    for (const std::string& line : lines_) {
        size += line.size() + 1;
    }
    std::string contents;
    contents.reserve(size);
    for (const std::string& line : lines_) {
        contents += line;
        contents += '\n';
    }
    return contents;
}

std::string ProfileText::LineProblem() const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view trimmed = Trim(lines_[i]);
        const bool comment = !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
        if (!trimmed.empty() && !comment && !SectionName(trimmed) && !KeyName(trimmed)) {
            return "line " + std::to_string(i + 1) + " is neither a [section] nor a key=value line";
        }
    }
    return {};
}

}  // namespace platform
