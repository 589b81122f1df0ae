#pragma once
#include <memory>
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

// The launch transition: a picture over the first screen grows and fades.
class TorvelLite {
public:
    static constexpr double kDelay = 0.5;
    static constexpr double kDuration = 1.5;
    static constexpr double kScale = 2.0;

    // Over the window's root screen; no picture: the launch picture. Answers
    // the image view (removed when the animation ends).
    static std::shared_ptr<ui::ImageView> animWithWindow(ui::Window& window, platform::ImagePtr image = nullptr);
    // The same with a given picture, filled by aspect and clipped.
    static std::shared_ptr<ui::ImageView> animationWithWindow(ui::Window& window, platform::ImagePtr image);
    // The launch picture for the screen height.
    static platform::ImagePtr launchImage();
    static std::string launchImageName(double screenHeight);
};
