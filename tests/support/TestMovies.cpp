/*
 * Draws the test movies' pictures and checks what the libraries made of them: testFrame builds a
 * picture from its index alone, writeTestMovie hands those pictures to the movie writer, and
 * scaledFrame with meanDifference let a test compare a decoded picture with the expected one at
 * the decoded size. fileBytes and topLevelBoxes read a written file back to list its container's
 * boxes.
 */
#include "tests/support/TestMovies.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/video/MovieWriter.h"

namespace testing_support {

namespace {

// Far apart from each other, so one picture is never taken for another.
constexpr uint32_t kPalette[] = {0xffd03a2e, 0xff2e8bd0, 0xff3ab04a, 0xffe0b020, 0xff8a3ad0,
                                 0xff20c0c0, 0xfff07a30, 0xff505050, 0xffc03a90, 0xff90c030};

}  // namespace

std::vector<uint32_t> testFrame(int index, int width, int height)
{
    // The background cycles through the palette by index, so picture 12 takes entry 2.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height,
                                 kPalette[static_cast<size_t>(index) % std::size(kPalette)]);
    // The square's side is a third of the shorter side, at least 2: 64x48 gives 16.
    const int side = std::max(2, std::min(width, height) / 3);
    // The square moves 5 pixels a picture and wraps within width minus side: at 64 wide, picture 3
    // starts at x 15 and picture 10 at 50 % 48 = 2.
    const int x0 = (index * 5) % std::max(1, width - side);
    const int y0 = (height - side) / 2;
    // The bounds keep the square inside a picture smaller than its side.
    for (int y = y0; y < y0 + side && y < height; ++y) {
        for (int x = x0; x < x0 + side && x < width; ++x) {
            pixels[static_cast<size_t>(y) * width + x] = 0xfff4f4f4;
        }
    }
    return pixels;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> topLevelBoxes(const std::string& path)
{
    const std::string bytes = fileBytes(path);
    std::vector<std::string> boxes;
    // Reads `count` bytes at `at` as a big-endian unsigned number.
    auto number = [&](size_t at, int count) {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i) {
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        }
        return value;
    };
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        uint64_t size = number(at, 4);
        // The type is kept before the size is checked, so a truncated last box is still listed.
        boxes.push_back(bytes.substr(at + 4, 4));
        // A size of 1 means a 64-bit size follows the type.
        if (size == 1 && at + 16 <= bytes.size()) {
            size = number(at + 8, 8);
        }
        // A size under 8, 0 included, or one past the end stops the walk, so it never loops or
        // reads beyond the bytes.
        if (size < 8 || size > bytes.size() - at) {
            break;
        }
        at += size;
    }
    return boxes;
}

bool writeTestMovie(const std::string& path, const TestMovie& movie)
{
    platform::MovieSpec spec;
    spec.width = movie.width;
    spec.height = movie.height;
    spec.frameRate = movie.frameRate;
    spec.frames = movie.frames;
    spec.toneHertz = movie.sound ? 440 : 0;
    spec.videoEncoder = movie.videoEncoder;
    spec.audioEncoder = movie.audioEncoder;
    spec.quality = 18;
    // The writer asks for each picture by index; the callback fills its buffer with width x height
    // words.
    return platform::writeMovie(path, spec, [&](int index, uint32_t* pixels) {
        const auto frame = testFrame(index, movie.width, movie.height);
        std::copy(frame.begin(), frame.end(), pixels);
    });
}

double meanDifference(const uint32_t* a, const uint32_t* b, size_t count)
{
    if (count == 0) {
        return 0;
    }
    double total = 0;
    for (size_t i = 0; i < count; ++i) {
        // Only the three low bytes are compared; the alpha byte is ignored.
        for (int shift : {0, 8, 16}) {
            total += std::abs(static_cast<int>((a[i] >> shift) & 0xff) - static_cast<int>((b[i] >> shift) & 0xff));
        }
    }
    return total / (3.0 * count);
}

std::vector<uint32_t> scaledFrame(const std::vector<uint32_t>& pixels, int width, int height, int toWidth,
                                  int toHeight)
{
    std::vector<uint32_t> out(static_cast<size_t>(toWidth) * toHeight);
    for (int y = 0; y < toHeight; ++y) {
        // Each output row averages at least one source row, so enlarging repeats rows; 48 to 24
        // averages rows 2y and 2y+1.
        const int y0 = y * height / toHeight, y1 = std::max(y0 + 1, (y + 1) * height / toHeight);
        for (int x = 0; x < toWidth; ++x) {
            const int x0 = x * width / toWidth, x1 = std::max(x0 + 1, (x + 1) * width / toWidth);
            double sum[3] = {0, 0, 0};
            int n = 0;
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx, ++n) {
                    const uint32_t p = pixels[static_cast<size_t>(sy) * width + sx];
                    sum[0] += p & 0xff;
                    sum[1] += (p >> 8) & 0xff;
                    sum[2] += (p >> 16) & 0xff;
                }
            }
            // The averages are truncated and alpha is set opaque.
            out[static_cast<size_t>(y) * toWidth + x] = 0xff000000u | (static_cast<uint32_t>(sum[2] / n) << 16) |
                                                        (static_cast<uint32_t>(sum[1] / n) << 8) |
                                                        static_cast<uint32_t>(sum[0] / n);
        }
    }
    return out;
}

}  // namespace testing_support
