/*
 * Reads request parameters as whole numbers held within bounds, and the page of a list that a
 * request asks for. DemoPage then gives the page's [first, last) range clamped to the list's
 * length, so a page past the end yields an empty range.
 */
#include "tools/standin/DemoRequestNumbers.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace standin {

int64_t boundedNumber(const std::string& text, int64_t fallback, int64_t least, int64_t most)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    int64_t value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // std::from_chars accepts no leading '+' or space, so "+5" or " 5" stops early and falls back.
    // A digit string too long for int64_t still consumes every character, so it reaches the range
    // check below.
    if (stop != end || text.empty()) {
        return fallback;
    }
    if (error == std::errc::result_out_of_range) {
        // "-99999999999999999999" becomes `least`, and the same digits without the sign become
        // `most`.
        return text.front() == '-' ? least : most;
    }
    if (error != std::errc()) {
        return fallback;
    }
    return std::clamp(value, least, most);
}

DemoPage demoPage(const ServiceRequest& request, int64_t defaultSize)
{
    DemoPage page;
    page.number = boundedNumber(request.parameter("page"), 1, 1, kDemoPageCap);
    page.size = boundedNumber(request.parameter("pageSize"), std::clamp<int64_t>(defaultSize, 1, kDemoPageSizeCap), 1,
                              kDemoPageSizeCap);
    return page;
}

size_t DemoPage::first(size_t count) const
{
    // Both bounded: at most about 10^8, far inside size_t.
    return std::min(count, size_t(number - 1) * size_t(size));
}

size_t DemoPage::last(size_t count) const
{
    // For 25 items, page 3 of size 10 covers [20, 25). Page 4 covers [25, 25), which is empty.
    return std::min(count, first(count) + size_t(size));
}

}  // namespace standin
