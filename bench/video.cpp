// Movies: converting a 10-second 720p movie (H.264 and AAC, as a camera
// films it) to the export's MPEG-4 file, against a bare FFmpeg transcoding
// loop with the same settings (target: at most 1.1x); and a video message's
// thumbnail, against the bare libraries opening the movie, decoding its first
// picture and scaling it (target: below that), with the decode and scale of
// one picture of an opened movie beside them. Real time: the encoders and
// decoders run threads of their own.

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/Brief.h"
#include "platform/video/Movie.h"
#include "platform/video/MovieConverter.h"
#include "platform/video/MovieWriter.h"
#include "tests/support/LoopTest.h"

namespace {

namespace fs = std::filesystem;

// Frame size of the generated movie; bench_support::sized picks between the two values given, and
// the encoders below take their size from whatever the decoder reports, so nothing else hard-codes
// it.
constexpr int kMovieWidth = bench_support::sized(1280, 320);
constexpr int kMovieHeight = bench_support::sized(720, 180);
constexpr int kFrameRate = 25;
// The movie's length; with 25 frames a second, 10 seconds gives spec.frames = 250 pictures.
constexpr int kMovieSeconds = bench_support::sized(10, 1);
// Width of the bare thumbnail in pixels; its height follows the picture's shape, so a 1280x720
// frame scales to 200x112 (200*720/1280 = 112.5, truncated).
constexpr int kThumbnailSide = 200;

// The movie: moving gradients and shapes with a tone, written once.
struct Movie {
    // Members are initialised before the constructor body, so folder and path both exist when
    // writeMovie runs below.
    std::string folder = testing_support::makeTempFolder("lunavy-bench-video");
    std::string path = folder + "/camera.mov";

