#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// ---- The texts the chat produces, read from its sources ----

namespace fs = std::filesystem;

// The chat client's and the chat service's sources, by file name.
std::map<std::string, std::string> chatSources()
{
    std::map<std::string, std::string> sources;
    for (const auto& entry : fs::directory_iterator(fs::path(LUNAVY_SOURCE_DIR) / "platform" / "im")) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") {
            continue;
        }
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        sources[entry.path().filename().string()] = text.str();
    }
    return sources;
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\n");
    const auto last = text.find_last_not_of(" \t\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The arguments of the call whose parenthesis opens at `open`, split at its
// own commas (not those of nested calls or of string literals).
std::vector<std::string> callArguments(const std::string& text, size_t open)
{
    std::vector<std::string> arguments;
    std::string current;
    int depth = 0;
    bool quoted = false;
    for (size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            current += c;
            if (c == '\\' && i + 1 < text.size()) {
                current += text[++i];
            } else if (c == '"') {
                quoted = false;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == '(' || c == '{' || c == '[') {
            if (depth++ == 0) {
                continue;
            }
        } else if (c == ')' || c == '}' || c == ']') {
            if (--depth == 0) {
                arguments.push_back(trimmed(current));
                return arguments;
            }
        } else if (c == ',' && depth == 1) {
            arguments.push_back(trimmed(current));
            current.clear();
            continue;
        }
        current += c;
    }
    return arguments;
}

// A string literal's text, or nothing for another argument.
std::optional<std::string> literal(const std::string& argument)
{
    static const std::regex plain(R"re(^"([^"\\]*)"$)re");
    std::smatch match;
    if (std::regex_match(argument, match, plain)) {
        return match[1].str();
    }
    return std::nullopt;
}

bool isName(const std::string& argument)
{
    static const std::regex name(R"re(^[A-Za-z_]\w*$)re");
    return std::regex_match(argument, name);
}

// Every development text the chat's sources hand to an error they make:
// error(ImError…, "…") in the service, makeError(ImError…, "…") in the
// client, ImError{ImError…, "…"} and ImError::make(ImError…, "…"), and a
// text that reaches error() through a parameter (const char* NAME) from the
// literals its callers pass. An error text the scan cannot read fails.
std::set<std::string> producedErrorTexts()
{
    const auto sources = chatSources();
    std::set<std::string> texts;
    std::set<std::string> forwarded;
    static const std::regex maker(R"re(\b(error|makeError|ImError::make|ImError)\s*[({]\s*ImError\w+\s*,)re");
    for (const auto& [file, text] : sources) {
        for (auto it = std::sregex_iterator(text.begin(), text.end(), maker); it != std::sregex_iterator(); ++it) {
            const size_t open = size_t(it->position(0)) + it->str(1).size();
            const auto arguments = callArguments(text, text.find_first_of("({", open));
            if (arguments.size() != 2) {
                ADD_FAILURE() << file << ": an error made with " << arguments.size() << " arguments: " << it->str(0);
                continue;
            }
            if (auto found = literal(arguments[1])) {
                texts.insert(*found);
            } else if (isName(arguments[1])) {
                forwarded.insert(arguments[1]);
            } else if (it->str(1) == "error" || it->str(1) == "makeError") {
                ADD_FAILURE() << file << ": an error text the test cannot read: " << arguments[1];
            }
        }
    }
    // A parameter that carries an error text: the literals of every call of its function.
    for (const auto& name : forwarded) {
        const std::regex parameter("(\\w+)\\(([^()]*?)const char\\*\\s*" + name + "\\b");
        bool followed = false;
        for (const auto& [file, text] : sources) {
            std::smatch declared;
            if (!std::regex_search(text, declared, parameter)) {
                continue;
            }
            const std::string function = declared[1].str();
            const std::string before = declared[2].str();
            const size_t position = size_t(std::count(before.begin(), before.end(), ','));
            const std::regex call("\\b" + function + "\\(");
            for (const auto& [callerFile, callerText] : sources) {
                for (auto it = std::sregex_iterator(callerText.begin(), callerText.end(), call);
                     it != std::sregex_iterator(); ++it) {
                    const auto arguments = callArguments(callerText, size_t(it->position(0) + it->length(0)) - 1);
                    if (arguments.size() <= position || arguments[position].find("const char") != std::string::npos) {
                        continue;  // the declaration or definition
                    }
                    if (auto found = literal(arguments[position])) {
                        texts.insert(*found);
                        followed = true;
                    } else {
                        ADD_FAILURE() << callerFile << ": " << function
                                      << " given an error text the test cannot read: " << arguments[position];
                    }
                }
            }
        }
        EXPECT_TRUE(followed) << "no caller hands an error text to the parameter " << name;
    }
    return texts;
}

// Every error text the chat client and its service produce, read from their
// sources (not from the table of words), reads in the member's words: no
// refusal a member can see is left in the development text.
TEST(ImErrorTextTest, EveryErrorTextTheChatProducesIsInTheTable)
{
    platform::reloadLocalizedStrings();
    const auto produced = producedErrorTexts();
    EXPECT_GE(produced.size(), 45u) << "the scan reads the chat's errors";
    EXPECT_TRUE(produced.count("only the owner lifts bans")) << "a text handed on through a parameter";
    EXPECT_TRUE(produced.count("no receiver"));
    EXPECT_TRUE(produced.count("not logged in"));
    for (const auto& text : produced) {
        SCOPED_TRACE(text);
        const std::string described = platform::imErrorDescription(text.c_str());
        EXPECT_NE(described, text) << "missing from the table of the chat's errors";
        EXPECT_FALSE(hasLatinLetters(described)) << described;
    }
}

}  // namespace
