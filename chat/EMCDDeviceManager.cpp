/*
 * Counts new-message sounds and vibrations on one process-wide instance, each counted and logged
 * with its id under a single mutex, so tests can read and reset the counts from any thread.
 */
#include "chat/EMCDDeviceManager.h"

#include "platform/core/Log.h"

EMCDDeviceManager& EMCDDeviceManager::sharedInstance()
{
    static EMCDDeviceManager manager;
    return manager;
}

uint32_t EMCDDeviceManager::playNewMessageSound()
{
    std::lock_guard lock(mutex_);
    ++sounds_;
    platform::debugLog("play sound %u", kNewMessageSoundId);
    return kNewMessageSoundId;
}

void EMCDDeviceManager::playVibration()
{
    std::lock_guard lock(mutex_);
    ++vibrations_;
    // The log text says "play sound" for a vibration too; only the id tells the two apart.
    platform::debugLog("play sound %u", kVibrationSoundId);
}

int EMCDDeviceManager::soundsPlayed() const
{
    std::lock_guard lock(mutex_);
    return sounds_;
}

int EMCDDeviceManager::vibrationsPlayed() const
{
    std::lock_guard lock(mutex_);
    return vibrations_;
}

void EMCDDeviceManager::resetForTesting()
{
    std::lock_guard lock(mutex_);
    sounds_ = 0;
    vibrations_ = 0;
}
