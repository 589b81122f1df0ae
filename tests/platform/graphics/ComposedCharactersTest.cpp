/*
 * Checks the helpers that treat text as whole user-perceived characters (grapheme clusters) while
 * measuring positions in UTF-16 units. They find, drop, count and locate clusters, and cut text to
 * a length without splitting one. One table of endings drives most checks: each pairs a prefix
 * with a final cluster and that cluster's UTF-16 length.
 */
#include <gtest/gtest.h>

#include "platform/graphics/ComposedCharacters.h"

using namespace platform;

namespace {

// Texts ending in one whole character of several UTF-16 units.
struct Ending {
    const char* what;
    std::string prefix;
    std::string last;
    // Number of UTF-16 units in `last`, which the range and end checks add to the prefix's own
    // unit count.
    size_t lastUnits;
};

// Each `last` must form a single cluster and each `prefix` must end on a cluster boundary, or the
// drop and range checks fail. The counts reflect that characters outside the basic plane take two
// units each.
const Ending kEndings[] = {
    {"thumb with skin tone", "好的", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 4},
    {"flag", "a", "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3", 4},
    {"family joined by ZWJ", "家",
     "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6", 11},
    {"combining acute", "caf", "e\xCC\x81", 2},
    {"two combining marks", "x", "a\xCC\x81\xCC\xA3", 3},
    {"heart with variation selector", "I ", "\xE2\x9D\xA4\xEF\xB8\x8F", 2},
    {"CJK", "你好", "世", 1},
    {"plain face", "", "\xF0\x9F\x98\x80", 2},
};

TEST(ComposedCharactersTest, LastCharacterAndDropTakeTheWholeCluster)
{
    for (const auto& c : kEndings) {
        SCOPED_TRACE(c.what);
        std::string text = c.prefix + c.last;
        EXPECT_EQ(lastComposedCharacter(text), c.last);
        EXPECT_EQ(dropLastComposedCharacter(text), c.prefix);
    }
    EXPECT_EQ(lastComposedCharacter(""), "");
    EXPECT_EQ(dropLastComposedCharacter(""), "");
}

TEST(ComposedCharactersTest, RangeAroundAnIndexCoversTheCluster)
{
    for (const auto& c : kEndings) {
        SCOPED_TRACE(c.what);
        // The trailing "z" makes sure the final cluster is found from the middle of the text and
        // not only at its end.
        std::string text = c.prefix + c.last + "z";
        size_t start = composedCharacterRangeAt(c.prefix + "z", 0).location;  // 0 for any prefix
        EXPECT_EQ(start, 0u);
        // An index far past the end is clamped, so this gives the start of the last cluster, which
        // is exactly the prefix's length in UTF-16 units.
        size_t prefixUnits = composedCharacterStartBefore(c.prefix + c.last, 1000);
        // Every unit inside the cluster, not just its first, must map to the same span, so a caret
        // or tap in the middle of a surrogate pair or combining sequence selects the whole
        // character.
        for (size_t i = prefixUnits; i < prefixUnits + c.lastUnits; ++i) {
            EXPECT_EQ(composedCharacterRangeAt(text, i), (Utf16Span{prefixUnits, c.lastUnits})) << "index " << i;
        }
        // A caret anywhere inside or right after the cluster deletes from its start.
        EXPECT_EQ(composedCharacterStartBefore(text, prefixUnits + c.lastUnits), prefixUnits);
        EXPECT_EQ(composedCharacterStartBefore(text, prefixUnits + 1), prefixUnits);
    }
}

// The ends of the whole characters, in UTF-16 units, agree with the count
// and with the clusters: each ending's last character ends the text.
TEST(ComposedCharactersTest, CharacterEndsMarkEachWholeCharacter)
{
    for (const auto& c : kEndings) {
        SCOPED_TRACE(c.what);
        const std::string text = c.prefix + c.last + "z";
        const std::vector<size_t> ends = composedCharacterEnds(text);
        ASSERT_EQ(ends.size(), composedCharacterCount(text));
        const size_t prefixUnits = composedCharacterStartBefore(c.prefix + c.last, 1000);
        ASSERT_GE(ends.size(), 2u);
        // The second-to-last end marks where the final cluster stops, and the last end is one unit
        // further because of the single-unit "z".
        EXPECT_EQ(ends[ends.size() - 2], prefixUnits + c.lastUnits);
        EXPECT_EQ(ends.back(), prefixUnits + c.lastUnits + 1);
    }
    EXPECT_TRUE(composedCharacterEnds("").empty());
}

TEST(ComposedCharactersTest, OutOfRangeAndEmptyInputsHaveDefinedResults)
{
    EXPECT_EQ(composedCharacterRangeAt("", 0), (Utf16Span{0, 0}));
    // An index past the end gives an empty span at the end of the text (location 2 for "ab"), not
    // an error.
    EXPECT_EQ(composedCharacterRangeAt("ab", 7), (Utf16Span{2, 0}));
    EXPECT_EQ(composedCharacterStartBefore("", 5), 0u);
    // A caret past the end of "ab" is treated as being at the end, so the character before it
    // starts at unit 1.
    EXPECT_EQ(composedCharacterStartBefore("ab", 99), 1u);
    EXPECT_EQ(composedCharacterCount(""), 0u);
    EXPECT_EQ(limitKeepingWholeCharacters("", 3), "");
    EXPECT_EQ(prefixWithinLength("abc", 0), "");
}

TEST(ComposedCharactersTest, CountsClusters)
{
    std::string family =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6";
    // Two CJK characters, the ZWJ family as one cluster, and e with a combining acute as one more
    // gives 4.
    EXPECT_EQ(composedCharacterCount("中文" + family + "e\xCC\x81"), 4u);
}

TEST(ComposedCharactersTest, LengthLimitsNeverCutACharacter)
{
    std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // 4 units
    std::string title29 = std::string(29, 'a');
    struct Case {
        std::string text;
        size_t limit;
        // `keeping` may run past the limit to finish a character; `within` never exceeds it.
        std::string keeping;  // a straddling character stays
        std::string within;   // a straddling character goes
    };
    const Case cases[] = {
        {title29 + thumb, 30, title29 + thumb, title29},
        {title29 + "b" + thumb, 30, title29 + "b", title29 + "b"},
        {std::string(35, 'x'), 30, std::string(30, 'x'), std::string(30, 'x')},
        {"一二三四五", 3, "一二三", "一二三"},
        {"ab", 30, "ab", "ab"},
        {"e\xCC\x81" "e\xCC\x81", 3, "e\xCC\x81" "e\xCC\x81", "e\xCC\x81"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(limitKeepingWholeCharacters(c.text, c.limit), c.keeping);
        EXPECT_EQ(prefixWithinLength(c.text, c.limit), c.within);
    }
}

}  // namespace
