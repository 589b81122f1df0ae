/*
 * Reads the leading integer of an optional text, stopping at the first non-digit and saturating
 * instead of overflowing.
 */
#include "profile/ProfileText.h"

#include <climits>

namespace profile_text {

int64_t integerValue(const std::optional<std::string>& text)
{
    if (!text) {
        return 0;
    }
    const std::string& s = *text;
    size_t i = 0;
    // Only space, tab and newline are skipped before the sign.
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // The check comes before each step. For "-9223372036854775808", the final 8 would
        // overflow, so INT64_MIN is returned.
        if (value > (INT64_MAX - (s[i] - '0')) / 10) {
            return negative ? INT64_MIN : INT64_MAX;
        }
        value = value * 10 + (s[i] - '0');
    }
    return negative ? -value : value;
}

}  // namespace profile_text
