/*
 * Keeps the popup overlay's settings in one process-wide Settings record that every accessor reads
 * and writes directly. window() prepares the overlay window on first use.
 */
#include "platform/ui/PopupOverlay.h"

#include <mutex>

#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

struct Settings {
    std::shared_ptr<Window> window;
    bool hidesOnTouchOutside = false;
    std::string cancelText = "取消";
    std::string confirmText = "确定";
};

Settings& settings()
{
    // Allocated and never deleted, so the settings stay usable during static destruction at exit.
    static Settings* s = new Settings();
    return *s;
}

}  // namespace

void PopupOverlay::prepare()
{
    // Each call replaces the kept window with the one alertOverlayWindow returns.
    settings().window = alertOverlayWindow();
}

std::shared_ptr<Window> PopupOverlay::window()
{
    if (!settings().window) {
        prepare();
    }
    return settings().window;
}

void PopupOverlay::setHidesOnTouchOutside(bool hides)
{
    settings().hidesOnTouchOutside = hides;
}

bool PopupOverlay::hidesOnTouchOutside()
{
    return settings().hidesOnTouchOutside;
}

void PopupOverlay::setDefaultCancelText(const std::string& text)
{
    settings().cancelText = text;
}

std::string PopupOverlay::defaultCancelText()
{
    return settings().cancelText;
}

void PopupOverlay::setDefaultConfirmText(const std::string& text)
{
    settings().confirmText = text;
}

std::string PopupOverlay::defaultConfirmText()
{
    return settings().confirmText;
}

void PopupOverlay::reset()
{
    // Restores every field, including clearing the kept window.
    settings() = Settings();
}

}  // namespace ui
