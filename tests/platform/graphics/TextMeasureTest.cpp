#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/TextMeasure.h"
#include "tests/support/VisualOrder.h"

using namespace platform;

namespace {

const Size kUnlimited{kUnlimitedTextExtent, kUnlimitedTextExtent};
// Ten ideographs: each advances exactly one em in the CJK face.
const std::string kTenIdeographs = "一二三四五六七八九十";

}  // namespace

TEST(Font, ResolvesToTheCjkFaceWithItsLineHeight)
{
    ASSERT_EQ(Font::resolvedFamily(), "Noto Sans CJK SC");
    // The face's ascent + descent is 1.448 em.
    EXPECT_NEAR(Font::systemFont(17).lineHeight(), 24.6, 0.05);
    EXPECT_NEAR(Font::systemFont(14).lineHeight(), 14 * 1.448, 0.01);
    EXPECT_NEAR(Font::systemFont(17).ascender() + Font::systemFont(17).descender(), Font::systemFont(17).lineHeight(),
                1e-9);
}

TEST(Font, NamedFacesMapToRegularOrBold)
{
    struct Case {
        const char* name;
        bool bold;
    };
    const Case cases[] = {
        {"Helvetica", false},         {"HelveticaNeue-Light", false}, {"STHeitiSC-Light", false},
        {"Arial-BoldMT", true},       {"Helvetica-Bold", true},       {"PingFangSC-Medium", true},
        {"HelveticaNeue", false},
    };
    Font regular = Font::systemFont(15), bold = Font::boldSystemFont(15);
    for (const Case& c : cases) {
        Font font = Font::named(c.name, 15);
        EXPECT_EQ(font.bold, c.bold) << c.name;
        // Named faces measure as the system face of the same weight.
        Size expected = measureText("Hello 你好", c.bold ? bold : regular, kUnlimited);
        EXPECT_EQ(measureText("Hello 你好", font, kUnlimited), expected) << c.name;
    }
    EXPECT_GT(measureText("Hello", bold, kUnlimited).width, measureText("Hello", regular, kUnlimited).width);
}

TEST(TextMeasure, OneLineTakesTheLineHeight)
{
    const char* texts[] = {"Hello", "你好世界", "昵称 Nick 123", "赞👍", "a"};
    for (double size : {11.0, 14.0, 17.0}) {
        Font font = Font::systemFont(size);
        for (const char* text : texts) {
            Size unlimited = measureText(text, font, kUnlimited);
            EXPECT_DOUBLE_EQ(unlimited.height, font.lineHeight()) << text << " at " << size;
            EXPECT_GT(unlimited.width, 0) << text;
            // A width bound larger than the text changes nothing; zero means unlimited.
            EXPECT_EQ(measureText(text, font, {unlimited.width + 50, 0}), unlimited) << text;
            EXPECT_EQ(measureText(text, font, {0, 0}), unlimited) << text;
        }
    }
}

TEST(TextMeasure, IdeographsWrapAtTheWidth)
{
    Font font = Font::systemFont(14);
    double lineHeight = font.lineHeight();
    EXPECT_NEAR(measureText(kTenIdeographs, font, kUnlimited).width, 140, 1e-6);
    struct Case {
        double width;
        int lines;
        double measuredWidth;
    };
    const Case cases[] = {
        {140, 1, 140},  // exactly fits
        {139.9, 2, 126},
        {70, 2, 70},
        {56, 3, 56},  // 4 + 4 + 2
        {30, 5, 28},
        {10, 10, 14},  // a character wider than the bound still takes a line of its own
    };
    for (const Case& c : cases) {
        Size size = measureText(kTenIdeographs, font, {c.width, kUnlimitedTextExtent});
        EXPECT_NEAR(size.height, c.lines * lineHeight, 1e-6) << "width " << c.width;
        EXPECT_NEAR(size.width, c.measuredWidth, 1e-6) << "width " << c.width;
        EXPECT_EQ(lineCount(kTenIdeographs, font, c.width), c.lines) << "width " << c.width;
    }
}

