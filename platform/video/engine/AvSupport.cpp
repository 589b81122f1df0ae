/*
 * Shared helpers for the video library, plus the reading side of a movie. Library log lines are
 * routed to a callback set with setLog, and small helpers allocate frames and packets, format
 * error codes, choose thread counts, check and fit frame sizes, and convert a frame to 32-bit BGRA
 * pixels. Input::open reads a movie from a local file or from memory, keeps only listed container
 * formats, checks frame sizes and picks the video stream and any decodable audio stream. After
 * that, openDecoder sets up decoders for those streams. FrameSource::next then reads packets and
 * returns decoded pictures one at a time, decoding and discarding any sound.
 */
#include "platform/video/engine/AvSupport.h"

#include "platform/video/engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>


namespace platform::av {

namespace {

// The container formats a picked or received movie may come in. Playlists,
// concatenation lists and image sequences (which open other files or
// addresses) are not among them.
constexpr const char* kMovieFormats =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mpeg,mpegts,flv,asf,ogg,m4v,h264,hevc";
// What the container is read for before the streams are known.
constexpr int64_t kProbeBytes = 5 * 1000 * 1000;
// Five seconds in AV_TIME_BASE units, which is 5,000,000 microseconds.
constexpr int64_t kAnalyseMicroseconds = 5 * AV_TIME_BASE;
constexpr int kIoBufferBytes = 64 * 1024;
// A length beyond this (a thousand hours) is a damaged header, not a movie.
constexpr double kLongestMovieSeconds = 1000.0 * 3600;

// Atomic, so setLog can replace the callback while the library logs from other threads.
std::atomic<VideoEngineLog> logFunction{nullptr};

// Only errors and worse get through, because lower levels are more severe. Lines longer than the
// 512-byte buffer are cut, trailing newlines are removed, and empty lines are dropped.
void logLine(void* object, int level, const char* format, va_list arguments)
{
    const VideoEngineLog log = logFunction.load();
    if (level > AV_LOG_ERROR || !log) {
        return;
    }
    char line[512];
    // Asks for the context prefix on the line; av_log_format_line2 updates it to match whether the
    // line ended with a newline.
    int prefix = 1;
    av_log_format_line2(object, level, format, arguments, line, sizeof line, &prefix);
    std::string text(line);
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    if (!text.empty()) {
        log(text.c_str());
    }
}

}  // namespace

// Passing nullptr turns logging off, since logLine returns when no callback is set.
void setLog(VideoEngineLog log)
{
    logFunction = log;
}

void routeLibraryLog()
{
    static std::once_flag once;
    // Installs the callback once per process, even when several threads make their first call
    // together.
    std::call_once(once, [] { av_log_set_callback(logLine); });
}

FramePtr makeFrame()
{
    // Holds null when allocation fails; callers check for it.
    return FramePtr(av_frame_alloc());
}

PacketPtr makePacket()
{
    return PacketPtr(av_packet_alloc());
}

std::string errorText(int code)
{
    // Zeroed so the result is still a valid string if av_strerror writes nothing.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

int threadsForSize(int width, int height)
{
    // Multiplied in 64 bits so huge sides cannot overflow. For example, 320x240 gives 1 thread and
    // 640x480 gives 2; anything larger gives 0, which lets the library choose.
    const int64_t pixels = static_cast<int64_t>(width) * height;
    return pixels <= 320 * 240 ? 1 : pixels <= 640 * 480 ? 2 : 0;
}

bool frameSizeAllowed(int64_t width, int64_t height)
{
    // Arguments are int64_t, so the area product of two in-range sides cannot overflow.
    return width > 0 && height > 0 && width <= kLargestMovieFrameSide && height <= kLargestMovieFrameSide &&
           width * height <= kLargestMovieFramePixels;
}

// Sides below 1 count as 1. With maxSide 500, 1000x333 scales to 500x166.5, rounds to 500x167 and,
// when even, becomes 500x166. A maxSide of 0 only rounds and evens, and even sides are never below
// 2.
void fitSize(int width, int height, int maxSide, bool even, int* outWidth, int* outHeight)
{
    double w = std::max(1, width), h = std::max(1, height);
    const double longer = std::max(w, h);
    if (maxSide > 0 && longer > maxSide) {
        w = w * maxSide / longer;
        h = h * maxSide / longer;
    }
    int rw = std::max(1, static_cast<int>(w + 0.5));
    int rh = std::max(1, static_cast<int>(h + 0.5));
    if (even) {
        rw = std::max(2, rw & ~1);
        rh = std::max(2, rh & ~1);
    }
    *outWidth = rw;
    *outHeight = rh;
}

bool toPixels(const AVFrame* frame, int width, int height, ScalePtr& scaler, std::vector<uint32_t>& pixels)
{
    const auto format = static_cast<AVPixelFormat>(frame->format);
    if (!frame->data[0] || width <= 0 || height <= 0 || !sws_isSupportedInput(format)) {
        return false;
    }
    // The scaler is released into the call because sws_getCachedContext either reuses it when the
    // parameters match or frees it and returns a new one; reset takes ownership back, including a
    // null result.
    SwsContext* cached = sws_getCachedContext(scaler.release(), frame->width, frame->height, format, width, height,
                                              AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    scaler.reset(cached);
    if (!cached) {
        return false;
    }
    pixels.resize(static_cast<size_t>(width) * height);
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(pixels.data()), nullptr, nullptr, nullptr};
    // One packed plane of four bytes per pixel.
    int strides[4] = {width * 4, 0, 0, 0};
    // sws_scale returns the number of output rows written, so the result is true only when every
    // row was filled.
    return sws_scale(cached, frame->data, frame->linesize, 0, frame->height, planes, strides) == height;
}

Input::~Input()
{
    // Closed before the I/O context is freed, because the format context still points at io_ and,
    // with custom I/O, does not free it.
    if (format_) {
        avformat_close_input(&format_);
    }
    if (io_) {
        // Frees io_->buffer rather than the original allocation, since the library may have
        // replaced that buffer.
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

int Input::readMemory(void* opaque, uint8_t* buffer, int size)
{
    auto* memory = static_cast<Memory*>(opaque);
    // A position past the end counts as the end. For example, with size 100, position 90 and a
    // request of 64, 10 bytes are copied.
    const size_t left = memory->size - std::min(memory->position, memory->size);
    if (left == 0) {
        return AVERROR_EOF;
    }
    const size_t count = std::min(left, static_cast<size_t>(std::max(size, 0)));
    std::memcpy(buffer, memory->data + memory->position, count);
    memory->position += count;
    return static_cast<int>(count);
}

int64_t Input::seekMemory(void* opaque, int64_t offset, int whence)
{
    auto* memory = static_cast<Memory*>(opaque);
    const int64_t size = static_cast<int64_t>(memory->size);
    int64_t target;
    // AVSEEK_FORCE is masked off. AVSEEK_SIZE reports the total length, and a seek to exactly the
    // size is allowed, so the next read returns EOF.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return size;
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = static_cast<int64_t>(memory->position) + offset;
        break;
    case SEEK_END:
        target = size + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (target < 0 || target > size) {
        return AVERROR(EINVAL);
    }
    memory->position = static_cast<size_t>(target);
    return target;
}

std::unique_ptr<Input> Input::open(const Source& source, bool analyse, std::string* error)
{
    auto fail = [&](const std::string& why) -> std::unique_ptr<Input> {
        if (error) {
            *error = why;
        }
        return nullptr;
    };
    routeLibraryLog();
    std::unique_ptr<Input> input(new Input());
    AVFormatContext* format = avformat_alloc_context();
    if (!format) {
        return fail("out of memory");
    }
    // These two caps bound how much is read and analysed before the streams are known.
    format->probesize = kProbeBytes;
    format->max_analyze_duration = kAnalyseMicroseconds;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kMovieFormats, 0);
    av_dict_set(&options, "max_streams", "64", 0);
    std::string url;
    if (source.inMemory()) {
        // Null data is treated as an empty movie.
        input->memory_ = {source.data, source.data ? source.size : 0, 0};
        auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
        input->io_ = buffer ? avio_alloc_context(buffer, kIoBufferBytes, 0, &input->memory_, readMemory, nullptr,
                                                 seekMemory)
                            : nullptr;
        if (!input->io_) {
            // The buffer belongs to no one yet, so it is freed along with everything else made so
            // far.
            av_free(buffer);
            avformat_free_context(format);
            av_dict_free(&options);
            return fail("out of memory");
        }
        format->pb = input->io_;
        // Marks io_ as caller-owned; the destructor frees it.
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
    } else {
        // Local files only, whatever the movie names inside.
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        // The file: prefix keeps a path with a colon or a URL shape on the file protocol.
        url = "file:" + source.path;
    }
    // Memory input has no URL and reads through format->pb.
    const int opened = avformat_open_input(&format, url.empty() ? nullptr : url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        return fail("cannot open the movie: " + errorText(opened));  // the context is freed
    }
    // From here the input owns the context, so later failures free it through the destructor.
    input->format_ = format;

    // Frame sizes the header already gives are checked before anything is decoded.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        // Sizes of zero are unknown until analysis and are checked later.
        const AVCodecParameters* p = format->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && (p->width != 0 || p->height != 0) &&
            !frameSizeAllowed(p->width, p->height)) {
            return fail("the frames are too large (" + std::to_string(p->width) + "x" + std::to_string(p->height) + ")");
        }
    }
    auto videoStream = [&]() -> AVStream* {
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        // Attached pictures such as cover art are not the movie's video.
        if (index < 0 || (format->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            return nullptr;
        }
        return format->streams[index];
    };
    AVStream* video = videoStream();
    // When the header already gives a size and a duration, the slow stream analysis is skipped
    // unless `analyse` asks for it.
    const bool complete = video && video->codecpar->width > 0 && video->codecpar->height > 0 &&
                          (format->duration != AV_NOPTS_VALUE || video->duration != AV_NOPTS_VALUE);
    if (analyse || !complete) {
        // Reading ahead decodes a little: its decoders get the same caps.
        std::vector<AVDictionary*> streamOptions(format->nb_streams, nullptr);
        for (auto& o : streamOptions) {
            av_dict_set_int(&o, "max_pixels", kLargestMovieFramePixels, 0);
            av_dict_set(&o, "threads", "1", 0);
        }
        const int found = avformat_find_stream_info(format, streamOptions.data());
        for (auto& o : streamOptions) {
            av_dict_free(&o);
        }
        if (found < 0) {
            return fail("cannot read the streams: " + errorText(found));
        }
        // Picked again because analysis can change which stream is best.
        video = videoStream();
    }
    if (!video) {
        return fail("the movie has no pictures");
    }
    const AVCodecParameters* p = video->codecpar;
    if (!frameSizeAllowed(p->width, p->height)) {
        return fail("the frame size is not usable (" + std::to_string(p->width) + "x" + std::to_string(p->height) + ")");
    }
    if (!avcodec_find_decoder(p->codec_id)) {
        return fail(std::string("no decoder for ") + avcodec_get_name(p->codec_id));
    }
    input->video_ = video;
    // Related to the video stream so sound comes from the same program. Sound with no decoder is
    // ignored rather than failing the open.
    const int audio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, video->index, nullptr, 0);
    if (audio >= 0 && avcodec_find_decoder(format->streams[audio]->codecpar->codec_id)) {
        input->audio_ = format->streams[audio];
    }
    return input;
}

// Needs a successful open, since video_ is dereferenced.
MovieInfo Input::info() const
{
    MovieInfo info;
    const AVCodecParameters* p = video_->codecpar;
    info.width = p->width;
    info.height = p->height;
    AVRational aspect = av_guess_sample_aspect_ratio(format_, video_, nullptr);
    // Shown wider (or taller) than stored: the longer way widened (within
    // reason: a ratio beyond four to one is taken as damage and ignored).
    const double ratio = aspect.num > 0 && aspect.den > 0 ? av_q2d(aspect) : 1;
    // For example, 720x480 with a sample aspect of 32/27 (about 1.185) is shown 853 wide, while
    // 8/9 (about 0.889) makes the height 540.
    if (ratio != 1 && ratio >= 0.25 && ratio <= 4) {
        if (ratio > 1) {
            info.width = static_cast<int>(p->width * ratio + 0.5);
        } else {
            info.height = static_cast<int>(p->height / ratio + 0.5);
        }
    }
    // The container duration, in microseconds, comes first; the stream duration in its own time
    // base is the fallback.
    if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
        info.duration = static_cast<double>(format_->duration) / AV_TIME_BASE;
    } else if (video_->duration != AV_NOPTS_VALUE && video_->duration > 0) {
        info.duration = static_cast<double>(video_->duration) * av_q2d(video_->time_base);
    }
    if (!(info.duration > 0 && info.duration < kLongestMovieSeconds)) {
        info.duration = 0;  // unknown, or too long to be true
    }
    // The average rate is preferred; a rate above 1000 fps, or none, is reported as 0.
    AVRational rate = video_->avg_frame_rate.num > 0 && video_->avg_frame_rate.den > 0 ? video_->avg_frame_rate
                                                                                     : video_->r_frame_rate;
    info.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    if (!(info.frameRate > 0 && info.frameRate <= 1000)) {
        info.frameRate = 0;
    }
    info.hasAudio = audio_ != nullptr;
    info.container = format_->iformat ? format_->iformat->name : "";
    info.videoCodec = avcodec_get_name(p->codec_id);
    if (audio_) {
        info.audioCodec = avcodec_get_name(audio_->codecpar->codec_id);
    }
    return info;
}

