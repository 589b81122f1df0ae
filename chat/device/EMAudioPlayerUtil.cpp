/*
 * Plays one voice file at a time through a single platform player. The static entry points forward
 * to the process-wide instance. A mutex guards the current player and its pending completion. A
 * new playback detaches and stops the previous player before starting. The player's finish and
 * decode-error callbacks end playback only when they come from the current player. Completions are
 * taken out under the lock and called after it is released.
 */
#include "chat/device/EMAudioPlayerUtil.h"

#include <filesystem>

#include "platform/core/Log.h"

EMAudioPlayerUtil& EMAudioPlayerUtil::sharedInstance()
{
    // Held by a shared pointer: platform players keep their delegate weakly.
    static std::shared_ptr<EMAudioPlayerUtil> instance = std::make_shared<EMAudioPlayerUtil>();
    return *instance;
}

bool EMAudioPlayerUtil::isPlaying()
{
    return sharedInstance().playerHeld();
}

std::optional<std::string> EMAudioPlayerUtil::playingFilePath()
{
    return sharedInstance().currentPath();
}

void EMAudioPlayerUtil::asyncPlayingWithPath(const std::string& aFilePath, Completion completion)
{
    sharedInstance().play(aFilePath, std::move(completion));
}

void EMAudioPlayerUtil::stopCurrentPlaying()
{
    sharedInstance().stopPlaying();
}

bool EMAudioPlayerUtil::playerHeld() const
{
    std::lock_guard lock(mutex_);
    return bool(player_);
}

std::optional<std::string> EMAudioPlayerUtil::currentPath() const
{
    std::lock_guard lock(mutex_);
    // Unlike isPlaying, this also asks the player itself, so a held player that is not playing
    // gives no path.
    if (player_ && player_->isPlaying()) {
        return player_->path();
    }
    return std::nullopt;
}

void EMAudioPlayerUtil::play(const std::string& aFilePath, Completion completion)
{
    {
        std::lock_guard lock(mutex_);
        // Stored first so that each failure path below can take it back. Any completion still
        // pending from an earlier playback is dropped uncalled.
        playFinish_ = std::move(completion);
    }
    // Takes the completion out under the lock and calls it outside, so a completion may call back
    // into this object without deadlocking.
    auto fail = [this](DeviceError error) {
        Completion finish;
        {
            std::lock_guard lock(mutex_);
            finish = std::move(playFinish_);
            playFinish_ = nullptr;
        }
        if (finish) {
            finish(error);
        }
    };
    std::error_code ec;
    if (!std::filesystem::exists(aFilePath, ec)) {
        fail(DeviceError::withKey("error.notFound", 1010));
        return;
    }
    platform::AudioSessionError failure;
    // The player is made outside the lock. A failure fills in `failure`, which is used only for
    // the log.
    auto made = platform::AudioPlayer::create(aFilePath, &failure);
    std::shared_ptr<platform::AudioPlayer> replaced;
    {
        std::lock_guard lock(mutex_);
        replaced = std::move(player_);
        // A failed creation also replaces the old player, so afterwards no player is held.
        player_ = made;
    }
    if (replaced) {
        // Released without any callback.
        replaced->setDelegate({});
        replaced->stop();
    }
    if (!made) {
        platform::debugLog("the player could not be made: %s", failure.description.c_str());
        fail(DeviceError::withKey("error.initPlayerFail", 1038));
        return;
    }
    // The delegate is weak, so the player's callbacks land in end() only while this object lives.
    made->setDelegate(weak_from_this());
    made->prepareToPlay();
    made->play();
}

void EMAudioPlayerUtil::stopPlaying()
{
    std::shared_ptr<platform::AudioPlayer> current;
    {
        std::lock_guard lock(mutex_);
        current = std::move(player_);
        player_.reset();
        playFinish_ = nullptr;
    }
    if (current) {
        current->setDelegate({});
        current->stop();
    }
}

void EMAudioPlayerUtil::end(platform::AudioPlayer& player, DeviceErrorOpt error)
{
    Completion finish;
    std::shared_ptr<platform::AudioPlayer> ended;
    {
        std::lock_guard lock(mutex_);
        // Reports from a player that was replaced or stopped are ignored. Their completion is
        // already gone.
        if (player_.get() != &player) {
            return;
        }
        finish = std::move(playFinish_);
        playFinish_ = nullptr;
        ended = std::move(player_);
        player_.reset();
    }
    ended->setDelegate({});
    if (finish) {
        finish(error);
    }
}

void EMAudioPlayerUtil::audioPlayerDidFinishPlaying(platform::AudioPlayer& player, bool)
{
    end(player, std::nullopt);
}

void EMAudioPlayerUtil::audioPlayerDecodeErrorDidOccur(platform::AudioPlayer& player, const platform::AudioSessionError&)
{
    end(player, DeviceError::withKey("error.palyFail", 1040));
}
