#pragma once

#include <cmath>

#include "platform/core/Geometry.h"

namespace ui {

// The straight-line distance between two points, e.g. how far a touch has moved.
inline double distance(platform::Point a, platform::Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace ui