// Returns an empty pointer on any failure, with the reason in `error`. A `threads` value of 1
// decodes on one thread, and any other value enables frame and slice threading, where 0 lets the
// library choose.
CodecContextPtr Input::openDecoder(AVStream* stream, int threads, std::string* error) const
{
    auto fail = [&](const std::string& why) {
        if (error) {
            *error = why;
        }
        return CodecContextPtr();
    };
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        return fail(std::string("no decoder for ") + avcodec_get_name(stream->codecpar->codec_id));
    }
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) {
        return fail("out of memory");
    }
    int code = avcodec_parameters_to_context(context.get(), stream->codecpar);
    if (code < 0) {
        return fail("cannot set up the decoder: " + errorText(code));
    }
    // Lets the decoder read packet times in the stream's time base.
    context->pkt_timebase = stream->time_base;
    context->max_pixels = kLargestMovieFramePixels;
    context->thread_count = threads;
    if (threads != 1) {
        context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    code = avcodec_open2(context.get(), codec, nullptr);
    if (code < 0) {
        return fail("cannot open the decoder: " + errorText(code));
    }
    return context;
}

// The decoders are borrowed from the caller. A packetLimit of 0 or less means no limit.
FrameSource::FrameSource(Input& input, AVCodecContext* video, AVCodecContext* audio, int64_t packetLimit)
    : input_(input), video_(video), audio_(audio), packetLimit_(packetLimit)
{
}

