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

// The section a trimmed line opens, if it is a section header.
std::optional<std::string_view> SectionName(std::string_view trimmed) {
    if (trimmed.size() < 2 || trimmed.front() != '[') {
        return std::nullopt;
    }
    size_t close = trimmed.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return Trim(trimmed.substr(1, close - 1));
}

// The key of a trimmed "key=value" line; comments and other lines have none.
std::optional<std::string_view> KeyName(std::string_view trimmed) {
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

KeyPosition FindKey(const ProfileText& profile, const std::string& section, const std::string& key) {
    KeyPosition found;
    bool inSection = false;
    for (size_t i = 0; i < profile.LineCount(); ++i) {
        // Trimmed once: every profile read scans all its lines.
        const std::string_view line = Trim(profile.Line(i));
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
        if (!line.empty()) {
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
    // One string for all the lines, each ending in '\n' (a last line without one gets it).
    text_.reserve(contents.size() + 1);
    text_.append(contents);
    if (!text_.empty() && text_.back() != '\n') {
        text_.push_back('\n');
    }
    lines_.reserve(static_cast<size_t>(std::count(text_.begin(), text_.end(), '\n')));
    for (size_t start = 0; start < text_.size();) {
        const size_t end = text_.find('\n', start);
        lines_.push_back(Span{start, end - start});
        start = end + 1;
    }
    crlf_ = !lines_.empty() && Line(0).size() > 0 && Line(0).back() == '\r';
}

std::string ProfileText::String(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    KeyPosition position = FindKey(*this, section, key);
    return position.key ? ValueOf(Line(*position.key)) : defaultValue;
}

uint32_t ProfileText::Int(const std::string& section, const std::string& key, uint32_t defaultValue) const {
    const std::string value = String(section, key, "");
    return value.empty() ? defaultValue : ParseProfileInt(value);
}

void ProfileText::ReplaceLine(size_t index, const std::string& line) {
    Span& span = lines_[index];
    text_.replace(span.start, span.length, line);
    const size_t oldLength = span.length;
    span.length = line.size();
    for (size_t i = index + 1; i < lines_.size(); ++i) {
        lines_[i].start = lines_[i].start + line.size() - oldLength;
    }
}

void ProfileText::InsertLine(size_t index, const std::string& line) {
    const size_t start = index < lines_.size() ? lines_[index].start : text_.size();
    text_.insert(start, line + '\n');
    for (size_t i = index; i < lines_.size(); ++i) {
        lines_[i].start += line.size() + 1;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), Span{start, line.size()});
}

void ProfileText::Set(const std::string& section, const std::string& key, const std::string& value) {
    const std::string lineEnd = crlf_ ? "\r" : "";
    const std::string keyLine = key + "=" + value + lineEnd;

    KeyPosition position = FindKey(*this, section, key);
    if (position.key) {
        ReplaceLine(*position.key, keyLine);
    } else if (position.section) {
        InsertLine(position.sectionEnd, keyLine);
    } else {
        if (!lines_.empty() && !Trim(Line(lines_.size() - 1)).empty()) {
            InsertLine(lines_.size(), lineEnd);
        }
        InsertLine(lines_.size(), "[" + section + "]" + lineEnd);
        InsertLine(lines_.size(), keyLine);
    }
}

std::string ProfileText::Contents() const {
    return text_;
}

std::string ProfileText::LineProblem() const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view trimmed = Trim(Line(i));
        const bool comment = !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
        if (!trimmed.empty() && !comment && !SectionName(trimmed) && !KeyName(trimmed)) {
            return "line " + std::to_string(i + 1) + " is neither a [section] nor a key=value line";
        }
    }
    return {};
}

}  // namespace platform