TEST(TextMeasure, MixedTextWrapsAtWordsOrCharacters)
{
    Font font = Font::systemFont(15);
    // Mixed text wraps inside the bound, and the lines add up to the whole text.
    const std::string mixed = "中文 and English words 混排";
    double full = measureText(mixed, font, kUnlimited).width;
    Size wrapped = measureText(mixed, font, {full * 0.6, 0});
    EXPECT_DOUBLE_EQ(wrapped.height, 2 * font.lineHeight());
    EXPECT_LE(wrapped.width, full * 0.6);

    // Both modes break before "wonderful" (trailing spaces do not count): lines
    // break where the text engine's line breaking allows.
    const std::string text = "Hello wonderful world";
    double bound = measureText("Hello wonder", font, kUnlimited).width + 0.5;
    for (LineBreakMode mode : {LineBreakMode::WordWrap, LineBreakMode::CharWrap}) {
        Size wrapped = measureText(text, font, {bound, 0}, mode);
        EXPECT_DOUBLE_EQ(wrapped.width, measureText("wonderful", font, kUnlimited).width);
        EXPECT_DOUBLE_EQ(wrapped.height, 3 * font.lineHeight());
    }
    // A word longer than the line is broken inside in either mode.
    std::string longWord(40, 'w');
    Size broken = measureText(longWord, font, {100, 0});
    EXPECT_LE(broken.width, 100);
    EXPECT_GT(broken.height, font.lineHeight());
}

// Chinese text wraps between characters, but no line starts with closing
// punctuation ("，", "。", "！", "）", "”"…) and none ends with opening
// punctuation: in both wrapping modes, at every width where the words fit.
TEST(TextMeasure, NoLineStartsWithClosingPunctuation)
{
    const Font font = Font::systemFont(14);
    const std::string text = "欢迎来到Lunavy！我是周知远，有什么想聊的随时找我。他说：“好的，再见！”（明天见）";
    const AttributedString attributed(text, font);
    const std::vector<std::string> closing = {"，", "。", "！", "：", "”", "）"};
    const std::vector<std::string> opening = {"“", "（"};
    auto startsWith = [&](size_t at, const std::string& mark) { return text.compare(at, mark.size(), mark) == 0; };
    int breaks = 0;
    for (LineBreakMode mode : {LineBreakMode::WordWrap, LineBreakMode::CharWrap}) {
        for (double width = 100; width <= 300; width += 2) {
            const int lines = lineCount(text, font, width, mode);
            for (int line = 1; line < lines; ++line) {
                const int at = characterIndexAtPoint(attributed, width, {0.5, (line + 0.5) * font.lineHeight()}, mode);
                ASSERT_GT(at, 0) << width;
                ++breaks;
                for (const std::string& mark : closing) {
                    EXPECT_FALSE(startsWith(size_t(at), mark)) << "line " << line << " at " << width << " starts with " << mark;
                }
                for (const std::string& mark : opening) {
                    EXPECT_FALSE(size_t(at) >= mark.size() && startsWith(size_t(at) - mark.size(), mark))
                        << "line " << line - 1 << " at " << width << " ends with " << mark;
                }
            }
        }
    }
    EXPECT_GT(breaks, 200);
}

TEST(TextMeasure, EmojiSequencesMeasureAsOneGlyph)
{
    Font font = Font::systemFont(17);
    double one = measureText("😀", font, kUnlimited).width;
    ASSERT_GT(one, 0);
    const char* sequences[] = {
        "👍",
        "👍🏽",           // skin tone modifier
        "👨‍👩‍👧",     // joined family
        "🇨🇳",           // flag pair
        "❤️",            // heart with emoji presentation
    };
    for (const char* emoji : sequences) {
        EXPECT_NEAR(measureText(emoji, font, kUnlimited).width, one, 0.01) << emoji;
    }
    EXPECT_NEAR(measureText("😀😀😀", font, kUnlimited).width, 3 * one, 0.01);
    // Emoji do not make a line taller than the CJK face's line.
    EXPECT_DOUBLE_EQ(measureText("好😀", font, kUnlimited).height, font.lineHeight());
}

// Every paragraph runs left to right, as the interface does: neither a
// right-to-left word at its start nor one set apart in isolate marks turns
// the words after it around; isolate marks end what a direction mark inside
// them opened.
TEST(TextMeasure, ParagraphsRunLeftToRightAndIsolatesKeepTheirDirectionInside)
{
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"right-to-left letters first", "\u05D0\u05D1 回复 ab", "\u05D1\u05D0 回复 ab"},
        {"isolated right-to-left letters first", "\u2068\u05D0\u05D1\u2069回复ab", "\u05D1\u05D0回复ab"},
        {"an override closed by the isolate's end", "\u2068林\u202E小月\u2069回复陈默", "林月小回复陈默"},
        {"an embedding closed by the isolate's end", "\u2068ab\u202Bcd\u2069ef", "abcdef"},
        {"an override with no isolate runs on", "林\u202E小月回复", "林复回月小"},
    };
    const Font font = Font::systemFont(13);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testing_support::visualOrder(c.text, font, 300), c.shown);
    }
}