    Movie()
    {
        platform::MovieSpec spec;
        spec.width = kMovieWidth;
        spec.height = kMovieHeight;
        spec.frameRate = kFrameRate;
        spec.frames = kFrameRate * kMovieSeconds;
        spec.toneHertz = 440;
        spec.sampleRate = 48000;
        spec.quality = 20;
        std::string error;
        // The callback fills one frame's pixels, row by row, for the frame index it is given; each
        // pixel is packed as opaque ARGB.
        const bool written = platform::writeMovie(
            path, spec,
            [](int index, uint32_t* pixels) {
                for (int y = 0; y < kMovieHeight; ++y) {
                    for (int x = 0; x < kMovieWidth; ++x) {
                        // The disc of radius 120 is centred on the middle row and moves right 7
                        // pixels a frame, wrapping at the width: frame 10 puts its centre at x =
                        // 70.
                        const int dx = x - (index * 7) % kMovieWidth, dy = y - kMovieHeight / 2;
                        const bool disc = dx * dx + dy * dy < 120 * 120;
                        // Outside the disc red is a horizontal gradient shifted 3 pixels a frame;
                        // with the divisor width+750 the largest value, at x = 1279 in frame 249,
                        // is 2026*255/2030 = 254, so it stays within one byte.
                        const uint32_t r = disc ? 250 : (x + index * 3) * 255 / (kMovieWidth + 750);
                        const uint32_t g = disc ? 210 : y * 255 / kMovieHeight;
                        // Blue is the low six bits of x^y^index, a 0 to 63 pattern that changes
                        // every frame, giving the encoder detail to code.
                        const uint32_t b = disc ? 60 : (x ^ y ^ index) & 0x3f;
                        pixels[y * kMovieWidth + x] = 0xff000000u | (r << 16) | (g << 8) | b;
                    }
                }
            },
            &error);
        // The throw leaves movie()'s static unbuilt, so the exception reaches the benchmark that
        // first asked for the movie and a later call tries again.
        if (!written) {
            throw std::runtime_error("cannot write the benchmark movie: " + error);
        }
    }
    // Runs at program exit with the static instance; the error_code overload keeps a failed
    // removal from throwing during shutdown.
    ~Movie()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

// One movie for every benchmark, written on first use; each benchmark first calls this before its
// timed loop or with timing paused, so writing the movie is never measured.
const Movie& movie()
{
    static const Movie instance;
    return instance;
}

// ---- Conversion -----------------------------------------------------------------

void BM_ConvertHighestQuality_Ours(benchmark::State& state)
{
    // Evaluated before the loop, which also builds the movie outside the timing.
    const std::string output = movie().folder + "/ours.mp4";
    platform::MovieConversion settings;  // the highest-quality preset's
    settings.quality = 20;
    settings.audioBitRate = 128000;
    for (auto _ : state) {
        // Each conversion starts with no output file; on the first pass there is nothing to remove
        // and remove just returns false.
        fs::remove(output);
        auto result = platform::convertMovie(movie().path, output, settings);
        // Any outcome other than Completed ends this benchmark and reports the converter's own
        // error text.
        if (result.outcome != platform::MovieConversionOutcome::Completed) {
            state.SkipWithError(result.error.c_str());
            return;
        }
    }
}
// Four repetitions of two conversions keep `make bench` short.
BENCHMARK(BM_ConvertHighestQuality_Ours)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench_support::runs(2))
    ->Repetitions(bench_support::runs(4));

// The same conversion written straight against the libraries: decode, scale
// only where the picture is not already 4:2:0, encode with libx264 and the
// AAC encoder through a sample FIFO, and mux with the index moved to the front.
bool bareConvert(const std::string& inputPath, const std::string& outputPath)
{
    AVFormatContext* in = nullptr;
    // Only a failed open returns false directly; past this point the result rests on whether the
    // header and the trailer were written.
    if (avformat_open_input(&in, inputPath.c_str(), nullptr, nullptr) < 0) {
        return false;
    }
    avformat_find_stream_info(in, nullptr);
    const int vi = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // The video stream is passed as the related stream, so the audio chosen is one that goes with
    // that video.
    const int ai = av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, vi, nullptr, 0);
    AVStream* vs = in->streams[vi];
    AVStream* as = in->streams[ai];
    AVCodecContext* vdec = avcodec_alloc_context3(avcodec_find_decoder(vs->codecpar->codec_id));
    avcodec_parameters_to_context(vdec, vs->codecpar);
    vdec->pkt_timebase = vs->time_base;
    // A thread count of 0 lets the library choose how many threads to use, with both frame and
    // slice threading allowed.
    vdec->thread_count = 0;
    vdec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    avcodec_open2(vdec, vdec->codec, nullptr);
    AVCodecContext* adec = avcodec_alloc_context3(avcodec_find_decoder(as->codecpar->codec_id));
    avcodec_parameters_to_context(adec, as->codecpar);
    adec->pkt_timebase = as->time_base;
    avcodec_open2(adec, adec->codec, nullptr);

    AVFormatContext* out = nullptr;
    avformat_alloc_output_context2(&out, nullptr, "mp4", outputPath.c_str());
    const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
    AVCodecContext* venc = avcodec_alloc_context3(x264);
    venc->width = vdec->width;
    venc->height = vdec->height;
    // Output is always 4:2:0, which is why decodeVideo converts any picture decoded in another
    // format.
    venc->pix_fmt = AV_PIX_FMT_YUV420P;
    venc->sample_aspect_ratio = {1, 1};
    // The encoder counts time in the input stream's units, so decoded timestamps can be handed to
    // it unchanged at the picture's pts below.
    venc->time_base = vs->time_base;
    venc->framerate = av_guess_frame_rate(in, vs, nullptr);
    // A key frame every two seconds: at 25 frames a second the group is 50 pictures.
    venc->gop_size = static_cast<int>(std::lround(av_q2d(venc->framerate) * 2));
    venc->thread_count = 0;
    // MP4 keeps codec setup data in its header, so the encoder must emit it as extradata rather
    // than inside the stream.
    venc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Private x264 options must be set before avcodec_open2, which reads them when opening.
    av_opt_set(venc->priv_data, "preset", "veryfast", 0);
    av_opt_set_double(venc->priv_data, "crf", 20, 0);
    avcodec_open2(venc, x264, nullptr);
    AVStream* vo = avformat_new_stream(out, nullptr);
    // Parameters are copied after the encoder is opened so the stream gets the extradata the open
    // produced.
    avcodec_parameters_from_context(vo->codecpar, venc);
    vo->time_base = venc->time_base;
    const AVCodec* aac = avcodec_find_encoder_by_name("aac");
    AVCodecContext* aenc = avcodec_alloc_context3(aac);
    aenc->sample_fmt = AV_SAMPLE_FMT_FLTP;
    aenc->sample_rate = adec->sample_rate;
    // At most two channels: mono stays mono, a six-channel track becomes stereo.
    av_channel_layout_default(&aenc->ch_layout, std::min(2, adec->ch_layout.nb_channels));
    aenc->bit_rate = 128000;
    // One tick per sample, so an audio frame's pts is simply the count of samples sent before it.
    aenc->time_base = {1, aenc->sample_rate};
    aenc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    avcodec_open2(aenc, aac, nullptr);
    AVStream* ao = avformat_new_stream(out, nullptr);
    avcodec_parameters_from_context(ao->codecpar, aenc);
    ao->time_base = aenc->time_base;
    avio_open(&out->pb, outputPath.c_str(), AVIO_FLAG_WRITE);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    // The options dictionary is used up by the header write and freed right after, whatever the
    // outcome.
    const bool started = avformat_write_header(out, &options) >= 0;
    av_dict_free(&options);

