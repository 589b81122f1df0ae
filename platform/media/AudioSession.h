#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/services/CallLog.h"

namespace platform {

inline const std::string kAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline const std::string kAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline const std::string kAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline const std::string kAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

// Posted on the default notification centre when the audio route changes;
// its userInfo holds the reason (a number) under the reason key.
inline const std::string kAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";
inline const std::string kAudioSessionRouteChangeReasonKey = "AVAudioSessionRouteChangeReasonKey";
// The reasons: 1 a new device became available, 2 the previous device
// became unavailable (headphones unplugged), 3 the category changed.
enum AudioSessionRouteChangeReason : unsigned {
    AudioSessionRouteChangeReasonUnknown = 0,
    AudioSessionRouteChangeReasonNewDeviceAvailable = 1,
    AudioSessionRouteChangeReasonOldDeviceUnavailable = 2,
    AudioSessionRouteChangeReasonCategoryChange = 3,
};

// Deactivating with this option tells other audio users that they may resume.
constexpr unsigned kAudioSessionSetActiveOptionNotifyOthersOnDeactivation = 1;

struct AudioSessionError {
    int code = 0;
    std::string description;
};

// The process's shared audio session: its category, whether it is active, and
// the record permission. The stand-in records every call ("category
// AVAudioSessionCategoryRecord", "active 1 options 1", "request permission")
// and lets tests and the runner make activation fail and decide how the
// permission request is answered.
class AudioSession {
public:
    using PermissionBlock = std::function<void(bool granted)>;

    // How the permission request is answered.
    enum class PermissionAnswer {
        Granted,  // at once, granted
        Denied,   // at once, denied
        Later,    // kept until answerPermissionRequest()
        Never,    // never answered
    };

    static AudioSession& shared();

    // Unknown categories are refused with an error.
    bool setCategory(const std::string& category, AudioSessionError* error = nullptr);
    bool setActive(bool active, unsigned options, AudioSessionError* error = nullptr);
    std::string category() const;
    bool isActive() const;

    // Whether this system offers the record-permission request.
    bool respondsToRequestRecordPermission() const;
    void requestRecordPermission(PermissionBlock response);

    // ---- Driving the stand-in
    // Posts the route-change notification with `reason` (on the calling thread:
    // tests and the runner call it on the main thread).
    void postRouteChange(unsigned reason);
    void setOffersRecordPermission(bool offers);
    void setPermissionAnswer(PermissionAnswer answer);
    // Answers a request kept by PermissionAnswer::Later; false when none waits.
    bool answerPermissionRequest(bool granted);
    // The next `count` activations or deactivations fail.
    void failNextActivations(int count);
    // Back to ambient and inactive, permission offered and granted at once, the log emptied.
    void reset();

    CallLog log;

private:
    mutable std::mutex mutex_;
    std::string category_ = kAudioSessionCategoryAmbient;
    bool active_ = false;
    bool offersPermission_ = true;
    PermissionAnswer answer_ = PermissionAnswer::Granted;
    PermissionBlock pending_;
    int failingActivations_ = 0;
};

}  // namespace platform
