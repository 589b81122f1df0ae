#include "foundation/text/BlankText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "platform/graphics/DirectionMarks.h"

namespace {

bool showsNothing(UChar32 c)
{
    if (platform::isDirectionMark(c) ||        // direction and isolate marks (those set around members' text too)
        (c >= 0x200B && c <= 0x200D) ||  // zero-width space, non-joiner, joiner
        (c >= 0x2060 && c <= 0x2064) ||  // word joiner, invisible operators
        c == 0x180E ||                   // Mongolian vowel separator (a space in older Unicode)
        c == 0xFEFF) {                   // zero-width no-break space
        return true;
    }
    return u_isUWhiteSpace(c);
}

// The byte offset after the next character from `at`, and whether it shows nothing.
bool nextShowsNothing(const std::string& text, int32_t& at)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    UChar32 c = 0;
    U8_NEXT(bytes, at, int32_t(text.size()), c);
    // A malformed byte is something, not nothing.
    return c >= 0 && showsNothing(c);
}

}  // namespace

bool isBlankText(const std::string& text)
{
    int32_t at = 0;
    while (at < int32_t(text.size())) {
        if (!nextShowsNothing(text, at)) {
            return false;
        }
    }
    return true;
}

std::string trimmedText(const std::string& text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = int32_t(text.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        if (!nextShowsNothing(text, next)) {
            break;
        }
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c = 0;
        U8_PREV(bytes, begin, previous, c);
        if (c < 0 || !showsNothing(c)) {
            break;
        }
        end = previous;
    }
    return text.substr(size_t(begin), size_t(end - begin));
}
