/*
 * Adapts the platform::av functions to the VideoEngine interface: each override wraps its path,
 * data and size arguments in a Source where the function takes one, and passes everything else
 * through unchanged. The exported C entry point sets the log sink on every call and returns one
 * function-local static engine, so all callers share the same object.
 */
#include "platform/video/engine/Engine.h"

namespace platform::av {

namespace {

class Engine : public VideoEngine {
public:
    std::optional<MovieInfo> probe(const std::string& path, const uint8_t* data, size_t size,
                                   std::string* error) override
    {
        // A null data pointer makes the Source read the file at path; a non-null one makes it read
        // size bytes from memory, which must stay alive for the whole call.
        return av::probe(Source{path, data, size}, error);
    }
    std::optional<MovieFrame> firstFrame(const std::string& path, const uint8_t* data, size_t size, int maxSide,
                                         std::string* error) override
    {
        return av::firstFrame(Source{path, data, size}, maxSide, error);
    }
    std::optional<MovieThumbnail> writeThumbnail(const std::string& moviePath, const std::string& jpegPath,
                                                 int maxSide, double quality, std::string* error) override
    {
        return av::writeThumbnail(moviePath, jpegPath, maxSide, quality, error);
    }
    std::unique_ptr<MovieFrameSource> openFrames(const std::string& path, int maxSide, std::string* error) override
    {
        return av::openFrames(path, maxSide, error);
    }
    MovieConversionResult convert(const std::string& input, const std::string& output,
                                  const MovieConversion& settings, const std::function<void(double)>& progress,
                                  const std::atomic<bool>* cancelled) override
    {
        return av::convert(input, output, settings, progress, cancelled);
    }
    bool write(const std::string& path, const MovieSpec& spec, const MovieFramePainter& paint,
               std::string* error) override
    {
        return av::write(path, spec, paint, error);
    }
};

}  // namespace

}  // namespace platform::av

// C linkage and default visibility let the symbol be found by its plain name; setLog runs before
// the engine is handed out, so the sink is set before any operation.
extern "C" __attribute__((visibility("default"))) platform::VideoEngine* lunavy_video_engine(
    platform::VideoEngineLog log)
{
    platform::av::setLog(log);
    // Built on the first call (static initialisation is thread-safe); later calls return this same
    // engine, even when they pass another log.
    static platform::av::Engine engine;
    return &engine;
}
