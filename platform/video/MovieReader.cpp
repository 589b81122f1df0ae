/*
 * MovieReader only wraps the frame source the engine opens. open is the one way to build it,
 * because the constructor is private, and open returns null instead of a reader when the engine or
 * the source is missing. So each forwarding member uses source_ without a check.
 */
#include "platform/video/MovieReader.h"

#include "platform/video/VideoEngine.h"

namespace platform {

MovieReader::MovieReader(std::unique_ptr<MovieFrameSource> source) : source_(std::move(source)) {}

MovieReader::~MovieReader() = default;

std::unique_ptr<MovieReader> MovieReader::open(const std::string& path, int maxSide, std::string* error)
{
    auto* engine = videoEngine(error);
    auto source = engine ? engine->openFrames(path, maxSide, error) : nullptr;
    if (!source) {
        return nullptr;
    }
    return std::unique_ptr<MovieReader>(new MovieReader(std::move(source)));
}

const MovieInfo& MovieReader::info() const
{
    return source_->info();
}

int MovieReader::width() const
{
    return source_->width();
}

int MovieReader::height() const
{
    return source_->height();
}

std::optional<MovieFrame> MovieReader::nextFrame()
{
    return source_->nextFrame();
}

bool MovieReader::rewind()
{
    return source_->rewind();
}

}  // namespace platform
