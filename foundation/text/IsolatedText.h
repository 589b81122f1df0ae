#pragma once

#include <string>
#include <string_view>

#include "platform/graphics/ComposedCharacters.h"

// Text a member wrote (a name, a title, a message) joined with other text:
// wrapped in FIRST STRONG ISOLATE (U+2068) … POP DIRECTIONAL ISOLATE
// (U+2069), so that its own direction, and the direction marks it holds
// (an override or embedding left open included), end where it ends and never
// turn the text around it. Isolate marks inside are balanced first: a pop the
// text did not open is dropped, an isolate it left open is closed, so the
// closing mark always closes the isolate opened here. An empty text stays
// empty.
std::string isolatedText(std::string_view text);

// The isolate marks.
inline constexpr const char* kFirstStrongIsolate = "\u2068";
inline constexpr const char* kPopDirectionalIsolate = "\u2069";

// A text joined piece by piece that remembers where each piece landed (in
// UTF-16 units, as rich text runs count): the application's own words as
// they are, a member's text isolated, its span covering the text without the
// isolate marks (an empty piece gives an empty span where it would stand).
class JoinedText {
public:
    platform::Utf16Span append(std::string_view piece);
    platform::Utf16Span appendIsolated(std::string_view piece);

    const std::string& text() const { return text_; }
    std::string take() { return std::move(text_); }
    size_t length() const { return length_; }

private:
    std::string text_;
    size_t length_ = 0;
};
