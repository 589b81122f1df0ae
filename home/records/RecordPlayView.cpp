/*
 * Builds the player view in code. initWithFrame lays it out, places it, then runs setUpView for
 * the bars, the state of the replay button and the dark layer. Button and slider actions update
 * the look and then forward to the weak delegate. The controller drives the look through
 * starPlayAudio, stopPlayAudio, setCurrentTime and playToComplete. A second path with its own
 * player, timer and route observer starts at setMp3filePath.
 */
#include "home/records/RecordPlayView.h"

#include <cmath>
#include <cstdio>

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/text/TvUtilities.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/media/AudioSession.h"

namespace {

platform::ImagePtr picture(const std::string& name)
{
    return UIImageHelpers::imageOriginallyWithName(name);
}

// Minutes and seconds of a time in whole seconds, each with at least two digits.
std::string minutesAndSeconds(double seconds)
{
    // Truncates; minutes are not capped: 125.9 gives "02:05" and 3725 gives "62:05".
    const long whole = static_cast<long>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

int64_t routeChangeReason(const platform::Notification& note)
{
    // -1 when there is no info object, no reason key, or a non-integer value, so no comparison
    // with a real reason matches.
    const platform::Json& info = note.info();
    if (!info.is_object()) {
        return -1;
    }
    auto it = info.find(platform::kAudioSessionRouteChangeReasonKey);
    return it != info.end() && it->is_number_integer() ? it->get<int64_t>() : -1;
}

std::shared_ptr<RecordPlayView> RecordPlayView::initWithFrame(ui::Rect frame)
{
    // Laid out at the origin so awakeFromNib measures only the size; the real position is set
    // afterwards.
    auto view = std::make_shared<RecordPlayView>(ui::Rect(0, 0, frame.width(), frame.height()));
    // Must run before setUpView, which uses the subviews made here.
    view->awakeFromNib();
    view->setFrame(frame);
    view->setUpView();
    return view;
}

RecordPlayView::RecordPlayView(ui::Rect frame) : ui::View(frame) {}

// The layout the view is loaded with: the picture over the whole view, the
// bars in the middle, the start button over them and a bottom row with the
// play/pause button, the elapsed time, the slider, the total time and the
// cancel button.
void RecordPlayView::awakeFromNib()
{
    // Every position derives from the bounds at this moment; later size changes move nothing.
    const double W = bounds().width();
    const double H = bounds().height();
    setBackgroundColor(platform::Color::black());
    setClipsToBounds(true);

    backImageView = std::make_shared<ui::ImageView>(ui::Rect(0, 0, W, H));
    backImageView->setContentMode(platform::ContentMode::AspectFill);
    backImageView->setClipsToBounds(true);
    addSubview(backImageView);

    waveImageView = std::make_shared<ui::ImageView>(ui::Rect(W / 2 - 50, 78, 100, 40));
    waveImageView->setContentMode(platform::ContentMode::AspectFit);
    addSubview(waveImageView);

    // Bottom row: 32-high controls with 20 below. For H = 230 the row starts at 178.
    const double row = H - 52;
    playOrPauseBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(12, row, 32, 32));
    addSubview(playOrPauseBtn);

    leftProgressLabel = std::make_shared<ui::Label>(ui::Rect(48, row + 6, 44, 20));
    rightProgressLabel = std::make_shared<ui::Label>(ui::Rect(W - 92, row + 6, 44, 20));
    for (const auto& label : {leftProgressLabel, rightProgressLabel}) {
        label->setFont(platform::Font::systemFont(12));
        label->setTextColor(platform::Color::white());
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setText("00:00");
        addSubview(label);
    }

    // The slider spans from 96 to W - 96, between the two labels; for W = 375 it is 183 wide.
    slider = std::make_shared<QSSlider>(ui::Rect(96, row, W - 96 - 96, 32));
    addSubview(slider);

    btnCancel = ui::Button::create(ui::ButtonType::Custom, ui::Rect(W - 44, row, 32, 32));
    addSubview(btnCancel);

    // The replay button (48 at y 74) and the start button (72 at y 62) are both centred at y 98,
    // the bars' centre (78 + 20).
    replayBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(W / 2 - 24, 74, 48, 48));
    replayBtn->setTitle("重播");
    replayBtn->titleLabel()->setFont(platform::Font::systemFont(13));
    replayBtn->setTitleColor(platform::Color::white());
    addSubview(replayBtn);

