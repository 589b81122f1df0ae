#pragma once
#include <cstdint>
#include <mutex>

// The chat device manager: the new-message sound and the vibration. The
// device has no speaker or motor here: each is kept as the last time it ran.
class EMCDDeviceManager {
public:
    static EMCDDeviceManager& sharedInstance();
    // System sound used for a vibration.
    static constexpr uint32_t kVibrationSoundId = 4095;
    // The new-message sound's id.
    static constexpr uint32_t kNewMessageSoundId = 1007;

    // Plays the new-message sound once; answers its id.
    uint32_t playNewMessageSound();
    // Vibrates once.
    void playVibration();

    // What has been played since the last reset (tests and the runner).
    int soundsPlayed() const;
    int vibrationsPlayed() const;
    void resetForTesting();

private:
    mutable std::mutex mutex_;
    int sounds_ = 0;
    int vibrations_ = 0;
};