TEST(TextMeasure, EmptyTextIsZero)
{
    Font font = Font::systemFont(14);
    EXPECT_EQ(measureText("", font, kUnlimited), (Size{0, 0}));
    EXPECT_EQ(measureText("", font, {100, 100}), (Size{0, 0}));
    EXPECT_EQ(sizeThatFits("", font, {100, 100}, 0), (Size{0, 0}));
    EXPECT_EQ(measureAttributed(AttributedString(), kUnlimited), (Size{0, 0}));
    EXPECT_EQ(measureAttributed(AttributedString("", font), kUnlimited), (Size{0, 0}));
    EXPECT_EQ(lineCount("", font, 100), 0);
}

TEST(TextMeasure, LineSpacingAndHeightBound)
{
    Font font = Font::systemFont(14);
    double lineHeight = font.lineHeight();
    // Three lines of four, four and two ideographs.
    EXPECT_NEAR(measureText(kTenIdeographs, font, {56, 0}, LineBreakMode::WordWrap, 5).height, 3 * lineHeight + 2 * 5,
                1e-6);
    struct Case {
        double height;
        int lines;
    };
    const Case cases[] = {
        {0, 3},                   // unlimited
        {kUnlimitedTextExtent, 3},
        {3 * lineHeight, 3},
        {2.5 * lineHeight, 2},
        {lineHeight, 1},
        {lineHeight / 2, 1},  // at least one line counts
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(measureText(kTenIdeographs, font, {56, c.height}).height, c.lines * lineHeight, 1e-6)
            << "height " << c.height;
    }
}

TEST(TextMeasure, LabelSizeHonoursTheNumberOfLines)
{
    Font font = Font::systemFont(14);
    double lineHeight = font.lineHeight();
    std::string text = kTenIdeographs + kTenIdeographs;  // 280 points on one line
    struct Case {
        int numberOfLines;
        LineBreakMode mode;
        double width;
        double height;
    };
    const Case cases[] = {
        {0, LineBreakMode::WordWrap, 56, std::ceil(5 * lineHeight)},
        {2, LineBreakMode::TruncateTail, 56, std::ceil(2 * lineHeight)},
        {2, LineBreakMode::WordWrap, 56, std::ceil(2 * lineHeight)},
        {9, LineBreakMode::WordWrap, 56, std::ceil(5 * lineHeight)},
        // A one-line label reports its whole text whatever width it is offered.
        {1, LineBreakMode::TruncateTail, 280, std::ceil(lineHeight)},
    };
    for (const Case& c : cases) {
        Size size = sizeThatFits(text, font, {56, kUnlimitedTextExtent}, c.numberOfLines, c.mode);
        EXPECT_DOUBLE_EQ(size.height, c.height) << "lines " << c.numberOfLines;
        EXPECT_DOUBLE_EQ(size.width, c.width) << "lines " << c.numberOfLines;
    }
    // Sizes are whole points and never below the measured size.
    Size measured = measureText("Hello 你好", font, kUnlimited);
    Size label = sizeThatFits("Hello 你好", font, kUnlimited, 0);
    EXPECT_EQ(label.width, std::ceil(measured.width));
    EXPECT_EQ(label.height, std::ceil(measured.height));
}

TEST(TextMeasure, AttributedRunsMeasureLikeTheirParts)
{
    Font regular = Font::systemFont(15), bold = Font::boldSystemFont(15);
    AttributedString single("回复 Nick：你好", regular);
    EXPECT_EQ(measureAttributed(single, kUnlimited), measureText("回复 Nick：你好", regular, kUnlimited));

    AttributedString mixed;
    mixed.append({"Nick", bold, Color::systemBlue()});
    mixed.append({"：你好", regular});
    EXPECT_EQ(mixed.text(), "Nick：你好");
    EXPECT_NEAR(measureAttributed(mixed, kUnlimited).width,
                measureText("Nick", bold, kUnlimited).width + measureText("：你好", regular, kUnlimited).width, 0.01);

    // An inline picture takes its own width; a larger font makes the line taller.
    AttributedString pictured("ab", regular);
    AttributedString withPicture;
    withPicture.append({"a", regular});
    TextRun image;
    image.image = std::make_shared<Image>(2, 2, std::vector<uint32_t>(4, 0xff00ff00u), 1.0);
    image.imageSize = {16, 16};
    withPicture.append(image);
    withPicture.append({"b", regular});
    EXPECT_EQ(withPicture.text(), "a\xEF\xBF\xBC" "b");
    EXPECT_NEAR(measureAttributed(withPicture, kUnlimited).width, measureAttributed(pictured, kUnlimited).width + 16,
                0.01);
    AttributedString tall;
    tall.append({"a", regular});
    tall.append({"b", Font::systemFont(30)});
    EXPECT_DOUBLE_EQ(measureAttributed(tall, kUnlimited).height, Font::systemFont(30).lineHeight());
}

