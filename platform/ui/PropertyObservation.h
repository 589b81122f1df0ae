#pragma once

#include <functional>
#include <memory>

#include "platform/core/Geometry.h"

namespace ui {

class View;
using platform::Rect;
using platform::Size;

// Watching a view's geometry from outside the view, the way a host keeps an
// eye on the height of a pop-up's list or on the frame of a bar.
//
// An observer is told after every setting of the view's frame, centre or
// transform (the frame accessors included) and of a bounds of a new size,
// with the new value, also when the value did not change; scrolling (a new
// bounds origin) is no change of the frame. Animations apply their end values at once, so a
// frame set inside an animation block is seen at once with its end value.
// Observing ends when the token is released or when the view goes.
using ObservationToken = std::shared_ptr<void>;

[[nodiscard]] ObservationToken observeFrame(View& view, std::function<void(const Rect& frame)> observer);
[[nodiscard]] ObservationToken observeSize(View& view, std::function<void(Size size)> observer);

// How many observers of the view's geometry are still listening.
size_t geometryObserverCount(const View& view);

namespace detail {
// Called by the view after its geometry was set.
void viewGeometryDidChange(View& view);
// Called by the view when it goes.
void forgetGeometryObservers(const View* view);
}  // namespace detail

}  // namespace ui
