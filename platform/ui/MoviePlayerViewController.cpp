/*
 * Plays a movie file as a series of decoded pictures timed against the main run loop's clock, and
 * presents it on a screen with the picture, a done button, a play/pause button and a time readout.
 * The player creates its reader lazily and keeps one picture shown and the next one read ahead; a
 * tick scheduled for each next picture's time swaps them in. Reaching the end, or failing, goes
 * through finish, which stops playback and tells the screen. The screen wires the player's
 * callbacks to refresh and dismisses itself when playback ends. Player calls and screen events are
 * appended to a process-wide log that can be read and cleared.
 */
#include "platform/ui/MoviePlayerViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/graphics/Font.h"

namespace ui {

namespace {

// The pictures are decoded no larger than this (the screen at scale 2 and some).
constexpr int kLargestPictureSide = 1000;

std::mutex& logMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& logLines()
{
    // The vector is allocated once and never freed, so it is still there for records made during
    // exit.
    static std::vector<std::string>* lines = new std::vector<std::string>();
    return *lines;
}

const char* sourceTypeName(MovieSourceType type)
{
    // Any value other than the two named ones reads as unknown.
    switch (type) {
    case MovieSourceType::File:
        return "file";
    case MovieSourceType::Streaming:
        return "streaming";
    default:
        return "unknown";
    }
}

double clockNow()
{
    // All playback times use this clock: a paused position is stored, and a playing position is
    // derived from startedAt_.
    return platform::RunLoop::main().now();
}

}  // namespace

// ---- The player ----------------------------------------------------------------

MoviePlayerController::~MoviePlayerController()
{
    // Cancels the pending tick; its closure holds only a weak pointer, so it could not reach this
    // player afterwards anyway.
    if (timer_) {
        timer_->invalidate();
    }
}

void MoviePlayerController::setMovieSourceType(MovieSourceType type)
{
    sourceType_ = type;
    MoviePlayerViewController::record(std::string("movieSourceType ") + sourceTypeName(type));
}

void MoviePlayerController::prepareToPlay()
{
    // Logged on every call, but only the first call does any work, and a failed preparation is
    // never retried.
    MoviePlayerViewController::record("prepareToPlay");
    if (prepared_) {
        return;
    }
    prepared_ = true;
    const std::string path = MoviePlayerViewController::pathOfFileURL(contentURL_);
    if (path.empty()) {
        error_ = "not a file: " + contentURL_;
        return;
    }
    reader_ = platform::MovieReader::open(path, kLargestPictureSide, &error_);
    // A reader that opens but yields no first frame counts as a failure and is dropped; the
    // generic message is used only when open left error_ empty.
    auto first = reader_ ? reader_->nextFrame() : std::nullopt;
    if (!first) {
        reader_.reset();
        if (error_.empty()) {
            error_ = "no picture decodes";
        }
        return;
    }
    // The first picture shows at once, even before play, and the frame after it is read ahead into
    // next_ for tick to test against the clock.
    show(std::move(*first));
    next_ = reader_->nextFrame();
}

double MoviePlayerController::duration() const
{
    return reader_ ? reader_->info().duration : 0;
}

double MoviePlayerController::currentPlaybackTime() const
{
    if (state_ != MoviePlaybackState::Playing) {
        return position_;
    }
    // While playing, the time is the clock minus the start, clamped so it never passes the end.
    // Example: duration 10, startedAt_ 100 and clock 112 give clamp(12, 0, 10) = 10.
    return std::clamp(clockNow() - startedAt_, 0.0, std::max(duration(), position_));
}

void MoviePlayerController::play()
{
    if (!prepared_) {
        prepareToPlay();
    }
    MoviePlayerViewController::record("play");
    // Without a reader, play ends through finish with an error, which in turn calls onFinish.
    if (!reader_) {
        finish(MovieFinishReason::PlaybackError);
        return;
    }
    if (state_ == MoviePlaybackState::Playing) {
        return;
    }
    // After an end or a stop, playback rewinds and re-reads the first two frames; if the rewind
    // fails, next_ stays empty and the last picture stays shown until tick reaches the end again.
    if (ended_) {
        // From the start again.
        ended_ = false;
        position_ = 0;
        next_.reset();
        if (reader_->rewind()) {
            if (auto first = reader_->nextFrame()) {
                show(std::move(*first));
                next_ = reader_->nextFrame();
            }
        }
        // Called even when the rewind failed, so the screen redraws with the reset time.
        if (onPicture) {
            onPicture();
        }
    }
    // startedAt_ is backdated by the stored position so that playing resumes where it stopped: a
    // pause at 3.5 resumed at clock 20 gives a startedAt_ of 16.5.
    startedAt_ = clockNow() - position_;
    setState(MoviePlaybackState::Playing);
    // Ticking at once shows any frame already due and schedules the next wake-up.
    tick();
}

void MoviePlayerController::pause()
{
    if (state_ != MoviePlaybackState::Playing) {
        return;
    }
    // The position must be read before the state leaves Playing, because currentPlaybackTime only
    // reads the clock while playing.
    position_ = currentPlaybackTime();
    if (timer_) {
        timer_->invalidate();
        timer_ = nullptr;
    }
    MoviePlayerViewController::record("pause");
    setState(MoviePlaybackState::Paused);
}

void MoviePlayerController::stop()
{
    if (state_ == MoviePlaybackState::Stopped) {
        return;
    }
    if (timer_) {
        timer_->invalidate();
        timer_ = nullptr;
    }
    ended_ = true;  // the next play starts from the beginning
    position_ = 0;
    MoviePlayerViewController::record("stop");
    setState(MoviePlaybackState::Stopped);
}

void MoviePlayerController::setState(MoviePlaybackState state)
{
    // Repeated states are not reported, so onStateChange fires only on a real change.
    if (state_ == state) {
        return;
    }
    state_ = state;
    if (onStateChange) {
        onStateChange();
    }
}

void MoviePlayerController::show(platform::MovieFrame frame)
{
    // shownTime_ keeps the shown picture's timestamp, which tick uses as the end when it lies past
    // the duration.
    shownTime_ = frame.time;
    picture_ = platform::Image::fromPixels(frame.width, frame.height, std::move(frame.pixels), 1);
}

void MoviePlayerController::tick()
{
    // The timer now running is dropped first; each return leaves timer_ null unless schedule posts
    // a new one.
    timer_ = nullptr;
    if (state_ != MoviePlaybackState::Playing || !reader_) {
        return;
    }
    auto keep = weak_from_this().lock();  // a callback may let the screen go
    const double position = clockNow() - startedAt_;
    bool changed = false;
    // The latest picture due; the ones before it, when late, are passed over.
    while (next_ && next_->time <= position + 1e-6) {
        show(std::move(*next_));
        next_ = reader_->nextFrame();
        changed = true;
    }
    if (changed && onPicture) {
        onPicture();
    }
    // With a frame read ahead, wake when it is due: at position 2.0 with the next frame at 2.04,
    // the delay is 0.04.
    if (next_) {
        schedule(next_->time - position);
        return;
    }
    // With no frames left, the end is the later of the duration and the last picture's time; the
    // 1e-6 slack lets a tick that lands a hair early finish instead of scheduling again.
    const double end = std::max(duration(), shownTime_);
    if (position + 1e-6 >= end) {
        finish(MovieFinishReason::PlaybackEnded);
    } else {
        schedule(end - position);
    }
}

void MoviePlayerController::schedule(double delay)
{
    // The closure holds only a weak pointer, so a pending tick neither keeps the player alive nor
    // runs once it is gone; a negative delay becomes 0.
    std::weak_ptr<MoviePlayerController> weak = weak_from_this();
    timer_ = platform::RunLoop::main().postDelayed(std::max(0.0, delay), [weak] {
        if (auto self = weak.lock()) {
            self->tick();
        }
    });
}

void MoviePlayerController::finish(MovieFinishReason reason)
{
    if (timer_) {
        timer_->invalidate();
        timer_ = nullptr;
    }
    ended_ = true;
    // An ended movie rests at its duration and an error at 0; either way ended_ makes the next
    // play start over.
    position_ = reason == MovieFinishReason::PlaybackEnded ? duration() : 0;
    MoviePlayerViewController::record(reason == MovieFinishReason::PlaybackEnded ? "ended" : "error: " + error_);
    // The state changes before onFinish runs, so the screen's refresh inside onFinish already sees
    // Stopped.
    setState(MoviePlaybackState::Stopped);
    if (onFinish) {
        onFinish(reason);
    }
}

// ---- The screen ------------------------------------------------------------------

MoviePlayerViewController::MoviePlayerViewController(const std::string& contentURL)
    : player_(std::make_shared<MoviePlayerController>(contentURL))
{
    record("init " + contentURL);
}

std::string MoviePlayerViewController::fileURLWithPath(const std::string& path)
{
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    // If the absolute path cannot be formed, the path is used as given.
    return "file://" + (ec ? path : absolute.lexically_normal().string());
}

std::string MoviePlayerViewController::pathOfFileURL(const std::string& url)
{
    const std::string scheme = "file://";
    return url.rfind(scheme, 0) == 0 ? url.substr(scheme.size()) : std::string();
}

std::string MoviePlayerViewController::displayName(const std::string& contentURL)
{
    const std::string path = pathOfFileURL(contentURL);
    // A URL that is not a file URL falls back to the last component of the whole URL.
    return std::filesystem::path(path.empty() ? contentURL : path).filename().string();
}

std::string MoviePlayerViewController::displayLength(const std::string& contentURL)
{
    const std::string path = pathOfFileURL(contentURL);
    std::error_code ec;
    // file_size reports its errors through ec; a non-file URL or an unreadable size shows a dash.
    const auto bytes = path.empty() ? 0 : std::filesystem::file_size(path, ec);
    if (path.empty() || ec) {
        return "—";
    }
    char text[32];
    // Units step at 1024: 500 bytes gives "500 B", 2048 gives "2.0 KB", and 3×1024×1024 gives "3.0
    // MB".
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
    } else if (bytes < 1024 * 1024) {
        std::snprintf(text, sizeof text, "%.1f KB", bytes / 1024.0);
    } else {
        std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024.0 * 1024.0));
    }
    return text;
}

