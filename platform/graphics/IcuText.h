#pragma once

#include <unicode/unistr.h>

#include <cstdint>
#include <string>

namespace platform {

// UTF-8 text as ICU's UTF-16 string.
inline icu::UnicodeString toUnicode(const std::string& text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string toUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The UTF-16 units [start, start + length) of `text` as UTF-8.
inline std::string toUtf8(const icu::UnicodeString& text, int32_t start, int32_t length)
{
    std::string out;
    text.tempSubString(start, length).toUTF8String(out);
    return out;
}

}  // namespace platform
