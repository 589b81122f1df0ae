/*
 * Plays a launch transition: a full-screen image view is laid over the window's root view. After a
 * delay it grows and fades out, then removes itself. The two public entry points differ only in
 * the fallback image and the aspect-fill mode, and the launch image is picked from the screen
 * height.
 */
#include "shell/launch/TorvelLite.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ViewController.h"

namespace {

std::shared_ptr<ui::ImageView> runTransition(ui::Window& window, platform::ImagePtr image, bool fillByAspect)
{
    auto imageView = std::make_shared<ui::ImageView>(ui::Screen::bounds());
    imageView->setImage(std::move(image));
    if (fillByAspect) {
        imageView->setContentMode(platform::ContentMode::AspectFill);
        imageView->setClipsToBounds(true);
    }
    // With no root view controller the view is returned without being shown or animated.
    auto* root = window.rootViewController();
    if (!root) {
        return imageView;
    }
    root->view()->addSubview(imageView);
    std::weak_ptr<ui::ImageView> weak = imageView;
    // The closures hold the view weakly, so a view that is freed before the delay ends is skipped.
    // The superview keeps it alive until the completion removes it.
    platform::RunLoop::main().postDelayed(TorvelLite::kDelay, [weak] {
        auto view = weak.lock();
        if (!view) {
            return;
        }
        ui::animate(
            TorvelLite::kDuration, 0, ui::AnimationOptionCurveEaseOut,
            [view] {
                view->setTransform(platform::AffineTransform::scale(TorvelLite::kScale, TorvelLite::kScale));
                view->setAlpha(0);
            },
            [weak](bool) {
                if (auto done = weak.lock()) {
                    done->removeFromSuperview();
                }
            });
    });
    return imageView;
}

}  // namespace

std::shared_ptr<ui::ImageView> TorvelLite::animWithWindow(ui::Window& window, platform::ImagePtr image)
{
    // A null image falls back to the launch image.
    return runTransition(window, image ? std::move(image) : launchImage(), false);
}

std::shared_ptr<ui::ImageView> TorvelLite::animationWithWindow(ui::Window& window, platform::ImagePtr image)
{
    return runTransition(window, std::move(image), true);
}

// Exact heights pick the name, and any other height keeps the default. For example 667 gives
// "LaunchImage-800-667h", 414 gives the same name as 736, and 480 stays "LaunchImage-700".
std::string TorvelLite::launchImageName(double height)
{
    std::string name = "LaunchImage-700";
    if (height == 568) {
        name = "LaunchImage-700-568h";
    }
    if (height == 667) {
        name = "LaunchImage-800-667h";
    }
    if (height == 736 || height == 414) {
        name = "LaunchImage-800-Portrait-736h";
    }
    return name;
}

platform::ImagePtr TorvelLite::launchImage()
{
    return platform::Image::named(launchImageName(ui::Screen::bounds().size.height));
}
