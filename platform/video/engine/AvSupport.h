#pragma once

// Private to the video library: the FFmpeg headers, owners that free what the
// libraries allocate, and opening input the program did not make with caps on
// what it may cost.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/avutil.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/Movie.h"
#include "platform/video/VideoEngine.h"

namespace platform::av {

struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct ResampleFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoFree {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using ScalePtr = std::unique_ptr<SwsContext, ScaleFree>;
using ResamplePtr = std::unique_ptr<SwrContext, ResampleFree>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoFree>;

FramePtr makeFrame();
PacketPtr makePacket();

// Sends the libraries' own error lines to the program's log (at the debug
// level; their warnings and notes are dropped). Done once, on first use.
void routeLibraryLog();

// The libraries' text for an error code.
std::string errorText(int code);

// Where input comes from: a file, or bytes in memory (which must outlive the input).
struct Source {
    std::string path;
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool inMemory() const { return data != nullptr; }
    std::string name() const { return inMemory() ? std::string("(memory)") : path; }
};

// An opened movie: its container and the streams chosen from it.
class Input {
public:
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // Opens the container with the caps of untrusted input: only movie
    // formats, only local files, a bounded probe, no frame over the largest
    // size. Fails for input without a video stream the libraries can decode.
    // `analyse` reads ahead for what the header leaves out (always for
    // containers whose header lacks the video's size or duration).
    static std::unique_ptr<Input> open(const Source& source, bool analyse, std::string* error);

    AVFormatContext* format() const { return format_; }
    AVStream* video() const { return video_; }
    // Null when the movie has no sound the libraries can decode.
    AVStream* audio() const { return audio_; }
    // The facts the probe reports.
    MovieInfo info() const;
    // A decoder for one of the streams (`threads` 0: as many as fit).
    CodecContextPtr openDecoder(AVStream* stream, int threads, std::string* error) const;

private:
    Input() = default;
    struct Memory {
        const uint8_t* data = nullptr;
        size_t size = 0;
        size_t position = 0;
    };
    static int readMemory(void* opaque, uint8_t* buffer, int size);
    static int64_t seekMemory(void* opaque, int64_t offset, int whence);

    AVFormatContext* format_ = nullptr;
    AVIOContext* io_ = nullptr;
    Memory memory_;
    AVStream* video_ = nullptr;
    AVStream* audio_ = nullptr;
};

// Threads for coding pictures of this size: one for small ones (starting
// threads costs more than they save), as many as fit (0) for large ones.
int threadsForSize(int width, int height);

// Whether a frame size is within what the program decodes.
bool frameSizeAllowed(int64_t width, int64_t height);

// The size `width` x `height` fits into with its longer side at most
// `maxSide` (never enlarged; 0 keeps it), both sides even when `even`.
void fitSize(int width, int height, int maxSide, bool even, int* outWidth, int* outHeight);

// Scales a decoded picture to `width` x `height` B, G, R, A words (the
// scaler kept in `scaler` for the next frame of the same kind).
bool toPixels(const AVFrame* frame, int width, int height, ScalePtr& scaler, std::vector<uint32_t>& pixels);

// Decodes video frames from the input's packets, reading no more than
// `packetLimit` packets of the stream before giving up; the caller's frame
// gets the next picture. Audio packets are handed to `audioDecoder` (when
// given) and their samples dropped. Returns 0, AVERROR_EOF at the end, or
// another error.
class FrameSource {
public:
    FrameSource(Input& input, AVCodecContext* video, AVCodecContext* audio, int64_t packetLimit);
    int next(AVFrame* frame);

private:
    Input& input_;
    AVCodecContext* video_;
    AVCodecContext* audio_;
    int64_t packetLimit_;
    int64_t packetsRead_ = 0;
    bool draining_ = false;
    PacketPtr packet_ = makePacket();
    FramePtr dropped_ = makeFrame();
};

}  // namespace platform::av
