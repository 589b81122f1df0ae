#pragma once

#include <optional>
#include <string>
#include <vector>

namespace runner {

// One command of a runner script: a word and its arguments. Texts with
// spaces are written in double quotes ("登录", "a \"quoted\" word").
struct ScriptCommand {
    std::string name;
    std::vector<std::string> arguments;
    std::string rest;  // the raw text after the command word (JSON payloads)
    int line = 0;
};

// Splits one line into words; a '#' outside quotes starts a comment.
// Returns nothing for a blank or comment line, and sets `error` for an
// unterminated quote.
std::optional<ScriptCommand> parseScriptLine(const std::string& text, int line, std::string* error);

}  // namespace runner
