/*
 * Builds, places and hides the shared edit menu's window from its items and target, and hides the
 * menu on touches elsewhere, on scrolls around the target and when the target leaves its window.
 * Each setter stores its state and then calls updateWindow, which either rebuilds the whole strip
 * from scratch or empties and hides the window. anchor ties a FloatingTie to the target, and when
 * that tie fires with the target no longer holding, the menu hides itself. Item buttons reach back
 * through the shared controller by title, so chooseItem is the one path that runs actions. The
 * Driver part finds an item button in the shown strip by its title and taps it.
 */
#include "platform/ui/MenuController.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/FloatingTie.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// Above the screens and their bars, below alerts.
constexpr double kMenuWindowLevel = 1500;
// Sizes in view units: each item is a fixed-height button padded on both sides of its title, and
// the strip sits kGapToTarget away from the target rectangle.
constexpr double kItemHeight = 36;
constexpr double kItemPadding = 14;
constexpr double kGapToTarget = 6;
constexpr double kFontSize = 14;

// The strip of item buttons.
class MenuStripView : public View {
public:
    explicit MenuStripView(Rect frame) : View(frame) {}
    std::string className() const override { return "MenuView"; }
};

}  // namespace

MenuController& MenuController::sharedMenuController()
{
    // Never freed: what goes at exit may still reach it.
    static auto* controller = new MenuController;
    return *controller;
}

void MenuController::setMenuItems(std::vector<MenuItem> items)
{
    items_ = std::move(items);
    // With no items the menu is forced hidden, and it stays hidden when items come back until
    // setMenuVisible(true) is called again.
    if (items_.empty()) {
        visible_ = false;
    }
    updateWindow();
}

void MenuController::setTargetRect(platform::Rect rect, const std::shared_ptr<View>& view)
{
    targetRect_ = rect;
    targetView_ = view;
    // Re-anchoring here makes the tie follow the new view's current window, even while the menu
    // already shows.
    anchor();
    updateWindow();
}

void MenuController::setMenuVisible(bool visible, bool)
{
    // A request to show is refused (visible_ stays false) when there are no items or the target is
    // gone; the animation flag is ignored.
    visible_ = visible && !items_.empty() && !targetView_.expired();
    if (visible_) {
        // Each show re-ties to the target's window as it is now, so that window becomes the one
        // the target must stay in.
        anchor();
    }
    updateWindow();
}

void MenuController::anchor()
{
    auto target = targetView_.lock();
    if (!target) {
        // Without a target there is no tie, so targetStays reports false.
        tie_ = nullptr;
        return;
    }
    // The callback reaches the menu through the shared controller instead of capturing this, and
    // hides it only when the target no longer holds; for a menu already hidden it does nothing.
    tie_ = FloatingTie::to(FloatOwner::view(target), [] {
        auto& menu = MenuController::sharedMenuController();
        if (menu.visible_ && !menu.targetStays()) {
            menu.setMenuVisible(false);
        }
    });
}

bool MenuController::targetStays() const
{
    // False when there is no tie (no target at the last anchor, or after reset); otherwise it is
    // whatever the tie reports.
    return tie_ && tie_->holds();
}

bool MenuController::chooseItem(const std::string& title)
{
    if (!visible_) {
        return false;
    }
    // A target that left its window hides the menu and runs nothing, even when the title matches.
    if (!targetStays()) {
        setMenuVisible(false);
        return false;
    }
    // With duplicate titles the first item wins; an unknown title returns false and leaves the
    // menu showing.
    for (const auto& item : items_) {
        if (item.title == title) {
            // The action is copied and the menu hidden before it runs, so an action that replaces
            // items_ does not destroy the function being run, and it sees the menu already closed.
            auto action = item.action;
            visible_ = false;
            updateWindow();
            if (action) {
                action();
            }
            return true;
        }
    }
    return false;
}

void MenuController::reset()
{
    items_.clear();
    targetRect_ = platform::Rect();
    targetView_.reset();
    tie_.reset();
    visible_ = false;
    updateWindow();
}

void MenuController::touchBegan(const Window& window)
{
    // window_ is compared by address: a touch in the menu's own window is left to the item
    // buttons, and a touch in any other window hides the menu.
    if (visible_ && &window != window_.get()) {
        setMenuVisible(false);
    }
}

void MenuController::viewScrolled(const View& scrollView)
{
    if (!visible_) {
        return;
    }
    auto target = targetView_.lock();
    // Scrolling in a view that does not hold the target leaves the menu showing.
    if (target && target->isDescendantOf(&scrollView)) {
        setMenuVisible(false);
    }
}

std::shared_ptr<View> MenuController::menuView() const
{
    // The first subview is the strip, because updateWindow empties the window and then adds only
    // the strip.
    if (!visible_ || !window_ || window_->subviews().empty()) {
        return nullptr;
    }
    return window_->subviews().front();
}

platform::Rect MenuController::menuFrame() const
{
    return visible_ && window_ ? window_->frame() : platform::Rect();
}

