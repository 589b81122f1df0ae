/*
 * Coordinates the chat's voice devices as one process-wide object. It starts and stops recordings
 * through the recorder util and plays files through the player util. It converts between WAV and
 * AMR, and switches the audio session between record, playback and ambient. It also watches the
 * proximity sensor, reports changes to a weakly held delegate, and plays the new-message sound and
 * vibration. A mutex guards the manager's own state: timestamps, the session category and
 * activation, sensor support, nearness and the delegate. Recording and playback state live in the
 * utils.
 */
#include "chat/device/EMCDDeviceManager.h"

#include <atomic>
#include <cmath>
#include <filesystem>

#include "chat/device/EMAudioPlayerUtil.h"
#include "chat/device/EMAudioRecorderUtil.h"
#include "chat/device/EMVoiceConverter.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/media/AudioSession.h"
#include "platform/media/ProximitySensor.h"
#include "platform/media/SystemSounds.h"

namespace fs = std::filesystem;

namespace {

// A file, not a folder, is at `path`.
bool fileExists(const std::string& path)
{
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable path from throwing. Any such error
    // reads as "not a file".
    return !path.empty() && fs::exists(path, ec) && !fs::is_directory(path, ec);
}

platform::TimeInterval now()
{
    // Recording start and end times both come from the main run loop's clock, so their difference
    // is a duration in seconds.
    return platform::RunLoop::main().now();
}

// Disposes of a system sound once it has played.
void disposeWhenFinished(platform::SystemSoundID sound)
{
    // Passed as the completion for system sounds, so each sound is freed after it plays.
    platform::SystemSounds::shared().disposeSystemSound(sound);
}

}  // namespace

EMCDDeviceManager& EMCDDeviceManager::sharedInstance()
{
    // Never deleted, so the proximity observation and the captured `this` pointers stay valid for
    // the whole process.
    static EMCDDeviceManager* manager = new EMCDDeviceManager();  // lives for the whole process
    return *manager;
}

EMCDDeviceManager::EMCDDeviceManager()
{
    // Support for the sensor is probed once here and again only by resetForTesting.
    setUpProximitySensor();
}

std::string EMCDDeviceManager::chatBufferFolder()
{
    // Recordings are written under the app's sandbox home in this buffer folder.
    return platform::Sandbox::home() + "/Library/appdata/chatbuffer";
}

// ---------------------------------------------------------------------------
// Media: recording

void EMCDDeviceManager::asyncStartRecordingWithFileName(const std::string& fileName, StartCompletion completion)
{
    // A second start while recording is refused with -102 and leaves the running recording alone.
    if (isRecording()) {
        if (completion) {
            completion(DeviceError::withKey("error.recordStoping", -102));
        }
        return;
    }
    if (fileName.empty()) {
        if (completion) {
            completion(DeviceError::withKey("error.notFound", 1010));
        }
        return;
    }
    // The session is switched to record and activated before the recorder is made.
    setupAudioSessionCategory(kSessionRecord, true);
    {
        std::lock_guard lock(mutex_);
        // Kept so the stop can measure the recording's length.
        recorderStartDate_ = now();
    }
    const std::string folder = chatBufferFolder();
    std::error_code ec;
    // A failure to create the folder is not reported here. It shows up as the recorder's 1038
    // error instead.
    fs::create_directories(folder, ec);
    EMAudioRecorderUtil::asyncStartRecordingWithPreparePath(folder + "/" + fileName, std::move(completion));
}

