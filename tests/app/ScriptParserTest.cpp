#include <gtest/gtest.h>

#include "app/ScriptParser.h"

using runner::parseScriptLine;

namespace {

TEST(ScriptParserTest, SplitsWordsAndQuotedTexts)
{
    struct Case {
        const char* line;
        const char* name;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"tap \"登录\"", "tap", {"登录"}},
        {"  type \"请输入手机号码\"   \"13800000000\" ", "type", {"请输入手机号码", "13800000000"}},
        {"tap-at 10 20.5", "tap-at", {"10", "20.5"}},
        {"expect \"a \\\"b\\\" c\"", "expect", {"a \"b\" c"}},
        {"expect \"#1 in list\" # trailing comment", "expect", {"#1 in list"}},
        {"type \"field\" \"\"", "type", {"field", ""}},
        {"push-notification {\"aps\":1}", "push-notification", {"{aps:1}"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string error;
        auto command = parseScriptLine(c.line, 3, &error);
        ASSERT_TRUE(command);
        EXPECT_EQ(command->name, c.name);
        EXPECT_EQ(command->arguments, c.arguments);
        EXPECT_EQ(command->line, 3);
        EXPECT_TRUE(error.empty());
    }
    auto push = parseScriptLine("push-notification {\"aps\":{\"alert\":\"hi there\"}}  ", 1, nullptr);
    ASSERT_TRUE(push);
    EXPECT_EQ(push->rest, "{\"aps\":{\"alert\":\"hi there\"}}");
}

TEST(ScriptParserTest, BlankCommentAndBrokenLines)
{
    std::string error;
    EXPECT_FALSE(parseScriptLine("", 1, &error));
    EXPECT_FALSE(parseScriptLine("   # only a comment", 1, &error));
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(parseScriptLine("tap \"unterminated", 7, &error));
    EXPECT_EQ(error, "line 7: unterminated quote");
}

}  // namespace
