/*
 * Small helpers for header texts: a caseless prefix test, trimming of blanks, splitting a value's
 * parameters, and cutting UTF-8 text at a character start.
 */
#include "tools/standin/server/RequestFields.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

namespace standin::server {

bool startsWithCaseless(std::string_view text, std::string_view start)
{
    // The length check first keeps strncasecmp within `text`, making this a prefix test.
    return text.size() >= start.size() && strncasecmp(text.data(), start.data(), start.size()) == 0;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::map<std::string, std::string> headerParameters(std::string_view value)
{
    std::map<std::string, std::string> parameters;
    // Parameters begin after the first ';', so the value's first item is skipped.
    size_t i = value.find(';');
    while (i != std::string_view::npos && i < value.size()) {
        ++i;
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) {
            ++i;
        }
        const size_t eq = value.find('=', i);
        const size_t semicolon = value.find(';', i);
        // A piece with no '=' before the next ';' is skipped.
        if (eq == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < eq)) {
            i = semicolon;
            continue;
        }
        std::string name(trimmed(value.substr(i, eq - i)));
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string text;
        i = eq + 1;
        // A quoted value drops its backslashes, so `name="a\"b"` gives a"b.
        if (i < value.size() && value[i] == '"') {
            for (++i; i < value.size() && value[i] != '"'; ++i) {
                if (value[i] == '\\' && i + 1 < value.size()) {
                    ++i;
                }
                text += value[i];
            }
            // Anything after the closing quote up to the next ';' is ignored.
            i = value.find(';', i);
        } else {
            const size_t end = std::min(value.find(';', i), value.size());
            text = std::string(trimmed(value.substr(i, end - i)));
            i = end < value.size() ? end : std::string_view::npos;
        }
        // emplace keeps the first value when a name repeats.
        parameters.emplace(std::move(name), std::move(text));
    }
    return parameters;
}

void cutText(std::string& text, size_t limit)
{
    if (text.size() <= limit) {
        return;
    }
    // Backs up over continuation bytes (10xxxxxx); "é" is C3 A9, so a limit of 1 falls back to 0.
    while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80) {
        --limit;
    }
    text.resize(limit);
    text.shrink_to_fit();
}

}  // namespace standin::server
