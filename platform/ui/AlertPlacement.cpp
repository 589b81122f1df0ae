/*
 * Places an alert's box or a sheet against the keyboard and relays keyboard changes into a fresh
 * layout. follow keeps a notification observer in keyboard_ that posts the layout to the main loop
 * after each change; boxFrame and sheetRoom are computations read during that layout, sheetRoom
 * giving the room between the status bar and the keyboard in the backdrop's coordinates.
 */
#include "platform/ui/AlertPlacement.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardAvoider.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// The top on screen of a view.
double topOnScreen(const View& view)
{
    // Window coordinates of the view's top, plus the window's own origin, give the screen
    // position.
    double top = view.convertRectToView(view.bounds(), nullptr).minY();
    if (const Window* window = view.window()) {
        top += window->frame().minY();
    }
    return top;
}

}  // namespace

void AlertPlacement::follow(View& backdrop)
{
    // A weak reference, so the observer does not keep the backdrop alive.
    std::weak_ptr<View> weak = backdrop.sharedView();
    follow([weak] {
        if (auto view = weak.lock()) {
            view->setNeedsLayout();
        }
    });
}

void AlertPlacement::follow(std::function<void()> layout)
{
    // Laid out on the loop's next pass, once every observer of the change
    // answered: the keyboard's bar shows (or went) by then.
    keyboard_ = platform::NotificationCenter::defaultCenter().observe(
        this, kKeyboardWillChangeFrameNotification,
        [layout = std::move(layout)](const platform::Notification&) { platform::RunLoop::main().post(layout); });
}

Rect AlertPlacement::boxFrame(const View& backdrop, Size size)
{
    const Rect b = backdrop.bounds();
    const Rect centred((b.width() - size.width) / 2, (b.height() - size.height) / 2, size.width, size.height);
    // With the keyboard down the box is centred on the backdrop.
    if (!Keyboard::shared().isVisible()) {
        return centred;
    }
    const SheetRoom room = sheetRoom(backdrop);
    // Centred in the room; a box taller than the room would start above it, so its foot goes on
    // the room's foot instead.
    double y = room.top + (room.height() - size.height) / 2;
    if (y < room.top) {
        y = room.foot - size.height;
    }
    // Never lower than the plain centred position.
    return Rect(centred.x(), std::min(y, centred.y()), size.width, size.height);
}

SheetRoom AlertPlacement::sheetRoom(const View& backdrop)
{
    const double top = topOnScreen(backdrop);
    const double foot = backdrop.bounds().height();
    // The status bar's foot and the covered edge, both moved into the backdrop's coordinates; the
    // foot never goes past the backdrop's own height.
    return {Screen::statusBarHeight - top, std::min(foot, KeyboardAvoider::shared().coveredFrom() - top)};
}

bool isInsideAlert(const View& view)
{
    // Walks up the superview chain: a panel, or a view whose delegate is an AlertController,
    // counts.
    for (const View* v = &view; v; v = v->superview()) {
        if (dynamic_cast<const OverlayPanel*>(v) || dynamic_cast<const AlertController*>(v->viewDelegate())) {
            return true;
        }
    }
    return false;
}

}  // namespace ui
