#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/video/MovieReader.h"

namespace ui {

enum class MovieSourceType { Unknown, File, Streaming };
enum class MoviePlaybackState { Stopped, Playing, Paused };
// Why playing ended.
enum class MovieFinishReason { PlaybackEnded, PlaybackError, UserExited };

// The player inside a movie player screen. Prepared, it opens its file
// through the video library (its length known, its first picture decoded);
// playing, it decodes the pictures as the run loop's clock reaches their
// times and hands each to `onPicture`; the sound is decoded and dropped.
// Held by a shared pointer (its timer holds it weakly).
class MoviePlayerController : public std::enable_shared_from_this<MoviePlayerController> {
public:
    explicit MoviePlayerController(std::string contentURL) : contentURL_(std::move(contentURL)) {}
    ~MoviePlayerController();

    const std::string& contentURL() const { return contentURL_; }
    MovieSourceType movieSourceType() const { return sourceType_; }
    void setMovieSourceType(MovieSourceType type);
    void prepareToPlay();
    bool isPreparedToPlay() const { return prepared_; }
    // Plays from where it stands (from the start after it ended); a movie that
    // cannot be read ends at once with PlaybackError.
    void play();
    void pause();
    // Back to the start, not playing.
    void stop();
    bool isPlaying() const { return state_ == MoviePlaybackState::Playing; }
    MoviePlaybackState playbackState() const { return state_; }

    // The movie's length in seconds (0 until prepared, or for a movie that cannot be read).
    double duration() const;
    double currentPlaybackTime() const;
    // The picture on show (null before the first one).
    const platform::ImagePtr& currentPicture() const { return picture_; }
    // Why the file cannot be played (empty when it can).
    const std::string& playbackError() const { return error_; }

    // What the screen is told: a new picture, the state changed, playing ended.
    std::function<void()> onPicture;
    std::function<void()> onStateChange;
    std::function<void(MovieFinishReason)> onFinish;

private:
    void setState(MoviePlaybackState state);
    // Shows the pictures due by now and waits for the next one (or the end).
    void tick();
    void schedule(double delay);
    void finish(MovieFinishReason reason);
    void show(platform::MovieFrame frame);

    std::string contentURL_;
    MovieSourceType sourceType_ = MovieSourceType::Unknown;
    bool prepared_ = false;
    MoviePlaybackState state_ = MoviePlaybackState::Stopped;
    std::unique_ptr<platform::MovieReader> reader_;
    std::optional<platform::MovieFrame> next_;
    platform::ImagePtr picture_;
    std::string error_;
    bool ended_ = false;
    double position_ = 0;  // while not playing
    double startedAt_ = 0;  // the clock's time of position 0 while playing
    double shownTime_ = 0;  // the time of the picture on show
    platform::TimerPtr timer_;
};

// The platform's full-screen movie player screen for a URL. Presented, it
// starts its player and shows the movie's pictures on black, with "完成"
// (dismisses it) at the top and, under the pictures, a button that pauses
// ("暂停") and plays again ("播放") and the time played of the movie's length
// ("0:01 / 0:04"). At the end of the movie the screen
// dismisses itself, as the system's player does. A file that cannot be played
// shows "无法播放此视频" with its name and length. Every player screen's steps
// are kept in a process-wide log ("init file:///…/video.mp4",
// "prepareToPlay", "movieSourceType file", "play", "pause", "ended", "stop",
// "done") that tests read.
class MoviePlayerViewController : public ViewController {
public:
    explicit MoviePlayerViewController(const std::string& contentURL);
    std::string className() const override { return "MoviePlayerViewController"; }

    MoviePlayerController& moviePlayer() { return *player_; }
    const std::shared_ptr<MoviePlayerController>& moviePlayerPtr() const { return player_; }

    // "file://" and the absolute path.
    static std::string fileURLWithPath(const std::string& path);
    // The local path of a "file://" URL; empty for other URLs.
    static std::string pathOfFileURL(const std::string& url);
    // The file's name and its length in bytes ("video.mp4", "1.2 MB"); the
    // length reads "—" for a missing file.
    static std::string displayName(const std::string& contentURL);
    static std::string displayLength(const std::string& contentURL);
    // A time as the player shows it: minutes and seconds ("0:04", "12:30").
    static std::string displayTime(double seconds);

    static const std::vector<std::string>& log();
    static void record(const std::string& line);
    static void resetLog();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::shared_ptr<ImageView> pictureView;
    std::shared_ptr<Label> lengthLabel;
    std::shared_ptr<Label> problemLabel;
    std::shared_ptr<Label> timeLabel;
    std::shared_ptr<Button> playButton;
    std::shared_ptr<Button> doneButton;

private:
    void refresh();

    std::shared_ptr<MoviePlayerController> player_;
};

}  // namespace ui
