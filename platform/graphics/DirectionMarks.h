#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The direction and isolate marks: U+200E, U+200F, the embeddings and
// overrides U+202A … U+202E and the isolates U+2066 … U+2069. They turn the
// direction of the text around them and take no place on the screen.
bool isDirectionMark(char32_t c);
// The isolates among them, U+2066 … U+2069 (U+2069 closes the others).
bool isIsolateMark(char32_t c);
// The direction or isolate mark whose UTF-8 (three bytes) starts at
// text[offset], or 0 when none does.
char32_t directionMarkAt(std::string_view text, size_t offset);
// The text without its direction and isolate marks: as it is seen.
std::string withoutDirectionMarks(std::string_view text);

}  // namespace platform
