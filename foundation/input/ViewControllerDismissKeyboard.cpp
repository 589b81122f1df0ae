/*
 * Attaches one tap recognizer to the screen's view only between the keyboard's will-show and
 * will-hide notifications, so taps reach the view's own controls normally while no keyboard is up;
 * the tap's action ends editing, which hides the keyboard.
 */
#include "foundation/input/ViewControllerDismissKeyboard.h"

#include "platform/core/NotificationCenter.h"
#include "platform/ui/Keyboard.h"

void tapAnywhereToDismissKeyboard(ui::ViewController& screen, ui::GestureRecognizer&)
{
    screen.view()->endEditing(true);
}

void setupForDismissKeyboard(ui::ViewController& screen)
{
    // weak_from_this yields a Responder, hence the casts back to ViewController; the closures hold
    // the screen weakly, and the one recognizer lives on in them.
    std::weak_ptr<ui::Responder> weak = screen.weak_from_this();
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget([weak](ui::GestureRecognizer& recognizer) {
        if (auto self = std::dynamic_pointer_cast<ui::ViewController>(weak.lock())) {
            tapAnywhereToDismissKeyboard(*self, recognizer);
        }
    });
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(nullptr, ui::kKeyboardWillShowNotification, [weak, tap](const platform::Notification&) {
        if (auto self = std::dynamic_pointer_cast<ui::ViewController>(weak.lock())) {
            self->view()->addGestureRecognizer(tap);
        }
    });
    center.addObserver(nullptr, ui::kKeyboardWillHideNotification, [weak, tap](const platform::Notification&) {
        if (auto self = std::dynamic_pointer_cast<ui::ViewController>(weak.lock())) {
            self->view()->removeGestureRecognizer(tap.get());
        }
    });
}
