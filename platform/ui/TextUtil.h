#pragma once

#include <cstddef>
#include <string>

#include "platform/core/Utf16.h"

namespace ui {

// A range of text in UTF-16 code units, as the platform counts text length
// (a Chinese character is 1, an emoji 2).
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    bool operator==(const TextRange&) const = default;
    size_t end() const { return location + length; }
};

// Length of UTF-8 text in UTF-16 code units (counted in platform/core).
using platform::utf16Length;
// Byte offset of the UTF-16 index (clamped to the text; never inside a character).
size_t utf8OffsetOfUtf16Index(const std::string& text, size_t index);
// The text with `range` (UTF-16, clamped) replaced.
std::string replaceUtf16Range(const std::string& text, TextRange range, const std::string& replacement);
std::string utf16Substring(const std::string& text, TextRange range);
// The byte length of the UTF-8 character starting at text[offset].
using platform::utf8CharLength;

// Where UTF-16 indexes fall in a UTF-8 text that is being edited: the text's
// UTF-16 length kept through its edits, and the last position found, from
// which the next one is walked to. An edit at the caret so costs the edit,
// not the length of the text. A text that changed without it being told (its
// byte length differs) is counted again from the start.
class Utf16Cursor {
public:
    struct Position {
        size_t byte = 0;  // offset into the UTF-8 text
        size_t unit = 0;  // the UTF-16 index there
    };

    // Counts the text from the start.
    void reset(const std::string& text);
    size_t length(const std::string& text);
    // The character boundary at a UTF-16 index, as utf8OffsetOfUtf16Index
    // finds it (clamped to the text; an index inside a surrogate pair moves
    // past the pair).
    Position locate(const std::string& text, size_t index);
    // Bytes [from.byte, to.byte) became `replacement`; `text` is the text
    // after the change. The cursor rests after the replacement.
    void replaced(const std::string& text, Position from, Position to, const std::string& replacement);
    // Whether every character of the text is a whole UTF-8 sequence (so the
    // text may be read backwards from any character boundary).
    bool wellFormed(const std::string& text);

private:
    void sync(const std::string& text);

    size_t bytes_ = static_cast<size_t>(-1);
    size_t length_ = 0;
    Position hint_;
    bool wellFormed_ = true;
};

}  // namespace ui
