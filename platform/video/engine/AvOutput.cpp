/*
 * Output writes one container file through libavformat, in a fixed order: create makes the format
 * context, addVideo, addAudio or addCopy add streams, begin opens the file and writes the header,
 * the write calls feed it, and finish drains the encoders and writes the trailer. Pictures are
 * scaled into one reusable frame of the encoder's size and format. Sound is resampled into a FIFO
 * and cut into chunks of the encoder's frame size. The write calls check headerWritten_, and the
 * destructor deletes a file that begin opened but finish did not complete.
 */
#include "platform/video/engine/AvOutput.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace platform::av {

namespace {

// Returns false so that callers can write `return failWith(...)`; callers that return pointers
// call it and then return nullptr.
bool failWith(std::string* error, const std::string& why)
{
    if (error) {
        *error = why;
    }
    return false;
}

// The pixel format an encoder gets: plain 4:2:0 where it takes it.
AVPixelFormat pixelFormatFor(const AVCodec* codec)
{
    // An encoder that lists no formats is given plain 4:2:0.
    if (!codec->pix_fmts) {
        return AV_PIX_FMT_YUV420P;
    }
    // JPEG pictures are full range.
    const bool jpeg = codec->id == AV_CODEC_ID_MJPEG;
    // For MJPEG the full-range YUVJ420P is tried before YUV420P; other encoders try YUV420P twice,
    // which is harmless.
    for (AVPixelFormat wanted : {jpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P}) {
        for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f) {
            if (*f == wanted) {
                return wanted;
            }
        }
    }
    // When neither is offered, the first listed format is used, and the scaler converts to it.
    return codec->pix_fmts[0];
}

int sampleRateFor(const AVCodec* codec, int wanted)
{
    // An encoder that lists no rates is assumed to take the one asked for.
    if (!codec->supported_samplerates) {
        return wanted;
    }
    int best = 0;
    for (const int* rate = codec->supported_samplerates; *rate; ++rate) {
        if (*rate == wanted) {
            return wanted;
        }
        // 44100 wins over 48000 in either order; 48000 is kept only until 44100 appears. With
        // 22050 wanted and {96000, 48000, 44100}, the result is 44100; with {96000} alone, 96000.
        if (*rate == 44100 || (best == 0 && *rate == 48000)) {
            best = *rate;
        }
    }
    return best ? best : codec->supported_samplerates[0];
}

bool isQuickTimeFamily(const AVOutputFormat* format)
{
    // A null format gives an empty name and so false.
    const std::string name = format ? format->name : "";
    return name == "mp4" || name == "mov" || name == "3gp" || name == "ipod";
}

}  // namespace

Output::~Output()
{
    // The I/O is closed before the file is removed, so a conversion that failed or was abandoned
    // leaves no file at the path.
    if (format_) {
        if (format_->pb) {
            avio_closep(&format_->pb);
        }
        if (opened_ && !finished_) {
            std::error_code ec;
            std::filesystem::remove(path_, ec);
        }
        avformat_free_context(format_);
    }
    // Frees any layout that writeAudio copied into resamplerInput_.
    av_channel_layout_uninit(&resamplerInput_);
}

std::unique_ptr<Output> Output::create(const std::string& path, const std::string& format, std::string* error)
{
    routeLibraryLog();
    std::unique_ptr<Output> output(new Output());
    output->path_ = path;
    // The "file:" prefix makes the library open the path as a plain file, even when it contains a
    // colon.
    const std::string url = "file:" + path;
    const int code =
        avformat_alloc_output_context2(&output->format_, nullptr, format.empty() ? nullptr : format.c_str(), url.c_str());
    if (code < 0 || !output->format_) {
        failWith(error, "no container for " + path);
        return nullptr;
    }
    // A null packet_ is reported as a lack of memory before any stream is added.
    if (!output->packet_) {
        failWith(error, "out of memory");
        return nullptr;
    }
    return output;
}