void MenuController::updateWindow()
{
    auto target = targetView_.lock();
    // The window object is kept for reuse and only emptied and hidden; a dead target hides it even
    // though visible_ stays true.
    if (!visible_ || !target || items_.empty()) {
        if (window_) {
            window_->removeAllSubviews();
            window_->setVisible(false);
        }
        return;
    }
    if (!window_) {
        // Created lazily with a placeholder 1×1 frame; the real frame is set below once the
        // strip's width is known.
        window_ = std::make_shared<Window>(Rect(0, 0, 1, 1));
        window_->setWindowLevel(kMenuWindowLevel);
        window_->setBackgroundColor(Color::clear());
    }
    window_->removeAllSubviews();

    const platform::Font font = platform::Font::systemFont(kFontSize);
    std::vector<std::shared_ptr<Button>> buttons;
    double width = 0;
    // Buttons sit edge to edge, each as wide as its rounded-up title plus padding on both sides,
    // so width ends as the full strip width. Example: titles measuring 30.2 and 40 give 31+28=59
    // and 40+28=68, a width of 127.
    for (size_t i = 0; i < items_.size(); ++i) {
        auto button = Button::create(ButtonType::Custom);
        button->setTitle(items_[i].title);
        button->setTitleColor(Color::white());
        button->setTitleColor(Color::lightGray(), ControlStateHighlighted);
        button->titleLabel()->setFont(font);
        const double itemWidth =
            std::ceil(button->titleLabel()->sizeThatFits({1000, kItemHeight}).width) + 2 * kItemPadding;
        button->setFrame(Rect(width, 0, itemWidth, kItemHeight));
        const std::string title = items_[i].title;
        // The action captures the title, not the item, so a tap runs whichever current item has
        // that title, through chooseItem's checks.
        button->addAction(ControlEventTouchUpInside,
                          [title](Control&) { MenuController::sharedMenuController().chooseItem(title); });
        width += itemWidth;
        buttons.push_back(std::move(button));
    }
    auto strip = std::make_shared<MenuStripView>(Rect(0, 0, width, kItemHeight));
    strip->setBackgroundColor(Color::rgbf(0.12, 0.12, 0.12, 0.92));
    strip->layer().cornerRadius = 6;
    strip->layer().masksToBounds = true;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i > 0) {
            // A separator goes at the left edge of every button except the first, inset 8 from the
            // top and bottom.
            auto line = std::make_shared<View>(Rect(buttons[i]->frame().x(), 8, 1, kItemHeight - 16));
            line->setBackgroundColor(Color::rgbf(1, 1, 1, 0.3));
            strip->addSubview(line);
        }
        strip->addSubview(buttons[i]);
    }

    // The target rectangle on the screen.
    Rect onScreen = target->convertRectToView(targetRect_, nullptr);
    // The rectangle is first in its window's coordinates; adding the window's origin moves it to
    // screen coordinates.
    if (Window* window = target->window()) {
        onScreen.origin.x += window->frame().x();
        onScreen.origin.y += window->frame().y();
    }
    const Rect screen = Screen::bounds();
    // Centred on the target, then clamped 4 in from either screen edge. Example: screen 0–320,
    // width 127 and target midX 300 give 236.5, which is clamped to 320-4-127=189.
    double x = onScreen.midX() - width / 2;
    x = std::max(screen.minX() + 4, std::min(x, screen.maxX() - 4 - width));
    // Above the target by default: a target minY of 70 gives 70-6-36=28. If that falls inside the
    // status bar area it flips below to maxY+6, and the last clamp keeps the strip on screen
    // either way.
    double y = onScreen.minY() - kGapToTarget - kItemHeight;
    if (y < screen.minY() + Screen::statusBarHeight) {
        y = onScreen.maxY() + kGapToTarget;
    }
    y = std::max(screen.minY(), std::min(y, screen.maxY() - kItemHeight));
    window_->setFrame(Rect(x, y, width, kItemHeight));
    window_->addSubview(strip);
    window_->setVisible(true);
}

}  // namespace ui

// ---- Driver ---------------------------------------------------------------------------------

namespace ui {

DriverResult Driver::tryTapMenuItem(const std::string& title)
{
    auto menu = MenuController::sharedMenuController().menuView();
    if (!menu) {
        return DriverResult::failure("no edit menu shows");
    }
    // Only the strip's direct subviews are searched; the cast skips the separators, and tryTap
    // makes the button's own touch-up action run chooseItem.
    for (const auto& sub : menu->subviews()) {
        auto button = std::dynamic_pointer_cast<Button>(sub);
        if (button && button->currentTitle() == title) {
            return tryTap(*button);
        }
    }
    return DriverResult::failure("the edit menu has no item \"" + title + "\"");
}

void Driver::tapMenuItem(const std::string& title)
{
    // The same lookup, with its result passed to check together with a description that names the
    // title.
    check(tryTapMenuItem(title), "tap menu item \"" + title + "\"");
}

}  // namespace ui
