#pragma once

#include <memory>
#include <string>

#include "platform/ui/LoadingOverlay.h"

// Pictured results and the dimmed message on the loading overlay. A null view
// means the key window.
struct LoadingOverlayHints {
    static constexpr double kDuration = 0.7;

    // The text with the named picture of the overlay's own folder, for 0.7 seconds.
    static std::shared_ptr<ui::LoadingOverlay> show(const std::string& text, const std::string& icon, ui::View* view);
    static std::shared_ptr<ui::LoadingOverlay> showError(const std::string& text, ui::View* view);
    static std::shared_ptr<ui::LoadingOverlay> showSuccess(const std::string& text, ui::View* view);
    // A dimmed overlay with the text that stays until the caller hides it.
    static std::shared_ptr<ui::LoadingOverlay> showMessag(const std::string& text, ui::View* view);
};
