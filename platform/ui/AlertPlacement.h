#pragma once

#include <functional>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/View.h"

namespace ui {

// The room between the status bar and what covers the screen's foot, in a
// view's coordinates.
struct SheetRoom {
    double top = 0;
    double foot = 0;
    double height() const { return foot - top; }
};

// Where an alert's box or a sheet stands. With the keyboard down an alert is
// centred on the screen and a sheet stands on the screen's foot; with the
// keyboard up they stand in the room between the status bar and what covers
// the screen's foot (the keyboard, or the bar on it): an alert centred in it,
// a sheet on its foot, so that all of them, their buttons included, show
// above the keyboard and take taps. An alert taller than that room keeps its
// foot on the room's foot; a sheet taller than it scrolls its choices. Both
// follow the keyboard while they show: the keyboard coming, going or
// changing lays them out again, so that an alert whose own text input brings
// the keyboard rises above it too.
class AlertPlacement {
public:
    // From now on (until stop(), or the end of this placement) every change
    // of the keyboard lays out `backdrop` again, the view over the whole
    // screen that holds the box.
    void follow(View& backdrop);
    // The same for a sheet that lays itself out: `layout` runs on the loop's
    // next pass after each change.
    void follow(std::function<void()> layout);
    void stop() { keyboard_.reset(); }

    // The frame of a box of `size` in `backdrop`'s coordinates.
    static Rect boxFrame(const View& backdrop, Size size);
    // The room a sheet in `backdrop` stands in, in `backdrop`'s coordinates:
    // its foot is the backdrop's foot while the keyboard is down.
    static SheetRoom sheetRoom(const View& backdrop);

private:
    platform::ObserverToken keyboard_;
};

// Whether a view is an alert or an action sheet, or lies inside one.
bool isInsideAlert(const View& view);

}  // namespace ui