void EMCDDeviceManager::asyncStopRecordingWithCompletion(StopCompletion completion)
{
    // Asks the recorder util, so a recording started elsewhere also counts.
    if (!isRecording()) {
        if (completion) {
            completion(std::nullopt, 0, DeviceError::withKey("error.recordNotBegin", -103));
        }
        return;
    }
    // The caller hears of this stop exactly once, whatever the recorder reports.
    auto once = std::make_shared<std::atomic<bool>>(false);
    StopCompletion finish;
    if (completion) {
        // Wraps the caller's completion so that only its first call gets through.
        finish = [once, completion = std::move(completion)](const std::optional<std::string>& path, int64_t seconds,
                                                            const DeviceErrorOpt& error) {
            if (!once->exchange(true)) {
                completion(path, seconds, error);
            }
        };
    }
    platform::TimeInterval duration;
    {
        std::lock_guard lock(mutex_);
        recorderEndDate_ = now();
        // For example, a start at 100.0 and a stop at 102.6 give a duration of 2.6 seconds.
        duration = recorderEndDate_ - recorderStartDate_;
    }
    // A recording shorter than the minimum is reported as too short (-100) right away. The real
    // stop is delayed below.
    if (duration < recordMinDuration()) {
        if (finish) {
            finish(std::nullopt, 0, DeviceError::withKey("error.recordTooShort", -100));
        }
        // The recorder goes on for a moment and its file stays in the chat buffer.
        platform::RunLoop::main().postDelayed(recordMinDuration(), [] {
            // The delayed stop only resets the session to ambient. Its path is not read.
            EMAudioRecorderUtil::asyncStopRecordingWithCompletion([](const std::optional<std::string>&) {
                EMCDDeviceManager::sharedInstance().setupAudioSessionCategory(kSessionAmbient, false);
            });
        });
        return;
    }
    // Truncated toward zero: 2.6 seconds is reported as 2.
    const int64_t seconds = static_cast<int64_t>(duration);
    EMAudioRecorderUtil::asyncStopRecordingWithCompletion([this, finish, seconds](const std::optional<std::string>& wavPath) {
        // Without a caller's completion nothing is converted, and the WAV stays in the buffer.
        if (!finish) {
            return;
        }
        std::optional<std::string> amrPath;
        if (wavPath) {
            // The AMR file sits next to the WAV with the same stem, for example chatbuffer/x.wav
            // becomes chatbuffer/x.amr.
            std::string amr = fs::path(*wavPath).replace_extension("amr").string();
            // The WAV is deleted only when conversion produced an AMR file. Otherwise it stays.
            if (convertWAV(*wavPath, amr)) {
                std::error_code ec;
                fs::remove(*wavPath, ec);
            }
            if (fileExists(amr)) {
                amrPath = amr;
            }
        }
        if (amrPath) {
            finish(amrPath, seconds, std::nullopt);
        } else {
            // No voice message is ever made from a file that is not there.
            finish(std::nullopt, 0, DeviceError::withKey("error.notFound", 1010));
        }
        // The session goes back to ambient after the caller has heard the result.
        setupAudioSessionCategory(kSessionAmbient, false);
    });
}

void EMCDDeviceManager::cancelCurrentRecording()
{
    EMAudioRecorderUtil::cancelCurrentRecording();
}

bool EMCDDeviceManager::isRecording() const
{
    return EMAudioRecorderUtil::isRecording();
}

// ---------------------------------------------------------------------------
// Media: playback

void EMCDDeviceManager::asyncPlayingWithPath(const std::string& aFilePath, PlayCompletion completion)
{
    // Stopping a running playback drops its completion uncalled, and the session stays active for
    // the new one. Otherwise the session is switched to playback and activated.
    if (EMAudioPlayerUtil::isPlaying()) {
        EMAudioPlayerUtil::stopCurrentPlaying();
    } else {
        setupAudioSessionCategory(kSessionPlayback, true);
    }
    // The WAV sits beside the given file. One left by an earlier conversion is reused without
    // converting again.
    const std::string wavPath = fs::path(aFilePath).replace_extension("wav").string();
    if (fileExists(wavPath) || convertAMR(aFilePath, wavPath)) {
        // Every end of playback, with or without an error, resets the session to ambient before
        // the caller is told.
        EMAudioPlayerUtil::asyncPlayingWithPath(wavPath, [this, completion](const DeviceErrorOpt& error) {
            setupAudioSessionCategory(kSessionAmbient, false);
            if (completion) {
                completion(error);
            }
        });
        return;
    }
    if (completion) {
        // Reached when neither a WAV nor a successful AMR conversion exists.
        completion(DeviceError::withKey("error.initRecorderFail", -101));
    }
}

void EMCDDeviceManager::stopPlaying()
{
    EMAudioPlayerUtil::stopCurrentPlaying();
    setupAudioSessionCategory(kSessionAmbient, false);
}

void EMCDDeviceManager::stopPlayingWithChangeCategory(bool isChange)
{
    // With false, the session keeps its current category and activation.
    EMAudioPlayerUtil::stopCurrentPlaying();
    if (isChange) {
        setupAudioSessionCategory(kSessionAmbient, false);
    }
}

bool EMCDDeviceManager::isPlaying() const
{
    return EMAudioPlayerUtil::isPlaying();
}

