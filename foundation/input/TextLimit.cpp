#include "foundation/input/TextLimit.h"

#include <algorithm>
#include <vector>

#include "platform/graphics/ComposedCharacters.h"
#include "platform/graphics/IcuText.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace {

// The most UTF-16 units one character may take (the longest emoji
// sequences, a family with skin tones, take 15).
constexpr size_t kLongestCharacter = 32;

// The whole characters of a text, found in one walk: how many, and the
// UTF-16 length of the longest.
struct WholeCharacters {
    size_t count = 0;
    size_t longest = 0;
};

WholeCharacters wholeCharacters(const std::string& text)
{
    const std::vector<size_t> ends = platform::composedCharacterEnds(text);
    WholeCharacters found{ends.size(), 0};
    size_t start = 0;
    for (size_t end : ends) {
        found.longest = std::max(found.longest, end - start);
        start = end;
    }
    return found;
}

template <class Input>
bool gate(Input& input, ui::TextRange range, const std::string& replacement, size_t limit)
{
    const std::string fit = fittingReplacement(input.text(), range, replacement, limit);
    if (fit == replacement) {
        return true;
    }
    if (!fit.empty()) {
        input.replace(range, fit);
    }
    return false;
}

}  // namespace

size_t characterCount(const std::string& text)
{
    return platform::composedCharacterCount(text);
}

bool fitsLimit(const std::string& text, size_t limit)
{
    return characterCount(text) <= limit;
}

size_t charactersLeft(const std::string& text, size_t limit)
{
    const size_t count = characterCount(text);
    return count >= limit ? 0 : limit - count;
}

std::string fittingReplacement(const std::string& text, ui::TextRange range, const std::string& replacement,
                               size_t limit)
{
    // Deleting is always possible, even where it splits what was one character.
    if (replacement.empty()) {
        return replacement;
    }
    const size_t length = ui::utf16Length(text);
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    const std::string kept = ui::replaceUtf16Range(text, range, "");
    const size_t keptCount = characterCount(kept);
    // A text over the limit (one set whole, not typed) may be edited but not grown.
    const size_t allowed = std::max(limit, characterCount(text));
    if (keptCount >= allowed) {
        return std::string();
    }
    // The typed characters count as typed: a mark or a joined piece typed on
    // its own takes a place of its own, even where it then joins the
    // character before it, so nothing glues onto a full text.
    const std::vector<size_t> ends = platform::composedCharacterEnds(replacement);
    const icu::UnicodeString typed = platform::toUnicode(replacement);
    const size_t fitting = std::min(ends.size(), allowed - keptCount);
    auto withFirst = [&](size_t count) {
        return count == ends.size() ? replacement
                                    : platform::toUtf8(typed, 0, static_cast<int32_t>(ends[count - 1]));
    };
    // What the input then keeps never counts more than the limit, and no
    // character grows past the longest a reader can meet (marks or joined
    // pieces typed one by one onto one character stop there).
    const size_t longestAllowed = std::max(kLongestCharacter, wholeCharacters(text).longest);
    auto fits = [&](size_t count) {
        const WholeCharacters after = wholeCharacters(ui::replaceUtf16Range(text, range, withFirst(count)));
        return after.count <= allowed && after.longest <= longestAllowed;
    };
    if (fitting == 0 || fits(fitting)) {
        return fitting == 0 ? std::string() : withFirst(fitting);
    }
    // Fewer typed characters never make the text longer nor a character
    // longer: the most that fit are found by halving, a few walks over the
    // text however long the paste.
    size_t low = 0, high = fitting - 1;
    while (low < high) {
        const size_t middle = high - (high - low) / 2;
        if (fits(middle)) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low == 0 ? std::string() : withFirst(low);
}

bool limitTyping(ui::TextField& field, ui::TextRange range, const std::string& replacement, size_t limit)
{
    return gate(field, range, replacement, limit);
}

bool limitTyping(ui::TextView& view, ui::TextRange range, const std::string& replacement, size_t limit)
{
    return gate(view, range, replacement, limit);
}
