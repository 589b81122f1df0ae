#pragma once

#include <istream>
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

// Checks a command's name and the shape of its arguments before it runs:
// an unknown command, a missing or extra argument, an empty text, a number
// or word that is not one the command takes. Empty when the command is well
// formed; otherwise the reason, one line, without the command's name.
std::string checkScriptCommand(const ScriptCommand& command);

// Reads a whole script and checks every line before anything runs. On the
// first mistake sets `error` to one line ("line N: NAME: why", or the parse
// error) and returns nothing.
std::optional<std::vector<ScriptCommand>> readScript(std::istream& script, std::string* error);

}  // namespace runner