bool Output::addVideo(const VideoEncoding& encoding, std::string* error)
{
    const AVCodec* codec = nullptr;
    // The first encoder in the list that is installed wins.
    for (const auto& name : encoding.encoders) {
        if ((codec = avcodec_find_encoder_by_name(name.c_str()))) {
            break;
        }
    }
    if (!codec) {
        return failWith(error, "no video encoder");
    }
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) {
        return failWith(error, "out of memory");
    }
    context->width = encoding.width;
    context->height = encoding.height;
    context->pix_fmt = pixelFormatFor(codec);
    context->sample_aspect_ratio = {1, 1};
    context->time_base = encoding.timeBase;
    context->framerate = encoding.frameRate;
    // A key picture every two seconds, so playing from a point starts soon.
    const double rate = encoding.frameRate.num > 0 && encoding.frameRate.den > 0 ? av_q2d(encoding.frameRate) : 25;
    context->gop_size = std::clamp(static_cast<int>(std::lround(rate * 2)), 1, 600);
    const bool x264 = std::string(codec->name) == "libx264";
    // Only libx264 gets more than one thread.
    context->thread_count = x264 ? threadsForSize(encoding.width, encoding.height) : 1;
    if (x264) {
        av_opt_set(context->priv_data, "preset", encoding.speed.c_str(), 0);
        av_opt_set_double(context->priv_data, "crf", encoding.quality, 0);
    } else {
        // The other encoders take a quantiser scale: 2 (finest) .. 31.
        context->flags |= AV_CODEC_FLAG_QSCALE;
        // A rate factor becomes a quantiser scale as (quality − 11) / 3, rounded and clamped to
        // 2..31: 20 gives 3, 23 gives 4 and 5 gives 2. FF_QP2LAMBDA turns the scale into lambda
        // units.
        context->global_quality =
            FF_QP2LAMBDA * std::clamp(static_cast<int>(std::lround((encoding.quality - 11) / 3.0)), 2, 31);
    }
    // Containers that keep codec headers apart (such as MP4) need this flag set before
    // avcodec_open2.
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) {
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // The encoder is opened before its parameters are copied to the stream, so that the headers it
    // produces (extradata) are copied too.
    int code = avcodec_open2(context.get(), codec, nullptr);
    if (code < 0) {
        return failWith(error, "cannot open the video encoder: " + errorText(code));
    }
    AVStream* stream = avformat_new_stream(format_, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, context.get()) < 0) {
        return failWith(error, "cannot add the video stream");
    }
    // The muxer may still change the stream's time base when it writes the header, which is why
    // encode rescales each packet.
    stream->time_base = context->time_base;
    stream->avg_frame_rate = encoding.frameRate;
    // scaled_ is the one frame each picture is scaled into before it is encoded.
    scaled_ = makeFrame();
    if (!scaled_) {
        return failWith(error, "out of memory");
    }
    scaled_->format = context->pix_fmt;
    scaled_->width = context->width;
    scaled_->height = context->height;
    if (av_frame_get_buffer(scaled_.get(), 0) < 0) {
        return failWith(error, "out of memory");
    }
    videoEncoderName_ = codec->name;
    // The encoder and the stream are stored only once every step has succeeded; on an early return
    // the context is freed by its smart pointer.
    video_ = std::move(context);
    videoStream_ = stream;
    return true;
}

bool Output::addAudio(const AudioEncoding& encoding, std::string* error)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(encoding.encoder.c_str());
    if (!codec) {
        return failWith(error, "no audio encoder " + encoding.encoder);
    }
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) {
        return failWith(error, "out of memory");
    }
    // The encoder's first listed sample format is used, or S16 when it lists none.
    context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    context->sample_rate = sampleRateFor(codec, encoding.sampleRate);
    // Any channel count is clamped to mono or stereo.
    av_channel_layout_default(&context->ch_layout, std::clamp(encoding.channels, 1, 2));
    context->bit_rate = encoding.bitRate;
    // A time base of one over the sample rate lets chunk pts count samples.
    context->time_base = {1, context->sample_rate};
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) {
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int code = avcodec_open2(context.get(), codec, nullptr);
    if (code < 0) {
        return failWith(error, "cannot open the audio encoder: " + errorText(code));
    }
    AVStream* stream = avformat_new_stream(format_, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, context.get()) < 0) {
        return failWith(error, "cannot add the audio stream");
    }
    stream->time_base = context->time_base;
    // Encoders that report no frame size take chunks of 1024 samples. The FIFO starts with room
    // for four chunks and grows on write.
    const int chunk = context->frame_size > 0 ? context->frame_size : 1024;
    fifo_.reset(av_audio_fifo_alloc(context->sample_fmt, context->ch_layout.nb_channels, chunk * 4));
    chunk_ = makeFrame();
    if (!fifo_ || !chunk_) {
        return failWith(error, "out of memory");
    }
    chunk_->format = context->sample_fmt;
    chunk_->sample_rate = context->sample_rate;
    chunk_->nb_samples = chunk;
    av_channel_layout_copy(&chunk_->ch_layout, &context->ch_layout);
    if (av_frame_get_buffer(chunk_.get(), 0) < 0) {
        return failWith(error, "out of memory");
    }
    audio_ = std::move(context);
    audioStream_ = stream;
    return true;
}

