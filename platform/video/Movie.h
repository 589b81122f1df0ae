#pragma once

// Movies through the FFmpeg libraries: what a movie file holds, its first
// picture and a thumbnail of it. The libraries' headers stay inside this
// folder; callers see plain values.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The largest frame the program decodes: a longer side or more pixels than
// this is refused when the movie is opened, before anything is decoded.
inline constexpr int kLargestMovieFrameSide = 8192;
inline constexpr int64_t kLargestMovieFramePixels = 8192LL * 4320;

// What a movie holds, as its container and streams say.
struct MovieInfo {
    int width = 0;   // the picture as shown, in pixels (non-square pixels widened)
    int height = 0;
    double duration = 0;   // seconds
    double frameRate = 0;  // frames a second; 0 when the container does not say
    bool hasAudio = false;
    std::string container;   // the libraries' name of the format ("mov,mp4,m4a,3gp,3g2,mj2")
    std::string videoCodec;  // "h264"
    std::string audioCodec;  // empty without sound
};

// One decoded picture: premultiplied B, G, R, A bytes in native 32-bit words
// (alpha 255), as the graphics library keeps its pictures; `time` in seconds
// from the movie's start.
struct MovieFrame {
    int width = 0;
    int height = 0;
    double time = 0;
    std::vector<uint32_t> pixels;
};

// Opens the movie (a file, or its bytes) and reads its facts without
// decoding a picture. Nothing for a file the libraries cannot read, one
// without a video stream, or one whose frames are larger than the largest
// size; `error` then says why.
std::optional<MovieInfo> probeMovie(const std::string& path, std::string* error = nullptr);
std::optional<MovieInfo> probeMovieData(const uint8_t* data, size_t size, std::string* error = nullptr);

// The first picture that decodes, scaled (never enlarged) so that its longer
// side is at most `maxSide` (0: as it is).
std::optional<MovieFrame> firstMovieFrame(const std::string& path, int maxSide = 0, std::string* error = nullptr);
std::optional<MovieFrame> firstMovieFrameOfData(const uint8_t* data, size_t size, int maxSide = 0,
                                                std::string* error = nullptr);

// A movie's thumbnail as written: the movie's facts and the picture's size.
struct MovieThumbnail {
    MovieInfo movie;
    int width = 0;
    int height = 0;
};

// Writes the first picture that decodes, its longer side at most `maxSide`
// pixels, as a JPEG file at `jpegPath` (quality 0..1, as pictures are
// encoded). Nothing is written when the movie cannot be read.
std::optional<MovieThumbnail> writeMovieThumbnail(const std::string& moviePath, const std::string& jpegPath,
                                                  int maxSide, double quality, std::string* error = nullptr);

}  // namespace platform
