#pragma once
// A picture stretched by its one-point column and row after the caps; the rest
// of the picture keeps its size (the chat's bubbles and input field).
#include <algorithm>
#include <string>

#include "platform/graphics/Image.h"

inline platform::ImagePtr stretched(const std::string& name, double leftCap, double topCap)
{
    auto image = platform::Image::named(name);
    if (!image) {
        return image;
    }
    const platform::Size size = image->size();
    return image->resizableImage(platform::EdgeInsets{topCap, leftCap, std::max(0.0, size.height - topCap - 1),
                                                      std::max(0.0, size.width - leftCap - 1)});
}
