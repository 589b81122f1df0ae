/*
 * Simulates playback by measuring time: create() opens the file with libsndfile only to read its
 * frame count and sample rate, then closes it, and afterwards the player just reads the main run
 * loop's clock. play() stamps startedAt_ and arms a one-shot Timer for the time left. When the
 * timer fires it calls end(), which either restarts the track for another loop or tells the
 * delegate it finished. pause(), stop() and setCurrentTime() fold the elapsed time into
 * playedBefore_, so currentTime() is playedBefore_ plus the clock since startedAt_. Per-player
 * state sits under mutex_, and the process-wide undecodable mode sits under modeMutex.
 */
#include "platform/media/AudioPlayer.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>

#include "platform/core/RunLoop.h"

namespace platform {

namespace {

// Guards undecodableMode, which setUndecodableFiles() may change on one thread while create()
// reads it on another.
std::mutex modeMutex;
AudioPlayer::UndecodableFiles undecodableMode = AudioPlayer::UndecodableFiles::FailCreation;

// The platform's status for a file of a type it cannot play.
constexpr int kUndecodableCode = 1954115647;

}  // namespace

CallLog& AudioPlayer::log()
{
    static CallLog calls;
    return calls;
}

void AudioPlayer::setUndecodableFiles(UndecodableFiles mode)
{
    std::lock_guard lock(modeMutex);
    undecodableMode = mode;
}

void AudioPlayer::reset()
{
    setUndecodableFiles(UndecodableFiles::FailCreation);
    log().clear();
}

std::shared_ptr<AudioPlayer> AudioPlayer::create(const std::string& path, AudioSessionError* error)
{
    log().record("create " + path);
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file) {
        // Seconds are frames over rate, e.g. 16000 frames at 8000 Hz give 2.0; a zero rate gives 0
        // instead of dividing by zero.
        double duration = info.samplerate > 0 ? static_cast<double>(info.frames) / info.samplerate : 0.0;
        sf_close(file);
        return std::shared_ptr<AudioPlayer>(new AudioPlayer(path, duration, true));
    }
    std::string why = sf_strerror(nullptr);
    UndecodableFiles mode;
    {
        std::lock_guard lock(modeMutex);
        mode = undecodableMode;
    }
    // Under ReportDecodeError creation succeeds with zero duration and decodable false, and the
    // failure surfaces only when play() is called.
    if (mode == UndecodableFiles::ReportDecodeError) {
        return std::shared_ptr<AudioPlayer>(new AudioPlayer(path, 0, false));
    }
    log().record("create failed: " + why);
    if (error) {
        *error = {kUndecodableCode, why};
    }
    return nullptr;
}

AudioPlayer::AudioPlayer(std::string path, double duration, bool decodable)
    : path_(std::move(path)), duration_(duration), decodable_(decodable)
{
}

AudioPlayer::~AudioPlayer()
{
    if (timer_) {
        timer_->invalidate();
    }
}

void AudioPlayer::setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate)
{
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

double AudioPlayer::currentTime() const
{
    std::lock_guard lock(mutex_);
    // Example: playedBefore_ 2 plus 1.5 s since startedAt_ gives 3.5; the clamp keeps a
    // late-firing timer from reporting past the duration.
    double played = playedBefore_ + (playing_ ? RunLoop::main().now() - startedAt_ : 0.0);
    return std::min(duration_, std::max(0.0, played));
}

bool AudioPlayer::prepareToPlay()
{
    log().record("prepare");
    return true;
}

bool AudioPlayer::play()
{
    log().record("play");
    std::weak_ptr<AudioPlayer> weak = weak_from_this();
    std::lock_guard lock(mutex_);
    if (playing_) {
        return true;
    }
    playing_ = true;
    startedAt_ = RunLoop::main().now();
    if (!decodable_) {
        // Reported later on the main run loop; if pause() or stop() clears playing_ before the
        // task runs, nothing is reported.
        RunLoop::main().post([weak] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            std::weak_ptr<AudioPlayerDelegate> delegate;
            {
                std::lock_guard lock(self->mutex_);
                if (!self->playing_) {
                    return;
                }
                self->playing_ = false;
                delegate = self->delegate_;
            }
            log().record("decode error");
            if (auto target = delegate.lock()) {
                target->audioPlayerDecodeErrorDidOccur(*self, {kUndecodableCode, "the file cannot be decoded"});
            }
        });
        return true;
    }
    // Every play(), including a resume after pause(), reloads the loop count from numberOfLoops_.
    loopsLeft_ = numberOfLoops_;
    scheduleEnd();
    return true;
}

void AudioPlayer::scheduleEnd()
{
    std::weak_ptr<AudioPlayer> weak = weak_from_this();
    if (timer_) {
        timer_->invalidate();
    }
    // Fires after the time still left, e.g. duration 5 with playedBefore_ 3 gives 2 s; any earlier
    // timer is invalidated first, so only one end is ever pending.
    timer_ = Timer::scheduled(std::max(0.0, duration_ - playedBefore_), false, [weak](Timer&) {
        if (auto self = weak.lock()) {
            self->end();
        }
    });
}

void AudioPlayer::pause()
{
    log().record("pause");
    std::lock_guard lock(mutex_);
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    if (playing_) {
        playedBefore_ = std::min(duration_, playedBefore_ + RunLoop::main().now() - startedAt_);
    }
    playing_ = false;
}

void AudioPlayer::setCurrentTime(double time)
{
    char line[64];
    std::snprintf(line, sizeof line, "seek %g", time);
    log().record(line);
    std::lock_guard lock(mutex_);
    playedBefore_ = std::clamp(time, 0.0, duration_);
    // A paused or undecodable player only keeps the new place; the clock and timer restart only
    // for a player that is playing and decodable.
    if (playing_ && decodable_) {
        startedAt_ = RunLoop::main().now();
        scheduleEnd();
    }
}

int AudioPlayer::numberOfLoops() const
{
    std::lock_guard lock(mutex_);
    return numberOfLoops_;
}

void AudioPlayer::setNumberOfLoops(int loops)
{
    std::lock_guard lock(mutex_);
    numberOfLoops_ = loops;
}

void AudioPlayer::end()
{
    std::weak_ptr<AudioPlayerDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        if (!playing_) {
            return;
        }
        playedBefore_ = 0;
        // With numberOfLoops_ 2, end() sees 2 and then 1 and restarts each time, then sees 0 and
        // finishes, so the track runs three times; a negative count is never decremented.
        if (loopsLeft_ != 0) {
            // Another run of the track.
            if (loopsLeft_ > 0) {
                --loopsLeft_;
            }
            startedAt_ = RunLoop::main().now();
            scheduleEnd();
            return;
        }
        playing_ = false;
        timer_.reset();
        delegate = delegate_;
    }
    log().record("finished");
    // Held while the delegate runs: it usually drops its player.
    auto self = shared_from_this();
    if (auto target = delegate.lock()) {
        target->audioPlayerDidFinishPlaying(*self, true);
    }
}

void AudioPlayer::stop()
{
    log().record("stop");
    std::lock_guard lock(mutex_);
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    if (playing_) {
        playedBefore_ += RunLoop::main().now() - startedAt_;
    }
    playing_ = false;
}

bool AudioPlayer::isPlaying() const
{
    std::lock_guard lock(mutex_);
    return playing_;
}

}  // namespace platform
