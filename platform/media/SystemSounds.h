#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/services/CallLog.h"

namespace platform {

using SystemSoundID = uint32_t;
// The system sound id that vibrates the phone once.
constexpr SystemSoundID kSystemSoundIDVibrate = 4095;

// Runs when a sound has finished playing (on the main run loop).
using SystemSoundCompletion = std::function<void(SystemSoundID sound)>;

// Short system sounds made from files, and the vibration. Nothing is heard:
// a sound "plays" for its file's duration on the run loop's clock (the
// vibration for 0.4 s), then its completion runs. Every call is written to
// the log ("create PATH -> ID", "completion ID", "play ID", "dispose ID").
class SystemSounds {
public:
    static constexpr int kNoError = 0;
    static constexpr int kUnspecifiedError = -1500;
    static constexpr int kBadPropertyError = -50;
    static constexpr double kVibrationDuration = 0.4;

    static SystemSounds& shared();

    // A sound of a file libsndfile can read; kUnspecifiedError otherwise.
    int createSystemSound(const std::string& path, SystemSoundID* sound);
    int addSystemSoundCompletion(SystemSoundID sound, SystemSoundCompletion completion);
    void removeSystemSoundCompletion(SystemSoundID sound);
    void playSystemSound(SystemSoundID sound);
    int disposeSystemSound(SystemSoundID sound);

    // ---- Reading the stand-in
    // Plays of `sound` so far.
    int playCount(SystemSoundID sound) const;
    // Plays of every sound but the vibration, and of the vibration.
    int soundPlays() const;
    int vibrations() const;
    // Sounds created and not yet disposed of.
    size_t liveSounds() const;
    // Forgets every sound and count; empties the log.
    void reset();

    CallLog log;

private:
    struct Sound {
        std::string path;
        double duration = 0;
        SystemSoundCompletion completion;
    };
    mutable std::mutex mutex_;
    std::map<SystemSoundID, Sound> sounds_;
    std::map<SystemSoundID, SystemSoundCompletion> vibrateCompletion_;
    std::map<SystemSoundID, int> plays_;
    SystemSoundID nextId_ = 4097;
};

}  // namespace platform
