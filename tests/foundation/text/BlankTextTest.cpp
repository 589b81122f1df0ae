/*
 * Checks isBlankText and trimmedText against tables of UTF-8 inputs. White space, line breaks and
 * invisible format characters count as blank, while letters, combining marks, the soft hyphen and
 * malformed or cut-off byte sequences count as content.
 */
#include "foundation/text/BlankText.h"

#include <gtest/gtest.h>

namespace {

TEST(BlankTextTest, WhiteSpaceLineBreaksAndInvisibleFormatCharactersAreBlank)
{
    struct Case {
        const char* name;
        std::string text;
        bool blank;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"spaces and tabs", " \t  ", true},
        {"line breaks", "\n\r\n\v\f", true},
        {"next line, line and paragraph separators", "\u0085\u2028\u2029", true},
        {"no-break, ideographic and the typographic spaces", "\u00A0\u3000\u2002\u2009\u200A\u202F\u205F", true},
        {"zero-width space, joiners and direction marks", "\u200B\u200C\u200D\u200E\u200F", true},
        {"direction embeddings and overrides", "\u202A\u202B\u202C\u202D\u202E", true},
        {"word joiner and invisible operators", "\u2060\u2061\u2062\u2063\u2064", true},
        {"direction isolates", "\u2066\u2067\u2068\u2069", true},
        {"byte order mark", "\uFEFF", true},
        {"a letter among blanks", " \u200F好\u3000", false},
        {"a mark alone shows", "\u0301", false},
        {"a soft hyphen is not one of the invisible ones", "\u00AD", false},
        {"a malformed byte is something", std::string("\xFF"), false},
        {"a cut-off character is something", std::string(" \xE4\xB8"), false},
    };
    for (const auto& c : cases) {
        // The trace puts the case name into each failure, since most of these inputs print as
        // nothing.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isBlankText(c.text), c.blank);
    }
}

TEST(BlankTextTest, TrimmingTakesBlanksFromBothEndsOnly)
{
    struct Case {
        std::string text;
        std::string trimmed;
    };
    // Trimming stops at the first non-blank character from each end. Inner spaces stay, malformed
    // bytes are never blank and so survive at the edges, and an all-blank or empty text trims to
    // empty.
    const Case cases[] = {
        {" 苏 ", "苏"},
        {"\u3000\t苏 小 明\n\u200F", "苏 小 明"},
        {"苏", "苏"},
        {"   ", ""},
        {"", ""},
        {std::string(" \xFF "), std::string("\xFF")},
        {std::string("\xE4\xB8 "), std::string("\xE4\xB8")},
        {"e\u0301 ", "e\u0301"},
    };
    for (const auto& c : cases) {
        // PrintToString escapes the text, so invisible and malformed bytes stay readable in the
        // trace.
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(trimmedText(c.text), c.trimmed);
    }
}

}  // namespace