TEST(TextMeasure, CharacterIndexAtPoint)
{
    Font font = Font::systemFont(14);
    AttributedString text;
    text.append({"一二", font});
    text.append({"三四", font, Color::systemBlue()});
    struct Case {
        Point point;
        int index;
    };
    const Case cases[] = {
        {{1, 5}, 0},
        {{15, 5}, 3},   // the second ideograph starts at byte 3
        {{43, 5}, 9},   // inside the fourth
        {{57, 5}, -1},  // right of the text
        {{5, 40}, -1},  // below the text
        {{-1, 5}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(characterIndexAtPoint(text, 0, c.point), c.index) << c.point.x << "," << c.point.y;
    }
    // Wrapped at two characters a line, the third character is on the second line.
    EXPECT_EQ(characterIndexAtPoint(text, 28, {1, font.lineHeight() + 2}), 6);
}

TEST(TextMeasure, SameResultsOnEveryThreadAndFromTheCache)
{
    std::vector<std::string> texts;
    for (int i = 0; i < 40; ++i) {
        texts.push_back("第" + std::to_string(i) + "条消息：今天天气不错 😀 let's go " + std::string(i % 7, 'x'));
    }
    Font font = Font::systemFont(14);
    auto measureAll = [&] {
        std::vector<Size> sizes;
        for (const std::string& text : texts) {
            sizes.push_back(measureText(text, font, {120, 0}));
            sizes.push_back(measureText(text, font, kUnlimited));
        }
        return sizes;
    };
    clearTextMeasureCache();
    std::vector<Size> expected = measureAll();
    TextMeasureStats afterFirst = textMeasureStats();
    EXPECT_EQ(afterFirst.hits, 0);
    // Measured again, every size comes from the cache and is identical.
    EXPECT_EQ(measureAll(), expected);
    EXPECT_EQ(textMeasureStats().misses, afterFirst.misses);

    // The faces opened ahead on a thread of their own (while these threads
    // measure) change no size; a second start does nothing.
    clearTextMeasureCache();
    warmUpText();
    warmUpText();
    std::vector<std::vector<Size>> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        threads.emplace_back([&result, &measureAll] { result = measureAll(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& result : results) {
        EXPECT_EQ(result, expected);
    }
}

namespace {

// The cache stays within its byte budget by dropping the least recently used sizes.
TEST(TextMeasureCache, KeepsTheRecentlyUsedWithinItsBudget)
{
    Font font = Font::systemFont(14);
    clearTextMeasureCache();
    setTextMeasureCacheBudget(20 * 1024);
    std::vector<std::string> texts;
    for (int i = 0; i < 400; ++i) {
        texts.push_back("消息" + std::to_string(i));
    }
    const Size first = measureText(texts[0], font, {100, 0});
    for (const std::string& text : texts) {
        measureText(text, font, {100, 0});
        measureText(texts[0], font, {100, 0});  // kept in use
    }
    TextMeasureStats stats = textMeasureStats();
    EXPECT_LE(stats.bytes, 20u * 1024);
    EXPECT_LT(stats.entries, texts.size());
    // The size in constant use is still cached; the oldest of the rest is gone.
    const long long misses = stats.misses;
    EXPECT_EQ(measureText(texts[0], font, {100, 0}), first);
    EXPECT_EQ(textMeasureStats().misses, misses);
    measureText(texts[1], font, {100, 0});
    EXPECT_EQ(textMeasureStats().misses, misses + 1);
    // Keys that differ in any part are different entries.
    measureText(texts[0], font, {101, 0});
    measureText(texts[0], Font::boldSystemFont(14), {100, 0});
    measureText(texts[0], font, {100, 0}, LineBreakMode::CharWrap);
    EXPECT_EQ(textMeasureStats().misses, misses + 4);
    setTextMeasureCacheBudget(kDefaultTextMeasureCacheBytes);
    clearTextMeasureCache();
}

// Measuring reuses one layout per thread: what one call set (truncation, a
// line limit, a wrap width) does not leak into the next.
TEST(TextMeasureCache, ReusedLayoutGivesFreshResults)
{
    Font font = Font::systemFont(15);
    const std::string text = "今天天气不错，我们一起去看电影吧，周末有空吗？晚上见。社区活动报名了";
    clearTextMeasureCache();
    const Size unlimited = measureText(text, font, kUnlimited);
    const Size wrapped = measureText(text, font, {90, 0});
    clearTextMeasureCache();
    sizeThatFits(text, font, {90, 0}, 2, LineBreakMode::TruncateTail);
    EXPECT_EQ(measureText(text, font, kUnlimited), unlimited);
    sizeThatFits(text, font, {60, 0}, 1, LineBreakMode::TruncateMiddle);
    EXPECT_EQ(measureText(text, font, {90, 0}), wrapped);
    EXPECT_GT(wrapped.height, unlimited.height);
}

}  // namespace
