#include "app/ScriptParser.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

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

namespace {

bool isNumber(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

bool isOneOf(const std::string& word, std::initializer_list<const char*> words)
{
    for (const char* w : words) {
        if (word == w) {
            return true;
        }
    }
    return false;
}

bool isDate(const std::string& text)
{
    // yyyy.MM.dd: digits and two dots; whether the day exists is the date picker's to say.
    if (text.size() != 10 || text[4] != '.' || text[7] != '.') {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) {
            return false;
        }
    }
    return true;
}

// The shape of one command: how many arguments it takes, and a check of
// them once their count is right (empty when they are well formed).
struct CommandShape {
    size_t least = 0;
    size_t most = 0;
    const char* takes = "";  // what it takes, for the error message
    std::function<std::string(const std::vector<std::string>&)> check;
};

std::string needsTexts(const std::vector<std::string>& args, size_t count)
{
    for (size_t i = 0; i < count && i < args.size(); ++i) {
        if (args[i].empty()) {
            return "takes a text that is not empty";
        }
    }
    return {};
}

std::string needsNumbers(const std::vector<std::string>& args, size_t from, const char* takes)
{
    for (size_t i = from; i < args.size(); ++i) {
        if (!isNumber(args[i])) {
            return std::string("takes ") + takes;
        }
    }
    return {};
}

const std::map<std::string, CommandShape>& shapes()
{
    static const std::map<std::string, CommandShape> table = {
        {"tap", {1, 1, "\"TEXT\" or \"@PICTURE\"", [](const auto& a) {
             return a[0].empty() ? std::string("takes a text that is not empty") : std::string();
         }}},
        {"type", {1, 2, "[\"FIELD\"] \"TEXT\"", [](const auto& a) { return needsTexts(a, a.size()); }}},
        {"clear", {1, 1, "\"FIELD\"", [](const auto& a) { return needsTexts(a, 1); }}},
        {"return", {1, 1, "\"FIELD\"", [](const auto& a) { return needsTexts(a, 1); }}},
        {"tap-at", {2, 2, "X Y in points", [](const auto& a) { return needsNumbers(a, 0, "X Y in points"); }}},
        {"hold", {2, 2, "\"TEXT\" SECONDS", [](const auto& a) {
             if (a[0].empty()) {
                 return std::string("takes a text that is not empty");
             }
             return isNumber(a[1]) && std::strtod(a[1].c_str(), nullptr) >= 0
                        ? std::string()
                        : std::string("takes \"TEXT\" SECONDS (0 or more)");
         }}},
        {"hold-at", {3, 3, "X Y SECONDS", [](const auto& a) {
             std::string why = needsNumbers(a, 0, "X Y SECONDS");
             return why.empty() && std::strtod(a[2].c_str(), nullptr) < 0
                        ? std::string("takes a duration of 0 seconds or more")
                        : why;
         }}},
        {"swipe", {1, 2, "left, right, up or down and an optional \"TEXT\"", [](const auto& a) {
             if (!isOneOf(a[0], {"left", "right", "up", "down"})) {
                 return std::string("takes left, right, up or down");
             }
             return a.size() > 1 && a[1].empty() ? std::string("takes a text that is not empty") : std::string();
         }}},
        {"row", {1, 2, "N [SECTION]", [](const auto& a) { return needsNumbers(a, 0, "N [SECTION]"); }}},
        {"swipe-row", {1, 2, "N [SECTION]", [](const auto& a) { return needsNumbers(a, 0, "N [SECTION]"); }}},
        {"back", {0, 0, "nothing", nullptr}},
        {"wait", {1, 1, "SECONDS", [](const auto& a) {
             return isNumber(a[0]) && std::strtod(a[0].c_str(), nullptr) >= 0 ? std::string()
                                                                              : std::string("takes SECONDS");
         }}},
        {"settle", {0, 0, "nothing", nullptr}},
        {"expect", {1, 1, "\"TEXT\"", [](const auto& a) { return needsTexts(a, 1); }}},
        {"dump", {0, 0, "nothing", nullptr}},
        {"snapshot", {1, 1, "NAME.png", [](const auto& a) { return needsTexts(a, 1); }}},
        // The URL and the JSON payload are read from the rest of the line.
        {"open-url", {1, SIZE_MAX, "a URL", [](const auto& a) { return needsTexts(a, 1); }}},
        {"push-notification", {1, SIZE_MAX, "a JSON object", nullptr}},
        {"network", {1, 1, "wifi, cellular or none", [](const auto& a) {
             return isOneOf(a[0], {"wifi", "cellular", "none"}) ? std::string()
                                                                 : std::string("takes wifi, cellular or none");
         }}},
        {"camera", {1, 1, "on or off", [](const auto& a) {
             return isOneOf(a[0], {"on", "off"}) ? std::string() : std::string("takes on or off");
         }}},
        {"pick-date", {1, 1, "a date as yyyy.MM.dd", [](const auto& a) {
             return isDate(a[0]) ? std::string() : std::string("takes a date as yyyy.MM.dd");
         }}},
        {"open-screen", {1, 2, "NAME [TEXT]", [](const auto& a) { return needsTexts(a, a.size()); }}},
        {"share-result", {1, 1, "ok, cancel or fail", [](const auto& a) {
             return isOneOf(a[0], {"ok", "cancel", "fail"}) ? std::string() : std::string("takes ok, cancel or fail");
         }}},
        {"wechat", {1, 1, "confirm or cancel", [](const auto& a) {
             return isOneOf(a[0], {"confirm", "cancel"}) ? std::string() : std::string("takes confirm or cancel");
         }}},
        {"fail-next-logoff", {0, 0, "nothing", nullptr}},
        {"audio-route", {1, 1, "a reason number (2: the headphones were unplugged)", [](const auto& a) {
             const std::string& t = a[0];
             const bool digits = !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
             return digits ? std::string() : std::string("takes a reason number (2: the headphones were unplugged)");
         }}},
        {"background", {0, 0, "nothing", nullptr}},
        {"foreground", {0, 0, "nothing", nullptr}},
        {"quit", {0, 0, "nothing", nullptr}},
        {"help", {0, 0, "nothing", nullptr}},
    };
    return table;
}

}  // namespace

std::string checkScriptCommand(const ScriptCommand& command)
{
    const auto& table = shapes();
    auto found = table.find(command.name);
    if (found == table.end()) {
        return "unknown command (try help)";
    }
    const CommandShape& shape = found->second;
    const auto& args = command.arguments;
    if (args.size() < shape.least || args.size() > shape.most) {
        return std::string("takes ") + shape.takes;
    }
    return shape.check ? shape.check(args) : std::string();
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
