/*
 * Converts a movie into a new MP4 file, either copying its compressed streams unchanged or
 * decoding them and encoding them anew. Conversion::run opens the input with read-ahead analysis,
 * creates the output, then takes copy() or encode() according to settings.passthrough. Both loops
 * read packets with av_read_frame, check the cancel flag before each one and feed ProgressReport
 * with video times in seconds. In encode, decodeVideo and decodeAudio share one packet and one
 * frame and are flushed with a null packet once the input ends. On cancel or failure the Output is
 * reset before run returns.
 */
#include <algorithm>
#include <filesystem>

#include "platform/video/engine/AvOutput.h"
#include "platform/video/engine/Engine.h"

namespace platform::av {

namespace {

using Outcome = MovieConversionOutcome;

// Reports the share done when it has grown by a percent (and at the end).
class ProgressReport {
public:
    // Holds a reference to the callback, so the std::function must outlive the report; here it is
    // convert's own argument, alive for the whole run.
    ProgressReport(const std::function<void(double)>& report, double duration) : report_(report), duration_(duration)
    {
    }
    void at(double seconds)
    {
        // With no callback, or a duration of 0 or less, at() never reports; done() still reports
        // 1.0 when a callback exists.
        if (!report_ || duration_ <= 0) {
            return;
        }
        const double share = std::clamp(seconds / duration_, 0.0, 1.0);
        // Example: duration 200 s and last_ 0.10: a time of 21 s gives 0.105, under the next step,
        // so nothing is sent; 23 s gives 0.115 and is sent. Times past the duration clamp to 1.0.
        if (share >= last_ + 0.01) {
            last_ = share;
            report_(share);
        }
    }
    void done()
    {
        // Reports 1.0 once, unless at() has already reached it.
        if (report_ && last_ < 1.0) {
            last_ = 1.0;
            report_(1.0);
        }
    }

private:
    const std::function<void(double)>& report_;
    double duration_;
    double last_ = 0;
};

class Conversion {
public:
    Conversion(const MovieConversion& settings, const std::function<void(double)>& progress,
               const std::atomic<bool>* cancelled)
        : settings_(settings), progress_(progress), cancelled_(cancelled)
    {
    }

    MovieConversionResult run(const std::string& inputPath, const std::string& outputPath)
    {
        // true asks for read-ahead, so the duration used for progress and the size used for
        // scaling are filled even for containers whose header lacks them.
        input_ = Input::open(Source{inputPath}, true, &error_);
        if (!input_) {
            return failed();
        }
        // Made only once the input is open, since it needs the duration; every later step assumes
        // it exists.
        report_ = std::make_unique<ProgressReport>(progress_, input_->info().duration);
        output_ = Output::create(outputPath, "mp4", &error_);
        if (!output_) {
            return failed();
        }
        // One packet and one frame serve copy, encode and both decode helpers.
        packet_ = makePacket();
        frame_ = makeFrame();
        if (!packet_ || !frame_) {
            error_ = "out of memory";
            return failed();
        }
        const bool written = settings_.passthrough ? copy() : encode();
        // Checked before the write result: a cancel makes copy or encode return false, and this
        // turns it into Cancelled rather than Failed.
        if (isCancelled()) {
            output_.reset();  // the file goes with it
            return {Outcome::Cancelled, {}};
        }
        // finish runs only after the loop reached the end of the input; a failed finish also
        // resets the output.
        if (!written || !output_->finish(&error_)) {
            output_.reset();
            return failed();
        }
        report_->done();
        return {Outcome::Completed, {}};
    }

private:
    bool isCancelled() const { return cancelled_ && cancelled_->load(); }
    // An empty error_ falls back to a generic reason, so Failed always comes with a message.
    MovieConversionResult failed() const { return {Outcome::Failed, error_.empty() ? "the movie cannot be converted" : error_}; }

