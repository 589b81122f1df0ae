/*
 * Helpers for buttons and navigation bars: a countdown that keeps a button disabled under a
 * ticking title, a button with its picture above its title, a bar item on a custom button, and a
 * tinted overlay behind a navigation bar's content. The countdown keeps its state in a shared
 * counter captured by the repeating timer. The bar colour helpers find their overlay again by its
 * accessibility label.
 */
#include "foundation/controls/ButtonExtension.h"

#include <cstdio>

#include "platform/ui/Window.h"

namespace button_extension {

platform::TimerPtr startWithTime(const std::shared_ptr<ui::Button>& button, int seconds, const std::string& title,
                                 const std::string& countDownTitle, const platform::Color& mainColor,
                                 const platform::Color& countColor)
{
    // Shared with the timer's closure so that each tick reads and lowers the same count.
    auto remaining = std::make_shared<int>(seconds);
    auto timer = platform::Timer::scheduled(
        1.0, true, [button, remaining, title, countDownTitle, mainColor, countColor](platform::Timer& t) {
            // With seconds 3 the ticks show 03, 02 and 01, and the fourth restores the title,
            // colour and touches and stops the timer; with 0 or less the first tick restores at
            // once.
            if (*remaining <= 0) {
                t.invalidate();
                button->setBackgroundColor(mainColor);
                button->setTitle(title, ui::ControlStateNormal);
                button->setUserInteractionEnabled(true);
                return;
            }
            char text[16];
            std::snprintf(text, sizeof text, "%02d", *remaining);
            button->setBackgroundColor(countColor);
            button->setTitle(std::string(text) + countDownTitle, ui::ControlStateNormal);
            button->setUserInteractionEnabled(false);
            --*remaining;
        });
    // The first step comes at once (on the next turn of the main loop).
    timer->setFireDate(platform::RunLoop::main().now());
    return timer;
}

std::shared_ptr<ui::Button> setImageUpTitleBottomButton(const platform::ImagePtr& image, const std::string& title,
                                                        ui::Rect frame)
{
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setImage(image, ui::ControlStateNormal);
    button->setTitle(title, ui::ControlStateNormal);
    button->titleLabel()->setFont(platform::Font::systemFont(16));
    button->titleLabel()->setTextAlignment(platform::TextAlignment::Center);
    button->setTitleColor(platform::Color::white(), ui::ControlStateNormal);
    button->setTitleColor(platform::Color::gray(), ui::ControlStateHighlighted);
    // This one-line title width sets both insets: the image's right inset equals it, and the title
    // moves left by 50 plus that width and down 71 points, which puts it under the image.
    const double titleWidth = button->titleLabel()->sizeThatFits({1e6, 1e6}).width;
    button->setImageEdgeInsets({5, 13, 21, titleWidth});
    button->setTitleEdgeInsets({71, -50 - titleWidth, 0, 0});
    return button;
}

std::shared_ptr<ui::BarButtonItem> itemWithAction(std::function<void()> action, const std::string& image,
                                                  const std::string& highImage)
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->addAction(ui::ControlEventTouchUpInside, [action = std::move(action)](ui::Control&) {
        if (action) {
            action();
        }
    });
    auto normal = platform::Image::named(image);
    button->setBackgroundImage(normal, ui::ControlStateNormal);
    button->setBackgroundImage(platform::Image::named(highImage), ui::ControlStateHighlighted);
    button->setSize(normal->size());
    return ui::BarButtonItem::withCustomView(button);
}

namespace {

std::shared_ptr<ui::View> findOverlay(const ui::NavigationBar& bar)
{
    for (const auto& sub : bar.subviews()) {
        // The marker label tells the overlay made by useBackgroundColor apart from the bar's other
        // subviews; the first match wins.
        if (sub->accessibilityLabel() == "backgroundOverlay") {
            return sub;
        }
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<ui::View> backgroundOverlay(const ui::NavigationBar& bar)
{
    return findOverlay(bar);
}

void useBackgroundColor(ui::NavigationBar& bar, const platform::Color& color)
{
    auto overlay = findOverlay(bar);
    if (!overlay) {
        // Only the first call replaces the bar's background and shadow with a clear 1×1 image;
        // later calls just recolour the overlay they find.
        auto empty = platform::Image::solid(platform::Color::clear(), {1, 1});
        bar.setBackgroundImage(empty);
        bar.setShadowImage(empty);
        // Starts 20 points above the bar and is 64 high across the screen's width. It is inserted
        // at index 0 and takes no touches, so it lies behind the bar's items.
        overlay = std::make_shared<ui::View>(ui::Rect(0, -20, ui::Screen::bounds().width(), 64));
        overlay->setAccessibilityLabel("backgroundOverlay");
        overlay->setUserInteractionEnabled(false);
        bar.insertSubview(overlay, 0);
    }
    overlay->setBackgroundColor(color);
}

void resetBackgroundColor(ui::NavigationBar& bar)
{
    // Null images restore the bar's default background and shadow.
    bar.setBackgroundImage(nullptr);
    bar.setShadowImage(nullptr);
    if (auto overlay = findOverlay(bar)) {
        overlay->removeFromSuperview();
    }
}

}  // namespace button_extension
