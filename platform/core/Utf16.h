#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Text is kept as UTF-8 and measured as the platform counts its length, in
// UTF-16 code units: one for a character of the basic plane (a Chinese
// character too), two for one beyond it (an emoji).

// The byte length of the UTF-8 character starting at text[offset] (a stray
// byte counts as a character of one byte; never past the end).
size_t utf8CharLength(const std::string& text, size_t offset);
// The length of UTF-8 text in UTF-16 code units.
size_t utf16Length(const std::string& text);

}  // namespace platform