    SwrContext* swr = nullptr;
    // Converts the decoder's sample format, layout and rate to the encoder's planar float, at the
    // same rate and with the reduced channel count.
    swr_alloc_set_opts2(&swr, &aenc->ch_layout, aenc->sample_fmt, aenc->sample_rate, &adec->ch_layout,
                        adec->sample_fmt, adec->sample_rate, 0, nullptr);
    swr_init(swr);
    // The FIFO starts with room for 4096 samples and grows when a write needs more.
    AVAudioFifo* fifo = av_audio_fifo_alloc(aenc->sample_fmt, aenc->ch_layout.nb_channels, 4096);
    SwsContext* sws = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVFrame* scaled = av_frame_alloc();
    AVFrame* chunk = av_frame_alloc();
    chunk->format = aenc->sample_fmt;
    chunk->sample_rate = aenc->sample_rate;
    // The reusable audio frame is sized to the encoder's frame size, the number of samples each
    // AAC frame must carry.
    chunk->nb_samples = aenc->frame_size;
    av_channel_layout_copy(&chunk->ch_layout, &aenc->ch_layout);
    av_frame_get_buffer(chunk, 0);
    AVPacket* packet = av_packet_alloc();
    AVPacket* encoded = av_packet_alloc();
    int64_t samples = 0;