AVStream* Output::addCopy(const AVStream* source, std::string* error)
{
    const AVCodecID codec = source->codecpar->codec_id;
    // avformat_query_codec returns 1 only when the container can hold the codec; 0 and errors are
    // both refused.
    if (avformat_query_codec(format_->oformat, codec, FF_COMPLIANCE_NORMAL) != 1) {
        failWith(error, std::string("the container cannot hold ") + avcodec_get_name(codec));
        return nullptr;
    }
    AVStream* stream = avformat_new_stream(format_, nullptr);
    if (!stream || avcodec_parameters_copy(stream->codecpar, source->codecpar) < 0) {
        failWith(error, "cannot add a stream");
        return nullptr;
    }
    // A zero tag lets the muxer choose this container's tag instead of keeping the source's.
    stream->codecpar->codec_tag = 0;
    // writeCopied rescales packets from the caller's time base to this one.
    stream->time_base = source->time_base;
    stream->avg_frame_rate = source->avg_frame_rate;
    return stream;
}

bool Output::begin(bool fastStart, std::string* error)
{
    // Formats with AVFMT_NOFILE do their own I/O. opened_ is set only here, so the destructor
    // deletes only a file this object opened.
    if (!(format_->oformat->flags & AVFMT_NOFILE)) {
        const int code = avio_open(&format_->pb, format_->url, AVIO_FLAG_WRITE);
        if (code < 0) {
            return failWith(error, "cannot write " + path_ + ": " + errorText(code));
        }
        opened_ = true;
    }
    AVDictionary* options = nullptr;
    // faststart moves the index ahead of the media data when the trailer is written.
    if (fastStart && isQuickTimeFamily(format_->oformat)) {
        av_dict_set(&options, "movflags", "+faststart", 0);
    }
    const int code = avformat_write_header(format_, &options);
    av_dict_free(&options);
    if (code < 0) {
        return failWith(error, "cannot write the header: " + errorText(code));
    }
    // The write calls refuse to run until this is set.
    headerWritten_ = true;
    return true;
}

bool Output::encode(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame, std::string* error)
{
    int code = avcodec_send_frame(encoder, frame);
    // AVERROR_EOF means the encoder is already draining, so it is not treated as a failure.
    if (code < 0 && code != AVERROR_EOF) {
        return failWith(error, "cannot encode: " + errorText(code));
    }
    for (;;) {
        code = avcodec_receive_packet(encoder, packet_.get());
        // EAGAIN means the encoder needs more input; EOF means it is fully drained. Both end the
        // loop successfully.
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) {
            return true;
        }
        if (code < 0) {
            return failWith(error, "cannot encode: " + errorText(code));
        }
        // Packet times are rescaled from the encoder's time base to the stream's, which the muxer
        // may have changed.
        av_packet_rescale_ts(packet_.get(), encoder->time_base, stream->time_base);
        packet_->stream_index = stream->index;
        // The interleaving write takes the packet's data and leaves packet_ blank, so the same
        // packet can be reused on the next pass.
        code = av_interleaved_write_frame(format_, packet_.get());
        if (code < 0) {
            return failWith(error, "cannot write " + path_ + ": " + errorText(code));
        }
    }
}

