/*
 * Finds grapheme-cluster boundaries in UTF-8 text by converting it to UTF-16 and walking an ICU
 * character break iterator, so every answer is in UTF-16 units. Each public function converts the
 * text afresh, takes the thread's one iterator through iteratorFor, which points it at that text,
 * and reads boundaries from the first one onward. The clusterAround and startBefore helpers turn
 * an index into the cluster that holds it. When the iterator cannot be created, every function
 * works on code points instead of clusters. Each iterator pointer is used only while the local
 * string it was set to is alive.
 */
#include "platform/graphics/ComposedCharacters.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <unicode/utf16.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/graphics/IcuText.h"

namespace platform {

namespace {

// One character iterator per thread (creating one loads the break rules).
icu::BreakIterator* iteratorFor(const icu::UnicodeString& text)
{
    // Created once per thread on first use. If ICU reports a failure, the pointer stays null for
    // the life of the thread and every caller takes its code-point branch.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(it) : nullptr;
    }();
    if (iterator) {
        // setText also moves the iterator back to the start of the new text, so each caller begins
        // a fresh walk.
        iterator->setText(text);
    }
    return iterator.get();
}

// The whole character around a UTF-16 index (index < length): found by
// walking the boundaries from the start, since the iterator's own look-ups
// move an index inside a surrogate pair before searching.
std::pair<int32_t, int32_t> clusterAround(icu::BreakIterator* it, const icu::UnicodeString& u, int32_t index)
{
    if (!it) {
        // Without an iterator a character is one code point: getChar32Start moves an index on a
        // trail surrogate back to its lead, and moveIndex32 steps one code point on.
        int32_t start = u.getChar32Start(index);
        return {start, u.moveIndex32(start, 1)};
    }
    int32_t previous = it->first();
    // Boundaries come in ascending order: the first one past index closes the cluster, and the one
    // before it opens it. Example: 'a' followed by a four-unit flag has boundaries 0, 1, 5, so
    // index 3 gives {1, 5}. The walk is linear in the text on every call.
    for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next()) {
        if (b > index) {
            return {previous, b};
        }
        previous = b;
    }
    // Reached only when no boundary lies past index; the callers keep index below the length.
    return {previous, u.length()};
}

int32_t startBefore(icu::BreakIterator* it, const icu::UnicodeString& u, int32_t index)
{
    // The caret may be anywhere up to the length, and the character before it is the one holding
    // index - 1. In the example above, a caret at 5 gives 1, and a caret at 0 gives 0.
    index = std::min(index, u.length());
    if (index <= 0) {
        return 0;
    }
    return clusterAround(it, u, index - 1).first;
}

}  // namespace

std::string lastComposedCharacter(const std::string& text)
{
    icu::UnicodeString u = toUnicode(text);
    int32_t start = startBefore(iteratorFor(u), u, u.length());
    return toUtf8(u, start, u.length() - start);
}

std::string dropLastComposedCharacter(const std::string& text)
{
    icu::UnicodeString u = toUnicode(text);
    int32_t start = startBefore(iteratorFor(u), u, u.length());
    return toUtf8(u, 0, start);
}

Utf16Span composedCharacterRangeAt(const std::string& text, size_t utf16Index)
{
    icu::UnicodeString u = toUnicode(text);
    auto length = static_cast<size_t>(u.length());
    if (utf16Index >= length) {
        return {length, 0};
    }
    // An index inside a cluster gives the whole cluster: index 3 in the flag above gives location
    // 1, length 4.
    auto [start, end] = clusterAround(iteratorFor(u), u, static_cast<int32_t>(utf16Index));
    return {static_cast<size_t>(start), static_cast<size_t>(end - start)};
}

size_t composedCharacterStartBefore(const std::string& text, size_t utf16Index)
{
    icu::UnicodeString u = toUnicode(text);
    auto index = static_cast<int32_t>(std::min(utf16Index, static_cast<size_t>(u.length())));
    return static_cast<size_t>(startBefore(iteratorFor(u), u, index));
}

size_t composedCharacterCount(const std::string& text)
{
    icu::UnicodeString u = toUnicode(text);
    icu::BreakIterator* it = iteratorFor(u);
    if (!it) {
        return static_cast<size_t>(u.countChar32());
    }
    size_t count = 0;
    // first() yields 0 and each later boundary closes one cluster, so this counts the boundaries
    // after the start; an empty text counts 0.
    for (int32_t b = it->first(); (b = it->next()) != icu::BreakIterator::DONE;) {
        ++count;
    }
    return count;
}

std::vector<size_t> composedCharacterEnds(const std::string& text)
{
    icu::UnicodeString u = toUnicode(text);
    std::vector<size_t> ends;
    icu::BreakIterator* it = iteratorFor(u);
    if (!it) {
        for (int32_t at = 0; at < u.length();) {
            at = u.moveIndex32(at, 1);
            ends.push_back(static_cast<size_t>(at));
        }
        return ends;
    }
    // Each entry is a boundary after 0, so the last entry equals the text's length, and an empty
    // text gives an empty vector.
    for (int32_t b = it->first(); (b = it->next()) != icu::BreakIterator::DONE;) {
        ends.push_back(static_cast<size_t>(b));
    }
    return ends;
}

std::string limitKeepingWholeCharacters(const std::string& text, size_t maxUtf16)
{
    icu::UnicodeString u = toUnicode(text);
    if (static_cast<size_t>(u.length()) <= maxUtf16) {
        return text;
    }
    auto limit = static_cast<int32_t>(maxUtf16);
    auto [start, clusterEnd] = clusterAround(iteratorFor(u), u, limit);
    // Example: 'ab' then the four-unit flag, limit 3. The cluster at 3 is {2, 6} and starts before
    // the limit, so the text is kept whole to 6. With limit 2, the cluster starts at the limit and
    // the cut is at 2.
    int32_t end = start < limit ? clusterEnd : limit;
    return toUtf8(u, 0, end);
}

std::string prefixWithinLength(const std::string& text, size_t maxUtf16)
{
    icu::UnicodeString u = toUnicode(text);
    if (static_cast<size_t>(u.length()) <= maxUtf16) {
        return text;
    }
    // The start of the cluster at the limit: with 'ab' and the flag and limit 3 that is 2, giving
    // 'ab'.
    int32_t end = clusterAround(iteratorFor(u), u, static_cast<int32_t>(maxUtf16)).first;
    return toUtf8(u, 0, end);
}

std::vector<std::string> splitAtUtf16Indexes(const std::string& text, std::vector<size_t> indexes)
{
    icu::UnicodeString u = toUnicode(text);
    const auto length = static_cast<size_t>(u.length());
    // indexes is taken by value, so sorting leaves the caller's vector alone; duplicate indexes
    // give empty pieces.
    std::sort(indexes.begin(), indexes.end());
    std::vector<std::string> pieces;
    pieces.reserve(indexes.size() + 1);
    int32_t start = 0;
    for (size_t index : indexes) {
        auto cut = static_cast<int32_t>(std::min(index, length));
        // Only a surrogate pair is kept whole here, not a whole cluster: a cut on a trail
        // surrogate that follows a lead moves one unit on.
        if (cut > 0 && cut < u.length() && U16_IS_TRAIL(u.charAt(cut)) && U16_IS_LEAD(u.charAt(cut - 1))) {
            ++cut;
        }
        // Keeps each cut at or after the previous one, so no piece has a negative length.
        cut = std::max(cut, start);
        pieces.push_back(toUtf8(u, start, cut - start));
        start = cut;
    }
    pieces.push_back(toUtf8(u, start, u.length() - start));
    return pieces;
}

}  // namespace platform