    // Sends one frame (a null frame flushes) and writes every packet the encoder has ready,
    // rescaling from encoder ticks to the muxer's stream time base, which the header write may
    // have changed.
    auto write = [&](AVCodecContext* encoder, AVStream* stream, AVFrame* f) {
        avcodec_send_frame(encoder, f);
        while (avcodec_receive_packet(encoder, encoded) >= 0) {
            av_packet_rescale_ts(encoded, encoder->time_base, stream->time_base);
            encoded->stream_index = stream->index;
            av_interleaved_write_frame(out, encoded);
        }
    };
    auto drainAudio = [&](bool all) {
        // Without all, only full frames leave the FIFO; with all the last partial frame goes too.
        // With 2500 samples and a frame size of 1024, two chunks go now and 452 samples wait for
        // the final drain.
        while (av_audio_fifo_size(fifo) >= aenc->frame_size || (all && av_audio_fifo_size(fifo) > 0)) {
            const int n = std::min(aenc->frame_size, av_audio_fifo_size(fifo));
            // The encoder may still hold a reference to the previous chunk's buffer, so it is made
            // writable before being filled again.
            av_frame_make_writable(chunk);
            av_audio_fifo_read(fifo, reinterpret_cast<void**>(chunk->data), n);
            chunk->nb_samples = n;
            chunk->pts = samples;
            samples += n;
            write(aenc, ao, chunk);
            // Restored so the chunk's buffer stays full-sized when av_frame_make_writable
            // reallocates it on the next pass.
            chunk->nb_samples = aenc->frame_size;
        }
    };
    auto decodeVideo = [&](AVPacket* p) {
        avcodec_send_packet(vdec, p);
        while (avcodec_receive_frame(vdec, frame) >= 0) {
            AVFrame* picture = frame;
            if (frame->format != AV_PIX_FMT_YUV420P) {
                // Same size, other pixel format: the cached context is reused while the input
                // format stays the same.
                sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                           venc->width, venc->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr,
                                           nullptr, nullptr);
                scaled->format = AV_PIX_FMT_YUV420P;
                scaled->width = venc->width;
                scaled->height = venc->height;
                // Each converted picture gets a fresh buffer, released by the av_frame_unref below
                // once the encoder holds its own reference.
                av_frame_get_buffer(scaled, 0);
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, scaled->data, scaled->linesize);
                picture = scaled;
            }
            picture->pts = frame->best_effort_timestamp;
            // Clears the decoder's frame type so the encoder chooses its own key frames from
            // gop_size.
            picture->pict_type = AV_PICTURE_TYPE_NONE;
            write(venc, vo, picture);
            av_frame_unref(frame);
            av_frame_unref(scaled);
        }
    };
    auto decodeAudio = [&](AVPacket* p) {
        avcodec_send_packet(adec, p);
        while (avcodec_receive_frame(adec, frame) >= 0) {
            uint8_t** buffer = nullptr;
            // The largest number of samples the resampler could return for this input, counting
            // what it still holds.
            const int room = swr_get_out_samples(swr, frame->nb_samples);
            av_samples_alloc_array_and_samples(&buffer, nullptr, aenc->ch_layout.nb_channels, room, aenc->sample_fmt,
                                               0);
            const int got = swr_convert(swr, buffer, room, const_cast<const uint8_t**>(frame->extended_data),
                                        frame->nb_samples);
            // Only the samples actually converted are queued.
            av_audio_fifo_write(fifo, reinterpret_cast<void**>(buffer), got);
            av_freep(&buffer[0]);
            av_freep(&buffer);
            av_frame_unref(frame);
            drainAudio(false);
        }
    };
    // Packets of any stream other than the chosen video and audio are read and dropped.
    while (av_read_frame(in, packet) >= 0) {
        if (packet->stream_index == vi) {
            decodeVideo(packet);
        } else if (packet->stream_index == ai) {
            decodeAudio(packet);
        }
        av_packet_unref(packet);
    }
    // Order matters: null packets flush the decoders, the FIFO's remainder is encoded, and only
    // then are the encoders flushed, so no samples or pictures are left behind.
    decodeVideo(nullptr);
    decodeAudio(nullptr);
    drainAudio(true);
    write(aenc, ao, nullptr);
    write(venc, vo, nullptr);
    // The trailer is only written after a successful header.
    const bool ok = started && av_write_trailer(out) >= 0;
    // The file handle is closed before the output context is freed, since freeing the context does
    // not close it.
    avio_closep(&out->pb);
    avformat_free_context(out);
    av_packet_free(&packet);
    av_packet_free(&encoded);
    av_frame_free(&frame);
    av_frame_free(&scaled);
    av_frame_free(&chunk);
    av_audio_fifo_free(fifo);
    swr_free(&swr);
    sws_freeContext(sws);
    avcodec_free_context(&vdec);
    avcodec_free_context(&adec);
    avcodec_free_context(&venc);
    avcodec_free_context(&aenc);
    avformat_close_input(&in);
    return ok;
}

void BM_ConvertHighestQuality_BareLibraries(benchmark::State& state)
{
    // Process-wide: from here on only errors are logged by the libraries, for every later
    // benchmark as well.
    av_log_set_level(AV_LOG_ERROR);
    const std::string output = movie().folder + "/bare.mp4";
    for (auto _ : state) {
        fs::remove(output);
        if (!bareConvert(movie().path, output)) {
            state.SkipWithError("the bare conversion failed");
            return;
        }
    }
}
BENCHMARK(BM_ConvertHighestQuality_BareLibraries)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(bench_support::runs(2))
    ->Repetitions(bench_support::runs(4));

// ---- The thumbnail ----------------------------------------------------------------

