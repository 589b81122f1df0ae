/*
 * Measures UTF-8 text in UTF-16 units from lead bytes alone: utf16Length steps by utf8CharLength
 * and counts two units for each four-byte sequence.
 */
#include "platform/core/Utf16.h"

#include <algorithm>

namespace platform {

size_t utf8CharLength(const std::string& text, size_t offset)
{
    if (offset >= text.size()) {
        return 0;
    }
    unsigned char c = static_cast<unsigned char>(text[offset]);
    // Continuation bytes and invalid lead bytes count as one byte.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    return std::min(n, text.size() - offset);
}

size_t utf16Length(const std::string& text)
{
    size_t units = 0;
    for (size_t i = 0; i < text.size();) {
        size_t n = utf8CharLength(text, i);
        units += n == 4 ? 2 : 1;
        i += n;
    }
    return units;
}

}  // namespace platform
