#pragma once

// Pictures a hostile client sends: small files that cost far more to read
// than they weigh, made here byte by byte (the PNGs) or from a small
// picture libjpeg encodes (the JPEGs).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A PNG chunk: its length, type, data and CRC.
std::string pngChunk(const std::string& type, const std::string& data);

// A zTXt chunk (keyword "Comment") whose text is `inflated` zero bytes,
// compressed to about a thousandth of that.
std::string compressedTextChunk(size_t inflated);

// An 8-bit grey PNG of `side` x `side` pixels (a gradient) with `before`
// chunks between its header and its image data and `after` chunks after it.
std::string pngWithChunks(uint32_t side, const std::vector<std::string>& before,
                          const std::vector<std::string>& after = {});
// An 8-bit grey PNG of `side` x `side` pixels, every one 0: about a
// kilobyte for each megapixel, whose decoding holds the whole picture.
std::string blankPng(uint32_t side);

// A progressive JPEG whose frame header says `width` x `height` and whose
// data is that of a 16 x 16 picture, colour or grey (libjpeg's own
// progression of scans): a few hundred bytes that decode, their data run
// out, to a whole picture of that size, whose decoding holds the whole
// picture's coefficients.
std::string progressiveJpegSaying(uint16_t width, uint16_t height, bool colour);

// A grey progressive JPEG of `width` x `height` of `scans` scans: the first
// scan of a 16 x 16 picture's, then scans with no data at all (ten bytes
// each), every one a pass over the whole picture for its decoder.
std::string progressiveJpegOfScans(uint16_t width, uint16_t height, int scans);

}  // namespace testing_support
