#pragma once

// Private to the video library: a movie file being written, with its
// encoders (or streams copied as they are), the pictures scaled and the sound
// resampled to what the encoders take. A file not finished is removed.

#include <memory>
#include <string>

#include "platform/video/engine/AvSupport.h"

namespace platform::av {

struct VideoEncoding {
    // Tried in order: the first one installed encodes.
    std::vector<std::string> encoders{"libx264", "mpeg4"};
    int width = 0;
    int height = 0;
    AVRational timeBase{1, 25};
    AVRational frameRate{25, 1};
    int quality = 23;  // H.264's constant rate factor; other encoders get a matching scale
    std::string speed = "veryfast";
};

struct AudioEncoding {
    std::string encoder = "aac";
    int sampleRate = 44100;
    int channels = 2;
    int bitRate = 128000;
};

class Output {
public:
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // A new file; `format` names the container ("mp4"), empty: by the extension.
    static std::unique_ptr<Output> create(const std::string& path, const std::string& format, std::string* error);

    bool addVideo(const VideoEncoding& encoding, std::string* error);
    bool addAudio(const AudioEncoding& encoding, std::string* error);
    // A stream copied packet by packet; false when MPEG-4 cannot hold it.
    AVStream* addCopy(const AVStream* source, std::string* error);
    // Writes the header; `fastStart` puts the index before the media data.
    bool begin(bool fastStart, std::string* error);

    // A picture of any size and kind, `pts` in the video time base. Pictures
    // not later than the one before are left out.
    bool writeVideo(const AVFrame* picture, int64_t pts, std::string* error);
    // Sound of any kind and rate; its time follows from the samples written.
    bool writeAudio(const AVFrame* samples, std::string* error);
    // A packet of a copied stream, its times in `timeBase`.
    bool writeCopied(AVPacket* packet, AVStream* stream, AVRational timeBase, std::string* error);
    // Drains the encoders and writes the index; the file is then kept.
    bool finish(std::string* error);

    bool hasVideo() const { return video_ != nullptr; }
    bool hasAudio() const { return audio_ != nullptr; }
    const std::string& videoEncoderName() const { return videoEncoderName_; }

private:
    Output() = default;
    bool encode(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame, std::string* error);
    bool encodeAudioFromFifo(bool flush, std::string* error);

    std::string path_;
    AVFormatContext* format_ = nullptr;
    bool opened_ = false;
    bool headerWritten_ = false;
    bool finished_ = false;
    CodecContextPtr video_;
    AVStream* videoStream_ = nullptr;
    std::string videoEncoderName_;
    FramePtr scaled_;
    ScalePtr scaler_;
    int64_t lastPts_ = INT64_MIN;
    CodecContextPtr audio_;
    AVStream* audioStream_ = nullptr;
    ResamplePtr resampler_;
    AVChannelLayout resamplerInput_{};
    int resamplerFormat_ = -1;
    int resamplerRate_ = 0;
    FifoPtr fifo_;
    FramePtr chunk_;
    int64_t samplesWritten_ = 0;
    PacketPtr packet_ = makePacket();
};

}  // namespace platform::av
