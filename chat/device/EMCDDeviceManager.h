#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "chat/device/DeviceError.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"

// Told when the phone moves to or from the user's ear while the proximity
// sensor is on.
class EMCDDeviceManagerProximitySensorDelegate {
public:
    virtual ~EMCDDeviceManagerProximitySensorDelegate() = default;
    virtual void proximitySensorChanged(bool isCloseToUser) = 0;
};

// What the chat screen adopts.
class EMCDDeviceManagerDelegate : public EMCDDeviceManagerProximitySensorDelegate {};

// The one way chat reaches the device's audio and sensors: voice recording
// into the chat buffer and its conversion to AMR, voice playback (through a
// WAV twin of an AMR file), the shared audio session, the proximity sensor,
// the microphone and the new-message sound and vibration. One per process.
//
// Errors carry the localized text of a key and a code: -100 recording too
// short, -101 nothing to play, -102 a recording runs, -103 nothing records,
// 1010 file not found, 1038 recorder/player/session failure, 1040 playback
// failed.
class EMCDDeviceManager {
public:
    using StartCompletion = std::function<void(const DeviceErrorOpt& error)>;
    // The AMR path, the whole seconds recorded, or an error (and no path).
    using StopCompletion =
        std::function<void(const std::optional<std::string>& recordPath, int64_t aDuration, const DeviceErrorOpt& error)>;
    using PlayCompletion = std::function<void(const DeviceErrorOpt& error)>;

    // Audio session kinds of setupAudioSessionCategory (any other kind is ambient).
    static constexpr int kSessionAmbient = 0;
    static constexpr int kSessionPlayback = 1;
    static constexpr int kSessionRecord = 2;

    static EMCDDeviceManager& sharedInstance();
    // The shortest recording accepted, in seconds.
    static double recordMinDuration() { return 1.0; }

    // ---- Media
    void asyncStartRecordingWithFileName(const std::string& fileName, StartCompletion completion);
    // Runs the completion exactly once, on the thread where the recorder reports its finish.
    void asyncStopRecordingWithCompletion(StopCompletion completion);
    void cancelCurrentRecording();
    bool isRecording() const;
    void asyncPlayingWithPath(const std::string& aFilePath, PlayCompletion completion);
    void stopPlaying();
    void stopPlayingWithChangeCategory(bool isChange);
    bool isPlaying() const;
    // 2 record, 1 playback, anything else ambient; an error (1038) when the
    // activation cannot change.
    DeviceErrorOpt setupAudioSessionCategory(int session, bool isActive);
    bool convertAMR(const std::string& amrFilePath, const std::string& wavFilePath);
    bool convertWAV(const std::string& wavFilePath, const std::string& amrFilePath);

    // ---- ProximitySensor
    bool enableProximitySensor();
    bool disableProximitySensor();
    bool isProximitySensorEnabled() const;
    bool isCloseToUser() const;
    bool isSupportProximitySensor() const;
    void sensorStateChanged(const platform::Notification& notification);

    // ---- Microphone
    bool emCheckMicrophoneAvailability();
    // 0 to 1: the recording's latest peak as a linear amplitude; 0 when nothing records.
    double emPeekRecorderVoiceMeter();

    // ---- Remind
    // Plays "in.caf" of the instant-messaging client's resources; answers its sound id.
    uint32_t playNewMessageSound();
    void playVibration();

    // The delegate is not owned; the chat screen clears it.
    std::shared_ptr<EMCDDeviceManagerDelegate> delegate() const;
    void setDelegate(std::weak_ptr<EMCDDeviceManagerDelegate> delegate);

    platform::TimeInterval recorderStartDate() const;
    platform::TimeInterval recorderEndDate() const;
    std::string currCategory() const;
    bool currActive() const;

    // The resource bundle of the instant-messaging client, inside the application's resources.
    static constexpr const char* kImClientResourceBundle = "ImClientResource.bundle";
    // Where recordings go, below the application's home folder.
    static std::string chatBufferFolder();

    // Tests: stops whatever records or plays (no completions), forgets the
    // delegate and the session state, and probes the sensor again as a new
    // manager would.
    void resetForTesting();

private:
    EMCDDeviceManager();
    void setUpProximitySensor();

    mutable std::recursive_mutex mutex_;
    std::weak_ptr<EMCDDeviceManagerDelegate> delegate_;
    bool isSupportProximitySensor_ = false;
    bool isCloseToUser_ = false;
    platform::TimeInterval recorderStartDate_ = 0;
    platform::TimeInterval recorderEndDate_ = 0;
    std::string currCategory_;
    bool currActive_ = false;
    platform::ObserverToken proximityObservation_;
};
