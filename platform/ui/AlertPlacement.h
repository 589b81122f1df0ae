#pragma once

#include "platform/core/NotificationCenter.h"
#include "platform/ui/View.h"

namespace ui {

// Where an alert's box stands. With the keyboard down it is centred on the
// screen; with the keyboard up it is centred in the room between the status
// bar and what covers the screen's foot (the keyboard, or the bar on it), so
// that all of it, its buttons included, shows above them and takes taps. A
// box taller than that room keeps its foot on the room's foot. Alerts follow
// the keyboard while they show: the keyboard coming, going or changing lays
// them out again, so that an alert whose own text input brings the keyboard
// rises above it too.
class AlertPlacement {
public:
    // From now on (until stop(), or the end of this placement) every change
    // of the keyboard lays out `backdrop` again, the view over the whole
    // screen that holds the box.
    void follow(View& backdrop);
    void stop() { keyboard_.reset(); }

    // The frame of a box of `size` in `backdrop`'s coordinates.
    static Rect boxFrame(const View& backdrop, Size size);

private:
    platform::ObserverToken keyboard_;
};

// Whether a view is an alert or an action sheet, or lies inside one.
bool isInsideAlert(const View& view);

}  // namespace ui
