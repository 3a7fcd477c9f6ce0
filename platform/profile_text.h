#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The contents of an INI profile file, held in memory: read, changed and turned back into
// contents without a file (profile_file.h reads and writes the files).
//
//   [Settings]
//   Port Address=888
//
// Section and key names match without regard to case, and a key may hold spaces. Setting a
// value changes or adds that one line and keeps every other line (comments, other sections,
// the line ends) as it was.
class ProfileText {
public:
    explicit ProfileText(std::string_view contents);

    // The text of `key` in `section` without surrounding blanks, or `defaultValue` when the
    // section or the key is missing.
    std::string String(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    // The integer value of `key` in `section`, or `defaultValue` when the section or the key is
    // missing or the value is empty. A value that is not a number reads as 0; digits are read up
    // to the first other character, with an optional sign, and wrap at 32 bits.
    uint32_t Int(const std::string& section, const std::string& key, uint32_t defaultValue) const;
    // Sets `key` in `section` to `value`, adding the line, and the section, as needed.
    void Set(const std::string& section, const std::string& key, const std::string& value);

    // The contents to write: every line followed by a line feed.
    std::string Contents() const;
    // "line 3 is neither a [section] nor a key=value line" for the first such line; empty when
    // every line is a section, a setting, a comment or blank.
    std::string LineProblem() const;

    // The number of lines, and one line without its '\n' (a '\r' before it stays on the line).
    size_t LineCount() const { return lines_.size(); }
    std::string_view Line(size_t index) const {
        return std::string_view(text_).substr(lines_[index].start, lines_[index].length);
    }

private:
    // Where a line lies in the text. The lines are spans of one string, not a string each: a
    // profile is read far more often than it is changed.
    struct Span {
        size_t start;
        size_t length;
    };
    void ReplaceLine(size_t index, const std::string& line);
    void InsertLine(size_t index, const std::string& line);

    std::string text_;          // the lines, each followed by '\n'
    std::vector<Span> lines_;
    bool crlf_ = false;         // the contents end their lines with "\r\n"
};

}  // namespace platform
