#pragma once

#include <functional>
#include <memory>
#include <string>

#include "home/records/RecordPlayView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AudioPlayer.h"

// Plays one downloaded broadcast with the platform's audio player, keeps its
// player view in step once a second, pauses when the output device goes
// away, and tells its owner when the user presses play and when playback
// was cancelled or played to its end. It knows nothing of items or screens.
//
// One broadcast sounds at a time in the whole application: whichever way a
// player starts (after a download, resumed, or by the user in its view), the
// player that sounded before pauses with the stopped look, whichever screen
// shows it, and its owner hears of it through `pausedByOtherBlock`.
class QSAudioPlayController : public std::enable_shared_from_this<QSAudioPlayController>,
                              public platform::AudioPlayerDelegate,
                              public RecordPlayViewDelegate {
public:
    static std::shared_ptr<QSAudioPlayController> create();
    ~QSAudioPlayController() override;

    // Made on first access from mp3filePath; none when the file cannot be opened.
    std::shared_ptr<platform::AudioPlayer> audioPlayer();
    // Made on first access; the run loop keeps it (and, through it, this controller).
    platform::TimerPtr timer();
    const std::shared_ptr<RecordPlayView>& recordPlayView();
    const std::shared_ptr<RecordPlayView>& view() { return recordPlayView(); }
    const std::string& mp3filePath() const { return mp3filePath_; }
    void setMp3filePath(const std::string& path);
    std::function<void()> playBlock;
    std::function<void()> cancelPalyBlock;
    // Called after another player started and paused this one.
    std::function<void()> pausedByOtherBlock;
    void setPlayBlock(std::function<void()> block) { playBlock = std::move(block); }
    void setCancelPalyBlock(std::function<void()> block) { cancelPalyBlock = std::move(block); }
    void setPausedByOtherBlock(std::function<void()> block) { pausedByOtherBlock = std::move(block); }

    bool startPlayAudio();
    void suspendPlay();
    void resumePlay();
    void destroyAudio();
    void setAudioPlayerBackImageViewWithImageNamed(const std::string& url);

    void play();
    void pause();
    void updateProgress();

    // RecordPlayViewDelegate
    void dragSliderValue(double value) override;
    void playAudio() override;
    void pauseAudio() override;
    void cancelAudioPlay() override;
    // The platform player's delegate.
    void audioPlayerDidFinishPlaying(platform::AudioPlayer& player, bool successfully) override;

    // Whether a player exists now (without making one).
    bool hasPlayer() const { return audioPlayer_ != nullptr; }
    // Whether this player sounds now.
    bool isPlaying() const;
    // A date the timer waits at while parked.
    static constexpr double kDistantFuture = 64092211200.0;

private:
    QSAudioPlayController() = default;
    void routeChanged(const platform::Notification& note);
    // Pauses the player that sounds, when it is another one, and makes this one the one that sounds.
    void takeOverPlayback();

    std::shared_ptr<platform::AudioPlayer> audioPlayer_;
    std::weak_ptr<platform::Timer> timer_;
    std::shared_ptr<RecordPlayView> recordPlayView_;
    std::string mp3filePath_;
    platform::ObserverToken routeObserver_;
};

// The one shared instance of an object with no behaviour of its own.
class QSAudioPlayer {
public:
    static std::shared_ptr<QSAudioPlayer> shareAudioPlayer();
};
