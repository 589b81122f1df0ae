/*
 * Records voice into WAV files through a single platform recorder. The static entry points forward
 * to the process-wide instance. A mutex guards the recorder, the stop completion and the lazily
 * built settings. Starting swaps in a new recorder and reports the outcome before returning.
 * Stopping keeps the recorder held until the platform reports the finish. The finish callback then
 * hands over the file path, if any, and clears the recorder. Cancelling clears everything at once,
 * so a later finish report is ignored.
 */
#include "chat/device/EMAudioRecorderUtil.h"

#include <filesystem>

#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace {

std::string withExtension(const std::string& path, const char* extension)
{
    // Replaces any existing extension or adds one: "a/voice.amr" and "a/voice" both become
    // "a/voice.wav".
    return std::filesystem::path(path).replace_extension(extension).string();
}

}  // namespace

EMAudioRecorderUtil& EMAudioRecorderUtil::sharedInstance()
{
    // Held by a shared pointer: platform recorders keep their delegate weakly.
    static std::shared_ptr<EMAudioRecorderUtil> instance = std::make_shared<EMAudioRecorderUtil>();
    return *instance;
}

bool EMAudioRecorderUtil::isRecording()
{
    return sharedInstance().recordingNow();
}

void EMAudioRecorderUtil::asyncStartRecordingWithPreparePath(const std::string& aFilePath, StartCompletion completion)
{
    sharedInstance().startRecording(aFilePath, std::move(completion));
}

void EMAudioRecorderUtil::asyncStopRecordingWithCompletion(StopCompletion completion)
{
    sharedInstance().stopRecording(std::move(completion));
}

void EMAudioRecorderUtil::cancelCurrentRecording()
{
    sharedInstance().cancelRecording();
}

std::shared_ptr<platform::AudioRecorder> EMAudioRecorderUtil::recorder()
{
    return sharedInstance().currentRecorder();
}

const platform::Json& EMAudioRecorderUtil::recordSetting()
{
    std::lock_guard lock(mutex_);
    // Built on the first call and kept for the life of the instance, so every recorder shares the
    // same settings.
    if (!recordSetting_) {
        platform::Json settings = platform::Json::object();
        settings[platform::kAudioSampleRateKey] = 8000.0;
        settings[platform::kAudioFormatIDKey] = platform::kAudioFormatLinearPCM;
        settings[platform::kAudioLinearPCMBitDepthKey] = 16;
        settings[platform::kAudioNumberOfChannelsKey] = 1;
        recordSetting_ = std::make_shared<const platform::Json>(std::move(settings));
    }
    return *recordSetting_;
}

bool EMAudioRecorderUtil::recordingNow() const
{
    auto current = currentRecorder();
    return current && current->isRecording();
}

std::shared_ptr<platform::AudioRecorder> EMAudioRecorderUtil::currentRecorder() const
{
    std::lock_guard lock(mutex_);
    return recorder_;
}

void EMAudioRecorderUtil::startRecording(const std::string& aFilePath, StartCompletion completion)
{
    const std::string wavPath = withExtension(aFilePath, "wav");
    platform::AudioSessionError failure;
    // The recorder is made outside the lock with the shared settings.
    auto made = platform::AudioRecorder::create(wavPath, recordSetting(), &failure);
    std::shared_ptr<platform::AudioRecorder> replaced;
    {
        std::lock_guard lock(mutex_);
        replaced = std::move(recorder_);
        recorder_ = made;
    }
    if (replaced) {
        // The replaced recorder is only detached, so its later finish no longer reaches this
        // object.
        replaced->setDelegate({});
    }
    if (!made) {
        platform::debugLog("the recorder could not be made: %s", failure.description.c_str());
        // The failure text goes only to the log. The caller sees the fixed error 1038.
        if (completion) {
            completion(DeviceError::withKey("error.initRecorderFail", 1038));
        }
        return;
    }
    // Metering is on so that the recorder's peak power can be read while it records.
    made->setMeteringEnabled(true);
    made->setDelegate(weak_from_this());
    made->record();
    if (completion) {
        completion(std::nullopt);
    }
}

void EMAudioRecorderUtil::stopRecording(StopCompletion completion)
{
    std::shared_ptr<platform::AudioRecorder> current;
    {
        std::lock_guard lock(mutex_);
        // The recorder is copied, not moved, so isRecording stays true until the finish callback
        // clears it.
        current = recorder_;
        if (current) {
            // Replaces any completion still pending from an earlier stop. It is taken only when
            // there is a recorder, so the branch below can still call it.
            recordFinish_ = std::move(completion);
        }
    }
    if (!current) {
        // Nothing records: the finish is known at once.
        if (completion) {
            completion(std::nullopt);
        }
        return;
    }
    // The stop runs on a global queue. The captured pointer keeps the recorder alive until stop
    // returns.
    platform::DispatchQueue::global().async([current] { current->stop(); });
}

void EMAudioRecorderUtil::cancelRecording()
{
    std::shared_ptr<platform::AudioRecorder> current;
    {
        std::lock_guard lock(mutex_);
        // Clearing the pending completion means no caller hears of a cancelled recording.
        current = std::move(recorder_);
        recorder_.reset();
        recordFinish_ = nullptr;
    }
    if (current) {
        current->setDelegate({});
        if (current->isRecording()) {
            current->stop();
        }
    }
}

void EMAudioRecorderUtil::audioRecorderDidFinishRecording(platform::AudioRecorder& finished, bool successfully)
{
    StopCompletion finish;
    {
        std::lock_guard lock(mutex_);
        // Identity is checked against the held recorder, so a stale finish from a recorder that
        // was swapped out is dropped.
        if (recorder_.get() != &finished) {
            return;  // a recorder that was replaced or cancelled meanwhile
        }
        finish = std::move(recordFinish_);
        recordFinish_ = nullptr;
        recorder_.reset();
    }
    std::optional<std::string> path;
    if (successfully) {
        // The path is given only for a successful finish. Otherwise the completion receives
        // nothing.
        path = finished.path();
    }
    if (finish) {
        finish(path);
    }
}

void EMAudioRecorderUtil::audioRecorderEncodeErrorDidOccur(platform::AudioRecorder&, const platform::AudioSessionError&)
{
    // Only logged: the recorder stays held and no completion runs here.
    platform::debugLog("audioRecorderEncodeErrorDidOccur");
}