    bool copy()
    {
        AVStream* video = output_->addCopy(input_->video(), &error_);
        AVStream* audio = nullptr;
        // Audio is added only when the input chose a decodable sound stream, and failing to add it
        // fails the copy, unlike encode, which goes on without sound.
        if (!video || (input_->audio() && !(audio = output_->addCopy(input_->audio(), &error_)))) {
            return false;
        }
        if (!output_->begin(settings_.fastStart, &error_)) {
            return false;
        }
        for (;;) {
            if (isCancelled()) {
                return false;
            }
            const int code = av_read_frame(input_->format(), packet_.get());
            if (code == AVERROR_EOF) {
                return true;
            }
            if (code < 0) {
                error_ = "cannot read the movie: " + errorText(code);
                return false;
            }
            AVStream* source = input_->format()->streams[packet_->stream_index];
            // Packets of any stream other than the chosen video and audio are released and
            // skipped.
            AVStream* target = source == input_->video() ? video : source == input_->audio() ? audio : nullptr;
            if (!target) {
                av_packet_unref(packet_.get());
                continue;
            }
            // Progress follows only the video packets' times, converted to seconds with the
            // stream's time base.
            if (source == input_->video() && packet_->pts != AV_NOPTS_VALUE) {
                report_->at(static_cast<double>(packet_->pts) * av_q2d(source->time_base));
            }
            if (!output_->writeCopied(packet_.get(), target, source->time_base, &error_)) {
                return false;
            }
        }
    }

    bool encode()
    {
        AVStream* videoStream = input_->video();
        // Decoder threads depend on the picture size: one for small pictures, as many as fit for
        // large ones.
        videoDecoder_ = input_->openDecoder(
            videoStream, threadsForSize(videoStream->codecpar->width, videoStream->codecpar->height), &error_);
        if (!videoDecoder_) {
            return false;
        }
        if (input_->audio()) {
            // Sound that does not decode is left out; the pictures still go.
            std::string ignored;
            // A failed open leaves audioDecoder_ null, and everything after treats the movie as
            // having no sound.
            audioDecoder_ = input_->openDecoder(input_->audio(), 1, &ignored);
        }
        const MovieInfo info = input_->info();
        VideoEncoding video;
        // Longer side at most largestSide, both sides even, never enlarged; e.g. 1920x1080 with
        // largestSide 1280 comes out about 1280x720.
        fitSize(info.width, info.height, settings_.largestSide, true, &video.width, &video.height);
        video.timeBase = videoStream->time_base;
        const AVRational rate = av_guess_frame_rate(input_->format(), videoStream, nullptr);
        // Falls back to 25 fps when the guessed rate has a zero or negative part.
        video.frameRate = rate.num > 0 && rate.den > 0 ? rate : AVRational{25, 1};
        video.quality = settings_.quality;
        video.speed = settings_.speed;
        if (!output_->addVideo(video, &error_)) {
            return false;
        }
        if (audioDecoder_) {
            AudioEncoding audio;
            audio.sampleRate = audioDecoder_->sample_rate > 0 ? audioDecoder_->sample_rate : 44100;
            // A missing sample rate becomes 44100; channels are forced to mono or stereo, so
            // 6-channel sound is encoded as 2 and 0 as 1.
            audio.channels = std::clamp(audioDecoder_->ch_layout.nb_channels, 1, 2);
            audio.bitRate = settings_.audioBitRate;
            if (!output_->addAudio(audio, &error_)) {
                return false;
            }
        }
        if (!output_->begin(settings_.fastStart, &error_)) {
            return false;
        }
        // Subtracted from each picture's time so the output starts at zero.
        start_ = videoStream->start_time == AV_NOPTS_VALUE ? 0 : videoStream->start_time;
        // One frame's length in the stream's time base, at least 1; e.g. 25 fps in 1/90000 gives
        // 3600. It times pictures that carry no time of their own.
        frameStep_ = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(video.frameRate), videoStream->time_base));
        for (;;) {
            if (isCancelled()) {
                return false;
            }
            const int code = av_read_frame(input_->format(), packet_.get());
            if (code == AVERROR_EOF) {
                break;
            }
            if (code < 0) {
                error_ = "cannot read the movie: " + errorText(code);
                return false;
            }
            bool ok = true;
            // Video packets go to the video decoder, sound packets only when a sound decoder
            // opened; either way the packet is released afterwards, as sending it to a decoder
            // does not take it over.
            if (packet_->stream_index == videoStream->index) {
                ok = decodeVideo(packet_.get());
            } else if (audioDecoder_ && packet_->stream_index == input_->audio()->index) {
                ok = decodeAudio(packet_.get());
            }
            av_packet_unref(packet_.get());
            if (!ok) {
                return false;
            }
        }
        // Null packets drain both decoders, video first, so the frames they still hold are
        // written.
        return decodeVideo(nullptr) && (!audioDecoder_ || decodeAudio(nullptr));
    }

