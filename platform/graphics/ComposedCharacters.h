#pragma once

// Whole characters as a reader sees them (grapheme clusters): an emoji with
// its skin tone, a flag, a family joined by zero-width joiners or a letter
// with combining marks is one character. Indices and lengths are in UTF-16
// units, as the text inputs count them; texts are UTF-8.

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

struct Utf16Span {
    size_t location = 0;
    size_t length = 0;
    size_t end() const { return location + length; }
    bool operator==(const Utf16Span&) const = default;
};

// The last whole character of the text (empty for an empty text).
std::string lastComposedCharacter(const std::string& text);
// The text without its last whole character.
std::string dropLastComposedCharacter(const std::string& text);
// The whole character that contains the UTF-16 index (an index at or past
// the end gives an empty span at the end).
Utf16Span composedCharacterRangeAt(const std::string& text, size_t utf16Index);
// The start of the whole character that ends at or straddles `utf16Index`:
// where a backwards delete from that caret begins (0 at the start).
size_t composedCharacterStartBefore(const std::string& text, size_t utf16Index);
// Number of whole characters.
size_t composedCharacterCount(const std::string& text);
// Where the whole characters of the text end, in UTF-16 units, in order
// (one walk over the text).
std::vector<size_t> composedCharacterEnds(const std::string& text);
// The text cut to at most `maxUtf16` units; a character that starts before
// the limit and reaches past it is kept whole, so the result may run over
// the limit by that one character but never ends in half of one.
std::string limitKeepingWholeCharacters(const std::string& text, size_t maxUtf16);
// The longest prefix of whole characters within `maxUtf16` units.
std::string prefixWithinLength(const std::string& text, size_t maxUtf16);
// The text cut at the UTF-16 indexes (taken in ascending order, clamped to
// the text; an index between the halves of a surrogate pair moves past the
// pair): one piece more than there are indexes, empty pieces included.
std::vector<std::string> splitAtUtf16Indexes(const std::string& text, std::vector<size_t> indexes);

}  // namespace platform
