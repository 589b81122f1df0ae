/*
 * Writes a generated movie: each picture is painted by the caller into a BGRA buffer and encoded,
 * with an optional mono sine tone alongside. write checks the spec, creates the output and its
 * streams and begins it, then for each frame paints and writes the picture at time i and writes
 * one frame's worth of tone, and finally finishes the output.
 */
#include <cmath>

#include "platform/video/engine/AvOutput.h"
#include "platform/video/engine/Engine.h"

namespace platform::av {

bool write(const std::string& path, const MovieSpec& spec, const MovieFramePainter& paint, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    // Any zero or negative size, rate or count, or a size beyond what the program decodes, is
    // refused before a file is made.
    if (spec.width <= 0 || spec.height <= 0 || spec.frameRate <= 0 || spec.frames <= 0 ||
        !frameSizeAllowed(spec.width, spec.height)) {
        return fail("not a movie to write");
    }
    auto output = Output::create(path, {}, error);
    if (!output) {
        return false;
    }
    VideoEncoding video;
    video.encoders = {spec.videoEncoder};
    video.width = spec.width;
    video.height = spec.height;
    // Time base 1/frameRate, so frame i's time is simply i.
    video.timeBase = {1, spec.frameRate};
    video.frameRate = {spec.frameRate, 1};
    video.quality = spec.quality;
    video.speed = "medium";
    if (!output->addVideo(video, error)) {
        return false;
    }
    // A tone of 0 Hz or less means no audio stream at all.
    if (spec.toneHertz > 0) {
        AudioEncoding audio;
        audio.encoder = spec.audioEncoder;
        audio.sampleRate = spec.sampleRate;
        audio.channels = 1;
        audio.bitRate = 64000;
        if (!output->addAudio(audio, error)) {
            return false;
        }
    }
    if (!output->begin(true, error)) {
        return false;
    }
    auto picture = makeFrame();
    auto sound = makeFrame();
    if (!picture || !sound) {
        return fail("out of memory");
    }
    picture->format = AV_PIX_FMT_BGRA;
    picture->width = spec.width;
    picture->height = spec.height;
    // Rows without padding, as the painter fills them.
    if (av_frame_get_buffer(picture.get(), 1) < 0 || picture->linesize[0] != spec.width * 4) {
        return fail("out of memory");
    }
    // Integer division: 44100 Hz at 30 fps gives 1470 samples a frame; at 24 fps it gives 1837, so
    // 44088 samples go with each second of pictures.
    const int samplesPerFrame = spec.sampleRate / spec.frameRate;
    if (spec.toneHertz > 0) {
        sound->format = AV_SAMPLE_FMT_FLT;
        sound->sample_rate = spec.sampleRate;
        sound->nb_samples = samplesPerFrame;
        av_channel_layout_default(&sound->ch_layout, 1);
        if (av_frame_get_buffer(sound.get(), 0) < 0) {
            return fail("out of memory");
        }
    }
    int64_t sample = 0;
    for (int i = 0; i < spec.frames; ++i) {
        // Made writable before each paint, as the encoder may still hold the previous buffer.
        if (av_frame_make_writable(picture.get()) < 0) {
            return fail("out of memory");
        }
        paint(i, reinterpret_cast<uint32_t*>(picture->data[0]));
        if (!output->writeVideo(picture.get(), i, error)) {
            return false;
        }
        if (spec.toneHertz > 0) {
            if (av_frame_make_writable(sound.get()) < 0) {
                return fail("out of memory");
            }
            auto* samples = reinterpret_cast<float*>(sound->data[0]);
            // sample counts on across frames, so the sine continues smoothly from one frame to the
            // next; amplitude 0.25.
            for (int s = 0; s < samplesPerFrame; ++s, ++sample) {
                const double t = static_cast<double>(sample) / spec.sampleRate;
                samples[s] = static_cast<float>(0.25 * std::sin(2 * M_PI * spec.toneHertz * t));
            }
            if (!output->writeAudio(sound.get(), error)) {
                return false;
            }
        }
    }
    return output->finish(error);
}

}  // namespace platform::av