    btnStartPlay = ui::Button::create(ui::ButtonType::Custom, ui::Rect(W / 2 - 36, 62, 72, 72));
    btnStartPlay->setCornerRadius(36);
    btnStartPlay->setClipsToBounds(true);
    btnStartPlay->setImage(picture("播放"));
    addSubview(btnStartPlay);

    // What the view sets when it loads.
    btnStartPlay->setBackgroundColor(platform::Color::black().withAlpha(0.4));
    btnCancel->setImage(picture("home_audio_cancel"), ui::ControlStateNormal);
    btnCancel->setImage(picture("home_audio_cancel_pressed"), ui::ControlStateHighlighted);
    // The closures capture a weak pointer, so the view's own controls never keep it alive.
    std::weak_ptr<RecordPlayView> weak = std::static_pointer_cast<RecordPlayView>(sharedView());
    // Touch down pauses and touch up inside plays; value changes in between seek through
    // dragSlider.
    slider->addAction(ui::ControlEventTouchDown, [weak](ui::Control&) {
        if (auto self = weak.lock()) {
            self->sliderTouchDown();
        }
    });
    slider->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) {
            self->sliderTouchUpIn();
        }
    });

    // The actions the layout wires.
    playOrPauseBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& control) {
        if (auto self = weak.lock()) {
            self->playOrPausebtnClicked(static_cast<ui::Button&>(control));
        }
    });
    btnStartPlay->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& control) {
        if (auto self = weak.lock()) {
            self->btnStartPlayPressed(static_cast<ui::Button&>(control));
        }
    });
    btnCancel->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& control) {
        if (auto self = weak.lock()) {
            self->btnCancelPressed(static_cast<ui::Button&>(control));
        }
    });
    replayBtn->addAction(ui::ControlEventTouchUpInside, [weak](ui::Control& control) {
        if (auto self = weak.lock()) {
            self->replyBtnClick(static_cast<ui::Button&>(control));
        }
    });
}

void RecordPlayView::setUpView()
{
    // A radius of half the 48 width makes the button round.
    replayBtn->setCornerRadius(24);
    replayBtn->setBorder(1, platform::Color::white());
    playOrPauseBtn->setImage(picture("播放"));
    std::weak_ptr<RecordPlayView> weak = std::static_pointer_cast<RecordPlayView>(sharedView());
    slider->addAction(ui::ControlEventValueChanged, [weak](ui::Control& control) {
        if (auto self = weak.lock()) {
            self->dragSlider(static_cast<ui::Slider&>(control));
        }
    });
    std::vector<platform::ImagePtr> bars;
    // Missing pictures are skipped. With none found, no first frame is set and the animation has
    // no frames.
    for (const char* name : {"动条1", "动条2", "动条3", "动条4", "动条5", "动条6"}) {
        if (auto image = picture(name)) {
            bars.push_back(image);
        }
    }
    waveImageView->setAnimationImages(bars);
    waveImageView->setAnimationDuration(1.0);
    // A repeat count of 0 animates without end.
    waveImageView->setAnimationRepeatCount(0);
    if (!bars.empty()) {
        waveImageView->setImage(bars.front());
    }
    startBars();
    replayBtn->setHidden(true);
    addMaskLayer();
}

void RecordPlayView::startBars()
{
    waveImageView->startAnimating();
}

void RecordPlayView::stopBars()
{
    waveImageView->stopAnimating();
}

void RecordPlayView::starPlayAudio()
{
    // Unselected is this view's playing state; playOrPausebtnClicked reads it the same way.
    playOrPauseBtn->setSelected(false);
    playOrPauseBtn->setImage(picture("播放"));
    startBars();
    btnStartPlay->setHidden(true);
}

void RecordPlayView::stopPlayAudio()
{
    playOrPauseBtn->setSelected(true);
    playOrPauseBtn->setImage(picture("暂停"));
    stopBars();
    // The start button returns only while the replay button is hidden, so the two centred buttons
    // never show together.
    btnStartPlay->setHidden(!replayBtn->isHidden());
}

std::string RecordPlayView::formatSeconds(int64_t seconds)
{
    char text[48];
    std::snprintf(text, sizeof text, "%02ld:%02ld", static_cast<long>(seconds / 60), static_cast<long>(seconds % 60));
    return text;
}

