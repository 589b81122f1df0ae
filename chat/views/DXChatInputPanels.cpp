/*
 * Builds the chat bar's more panel and the voice-recording overlay. The panel lays out four image
 * buttons with labels and forwards each tap to a weakly held delegate, so taps do nothing once
 * that delegate is gone. The toolbar drives the overlay through its recordButton methods. Touch
 * down starts a repeating 0.05 s timer that reads the recorder's meter and swaps the level
 * picture. Drag out and drag in switch the hint text and colour. Touch up inside or outside, or
 * destruction, stops the timer.
 */
#include "chat/views/DXChatInputPanels.h"

#include <cstdio>

#include "chat/device/EMCDDeviceManager.h"
#include "foundation/text/Localized.h"

// Subviews are built at once from the given frame, so its width must already be final: the button
// gaps are derived from it.
DXChatBarMoreView::DXChatBarMoreView(ui::Rect frame, int typw) : View(frame)
{
    setupSubviewsForType(typw);
}

void DXChatBarMoreView::setupSubviewsForType(int type)
{
    setBackgroundColor(platform::Color::clear());
    // Four 50-point buttons use 200 points, and the rest is split into five equal gaps: both edges
    // and three between. At width 320, gap = 24, and buttons start at x = 24, 98, 172 and 246.
    const double gap = (width() - 200) / 5;
    struct Item {
        std::shared_ptr<ui::Button>* button;
        const char* picture;
        const char* title;
        void (DXChatBarMoreView::*action)(ui::Control&);
    };
    const Item items[] = {
        {&topicButton, "toolbar_topic", "话题", &DXChatBarMoreView::topicAction},
        {&gameButton, "toolbar_game", "游戏", &DXChatBarMoreView::gameAction},
        {&photoButton, "toolbar_pic", "图片", &DXChatBarMoreView::photoAction},
        {&takePicButton, "toolbar_shoot", "拍摄", &DXChatBarMoreView::takePicAction},
    };
    for (int i = 0; i < 4; ++i) {
        const Item& item = items[i];
        // Button i starts after i + 1 gaps and i buttons, 25 points from the top.
        auto button = ui::Button::create(ui::ButtonType::Custom, ui::Rect((i + 1) * gap + i * 50, 25, 50, 50));
        button->setImage(platform::Image::named(item.picture), ui::ControlStateNormal);
        button->setAccessibilityLabel(item.picture);
        auto action = item.action;
        // The member-function pointer is copied into the closure, so every button calls its own
        // action on this panel.
        button->addAction(ui::ControlEventTouchUpInside, [this, action](ui::Control& c) { (this->*action)(c); });
        addSubview(button);
        // Each label sits 8 points under its button, with the same x and width.
        auto label = std::make_shared<ui::Label>(ui::Rect(button->x(), button->bottom() + 8, 50, 20));
        label->setText(item.title);
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setTextColor(platform::Color::black());
        label->setFont(platform::Font::systemFont(13));
        addSubview(label);
        *item.button = button;
    }
    // Types 0 and 1 replace the frame's height with kHeight; any other type keeps the height it
    // was given.
    if (type == 0 || type == 1) {
        setFrame(ui::Rect(x(), y(), width(), kHeight));
    }
}

void DXChatBarMoreView::topicAction(ui::Control&)
{
    // The delegate is held weakly; if it has been released, the tap is ignored.
    if (auto d = delegate()) {
        d->moreViewTopicAction(*this);
    }
}

void DXChatBarMoreView::gameAction(ui::Control&)
{
    if (auto d = delegate()) {
        d->moreViewGameAction(*this);
    }
}

void DXChatBarMoreView::photoAction(ui::Control&)
{
    if (auto d = delegate()) {
        d->moreViewPhotoAction(*this);
    }
}

void DXChatBarMoreView::takePicAction(ui::Control&)
{
    if (auto d = delegate()) {
        d->moreViewTakePicAction(*this);
    }
}

// ---- Recording overlay ----------------------------------------------------------

