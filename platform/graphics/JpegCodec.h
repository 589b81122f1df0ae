#pragma once

// Private to the graphics library: libjpeg calls behind a longjmp error handler.

#include <cstddef>

#include "platform/graphics/Image.h"

namespace platform {

// The longest side a decoded picture may have: a larger one is refused as corrupt.
inline constexpr unsigned int kLargestPictureSide = 20000;

}  // namespace platform

namespace platform::jpeg_codec {

// The size the picture's header gives. False for data libjpeg rejects.
bool readSize(const unsigned char* data, size_t size, int* width, int* height);

// Decodes to B, G, R, A bytes (alpha 255), 4 * width bytes a row, into
// `pixels` (sized to fit). `eighths` below 8 decodes straight at that many
// eighths of the size (rounded up), far cheaper than decoding it whole.
// False for data libjpeg rejects.
bool decode(const unsigned char* data, size_t size, PixelBuffer& pixels, int* width, int* height, int eighths = 8);

// Encodes B, G, R, X rows (`stride` bytes apart); quality 1..100. The output
// buffer comes from malloc() and the caller frees it.
bool encode(const unsigned char* pixels, int width, int height, int stride, int quality, unsigned char** output,
            unsigned long* outputSize);

}  // namespace platform::jpeg_codec
