/*
 * Checks RegexMatcher on mixed CJK, emoji and ASCII text. Matches come back in order, each with
 * its group texts and its ranges counted in UTF-16 units, and \w and \d take letters and digits of
 * any script. integerValue and digitValue turn such digits into numbers. A bad pattern and empty
 * text find nothing, a group that did not take part has empty text and a kNotFound location, and
 * one matcher serves several threads at once.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/graphics/RegexMatcher.h"

using namespace platform;

namespace {

TEST(RegexMatcherTest, ImageTagsInCjkTextInOrderWithGroupsAndUtf16Ranges)
{
    RegexMatcher matcher("\\[(\\w+?),(\\d+?),(\\d+?)\\]");
    ASSERT_TRUE(matcher.isValid());
    // "\xF0\x9F\x98\x80" is two UTF-16 units: ranges count it so.
    std::string text = "小明[pomar_community_detailOwner,30,15]回复\xF0\x9F\x98\x80[表情,２０,１５]:好";
    auto matches = matcher.matchesInText(text);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].text(), "[pomar_community_detailOwner,30,15]");
    // The match starts after the two units of the leading name and spans 35: a bracket, 27
    // characters of the name, a comma, 30, a comma, 15 and a bracket.
    EXPECT_EQ(matches[0].range(), (Utf16Span{2, 35}));
    EXPECT_EQ(matches[0].groups[1], "pomar_community_detailOwner");
    EXPECT_EQ(matches[0].groups[2], "30");
    // Group 3 starts at 2 + 1 + 27 + 1 + 2 + 1 = 34.
    EXPECT_EQ(matches[0].ranges[3], (Utf16Span{34, 2}));
    // \w and \d take CJK letters and full-width digits.
    EXPECT_EQ(matches[1].groups[1], "表情");
    // That is two units of the name, 35 of the first tag, two of the two characters between the
    // tags, and two of the emoji.
    EXPECT_EQ(matches[1].range().location, 2u + 35 + 2 + 2);
    EXPECT_EQ(RegexMatcher::integerValue(matches[1].groups[2]), 20);
    EXPECT_EQ(RegexMatcher::integerValue(matches[1].groups[3]), 15);
}

TEST(RegexMatcherTest, DigitsOfAnyScript)
{
    struct Case {
        std::string text;
        std::optional<long long> value;
    };
    // Digits of different scripts may mix in one number. Empty text, a letter, numerals that are
    // not digits and a value past the range of long long all give no value.
    const Case cases[] = {
        {"30", 30},
        {"３０", 30},                          // full-width
        {"\xD9\xA3\xD9\xA0", 30},              // Arabic-Indic
        {"1２3", 123},
        {"", std::nullopt},
        {"3a", std::nullopt},
        {"三十", std::nullopt},                // numerals, not digits
        {"99999999999999999999", std::nullopt},  // overflow
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegexMatcher::integerValue(c.text), c.value) << c.text;
    }
    EXPECT_EQ(RegexMatcher::digitValue(U'７'), 7);
    EXPECT_EQ(RegexMatcher::digitValue(U'x'), -1);
}

TEST(RegexMatcherTest, BadPatternAndEmptyTextFindNothing)
{
    RegexMatcher bad("([unclosed");
    EXPECT_FALSE(bad.isValid());
    EXPECT_FALSE(bad.error().empty());
    EXPECT_TRUE(bad.matchesInText("[unclosed").empty());
    EXPECT_EQ(bad.replaceAll("abc", "x"), "abc");

    RegexMatcher digits("\\d+");
    EXPECT_TRUE(digits.matchesInText("").empty());
    EXPECT_FALSE(digits.firstMatch("无数字").has_value());
    EXPECT_TRUE(digits.matchesWhole("１２"));
    EXPECT_FALSE(digits.matchesWhole("12a"));
    // Each run of digits becomes a single mark, because \d+ takes the whole run.
    EXPECT_EQ(digits.replaceAll("第3楼和第12楼", "#"), "第#楼和第#楼");
}

TEST(RegexMatcherTest, OptionalGroupThatDidNotTakePart)
{
    RegexMatcher matcher("a(b)?c");
    auto m = matcher.firstMatch("xac");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->groups[1], "");
    // kNotFound tells a group that did not take part from one that matched empty text.
    EXPECT_EQ(m->ranges[1].location, RegexMatch::kNotFound);
}

// One pattern serves several threads: every search runs its own matcher.
TEST(RegexMatcherTest, OnePatternSearchedFromSeveralThreadsAtOnce)
{
    RegexMatcher matcher("\\[(\\w+?),(\\d+?),(\\d+?)\\]");
    // Each thread counts its failures in its own slot, so the counters need no lock.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Each text differs by thread and by round, so a result leaking from another
                // thread's search would show up as a wrong group.
                std::string text = "第" + std::to_string(t) + "楼[face_" + std::to_string(i) + ",2" + std::to_string(t) +
                                   ",1" + std::to_string(i % 10) + "]后面";
                auto m = matcher.firstMatch(text);
                if (!m || m->groups[1] != "face_" + std::to_string(i) || m->groups[2] != "2" + std::to_string(t)) {
                    ++wrong[size_t(t)];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
