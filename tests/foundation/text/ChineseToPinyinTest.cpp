/*
 * Exercises ChineseToPinyin in four ways: whole-string conversion to upper-case pinyin, the
 * syllable table looked up by a row-and-cell code, the section letter used for sorting, and the
 * first pinyin character. ASCII letters are upper-cased and some ASCII punctuation is mapped, with
 * '{' to '[', '`' to '@' and '~' to '^'. Full-width letters, Chinese punctuation and characters
 * outside the tables contribute nothing. An empty input gives no value at all, which differs from
 * a non-empty input that converts to an empty string.
 */
#include <gtest/gtest.h>

#include "foundation/text/ChineseToPinyin.h"

namespace {

TEST(ChineseToPinyinTest, NamesInUpperCasePinyin)
{
    struct Case {
        const char* text;
        const char* pinyin;
    };
    // Syllables with ü are written with a plain U, so 女 gives NU and 绿 gives LU. Digits and spaces
    // pass through unchanged, as "1 2" shows.
    const Case cases[] = {
        {"张三", "ZHANGSAN"},
        {"李四", "LISI"},
        {"Tom猫", "TOMMAO"},
        {"abc_xyz{}", "ABC_XYZ[]"},
        {"a`~", "A@^"},
        {"女神", "NUSHEN"},
        {"绿色", "LUSE"},
        {"驴", "LU"},
        // Characters outside the pinyin order of their level get their readings.
        {"二狗", "ERGOU"},
        {"儿而耳尔饵洱贰", "ERERERERERERER"},
        {"逼", "BI"},
        {"嘎嘎", "GAGA"},
        {"噶", "GA"},
        {"凑", "COU"},
        {"怠", "DAI"},
        {"楔", "XIE"},
        // Level 2, ordered by radical.
        {"亍兀丐廿", "CHUWUGAINIAN"},
        {"佴尬呒嗯嗲岑楱耨鼾齄", "ERGAMNDIACENCOUNOUHANZHA"},
        {"闾恧", "LUNU"},
        // Full-width letters and Chinese punctuation give nothing.
        {"ｊａｃｋ", ""},
        {"，。", ""},
        // Characters outside the tables are skipped whole, never turned into digits.
        {"😀小明", "XIAOMING"},
        {"喆哲", "ZHE"},
        {"A😀B", "AB"},
        {"1 2", "1 2"},
    };
    for (const auto& c : cases) {
        auto pinyin = ChineseToPinyin::pinyinFromChineseString(c.text);
        ASSERT_TRUE(pinyin) << c.text;
        EXPECT_EQ(*pinyin, c.pinyin) << c.text;
    }
    // Empty input yields an absent optional, not an empty string. The first-character check below
    // relies on that difference.
    EXPECT_FALSE(ChineseToPinyin::pinyinFromChineseString(""));
}

TEST(ChineseToPinyinTest, SyllablesByRowCellCode)
{
    struct Case {
        int code;
        const char* syllable;
    };
    // Codes outside the filled table give an empty syllable rather than failing. These include
    // cell 00 (1600), a code past the last (8795), the codes between 5589 and 5601, zero and
    // negatives.
    const Case cases[] = {
        {1601, "A"},   {1602, "A"},    {1603, "AI"},    {5589, "ZUO"},  {1738, "BI"},  {2294, "ER"},
        {2301, "ER"},  {2302, "FA"},   {2434, "GA"},    {2435, "GAI"},  {5601, "CHU"}, {5706, "ER"},
        {6246, "GA"},  {6328, "M"},    {6437, "N"},     {6439, "DIA"},  {6515, "CEN"}, {7308, "COU"},
        {8181, "NOU"}, {8793, "HAN"},  {8794, "ZHA"},   {1600, ""},     {101, ""},     {8795, ""},
        {5590, ""},    {5695, ""},     {5600, ""},      {0, ""},        {-5, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pinyinSyllableForCode(c.code), c.syllable) << c.code;
    }
}

TEST(ChineseToPinyinTest, SectionLetters)
{
    struct Case {
        const char* text;
        char letter;
    };
    // Anything not starting with a letter or a character that has a syllable gets '#'. That covers
    // digits, empty text, an emoji, Chinese punctuation, a leading '_' and 鿦.
    const Case cases[] = {
        {"abc", 'A'}, {"Zoe", 'Z'},    {"张三", 'Z'}, {"哦", 'E'},  {"一", 'Y'}, {"丁", 'D'}, {"丂", 'K'},
        {"七", 'Q'},  {"中国", 'Z'},   {"国", 'G'},   {"的", 'D'},  {"龥", 'Y'}, {"123", '#'}, {"", '#'},
        {"鿦", '#'},  {"😀", '#'},     {"，", '#'},   {"_a", '#'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChineseToPinyin::sortSectionTitle(c.text), c.letter) << c.text;
    }
}

// The first character alone is the first character of the whole pinyin.
TEST(ChineseToPinyinTest, FirstCharacterOfThePinyin)
{
    // The inputs include leading characters that convert to nothing (an emoji, Chinese
    // punctuation), a leading space, a mapped punctuation mark, digits, and texts that convert to
    // nothing at all.
    for (const char* text : {"张三", "abc", "zoe", "`x", "😀李", "，。王", "鿦", "😀", "", "12", " 陈", "龥a"}) {
        const auto whole = ChineseToPinyin::pinyinFromChineseString(text);
        const auto first = ChineseToPinyin::firstPinyinCharacter(text);
        // When the whole conversion is absent or empty, firstPinyinCharacter must give no value
        // rather than some placeholder character.
        if (whole && !whole->empty()) {
            ASSERT_TRUE(first.has_value()) << text;
            EXPECT_EQ(*first, whole->front()) << text;
        } else {
            EXPECT_FALSE(first.has_value()) << text;
        }
    }
}

}  // namespace
