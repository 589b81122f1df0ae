#pragma once

// Between the video library and its engine: the FFmpeg libraries (and the
// hundred-odd libraries they load in turn) live in a module of their own,
// loaded on the first movie operation, so that a process that never touches
// a movie does not pay for loading them at its start.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/video/Movie.h"
#include "platform/video/MovieConverter.h"
#include "platform/video/MovieWriter.h"

namespace platform {

// A movie opened for reading its pictures one after the other.
class MovieFrameSource {
public:
    virtual ~MovieFrameSource() = default;
    virtual const MovieInfo& info() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual std::optional<MovieFrame> nextFrame() = 0;
    virtual bool rewind() = 0;
};

// What the engine does. A movie is a file (`path`) or, with `data`, bytes in memory.
class VideoEngine {
public:
    virtual ~VideoEngine() = default;
    virtual std::optional<MovieInfo> probe(const std::string& path, const uint8_t* data, size_t size,
                                           std::string* error) = 0;
    virtual std::optional<MovieFrame> firstFrame(const std::string& path, const uint8_t* data, size_t size,
                                                 int maxSide, std::string* error) = 0;
    virtual std::optional<MovieThumbnail> writeThumbnail(const std::string& moviePath, const std::string& jpegPath,
                                                         int maxSide, double quality, std::string* error) = 0;
    virtual std::unique_ptr<MovieFrameSource> openFrames(const std::string& path, int maxSide,
                                                         std::string* error) = 0;
    virtual MovieConversionResult convert(const std::string& input, const std::string& output,
                                          const MovieConversion& settings,
                                          const std::function<void(double)>& progress,
                                          const std::atomic<bool>* cancelled) = 0;
    virtual bool write(const std::string& path, const MovieSpec& spec, const MovieFramePainter& paint,
                       std::string* error) = 0;
};

// Where the engine writes its log lines (the libraries' errors).
using VideoEngineLog = void (*)(const char* line);

// The engine, loaded on first use and kept for the life of the process; null
// (and `error` says why) when the module cannot be loaded.
VideoEngine* videoEngine(std::string* error = nullptr);

}  // namespace platform

// The module's one entry point.
extern "C" platform::VideoEngine* lunavy_video_engine(platform::VideoEngineLog log);
