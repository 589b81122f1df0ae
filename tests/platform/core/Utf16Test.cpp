#include <gtest/gtest.h>

#include <string>

#include "platform/core/AccountRules.h"
#include "platform/core/Utf16.h"

namespace {

// Text is measured in UTF-16 units, one count for the inputs and the
// password rule: a character of the basic plane is one, an emoji two; a
// stray byte is a character of its own.
TEST(Utf16Test, TheInputsAndThePasswordRuleCountTheSameUnits)
{
    struct Case {
        std::string text;
        size_t units;
    };
    const Case cases[] = {
        {"", 0},
        {"abcdef", 6},
        {"密码密码密码", 6},
        {"é", 1},
        {"😀", 2},
        {"abcd😀", 6},
        {"abc😀", 5},
        {"\x80", 1},             // a continuation byte alone
        {std::string("\xF0\x9F", 2), 1},  // a 4-byte character cut short
        {"😀😀😀😀😀😀😀😀😀😀", 20},
        {"😀😀😀😀😀😀😀😀😀😀a", 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::utf16Length(c.text), c.units);
        EXPECT_EQ(account_rules::isPasswordLength(c.text),
                  c.units >= account_rules::kPasswordMinLength && c.units <= account_rules::kPasswordMaxLength);
    }
}

}  // namespace
