#pragma once

// The platform's data detector for links: web addresses that start with a
// scheme ("https://...") or with "www.", found in a text with their UTF-16
// ranges. An address without a scheme is answered with "http://" in front.

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/ComposedCharacters.h"

namespace platform {

class RegexMatcher;

struct LinkMatch {
    Utf16Span range;
    std::string url;
};

class LinkDetector {
public:
    LinkDetector();
    ~LinkDetector();
    LinkDetector(const LinkDetector&) = delete;
    LinkDetector& operator=(const LinkDetector&) = delete;

    std::vector<LinkMatch> matchesInString(const std::string& text) const;

private:
    std::unique_ptr<RegexMatcher> matcher_;
};

}  // namespace platform
