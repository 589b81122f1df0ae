#pragma once

// Private to the graphics library: libpng calls behind a longjmp error handler.

#include <cstddef>
#include <cstdint>

#include "platform/graphics/Image.h"

namespace platform::png_codec {

// The size the picture's header gives: its signature and IHDR chunk are read
// and nothing past them (no chunk after the header is looked at, none
// inflated). False for a header libpng rejects (a side beyond its own limit
// of a million pixels among them).
bool readSize(const unsigned char* data, size_t size, uint32_t* width, uint32_t* height);

// Decodes to straight B, G, R, A bytes, 4 * width bytes a row, into `pixels`
// (sized to fit), exactly as libpng's simplified reading gives them (16-bit
// samples taken as linear, gamma converted to sRGB, palettes and
// transparency expanded). It reads only the chunks the pixels depend on
// (the header, palette, transparency, gamma, sRGB, chromaticities,
// significant bits, background); every other ancillary chunk, texts and ICC
// profiles among them, is passed over without being inflated or kept.
// `hasAlpha` says whether the picture has an alpha channel or transparency.
// False for data libpng rejects, a side beyond kLargestPictureSide or more
// pixels than kLargestPicturePixels (the header read first, so such a
// picture costs no large allocation).
bool decode(const unsigned char* data, size_t size, PixelBuffer& pixels, uint32_t* width, uint32_t* height,
            bool* hasAlpha);

// Whether the decoder takes a picture of this size (see decode()).
bool sizeTaken(uint32_t width, uint32_t height);

// What decoding a picture `width` pixels wide holds beside its pixels:
// libpng's rows and the inflater.
uint64_t decoderBytes(uint32_t width);

}  // namespace platform::png_codec