std::string MoviePlayerViewController::displayTime(double seconds)
{
    // Non-finite, zero or negative times show 0:00, and the 1e-6 nudge keeps 59.9999999 from
    // flooring to 0:59. Example: 125.4 gives 2:05.
    const long whole = std::isfinite(seconds) && seconds > 0 ? std::lround(std::floor(seconds + 1e-6)) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

const std::vector<std::string>& MoviePlayerViewController::log()
{
    return logLines();
}

void MoviePlayerViewController::record(const std::string& line)
{
    // The lock keeps records from different threads from pushing into the vector at the same time.
    std::lock_guard lock(logMutex());
    logLines().push_back(line);
}

void MoviePlayerViewController::resetLog()
{
    std::lock_guard lock(logMutex());
    logLines().clear();
}

void MoviePlayerViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Frames are placed against the bounds at load time, and the autoresizing masks keep them in
    // place as the view resizes.
    const Rect bounds = view()->bounds();
    view()->setBackgroundColor(Color::black());
    // Handlers capture a weak pointer so that the buttons and the player's callbacks do not keep
    // the screen alive.
    std::weak_ptr<ViewController> weak = sharedController();

    // The pictures between the top and the bottom bar.
    pictureView = std::make_shared<ImageView>(Rect(0, 64, bounds.width(), bounds.height() - 64 - 56));
    pictureView->setContentMode(ContentMode::AspectFit);
    pictureView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    pictureView->setAccessibilityLabel("movie_picture");
    view()->addSubview(pictureView);

    doneButton = Button::create(ButtonType::Custom, Rect(8, 24, 60, 32));
    doneButton->setTitle("完成");
    doneButton->setTitleColor(Color::white());
    doneButton->setTitleColor(Color::lightGray(), ControlStateHighlighted);
    doneButton->addAction(ControlEventTouchUpInside, [weak](Control&) {
        if (auto self = weak.lock()) {
            record("done");
            self->dismissViewController(true);
        }
    });
    view()->addSubview(doneButton);

    // What a file that cannot be played shows instead.
    problemLabel = std::make_shared<Label>(Rect(16, bounds.height() / 2 - 40, bounds.width() - 32, 24));
    problemLabel->setText("无法播放此视频");
    problemLabel->setTextAlignment(platform::TextAlignment::Center);
    problemLabel->setTextColor(Color::white());
    problemLabel->setFont(platform::Font::systemFont(17));
    problemLabel->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin | FlexibleBottomMargin);
    view()->addSubview(problemLabel);
    lengthLabel = std::make_shared<Label>(Rect(16, bounds.height() / 2 - 10, bounds.width() - 32, 20));
    // The file's name and size, shown together with the problem label only when the movie cannot
    // be played.
    lengthLabel->setText(displayName(player_->contentURL()) + "  " + displayLength(player_->contentURL()));
    lengthLabel->setTextAlignment(platform::TextAlignment::Center);
    lengthLabel->setTextColor(Color::lightGray());
    lengthLabel->setFont(platform::Font::systemFont(13));
    lengthLabel->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin | FlexibleBottomMargin);
    view()->addSubview(lengthLabel);

    playButton = Button::create(ButtonType::Custom, Rect(12, bounds.height() - 48, 64, 40));
    playButton->setTitleColor(Color::white());
    playButton->setTitleColor(Color::lightGray(), ControlStateHighlighted);
    playButton->setAutoresizingMask(FlexibleTopMargin);
    playButton->addAction(ControlEventTouchUpInside, [weak](Control&) {
        // The one button toggles between pause and play depending on the player's state when it is
        // tapped.
        auto self = std::static_pointer_cast<MoviePlayerViewController>(weak.lock());
        if (!self) {
            return;
        }
        if (self->player_->isPlaying()) {
            self->player_->pause();
        } else {
            self->player_->play();
        }
    });
    view()->addSubview(playButton);

    timeLabel = std::make_shared<Label>(Rect(bounds.width() - 176, bounds.height() - 48, 160, 40));
    timeLabel->setTextAlignment(platform::TextAlignment::Right);
    timeLabel->setTextColor(Color::white());
    timeLabel->setFont(platform::Font::systemFont(14));
    timeLabel->setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin);
    view()->addSubview(timeLabel);

    // One closure serves both picture changes and state changes.
    auto refreshed = [weak] {
        if (auto self = std::static_pointer_cast<MoviePlayerViewController>(weak.lock())) {
            self->refresh();
        }
    };
    player_->onPicture = refreshed;
    player_->onStateChange = refreshed;
    // After a refresh, the screen dismisses itself only on a normal end and only when something
    // presented it.
    player_->onFinish = [weak](MovieFinishReason reason) {
        auto self = std::static_pointer_cast<MoviePlayerViewController>(weak.lock());
        if (!self) {
            return;
        }
        self->refresh();
        // At the end of the movie the screen goes, as the system's player's does.
        if (reason == MovieFinishReason::PlaybackEnded && self->presentingViewController()) {
            self->dismissViewController(true);
        }
    };
    refresh();
}

void MoviePlayerViewController::refresh()
{
    // Callbacks can arrive before the view loads; the subviews exist only after viewDidLoad, which
    // ends with its own refresh.
    if (!isViewLoaded()) {
        return;
    }
    // Any recorded error replaces the play button and the time readout with the problem and length
    // labels.
    const bool broken = !player_->playbackError().empty();
    pictureView->setImage(player_->currentPicture());
    problemLabel->setHidden(!broken);
    lengthLabel->setHidden(!broken);
    playButton->setHidden(broken);
    timeLabel->setHidden(broken);
    playButton->setTitle(player_->isPlaying() ? "暂停" : "播放");
    timeLabel->setText(displayTime(player_->currentPlaybackTime()) + " / " + displayTime(player_->duration()));
}

void MoviePlayerViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Playback starts on appearing unless the player is playing or paused, so returning to a
    // paused screen does not resume it; a stopped or ended player starts over.
    if (!player_->isPlaying() && player_->playbackState() != MoviePlaybackState::Paused) {
        player_->play();
    }
}

void MoviePlayerViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // Stopping sets ended_, so the next appearance plays from the beginning.
    player_->stop();
}

}  // namespace ui
