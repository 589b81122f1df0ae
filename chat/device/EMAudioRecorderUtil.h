#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "chat/device/DeviceError.h"
#include "platform/core/JsonFwd.h"
#include "platform/media/AudioRecorder.h"

// The voice recorder: one platform recorder at a time, writing linear PCM
// (8000 Hz, 16-bit, one channel) to a WAV file. One per process.
class EMAudioRecorderUtil : public platform::AudioRecorderDelegate,
                            public std::enable_shared_from_this<EMAudioRecorderUtil> {
public:
    using StartCompletion = std::function<void(const DeviceErrorOpt& error)>;
    // The WAV path, or nothing when the recording did not finish successfully.
    using StopCompletion = std::function<void(const std::optional<std::string>& recordPath)>;

    static EMAudioRecorderUtil& sharedInstance();

    static bool isRecording();
    // Records into `aFilePath` with its extension replaced by "wav". The
    // completion runs before this returns: 1038 when no recorder could be made.
    static void asyncStartRecordingWithPreparePath(const std::string& aFilePath, StartCompletion completion);
    // Stops on a background queue; the completion runs where the recorder
    // reports its finish (a worker thread).
    static void asyncStopRecordingWithCompletion(StopCompletion completion);
    // Drops the recording at once; no completion runs and the file stays.
    static void cancelCurrentRecording();
    static std::shared_ptr<platform::AudioRecorder> recorder();

    // The settings every recording uses (made on first use and kept).
    const platform::Json& recordSetting();

    void audioRecorderDidFinishRecording(platform::AudioRecorder& recorder, bool successfully) override;
    void audioRecorderEncodeErrorDidOccur(platform::AudioRecorder& recorder,
                                          const platform::AudioSessionError& error) override;

private:
    bool recordingNow() const;
    void startRecording(const std::string& aFilePath, StartCompletion completion);
    void stopRecording(StopCompletion completion);
    void cancelRecording();
    std::shared_ptr<platform::AudioRecorder> currentRecorder() const;

    mutable std::mutex mutex_;
    std::shared_ptr<platform::AudioRecorder> recorder_;
    platform::JsonPtr recordSetting_;
    StopCompletion recordFinish_;
};
