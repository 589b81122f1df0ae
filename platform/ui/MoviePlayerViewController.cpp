#include "platform/ui/MoviePlayerViewController.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/graphics/Font.h"

namespace ui {

namespace {

std::mutex& logMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& logLines()
{
    static std::vector<std::string>* lines = new std::vector<std::string>();
    return *lines;
}

const char* sourceTypeName(MovieSourceType type)
{
    switch (type) {
    case MovieSourceType::File:
        return "file";
    case MovieSourceType::Streaming:
        return "streaming";
    default:
        return "unknown";
    }
}

}  // namespace

void MoviePlayerController::setMovieSourceType(MovieSourceType type)
{
    sourceType_ = type;
    MoviePlayerViewController::record(std::string("movieSourceType ") + sourceTypeName(type));
}

void MoviePlayerController::prepareToPlay()
{
    prepared_ = true;
    MoviePlayerViewController::record("prepareToPlay");
}

void MoviePlayerController::play()
{
    if (!prepared_) {
        prepareToPlay();
    }
    playing_ = true;
    MoviePlayerViewController::record("play");
}

void MoviePlayerController::stop()
{
    if (playing_) {
        playing_ = false;
        MoviePlayerViewController::record("stop");
    }
}

MoviePlayerViewController::MoviePlayerViewController(const std::string& contentURL)
    : player_(std::make_shared<MoviePlayerController>(contentURL))
{
    record("init " + contentURL);
}

std::string MoviePlayerViewController::fileURLWithPath(const std::string& path)
{
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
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
    return std::filesystem::path(path.empty() ? contentURL : path).filename().string();
}

std::string MoviePlayerViewController::displayLength(const std::string& contentURL)
{
    const std::string path = pathOfFileURL(contentURL);
    std::error_code ec;
    const auto bytes = path.empty() ? 0 : std::filesystem::file_size(path, ec);
    if (path.empty() || ec) {
        return "—";
    }
    char text[32];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
    } else if (bytes < 1024 * 1024) {
        std::snprintf(text, sizeof text, "%.1f KB", bytes / 1024.0);
    } else {
        std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024.0 * 1024.0));
    }
    return text;
}

const std::vector<std::string>& MoviePlayerViewController::log()
{
    return logLines();
}

void MoviePlayerViewController::record(const std::string& line)
{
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
    const Rect bounds = view()->bounds();
    view()->setBackgroundColor(Color::black());

    // A play sign in the middle, the file's name and length under it.
    auto sign = std::make_shared<Label>(Rect(0, bounds.height() / 2 - 60, bounds.width(), 60));
    sign->setText("▶");
    sign->setTextAlignment(platform::TextAlignment::Center);
    sign->setTextColor(Color::rgbf(1, 1, 1, 0.8));
    sign->setFont(platform::Font::systemFont(44));
    sign->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin | FlexibleBottomMargin);
    view()->addSubview(sign);

    nameLabel = std::make_shared<Label>(Rect(16, bounds.height() / 2 + 10, bounds.width() - 32, 22));
    nameLabel->setText(displayName(player_->contentURL()));
    nameLabel->setTextAlignment(platform::TextAlignment::Center);
    nameLabel->setTextColor(Color::white());
    nameLabel->setFont(platform::Font::systemFont(16));
    nameLabel->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin | FlexibleBottomMargin);
    view()->addSubview(nameLabel);

    lengthLabel = std::make_shared<Label>(Rect(16, bounds.height() / 2 + 36, bounds.width() - 32, 20));
    lengthLabel->setText(displayLength(player_->contentURL()));
    lengthLabel->setTextAlignment(platform::TextAlignment::Center);
    lengthLabel->setTextColor(Color::lightGray());
    lengthLabel->setFont(platform::Font::systemFont(13));
    lengthLabel->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin | FlexibleBottomMargin);
    view()->addSubview(lengthLabel);

    doneButton = Button::create(ButtonType::Custom, Rect(8, 24, 60, 32));
    doneButton->setTitle("完成");
    doneButton->setTitleColor(Color::white());
    doneButton->setTitleColor(Color::lightGray(), ControlStateHighlighted);
    std::weak_ptr<ViewController> weak = sharedController();
    doneButton->addAction(ControlEventTouchUpInside, [weak](Control&) {
        if (auto self = weak.lock()) {
            record("done");
            self->dismissViewController(true);
        }
    });
    view()->addSubview(doneButton);
}

void MoviePlayerViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    if (!player_->isPlaying()) {
        player_->play();
    }
}

void MoviePlayerViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    player_->stop();
}

}  // namespace ui
