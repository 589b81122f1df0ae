/*
 * Declares the operations the engine class forwards to, defined across the engine's source files,
 * and the log setter that the exported entry point calls before handing out the engine.
 */
#pragma once

// The engine's operations, behind VideoEngine (see platform/video/VideoEngine.h).

#include "platform/video/VideoEngine.h"
#include "platform/video/engine/AvSupport.h"

namespace platform::av {

// Only probe and firstFrame take a Source and so can read a movie from memory; writeThumbnail and
// openFrames take file paths only.
std::optional<MovieInfo> probe(const Source& source, std::string* error);
std::optional<MovieFrame> firstFrame(const Source& source, int maxSide, std::string* error);
std::optional<MovieThumbnail> writeThumbnail(const std::string& moviePath, const std::string& jpegPath, int maxSide,
                                             double quality, std::string* error);
// Null when the movie does not open or its video decoder cannot be opened.
std::unique_ptr<MovieFrameSource> openFrames(const std::string& path, int maxSide, std::string* error);
MovieConversionResult convert(const std::string& input, const std::string& output, const MovieConversion& settings,
                              const std::function<void(double)>& progress, const std::atomic<bool>* cancelled);
bool write(const std::string& path, const MovieSpec& spec, const MovieFramePainter& paint, std::string* error);

// Where the libraries' error lines go (none: dropped).
void setLog(VideoEngineLog log);

}  // namespace platform::av
