// Test support only (see Testing.h).

#include "platform/ui/Testing.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardAvoider.h"
#include "platform/ui/MoviePlayerViewController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PopupOverlay.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
struct ResponderAccess : Responder {
    static void drop() { forceResign(); }
};
}  // namespace

void resetUiState()
{
    // The responder is dropped first, before the keyboard and windows are reset.
    ResponderAccess::drop();
    // Waiting alerts are dropped, and the overlay is emptied and hidden, so no alert carries into
    // the next case.
    auto overlay = alertOverlayWindow();
    dropWaitingAlerts();
    overlay->removeAllSubviews();
    overlay->setVisible(false);
    // There may be no key window; when there is one, it is only hidden.
    if (Window* key = Window::keyWindow()) {
        key->setVisible(false);
    }
    KeyboardAvoider::shared().reset();
    PopupOverlay::reset();
    ImagePickerEnvironment::shared().reset();
    MenuController::sharedMenuController().reset();
    Pasteboard::generalPasteboard().reset();
    MoviePlayerViewController::resetLog();
    Keyboard::shared().reset();
    Application::shared().reset();
    clearRecordedAnimations();
    setAnimationsEnabled(true);
    NavigationBar::appearance() = {};
    BarButtonItem::appearance() = {};
    TabBarItem::appearance() = {};
    TabBar::appearance() = {};
    ViewController::setViewDidLoadHook({});
    // The default phone-sized screen that tests assume.
    Screen::setBounds(Rect(0, 0, 375, 667));
    Device::setUserInterfaceIdiom(UserInterfaceIdiom::Phone);
    // At most one end call runs: either it clears the flag and the condition fails, or the check
    // below stops the loop.
    while (Window::isIgnoringInteractionEvents()) {
        Window::endIgnoringInteractionEvents();
        if (Window::isIgnoringInteractionEvents()) {
            break;  // transition guards end with their timers (the loop reset drops them)
        }
    }
}

}  // namespace ui
