/*
 * Tests the script front end and the runner's command table. parseScriptLine splits one line into
 * a name, its arguments, the raw rest and its line number. checkScriptCommand gives a malformed
 * command one reason, or an empty string when it is fine. readScript reads a whole stream, drops
 * blank and comment lines, and stops at the first error, prefixed with its line number. The last
 * test ties the command table to usage() and to the README's table, so a form listed in only one
 * place fails.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/Runner.h"
#include "app/RunnerCommands.h"
#include "app/ScriptParser.h"

using runner::checkScriptCommand;
using runner::parseScriptLine;
using runner::readScript;

namespace {

TEST(ScriptParserTest, SplitsWordsAndQuotedTexts)
{
    // Each row gives a line and the name and arguments it must split into: backslash escapes
    // become quote marks, a "#" inside quotes stays text, and "" gives an empty argument.
    struct Case {
        const char* line;
        const char* name;
        std::vector<std::string> arguments;
    };
    // A bare word joins its quoted spans, so {"aps":1} becomes {aps:1}; the raw text survives only
    // in rest, checked after the loop.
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
        // The line number passed in must come back unchanged in command->line.
        auto command = parseScriptLine(c.line, 3, &error);
        ASSERT_TRUE(command);
        EXPECT_EQ(command->name, c.name);
        EXPECT_EQ(command->arguments, c.arguments);
        EXPECT_EQ(command->line, 3);
        EXPECT_TRUE(error.empty());
    }
    // rest keeps everything after the name, inner quotes and spaces included, with trailing spaces
    // trimmed; a null error pointer is accepted here.
    auto push = parseScriptLine("push-notification {\"aps\":{\"alert\":\"hi there\"}}  ", 1, nullptr);
    ASSERT_TRUE(push);
    EXPECT_EQ(push->rest, "{\"aps\":{\"alert\":\"hi there\"}}");
}

TEST(ScriptParserTest, BlankCommentAndBrokenLines)
{
    std::string error;
    // Blank and comment-only lines give no command and leave error empty, unlike a broken line,
    // which fails with a "line N: " message.
    EXPECT_FALSE(parseScriptLine("", 1, &error));
    EXPECT_FALSE(parseScriptLine("   # only a comment", 1, &error));
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(parseScriptLine("tap \"unterminated", 7, &error));
    EXPECT_EQ(error, "line 7: unterminated quote");
}

// Every command's arguments are checked before it runs: the well-formed
// lines pass, and each malformed one gets one reason.
TEST(ScriptParserTest, ChecksEachCommandsArgumentsBeforeItRuns)
{
    // Each of these must parse and then check with an empty reason.
    const char* good[] = {
        "tap \"登录\"", "tap \"@icon\"", "type \"手机号\" \"138\"", "clear \"密码\"", "return \"搜索\"",
        "tap-at 10 20.5", "hold \"头像\" 1.5", "hold-at 1 2 0", "swipe left", "swipe up \"全部\"", "row 3",
        "row 0 1", "swipe-row 2", "back", "wait 0.5", "settle", "expect \"首页\"", "dump", "snapshot a.png",
        "open-url lunavy://x", "push-notification {\"aps\": {\"alert\": \"hi\"}}", "network none", "camera on",
        "pick-date 1990.01.31", "open-screen MinePhotoAlbumVC 10086", "share-result cancel", "fail-next-logoff",
        "audio-route 2", "background", "foreground", "quit", "help",
    };
    for (const char* line : good) {
        SCOPED_TRACE(line);
        auto command = parseScriptLine(line, 1, nullptr);
        ASSERT_TRUE(command);
        EXPECT_EQ(checkScriptCommand(*command), "");
    }
    struct Bad {
        const char* line;
        const char* why;
    };
    // Each bad line still parses; only the check rejects it, and its reason is compared whole,
    // without a name or line prefix.
    const Bad bad[] = {
        {"tap \"\"", "takes a text that is not empty"},
        {"expect \"\"", "takes a text that is not empty"},
        {"type \"手机号\" \"\"", "takes a text that is not empty"},
        {"type \"\" \"138\"", "takes a text that is not empty"},
        {"snapshot \"\"", "takes a text that is not empty"},
        {"open-screen \"\"", "takes a text that is not empty"},
        {"tap", "takes \"TEXT\" or \"@PICTURE\""},
        {"tap \"a\" \"b\"", "takes \"TEXT\" or \"@PICTURE\""},
        {"tap-at abc", "takes X Y in points"},
        {"tap-at 1 two", "takes X Y in points"},
        {"hold \"头像\" -1", "takes \"TEXT\" SECONDS (0 or more)"},
        {"hold-at 1 2 -3", "takes a duration of 0 seconds or more"},
        {"swipe sideways", "takes left, right, up or down"},
        {"row x", "takes N [SECTION]"},
        {"wait -1", "takes SECONDS"},
        {"back now", "takes nothing"},
        {"network 4g", "takes wifi, cellular or none"},
        {"camera maybe", "takes on or off"},
        {"pick-date 1990-01-31", "takes a date as yyyy.MM.dd"},
        {"share-result yes", "takes ok, cancel or fail"},
        {"audio-route two", "takes a reason number (2: the headphones were unplugged)"},
        {"fly away", "unknown command (try help)"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.line);
        auto command = parseScriptLine(b.line, 1, nullptr);
        ASSERT_TRUE(command);
        EXPECT_EQ(checkScriptCommand(*command), b.why);
    }
}

// A script is read and checked whole: the first mistake is one line with its
// number, and nothing of the script is handed out to run.
TEST(ScriptParserTest, AScriptIsCheckedWholeBeforeItRuns)
{
    std::string error;
    std::istringstream good("# a comment\ntap \"登录\"\n\nexpect \"首页\"\nquit\n");
    auto commands = readScript(good, &error);
    ASSERT_TRUE(commands);
    ASSERT_EQ(commands->size(), 3u);
    EXPECT_EQ((*commands)[1].line, 4);

    std::istringstream secondLineBad("tap \"登录\"\ntap-at abc\nexpect \"\"\n");
    EXPECT_FALSE(readScript(secondLineBad, &error));
    EXPECT_EQ(error, "line 2: tap-at: takes X Y in points");
    // A quote error carries only the line number, with no command name, since the line never split
    // into a name.
    std::istringstream unterminated("back\nexpect \"首页\n");
    EXPECT_FALSE(readScript(unterminated, &error));
    EXPECT_EQ(error, "line 2: unterminated quote");
}

// The command table is the one list of the commands: every form it gives is
// in the help, and the README's command table lists the same forms, no more
// and no fewer (a command added, renamed or dropped on one side only fails here).
TEST(RunnerCommandTableTest, TheHelpAndTheReadmeListTheTablesCommands)
{
    std::set<std::string> forms;
    const std::string help = runner::usage();
    for (const auto& command : runner::runnerCommands()) {
        // Lookup by name must return the address of this very table entry.
        EXPECT_EQ(runner::findRunnerCommand(command.name), &command);
        ASSERT_FALSE(command.forms.empty()) << command.name;
        for (const char* form : command.forms) {
            // rfind at position 0 is a starts-with test: each form begins with the name, plus a
            // space when most is above zero, so "tap" needs the prefix "tap ".
            EXPECT_EQ(std::string(form).rfind(std::string(command.name) + (command.most > 0 ? " " : ""), 0), 0u)
                << form;
            EXPECT_NE(help.find(form), std::string::npos) << form;
            forms.insert(form);
        }
        // The help text must also contain each command's own help line.
        EXPECT_NE(help.find(command.help), std::string::npos) << command.name;
    }
    EXPECT_EQ(runner::findRunnerCommand("fly"), nullptr);

    // The README's rows after "| command | what it does |": the forms are the
    // quoted pieces of the first cell ("\|" standing for "|").
    std::ifstream readme(std::string(LUNAVY_SOURCE_PATH) + "/README.md");
    ASSERT_TRUE(readme.good());
    std::set<std::string> listed;
    std::string line;
    // inTable turns on after the header row, the separator row is skipped, and the first row not
    // starting with "| `" ends the table.
    bool inTable = false;
    while (std::getline(readme, line)) {
        if (line == "| command | what it does |") {
            inTable = true;
            continue;
        }
        if (!inTable || line.rfind("|---", 0) == 0) {
            continue;
        }
        if (line.rfind("| `", 0) != 0) {
            break;
        }
        // The first cell runs from just after "| " up to the first " | " that follows it.
        const std::string cell = line.substr(2, line.find(" | ", 2) - 2);
        std::vector<std::string> pieces;
        std::stringstream split(cell);
        for (std::string piece; std::getline(split, piece, '`');) {
            pieces.push_back(piece);
        }
        // Splitting on backticks puts the quoted pieces at odd indexes: "`a` or `b`" gives "",
        // "a", " or ", "b".
        for (size_t i = 1; i < pieces.size(); i += 2) {
            std::string form;
            for (size_t at = 0; at < pieces[i].size(); ++at) {
                // "\|" becomes "|" by skipping the backslash and keeping the bar.
                if (pieces[i].compare(at, 2, "\\|") == 0) {
                    ++at;
                }
                form += pieces[i][at];
            }
            listed.insert(form);
        }
    }
    // Both sides are sets, so a form repeated across rows or commands counts once.
    EXPECT_EQ(listed, forms);
}

}  // namespace