// Returns 0 with a picture, AVERROR_EOF once the decoder is drained, or another negative code.
// Each pass first asks the decoder for output and reads another packet only when the decoder needs
// input.
int FrameSource::next(AVFrame* frame)
{
    // A missing scratch packet or frame is reported as out of memory.
    if (!packet_ || !dropped_) {
        return AVERROR(ENOMEM);
    }
    const int videoIndex = input_.video()->index;
    const int audioIndex = input_.audio() ? input_.audio()->index : -1;
    for (;;) {
        int code = avcodec_receive_frame(video_, frame);
        if (code == 0) {
            // Checked on every picture because a stream can change size partway through.
            if (!frameSizeAllowed(frame->width, frame->height)) {
                av_frame_unref(frame);
                return AVERROR_INVALIDDATA;
            }
            return 0;
        }
        if (code != AVERROR(EAGAIN)) {
            return code;  // the end, or a decoder that gave up
        }
        // After the flush packet, EAGAIN means nothing is left.
        if (draining_) {
            return AVERROR_EOF;
        }
        code = av_read_frame(input_.format(), packet_.get());
        if (code < 0) {
            // The end of the file (or a read that failed): what the decoder holds still comes out.
            draining_ = true;
            avcodec_send_packet(video_, nullptr);
            continue;
        }
        // Packets of every stream count. With a limit of 1000, the 1001st packet ends decoding as
        // invalid data.
        if (packetLimit_ > 0 && ++packetsRead_ > packetLimit_) {
            av_packet_unref(packet_.get());
            return AVERROR_INVALIDDATA;
        }
        if (packet_->stream_index == videoIndex) {
            code = avcodec_send_packet(video_, packet_.get());
            av_packet_unref(packet_.get());
            // A damaged packet is skipped, as players do; anything else ends decoding.
            if (code < 0 && code != AVERROR_INVALIDDATA && code != AVERROR(EAGAIN)) {
                return code;
            }
        } else if (audio_ && packet_->stream_index == audioIndex) {
            // Sound is decoded and dropped.
            if (avcodec_send_packet(audio_, packet_.get()) >= 0) {
                // Drained until the decoder wants more input, so its queue cannot back up.
                while (avcodec_receive_frame(audio_, dropped_.get()) >= 0) {
                    av_frame_unref(dropped_.get());
                }
            }
            av_packet_unref(packet_.get());
        } else {
            av_packet_unref(packet_.get());
        }
    }
}

}  // namespace platform::av
