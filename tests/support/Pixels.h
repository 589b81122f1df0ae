#pragma once

// Reading a drawn screen back: whether what a control draws stands out from
// the ground it is drawn on.

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"

namespace testing_support {

// How far apart two colours are: the largest difference of a channel.
inline double colourDistance(platform::Color a, platform::Color b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The pixels of `rect` (canvas points) whose colour lies at least `apart`
// from `ground`, counted in the canvas's own pixels.
inline int pixelsApartFrom(platform::Canvas& canvas, const platform::Rect& rect, platform::Color ground,
                           double apart = 0.25)
{
    int count = 0;
    const double step = 1 / canvas.scale();
    for (double y = rect.minY() + step / 2; y < rect.maxY(); y += step) {
        for (double x = rect.minX() + step / 2; x < rect.maxX(); x += step) {
            count += colourDistance(canvas.pixelAt({x, y}), ground) >= apart ? 1 : 0;
        }
    }
    return count;
}

}  // namespace testing_support
