/*
 * Plays one downloaded file through a player made on first use, and a repeating one-second timer,
 * also made on first use, pushes the position into the player view. A file-wide weak pointer
 * records the controller that sounded last. The view's delegate calls and the player's finish
 * callback all route back into play and pause. play runs takeOverPlayback before sounding, so the
 * previous controller is suspended and its pausedByOtherBlock runs. destroyAudio stops the player
 * and invalidates the timer, which drops the strong reference the timer's closure holds.
 */
#include "home/records/QSAudioPlayController.h"

#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Window.h"

namespace {

// The player that sounded last; at most one sounds at a time.
std::weak_ptr<QSAudioPlayController>& soundingPlayer()
{
    // Built on the first call; weak, so it never keeps a finished controller alive.
    static std::weak_ptr<QSAudioPlayController> sounding;
    return sounding;
}

}  // namespace

std::shared_ptr<QSAudioPlayController> QSAudioPlayController::create()
{
    // new rather than make_shared, because the constructor is private.
    return std::shared_ptr<QSAudioPlayController>(new QSAudioPlayController());
}

QSAudioPlayController::~QSAudioPlayController()
{
    // timer_ is weak, so only a timer the run loop still holds gets invalidated.
    if (auto timer = timer_.lock()) {
        timer->invalidate();
    }
}

const std::shared_ptr<RecordPlayView>& QSAudioPlayController::recordPlayView()
{
    if (!recordPlayView_) {
        // Full screen width, 230 tall. The controller owns the view, so the view's delegate link
        // back is weak to avoid a cycle.
        recordPlayView_ = RecordPlayView::initWithFrame(ui::Rect(0, 0, ui::Screen::bounds().width(), 230));
        recordPlayView_->delegate = weak_from_this();
    }
    return recordPlayView_;
}

void QSAudioPlayController::setMp3filePath(const std::string& path)
{
    // The same path again does nothing; a new path opens the player at once through audioPlayer().
    if (path == mp3filePath_) {
        return;
    }
    mp3filePath_ = path;
    audioPlayer();
}

void QSAudioPlayController::routeChanged(const platform::Notification& note)
{
    // Only a lost output device (such as unplugged headphones) pauses; every other route change is
    // ignored.
    if (routeChangeReason(note) != platform::AudioSessionRouteChangeReasonOldDeviceUnavailable) {
        return;
    }
    platform::debugLog("耳机拔出，停止播放");
    recordPlayView()->stopPlayAudio();
    pause();
}

std::shared_ptr<platform::AudioPlayer> QSAudioPlayController::audioPlayer()
{
    // Returns the cached player, or null while no path is set.
    if (audioPlayer_ || mp3filePath_.empty()) {
        return audioPlayer_;
    }
    // One observation per controller: a route change pauses once.
    if (!routeObserver_.id()) {
        // Weak capture, so the notification center does not keep the controller alive.
        std::weak_ptr<QSAudioPlayController> weak = weak_from_this();
        routeObserver_ = platform::NotificationCenter::defaultCenter().observe(
            this, platform::kAudioSessionRouteChangeNotification, [weak](const platform::Notification& note) {
                if (auto self = weak.lock()) {
                    self->routeChanged(note);
                }
            });
    }
    // Each time a player is made, the session is set to playback and activated.
    auto& session = platform::AudioSession::shared();
    session.setCategory(platform::kAudioSessionCategoryPlayback);
    session.setActive(true, 0);
    platform::AudioSessionError error;
    audioPlayer_ = platform::AudioPlayer::create(mp3filePath_, &error);
    // On failure audioPlayer_ stays null, so the next call tries to open the file again.
    if (!audioPlayer_) {
        platform::debugLog("初始化播放器过程发生错误，错误信息:%s", error.description.c_str());
        return nullptr;
    }
    audioPlayer_->setNumberOfLoops(0);
    audioPlayer_->setDelegate(weak_from_this());
    // Shows 00:00 and the file's length before the first play.
    recordPlayView()->setCurrentTime(0, audioPlayer_->duration());
    audioPlayer_->prepareToPlay();
    return audioPlayer_;
}

platform::TimerPtr QSAudioPlayController::timer()
{
    // A live timer is reused; after destroyAudio a new one is made.
    if (auto existing = timer_.lock()) {
        return existing;
    }
    // The timer holds its controller: a controller that played lives until destroyAudio.
    auto self = shared_from_this();
    auto made = platform::Timer::scheduled(1.0, true, [self](platform::Timer&) { self->updateProgress(); });
    timer_ = made;
    return made;
}

