#include "platform/graphics/LinkDetector.h"

#include "platform/graphics/RegexMatcher.h"

namespace platform {

namespace {
// Address characters are ASCII: a Chinese word right after a link ends it.
constexpr const char* kPattern =
    R"((?:[A-Za-z][A-Za-z0-9+.\-]*://|www\.)[A-Za-z0-9\-._~:/?#\[\]@!$&'()*+,;=%]+)";
}

LinkDetector::LinkDetector() : matcher_(std::make_unique<RegexMatcher>(kPattern, true)) {}

LinkDetector::~LinkDetector() = default;

std::vector<LinkMatch> LinkDetector::matchesInString(const std::string& text) const
{
    std::vector<LinkMatch> out;
    for (const RegexMatch& m : matcher_->matchesInText(text)) {
        std::string url = m.text();
        Utf16Span range = m.range();
        // Sentence punctuation after an address is not part of it.
        while (!url.empty() && std::string(".,;:!?)'").find(url.back()) != std::string::npos) {
            url.pop_back();
            --range.length;
        }
        if (url.empty() || (url.back() == '/' && url.size() <= 3)) {
            continue;
        }
        if (url.find("://") == std::string::npos) {
            url = "http://" + url;
        }
        out.push_back({range, url});
    }
    return out;
}

}  // namespace platform