bool Output::writeVideo(const AVFrame* picture, int64_t pts, std::string* error)
{
    if (!video_ || !headerWritten_) {
        return failWith(error, "no video stream");
    }
    // Times must rise strictly. A picture at pts 5 after one at 5 is dropped, and the call still
    // succeeds.
    if (pts <= lastPts_) {
        return true;  // not later than the picture before it
    }
    const auto format = static_cast<AVPixelFormat>(picture->format);
    if (!sws_isSupportedInput(format)) {
        return failWith(error, "a picture of an unknown kind");
    }
    // The old scaler is released into sws_getCachedContext, which either reuses it or frees it and
    // returns a new one; the smart pointer then takes the result. This keeps the old scaler from
    // being freed twice.
    SwsContext* scaler = sws_getCachedContext(scaler_.release(), picture->width, picture->height, format,
                                              scaled_->width, scaled_->height,
                                              static_cast<AVPixelFormat>(scaled_->format), SWS_BICUBIC, nullptr,
                                              nullptr, nullptr);
    scaler_.reset(scaler);
    // The encoder may still hold the previous picture's buffers; making the frame writable gives
    // it its own buffers before they are overwritten.
    if (!scaler || av_frame_make_writable(scaled_.get()) < 0) {
        return failWith(error, "cannot scale the pictures");
    }
    // sws_scale returns the number of rows it wrote; anything short of the full height counts as a
    // failure.
    if (sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, scaled_->data, scaled_->linesize) !=
        scaled_->height) {
        return failWith(error, "cannot scale the pictures");
    }
    scaled_->pts = pts;
    lastPts_ = pts;
    return encode(video_.get(), videoStream_, scaled_.get(), error);
}

bool Output::writeAudio(const AVFrame* samples, std::string* error)
{
    if (!audio_ || !headerWritten_) {
        return true;  // sound without a sound stream is dropped
    }
    AVChannelLayout layout{};
    // A layout with an unspecified order or no channels is replaced by the default layout for its
    // count, with at least one channel.
    if (samples->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || samples->ch_layout.nb_channels <= 0) {
        av_channel_layout_default(&layout, std::max(1, samples->ch_layout.nb_channels));
    } else if (av_channel_layout_copy(&layout, &samples->ch_layout) < 0) {
        return failWith(error, "out of memory");
    }
    // The resampler is rebuilt only when the input's format, rate or layout changes.
    const bool same = resampler_ && resamplerFormat_ == samples->format && resamplerRate_ == samples->sample_rate &&
                      av_channel_layout_compare(&resamplerInput_, &layout) == 0;
    if (!same) {
        SwrContext* resampler = nullptr;
        int code = swr_alloc_set_opts2(&resampler, &audio_->ch_layout, audio_->sample_fmt, audio_->sample_rate,
                                       &layout, static_cast<AVSampleFormat>(samples->format), samples->sample_rate, 0,
                                       nullptr);
        // The resampler is taken before the result is checked, so a partly built one is still
        // freed.
        resampler_.reset(resampler);
        if (code < 0 || !resampler || swr_init(resampler) < 0) {
            av_channel_layout_uninit(&layout);
            return failWith(error, "cannot resample the sound");
        }
        av_channel_layout_uninit(&resamplerInput_);
        // The layout's ownership moves into resamplerInput_. Zeroing layout keeps the uninit below
        // from freeing it.
        resamplerInput_ = layout;
        layout = {};
        resamplerFormat_ = samples->format;
        resamplerRate_ = samples->sample_rate;
    }
    av_channel_layout_uninit(&layout);
    // Returns an upper bound on the output for this input plus whatever the resampler still
    // buffers.
    const int room = swr_get_out_samples(resampler_.get(), samples->nb_samples);
    if (room < 0) {
        return failWith(error, "cannot resample the sound");
    }
    uint8_t** buffer = nullptr;
    // At least one sample is allocated, so the allocation size is never zero.
    if (av_samples_alloc_array_and_samples(&buffer, nullptr, audio_->ch_layout.nb_channels, std::max(room, 1),
                                           audio_->sample_fmt, 0) < 0) {
        return failWith(error, "out of memory");
    }
    const int got = swr_convert(resampler_.get(), buffer, room, const_cast<const uint8_t**>(samples->extended_data),
                                samples->nb_samples);
    // The call succeeds only when every converted sample enters the FIFO.
    bool ok = got >= 0 && av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(buffer), got) == got;
    // The sample data is freed before the pointer array that holds it.
    av_freep(&buffer[0]);
    av_freep(&buffer);
    if (!ok) {
        return failWith(error, "cannot resample the sound");
    }
    // Whole chunks are encoded now; a remainder waits in the FIFO for more sound or for finish.
    return encodeAudioFromFifo(false, error);
}

