/*
 * Puts short loading-overlay messages on a view, or on the key window when the view is null. The
 * pictured results share one path: add the overlay, set its text and a sized picture from the
 * overlay's own images, then schedule an animated hide after kDuration so that it removes itself.
 * The plain message is dimmed and never scheduled to hide.
 */
#include "foundation/alerts/LoadingOverlayHints.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

namespace {

// Null when no view is given and there is no key window; each caller then returns null and shows
// nothing.
std::shared_ptr<ui::View> targetView(ui::View* view)
{
    if (view) {
        return view->sharedView();
    }
    return ui::Window::keyWindowShared();
}

}  // namespace

std::shared_ptr<ui::LoadingOverlay> LoadingOverlayHints::show(const std::string& text, const std::string& icon,
                                                               ui::View* view)
{
    auto target = targetView(view);
    if (!target) {
        return nullptr;
    }
    auto overlay = ui::LoadingOverlay::showAddedTo(*target, true);
    overlay->setLabelText(text);
    auto picture = std::make_shared<ui::ImageView>(ui::LoadingOverlay::bundledImage(icon));
    picture->sizeToFit();
    overlay->setCustomView(picture);
    overlay->setMode(ui::LoadingOverlayMode::CustomView);
    overlay->setRemoveFromSuperViewOnHide(true);
    // The hide is requested right after showing, delayed by kDuration, and the remove-on-hide flag
    // set above takes the overlay out of its superview.
    overlay->hide(true, kDuration);
    return overlay;
}

std::shared_ptr<ui::LoadingOverlay> LoadingOverlayHints::showError(const std::string& text, ui::View* view)
{
    return show(text, "error.png", view);
}

std::shared_ptr<ui::LoadingOverlay> LoadingOverlayHints::showSuccess(const std::string& text, ui::View* view)
{
    return show(text, "success.png", view);
}

std::shared_ptr<ui::LoadingOverlay> LoadingOverlayHints::showMessag(const std::string& text, ui::View* view)
{
    auto target = targetView(view);
    if (!target) {
        return nullptr;
    }
    auto overlay = ui::LoadingOverlay::showAddedTo(*target, true);
    overlay->setLabelText(text);
    overlay->setRemoveFromSuperViewOnHide(true);
    overlay->setDimBackground(true);
    return overlay;
}