bool QSAudioPlayController::isPlaying() const
{
    return audioPlayer_ && audioPlayer_->isPlaying();
}

void QSAudioPlayController::takeOverPlayback()
{
    auto& sounding = soundingPlayer();
    auto other = sounding.lock();
    sounding = weak_from_this();
    // sounding already points at this controller. Nothing is paused when there was no earlier
    // player, it was this one, or it was silent.
    if (!other || other.get() == this || !other->isPlaying()) {
        return;
    }
    other->suspendPlay();
    if (other->pausedByOtherBlock) {
        // The block is copied before the call, so the callback may reassign the member without
        // destroying the running function.
        auto block = other->pausedByOtherBlock;
        block();
    }
}

void QSAudioPlayController::play()
{
    auto player = audioPlayer();
    // Already sounding: returning here keeps takeOverPlayback and the timer reset from running
    // twice.
    if (!player || player->isPlaying()) {
        return;
    }
    takeOverPlayback();
    player->play();
    // Fires on the next turn, then every second.
    timer()->setFireDate(platform::RunLoop::main().now());
}

void QSAudioPlayController::pause()
{
    auto player = audioPlayer();
    if (!player || !player->isPlaying()) {
        return;
    }
    player->pause();
    // The timer is parked rather than invalidated, so play can restart it by moving its fire date.
    timer()->setFireDate(kDistantFuture);
}

void QSAudioPlayController::updateProgress()
{
    // Uses the member directly, so a tick never opens a player.
    if (audioPlayer_) {
        recordPlayView()->setCurrentTime(audioPlayer_->currentTime(), audioPlayer_->duration());
    }
}

bool QSAudioPlayController::startPlayAudio()
{
    if (!audioPlayer()) {
        return false;
    }
    play();
    // The rewind comes after play, so start always begins at 0 even when the player was already
    // sounding.
    audioPlayer_->setCurrentTime(0);
    recordPlayView()->starPlayAudio();
    return true;
}

void QSAudioPlayController::suspendPlay()
{
    pause();
    recordPlayView()->stopPlayAudio();
}

void QSAudioPlayController::resumePlay()
{
    play();
    recordPlayView()->starPlayAudio();
}

void QSAudioPlayController::destroyAudio()
{
    if (audioPlayer_) {
        audioPlayer_->stop();
        // Once reset, the next audioPlayer() reopens mp3filePath_.
        audioPlayer_.reset();
    }
    if (auto timer = timer_.lock()) {
        timer->invalidate();
    }
    timer_.reset();
}

void QSAudioPlayController::setAudioPlayerBackImageViewWithImageNamed(const std::string& url)
{
    recordPlayView()->setBackImageViewWithImageNamed(url);
}

void QSAudioPlayController::dragSliderValue(double value)
{
    if (auto player = audioPlayer()) {
        // The value 0..1 is scaled by the length: 0.5 on a 240 s file seeks to 120 s.
        player->setCurrentTime(player->duration() * value);
    }
}

void QSAudioPlayController::playAudio()
{
    play();
    if (playBlock) {
        auto block = playBlock;
        block();
    }
}

void QSAudioPlayController::pauseAudio()
{
    pause();
}

void QSAudioPlayController::cancelAudioPlay()
{
    // Keeps this controller alive while the owner's block runs, since that block may drop its
    // reference.
    auto keep = shared_from_this();
    pause();
    if (auto player = audioPlayer()) {
        // Rewound, so the next play starts at the beginning.
        player->setCurrentTime(0);
    }
    if (cancelPalyBlock) {
        auto block = cancelPalyBlock;
        block();
    }
}

void QSAudioPlayController::audioPlayerDidFinishPlaying(platform::AudioPlayer& player, bool)
{
    auto keep = shared_from_this();
    platform::debugLog("音乐播放完成");
    // playToComplete calls back into cancelAudioPlay, which rewinds and runs cancelPalyBlock; the
    // pause below then keeps the player stopped.
    recordPlayView()->playToComplete();
    if (audioPlayer_) {
        audioPlayer_->pause();
    }
    if (auto timer = timer_.lock()) {
        timer->setFireDate(kDistantFuture);
    }
}

std::shared_ptr<QSAudioPlayer> QSAudioPlayer::shareAudioPlayer()
{
    static std::once_flag once;
    static std::shared_ptr<QSAudioPlayer> shared;
    // call_once builds the instance once, even when first calls race.
    std::call_once(once, [] { shared = std::make_shared<QSAudioPlayer>(); });
    return shared;
}
