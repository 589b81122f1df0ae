#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/graphics/TextLines.h"
#include "platform/graphics/TextMeasure.h"

using namespace platform;

namespace {

const Font kInputFont = Font::systemFont(16);
constexpr double kInputWidth = 200;

// What a user types: ideographs, words, spaces, a long unbroken word,
// emoji, line breaks (single and doubled).
const std::vector<std::string> kPieces = {
    "周末", "去西湖边骑车", "，", "风很舒服。", "hello", " ", "world ", "supercalifragilisticexpialidocious",
    "😀", "👨‍👩‍👧", "\n", "\n\n", "a", "1234567890", "https://lunavy.app/a/very/long/address/without/breaks",
};

// The text's lines must be the whole text's, however it got there.
void expectAsWhole(TextLines& lines, const std::string& text, double width = kInputWidth)
{
    const Size kept = lines.size(text, kInputFont, width);
    const Size whole = measureText(text, kInputFont, {width, 0});
    ASSERT_DOUBLE_EQ(kept.height, whole.height) << "text: \"" << text << "\"";
    ASSERT_DOUBLE_EQ(kept.width, whole.width) << "text: \"" << text << "\"";
    ASSERT_EQ(lines.lineCount(text, kInputFont, width), lineCount(text, kInputFont, width)) << "text: \"" << text << "\"";
}

size_t utf8Boundary(const std::string& text, size_t at)
{
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) {
        ++at;
    }
    return at;
}

}  // namespace

TEST(TextLines, EditsAnywhereKeepTheLinesOfTheWholeText)
{
    std::mt19937 random(20240611);
    for (double width : {kInputWidth, 61.0}) {
        SCOPED_TRACE(width);
        TextLines lines;
        std::string text;
        for (int step = 0; step < 240; ++step) {
            const size_t at = utf8Boundary(text, text.empty() ? 0 : random() % (text.size() + 1));
            if (!text.empty() && random() % 4 == 0) {
                // A deletion of up to a few characters (never half of one).
                const size_t end = utf8Boundary(text, std::min(text.size(), at + 1 + random() % 12));
                text.erase(at, end - at);
                lines.edited(at, end - at, 0);
            } else {
                const std::string& piece = kPieces[random() % kPieces.size()];
                text.insert(at, piece);
                lines.edited(at, 0, piece.size());
            }
            if (random() % 3 == 0) {
                continue;  // several edits before the next question
            }
            expectAsWhole(lines, text, width);
        }
        expectAsWhole(lines, text, width);
    }
}

TEST(TextLines, TypingAtTheEndOfALongTextLaysOutAFewLines)
{
    TextLines lines;
    std::string text;
    const std::string word = "周末去西湖边骑车，风很舒服。hello world ";
    while (text.size() < 30000) {
        text += word;
    }
    lines.size(text, kInputFont, kInputWidth);
    const size_t wholeLines = lines.linesLaidOut();
    ASSERT_GT(wholeLines, 500u);

    for (const std::string ch : {"好", "a", " ", "\n", "😀"}) {
        const size_t before = lines.linesLaidOut();
        text += ch;
        lines.edited(text.size() - ch.size(), 0, ch.size());
        expectAsWhole(lines, text);
        EXPECT_LE(lines.linesLaidOut() - before, 4u) << "typing \"" << ch << "\"";
    }
    // A keystroke in the middle, and one deleting a line break there.
    const size_t middle = utf8Boundary(text, text.size() / 2);
    size_t before = lines.linesLaidOut();
    text.insert(middle, "x");
    lines.edited(middle, 0, 1);
    expectAsWhole(lines, text);
    EXPECT_LE(lines.linesLaidOut() - before, 16u);

    const size_t lineBreak = text.find('\n');
    ASSERT_NE(lineBreak, std::string::npos);
    before = lines.linesLaidOut();
    text.erase(lineBreak, 1);
    lines.edited(lineBreak, 1, 0);
    expectAsWhole(lines, text);
    EXPECT_LE(lines.linesLaidOut() - before, 16u);
}

TEST(TextLines, ChangesItWasNotToldOfAndOddTextsAreLaidOutWhole)
{
    TextLines lines;
    std::string text = "一二三四五六七八九十一二三四五六七八九十";
    expectAsWhole(lines, text);
    text += "多";  // not told: the length shows it
    expectAsWhole(lines, text);
    // Another font or width lays out again.
    EXPECT_DOUBLE_EQ(lines.size(text, Font::systemFont(20), 100).height,
                     measureText(text, Font::systemFont(20), {100, 0}).height);
    expectAsWhole(lines, text, 90);
    // Bytes that are no UTF-8, and an empty text.
    const std::string broken = "abc\xE4\x41 def \xFF";
    lines.reset();
    EXPECT_DOUBLE_EQ(lines.size(broken, kInputFont, kInputWidth).height,
                     measureText(broken, kInputFont, {kInputWidth, 0}).height);
    EXPECT_EQ(lines.size("", kInputFont, kInputWidth), Size());
    EXPECT_EQ(lines.lineCount("", kInputFont, kInputWidth), 0);
    // An edit that does not fit the text it was told of is no harm.
    lines.size(text, kInputFont, kInputWidth);
    lines.edited(text.size() + 10, 3, 1);
    expectAsWhole(lines, text);
}

TEST(TextLines, ASpaceTypedIntoAWordWiderThanALineMovesItsPieces)
{
    // The word is broken where it meets the edge; split, its first part may
    // go up to the line before.
    for (double width : {61.0, 100.0, 150.0}) {
        for (size_t at = 3; at < 60; at += 2) {
            TextLines lines;
            std::string text = "ab cd " + std::string(60, 'x') + " tail";
            lines.size(text, kInputFont, width);
            text.insert(at, " ");
            lines.edited(at, 0, 1);
            expectAsWhole(lines, text, width);
        }
    }
}