bool Output::encodeAudioFromFifo(bool flush, std::string* error)
{
    const int size = audio_->frame_size > 0 ? audio_->frame_size : 1024;
    // Short last chunks go as they are when the encoder takes any size or says it accepts a small
    // last frame.
    const bool smallLast = !audio_->frame_size || (audio_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
    // With size 1024 and 2500 samples queued, two chunks go and 452 stay. A flush sends those 452
    // as a third chunk, padded or short.
    while (av_audio_fifo_size(fifo_.get()) >= size || (flush && av_audio_fifo_size(fifo_.get()) > 0)) {
        const int count = std::min(size, av_audio_fifo_size(fifo_.get()));
        // The full size is set before making the frame writable, so any buffer it reallocates
        // holds a whole chunk.
        chunk_->nb_samples = size;
        if (av_frame_make_writable(chunk_.get()) < 0) {
            return failWith(error, "out of memory");
        }
        if (av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(chunk_->data), count) != count) {
            return failWith(error, "cannot read the sound");
        }
        if (count < size && !smallLast) {
            // A last chunk the encoder wants whole is filled with silence.
            av_samples_set_silence(chunk_->data, count, size - count, audio_->ch_layout.nb_channels, audio_->sample_fmt);
        } else {
            chunk_->nb_samples = count;
        }
        // pts counts samples; after two chunks of 1024 the next pts is 2048.
        chunk_->pts = samplesWritten_;
        samplesWritten_ += chunk_->nb_samples;
        if (!encode(audio_.get(), audioStream_, chunk_.get(), error)) {
            return false;
        }
    }
    return true;
}

bool Output::writeCopied(AVPacket* packet, AVStream* stream, AVRational timeBase, std::string* error)
{
    av_packet_rescale_ts(packet, timeBase, stream->time_base);
    packet->stream_index = stream->index;
    // The source's byte position means nothing in the new file, so it is cleared.
    packet->pos = -1;
    const int code = av_interleaved_write_frame(format_, packet);
    if (code < 0) {
        return failWith(error, "cannot write " + path_ + ": " + errorText(code));
    }
    return true;
}

bool Output::finish(std::string* error)
{
    if (!headerWritten_) {
        return failWith(error, "nothing written");
    }
    // The audio is flushed through each stage in turn: the resampler's tail goes into the FIFO,
    // the FIFO is emptied with padding, and then the encoder is drained.
    if (audio_) {
        // What the resampler still holds, then what the encoder holds.
        if (resampler_) {
            const int room = swr_get_out_samples(resampler_.get(), 0);
            uint8_t** buffer = nullptr;
            if (room > 0 && av_samples_alloc_array_and_samples(&buffer, nullptr, audio_->ch_layout.nb_channels, room,
                                                               audio_->sample_fmt, 0) >= 0) {
                // Null input makes the resampler give up the samples it has buffered.
                const int got = swr_convert(resampler_.get(), buffer, room, nullptr, 0);
                if (got > 0) {
                    av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(buffer), got);
                }
                av_freep(&buffer[0]);
                av_freep(&buffer);
            }
        }
        if (!encodeAudioFromFifo(true, error) || !encode(audio_.get(), audioStream_, nullptr, error)) {
            return false;
        }
    }
    if (video_ && !encode(video_.get(), videoStream_, nullptr, error)) {
        return false;
    }
    // The trailer writes the index; with faststart, this is where the index is moved to the front.
    int code = av_write_trailer(format_);
    if (code < 0) {
        return failWith(error, "cannot finish " + path_ + ": " + errorText(code));
    }
    // The file is closed here so that a failure to close is reported. Only then is finished_ set,
    // which keeps the destructor from deleting the file.
    if (format_->pb) {
        code = avio_closep(&format_->pb);
        if (code < 0) {
            return failWith(error, "cannot finish " + path_ + ": " + errorText(code));
        }
    }
    finished_ = true;
    return true;
}

}  // namespace platform::av