DXRecordView::DXRecordView(ui::Rect frame) : View(frame)
{
    // A translucent rounded grey backdrop fills the whole overlay behind the picture and hint.
    auto backdrop = std::make_shared<ui::View>(bounds());
    backdrop->setBackgroundColor(platform::Color::gray());
    backdrop->setCornerRadius(5);
    backdrop->setClipsToBounds(true);
    backdrop->setAlpha(0.6);
    addSubview(backdrop);
    recordAnimationView_ = std::make_shared<ui::ImageView>(ui::Rect(10, 0, width() - 20, height() - 10));
    // The overlay starts on picture 1, the no-level picture.
    voiceImageName_ = voiceImageName(1);
    recordAnimationView_->setImage(platform::Image::named(voiceImageName_));
    addSubview(recordAnimationView_);
    textLabel_ = std::make_shared<ui::Label>(ui::Rect(5, height() - 30, width() - 10, 25));
    textLabel_->setTextAlignment(platform::TextAlignment::Center);
    textLabel_->setBackgroundColor(platform::Color::clear());
    textLabel_->setText(Localized("message.toolBar.record.upCancel"));
    textLabel_->setFont(platform::Font::systemFont(13));
    textLabel_->setTextColor(platform::Color::white());
    textLabel_->setCornerRadius(5);
    textLabel_->setClipsToBounds(true);
    addSubview(textLabel_);
}

DXRecordView::~DXRecordView()
{
    stopTimer();
}

void DXRecordView::stopTimer()
{
    if (timer_) {
        timer_->invalidate();
        timer_ = nullptr;
    }
}

// Resets the hint to its default. The old timer is stopped before a new one is scheduled, so
// repeated touch downs never leave two timers running.
void DXRecordView::recordButtonTouchDown()
{
    textLabel_->setText(Localized("message.toolBar.record.upCancel"));
    textLabel_->setBackgroundColor(platform::Color::clear());
    stopTimer();
    // When the view is not owned by a shared pointer, the weak reference stays empty and every
    // tick does nothing. Otherwise the lock keeps the view alive for the length of a tick.
    std::weak_ptr<ui::View> weak = weak_from_this().expired() ? std::weak_ptr<ui::View>() : sharedView();
    DXRecordView* self = this;
    // Repeats every 0.05 s, that is, 20 meter reads a second, until stopTimer invalidates it.
    timer_ = platform::Timer::scheduled(0.05, true, [weak, self](platform::Timer&) {
        if (auto keep = weak.lock()) {
            self->setVoiceImage();
        }
    });
}

void DXRecordView::recordButtonTouchUpOutside()
{
    stopTimer();
}

void DXRecordView::recordButtonTouchUpInside()
{
    stopTimer();
}

void DXRecordView::recordButtonDragOutside()
{
    textLabel_->setText(Localized("message.toolBar.record.loosenCancel"));
    textLabel_->setBackgroundColor(platform::Color::red());
}

void DXRecordView::recordButtonDragInside()
{
    textLabel_->setText(Localized("message.toolBar.record.upCancel"));
    textLabel_->setBackgroundColor(platform::Color::clear());
}

int DXRecordView::voiceImageNumberForLevel(double level)
{
    // Written as !(level > 0) so that zero, negatives and NaN all map to picture 1.
    if (!(level > 0)) {
        return 1;
    }
    // The bounds as written, so that 0.15 compares against 0.15 and not 3 x 0.05.
    static const double bounds[] = {0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45,
                                    0.5,  0.55, 0.6, 0.65, 0.7, 0.75, 0.8, 0.85, 0.9};
    // Returns the first bound the level does not exceed, shifted by 2. For 0.12 that is 0.15 at i
    // = 2, giving picture 4; 0.05 gives 2; anything above 0.9 falls through to 20.
    for (int i = 0; i < 18; ++i) {
        if (level <= bounds[i]) {
            return i + 2;
        }
    }
    return 20;
}

std::string DXRecordView::voiceImageName(int number)
{
    char name[32];
    // Three-digit zero padding, so 7 becomes "VoiceSearchFeedback007".
    std::snprintf(name, sizeof name, "VoiceSearchFeedback%03d", number);
    return name;
}

void DXRecordView::setVoiceImage()
{
    // Each tick sets picture 1 and then the level picture in the same call, so the level picture
    // is what remains shown.
    recordAnimationView_->setImage(platform::Image::named(voiceImageName(1)));
    const double level = EMCDDeviceManager::sharedInstance().emPeekRecorderVoiceMeter();
    voiceImageName_ = voiceImageName(voiceImageNumberForLevel(level));
    recordAnimationView_->setImage(platform::Image::named(voiceImageName_));
}
