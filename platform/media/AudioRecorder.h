#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/JsonFwd.h"
#include "platform/media/AudioSession.h"
#include "platform/services/CallLog.h"

struct sf_private_tag;

namespace platform {

class Timer;

// Keys of a recorder's settings dictionary.
inline const std::string kAudioSampleRateKey = "AVSampleRateKey";
inline const std::string kAudioFormatIDKey = "AVFormatIDKey";
inline const std::string kAudioLinearPCMBitDepthKey = "AVLinearPCMBitDepthKey";
inline const std::string kAudioNumberOfChannelsKey = "AVNumberOfChannelsKey";
// The format id of linear PCM ("lpcm").
constexpr int64_t kAudioFormatLinearPCM = 0x6C70636D;

// The lowest power the meters report, in decibels.
constexpr double kAudioMeterFloor = -160.0;

class AudioRecorder;

class AudioRecorderDelegate {
public:
    virtual ~AudioRecorderDelegate() = default;
    virtual void audioRecorderDidFinishRecording(AudioRecorder& recorder, bool successfully) {}
    virtual void audioRecorderEncodeErrorDidOccur(AudioRecorder& recorder, const AudioSessionError& error) {}
};

// The platform's audio recorder: records linear PCM (8000 Hz, 16-bit, one
// channel) from the shared Microphone into a WAV file written with
// libsndfile. Samples arrive as the main run loop's clock advances (a timer
// on the loop writes them, and every stop, meter update and time read
// catches up first), so a recording of n seconds of the clock holds n * 8000
// samples. A stop may be asked from any thread; the finish is reported to the
// delegate on a worker thread. Every call is written to log().
class AudioRecorder : public std::enable_shared_from_this<AudioRecorder> {
public:
    // A recorder writing to `path`. Fails (nullptr and `error`) when the
    // settings ask for anything but 8000 Hz, 16-bit, one-channel linear PCM,
    // or when the file cannot be created.
    static std::shared_ptr<AudioRecorder> create(const std::string& path, const Json& settings,
                                                 AudioSessionError* error = nullptr);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    void setDelegate(std::weak_ptr<AudioRecorderDelegate> delegate);
    const std::string& path() const { return path_; }
    const Json& settings() const { return *settings_; }

    bool prepareToRecord();
    // Starts (or resumes) recording; false once stopped.
    bool record();
    // Ends the recording and closes the file; reports the finish on a worker thread.
    void stop();
    bool isRecording() const;
    // Seconds recorded so far.
    double currentTime();

    bool isMeteringEnabled() const;
    void setMeteringEnabled(bool enabled);
    // Measures the samples that arrived since the previous update.
    void updateMeters();
    // Decibels: 0 at full scale, kAudioMeterFloor for silence.
    double peakPowerForChannel(int channel) const;

    // ---- Driving the stand-in
    // The next recording that writes samples reports an encoding error to its
    // delegate and then finishes unsuccessfully.
    static void injectEncodeError();
    static CallLog& log();
    // Forgets an injected error and empties the log.
    static void reset();

private:
    AudioRecorder(std::string path, JsonPtr settings, sf_private_tag* file);
    void catchUp();

    const std::string path_;
    const JsonPtr settings_;
    mutable std::mutex mutex_;
    sf_private_tag* file_ = nullptr;
    std::weak_ptr<AudioRecorderDelegate> delegate_;
    std::shared_ptr<Timer> timer_;
    bool recording_ = false;
    bool stopped_ = false;
    bool failed_ = false;
    bool metering_ = false;
    TimeInterval resumedAt_ = 0;
    int64_t samplesBeforeResume_ = 0;
    int64_t samplesWritten_ = 0;
    int peakSinceUpdate_ = -1;
    double peakPower_ = kAudioMeterFloor;
};

}  // namespace platform
