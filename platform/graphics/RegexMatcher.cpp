/*
 * Compiles an ICU regular expression once, at construction, and runs it over UTF-8 text converted
 * to ICU's UTF-16 strings. Each query builds a fresh icu::RegexMatcher from the shared compiled
 * pattern, so const calls keep no matching state between them. A pattern that fails to compile
 * leaves pattern_ null and records the ICU error name and offset in error_. Each matching query
 * then answers as if nothing matched. Match ranges are UTF-16 offsets, not byte offsets.
 */
#include "platform/graphics/RegexMatcher.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <limits>

#include "platform/graphics/IcuText.h"

namespace platform {

struct RegexMatcher::Pattern {
    std::unique_ptr<icu::RegexPattern> compiled;
};

RegexMatcher::RegexMatcher(const std::string& pattern, bool caseInsensitive) : source_(pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parse{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(toUnicode(pattern), caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, parse, status));
    // On failure nothing is kept: pattern_ stays null, which the matching methods test first.
    if (U_FAILURE(status) || !compiled) {
        error_ = std::string(u_errorName(status)) + " at offset " + std::to_string(parse.offset);
        return;
    }
    pattern_ = std::make_unique<Pattern>();
    pattern_->compiled = std::move(compiled);
}

RegexMatcher::~RegexMatcher() = default;

std::vector<RegexMatch> RegexMatcher::matchesInText(const std::string& text) const
{
    std::vector<RegexMatch> out;
    if (!pattern_) {
        return out;
    }
    icu::UnicodeString u = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern_->compiled->matcher(u, status));
    if (U_FAILURE(status) || !matcher) {
        return out;
    }
    int32_t groups = matcher->groupCount();
    // Each find resumes after the previous match, and the loop stops at the first failing status.
    while (matcher->find(status) && U_SUCCESS(status)) {
        RegexMatch match;
        // Group 0 is the whole match, so g runs up to groupCount inclusive; groups and ranges stay
        // parallel, one entry per group.
        for (int32_t g = 0; g <= groups; ++g) {
            int32_t start = matcher->start(g, status);
            int32_t end = matcher->end(g, status);
            // A group that took no part in the match gives start -1. It gets an empty text and a
            // kNotFound range, and status is reset so the next find is not stopped.
            if (U_FAILURE(status) || start < 0) {
                status = U_ZERO_ERROR;
                match.groups.emplace_back();
                match.ranges.push_back({RegexMatch::kNotFound, 0});
                continue;
            }
            match.groups.push_back(toUtf8(u.tempSubString(start, end - start)));
            match.ranges.push_back({static_cast<size_t>(start), static_cast<size_t>(end - start)});
        }
        out.push_back(std::move(match));
    }
    return out;
}

std::optional<RegexMatch> RegexMatcher::firstMatch(const std::string& text) const
{
    // Finds every match only to keep the first one.
    auto all = matchesInText(text);
    if (all.empty()) {
        return std::nullopt;
    }
    return std::move(all.front());
}

bool RegexMatcher::matchesWhole(const std::string& text) const
{
    if (!pattern_) {
        return false;
    }
    icu::UnicodeString u = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern_->compiled->matcher(u, status));
    if (U_FAILURE(status) || !matcher) {
        return false;
    }
    // Unlike find, matches() succeeds only when the pattern covers the whole text.
    bool whole = matcher->matches(status);
    return U_SUCCESS(status) && whole;
}

std::string RegexMatcher::replaceAll(const std::string& text, const std::string& replacement) const
{
    if (!pattern_) {
        return text;
    }
    icu::UnicodeString u = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern_->compiled->matcher(u, status));
    if (U_FAILURE(status) || !matcher) {
        return text;
    }
    // The replacement uses ICU's syntax, where $n refers to group n.
    icu::UnicodeString result = matcher->replaceAll(toUnicode(replacement), status);
    return U_SUCCESS(status) ? toUtf8(result) : text;
}

int RegexMatcher::digitValue(char32_t codePoint)
{
    return u_charDigitValue(static_cast<UChar32>(codePoint));
}

// Accepts any Unicode decimal digits and no sign or spaces: "-5" and an empty text give nullopt.
std::optional<long long> RegexMatcher::integerValue(const std::string& text)
{
    icu::UnicodeString u = toUnicode(text);
    if (u.isEmpty()) {
        return std::nullopt;
    }
    long long value = 0;
    for (int32_t i = 0; i < u.length();) {
        UChar32 c = u.char32At(i);
        i += U16_LENGTH(c);
        int digit = u_charDigitValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        // The check keeps value * 10 + digit within the maximum without overflowing: at
        // 922337203685477580, digit 7 gives exactly the maximum, while digit 8 is refused.
        if (value > (std::numeric_limits<long long>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace platform
