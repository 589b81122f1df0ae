#include <gtest/gtest.h>

#include <string>

#include "platform/core/LocalizedStrings.h"
#include "platform/im/ImErrorText.h"

namespace {

bool hasLatinLetters(const std::string& text)
{
    for (char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            return true;
        }
    }
    return false;
}

// Every error text of the chat reads in the member's words from the
// bundle's table; without a table it reads as the development text, and a
// text the chat has no words for reads as itself.
TEST(ImErrorTextTest, EveryErrorOfTheChatReadsInTheMembersWords)
{
    platform::reloadLocalizedStrings();
    const auto texts = platform::imErrorDevelopmentTexts();
    ASSERT_FALSE(texts.empty());
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        const std::string described = platform::imErrorDescription(text.c_str());
        EXPECT_FALSE(described.empty());
        EXPECT_FALSE(hasLatinLetters(described)) << described;
    }
    EXPECT_EQ(platform::imErrorDescription("not logged in"), "尚未登录");
    EXPECT_EQ(platform::imErrorDescription("something new"), "something new");

    platform::setLocalizedStrings("{}");
    for (const auto& text : texts) {
        EXPECT_EQ(platform::imErrorDescription(text.c_str()), text);
    }
    platform::reloadLocalizedStrings();
}

}  // namespace
