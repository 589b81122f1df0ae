#pragma once

// Scrolling a table end to end in steps of 200 points, each step laid out,
// and back to the top: what the table benchmarks scroll through.

#include <algorithm>

#include "platform/ui/TableView.h"

namespace bench_support {

inline void scrollThrough(ui::TableView& table)
{
    const double end = table.maxContentOffset().y;
    for (double y = 0;; y += 200) {
        table.setContentOffset({0, std::min(y, end)});
        table.layoutIfNeeded();
        if (y >= end) {
            break;
        }
    }
    table.setContentOffset({0, 0});
}

}  // namespace bench_support
