/*
 * Two popover menus that cover the top-most window with a clear view and place an image container
 * holding the content just below the view they open from; a touch anywhere on the cover dismisses
 * them. TvDropdownMenu picks its background and horizontal position from orendation_, fades in and
 * out, and can turn the source view half a turn and back. DropdownMenu uses a fixed image and
 * frame and shows and hides at once. The container's size comes from setContent, so a
 * right-aligned placement uses whatever size the content gave it before show.
 */
#include "foundation/TvDropdownMenu.h"

#include <cmath>

#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

namespace {

// The top-most window on screen.
ui::Window* lastWindow()
{
    auto windows = ui::Window::visibleWindows();
    // The last visible window is taken as the top-most; with none, the show methods do nothing.
    return windows.empty() ? nullptr : windows.back();
}

}  // namespace

TvDropdownMenu::TvDropdownMenu(ui::Rect frame) : View(frame)
{
    setBackgroundColor(platform::Color::clear());
}

std::shared_ptr<TvDropdownMenu> TvDropdownMenu::menu()
{
    return std::make_shared<TvDropdownMenu>();
}

std::shared_ptr<ui::ImageView> TvDropdownMenu::containerView()
{
    // container_ is weak and the view hierarchy owns the container, so repeated setContent calls
    // reuse the same container while the menu holds it.
    if (auto existing = container_.lock()) {
        return existing;
    }
    auto container = std::make_shared<ui::ImageView>();
    // The background is chosen once, when the container is made: a fixed image for orendation_ 1,
    // otherwise backGroundImage_ stretched with cap insets, and no image if neither applies.
    if (orendation_ == 1) {
        container->setImage(platform::Image::named("popover_background_middle"));
    } else if (backGroundImage_) {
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
    auto container = containerView();
    // The content sits at (10,15); for 120×80 content the bottom is 95 and the right edge 130,
    // giving a 140×95 container.
    content_->setOrigin({10, 15});
    container->setHeight(content_->bottom());
    container->setWidth(content_->right() + 10);
    container->addSubview(content_);
}

void TvDropdownMenu::setContentController(std::shared_ptr<ui::ViewController> controller)
{
    contentController_ = std::move(controller);
    // The controller is kept so its view's owner stays alive while the menu shows it.
    setContent(contentController_->view());
}

void TvDropdownMenu::show(const std::shared_ptr<ui::View>& from, double defaultLeft)
{
    fromView_ = from;
    // Clearing dismissing_ lets a menu that was dismissed be shown again.
    dismissing_ = false;
    ui::Window* window = lastWindow();
    if (!window) {
        return;
    }
    window->addSubview(sharedView());
    // The cover fills the window, so any touch outside the container reaches touchesBegan.
    setFrame(window->bounds());
    // The source's bounds are converted to window coordinates; the container's top is placed at
    // the source's bottom edge.
    const ui::Rect r = from->convertRectToView(from->bounds(), window);
    auto container = containerView();
    container->setY(r.maxY());
    if (orendation_ == 2) {
        // orendation_ 2 puts the container's right edge 4 points from the screen's right edge.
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
    // The source turns by pi while the menu appears; dismiss animates it back to the identity
    // transform.
    ui::animate(kTurnDuration, [from] { from->setTransform(platform::AffineTransform::rotation(M_PI)); });
    show(from, 0);
}

void TvDropdownMenu::dismiss()
{
    // This guard stops repeated touches during the fade-out from starting the dismissal again.
    if (dismissing_) {
        return;
    }
    dismissing_ = true;
    // keep holds a strong reference so the view survives until the completion block removes it.
    auto keep = sharedView();
    if (auto from = fromView_) {
        ui::animate(kTurnDuration, [from] { from->setTransform(platform::AffineTransform()); });
    }
    setAlpha(1);
    ui::animate(kFadeDuration, [this] { setAlpha(0); }, [keep](bool) { keep->removeFromSuperview(); });
}

void TvDropdownMenu::touchesBegan(const std::vector<ui::Touch>&, const ui::Event&)
{
    dismiss();
}

// --- DropdownMenu ----------------------------------------------------------------

DropdownMenu::DropdownMenu(ui::Rect frame) : View(frame)
{
    setBackgroundColor(platform::Color::clear());
}

std::shared_ptr<DropdownMenu> DropdownMenu::menu()
{
    return std::make_shared<DropdownMenu>();
}

std::shared_ptr<ui::ImageView> DropdownMenu::containerView()
{
    if (auto existing = container_.lock()) {
        return existing;
    }
    auto container = std::make_shared<ui::ImageView>(platform::Image::named("profile_others_navbar_dropdown"));
    // The initial frame is x = screen width − 100, y = 65, 89×50; setContent then resizes it and
    // showFrom moves it.
    container->setFrame(ui::Rect(ui::Screen::bounds().width() - 100, 65, 89, 50));
    container->setUserInteractionEnabled(true);
    addSubview(container);
    container_ = container;
    return container;
}

void DropdownMenu::setContent(std::shared_ptr<ui::View> view)
{
    content_ = std::move(view);
    auto container = containerView();
    // The content sits at (5,10) with 5 points of margin to the right and below: 80×30 content
    // gives a 90×45 container.
    content_->setOrigin({5, 10});
    container->setHeight(content_->bottom() + 5);
    container->setWidth(content_->right() + 5);
    container->addSubview(content_);
}

void DropdownMenu::setContentController(std::shared_ptr<ui::ViewController> controller)
{
    contentController_ = std::move(controller);
    setContent(contentController_->view());
}

void DropdownMenu::showFrom(const std::shared_ptr<ui::View>& from)
{
    ui::Window* window = lastWindow();
    if (!window) {
        return;
    }
    window->addSubview(sharedView());
    setFrame(window->bounds());
    const ui::Rect r = from->convertRectToView(from->bounds(), window);
    auto container = containerView();
    // The container is centred 30 points left of the source's centre and placed 8 points below it.
    container->setCenterX(r.midX() - 30);
    container->setY(r.maxY() + 8);
}

void DropdownMenu::dismiss()
{
    // Removal is immediate, with no animation.
    removeFromSuperview();
}

void DropdownMenu::touchesBegan(const std::vector<ui::Touch>&, const ui::Event&)
{
    dismiss();
}
