/*
 * Keeps one floating post button for the process in a function-local static, made on first request
 * and dropped by a reset. It also springs that button out of sight or back as forum lists scroll
 * past the point where a drag began.
 */
#include "circles/PostBtnHiddenTool.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

namespace {

std::shared_ptr<PostBtnHiddenTool>& sharedInstance()
{
    // Empty until the first shareButtonInstance call; resetSharedInstance empties it again.
    static std::shared_ptr<PostBtnHiddenTool> instance;
    return instance;
}

}  // namespace

PostBtnHiddenTool::PostBtnHiddenTool() : ui::Button(ui::ButtonType::Custom) {}

std::shared_ptr<PostBtnHiddenTool> PostBtnHiddenTool::shareButtonInstance()
{
    auto& instance = sharedInstance();
    if (!instance) {
        instance = std::make_shared<PostBtnHiddenTool>();
    }
    return instance;
}

void PostBtnHiddenTool::resetSharedInstance()
{
    auto& instance = sharedInstance();
    if (instance) {
        // The old button leaves the screen along with the shared reference.
        instance->removeFromSuperview();
    }
    instance.reset();
}

void PostBtnHiddenTool::hiden()
{
    setHidden(true);
}

void PostBtnHiddenTool::show()
{
    setHidden(false);
}

double PostBtnHiddenTool::restingTop()
{
    // Example: on a 667-point screen the resting top is 667 - 64 - 49 - 68 - 50 = 436, and the
    // hidden top is 667 - 94 = 573.
    return ui::Screen::bounds().height() - 64 - 49 - 68 - 50;
}

double PostBtnHiddenTool::hiddenTop()
{
    return ui::Screen::bounds().height() - 64 - 30;
}

void PostButtonPlacement::scrollViewWillBeginDragging(ui::ScrollView& scrollView)
{
    startOffset_ = float(scrollView.contentOffset().y);
}

void PostButtonPlacement::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    // Compares the current offset with the drag's start: further down hides the button, level or
    // higher brings it back.
    const double top =
        scrollView.contentOffset().y > startOffset_ ? PostBtnHiddenTool::hiddenTop() : PostBtnHiddenTool::restingTop();
    // Held weakly, so a reset during the animation leaves the closure nothing to move.
    std::weak_ptr<PostBtnHiddenTool> button = PostBtnHiddenTool::shareButtonInstance();
    ui::animateWithSpring(1.0, 0.03, 0.8, 0.3, 0, [button, top] {
        if (auto b = button.lock()) {
            b->setY(top);
        }
    });
}
