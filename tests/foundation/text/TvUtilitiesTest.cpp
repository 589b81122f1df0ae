/*
 * Covers assorted helpers on a LoopTest fixture, whose advance call drives the run loop for the
 * timer test. The helpers are hex colour parsing, a Chinese-only text check, file and folder sizes
 * in mebibytes with cache clearing, Base64 decoding, text measurement, a repeating block timer and
 * the localized format functions. Each table states the accepted and rejected input forms of its
 * helper.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/text/Localized.h"
#include "foundation/text/TvUtilities.h"
#include "platform/core/Sandbox.h"
#include "tests/support/LoopTest.h"

namespace {

class TvUtilitiesTest : public testing_support::LoopTest {};

TEST_F(TvUtilitiesTest, ColoursFromHexTexts)
{
    struct Case {
        const char* text;
        double r, g, b, a;
    };
    // Surrounding white space and a 0x/0X or # prefix are stripped, leaving six digits. A
    // non-hexadecimal digit gives opaque black, while a wrong length gives fully transparent
    // black.
    const Case cases[] = {
        {"  #ff8800 \n", 1.0, 136 / 255.0, 0, 1},
        {"0xff8800", 1.0, 136 / 255.0, 0, 1},
        {"0X#FF8800", 1.0, 136 / 255.0, 0, 1},
        {"ff8800", 1.0, 136 / 255.0, 0, 1},
        {"#GG0000", 0, 0, 0, 1},
        {"#0G0000", 0, 0, 0, 1},  // reading stops at the first non-hexadecimal character
        {"#FFF", 0, 0, 0, 0},
        {"12345", 0, 0, 0, 0},
        {"#1234567", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        platform::Color color = UIColorHexString::colorwithHexString(c.text);
        EXPECT_NEAR(color.r, c.r, 1e-6);
        EXPECT_NEAR(color.g, c.g, 1e-6);
        EXPECT_NEAR(color.b, c.b, 1e-6);
        EXPECT_EQ(color.a, c.a);
    }
}

TEST_F(TvUtilitiesTest, ChineseTextCheck)
{
    struct Case {
        const char* text;
        bool chinese;
    };
    // Only a non-empty text in which every character passes as Chinese counts. Spaces, Latin
    // letters, punctuation, emoji and 鿦 all fail.
    const Case cases[] = {{"", false},       {"中文", true},   {"中 文", false}, {"中a", false},
                          {"一龥", true},    {"鿦", false},    {"，", false},    {"😀", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(NSStringValid::isChinese(c.text), c.chinese) << c.text;
    }
}

TEST_F(TvUtilitiesTest, SizesInMebibytesAndClearing)
{
    namespace fs = std::filesystem;
    std::string folder = platform::Sandbox::caches() + "/sizes";
    fs::create_directories(folder + "/inner/deeper");
    // 1048576 bytes is exactly one mebibyte, so fileSizeAtPath must return 1.0.
    std::ofstream(folder + "/big.bin", std::ios::binary) << std::string(1048576, 'x');
    std::ofstream(folder + "/inner/deeper/small.bin", std::ios::binary) << std::string(1024, 'y');

    EXPECT_EQ(TvRecordTools::fileSizeAtPath(folder + "/big.bin"), 1.0f);
    EXPECT_EQ(TvRecordTools::fileSizeAtPath(folder + "/missing"), 0.0f);
    EXPECT_TRUE(TvRecordTools::isFileExistWithPath(folder + "/inner"));
    EXPECT_FALSE(TvRecordTools::isFileExistWithPath(folder + "/missing"));
    float total = TvRecordTools::folderSizeAtPath(folder);
    // The files, plus the folders' own entries.
    EXPECT_GE(total, 1.0f + 1.0f / 1024);
    // Staying under 1.1 leaves room for the directory entries while catching a total counted in
    // the wrong unit.
    EXPECT_LT(total, 1.1f);
    EXPECT_EQ(TvRecordTools::folderSizeAtPath(folder + "/missing"), 0.0f);

    TvRecordTools::clearCache(folder);
    // clearCache empties the folder but keeps the folder itself.
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(TvRecordTools::folderSizeAtPath(folder), 0.0f);
}

TEST_F(TvUtilitiesTest, Base64Decoding)
{
    struct Case {
        std::string text;
        std::string bytes;
    };
    // Decoding is strict. A lone group of three characters, an inner space, data after padding,
    // too much padding and a trailing lone CR each give an empty result. CRLF or LF between groups
    // is accepted, and QUJDRA decodes its complete group and drops the two-character tail.
    const Case cases[] = {
        {"QUJD", "ABC"}, {"QUI=", "AB"},  {"QQ==", "A"},       {"QUJ", ""},       {"QUJD\r\nREVG", "ABCDEF"},
        {"QUJD\nREVG", "ABCDEF"}, {"QU JD", ""}, {"QQ==QQ", ""}, {"Q===", ""},    {"", ""},
        {"QUJD\r", ""},  {"QUJDRA", "ABC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::decodeString(c.text), c.bytes) << c.text;
    }
    size_t needed = 0;
    const unsigned char in[] = "QUJD";
    // With no output buffer, decode reports kBufferTooSmall and sets needed to what it would
    // write: four characters give three bytes.
    EXPECT_EQ(Base64::decode(nullptr, 0, needed, in, 4), Base64::kBufferTooSmall);
    EXPECT_EQ(needed, 3u);
}

TEST_F(TvUtilitiesTest, TextMeasuringForLayout)
{
    platform::Font font = platform::Font::systemFont(15);
    EXPECT_EQ(TvCaculateWidthOrHeight::getWidth("", font, 20), 0);
    // The one-line height of a short text serves as the height limit for the width measurements.
    double oneLine = TvCaculateWidthOrHeight::getHeight("你好", font, 300);
    double width = TvCaculateWidthOrHeight::getWidth("你好世界你好世界", font, oneLine);
    EXPECT_GT(width, TvCaculateWidthOrHeight::getWidth("你好", font, oneLine));
    // Half the width wraps the text onto more lines.
    EXPECT_GT(TvCaculateWidthOrHeight::getHeight("你好世界你好世界", font, static_cast<float>(width / 2)),
              1.5 * oneLine);
}

TEST_F(TvUtilitiesTest, BlockTimerRunsOnTheRunLoopUntilInvalidated)
{
    int fired = 0;
    auto timer = QvBlockTimer::qv_scheduledTimerWithTimeInterval(1.0, [&] { ++fired; }, true);
    // advance runs the loop for 3.5 seconds, so a repeating one-second timer fires at 1, 2 and 3.
    advance(3.5);
    EXPECT_EQ(fired, 3);
    timer->invalidate();
    advance(3);
    EXPECT_EQ(fired, 3);
}

TEST(LocalizedTest, FormatsFillTheirOneArgument)
{
    struct Case {
        std::string format;
        std::string text;
        std::string integer;
        std::string real;
    };
    // Each format takes one argument of whichever type is given. A text in a numeric slot is
    // inserted as is, and a number in %@ is written out. %.f rounds 1.5 to 2, %ld cuts it to 1,
    // and %% stays a literal percent sign.
    const Case cases[] = {
        {"%@已经是你的好友了", "小李已经是你的好友了", "7已经是你的好友了", "1.5已经是你的好友了"},
        {"%.1f分钟前", "小李分钟前", "7.0分钟前", "1.5分钟前"},
        {"%.f天前", "小李天前", "7天前", "2天前"},
        {"%ld天", "小李天", "7天", "1天"},
        {"100%% %d", "100% 小李", "100% 7", "100% 1"},
        {"无参数", "无参数", "无参数", "无参数"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(formatWithText(c.format, "小李"), c.text);
        EXPECT_EQ(formatWithInteger(c.format, 7), c.integer);
        EXPECT_EQ(formatWithDouble(c.format, 1.5), c.real);
    }
    setLocalizedStrings(R"({"known": "已知"})");
    EXPECT_EQ(Localized("known"), "已知");
    // An unknown key falls back to the key itself.
    EXPECT_EQ(Localized("friend.unknownKey"), "friend.unknownKey");
    // Text that is not JSON leaves no table, so even the known key comes back unchanged.
    setLocalizedStrings("not json");
    EXPECT_EQ(Localized("known"), "known");
    // Reloading restores the program's own table after the overrides.
    reloadLocalizedStrings();
    // The program's own table file.
    EXPECT_EQ(Localized("ok"), "确定");
}

}  // namespace
