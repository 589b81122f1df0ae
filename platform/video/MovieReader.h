#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/video/Movie.h"

namespace platform {

class MovieFrameSource;

// Reads a movie's pictures one after the other, in the order they are shown,
// scaled to fit a size; the sound is decoded and dropped (nothing plays it).
// For the movie player. One thread at a time.
class MovieReader {
public:
    // Nothing (and `error` says why) for a movie that cannot be read; the
    // pictures' longer side at most `maxSide` pixels (0: as they are).
    static std::unique_ptr<MovieReader> open(const std::string& path, int maxSide, std::string* error = nullptr);
    ~MovieReader();
    MovieReader(const MovieReader&) = delete;
    MovieReader& operator=(const MovieReader&) = delete;

    const MovieInfo& info() const;
    // The size the pictures come in.
    int width() const;
    int height() const;

    // The next picture, its time from the movie's start; nothing at the end
    // (or where the rest of the file does not decode).
    std::optional<MovieFrame> nextFrame();
    // Back to the first picture.
    bool rewind();

private:
    explicit MovieReader(std::unique_ptr<MovieFrameSource> source);
    std::unique_ptr<MovieFrameSource> source_;
};

}  // namespace platform
