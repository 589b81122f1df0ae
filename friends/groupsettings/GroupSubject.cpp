#include "friends/groupsettings/GroupSubject.h"

#include <cstdint>

#include "foundation/text/Localized.h"

namespace {

bool isBlankCodePoint(char32_t c)
{
    static constexpr char32_t kBlanks[] = {U'\t',  U'\n',  U'\v',  U'\f',  U'\r',  U' ',   0x85,   0xA0,
                                           0x1680, 0x180E, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF};
    for (char32_t blank : kBlanks) {
        if (c == blank) {
            return true;
        }
    }
    // The en and em spaces up to the hair space, and the zero-width space.
    return c >= 0x2000 && c <= 0x200B;
}

}  // namespace

bool isUsableGroupSubject(const std::string& subject)
{
    size_t i = 0;
    while (i < subject.size()) {
        const auto lead = static_cast<unsigned char>(subject[i]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > subject.size()) {
            // Not a blank in any reading: the subject has something in it.
            return true;
        }
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            c = (c << 6) | (static_cast<unsigned char>(subject[i + k]) & 0x3F);
        }
        if (!isBlankCodePoint(c)) {
            return true;
        }
        i += length;
    }
    return false;
}

std::string refusedGroupSubjectHint()
{
    return Localized("group.create.inputName");
}
