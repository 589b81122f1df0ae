#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "chat/device/DeviceError.h"
#include "platform/media/AudioPlayer.h"

// The voice player: one platform player at a time. One per process.
class EMAudioPlayerUtil : public platform::AudioPlayerDelegate, public std::enable_shared_from_this<EMAudioPlayerUtil> {
public:
    using Completion = std::function<void(const DeviceErrorOpt& error)>;

    static EMAudioPlayerUtil& sharedInstance();

    // Whether a player is held (it is dropped at every end).
    static bool isPlaying();
    // The file being played, or nothing.
    static std::optional<std::string> playingFilePath();
    // Plays the file; the completion runs at the end (nothing), or with 1010
    // (no file), 1038 (no player could be made) or 1040 (a decoding error).
    // A later playback or a stop drops it uncalled.
    static void asyncPlayingWithPath(const std::string& aFilePath, Completion completion);
    static void stopCurrentPlaying();

    void audioPlayerDidFinishPlaying(platform::AudioPlayer& player, bool successfully) override;
    void audioPlayerDecodeErrorDidOccur(platform::AudioPlayer& player, const platform::AudioSessionError& error) override;

private:
    bool playerHeld() const;
    std::optional<std::string> currentPath() const;
    void play(const std::string& aFilePath, Completion completion);
    void stopPlaying();
    void end(platform::AudioPlayer& player, DeviceErrorOpt error);

    mutable std::mutex mutex_;
    std::shared_ptr<platform::AudioPlayer> player_;
    Completion playFinish_;
};