// ---------------------------------------------------------------------------
// Media: the audio session and conversion

DeviceErrorOpt EMCDDeviceManager::setupAudioSessionCategory(int session, bool isActive)
{
    std::lock_guard lock(mutex_);
    bool activationChanges = false;
    // The new flag is stored before the attempt below. A failed activation is therefore not
    // retried by a later call with the same flag.
    if (isActive != currActive_) {
        // Kept before the attempt: a failed activation is not tried again.
        currActive_ = isActive;
        activationChanges = true;
    }
    // Any session value other than record or playback selects ambient.
    std::string category = session == kSessionRecord     ? platform::kAudioSessionCategoryRecord
                           : session == kSessionPlayback ? platform::kAudioSessionCategoryPlayback
                                                         : platform::kAudioSessionCategoryAmbient;
    auto& audioSession = platform::AudioSession::shared();
    // The category is set only when it differs from the last one stored after a success.
    if (category != currCategory_) {
        audioSession.setCategory(category);
    }
    if (activationChanges) {
        platform::AudioSessionError failure;
        if (!audioSession.setActive(isActive, platform::kAudioSessionSetActiveOptionNotifyOthersOnDeactivation,
                                    &failure)) {
            platform::debugLog("the audio session did not change its activation: %s", failure.description.c_str());
            // The category may already be applied, but currCategory_ is not updated on this path.
            // The next call therefore sets the category again.
            return DeviceError::withKey("error.initPlayerFail", 1038);
        }
    }
    currCategory_ = category;
    return std::nullopt;
}

bool EMCDDeviceManager::convertAMR(const std::string& amrFilePath, const std::string& wavFilePath)
{
    if (!fileExists(amrFilePath)) {
        return false;
    }
    // The converter's result is not read. Whether the WAV file exists afterwards decides success.
    EMVoiceConverter::amrToWav(amrFilePath, wavFilePath);
    return fileExists(wavFilePath);
}

bool EMCDDeviceManager::convertWAV(const std::string& wavFilePath, const std::string& amrFilePath)
{
    if (!fileExists(wavFilePath)) {
        return false;
    }
    // As with convertAMR, only the existence of the output file counts.
    EMVoiceConverter::wavToAmr(wavFilePath, amrFilePath);
    return fileExists(amrFilePath);
}

// ---------------------------------------------------------------------------
// ProximitySensor

void EMCDDeviceManager::setUpProximitySensor()
{
    auto& sensor = platform::ProximitySensor::shared();
    // Support is probed by switching monitoring on and reading it back. Monitoring is then turned
    // off until enableProximitySensor asks for it.
    sensor.setProximityMonitoringEnabled(true);
    bool supported = sensor.isProximityMonitoringEnabled();
    if (supported) {
        sensor.setProximityMonitoringEnabled(false);
    }
    std::lock_guard lock(mutex_);
    isSupportProximitySensor_ = supported;
    // Any earlier observation is dropped first, so a second call does not leave two observers.
    proximityObservation_.reset();
    if (supported) {
        proximityObservation_ = platform::NotificationCenter::defaultCenter().observe(
            this, platform::kProximityStateDidChangeNotification,
            [this](const platform::Notification& notification) { sensorStateChanged(notification); });
    }
}

bool EMCDDeviceManager::enableProximitySensor()
{
    if (!isSupportProximitySensor()) {
        return false;
    }
    platform::ProximitySensor::shared().setProximityMonitoringEnabled(true);
    return true;
}

bool EMCDDeviceManager::disableProximitySensor()
{
    if (!isSupportProximitySensor()) {
        return false;
    }
    platform::ProximitySensor::shared().setProximityMonitoringEnabled(false);
    std::lock_guard lock(mutex_);
    // The "close" state is cleared because no more sensor changes will update it.
    isCloseToUser_ = false;
    return true;
}

bool EMCDDeviceManager::isProximitySensorEnabled() const
{
    // Reads the sensor's live setting, so monitoring switched on elsewhere is also seen.
    return isSupportProximitySensor() && platform::ProximitySensor::shared().isProximityMonitoringEnabled();
}

bool EMCDDeviceManager::isCloseToUser() const
{
    std::lock_guard lock(mutex_);
    return isCloseToUser_;
}

bool EMCDDeviceManager::isSupportProximitySensor() const
{
    std::lock_guard lock(mutex_);
    return isSupportProximitySensor_;
}

