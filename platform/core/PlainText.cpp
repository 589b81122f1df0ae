#include "platform/core/PlainText.h"

#include <cstdint>

namespace platform {
namespace {

// Whether `c` is a control character other than a tab and the line breaks
// (the Unicode category Cc: U+0000 to U+001F, U+007F to U+009F).
bool refusedControl(uint32_t c)
{
    if (c == '\t' || c == '\n' || c == '\r') {
        return false;
    }
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

bool isPlainText(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t at = 0; at < size;) {
        const unsigned char lead = bytes[at];
        if (lead < 0x80) {
            if (refusedControl(lead)) {
                return false;
            }
            ++at;
            continue;
        }
        // The sequence's length and the bounds of its second byte, which
        // shut out the overlong forms, the surrogates and what passes U+10FFFF.
        size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        uint32_t c = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;  // a continuation byte without its lead, or no lead UTF-8 has
        }
        if (size - at < length) {
            return false;
        }
        for (size_t i = 1; i < length; ++i) {
            const unsigned char next = bytes[at + i];
            if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
                return false;
            }
            c = (c << 6) | (next & 0x3F);
        }
        if (refusedControl(c)) {
            return false;
        }
        at += length;
    }
    return true;
}

}  // namespace platform
