#pragma once

// Regular expressions over ICU. A matcher compiles its pattern once; every
// search makes its own ICU matcher, so one RegexMatcher may be used from
// several threads. Ranges are in UTF-16 units of the searched text.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/ComposedCharacters.h"

namespace platform {

struct RegexMatch {
    // Group 0 is the whole match; an unmatched optional group has an empty
    // text and the location -1 (as size_t max).
    std::vector<std::string> groups;
    std::vector<Utf16Span> ranges;

    const std::string& text() const { return groups.front(); }
    Utf16Span range() const { return ranges.front(); }
    static constexpr size_t kNotFound = static_cast<size_t>(-1);
};

class RegexMatcher {
public:
    explicit RegexMatcher(const std::string& pattern, bool caseInsensitive = false);
    ~RegexMatcher();
    RegexMatcher(const RegexMatcher&) = delete;
    RegexMatcher& operator=(const RegexMatcher&) = delete;

    // False when the pattern did not compile (every search then finds nothing).
    bool isValid() const { return pattern_ != nullptr; }
    const std::string& error() const { return error_; }
    const std::string& pattern() const { return source_; }

    // Every match, in text order.
    std::vector<RegexMatch> matchesInText(const std::string& text) const;
    std::optional<RegexMatch> firstMatch(const std::string& text) const;
    // Whether the whole text matches.
    bool matchesWhole(const std::string& text) const;
    // Every match replaced ("$1" names a group).
    std::string replaceAll(const std::string& text, const std::string& replacement) const;

    // The value of a decimal digit of any script (full-width, Arabic-Indic...), -1 otherwise.
    static int digitValue(char32_t codePoint);
    // The whole number written in `text` with digits of any script; nothing
    // when a character is not a digit, the text is empty or it overflows.
    static std::optional<long long> integerValue(const std::string& text);

private:
    std::string source_;
    std::string error_;
    struct Pattern;
    std::unique_ptr<Pattern> pattern_;
};

}  // namespace platform
