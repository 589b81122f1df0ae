/*
 * Reads a count or id text as an integer and writes it back after a step of one. Both steps go
 * through integerValue, so every text, even "", has a value.
 */
#include "news/ItemCounts.h"

#include <cctype>
#include <limits>

int64_t ItemCounts::integerValue(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const int digit = text[i] - '0';
        // Checks that value * 10 + digit fits before multiplying; a longer number clamps to the
        // largest value, or to the smallest when negative.
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) {
            return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

std::string ItemCounts::incremented(const std::string& text)
{
    const int64_t value = integerValue(text);
    // The largest value stays as it is instead of wrapping; "7" gives "8" and "" gives "1".
    return std::to_string(value == std::numeric_limits<int64_t>::max() ? value : value + 1);
}

std::string ItemCounts::decremented(const std::string& text)
{
    const int64_t value = integerValue(text);
    // "5" gives "4"; "0", "" and "-5" all give "0".
    return std::to_string(value > 0 ? value - 1 : 0);
}
