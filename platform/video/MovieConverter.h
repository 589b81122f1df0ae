#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace platform {

// How a movie is converted to an MPEG-4 file.
struct MovieConversion {
    // The longer side of the pictures at most this many pixels (0: as they are).
    int largestSide = 0;
    // H.264's constant rate factor (lower is finer) and the encoder's speed preset.
    int quality = 20;
    std::string speed = "veryfast";
    int audioBitRate = 128000;
    // The streams copied as they are instead of encoded again (they must fit MPEG-4).
    bool passthrough = false;
    // The index before the media data, so the movie plays while it downloads.
    bool fastStart = true;
};

enum class MovieConversionOutcome { Completed, Failed, Cancelled };

struct MovieConversionResult {
    MovieConversionOutcome outcome = MovieConversionOutcome::Failed;
    std::string error;  // why it failed
};

// Converts any movie the libraries read into an MPEG-4 file at `output`: H.264
// pictures (MPEG-4 Part 2 where no H.264 encoder is installed) and AAC sound
// when the movie has sound. `progress` gets the share done (0..1) now and then
// on the calling thread; `cancelled` is looked at between packets. A failed or
// cancelled conversion leaves no file at `output`.
MovieConversionResult convertMovie(const std::string& input, const std::string& output,
                                   const MovieConversion& settings, const std::function<void(double)>& progress = {},
                                   const std::atomic<bool>* cancelled = nullptr);

}  // namespace platform