void EMCDDeviceManager::sensorStateChanged(const platform::Notification&)
{
    // The state is read from the sensor itself, not from the notification.
    bool close = platform::ProximitySensor::shared().proximityState();
    std::shared_ptr<EMCDDeviceManagerDelegate> target;
    {
        std::lock_guard lock(mutex_);
        isCloseToUser_ = close;
        // The delegate is taken under the lock but called outside it, so it may call back into the
        // manager.
        target = delegate_.lock();
    }
    if (target) {
        target->proximitySensorChanged(close);
    }
}

// ---------------------------------------------------------------------------
// Microphone

bool EMCDDeviceManager::emCheckMicrophoneAvailability()
{
    auto& session = platform::AudioSession::shared();
    if (!session.respondsToRequestRecordPermission()) {
        // A session without the permission API counts as available.
        return true;
    }
    // Only an answer given at once counts; a later one lands in a result
    // nobody reads any more.
    auto result = std::make_shared<std::atomic<bool>>(false);
    session.requestRecordPermission([result](bool granted) { result->store(granted); });
    return result->load();
}

double EMCDDeviceManager::emPeekRecorderVoiceMeter()
{
    // Without an active recording the meter reads 0.
    auto recorder = EMAudioRecorderUtil::recorder();
    if (!recorder || !recorder->isRecording()) {
        return 0;
    }
    recorder->updateMeters();
    // The peak power of channel 0, in decibels, after the meters are refreshed.
    double decibels = recorder->peakPowerForChannel(0);
    // Converts decibels to a linear amplitude: 0 dB gives 1.0, -20 dB gives 0.1 and -40 dB gives
    // 0.01.
    return std::pow(10.0, 0.05 * decibels);
}

// ---------------------------------------------------------------------------
// Remind

uint32_t EMCDDeviceManager::playNewMessageSound()
{
    // The sound file is in.caf inside the client's resource bundle.
    const std::string path = platform::BundleInfo::resourcePath() + "/" + kImClientResourceBundle + "/in.caf";
    auto& sounds = platform::SystemSounds::shared();
    platform::SystemSoundID sound = 0;
    // A failure is only logged. The calls below still run with the ID left in `sound`.
    if (sounds.createSystemSound(path, &sound) != platform::SystemSounds::kNoError) {
        platform::debugLog("the new-message sound cannot be made from %s", path.c_str());
    }
    // The completion frees the sound once it has finished playing.
    sounds.addSystemSoundCompletion(sound, disposeWhenFinished);
    sounds.playSystemSound(sound);
    return sound;
}

void EMCDDeviceManager::playVibration()
{
    auto& sounds = platform::SystemSounds::shared();
    // The same dispose completion is registered for the vibration ID.
    sounds.addSystemSoundCompletion(platform::kSystemSoundIDVibrate, disposeWhenFinished);
    sounds.playSystemSound(platform::kSystemSoundIDVibrate);
}

// ---------------------------------------------------------------------------

std::shared_ptr<EMCDDeviceManagerDelegate> EMCDDeviceManager::delegate() const
{
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void EMCDDeviceManager::setDelegate(std::weak_ptr<EMCDDeviceManagerDelegate> delegate)
{
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

platform::TimeInterval EMCDDeviceManager::recorderStartDate() const
{
    std::lock_guard lock(mutex_);
    return recorderStartDate_;
}

platform::TimeInterval EMCDDeviceManager::recorderEndDate() const
{
    std::lock_guard lock(mutex_);
    return recorderEndDate_;
}

std::string EMCDDeviceManager::currCategory() const
{
    std::lock_guard lock(mutex_);
    return currCategory_;
}

bool EMCDDeviceManager::currActive() const
{
    std::lock_guard lock(mutex_);
    return currActive_;
}

void EMCDDeviceManager::resetForTesting()
{
    // Recording and playback are stopped first, so that no callback from them reaches the cleared
    // state.
    EMAudioRecorderUtil::cancelCurrentRecording();
    EMAudioPlayerUtil::stopCurrentPlaying();
    {
        std::lock_guard lock(mutex_);
        delegate_.reset();
        isCloseToUser_ = false;
        recorderStartDate_ = 0;
        recorderEndDate_ = 0;
        currCategory_.clear();
        currActive_ = false;
    }
    // The sensor is probed again and its observation registered afresh.
    setUpProximitySensor();
}
