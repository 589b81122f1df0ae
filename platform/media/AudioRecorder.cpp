/*
 * Records by the clock: create() checks the settings and opens a 16-bit mono WAV file, and
 * record() notes the start time and starts a repeating Timer. catchUp() writes as many Microphone
 * samples as the clock says are due. currentTime(), updateMeters() and stop() call catchUp()
 * first, so the file and the meters match the clock at the moment of the call. stop() closes the
 * file once and reports success or failure to the delegate on the global DispatchQueue.
 * Per-recorder state sits under mutex_, and an injected encode error is a process-wide flag under
 * injectMutex.
 */
#include "platform/media/AudioRecorder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/media/Microphone.h"

namespace platform {

namespace {

constexpr int kSampleRate = 8000;
// How often the run loop's timer writes what the microphone heard.
constexpr TimeInterval kWriteInterval = 0.05;

std::mutex injectMutex;
bool encodeErrorInjected = false;

// Reads and clears the flag in one locked step, so each injected error reaches only one recorder.
bool takeInjectedError()
{
    std::lock_guard lock(injectMutex);
    bool injected = encodeErrorInjected;
    encodeErrorInjected = false;
    return injected;
}

// True only when the key is present, holds a number and equals expected; a missing key or a string
// value fails.
bool numberIs(const Json& settings, const std::string& key, double expected)
{
    auto it = settings.find(key);
    return it != settings.end() && it->is_number() && it->get<double>() == expected;
}

double decibels(int peak)
{
    if (peak <= 0) {
        return kAudioMeterFloor;
    }
    // Example: peak 32767 gives 0 dB, 3277 about -20 dB and 1 about -90 dB; the result is clamped
    // to kAudioMeterFloor .. 0.
    return std::max(kAudioMeterFloor, std::min(0.0, 20.0 * std::log10(peak / 32767.0)));
}

}  // namespace

CallLog& AudioRecorder::log()
{
    static CallLog calls;
    return calls;
}

void AudioRecorder::injectEncodeError()
{
    std::lock_guard lock(injectMutex);
    encodeErrorInjected = true;
}

void AudioRecorder::reset()
{
    {
        std::lock_guard lock(injectMutex);
        encodeErrorInjected = false;
    }
    log().clear();
}

std::shared_ptr<AudioRecorder> AudioRecorder::create(const std::string& path, const Json& settings,
                                                     AudioSessionError* error)
{
    log().record("create " + path);
    auto fail = [&](int code, const std::string& why) -> std::shared_ptr<AudioRecorder> {
        log().record("create failed: " + why);
        if (error) {
            *error = {code, why};
        }
        return nullptr;
    };
    if (!settings.is_object() || !numberIs(settings, kAudioSampleRateKey, kSampleRate) ||
        !numberIs(settings, kAudioFormatIDKey, static_cast<double>(kAudioFormatLinearPCM)) ||
        !numberIs(settings, kAudioLinearPCMBitDepthKey, 16) || !numberIs(settings, kAudioNumberOfChannelsKey, 1)) {
        return fail(1718449215, "unsupported recording settings");
    }
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // The file is created here, so it exists even if record() is never called; the destructor
    // closes it in that case.
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        return fail(2003334207, sf_strerror(nullptr));
    }
    return std::shared_ptr<AudioRecorder>(new AudioRecorder(path, std::make_shared<Json>(settings), file));
}

AudioRecorder::AudioRecorder(std::string path, JsonPtr settings, sf_private_tag* file)
    : path_(std::move(path)), settings_(std::move(settings)), file_(file)
{
}

AudioRecorder::~AudioRecorder()
{
    if (timer_) {
        timer_->invalidate();
    }
    if (file_) {
        sf_close(file_);
    }
}

