#pragma once

#include <cstddef>
#include <string>

namespace ui {

// A range of text in UTF-16 code units, as the platform counts text length
// (a Chinese character is 1, an emoji 2).
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    bool operator==(const TextRange&) const = default;
    size_t end() const { return location + length; }
};

// Length of UTF-8 text in UTF-16 code units.
size_t utf16Length(const std::string& text);
// Byte offset of the UTF-16 index (clamped to the text; never inside a character).
size_t utf8OffsetOfUtf16Index(const std::string& text, size_t index);
// The text with `range` (UTF-16, clamped) replaced.
std::string replaceUtf16Range(const std::string& text, TextRange range, const std::string& replacement);
std::string utf16Substring(const std::string& text, TextRange range);
// The byte length of the UTF-8 character starting at text[offset].
size_t utf8CharLength(const std::string& text, size_t offset);

}  // namespace ui
