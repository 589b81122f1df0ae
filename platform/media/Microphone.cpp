/*
 * Supplies the 16-bit samples that recorders pull. A process-wide microphone slot defaults to a
 * generated tone; a sample microphone plays a fixed buffer and then silence; a sound-file
 * microphone loads a file's first channel into such a buffer.
 */
#include "platform/media/Microphone.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace platform {

namespace {

std::mutex sharedMutex;

std::shared_ptr<Microphone>& sharedSlot()
{
    static std::shared_ptr<Microphone> microphone;
    return microphone;
}

std::vector<int16_t> readFirstChannel(const std::string& path, bool& readable)
{
    std::vector<int16_t> samples;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    readable = file != nullptr;
    if (!file) {
        return samples;
    }
    const int channels = std::max(1, info.channels);
    std::vector<short> frame(static_cast<size_t>(channels) * 1024);
    while (true) {
        sf_count_t got = sf_readf_short(file, frame.data(), 1024);
        if (got <= 0) {
            break;
        }
        for (sf_count_t i = 0; i < got; ++i) {
            // Frames are interleaved, so frame i's first channel sits at i * channels, which is
            // every even index in a stereo file.
            samples.push_back(frame[static_cast<size_t>(i * channels)]);
        }
    }
    sf_close(file);
    return samples;
}

}  // namespace

std::shared_ptr<Microphone> Microphone::shared()
{
    std::lock_guard lock(sharedMutex);
    auto& slot = sharedSlot();
    if (!slot) {
        // An empty slot, including one cleared by setShared(nullptr), gets a fresh tone that
        // starts again from position zero.
        slot = std::make_shared<ToneMicrophone>();
    }
    return slot;
}

void Microphone::setShared(std::shared_ptr<Microphone> microphone)
{
    std::lock_guard lock(sharedMutex);
    sharedSlot() = std::move(microphone);
}

void SampleMicrophone::capture(int16_t* out, size_t count)
{
    // With 10 samples left and count 16, 10 are copied and the last 6 are zeroed. next_ then
    // reaches the end, so every later call gives silence.
    size_t available = next_ < samples_.size() ? std::min(count, samples_.size() - next_) : 0;
    std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(next_), available, out);
    std::fill(out + available, out + count, int16_t(0));
    next_ += available;
}

SoundFileMicrophone::SoundFileMicrophone(const std::string& path) : samples_({})
{
    samples_ = SampleMicrophone(readFirstChannel(path, readable_));
}

void SoundFileMicrophone::capture(int16_t* out, size_t count)
{
    samples_.capture(out, count);
}

void ToneMicrophone::capture(int16_t* out, size_t count)
{
    constexpr double kRate = 8000.0;
    constexpr double kPi = 3.14159265358979323846;
    for (size_t i = 0; i < count; ++i, ++position_) {
        double t = static_cast<double>(position_) / kRate;
        // Loudness rises from 0.05 at t = 0 to 0.25 at t = 1 s and falls back over two seconds, so
        // the peak is about a quarter of full scale. position_ carries over between calls, so the
        // tone is continuous.
        double loudness = 0.05 + 0.2 * (0.5 - 0.5 * std::cos(2 * kPi * t / 2.0));
        out[i] = static_cast<int16_t>(std::lround(32767.0 * loudness * std::sin(2 * kPi * 440.0 * t)));
    }
}

}  // namespace platform
