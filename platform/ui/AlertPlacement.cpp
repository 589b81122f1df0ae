#include "platform/ui/AlertPlacement.h"

#include <algorithm>

#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardAvoider.h"
#include "platform/ui/Window.h"

namespace ui {

void AlertPlacement::follow(View& backdrop)
{
    std::weak_ptr<View> weak = backdrop.sharedView();
    // Laid out on the loop's next layout pass, once every observer of the
    // change answered: the keyboard's bar shows (or went) by then.
    keyboard_ = platform::NotificationCenter::defaultCenter().observe(
        this, kKeyboardWillChangeFrameNotification, [weak](const platform::Notification&) {
            if (auto view = weak.lock()) {
                view->setNeedsLayout();
            }
        });
}

Rect AlertPlacement::boxFrame(const View& backdrop, Size size)
{
    const Rect b = backdrop.bounds();
    const Rect centred((b.width() - size.width) / 2, (b.height() - size.height) / 2, size.width, size.height);
    const double coverTop = KeyboardAvoider::shared().coveredFrom();
    if (coverTop >= Screen::height()) {
        return centred;
    }
    // The backdrop's top on screen.
    double top = backdrop.convertRectToView(b, nullptr).minY();
    if (const Window* window = backdrop.window()) {
        top += window->frame().minY();
    }
    const double roomTop = Screen::statusBarHeight - top;
    const double roomFoot = coverTop - top;
    double y = roomTop + (roomFoot - roomTop - size.height) / 2;
    if (y < roomTop) {
        y = roomFoot - size.height;
    }
    return Rect(centred.x(), std::min(y, centred.y()), size.width, size.height);
}

bool isInsideAlert(const View& view)
{
    for (const View* v = &view; v; v = v->superview()) {
        if (dynamic_cast<const OverlayPanel*>(v) || dynamic_cast<const AlertController*>(v->viewDelegate())) {
            return true;
        }
    }
    return false;
}

}  // namespace ui
