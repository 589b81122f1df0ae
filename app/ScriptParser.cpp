#include "app/ScriptParser.h"

namespace runner {

std::optional<ScriptCommand> parseScriptLine(const std::string& text, int line, std::string* error)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
                word += text[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            inWord = true;
        } else if (c == '#' && !inWord) {
            break;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inWord) {
                words.push_back(word);
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        if (error) {
            *error = (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + "unterminated quote";
        }
        return std::nullopt;
    }
    if (inWord) {
        words.push_back(word);
    }
    if (words.empty()) {
        return std::nullopt;
    }
    ScriptCommand command;
    command.name = words.front();
    command.arguments.assign(words.begin() + 1, words.end());
    command.line = line;
    size_t start = text.find_first_not_of(" \t");
    size_t afterName = text.find_first_of(" \t", start);
    if (afterName != std::string::npos) {
        size_t restStart = text.find_first_not_of(" \t", afterName);
        size_t restEnd = text.find_last_not_of(" \t\r\n");
        if (restStart != std::string::npos && restEnd >= restStart) {
            command.rest = text.substr(restStart, restEnd - restStart + 1);
        }
    }
    return command;
}

}  // namespace runner
