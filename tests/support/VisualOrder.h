#pragma once

// Header only: for test executables that link the graphics library.

#include <string>

#include "platform/graphics/TextMeasure.h"
#include "platform/graphics/DirectionMarks.h"

namespace testing_support {

// The characters of the line at height `y` of `laid` laid out at `width`,
// in the order they stand from left to right on the screen, read by hitting
// the laid-out line point by point. Direction and isolate marks
// (platform::isDirectionMark) are left out, being invisible.
inline std::string visualOrder(const platform::AttributedString& laid, double width, double y)
{
    const std::string text = laid.text();
    std::string out;
    int last = -1;
    for (double x = 0.25; x < width; x += 0.5) {
        const int index = platform::characterIndexAtPoint(laid, width, {x, y});
        if (index < 0 || index == last || size_t(index) >= text.size()) {
            continue;
        }
        last = index;
        size_t end = size_t(index) + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            ++end;
        }
        const std::string character = text.substr(size_t(index), end - size_t(index));
        if (!platform::directionMarkAt(character, 0)) {
            out += character;
        }
    }
    return out;
}

// The same for the first line of a plain text in `font`.
inline std::string visualOrder(const std::string& text, const platform::Font& font, double width)
{
    return visualOrder(platform::AttributedString(text, font), width, font.size / 2);
}

}  // namespace testing_support