void AudioRecorder::setDelegate(std::weak_ptr<AudioRecorderDelegate> delegate)
{
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

bool AudioRecorder::prepareToRecord()
{
    log().record("prepare");
    std::lock_guard lock(mutex_);
    return !stopped_;
}

bool AudioRecorder::record()
{
    log().record("record");
    std::lock_guard lock(mutex_);
    // There is no restart: stop() sets stopped_ and nulls file_ for good.
    if (stopped_ || !file_) {
        return false;
    }
    if (recording_) {
        return true;
    }
    recording_ = true;
    resumedAt_ = RunLoop::main().now();
    samplesBeforeResume_ = samplesWritten_;
    std::weak_ptr<AudioRecorder> weak = weak_from_this();
    // Writes whatever is due every 0.05 s (400 samples at 8000 Hz), even when nothing reads the
    // recorder.
    timer_ = Timer::scheduled(kWriteInterval, true, [weak](Timer&) {
        if (auto self = weak.lock()) {
            self->catchUp();
        }
    });
    return true;
}

bool AudioRecorder::isRecording() const
{
    std::lock_guard lock(mutex_);
    return recording_;
}

double AudioRecorder::currentTime()
{
    catchUp();
    std::lock_guard lock(mutex_);
    return static_cast<double>(samplesWritten_) / kSampleRate;
}

void AudioRecorder::catchUp()
{
    bool reportError = false;
    std::weak_ptr<AudioRecorderDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        if (!recording_ || !file_) {
            return;
        }
        double elapsed = std::max(0.0, RunLoop::main().now() - resumedAt_);
        // Example: 1000 samples before resume and 0.25 s elapsed give a target of 3000. The 0.01
        // stops a product just under a whole number, such as 399.999..., from being floored one
        // sample short.
        int64_t target = samplesBeforeResume_ + static_cast<int64_t>(std::floor(elapsed * kSampleRate + 0.01));
        if (target <= samplesWritten_) {
            return;
        }
        std::vector<int16_t> samples(static_cast<size_t>(target - samplesWritten_));
        Microphone::shared()->capture(samples.data(), samples.size());
        // A short write marks the recording failed, but samplesWritten_ still advances, so the
        // same span is not captured again.
        if (sf_write_short(file_, samples.data(), static_cast<sf_count_t>(samples.size())) !=
            static_cast<sf_count_t>(samples.size())) {
            failed_ = true;
        }
        // Peaks accumulate even with metering off; updateMeters() turns them into decibels.
        for (int16_t s : samples) {
            peakSinceUpdate_ = std::max(peakSinceUpdate_, std::abs(static_cast<int>(s)));
        }
        samplesWritten_ = target;
        // Only a write that has not already failed takes the injected error; failed_ then makes
        // stop() report an unsuccessful finish.
        if (!failed_ && takeInjectedError()) {
            failed_ = true;
            reportError = true;
            delegate = delegate_;
        }
    }
    if (reportError) {
        log().record("encode error");
        // Captures a strong reference so the recorder outlives the delegate call on the worker
        // thread.
        DispatchQueue::global().async([self = shared_from_this(), delegate] {
            if (auto target = delegate.lock()) {
                target->audioRecorderEncodeErrorDidOccur(*self, {1718449215, "the recording could not be encoded"});
            }
        });
    }
}

void AudioRecorder::stop()
{
    log().record("stop");
    // Writes the last due samples before the file closes.
    catchUp();
    std::weak_ptr<AudioRecorderDelegate> delegate;
    bool successfully = false;
    {
        std::lock_guard lock(mutex_);
        if (stopped_) {
            return;
        }
        // A recorder that never recorded and wrote nothing closes without telling the delegate.
        bool wasRecording = recording_ || samplesWritten_ > 0;
        stopped_ = true;
        recording_ = false;
        if (timer_) {
            timer_->invalidate();
            timer_.reset();
        }
        if (file_ && sf_close(file_) != 0) {
            failed_ = true;
        }
        file_ = nullptr;
        if (!wasRecording) {
            return;
        }
        successfully = !failed_;
        delegate = delegate_;
    }
    DispatchQueue::global().async([self = shared_from_this(), delegate, successfully] {
        log().record(std::string("finished ") + (successfully ? "1" : "0"));
        if (auto target = delegate.lock()) {
            target->audioRecorderDidFinishRecording(*self, successfully);
        }
    });
}

bool AudioRecorder::isMeteringEnabled() const
{
    std::lock_guard lock(mutex_);
    return metering_;
}

void AudioRecorder::setMeteringEnabled(bool enabled)
{
    std::lock_guard lock(mutex_);
    metering_ = enabled;
}

void AudioRecorder::updateMeters()
{
    catchUp();
    std::lock_guard lock(mutex_);
    if (!metering_) {
        return;
    }
    // -1 means no samples arrived since the last update, so the previous reading stays.
    if (peakSinceUpdate_ >= 0) {
        peakPower_ = decibels(peakSinceUpdate_);
        peakSinceUpdate_ = -1;
    }
}

double AudioRecorder::peakPowerForChannel(int channel) const
{
    std::lock_guard lock(mutex_);
    return metering_ && channel == 0 ? peakPower_ : kAudioMeterFloor;
}

}  // namespace platform
