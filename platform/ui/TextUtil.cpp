/*
 * Maps UTF-16 indexes onto UTF-8 byte offsets and keeps a Utf16Cursor that remembers a text's
 * UTF-16 length and last located position. The free functions walk from the start on every call.
 * The cursor counts again from the start whenever the text's byte length differs from the one it
 * recorded. Through replaced() it instead adjusts its count by the size of the edit, unless either
 * text fails the UTF-8 check.
 */
#include "platform/ui/TextUtil.h"

#include <algorithm>

namespace ui {

// Counts a 4-byte sequence as two units (a surrogate pair) and any shorter one as one, stopping at
// the first boundary at or past index. For "😀a", index 1: n=4, units=2, i=4, and the loop ends, so
// the result is byte 4, after the pair. An index past the end gives text.size().
size_t utf8OffsetOfUtf16Index(const std::string& text, size_t index)
{
    size_t units = 0;
    size_t i = 0;
    while (i < text.size() && units < index) {
        size_t n = utf8CharLength(text, i);
        units += n == 4 ? 2 : 1;
        i += n;
    }
    return i;
}

std::string replaceUtf16Range(const std::string& text, TextRange range, const std::string& replacement)
{
    size_t begin = utf8OffsetOfUtf16Index(text, range.location);
    size_t end = utf8OffsetOfUtf16Index(text, range.location + range.length);
    // end falls below begin only when location + length wraps around size_t; taking the max turns
    // that into an insertion at begin.
    end = std::max(begin, end);
    return text.substr(0, begin) + replacement + text.substr(end);
}

std::string utf16Substring(const std::string& text, TextRange range)
{
    size_t begin = utf8OffsetOfUtf16Index(text, range.location);
    size_t end = utf8OffsetOfUtf16Index(text, range.location + range.length);
    // The same wrap gives an empty substring rather than a negative length.
    return text.substr(begin, std::max(begin, end) - begin);
}

namespace {

// Every lead byte followed by as many continuation bytes as it announces (as
// utf8CharLength reads them), and no continuation byte on its own.
bool isWellFormedUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte sets the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
        // 11110xxx four. Any other lead byte, such as a lone continuation byte, gives 0 and fails.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Also fails a sequence cut short by the end of the text.
        if (n == 0 || i + n > text.size()) {
            return false;
        }
        for (size_t k = 1; k < n; ++k) {
            // Every following byte must be a continuation byte, 10xxxxxx.
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += n;
    }
    return true;
}

}  // namespace

void Utf16Cursor::reset(const std::string& text)
{
    // The byte length is all that sync compares, so it must be recorded with every count.
    bytes_ = text.size();
    length_ = utf16Length(text);
    hint_ = {};
    wellFormed_ = isWellFormedUtf8(text);
}

void Utf16Cursor::sync(const std::string& text)
{
    // A rewrite that keeps the byte size (one letter for another) is not caught here, so such
    // edits must be reported through replaced or reset.
    if (text.size() != bytes_) {
        reset(text);
    }
}

size_t Utf16Cursor::length(const std::string& text)
{
    sync(text);
    return length_;
}

bool Utf16Cursor::wellFormed(const std::string& text)
{
    sync(text);
    return wellFormed_;
}

Utf16Cursor::Position Utf16Cursor::locate(const std::string& text, size_t index)
{
    sync(text);
    // An index at or past the length, including any index into an empty text, clamps to the end.
    if (index >= length_) {
        return {text.size(), length_};
    }
    Position at;
    if (index >= hint_.unit) {
        at = hint_;
    } else if (wellFormed_ && index > hint_.unit / 2) {
        // Back from the last position, one character at a time, while the
        // boundary before is still at or past the index.
        at = hint_;
        // Depends on wellFormed_, since skipping continuation bytes backwards is only sound when
        // each belongs to a whole sequence.
        while (at.byte > 0) {
            size_t start = at.byte - 1;
            while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
                --start;
            }
            const size_t units = at.byte - start == 4 ? 2 : 1;
            // Stops before passing below index, so an index inside a pair rests after the pair, as
            // the forward walk would leave it.
            if (at.unit - units < index) {
                break;
            }
            at = {start, at.unit - units};
        }
        hint_ = at;
        return at;
    }
    // Walks forward either from the hint or from {0,0} when the index is at or below half the
    // hint's unit.
    while (at.byte < text.size() && at.unit < index) {
        const size_t n = utf8CharLength(text, at.byte);
        at.unit += n == 4 ? 2 : 1;
        at.byte += n;
    }
    hint_ = at;
    return at;
}

void Utf16Cursor::replaced(const std::string& text, Position from, Position to, const std::string& replacement)
{
    // The replaced byte count plus the new bytes must match the recorded size; otherwise, or with
    // malformed bytes on either side, everything is counted again.
    if (!wellFormed_ || !isWellFormedUtf8(replacement) ||
        text.size() + (to.byte - from.byte) != bytes_ + replacement.size()) {
        // Bytes that could join what surrounds them, or a change out of step: count again.
        reset(text);
        return;
    }
    const size_t inserted = utf16Length(replacement);
    bytes_ = text.size();
    // For a 10-unit text with units [3,5) replaced by "é": 10 - 2 + 1 = 9, and the hint moves to
    // unit 4, after the insertion.
    length_ = length_ - (to.unit - from.unit) + inserted;
    hint_ = {from.byte + replacement.size(), from.unit + inserted};
}

}  // namespace ui
