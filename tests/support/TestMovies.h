#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// A small movie for tests: a few pictures, each a colour of its own with a
// light square that moves, and a tone under them.
struct TestMovie {
    int width = 64;
    int height = 48;
    int frameRate = 10;
    int frames = 10;
    bool sound = true;
    std::string videoEncoder = "libx264";
    std::string audioEncoder = "aac";
};

// Picture `index` of every test movie of that size (premultiplied B, G, R, A words).
std::vector<uint32_t> testFrame(int index, int width, int height);
// The bytes of a file (empty when it cannot be read).
std::string fileBytes(const std::string& path);
// The top-level boxes of an ISO base media (MPEG-4, QuickTime) file, in file order.
std::vector<std::string> topLevelBoxes(const std::string& path);
// Writes the movie (its container by the file's extension); false when it cannot.
bool writeTestMovie(const std::string& path, const TestMovie& movie = {});
// The mean difference of two pictures' colour channels (0..255) over `count` pixels.
double meanDifference(const uint32_t* a, const uint32_t* b, size_t count);
// The same picture scaled to `width` x `height` by averaging (for comparing
// with pictures the libraries scaled).
std::vector<uint32_t> scaledFrame(const std::vector<uint32_t>& pixels, int width, int height, int toWidth,
                                  int toHeight);

}  // namespace testing_support
