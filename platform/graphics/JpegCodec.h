#pragma once

// Private to the graphics library: libjpeg calls behind a longjmp error handler.

#include <cstddef>
#include <cstdint>

#include "platform/graphics/Image.h"
#include "platform/graphics/PictureBounds.h"

namespace platform::jpeg_codec {

// What a picture's header says: its size, and the most memory decoding it
// (as decode() does, at the given eighths) holds: its pixels, the decoder's
// strips and, for a picture of several scans (a progressive one), the whole
// picture's coefficients.
struct Header {
    int width = 0;
    int height = 0;
    uint64_t decodingBytes = 0;
};

// Reads the header: the markers up to the first scan's, none of the
// picture's data. False for data libjpeg rejects.
bool readHeader(const unsigned char* data, size_t size, Header* header, int eighths = 8);

// Decodes to B, G, R, A bytes (alpha 255), 4 * width bytes a row, into
// `pixels` (sized to fit). `eighths` below 8 decodes straight at that many
// eighths of the size (rounded up), far cheaper than decoding it whole. A
// picture that would have more than kLargestPicturePixels pixels (or a side
// beyond kLargestPictureSide) is decoded at the most eighths that stay
// within them, read from its header before anything is allocated;
// `usedEighths`, when given, says how many. False for data libjpeg rejects,
// for a picture too large even at an eighth, one whose decoder would need
// more than kLargestDecoderMemory and one of more than kLargestScanCount
// scans (stopped at the first scan past them).
bool decode(const unsigned char* data, size_t size, PixelBuffer& pixels, int* width, int* height, int eighths = 8,
            int* usedEighths = nullptr);

// Encodes B, G, R, X rows (`stride` bytes apart); quality 1..100. The output
// buffer comes from malloc() and the caller frees it.
bool encode(const unsigned char* pixels, int width, int height, int stride, int quality, unsigned char** output,
            unsigned long* outputSize);

}  // namespace platform::jpeg_codec
