/*
 * Provides a MovieFrameSource that plays a movie file picture by picture as B, G, R, A pixels at a
 * fitted size. openFrames keeps a FrameReader only if open succeeds; open sets up the decoders,
 * size, start time and frame step, then restart() builds a FrameSource. nextFrame pulls from that
 * source until it fails, and rewind seeks to the start, flushes both decoders and restarts. After
 * any failed read or conversion, ended_ keeps every later nextFrame empty until rewind.
 */
#include <algorithm>

#include "platform/video/engine/Engine.h"

namespace platform::av {

namespace {

class FrameReader : public MovieFrameSource {
public:
    bool open(const std::string& path, int maxSide, std::string* error)
    {
        // frame_ comes from the member initialiser; a null one means no memory, and open fails
        // without setting error.
        if (!frame_) {
            return false;
        }
        input_ = Input::open(Source{path}, false, error);
        if (!input_) {
            return false;
        }
        const AVCodecParameters* stream = input_->video()->codecpar;
        video_ = input_->openDecoder(input_->video(), threadsForSize(stream->width, stream->height), error);
        if (!video_) {
            return false;
        }
        if (input_->audio()) {
            std::string ignored;  // sound that does not decode is simply not decoded
            // A failed open leaves audio_ null; FrameSource then gets no sound decoder.
            audio_ = input_->openDecoder(input_->audio(), 1, &ignored);
        }
        info_ = input_->info();
        fitSize(info_.width, info_.height, maxSide, false, &width_, &height_);
        const int64_t start = input_->video()->start_time;
        start_ = start == AV_NOPTS_VALUE ? 0 : start;
        // Otherwise frameStep_ stays at 0.04 s (25 fps); it times pictures that carry no time.
        if (info_.frameRate > 0) {
            frameStep_ = 1.0 / info_.frameRate;
        }
        restart();
        return true;
    }

    const MovieInfo& info() const override { return info_; }
    int width() const override { return width_; }
    int height() const override { return height_; }

    std::optional<MovieFrame> nextFrame() override
    {
        if (ended_ || frames_->next(frame_.get()) < 0) {
            ended_ = true;
            return std::nullopt;
        }
        MovieFrame picture;
        picture.width = width_;
        picture.height = height_;
        const int64_t pts = frame_->best_effort_timestamp;
        // Example: start 0, pts 7200, time base 1/90000 give 0.08 s; a picture without a time gets
        // the last time plus one step.
        picture.time = pts == AV_NOPTS_VALUE ? lastTime_ + frameStep_
                                             : (static_cast<double>(pts) - static_cast<double>(start_)) *
                                                   av_q2d(input_->video()->time_base);
        picture.time = std::max(picture.time, lastTime_);  // never back in time
        lastTime_ = picture.time;
        // scaler_ is kept across frames and reused while the frames stay of the same kind.
        const bool converted = toPixels(frame_.get(), width_, height_, scaler_, picture.pixels);
        av_frame_unref(frame_.get());
        if (!converted) {
            ended_ = true;
            return std::nullopt;
        }
        return picture;
    }

    bool rewind() override
    {
        // Seeks the video stream to its start time, landing at or before it; a failed seek returns
        // false and leaves the reader as it was.
        if (av_seek_frame(input_->format(), input_->video()->index, start_, AVSEEK_FLAG_BACKWARD) < 0) {
            return false;
        }
        // Flushing drops frames still buffered from before the seek.
        avcodec_flush_buffers(video_.get());
        if (audio_) {
            avcodec_flush_buffers(audio_.get());
        }
        restart();
        return true;
    }

private:
    void restart()
    {
        // A new FrameSource starts with a fresh packet count and no draining state; times start
        // over from 0.
        frames_ = std::make_unique<FrameSource>(*input_, video_.get(), audio_.get(), 0);
        lastTime_ = 0;
        ended_ = false;
    }

    std::unique_ptr<Input> input_;
    CodecContextPtr video_;
    CodecContextPtr audio_;
    std::unique_ptr<FrameSource> frames_;
    FramePtr frame_ = makeFrame();
    ScalePtr scaler_;
    MovieInfo info_;
    int width_ = 0;
    int height_ = 0;
    int64_t start_ = 0;
    double lastTime_ = 0;
    double frameStep_ = 0.04;
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<MovieFrameSource> openFrames(const std::string& path, int maxSide, std::string* error)
{
    auto reader = std::make_unique<FrameReader>();
    if (!reader->open(path, maxSide, error)) {
        return nullptr;
    }
    return reader;
}

}  // namespace platform::av
