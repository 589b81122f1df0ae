/*
 * Recognises direction and isolate marks by code point and finds them in UTF-8 by decoding
 * three-byte sequences in place. withoutDirectionMarks uses this to copy text without them.
 */
#include "platform/graphics/DirectionMarks.h"

namespace platform {

bool isDirectionMark(char32_t c)
{
    return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || isIsolateMark(c);
}

bool isIsolateMark(char32_t c)
{
    return c >= 0x2066 && c <= 0x2069;
}

char32_t directionMarkAt(std::string_view text, size_t offset)
{
    // Every mark lies in U+2000 … U+2FFF: E2 80..BF 80..BF in UTF-8.
    if (offset + 2 >= text.size() || static_cast<unsigned char>(text[offset]) != 0xE2) {
        return 0;
    }
    const auto second = static_cast<unsigned char>(text[offset + 1]);
    const auto third = static_cast<unsigned char>(text[offset + 2]);
    if ((second & 0xC0) != 0x80 || (third & 0xC0) != 0x80) {
        return 0;
    }
    // Example: E2 80 8E gives 0x80 & 0x3F = 0 and 0x8E & 0x3F = 0x0E, so the code point is U+200E.
    const char32_t c = 0x2000 | (char32_t(second & 0x3F) << 6) | char32_t(third & 0x3F);
    return isDirectionMark(c) ? c : 0;
}

std::string withoutDirectionMarks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (directionMarkAt(text, i)) {
            // Together with the loop's own step, this skips all three bytes of the mark.
            i += 2;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace platform
