#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace ui {

enum class MovieSourceType { Unknown, File, Streaming };

// The player inside a movie player screen: what it was given to play and
// whether it was prepared. Nothing is decoded or shown moving.
class MoviePlayerController {
public:
    explicit MoviePlayerController(std::string contentURL) : contentURL_(std::move(contentURL)) {}

    const std::string& contentURL() const { return contentURL_; }
    MovieSourceType movieSourceType() const { return sourceType_; }
    void setMovieSourceType(MovieSourceType type);
    void prepareToPlay();
    bool isPreparedToPlay() const { return prepared_; }
    void play();
    void stop();
    bool isPlaying() const { return playing_; }

private:
    std::string contentURL_;
    MovieSourceType sourceType_ = MovieSourceType::Unknown;
    bool prepared_ = false;
    bool playing_ = false;
};

// The platform's full-screen movie player screen for a URL. Presented, it
// shows the movie file's name and length on black with a "完成" button that
// dismisses it, and starts its player. Every player screen's steps are kept
// in a process-wide log ("init file:///…/video.mp4", "prepareToPlay",
// "movieSourceType file", "play", "done") that tests read.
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
    // The file's name and its length in bytes, as the screen shows them
    // ("video.mp4", "1.2 MB"); the length reads "—" for a missing file.
    static std::string displayName(const std::string& contentURL);
    static std::string displayLength(const std::string& contentURL);

    static const std::vector<std::string>& log();
    static void record(const std::string& line);
    static void resetLog();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::shared_ptr<Label> nameLabel;
    std::shared_ptr<Label> lengthLabel;
    std::shared_ptr<Button> doneButton;

private:
    std::shared_ptr<MoviePlayerController> player_;
};

}  // namespace ui
