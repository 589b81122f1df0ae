#pragma once

// Internal to the table view's own files (TableView*.cpp): helpers they share,
// not part of the table's interface.

#include <cmath>

namespace ui {

// A height the table can place: negative and non-finite heights count as none.
inline double sanitizedHeight(double h)
{
    if (!std::isfinite(h) || h < 0) {
        return 0;
    }
    return h;
}

}  // namespace ui
