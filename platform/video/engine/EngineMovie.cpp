/*
 * Answers one-off questions about a movie: its facts, its first picture as pixels, and that
 * picture saved as a JPEG thumbnail. probe only opens the input. firstFrame and writeThumbnail
 * both go through decodeFirst, which opens without read-ahead, decodes with a single thread and
 * stops after kFirstFramePacketLimit packets. Sizes come from fitSize against the caller's
 * maxSide, and the picture is scaled either to B, G, R, A words or straight into the JPEG
 * encoder's YUV planes.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/video/engine/Engine.h"

namespace platform::av {

namespace {

// Packets read for the first picture before a movie counts as undecodable.
constexpr int64_t kFirstFramePacketLimit = 2000;

// Opens the movie and decodes its first picture into `frame`.
std::unique_ptr<Input> decodeFirst(const Source& source, AVFrame* frame, std::string* error)
{
    // false: no read-ahead, so for containers that need it the facts come from the header alone.
    auto input = Input::open(source, false, error);
    if (!input) {
        return nullptr;
    }
    // One thread: the first picture comes out of a single decoder soonest.
    auto decoder = input->openDecoder(input->video(), 1, error);
    if (!decoder) {
        return nullptr;
    }
    // No sound decoder is given, so sound packets are not decoded while looking for the first
    // picture.
    FrameSource frames(*input, decoder.get(), nullptr, kFirstFramePacketLimit);
    const int code = frames.next(frame);
    if (code < 0) {
        if (error) {
            *error = code == AVERROR_EOF ? "no picture decodes" : "no picture decodes: " + errorText(code);
        }
        return nullptr;
    }
    // The input is returned so the caller can read the video stream's times and facts.
    return input;
}

// JPEG quality 0..1 as the JPEG encoder's quantiser scale (2 finest .. 31).
int quantiserFor(double quality)
{
    const double q = std::clamp(quality, 0.0, 1.0);
    // Example: quality 1 gives 2, 0.5 gives 8, 0 gives 14; since out-of-range quality is clamped
    // first, results above 14 never come from here.
    return std::clamp(static_cast<int>(std::lround(2 + (1 - q) * 12)), 2, 31);
}

}  // namespace

std::optional<MovieInfo> probe(const Source& source, std::string* error)
{
    auto input = Input::open(source, false, error);
    if (!input) {
        return std::nullopt;
    }
    return input->info();
}

std::optional<MovieFrame> firstFrame(const Source& source, int maxSide, std::string* error)
{
    auto frame = makeFrame();
    if (!frame) {
        return std::nullopt;
    }
    auto input = decodeFirst(source, frame.get(), error);
    if (!input) {
        return std::nullopt;
    }
    const MovieInfo info = input->info();
    MovieFrame picture;
    // Fitted to the size the probe reports; maxSide 0 keeps it, and sides need not be even here.
    fitSize(info.width, info.height, maxSide, false, &picture.width, &picture.height);
    // A new scaler, since only one picture is converted.
    ScalePtr scaler;
    if (!toPixels(frame.get(), picture.width, picture.height, scaler, picture.pixels)) {
        if (error) {
            *error = "the picture cannot be converted";
        }
        return std::nullopt;
    }
    const int64_t pts = frame->best_effort_timestamp;
    const int64_t start = input->video()->start_time;
    // In floating point: times a damaged file gives may be anything.
    picture.time = pts == AV_NOPTS_VALUE
                       ? 0
                       : (static_cast<double>(pts) - static_cast<double>(start == AV_NOPTS_VALUE ? 0 : start)) *
                             av_q2d(input->video()->time_base);
    return picture;
}

std::optional<MovieThumbnail> writeThumbnail(const std::string& moviePath, const std::string& jpegPath, int maxSide,
                                             double quality, std::string* error)
{
    auto fail = [&](const std::string& why) -> std::optional<MovieThumbnail> {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    // An empty path fails before anything is allocated.
    if (moviePath.empty()) {
        return fail("no movie");
    }
    auto frame = makeFrame();
    auto picture = makeFrame();
    auto packet = makePacket();
    if (!frame || !picture || !packet) {
        return fail("out of memory");
    }
    // decodeFirst fills error itself, so its failure returns without overwriting the reason.
    auto input = decodeFirst(Source{moviePath}, frame.get(), error);
    if (!input) {
        return std::nullopt;
    }
    MovieThumbnail thumbnail;
    thumbnail.movie = input->info();
    fitSize(thumbnail.movie.width, thumbnail.movie.height, maxSide, false, &thumbnail.width, &thumbnail.height);

    // Scaled straight into the JPEG encoder's full-range planes.
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec) {
        return fail("no JPEG encoder");
    }
    CodecContextPtr encoder(avcodec_alloc_context3(codec));
    if (!encoder) {
        return fail("out of memory");
    }
    encoder->width = thumbnail.width;
    encoder->height = thumbnail.height;
    // YUVJ420P is the full-range 4:2:0 format the MJPEG encoder takes; the time base is needed to
    // open the encoder even for one picture.
    encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
    encoder->time_base = {1, 25};
    // With QSCALE, global_quality is a fixed quantiser in lambda units rather than a bit rate;
    // picture->quality repeats it for this picture.
    encoder->flags |= AV_CODEC_FLAG_QSCALE;
    encoder->global_quality = FF_QP2LAMBDA * quantiserFor(quality);
    int code = avcodec_open2(encoder.get(), codec, nullptr);
    if (code < 0) {
        return fail("cannot open the JPEG encoder: " + errorText(code));
    }
    picture->format = encoder->pix_fmt;
    picture->width = thumbnail.width;
    picture->height = thumbnail.height;
    if (av_frame_get_buffer(picture.get(), 0) < 0) {
        return fail("out of memory");
    }
    // Scales from the decoded frame's own size and format, which may differ from the probed size
    // that fitSize used.
    ScalePtr scaler(sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                       thumbnail.width, thumbnail.height, AV_PIX_FMT_YUVJ420P, SWS_BILINEAR, nullptr,
                                       nullptr, nullptr));
    // sws_scale returns the rows written; anything but the full thumbnail height counts as
    // failure.
    if (!scaler ||
        sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, picture->data, picture->linesize) !=
            thumbnail.height) {
        return fail("the picture cannot be converted");
    }
    picture->quality = encoder->global_quality;
    picture->pts = 0;
    // A failed send skips the receive and reports the send's code; only the first packet is taken.
    code = avcodec_send_frame(encoder.get(), picture.get());
    if (code >= 0) {
        code = avcodec_receive_packet(encoder.get(), packet.get());
    }
    if (code < 0) {
        return fail("the picture cannot be encoded: " + errorText(code));
    }
    {
        // trunc replaces an existing file; close() comes before the check so a failed final flush
        // also counts, and a partly written file is removed.
        std::ofstream out(jpegPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(packet->data), packet->size);
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(jpegPath, ec);
            return fail("cannot write " + jpegPath);
        }
    }
    return thumbnail;
}

}  // namespace platform::av