    // Sends a packet (null: the end) and writes what comes out.
    bool decodeVideo(const AVPacket* packet)
    {
        int code = avcodec_send_packet(videoDecoder_.get(), packet);
        // Damaged data and an already drained decoder are not failures: the receive loop below
        // still collects whatever is ready.
        if (code < 0 && code != AVERROR_INVALIDDATA && code != AVERROR_EOF) {
            error_ = "cannot decode the pictures: " + errorText(code);
            return false;
        }
        while ((code = avcodec_receive_frame(videoDecoder_.get(), frame_.get())) >= 0) {
            // Times a damaged file gives may be anything: a picture whose time
            // does not fit is left out.
            const int64_t given = frame_->best_effort_timestamp;
            int64_t pts = 0;
            // No time: the last time plus one step; otherwise the given time less the start.
            // Example: start 1000 and given 4600 give pts 3600. If either sum overflows, the
            // picture is skipped and lastPts_ stays.
            const bool overflows = given == AV_NOPTS_VALUE ? __builtin_add_overflow(lastPts_, frameStep_, &pts)
                                                           : __builtin_sub_overflow(given, start_, &pts);
            bool ok = true;
            if (!overflows) {
                lastPts_ = pts;
            }
            if (!overflows && pts >= 0) {  // pictures before the start only prime the decoder
                ok = frameSizeAllowed(frame_->width, frame_->height) &&
                     output_->writeVideo(frame_.get(), pts, &error_);
                report_->at(static_cast<double>(pts) * av_q2d(input_->video()->time_base));
            }
            av_frame_unref(frame_.get());
            if (!ok) {
                // frameSizeAllowed sets no error when it rejects a picture, so this names the
                // cause; a writeVideo failure keeps whatever it wrote.
                if (error_.empty()) {
                    error_ = "a picture is too large";
                }
                return false;
            }
        }
        // EAGAIN means the decoder wants more input, EOF that it is fully drained after the null
        // packet; any other code fails the conversion.
        if (code != AVERROR(EAGAIN) && code != AVERROR_EOF) {
            error_ = "cannot decode the pictures: " + errorText(code);
            return false;
        }
        return true;
    }

    bool decodeAudio(const AVPacket* packet)
    {
        int code = avcodec_send_packet(audioDecoder_.get(), packet);
        if (code < 0 && code != AVERROR_INVALIDDATA && code != AVERROR_EOF) {
            return true;  // the sound stops; the pictures go on
        }
        // Unlike video, a failed receive just ends the loop; only a failed writeAudio stops the
        // conversion.
        while (avcodec_receive_frame(audioDecoder_.get(), frame_.get()) >= 0) {
            const bool ok = output_->writeAudio(frame_.get(), &error_);
            av_frame_unref(frame_.get());
            if (!ok) {
                return false;
            }
        }
        return true;
    }

    const MovieConversion& settings_;
    const std::function<void(double)>& progress_;
    const std::atomic<bool>* cancelled_;
    std::string error_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Output> output_;
    std::unique_ptr<ProgressReport> report_;
    CodecContextPtr videoDecoder_;
    CodecContextPtr audioDecoder_;
    PacketPtr packet_;
    FramePtr frame_;
    int64_t start_ = 0;
    int64_t frameStep_ = 1;
    // Starts at -1 so that, with a step of 1, a first picture without a time lands at 0.
    int64_t lastPts_ = -1;
};

}  // namespace

MovieConversionResult convert(const std::string& input, const std::string& output, const MovieConversion& settings,
                              const std::function<void(double)>& progress, const std::atomic<bool>* cancelled)
{
    std::error_code ec;
    // Refuses an empty path or one that exists; when exists itself errors, ec takes the error, the
    // result is false and the conversion goes on.
    if (output.empty() || std::filesystem::exists(output, ec)) {
        return {MovieConversionOutcome::Failed, "the output file exists"};
    }
    Conversion conversion(settings, progress, cancelled);
    return conversion.run(input, output);
}

}  // namespace platform::av
