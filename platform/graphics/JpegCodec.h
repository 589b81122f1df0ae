#pragma once

// Private to the graphics library: libjpeg calls behind a longjmp error handler.

#include <cstddef>

namespace platform::jpeg_codec {

// Decodes to B, G, R, A bytes (alpha 255), 4 * width bytes a row, in a
// buffer from malloc() that the caller frees. False for data libjpeg rejects.
bool decode(const unsigned char* data, size_t size, unsigned char** pixels, int* width, int* height);

// Encodes B, G, R, X rows (`stride` bytes apart); quality 1..100. The output
// buffer comes from malloc() and the caller frees it.
bool encode(const unsigned char* pixels, int width, int height, int stride, int quality, unsigned char** output,
            unsigned long* outputSize);

}  // namespace platform::jpeg_codec
