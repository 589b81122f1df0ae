#pragma once

// Private to the graphics library: libjpeg calls behind a longjmp error handler.

#include <cstddef>

#include "platform/graphics/Image.h"

namespace platform {

// The longest side a decoded picture may have: a larger one is refused as corrupt.
inline constexpr unsigned int kLargestPictureSide = 20000;

// What libjpeg may allocate for one picture beyond its pixels (the whole
// picture's coefficients of a progressive file among them): a picture that
// needs more is refused.
inline constexpr long kLargestDecoderMemory = 384L << 20;

}  // namespace platform

namespace platform::jpeg_codec {

// The size the picture's header gives. False for data libjpeg rejects.
bool readSize(const unsigned char* data, size_t size, int* width, int* height);

// Decodes to B, G, R, A bytes (alpha 255), 4 * width bytes a row, into
// `pixels` (sized to fit). `eighths` below 8 decodes straight at that many
// eighths of the size (rounded up), far cheaper than decoding it whole. A
// picture that would have more than kLargestPicturePixels pixels (or a side
// beyond kLargestPictureSide) is decoded at the most eighths that stay
// within them, read from its header before anything is allocated;
// `usedEighths`, when given, says how many. False for data libjpeg rejects
// and for a picture too large even at an eighth.
bool decode(const unsigned char* data, size_t size, PixelBuffer& pixels, int* width, int* height, int eighths = 8,
            int* usedEighths = nullptr);

// Encodes B, G, R, X rows (`stride` bytes apart); quality 1..100. The output
// buffer comes from malloc() and the caller frees it.
bool encode(const unsigned char* pixels, int width, int height, int stride, int quality, unsigned char** output,
            unsigned long* outputSize);

}  // namespace platform::jpeg_codec