void BM_Thumbnail_Ours(benchmark::State& state)
{
    const std::string jpeg = movie().folder + "/thumb.jpg";
    for (auto _ : state) {
        auto thumbnail = platform::writeMovieThumbnail(movie().path, jpeg, kThumbnailSide, 0.6);
        // A missing result stops the benchmark with an error.
        if (!thumbnail) {
            state.SkipWithError("no thumbnail");
            return;
        }
        // Keeps the result in use so the call cannot be optimised away.
        benchmark::DoNotOptimize(thumbnail->width);
    }
}
BENCHMARK(BM_Thumbnail_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

// Decodes the first picture of the opened movie and scales it to the thumbnail's size.
void decodeAndScaleFirst(AVFormatContext* in, int vi, AVCodecContext* decoder)
{
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool done = false;
    // Reads until the first video packet yields a picture; packets of other streams are skipped,
    // and a packet that gives no picture yet leaves the loop reading on.
    while (!done && av_read_frame(in, packet) >= 0) {
        if (packet->stream_index == vi && avcodec_send_packet(decoder, packet) >= 0 &&
            avcodec_receive_frame(decoder, frame) >= 0) {
            // The height keeps the frame's shape at the fixed width, using integer division.
            const int height = kThumbnailSide * frame->height / frame->width;
            SwsContext* sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                             kThumbnailSide, height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                             nullptr);
            // Four bytes per BGRA pixel, rows packed without padding, so the stride is 200*4 = 800
            // bytes.
            std::vector<uint8_t> pixels(static_cast<size_t>(kThumbnailSide) * height * 4);
            // BGRA is one packed plane, so only the first plane pointer and stride are set; the
            // rest stay null and zero.
            uint8_t* planes[4] = {pixels.data()};
            int strides[4] = {kThumbnailSide * 4};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
            benchmark::DoNotOptimize(pixels.data());
            sws_freeContext(sws);
            done = true;
        }
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
}

AVCodecContext* openDecoder(AVStream* stream)
{
    AVCodecContext* decoder = avcodec_alloc_context3(avcodec_find_decoder(stream->codecpar->codec_id));
    avcodec_parameters_to_context(decoder, stream->codecpar);
    // A single thread, so no frame threading holds back the first picture until several packets
    // have gone in.
    decoder->thread_count = 1;
    avcodec_open2(decoder, decoder->codec, nullptr);
    return decoder;
}

// The usual way: open the movie, read its streams, open the decoder, decode
// the first picture and scale it (no JPEG written).
void BM_Thumbnail_BareOpenDecodeScale(benchmark::State& state)
{
    // Copied before the loop, which also builds the movie outside the timing.
    const std::string path = movie().path;  // the movie made before the timing, as for ours
    for (auto _ : state) {
        // Each pass opens the file, reads its stream information and opens a decoder afresh, all
        // inside the timing.
        AVFormatContext* in = nullptr;
        avformat_open_input(&in, path.c_str(), nullptr, nullptr);
        avformat_find_stream_info(in, nullptr);
        const int vi = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        AVCodecContext* decoder = openDecoder(in->streams[vi]);
        decodeAndScaleFirst(in, vi, decoder);
        avcodec_free_context(&decoder);
        avformat_close_input(&in);
    }
}
BENCHMARK(BM_Thumbnail_BareOpenDecodeScale)->Unit(benchmark::kMillisecond)->UseRealTime();

// One picture's decode and scale alone: the movie opened and the decoder
// ready outside the timing.
void BM_Thumbnail_BareDecodeScaleOnly(benchmark::State& state)
{
    for (auto _ : state) {
        // Opening before and closing after the timed call are excluded, so only
        // decodeAndScaleFirst is measured.
        state.PauseTiming();
        AVFormatContext* in = nullptr;
        avformat_open_input(&in, movie().path.c_str(), nullptr, nullptr);
        avformat_find_stream_info(in, nullptr);
        const int vi = av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        AVCodecContext* decoder = openDecoder(in->streams[vi]);
        state.ResumeTiming();
        decodeAndScaleFirst(in, vi, decoder);
        state.PauseTiming();
        avcodec_free_context(&decoder);
        avformat_close_input(&in);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Thumbnail_BareDecodeScaleOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
