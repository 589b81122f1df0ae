/*
 * Each movie function asks videoEngine for the engine module, which is loaded on first use, and
 * passes its arguments on to the matching engine method. When the module cannot be loaded,
 * videoEngine has already written the reason into `error`, so the function returns nothing, or a
 * Failed result. File calls pass a path and a null data pointer; in-memory calls pass an empty
 * path and the bytes.
 */
#include "platform/video/Movie.h"

#include "platform/video/MovieConverter.h"
#include "platform/video/MovieWriter.h"
#include "platform/video/VideoEngine.h"

namespace platform {

std::optional<MovieInfo> probeMovie(const std::string& path, std::string* error)
{
    auto* engine = videoEngine(error);
    return engine ? engine->probe(path, nullptr, 0, error) : std::nullopt;
}

std::optional<MovieInfo> probeMovieData(const uint8_t* data, size_t size, std::string* error)
{
    // A null `data` becomes a pointer to this byte with size 0, so the engine still treats the
    // call as bytes in memory: probeMovieData(nullptr, 5) reaches it as (&nothing, 0).
    static const uint8_t nothing = 0;
    auto* engine = videoEngine(error);
    return engine ? engine->probe({}, data ? data : &nothing, data ? size : 0, error) : std::nullopt;
}

std::optional<MovieFrame> firstMovieFrame(const std::string& path, int maxSide, std::string* error)
{
    auto* engine = videoEngine(error);
    return engine ? engine->firstFrame(path, nullptr, 0, maxSide, error) : std::nullopt;
}

std::optional<MovieFrame> firstMovieFrameOfData(const uint8_t* data, size_t size, int maxSide, std::string* error)
{
    static const uint8_t nothing = 0;
    auto* engine = videoEngine(error);
    return engine ? engine->firstFrame({}, data ? data : &nothing, data ? size : 0, maxSide, error) : std::nullopt;
}

std::optional<MovieThumbnail> writeMovieThumbnail(const std::string& moviePath, const std::string& jpegPath,
                                                  int maxSide, double quality, std::string* error)
{
    auto* engine = videoEngine(error);
    return engine ? engine->writeThumbnail(moviePath, jpegPath, maxSide, quality, error) : std::nullopt;
}

MovieConversionResult convertMovie(const std::string& input, const std::string& output,
                                   const MovieConversion& settings, const std::function<void(double)>& progress,
                                   const std::atomic<bool>* cancelled)
{
    // convertMovie has no error out-parameter, so the reason the load failed is carried in the
    // result.
    std::string error;
    auto* engine = videoEngine(&error);
    if (!engine) {
        return {MovieConversionOutcome::Failed, error};
    }
    return engine->convert(input, output, settings, progress, cancelled);
}

bool writeMovie(const std::string& path, const MovieSpec& spec, const MovieFramePainter& paint, std::string* error)
{
    auto* engine = videoEngine(error);
    return engine && engine->write(path, spec, paint, error);
}

}  // namespace platform
