/*
 * Implements the dropdown as a full-window transparent view over the top window with a lazily
 * built image container holding the content. show ties the menu to the screen showing its source,
 * positions the container and fades in. dismiss cuts that tie, turns the source back and fades out
 * before removal. If the tie fires first, leave removes it at once. choose gates a row's action on
 * screenStays.
 */
#include "foundation/menus/TvDropdownMenu.h"

#include <cmath>

#include "platform/ui/Animation.h"
#include "platform/ui/FloatingTie.h"
#include "platform/ui/Window.h"

namespace {

// The top-most window on screen.
ui::Window* lastWindow()
{
    auto windows = ui::Window::visibleWindows();
    return windows.empty() ? nullptr : windows.back();
}

// Where the content sits in the container, and the container's margins past it.
struct ContentPlace {
    // Each placement offsets the content in the container; the container's size is then the
    // content's far edges plus these margins.
    ui::Point origin;
    double bottomMargin;
    double rightMargin;
};

// Popover: content 100x80 lands at (10, 15), so the container is 120 wide (110 + 10) and 95 high
// (95 + 0).
constexpr ContentPlace kPopoverPlace{{10, 15}, 0, 10};
// Fixed look: the same content at (5, 10) gives a container of 110 by 95.
constexpr ContentPlace kFixedPlace{{5, 10}, 5, 5};

}  // namespace

TvDropdownMenu::TvDropdownMenu(ui::Rect frame) : View(frame)
{
    setBackgroundColor(platform::Color::clear());
}

TvDropdownMenu::TvDropdownMenu(ui::Rect frame, FixedLook) : TvDropdownMenu(frame)
{
    fixedLook_ = true;
}

std::shared_ptr<TvDropdownMenu> TvDropdownMenu::menu()
{
    return std::make_shared<TvDropdownMenu>();
}

std::shared_ptr<ui::ImageView> TvDropdownMenu::containerView()
{
    // The container is held weakly here; the view tree owns it once added, so it is built only on
    // the first call.
    if (auto existing = container_.lock()) {
        return existing;
    }
    auto container = std::make_shared<ui::ImageView>();
    if (fixedLook_) {
        container->setImage(platform::Image::named("profile_others_navbar_dropdown"));
        // This frame is provisional; setContent then sets the container's width and height from
        // the content.
        container->setFrame(ui::Rect(ui::Screen::bounds().width() - 100, 65, 89, 50));
    } else if (orendation_ == 1) {
        container->setImage(platform::Image::named("popover_background_middle"));
    } else if (backGroundImage_) {
        // With no placement picture and no background image, the container stays without an image.
        container->setImage(backGroundImage_->resizableImage({10, 5, 10, 5}));
    }
    container->setUserInteractionEnabled(true);
    addSubview(container);
    container_ = container;
    return container;
}

void TvDropdownMenu::setContent(std::shared_ptr<ui::View> view)
{
    content_ = std::move(view);
    const ContentPlace& place = fixedLook_ ? kFixedPlace : kPopoverPlace;
    auto container = containerView();
    content_->setOrigin(place.origin);
    // Content must be set once the placement is settled, since its size fixes the container's.
    container->setHeight(content_->bottom() + place.bottomMargin);
    container->setWidth(content_->right() + place.rightMargin);
    container->addSubview(content_);
}

void TvDropdownMenu::setContentController(std::shared_ptr<ui::ViewController> controller)
{
    // The menu keeps the content screen alive for as long as it holds its view.
    contentController_ = std::move(controller);
    setContent(contentController_->view());
}

void TvDropdownMenu::show(const std::shared_ptr<ui::View>& from, double defaultLeft)
{
    // The source is kept for dismiss to turn back, even when no window is found.
    fromView_ = from;
    // Cleared so a menu shown again can be dismissed again.
    dismissing_ = false;
    ui::Window* window = lastWindow();
    if (!window) {
        return;
    }
    // It belongs to the screen its source shows in.
    std::weak_ptr<ui::View> weak = sharedView();
    // The tie calls back when the source's screen leaves; the weak capture stops the tie from
    // keeping the menu alive, and the cast is needed because sharedView gives a plain View.
    tie_ = ui::floatOver(*window, sharedView(), ui::FloatOwner::screenShowing(*from), [weak] {
        if (auto menu = std::static_pointer_cast<TvDropdownMenu>(weak.lock())) {
            menu->leave();
        }
    });
    // Covering the whole window lets any touch outside the content land on the menu and close it.
    setFrame(window->bounds());
    // The source's rect in window coordinates places the container.
    const ui::Rect r = from->convertRectToView(from->bounds(), window);
    auto container = containerView();
    if (fixedLook_) {
        container->setCenterX(r.midX() - 30);
        container->setY(r.maxY() + 8);
        return;
    }
    container->setY(r.maxY());
    if (orendation_ == 2) {
        // On a 375-point screen a 120-point container sits at x 251.
        container->setX(ui::Screen::bounds().width() - container->width() - 4);
    } else if (orendation_ == 1) {
        container->setCenterX(r.midX());
    } else {
        container->setX(defaultLeft);
    }
    setAlpha(0);
    ui::animate(kFadeDuration, [this] { setAlpha(1); });
}

void TvDropdownMenu::showFrom(const std::shared_ptr<ui::View>& from)
{
    show(from, 5);
}

void TvDropdownMenu::showFromWithAnimation(const std::shared_ptr<ui::View>& from)
{
    ui::animate(kTurnDuration, [from] { from->setTransform(platform::AffineTransform::rotation(M_PI)); });
    show(from, 0);
}

void TvDropdownMenu::dismiss()
{
    if (dismissing_) {
        return;
    }
    dismissing_ = true;
    if (tie_) {
        // Cutting the tie first stops leave from firing during the fade.
        tie_->cut();
    }
    // Keeps the menu alive until the fade's completion removes it; the fixed look is removed at
    // once, with no fade.
    auto keep = sharedView();
    if (fixedLook_) {
        removeFromSuperview();
        return;
    }
    if (auto from = fromView_) {
        ui::animate(kTurnDuration, [from] { from->setTransform(platform::AffineTransform()); });
    }
    setAlpha(1);
    ui::animate(
        kFadeDuration, [this] { setAlpha(0); }, [keep](bool) { keep->removeFromSuperview(); });
}

void TvDropdownMenu::leave()
{
    // Marked as dismissing so a later dismiss or touch does nothing; the source is turned back
    // without animation.
    dismissing_ = true;
    if (auto from = fromView_) {
        from->setTransform(platform::AffineTransform());
    }
    removeFromSuperview();
}

bool TvDropdownMenu::screenStays() const
{
    // A menu never tied (not yet shown, or shown with no window) counts as still on its screen.
    return !tie_ || tie_->holds();
}

void TvDropdownMenu::choose(const std::function<void()>& choice)
{
    // The choice may release the menu's last owner; the menu stays alive through dismiss. It
    // closes even when the choice is skipped.
    auto keep = sharedView();
    if (choice && screenStays()) {
        choice();
    }
    dismiss();
}

void TvDropdownMenu::touchesBegan(const std::vector<ui::Touch>&, const ui::Event&)
{
    // A touch that reaches the menu's own full-window view closes it.
    dismiss();
}

// --- DropdownMenu ----------------------------------------------------------------

DropdownMenu::DropdownMenu(ui::Rect frame) : TvDropdownMenu(frame, FixedLook{}) {}

// Builds the menu in its fixed look, with no frame until show sets it.
std::shared_ptr<DropdownMenu> DropdownMenu::menu()
{
    return std::make_shared<DropdownMenu>();
}
