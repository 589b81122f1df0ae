/*
 * Stands in for short system sounds. Each file sound gets an id, a duration read with libsndfile
 * and an optional completion, while the vibration id keeps its completion in a separate map.
 * Playing counts the play and, when a completion is set, posts it on the main run loop after the
 * sound's duration. One mutex guards the maps and the counts.
 */
#include "platform/media/SystemSounds.h"

#include <sndfile.h>

#include "platform/core/RunLoop.h"

namespace platform {

SystemSounds& SystemSounds::shared()
{
    static SystemSounds sounds;
    return sounds;
}

int SystemSounds::createSystemSound(const std::string& path, SystemSoundID* sound)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file || !sound) {
        if (file) {
            sf_close(file);
        }
        log.record("create " + path + " -> error");
        return kUnspecifiedError;
    }
    // For example, a file of 22050 frames at 44100 Hz lasts 0.5 s. A zero sample rate gives 0.
    double duration = info.samplerate > 0 ? static_cast<double>(info.frames) / info.samplerate : 0.0;
    sf_close(file);
    SystemSoundID id;
    {
        std::lock_guard lock(mutex_);
        // Ids start at 4097 and only increase. reset does not rewind them, so an id is never
        // handed out twice.
        id = nextId_++;
        sounds_[id] = Sound{path, duration, nullptr};
    }
    *sound = id;
    log.record("create " + path + " -> " + std::to_string(id));
    return kNoError;
}

int SystemSounds::addSystemSoundCompletion(SystemSoundID sound, SystemSoundCompletion completion)
{
    log.record("completion " + std::to_string(sound));
    std::lock_guard lock(mutex_);
    // The vibration has no entry in sounds_, so its completion lives in a map of its own.
    if (sound == kSystemSoundIDVibrate) {
        vibrateCompletion_[sound] = std::move(completion);
        return kNoError;
    }
    auto it = sounds_.find(sound);
    if (it == sounds_.end()) {
        return kBadPropertyError;
    }
    it->second.completion = std::move(completion);
    return kNoError;
}

void SystemSounds::removeSystemSoundCompletion(SystemSoundID sound)
{
    log.record("remove completion " + std::to_string(sound));
    std::lock_guard lock(mutex_);
    vibrateCompletion_.erase(sound);
    if (auto it = sounds_.find(sound); it != sounds_.end()) {
        it->second.completion = nullptr;
    }
}

void SystemSounds::playSystemSound(SystemSoundID sound)
{
    log.record("play " + std::to_string(sound));
    SystemSoundCompletion completion;
    double duration = 0;
    {
        std::lock_guard lock(mutex_);
        if (sound == kSystemSoundIDVibrate) {
            ++plays_[sound];
            if (auto it = vibrateCompletion_.find(sound); it != vibrateCompletion_.end()) {
                completion = it->second;
            }
            duration = kVibrationDuration;
        } else {
            auto it = sounds_.find(sound);
            if (it == sounds_.end()) {
                // An unknown id is logged but neither counted nor completed.
                return;
            }
            ++plays_[sound];
            completion = it->second.completion;
            duration = it->second.duration;
        }
    }
    if (completion) {
        // The completion is a copy taken under the lock, so removing it or disposing of the sound
        // after this play does not stop the call already posted.
        RunLoop::main().postDelayed(duration, [completion, sound] { completion(sound); });
    }
}

int SystemSounds::disposeSystemSound(SystemSoundID sound)
{
    log.record("dispose " + std::to_string(sound));
    std::lock_guard lock(mutex_);
    if (sound == kSystemSoundIDVibrate) {
        vibrateCompletion_.erase(sound);
        return kNoError;
    }
    // plays_ keeps its entry after disposal, so playCount still reports earlier plays.
    return sounds_.erase(sound) ? kNoError : kBadPropertyError;
}

int SystemSounds::playCount(SystemSoundID sound) const
{
    std::lock_guard lock(mutex_);
    auto it = plays_.find(sound);
    return it == plays_.end() ? 0 : it->second;
}

int SystemSounds::soundPlays() const
{
    std::lock_guard lock(mutex_);
    int total = 0;
    for (const auto& [id, count] : plays_) {
        if (id != kSystemSoundIDVibrate) {
            total += count;
        }
    }
    return total;
}

int SystemSounds::vibrations() const
{
    return playCount(kSystemSoundIDVibrate);
}

size_t SystemSounds::liveSounds() const
{
    std::lock_guard lock(mutex_);
    return sounds_.size();
}

void SystemSounds::reset()
{
    {
        std::lock_guard lock(mutex_);
        sounds_.clear();
        vibrateCompletion_.clear();
        plays_.clear();
    }
    log.clear();
}

}  // namespace platform
