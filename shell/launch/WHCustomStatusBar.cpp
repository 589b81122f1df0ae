/*
 * Provides an in-app banner window that slides down from above the screen, waits, and slides back
 * out. create builds it and then runs setUp. setUp needs shared_from_this, which works only once a
 * shared_ptr owns the object, so the constructor cannot do this step. showStatusWithMessage starts
 * the slide-in and, when the slide-in finishes, posts a hide timer kept in hideTimer_. The next
 * show can cancel that timer. Setters keep each style field and the label or background in step.
 */
#include "shell/launch/WHCustomStatusBar.h"

#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizer.h"

// Always use this instead of the bare constructor. Without setUp there is no label, and the
// setters would use a null label_.
std::shared_ptr<WHCustomStatusBar> WHCustomStatusBar::create()
{
    auto bar = std::make_shared<WHCustomStatusBar>();
    bar->setUp();
    return bar;
}

WHCustomStatusBar::WHCustomStatusBar()
    : ui::Window(ui::Rect{0, 0, ui::Screen::bounds().size.width, kHeight}),
      statusColor_(platform::Color::rgbf(0, 0, 0, 0.85)),
      textColor_(platform::Color::white()),
      textAlignment_(platform::TextAlignment::Left),
      textFont_(platform::Font::systemFont(14))
{
}

void WHCustomStatusBar::setUp()
{
    // One level above the status bar, so the banner covers it. Alpha 0 keeps it invisible until
    // the first message.
    setWindowLevel(ui::WindowLevelStatusBar + 1);
    setBackgroundColor(statusColor_);
    setAlpha(0);
    createLabel();
    makeKeyAndVisible();
    setUserInteractionEnabled(true);
    std::weak_ptr<WHCustomStatusBar> weak = std::static_pointer_cast<WHCustomStatusBar>(shared_from_this());
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto bar = weak.lock()) {
            bar->tapClick();
        }
    }));
}

void WHCustomStatusBar::createLabel()
{
    // The status bar's area, centred on the banner's middle.
    ui::Rect frame{0, 0, ui::Screen::bounds().size.width, ui::Screen::statusBarHeight};
    // Centres the label vertically. For example, with a 20-point status bar: 44 / 2 − 20 / 2 = 12.
    frame.origin.y = kHeight / 2 - frame.size.height / 2;
    label_ = std::make_shared<ui::Label>(frame);
    label_->setFont(textFont_);
    label_->setTextColor(textColor_);
    label_->setTextAlignment(textAlignment_);
    addSubview(label_);
}

void WHCustomStatusBar::showStatusWithMessage(const std::string& message)
{
    label_->setText(message);
    // When the banner is fully shown with a pending hide, the old timer is cancelled, so the new
    // text gets a full kStayDuration.
    if (alpha() == 1.0 && hideTimer_) {
        hideTimer_->invalidate();
        hideTimer_.reset();
    }
    ui::Rect frame = this->frame();
    // Each show restarts from just above the screen, so the banner slides in again even if it is
    // already visible.
    frame.origin.y = -kHeight;
    setFrame(frame);
    std::weak_ptr<WHCustomStatusBar> weak = std::static_pointer_cast<WHCustomStatusBar>(shared_from_this());
    ui::animate(
        kShowDuration,
        [this] {
            ui::Rect shown = this->frame();
            shown.origin.y = 0;
            setFrame(shown);
            setAlpha(1);
        },
        [weak](bool) {
            auto bar = weak.lock();
            if (!bar) {
                return;
            }
            // Stored so that a later show can cancel it. The timer clears itself before hiding.
            bar->hideTimer_ = platform::RunLoop::main().postDelayed(kStayDuration, [weak] {
                if (auto later = weak.lock()) {
                    later->hideTimer_.reset();
                    later->hideWindow();
                }
            });
        });
}

void WHCustomStatusBar::hideWindow()
{
    ui::animate(kHideDuration, [this] {
        ui::Rect hidden = frame();
        hidden.origin.y = -kHeight;
        setFrame(hidden);
        setAlpha(0);
    });
}

void WHCustomStatusBar::tapClick()
{
    hideWindow();
    if (touchGes_) {
        // The call runs on a copy, so it is not affected if the action replaces touchGes_.
        auto action = touchGes_;
        action();
    }
}

void WHCustomStatusBar::setStatusColor(const platform::Color& color)
{
    // The stored value and the live background are updated together. The other setters do the same
    // for the label, which must already exist.
    statusColor_ = color;
    setBackgroundColor(color);
}

void WHCustomStatusBar::setTextColor(const platform::Color& color)
{
    textColor_ = color;
    label_->setTextColor(color);
}

void WHCustomStatusBar::setTextAlignment(ui::TextAlignment alignment)
{
    textAlignment_ = alignment;
    label_->setTextAlignment(alignment);
}

void WHCustomStatusBar::setTextFont(const platform::Font& font)
{
    textFont_ = font;
    label_->setFont(font);
}
