/*
 * Tests isolatedText, which wraps member-entered text in first-strong-isolate and
 * pop-directional-isolate marks, one pair per paragraph. It also tests JoinedText, which builds a
 * line from isolated and plain pieces and reports UTF-16 spans for them. Stray pops are dropped
 * and isolates left open are closed, so the final pop always ends the isolate opened here. The
 * last test lays out a reply line with a real font and reads back its visual order, to show that
 * no direction mark escapes.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/text/IsolatedText.h"
#include "platform/ui/TextUtil.h"
#include "tests/support/VisualOrder.h"

namespace {

const std::string I = "\u2068";  // first strong isolate
const std::string P = "\u2069";  // pop directional isolate

TEST(IsolatedTextTest, MarksAreBalancedSoTheClosingMarkClosesTheIsolateOpenedHere)
{
    struct Case {
        const char* name;
        std::string text;
        std::string isolated;
    };
    // Each paragraph is isolated separately, and a CRLF stays as one break between two isolates.
    const Case cases[] = {
        {"plain text", "林小月", I + "林小月" + P},
        {"an empty text stays empty", "", ""},
        {"an override left open stays inside", "林小月\u202E", I + "林小月\u202E" + P},
        {"a pop the text did not open is dropped", "a\u2069b", I + "ab" + P},
        {"an isolate left open is closed", "a\u2067b", I + "a\u2067b" + P + P},
        {"isolates the text closes are kept", "\u2066x\u2069y", I + "\u2066x\u2069y" + P},
        {"a paragraph end ends the isolate and starts another", "a\u202E\nb", I + "a\u202E" + P + "\n" + I + "b" + P},
        {"a line break of two characters is kept whole", "a\r\nb", I + "a" + P + "\r\n" + I + "b" + P},
        {"an open isolate closes before a paragraph end", "\u2067a\u2029b",
         I + "\u2067a" + P + P + "\u2029" + I + "b" + P},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isolatedText(c.text), c.isolated);
    }
}

TEST(IsolatedTextTest, TheJoinedTextCountsSpansWithoutTheMarks)
{
    JoinedText joined;
    // The returned span starts after the opening mark: index 1, length 4, because the emoji takes
    // two UTF-16 units.
    const platform::Utf16Span name = joined.appendIsolated("小北😁");
    joined.append("回复");
    // An empty piece adds no marks and gets a zero-length span at the current end: 1 mark + 4 + 1
    // pop + 2 for 回复 = 8.
    const platform::Utf16Span empty = joined.appendIsolated("");
    EXPECT_EQ(joined.text(), I + "小北😁" + P + "回复");
    EXPECT_EQ(name, (platform::Utf16Span{1, 4}));
    EXPECT_EQ(empty, (platform::Utf16Span{8, 0}));
    // length() counts the marks too, so it matches the UTF-16 length of the whole text.
    EXPECT_EQ(joined.length(), ui::utf16Length(joined.text()));
}

// What a member typed, joined with the application's words, is laid out with
// those words in their own order, whatever direction marks it holds.
TEST(IsolatedTextTest, NoDirectionLeaksOutOfAnIsolatedText)
{
    struct Case {
        const char* name;
        std::string member;
        std::string shown;  // what the member text shows as, left to right
    };
    // The right-to-left name still shows its letters reversed inside its isolate, yet the words
    // after it stay in order.
    const Case cases[] = {
        {"an override at the end", "林小月\u202E", "林小月"},
        {"an override inside", "林\u202E小月", "林月小"},
        {"an embedding left open", "林小月\u202B", "林小月"},
        {"a left-to-right override", "abc\u202D", "abc"},
        {"a stray pop of isolate", "林小月\u2069\u202E", "林小月"},
        {"an isolate left open", "林小月\u2067", "林小月"},
        {"a right-to-left name", "\u05E9\u05DC\u05D5\u05DD", "\u05DD\u05D5\u05DC\u05E9"},
    };
    const platform::Font font = platform::Font::systemFont(13);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line =
            isolatedText(c.member) + "回复" + isolatedText("陈默") + ":" + isolatedText("我也想去");
        // visualOrder reads the laid-out line left to right at width 400. The application's words
        // must follow the member text unchanged.
        EXPECT_EQ(testing_support::visualOrder(line, font, 400), c.shown + "回复陈默:我也想去");
    }
}

}  // namespace
