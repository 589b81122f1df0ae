#include "foundation/input/TextLimit.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/graphics/ComposedCharacters.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace {

// The most UTF-16 units one character may take (the longest emoji
// sequences, a family with skin tones, take 15).
constexpr int32_t kLongestCharacter = 32;

// The UTF-16 offsets where the whole characters of `text` end, in order.
std::vector<int32_t> characterEnds(const icu::UnicodeString& text)
{
    std::vector<int32_t> ends;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (!it || U_FAILURE(status)) {
        for (int32_t at = 0; at < text.length();) {
            at = text.moveIndex32(at, 1);
            ends.push_back(at);
        }
        return ends;
    }
    it->setText(text);
    for (int32_t b = it->first(); (b = it->next()) != icu::BreakIterator::DONE;) {
        ends.push_back(b);
    }
    return ends;
}

// The UTF-16 length of the longest whole character of the text.
int32_t longestCharacter(const std::string& text)
{
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    int32_t longest = 0, start = 0;
    for (int32_t end : characterEnds(u)) {
        longest = std::max(longest, end - start);
        start = end;
    }
    return longest;
}

std::string toUtf8(const icu::UnicodeString& text, int32_t length)
{
    std::string out;
    text.tempSubString(0, length).toUTF8String(out);
    return out;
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
    const icu::UnicodeString typed = icu::UnicodeString::fromUTF8(replacement);
    const std::vector<int32_t> ends = characterEnds(typed);
    size_t fitting = std::min(ends.size(), allowed - keptCount);
    auto withFirst = [&](size_t count) {
        return count == ends.size() ? replacement : toUtf8(typed, ends[count - 1]);
    };
    // What the input then keeps never counts more than the limit, and no
    // character grows past the longest a reader can meet (marks or joined
    // pieces typed one by one onto one character stop there).
    const int32_t longestAllowed = std::max(kLongestCharacter, longestCharacter(text));
    auto fits = [&](size_t count) {
        const std::string after = ui::replaceUtf16Range(text, range, withFirst(count));
        return characterCount(after) <= allowed && longestCharacter(after) <= longestAllowed;
    };
    while (fitting > 0 && !fits(fitting)) {
        --fitting;
    }
    return fitting == 0 ? std::string() : withFirst(fitting);
}

bool limitTyping(ui::TextField& field, ui::TextRange range, const std::string& replacement, size_t limit)
{
    return gate(field, range, replacement, limit);
}

bool limitTyping(ui::TextView& view, ui::TextRange range, const std::string& replacement, size_t limit)
{
    return gate(view, range, replacement, limit);
}
