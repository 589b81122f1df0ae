// The video engine's reading of movies it did not make: the probe and the
// first picture of any bytes, as a picked or received movie may hold them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/video/VideoEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static platform::VideoEngine* engine = lunavy_video_engine(nullptr);
    std::string error;
    const auto info = engine->probe({}, data, size, &error);
    if (!info && error.empty()) {
        std::abort();  // a refusal always says why
    }
    if (info && (info->width <= 0 || info->height <= 0 || info->width > platform::kLargestMovieFrameSide * 4 ||
                 info->height > platform::kLargestMovieFrameSide * 4)) {
        std::abort();  // no movie opens with frames beyond the largest size (widened four times at most)
    }
    error.clear();
    const auto frame = engine->firstFrame({}, data, size, 64, &error);
    if (!frame && error.empty()) {
        std::abort();
    }
    if (frame && (frame->width <= 0 || frame->height <= 0 || frame->width > 64 || frame->height > 64 ||
                  frame->pixels.size() != static_cast<size_t>(frame->width) * frame->height)) {
        std::abort();  // the picture is the size asked for
    }
    return 0;
}
