#include "platform/ui/TextUtil.h"

#include <algorithm>

namespace ui {

size_t utf8CharLength(const std::string& text, size_t offset)
{
    if (offset >= text.size()) {
        return 0;
    }
    unsigned char c = static_cast<unsigned char>(text[offset]);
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
    end = std::max(begin, end);
    return text.substr(0, begin) + replacement + text.substr(end);
}

std::string utf16Substring(const std::string& text, TextRange range)
{
    size_t begin = utf8OffsetOfUtf16Index(text, range.location);
    size_t end = utf8OffsetOfUtf16Index(text, range.location + range.length);
    return text.substr(begin, std::max(begin, end) - begin);
}

}  // namespace ui
