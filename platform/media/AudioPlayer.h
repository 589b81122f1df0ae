#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/core/Clock.h"
#include "platform/media/AudioSession.h"
#include "platform/services/CallLog.h"

namespace platform {

class Timer;
class AudioPlayer;

class AudioPlayerDelegate {
public:
    virtual ~AudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) {}
    virtual void audioPlayerDecodeErrorDidOccur(AudioPlayer& player, const AudioSessionError& error) {}
};

// The platform's audio player: opens a sound file with libsndfile, plays it
// for the file's duration on the main run loop's clock and reports the end to
// its delegate on the main run loop. Nothing is heard. Every call is written
// to log().
class AudioPlayer : public std::enable_shared_from_this<AudioPlayer> {
public:
    // What happens to a file the player cannot decode.
    enum class UndecodableFiles {
        FailCreation,       // create() answers nullptr and an error
        ReportDecodeError,  // create() succeeds; playing reports a decoding error
    };

    static std::shared_ptr<AudioPlayer> create(const std::string& path, AudioSessionError* error = nullptr);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate);
    const std::string& path() const { return path_; }
    double duration() const { return duration_; }
    double currentTime() const;

    bool prepareToPlay();
    bool play();
    // Keeps the place: the next play() goes on from there.
    void pause();
    // Stops without telling the delegate.
    void stop();
    bool isPlaying() const;
    // Moves the place (clamped to 0 .. duration); a playing player goes on from there.
    void setCurrentTime(double time);
    // How often the track repeats after its first run: 0 once, a negative number without end.
    int numberOfLoops() const;
    void setNumberOfLoops(int loops);

    // ---- Driving the stand-in
    static void setUndecodableFiles(UndecodableFiles mode);
    static CallLog& log();
    // Undecodable files fail creation again; the log is emptied.
    static void reset();

private:
    AudioPlayer(std::string path, double duration, bool decodable);
    void end();

    const std::string path_;
    const double duration_;
    const bool decodable_;
    mutable std::mutex mutex_;
    std::weak_ptr<AudioPlayerDelegate> delegate_;
    std::shared_ptr<Timer> timer_;
    bool playing_ = false;
    TimeInterval startedAt_ = 0;
    double playedBefore_ = 0;
    int numberOfLoops_ = 0;
    int loopsLeft_ = 0;
    // Schedules the end of the track from the current place (mutex_ held).
    void scheduleEnd();
};

}  // namespace platform
