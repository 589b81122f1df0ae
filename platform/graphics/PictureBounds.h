#pragma once

// What the decoders take on for any one picture, whoever made it. A picture
// past a bound is refused as corrupt. Read by the graphics library's
// decoders, and by the stand-in service, whose turns of pictures hold
// together at most kLargestDecoderMemory.

#include <cstddef>
#include <cstdint>

namespace platform {

// The longest side a decoded picture may have.
inline constexpr unsigned int kLargestPictureSide = 20000;

// What libjpeg may allocate for one picture beyond its pixels (the whole
// picture's coefficients of a progressive file among them): a picture that
// needs more is refused.
inline constexpr long kLargestDecoderMemory = 384L << 20;

// The most scans a JPEG may have. Each scan, even one with no data, is a
// pass over the whole picture (a few milliseconds for 24 megapixels): a
// file of a few hundred kilobytes could hold tens of thousands. Encoders
// write one to a dozen or so (libjpeg's progressive ones: 10 for colour, 6
// for grey).
inline constexpr int kLargestScanCount = 64;

// The longest chunk libpng reads into memory (those the decoder reads are a
// few bytes each): a longer one is passed over with a warning, unread.
inline constexpr uint32_t kLargestPngChunk = 8u << 20;
// The most ancillary chunks libpng keeps of one PNG (texts, palettes of
// suggestions, unknown chunks); the decoder keeps none of them anyway.
inline constexpr uint32_t kPngChunkCache = 32;

// What a decoder holds beside its pixels and whole-picture buffers: its
// strips and tables, a fixed part and a part for each column of the picture.
inline constexpr uint64_t kDecoderFixedBytes = 1u << 20;
inline constexpr uint64_t kDecoderBytesPerColumn = 64;

}  // namespace platform
