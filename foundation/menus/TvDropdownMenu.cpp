#include "foundation/menus/TvDropdownMenu.h"

#include <cmath>
#include <functional>

#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

namespace {

// The top-most window on screen.
ui::Window* lastWindow()
{
    auto windows = ui::Window::visibleWindows();
    return windows.empty() ? nullptr : windows.back();
}

// The menu's container: the one made before while it lives, else a new one
// from `make`, made touchable and added to the menu.
std::shared_ptr<ui::ImageView> cachedContainer(ui::View& menu, std::weak_ptr<ui::ImageView>& slot,
                                               const std::function<std::shared_ptr<ui::ImageView>()>& make)
{
    if (auto existing = slot.lock()) {
        return existing;
    }
    auto container = make();
    container->setUserInteractionEnabled(true);
    menu.addSubview(container);
    slot = container;
    return container;
}

// Puts the content at `origin` in the container, which grows to hold it with
// the given margins below and to the right.
void holdContent(ui::View& container, const std::shared_ptr<ui::View>& content, ui::Point origin,
                 double bottomMargin, double rightMargin)
{
    content->setOrigin(origin);
    container.setHeight(content->bottom() + bottomMargin);
    container.setWidth(content->right() + rightMargin);
    container.addSubview(content);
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
    return cachedContainer(*this, container_, [this] {
        auto container = std::make_shared<ui::ImageView>();
        if (orendation_ == 1) {
            container->setImage(platform::Image::named("popover_background_middle"));
        } else if (backGroundImage_) {
            container->setImage(backGroundImage_->resizableImage({10, 5, 10, 5}));
        }
        return container;
    });
}

void TvDropdownMenu::setContent(std::shared_ptr<ui::View> view)
{
    content_ = std::move(view);
    holdContent(*containerView(), content_, {10, 15}, 0, 10);
}

void TvDropdownMenu::setContentController(std::shared_ptr<ui::ViewController> controller)
{
    contentController_ = std::move(controller);
    setContent(contentController_->view());
}

void TvDropdownMenu::show(const std::shared_ptr<ui::View>& from, double defaultLeft)
{
    fromView_ = from;
    dismissing_ = false;
    ui::Window* window = lastWindow();
    if (!window) {
        return;
    }
    window->addSubview(sharedView());
    setFrame(window->bounds());
    const ui::Rect r = from->convertRectToView(from->bounds(), window);
    auto container = containerView();
    container->setY(r.maxY());
    if (orendation_ == 2) {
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
    return cachedContainer(*this, container_, [] {
        auto container = std::make_shared<ui::ImageView>(platform::Image::named("profile_others_navbar_dropdown"));
        container->setFrame(ui::Rect(ui::Screen::bounds().width() - 100, 65, 89, 50));
        return container;
    });
}

void DropdownMenu::setContent(std::shared_ptr<ui::View> view)
{
    content_ = std::move(view);
    holdContent(*containerView(), content_, {5, 10}, 5, 5);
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
    container->setCenterX(r.midX() - 30);
    container->setY(r.maxY() + 8);
}

void DropdownMenu::dismiss()
{
    removeFromSuperview();
}

void DropdownMenu::touchesBegan(const std::vector<ui::Touch>&, const ui::Event&)
{
    dismiss();
}