void RecordPlayView::setCurrentTime(double currentTime, double duration)
{
    // Rounds up: 12.2 s shows "00:13". A zero duration gives fraction 0 rather than a division by
    // zero.
    const float current = static_cast<float>(currentTime);
    const float total = static_cast<float>(duration);
    leftProgressLabel->setText(formatSeconds(static_cast<int64_t>(std::ceil(current))));
    rightProgressLabel->setText(formatSeconds(static_cast<int64_t>(std::ceil(total))));
    const float fraction = total > 0 ? current / total : 0.0f;
    slider->setValue(fraction, true);
    // Each tick restarts the bars; the controller's timer is parked while paused, so the bars stay
    // still then.
    startBars();
    // Whole seconds, kept for dragSlider's label.
    audioTotalTime = std::ceil(duration);
}

void RecordPlayView::setBackImageViewWithImageNamed(const std::string& url)
{
    // An empty URL keeps the current picture.
    if (url.empty()) {
        return;
    }
    image_view_remote::TvSetImageWithUrl(backImageView, url, picture("home_audio_placeholder"));
}

void RecordPlayView::play()
{
    // Keeps the view alive during the delegate call, which may drop the owner's reference.
    auto keep = sharedView();
    btnStartPlay->setHidden(true);
    playOrPauseBtn->setImage(picture("播放"));
    startBars();
    if (auto target = delegateNow()) {
        target->playAudio();
    }
}

void RecordPlayView::pause()
{
    auto keep = sharedView();
    playOrPauseBtn->setImage(picture("暂停"));
    stopBars();
    if (auto target = delegateNow()) {
        target->pauseAudio();
    }
}

void RecordPlayView::playToComplete()
{
    auto keep = sharedView();
    playOrPauseBtn->setImage(picture("暂停"));
    stopBars();
    if (auto target = delegateNow()) {
        target->cancelAudioPlay();
    }
    // Only detached: the controller still holds the view, so it can be shown again.
    removeFromSuperview();
}

void RecordPlayView::indicateOrHideReplyBtnWithIsIndicate(bool isIndicate)
{
    if (isIndicate) {
        replayBtn->setHidden(false);
        btnStartPlay->setHidden(true);
        waveImageView->setHidden(true);
        stopBars();
        playOrPauseBtn->setHidden(true);
        slider->setHidden(true);
        leftProgressLabel->setHidden(true);
        rightProgressLabel->setHidden(true);
        // Replay mode hides every control but the replay button and swaps the mask for the
        // gradient.
        addGradientLayer();
    } else {
        waveImageView->setHidden(false);
        startBars();
        replayBtn->setHidden(true);
        playOrPauseBtn->setHidden(false);
        slider->setHidden(false);
        leftProgressLabel->setHidden(false);
        rightProgressLabel->setHidden(false);
        addMaskLayer();
    }
}

// The dark layers lie on the picture, so that they darken it and not the controls.
void RecordPlayView::removeDarkLayers()
{
    // Removes whichever layers exist, so adding one dark layer never stacks it on another.
    if (overageLayer) {
        ui::removeSublayer(*backImageView, overageLayer);
    }
    if (gradientLayer) {
        ui::removeSublayer(*backImageView, gradientLayer);
    }
}

void RecordPlayView::addMaskLayer()
{
    removeDarkLayers();
    overageLayer = std::make_shared<ui::PlainLayer>();
    overageLayer->frame = bounds();
    overageLayer->backgroundColor = platform::Color::black().withAlpha(0.4);
    ui::insertSublayer(*backImageView, overageLayer, 1);
}

void RecordPlayView::addGradientLayer()
{
    removeDarkLayers();
    gradientLayer = std::make_shared<ui::GradientLayer>();
    gradientLayer->frame = backImageView->bounds();
    for (double alpha : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        gradientLayer->colors.push_back(platform::Color::black().withAlpha(alpha));
    }
    // Five colours at five stops, alpha rising from 0.1 to 0.9 across 0..1.
    gradientLayer->locations = {0, 0.2, 0.5, 0.7, 1.0};
    ui::insertSublayer(*backImageView, gradientLayer, 1);
}

void RecordPlayView::playOrPausebtnClicked(ui::Button& sender)
{
    // Toggled first. The new state decides: unselected plays; selected pauses and brings the start
    // button back.
    sender.setSelected(!sender.isSelected());
    if (!sender.isSelected()) {
        play();
    } else {
        btnStartPlay->setHidden(false);
        pause();
    }
}

void RecordPlayView::btnStartPlayPressed(ui::Button&)
{
    btnStartPlay->setHidden(true);
    playOrPauseBtn->setSelected(false);
    play();
}

