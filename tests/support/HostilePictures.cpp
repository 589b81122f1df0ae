#include "tests/support/HostilePictures.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>

#include <jpeglib.h>

namespace testing_support {

namespace {

std::string bigEndian(uint32_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string deflated(const std::string& bytes)
{
    uLongf packed = compressBound(uLong(bytes.size()));
    std::string out(packed, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &packed, reinterpret_cast<const Bytef*>(bytes.data()),
              uLong(bytes.size()), 9);
    out.resize(packed);
    return out;
}

// A 16 x 16 gradient encoded by libjpeg with its progression of scans.
std::string smallProgressiveJpeg(bool colour)
{
    unsigned char* output = nullptr;
    unsigned long size = 0;
    jpeg_error_mgr errors;
    jpeg_compress_struct info;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    info.image_width = 16;
    info.image_height = 16;
    info.input_components = colour ? 3 : 1;
    info.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_mem_dest(&info, &output, &size);
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(16 * 3);
    while (info.next_scanline < info.image_height) {
        for (size_t i = 0; i < row.size(); ++i) {
            row[i] = static_cast<unsigned char>(i * 5 + info.next_scanline * 13);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string jpeg(reinterpret_cast<const char*>(output), size);
    free(output);
    return jpeg;
}

// A marker segment of a JPEG: the marker, and where it starts and ends (a
// scan's with the data after its header).
struct Segment {
    unsigned char marker = 0;
    size_t begin = 0;
    size_t end = 0;
};

std::vector<Segment> segmentsOf(const std::string& jpeg)
{
    auto byte = [&](size_t at) { return static_cast<unsigned char>(jpeg[at]); };
    std::vector<Segment> segments;
    size_t at = 2;  // past the start of image
    while (at + 4 <= jpeg.size() && byte(at) == 0xFF) {
        Segment segment{byte(at + 1), at, at + 2};
        if (segment.marker != 0xD9) {
            segment.end = at + 2 + (size_t(byte(at + 2)) << 8 | byte(at + 3));
        }
        if (segment.marker == 0xDA) {
            // The scan's data runs to the next marker that is neither a stuffed byte nor a restart.
            while (segment.end + 1 < jpeg.size() && !(byte(segment.end) == 0xFF && byte(segment.end + 1) != 0 &&
                                                      (byte(segment.end + 1) < 0xD0 || byte(segment.end + 1) > 0xD7))) {
                ++segment.end;
            }
        }
        segments.push_back(segment);
        at = segment.end;
    }
    return segments;
}

// The JPEG with its frame header saying `width` x `height`.
std::string saying(std::string jpeg, uint16_t width, uint16_t height)
{
    for (const Segment& segment : segmentsOf(jpeg)) {
        if (segment.marker == 0xC2) {
            // Marker (2), length (2), precision (1), height (2), width (2).
            jpeg[segment.begin + 5] = char(height >> 8);
            jpeg[segment.begin + 6] = char(height);
            jpeg[segment.begin + 7] = char(width >> 8);
            jpeg[segment.begin + 8] = char(width);
            return jpeg;
        }
    }
    throw std::logic_error("libjpeg wrote no progressive frame header");
}

// An 8-bit grey PNG of `side` x `side` pixels of its image data `rows`
// (each row's filter byte, then its pixels), with `before` chunks between
// its header and its image data and `after` chunks after it.
std::string greyPng(uint32_t side, const std::string& rows, const std::vector<std::string>& before,
                    const std::vector<std::string>& after)
{
    const std::string header = bigEndian(side) + bigEndian(side) + std::string("\x08\x00\x00\x00\x00", 5);
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
    for (const std::string& chunk : before) {
        png += chunk;
    }
    png += pngChunk("IDAT", deflated(rows));
    for (const std::string& chunk : after) {
        png += chunk;
    }
    return png + pngChunk("IEND", "");
}

}  // namespace

std::string pngChunk(const std::string& type, const std::string& data)
{
    const std::string typed = type + data;
    const auto crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size())));
    return bigEndian(uint32_t(data.size())) + typed + bigEndian(crc);
}

std::string compressedTextChunk(size_t inflated)
{
    return pngChunk("zTXt", std::string("Comment\0\0", 9) + deflated(std::string(inflated, '\0')));
}

std::string pngWithChunks(uint32_t side, const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    std::string rows;
    for (uint32_t y = 0; y < side; ++y) {
        rows += '\0';  // no filter
        for (uint32_t x = 0; x < side; ++x) {
            rows += char((x * 255 / side + y * 7) & 0xFF);
        }
    }
    return greyPng(side, rows, before, after);
}

std::string blankPng(uint32_t side)
{
    // Every row unfiltered (a zero byte), then its zero pixels.
    return greyPng(side, std::string(size_t(side) * (side + 1), '\0'), {}, {});
}

std::string progressiveJpegSaying(uint16_t width, uint16_t height, bool colour)
{
    return saying(smallProgressiveJpeg(colour), width, height);
}

std::string progressiveJpegOfScans(uint16_t width, uint16_t height, int scans)
{
    const std::string small = saying(smallProgressiveJpeg(false), width, height);
    const std::vector<Segment> segments = segmentsOf(small);
    auto text = [&](const Segment& segment) { return small.substr(segment.begin, segment.end - segment.begin); };
    std::string jpeg = small.substr(0, 2);
    size_t at = 0;
    // Everything up to the end of the first scan, its data included.
    for (; at < segments.size(); ++at) {
        jpeg += text(segments[at]);
        if (segments[at].marker == 0xDA) {
            ++at;
            break;
        }
    }
    // The tables the next scan needs, then that scan's header again and again, with no data.
    for (; at < segments.size() && segments[at].marker != 0xDA; ++at) {
        jpeg += text(segments[at]);
    }
    if (at == segments.size()) {
        throw std::logic_error("libjpeg wrote a single scan");
    }
    const Segment& header = segments[at];
    const size_t length = 2 + (size_t(uint8_t(small[header.begin + 2])) << 8 | uint8_t(small[header.begin + 3]));
    const std::string empty = small.substr(header.begin, length);
    for (int scan = 1; scan < scans; ++scan) {
        jpeg += empty;
    }
    return jpeg + "\xFF\xD9";
}

}  // namespace testing_support
