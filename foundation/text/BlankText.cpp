#include "foundation/text/BlankText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace {

bool showsNothing(UChar32 c)
{
    switch (c) {
    case 0x200B:  // zero width space
    case 0x200C:  // zero width non-joiner
    case 0x200D:  // zero width joiner
    case 0x2060:  // word joiner
    case 0xFEFF:  // zero width no-break space
        return true;
    default:
        return u_isUWhiteSpace(c);
    }
}

}  // namespace

bool isBlankText(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = int32_t(text.size());
    int32_t at = 0;
    while (at < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        // A malformed byte is something, not nothing.
        if (c < 0 || !showsNothing(c)) {
            return false;
        }
    }
    return true;
}
