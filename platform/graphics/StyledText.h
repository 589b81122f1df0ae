#pragma once

// Attributed text from a plain text and styled stretches of it, counted in
// UTF-16 code units as the platform counts text (a Chinese character is 1,
// a character outside the Basic Multilingual Plane 2).

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/ComposedCharacters.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextMeasure.h"

namespace platform {

// A stretch of the text with the font and colour it takes instead of the base's.
struct StyledRange {
    Utf16Span range;
    std::optional<Font> font;
    std::optional<Color> color;
};

// The text as runs: every character in `base` (its font, colour, line spacing
// and the rest), then each range with its font and colour, a later range
// winning where two overlap. Ranges are clamped to the text; a range edge
// inside a surrogate pair moves past the pair. Neighbouring characters of the
// same style share one run.
AttributedString styledText(const std::string& text, const TextRun& base, const std::vector<StyledRange>& ranges);

}  // namespace platform
