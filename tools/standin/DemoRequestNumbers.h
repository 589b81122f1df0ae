#pragma once

// The numbers a handler reads from a request, each within bounds: a page and
// its size read in one place, so that no offset into a list can overflow.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/standin/StandinService.h"

namespace standin {

// A parameter that is a whole number (digits, a minus sign allowed), kept
// from `least` to `most`: one beyond either end, however far, is that end;
// anything else (missing, empty, trailing text) is `fallback`.
int64_t boundedNumber(const std::string& text, int64_t fallback, int64_t least, int64_t most);

// The largest page size the service answers, and the last page it counts to.
inline constexpr int64_t kDemoPageSizeCap = 100;
inline constexpr int64_t kDemoPageCap = 1000000;

// The page of a list a request asks for ("page" from 1, "pageSize").
struct DemoPage {
    int64_t number = 1;  // from 1 to kDemoPageCap
    int64_t size = 20;   // from 1 to kDemoPageSizeCap

    // The range [first, last) of a list of `count` items that the page holds.
    size_t first(size_t count) const;
    size_t last(size_t count) const;
};

// Reads "page" (a missing, non-number or smaller one is page 1) and
// "pageSize" (`defaultSize` when missing or no number; below 1 is 1, above
// the cap is the cap).
DemoPage demoPage(const ServiceRequest& request, int64_t defaultSize);

}  // namespace standin
