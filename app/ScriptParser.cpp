/*
 * Turns script text into checked commands. readScript reads lines one at a time, numbering them
 * from 1, and hands each to parseScriptLine, which splits it into words. It then checks each
 * parsed line against the runner's command table through checkScriptCommand. Blank and comment
 * lines are skipped, and the first parse or check error ends the read with nothing returned, so a
 * faulty script yields no commands at all.
 */
#include "app/ScriptParser.h"

#include "app/RunnerCommands.h"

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
            // An opening quote starts a word even if nothing follows, so "" yields one empty
            // argument.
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
    // The rest is cut from the raw text rather than rebuilt from the words, so a payload keeps its
    // quotes and spacing: `post  {"a": 1}` gives rest `{"a": 1}`.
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

std::string checkScriptCommand(const ScriptCommand& command)
{
    const RunnerCommand* found = findRunnerCommand(command.name);
    if (!found) {
        return "unknown command (try help)";
    }
    const auto& args = command.arguments;
    // The count is checked first, so the command's own check always sees between least and most
    // arguments.
    if (args.size() < found->least || args.size() > found->most) {
        return std::string("takes ") + found->takes;
    }
    return found->check ? found->check(args) : std::string();
}

std::optional<std::vector<ScriptCommand>> readScript(std::istream& script, std::string* error)
{
    std::vector<ScriptCommand> commands;
    std::string text;
    int number = 0;
    while (std::getline(script, text)) {
        ++number;
        std::string why;
        auto command = parseScriptLine(text, number, &why);
        // An empty reason means a blank or comment line, which is skipped; a non-empty one is an
        // unterminated quote and ends the read.
        if (!command) {
            if (!why.empty()) {
                if (error) {
                    *error = why;
                }
                return std::nullopt;
            }
            continue;
        }
        why = checkScriptCommand(*command);
        if (!why.empty()) {
            if (error) {
                *error = "line " + std::to_string(number) + ": " + command->name + ": " + why;
            }
            return std::nullopt;
        }
        commands.push_back(std::move(*command));
    }
    return commands;
}

}  // namespace runner