void RecordPlayView::btnCancelPressed(ui::Button&)
{
    auto keep = sharedView();
    playOrPauseBtn->setImage(picture("暂停"));
    stopBars();
    if (auto target = delegateNow()) {
        // The same path as playToComplete: stopped look, then the delegate is notified, then the
        // view is detached.
        target->cancelAudioPlay();
    }
    removeFromSuperview();
}

void RecordPlayView::replyBtnClick(ui::Button&)
{
    // Leaves replay mode, restoring the controls and the mask, then asks the delegate to play
    // without touching the start button.
    indicateOrHideReplyBtnWithIsIndicate(false);
    playOrPauseBtn->setImage(picture("播放"));
    if (auto target = delegateNow()) {
        target->playAudio();
    }
}

void RecordPlayView::sliderTouchDown()
{
    pause();
}

void RecordPlayView::sliderTouchUpIn()
{
    // Cleared so the button shows the playing state again after the drag.
    playOrPauseBtn->setSelected(false);
    play();
}

void RecordPlayView::dragSlider(ui::Slider& sender)
{
    const double value = sender.value();
    // The label comes from audioTotalTime × value, since the player has not seeked yet: 240 × 0.25
    // gives "01:00".
    leftProgressLabel->setText(formatSeconds(static_cast<int64_t>(audioTotalTime * value)));
    if (auto target = delegateNow()) {
        target->dragSliderValue(value);
    }
}

// ---- The view's own playback path ----

void RecordPlayView::setMp3filePath(const std::string& path)
{
    if (path == mp3filePath_) {
        return;
    }
    mp3filePath_ = path;
    fileURl = path;
    // This is the view's play, which updates the look and notifies the delegate; it does not start
    // audioPlayer_.
    play();
    waveImageView->setHidden(false);
    startBars();
}

std::shared_ptr<platform::AudioPlayer> RecordPlayView::audioPlayer()
{
    if (audioPlayer_ || fileURl.empty()) {
        return audioPlayer_;
    }
    std::weak_ptr<RecordPlayView> weak = std::static_pointer_cast<RecordPlayView>(sharedView());
    // Each newly made player replaces the token, so one route observation stays active per view.
    routeObserver_ = platform::NotificationCenter::defaultCenter().observe(
        this, platform::kAudioSessionRouteChangeNotification, [weak](const platform::Notification& note) {
            auto self = weak.lock();
            if (!self || routeChangeReason(note) != platform::AudioSessionRouteChangeReasonOldDeviceUnavailable) {
                return;
            }
            platform::debugLog("耳机拔出，停止播放");
            self->playOrPauseBtn->setImage(picture("暂停"));
            self->stopBars();
            self->pause();
        });
    platform::AudioSession::shared().setCategory(platform::kAudioSessionCategoryPlayback);
    platform::AudioSession::shared().setActive(true, 0);
    platform::AudioSessionError error;
    audioPlayer_ = platform::AudioPlayer::create(fileURl, &error);
    if (!audioPlayer_) {
        platform::debugLog("初始化播放器过程发生错误，错误信息:%s", error.description.c_str());
        return nullptr;
    }
    audioPlayer_->setNumberOfLoops(0);
    // The view is the player's delegate; its finish handler only logs.
    audioPlayer_->setDelegate(std::static_pointer_cast<RecordPlayView>(sharedView()));
    // The total is truncated here, while setCurrentTime rounds it up.
    rightProgressLabel->setText(minutesAndSeconds(audioPlayer_->duration()));
    audioPlayer_->prepareToPlay();
    return audioPlayer_;
}

platform::TimerPtr RecordPlayView::timer()
{
    if (auto existing = timer_.lock()) {
        return existing;
    }
    std::weak_ptr<RecordPlayView> weak = std::static_pointer_cast<RecordPlayView>(sharedView());
    // Unlike the controller's timer, this one holds the view weakly and invalidates itself once
    // the view is gone.
    auto made = platform::Timer::scheduled(1.0, true, [weak](platform::Timer& timer) {
        if (auto self = weak.lock()) {
            self->updateProgress();
        } else {
            timer.invalidate();
        }
    });
    timer_ = made;
    return made;
}

void RecordPlayView::updateProgress()
{
    auto player = audioPlayer();
    if (!player) {
        return;
    }
    leftProgressLabel->setText(minutesAndSeconds(player->currentTime()));
    // A zero duration gives 0 rather than a division by zero.
    slider->setValue(player->duration() > 0 ? player->currentTime() / player->duration() : 0, true);
}

void RecordPlayView::audioPlayerDidFinishPlaying(platform::AudioPlayer&, bool)
{
    platform::debugLog("音乐播放完成");
}
