#pragma once

#include <cairo.h>

#include <cstdint>

#include "platform/graphics/Image.h"

namespace platform {

// A cairo surface over the image's own pixels (premultiplied ARGB, no copy),
// for drawing the image or drawing into it. The caller destroys the surface
// before the image changes or goes away.
inline cairo_surface_t* surfaceOf(const Image& image)
{
    return cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels().data())), CAIRO_FORMAT_ARGB32,
        image.pixelWidth(), image.pixelHeight(), image.pixelWidth() * 4);
}

}  // namespace platform
