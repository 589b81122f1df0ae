/*
 * Implements the control's action registry and its touch tracking. The touch callbacks set the
 * tracking, inside and highlighted flags, call the subclass hooks tappedInside and trackedTo, and
 * then fire the matching event bits through sendActionsForControlEvents. Handlers are held by
 * shared pointer and copied into a local list before any of them runs, so a handler that adds or
 * removes actions only changes later sends. The state setters call stateChanged only on a real
 * change. Each touch callback first takes a shared reference to the view, so the control outlives
 * any handler that drops it.
 */
#include "platform/ui/Control.h"

#include "platform/ui/GestureRecognizer.h"

namespace ui {

Control::Control(Rect frame) : View(frame) {}

// A null handler is refused with id 0. No entry ever gets that id, because ids start at 1 and
// count up, so removeAction(0) finds nothing.
int Control::addAction(unsigned events, Handler handler)
{
    if (!handler) {
        return 0;
    }
    int id = nextId_++;
    actions_.push_back({id, events, std::make_shared<Handler>(std::move(handler))});
    return id;
}

// Removes at most the first entry with this id; an unknown id does nothing.
void Control::removeAction(int id)
{
    for (auto it = actions_.begin(); it != actions_.end(); ++it) {
        if (it->id == id) {
            actions_.erase(it);
            return;
        }
    }
}

// Clears only the given bits from each entry's mask and drops entries left with no events. For
// example, an entry for TouchDown|TouchUpInside stays after removeAllActions(TouchDown) and then
// fires on TouchUpInside only.
void Control::removeAllActions(unsigned events)
{
    std::vector<Entry> kept;
    for (auto& e : actions_) {
        e.events &= ~events;
        if (e.events) {
            kept.push_back(e);
        }
    }
    actions_ = std::move(kept);
}

bool Control::hasActions(unsigned events) const
{
    for (const auto& e : actions_) {
        if (e.events & events) {
            return true;
        }
    }
    return false;
}

void Control::sendActionsForControlEvents(unsigned events)
{
    // The handlers may release the last owner of this control.
    std::shared_ptr<View> self = sharedView();
    // The handlers are gathered first because a handler may add or remove actions, which would
    // break iteration over actions_. The copied shared pointers also keep a removed handler's
    // function alive while it runs.
    std::vector<std::shared_ptr<Handler>> due;
    for (const auto& e : actions_) {
        if (e.events & events) {
            due.push_back(e.handler);
        }
    }
    for (auto& h : due) {
        (*h)(*this);
    }
}

void Control::setEnabled(bool enabled)
{
    if (enabled_ != enabled) {
        enabled_ = enabled;
        // A disabled control cannot stay highlighted. The flag is cleared directly rather than
        // through setHighlighted, so one stateChanged covers both changes.
        if (!enabled) {
            highlighted_ = false;
        }
        stateChanged();
    }
}

void Control::setSelected(bool selected)
{
    if (selected_ != selected) {
        selected_ = selected;
        stateChanged();
    }
}

void Control::setHighlighted(bool highlighted)
{
    if (highlighted_ != highlighted) {
        highlighted_ = highlighted;
        stateChanged();
    }
}

unsigned Control::state() const
{
    unsigned s = ControlStateNormal;
    if (highlighted_) {
        s |= ControlStateHighlighted;
    }
    if (!enabled_) {
        s |= ControlStateDisabled;
    }
    if (selected_) {
        s |= ControlStateSelected;
    }
    return s;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment a)
{
    hAlign_ = a;
    setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment a)
{
    vAlign_ = a;
    setNeedsLayout();
}

View* Control::hitTest(Point point, const Event* event)
{
    if (!enabled_) {
        return nullptr;
    }
    return View::hitTest(point, event);
}

bool Control::blocksAncestorGesture(const GestureRecognizer& recognizer) const
{
    // Only a single-tap, single-touch tap recognizer is blocked. An enabled control thus takes
    // simple taps itself, while double taps and other gestures still reach the ancestor.
    if (!enabled_) {
        return false;
    }
    if (auto* tap = dynamic_cast<const TapGestureRecognizer*>(&recognizer)) {
        return tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1;
    }
    return false;
}

void Control::touchesBegan(const std::vector<Touch>& touches, const Event& event)
{
    if (!enabled_ || touches.empty()) {
        return;
    }
    // Holds the view alive for the rest of the callback, because the handlers run below may drop
    // its last owner.
    auto self = sharedView();
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    unsigned events = ControlEventTouchDown;
    // Only the first touch is looked at. A tap count above one adds the repeat bit to the same
    // send as TouchDown.
    if (touches.front().tapCount > 1) {
        events |= ControlEventTouchDownRepeat;
    }
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(const std::vector<Touch>& touches, const Event& event)
{
    if (!tracking_ || touches.empty()) {
        return;
    }
    auto self = sharedView();
    Point p = touches.front().locationInView(this);
    // The platform keeps a touch "inside" within a margin around the control.
    bool inside = bounds().insetBy(-70, -70).contains(p);
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Enter or Exit is added only on the move that crosses the margin; DragInside or DragOutside
    // is sent on every move.
    if (inside != touchInside_) {
        events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    }
    touchInside_ = inside;
    setHighlighted(inside);
    trackedTo(p);
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const std::vector<Touch>& touches, const Event& event)
{
    if (!tracking_ || touches.empty()) {
        return;
    }
    auto self = sharedView();
    Point p = touches.front().locationInView(this);
    bool inside = bounds().insetBy(-70, -70).contains(p);
    // Tracking stops and the highlight clears before tappedInside and the handlers run, so they
    // see the control at rest.
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    // The hook runs only for an enabled control, but the touch-up event is sent either way.
    if (inside && enabled_) {
        tappedInside(p);
    }
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const std::vector<Touch>& touches, const Event& event)
{
    // Unlike the other callbacks, this one still cancels when the touch list is empty.
    if (!tracking_) {
        return;
    }
    auto self = sharedView();
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

std::string Control::dumpDetails() const
{
    std::string flags;
    if (!enabled_) {
        flags += " disabled";
    }
    if (selected_) {
        flags += " selected";
    }
    if (highlighted_) {
        flags += " highlighted";
    }
    // Drops the leading space of the first flag; for example " disabled selected" becomes
    // "disabled selected".
    return flags.empty() ? flags : flags.substr(1);
}

}  // namespace ui
