/*
 * Runs touch-driven state machines that start in Possible and move to Began, Changed or Ended, or
 * else to Failed or Cancelled. Every change goes through setState, which fires the attached
 * actions. Each subclass override first records touches through the base handler, then reads
 * locationInView to decide whether to fail or advance. Recognizers linked by
 * requireGestureRecognizerToFail coordinate: a gesture that wants to begin while a required one is
 * still live parks its wanted state in pendingState_ until dependencyFailed replays it, and a
 * required gesture that recognises forces its waiting dependents to Failed. reset returns a
 * recognizer to Possible, and subclasses also drop their timers and counters there.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/PointDistance.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

// Averages the window positions of the touches, so fingers at (0,0) and (10,20) give (5,10); an
// empty list gives a default Point.
Point centroid(const std::vector<Touch>& touches)
{
    if (touches.empty()) {
        return {};
    }
    Point sum;
    for (const auto& t : touches) {
        sum.x += t.locationInWindow.x;
        sum.y += t.locationInWindow.y;
    }
    return {sum.x / double(touches.size()), sum.y / double(touches.size())};
}

}  // namespace

// A null action is dropped, so actions_ holds only callable targets.
GestureRecognizer::GestureRecognizer(Action action)
{
    if (action) {
        actions_.push_back(std::move(action));
    }
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(Action action)
{
    if (action) {
        actions_.push_back(std::move(action));
    }
}

// Setting the current value again does nothing. Disabling a gesture in Began or Changed fires its
// actions once with Cancelled before reset puts it back to Possible; disabling from Possible only
// resets.
void GestureRecognizer::setEnabled(bool enabled)
{
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    if (!enabled) {
        if (state_ == GestureState::Began || state_ == GestureState::Changed) {
            setState(GestureState::Cancelled);
        }
        reset();
    }
}

// Null or self is ignored, but duplicates are not checked, so registering the same gesture twice
// links it twice. Both sides store weak pointers, so neither link keeps the other gesture alive;
// weak_from_this is empty unless this recognizer is owned by a shared_ptr.
void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other)
{
    if (!other || other.get() == this) {
        return;
    }
    requiredToFail_.push_back(other);
    other->dependents_.push_back(weak_from_this());
}

// The centroid is taken in window coordinates, then converted into the view's space.
Point GestureRecognizer::locationInView(const View* view) const
{
    Point c = centroid(touches_);
    return view ? view->convertPointFromView(c, nullptr) : c;
}

// Keeps only touches still down. When every touch has ended or been cancelled, the whole list is
// kept instead with each phase set to Ended, so numberOfTouches stays above zero and subclasses
// can tell a release by the phase. An empty input leaves touches_ empty.
void GestureRecognizer::recordTouches(const std::vector<Touch>& touches)
{
    touches_.clear();
    for (const auto& t : touches) {
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled) {
            touches_.push_back(t);
        }
    }
    if (touches_.empty() && !touches.empty()) {
        // Keep the last positions so an ended gesture still reports where it ended.
        touches_ = touches;
        for (auto& t : touches_) {
            t.phase = TouchPhase::Ended;
        }
    }
}

void GestureRecognizer::touchesBegan(const std::vector<Touch>& touches, const Event& event)
{
    // Prefers the event's full touch list so the centroid covers every finger down, not only those
    // whose phase changed; the passed set is used only when the event carries none.
    recordTouches(event.touches.empty() ? touches : event.touches);
}

void GestureRecognizer::touchesMoved(const std::vector<Touch>& touches, const Event& event)
{
    recordTouches(event.touches.empty() ? touches : event.touches);
}

void GestureRecognizer::touchesEnded(const std::vector<Touch>& touches, const Event& event)
{
    recordTouches(event.touches.empty() ? touches : event.touches);
}

void GestureRecognizer::touchesCancelled(const std::vector<Touch>& touches, const Event& event)
{
    // No touches are recorded here; a running gesture ends as Cancelled, one still in Possible
    // fails, and finished gestures stay as they are.
    if (state_ == GestureState::Began || state_ == GestureState::Changed) {
        setState(GestureState::Cancelled);
    } else if (state_ == GestureState::Possible) {
        setState(GestureState::Failed);
    }
}

void GestureRecognizer::reset()
{
    // Fires no actions and leaves touches_ and the links between gestures untouched.
    state_ = GestureState::Possible;
    awaitingFailure_ = false;
    pendingState_ = GestureState::Possible;
}

bool GestureRecognizer::shouldBegin()
{
    // The enabled flag, then the delegate if still alive, then the attached view each get a veto,
    // in that order.
    if (!enabled_) {
        return false;
    }
    if (auto d = delegate_.lock()) {
        if (!d->gestureRecognizerShouldBegin(*this)) {
            return false;
        }
    }
    if (view_ && !view_->gestureRecognizerShouldBegin(*this)) {
        return false;
    }
    return true;
}

bool GestureRecognizer::requiredFailuresPending() const
{
    // A required gesture counts as pending only while it still exists, has a view, is enabled and
    // has not Failed or been Cancelled; a required gesture that has Ended still blocks.
    for (const auto& w : requiredToFail_) {
        if (auto other = w.lock()) {
            if (other->view_ && other->enabled_ && other->state_ != GestureState::Failed &&
                other->state_ != GestureState::Cancelled) {
                return true;
            }
        }
    }
    return false;
}

void GestureRecognizer::setState(GestureState next)
{
    // The strong self reference keeps this recognizer alive while dependents and actions run,
    // since an action may drop its last owner; shared_from_this needs ownership by a shared_ptr.
    // Only a move from Possible into Began or Ended is gated; Changed, Cancelled and Failed apply
    // directly.
    auto self = shared_from_this();
    if (state_ == GestureState::Possible && (next == GestureState::Began || next == GestureState::Ended)) {
        // While already waiting, a later request only replaces the parked state, so the last one
        // wins.
        if (awaitingFailure_) {
            pendingState_ = next;
            return;
        }
        if (!shouldBegin()) {
            next = GestureState::Failed;
        } else if (requiredFailuresPending()) {
            awaitingFailure_ = true;
            pendingState_ = next;
            return;
        }
    }
    state_ = next;
    // Failure fires no actions but may release dependents that were waiting on this gesture.
    if (next == GestureState::Failed) {
        awaitingFailure_ = false;
        for (const auto& w : dependents_) {
            if (auto d = w.lock()) {
                d->dependencyFailed();
            }
        }
        return;
    }
    // Recognising makes every dependent still in Possible fail, through dependencyRecognized.
    if (next == GestureState::Began || next == GestureState::Ended) {
        for (const auto& w : dependents_) {
            if (auto d = w.lock()) {
                if (next == GestureState::Began || d->state_ == GestureState::Possible) {
                    d->dependencyRecognized();
                }
            }
        }
    }
    if (next == GestureState::Began || next == GestureState::Changed || next == GestureState::Ended ||
        next == GestureState::Cancelled) {
        fireActions();
    }
}

void GestureRecognizer::dependencyFailed()
{
    // Called on each failure of a required gesture, but acts only once none remain pending. The
    // parked state goes back through setState, so shouldBegin is asked again now and can still
    // turn it into Failed.
    if (!awaitingFailure_ || requiredFailuresPending()) {
        return;
    }
    awaitingFailure_ = false;
    GestureState pending = pendingState_;
    pendingState_ = GestureState::Possible;
    if (state_ == GestureState::Possible) {
        setState(pending);
    }
}

void GestureRecognizer::dependencyRecognized()
{
    // Sets Failed directly rather than through setState, so no actions fire and nothing is parked;
    // gestures already Began or finished are left alone.
    if (state_ == GestureState::Possible) {
        awaitingFailure_ = false;
        pendingState_ = GestureState::Possible;
        state_ = GestureState::Failed;
        // Failing here may release gestures that wait on this one.
        for (const auto& w : dependents_) {
            if (auto d = w.lock()) {
                d->dependencyFailed();
            }
        }
    }
}

void GestureRecognizer::fireActions()
{
    // Holding this recognizer and its view keeps both alive until every action has run.
    auto self = shared_from_this();
    std::shared_ptr<View> view = view_ ? view_->sharedView() : nullptr;
    // Iterates over a copy so an action may add or remove targets without disturbing the loop.
    auto actions = actions_;
    for (auto& action : actions) {
        action(*this);
    }
}

// --- Tap --------------------------------------------------------------------------

void TapGestureRecognizer::touchesBegan(const std::vector<Touch>& touches, const Event& event)
{
    // New touches are ignored while waiting for a failure or once no longer Possible. Each
    // touch-down cancels the pending interval timer, so the next tap must start within
    // maximumTapInterval of the last lift.
    if (isAwaitingFailure() || state() != GestureState::Possible) {
        return;
    }
    GestureRecognizer::touchesBegan(touches, event);
    if (timeout_) {
        timeout_->invalidate();
        timeout_.reset();
    }
    // The first tap fixes the start point; later taps of a multi-tap must land within four times
    // allowableMovement, 40 points, of it.
    if (taps_ == 0) {
        start_ = locationInView(nullptr);
    } else if (distance(start_, locationInView(nullptr)) > allowableMovement * 4) {
        fail();
    }
}

void TapGestureRecognizer::touchesMoved(const std::vector<Touch>& touches, const Event& event)
{
    if (isAwaitingFailure() || state() != GestureState::Possible) {
        return;
    }
    GestureRecognizer::touchesMoved(touches, event);
    // Drifting more than allowableMovement, 10 points, from the first tap's start fails the
    // gesture.
    if (distance(start_, locationInView(nullptr)) > allowableMovement) {
        fail();
    }
}

void TapGestureRecognizer::touchesEnded(const std::vector<Touch>& touches, const Event& event)
{
    if (isAwaitingFailure() || state() != GestureState::Possible) {
        return;
    }
    // The finger count is the larger of the changed set and the event's full list, so fingers
    // lifting in separate events are still counted.
    size_t fingers = std::max(touches.size(), event.touches.size());
    GestureRecognizer::touchesEnded(touches, event);
    if (int(fingers) < touchesRequired_) {
        fail();
        return;
    }
    // With two taps required, the first lift makes taps_ 1 and arms a 0.35 second timer; the
    // second touch-down cancels it and the second lift reaches 2 and ends the gesture.
    ++taps_;
    if (taps_ >= tapsRequired_) {
        setState(GestureState::Ended);
        return;
    }
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    // The timer holds a weak pointer so it never keeps the recognizer alive; it fails the gesture
    // only if it is still Possible and not waiting.
    timeout_ = platform::RunLoop::main().postDelayed(maximumTapInterval, [weak] {
        auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock());
        if (self && self->state() == GestureState::Possible && !self->isAwaitingFailure()) {
            self->timeout_.reset();
            self->fail();
        }
    });
}

void TapGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    // Clearing the count and stopping the timer keeps a stale timeout from failing the next
    // gesture.
    taps_ = 0;
    if (timeout_) {
        timeout_->invalidate();
        timeout_.reset();
    }
}

// --- Long press -------------------------------------------------------------------

void LongPressGestureRecognizer::touchesBegan(const std::vector<Touch>& touches, const Event& event)
{
    if (state() != GestureState::Possible || isAwaitingFailure()) {
        return;
    }
    GestureRecognizer::touchesBegan(touches, event);
    start_ = locationInView(nullptr);
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    // Invalidating the earlier timer first means only the latest touch-down can begin the press.
    if (timer_) {
        timer_->invalidate();
    }
    timer_ = platform::RunLoop::main().postDelayed(minimumPressDuration_, [weak] {
        auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        // The press begins only if the gesture is still Possible and a finger is down; after a
        // release recordTouches keeps the touches marked Ended, which this check rejects.
        if (self && self->state() == GestureState::Possible && self->numberOfTouches() > 0 &&
            self->currentTouches().front().phase != TouchPhase::Ended) {
            self->timer_.reset();
            self->setState(GestureState::Began);
        }
    });
}

void LongPressGestureRecognizer::touchesMoved(const std::vector<Touch>& touches, const Event& event)
{
    // Runs even while waiting for a failure. In Possible, moving past allowableMovement_ from the
    // touch-down point stops the timer and fails; once begun, every move reports Changed.
    GestureRecognizer::touchesMoved(touches, event);
    if (state() == GestureState::Possible) {
        if (distance(start_, locationInView(nullptr)) > allowableMovement_) {
            if (timer_) {
                timer_->invalidate();
                timer_.reset();
            }
            fail();
        }
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const std::vector<Touch>& touches, const Event& event)
{
    GestureRecognizer::touchesEnded(touches, event);
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    // A release before the timer fired fails the gesture; after it fired, the press Ends.
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Ended);
    } else if (state() == GestureState::Possible) {
        fail();
    }
}

void LongPressGestureRecognizer::touchesCancelled(const std::vector<Touch>& touches, const Event& event)
{
    // The timer is stopped first so it cannot begin a press the base handler is cancelling or
    // failing.
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    GestureRecognizer::touchesCancelled(touches, event);
}

void LongPressGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

// --- Pan --------------------------------------------------------------------------

namespace {

// A vector given in window coordinates, expressed in `view`'s coordinate space.
Point vectorInView(Point v, const View* view)
{
    if (!view) {
        return v;
    }
    // Converting both the origin and the tip and subtracting removes the offset between spaces, so
    // only the scaling between them applies to the vector.
    Point a = view->convertPointFromView({0, 0}, nullptr);
    Point b = view->convertPointFromView(v, nullptr);
    return {b.x - a.x, b.y - a.y};
}

// The reverse of vectorInView: a vector in `view`'s space expressed in window coordinates, by the
// same origin subtraction.
Point vectorToWindow(Point v, const View* view)
{
    if (!view) {
        return v;
    }
    Point a = view->convertPointToView({0, 0}, nullptr);
    Point b = view->convertPointToView(v, nullptr);
    return {b.x - a.x, b.y - a.y};
}

}  // namespace

Point PanGestureRecognizer::translationInView(const View* view) const
{
    return vectorInView({current_.x - start_.x, current_.y - start_.y}, view);
}

// Moves start_ so the current translation equals the given one: with current_ at (100,100) and a
// translation of (0,0), start_ becomes (100,100) and later moves are measured from there.
void PanGestureRecognizer::setTranslation(Point translation, const View* view)
{
    Point w = vectorToWindow(translation, view);
    start_ = {current_.x - w.x, current_.y - w.y};
}

Point PanGestureRecognizer::velocityInView(const View* view) const
{
    return vectorInView(velocity_, view);
}

void PanGestureRecognizer::touchesBegan(const std::vector<Touch>& touches, const Event& event)
{
    if (state() != GestureState::Possible || isAwaitingFailure()) {
        return;
    }
    GestureRecognizer::touchesBegan(touches, event);
    // All three points start at the touch-down centroid, so translation and velocity begin at
    // zero; a timestamp of zero or less falls back to the run loop's clock.
    start_ = current_ = lastPoint_ = locationInView(nullptr);
    velocity_ = {};
    lastTime_ = event.timestamp > 0 ? event.timestamp : platform::RunLoop::main().now();
}

void PanGestureRecognizer::touchesMoved(const std::vector<Touch>& touches, const Event& event)
{
    if (isFinished() || isAwaitingFailure()) {
        return;
    }
    GestureRecognizer::touchesMoved(touches, event);
    current_ = locationInView(nullptr);
    platform::TimeInterval t = event.timestamp > 0 ? event.timestamp : platform::RunLoop::main().now();
    double dt = t - lastTime_;
    // Velocity covers the last step only: 12 points in 0.02 seconds gives 600 points per second.
    // Equal timestamps keep the previous velocity.
    if (dt > 0) {
        velocity_ = {(current_.x - lastPoint_.x) / dt, (current_.y - lastPoint_.y) / dt};
    }
    lastTime_ = t;
    lastPoint_ = current_;
    // Begins once the centroid is minimumMovement, 10 points, from the start; every later move
    // reports Changed.
    if (state() == GestureState::Possible) {
        if (distance(start_, current_) >= minimumMovement) {
            setState(GestureState::Began);
        }
    } else {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const std::vector<Touch>& touches, const Event& event)
{
    if (isFinished()) {
        return;
    }
    GestureRecognizer::touchesEnded(touches, event);
    // A release before the pan began fails it.
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Ended);
    } else {
        fail();
    }
}

void PanGestureRecognizer::touchesCancelled(const std::vector<Touch>& touches, const Event& event)
{
    GestureRecognizer::touchesCancelled(touches, event);
}

void PanGestureRecognizer::reset()
{
    // start_ and current_ are kept, since touchesBegan sets them again.
    GestureRecognizer::reset();
    velocity_ = {};
}

// --- Swipe ------------------------------------------------------------------------

bool SwipeGestureRecognizer::matches(Point d) const
{
    // A stroke is horizontal when at least minimumDistance wide and its vertical part is under
    // half the horizontal, and the reverse for vertical. (60,20) is horizontal since 20 < 30,
    // matching only if SwipeRight is set; (60,35) is neither.
    bool horizontal = std::abs(d.x) >= minimumDistance && std::abs(d.y) < std::abs(d.x) / 2;
    bool vertical = std::abs(d.y) >= minimumDistance && std::abs(d.x) < std::abs(d.y) / 2;
    return (horizontal && d.x > 0 && (direction_ & SwipeRight)) ||
           (horizontal && d.x < 0 && (direction_ & SwipeLeft)) || (vertical && d.y > 0 && (direction_ & SwipeDown)) ||
           (vertical && d.y < 0 && (direction_ & SwipeUp));
}

void SwipeGestureRecognizer::touchesBegan(const std::vector<Touch>& touches, const Event& event)
{
    if (state() != GestureState::Possible || isAwaitingFailure()) {
        return;
    }
    GestureRecognizer::touchesBegan(touches, event);
    start_ = locationInView(nullptr);
}

void SwipeGestureRecognizer::touchesMoved(const std::vector<Touch>& touches, const Event& event)
{
    if (state() != GestureState::Possible || isAwaitingFailure()) {
        return;
    }
    GestureRecognizer::touchesMoved(touches, event);
    Point p = locationInView(nullptr);
    if (matches({p.x - start_.x, p.y - start_.y})) {
        // Recognises mid-stroke as soon as the offset matches, without waiting for the lift.
        setState(GestureState::Ended);
    }
}

void SwipeGestureRecognizer::touchesEnded(const std::vector<Touch>& touches, const Event& event)
{
    if (state() != GestureState::Possible || isAwaitingFailure()) {
        return;
    }
    GestureRecognizer::touchesEnded(touches, event);
    Point p = locationInView(nullptr);
    if (matches({p.x - start_.x, p.y - start_.y})) {
        setState(GestureState::Ended);
    } else {
        fail();
    }
}

// --- Pinch ------------------------------------------------------------------------

double PinchGestureRecognizer::distance() const
{
    const auto& t = currentTouches();
    // Only the first two touches count; fewer than two give 0, which callers treat as no pinch.
    if (t.size() < 2) {
        return 0;
    }
    return ui::distance(t[0].locationInWindow, t[1].locationInWindow);
}

// Rebases later moves: scale grows from the given value in proportion to the finger distance
// measured now. With fewer than two touches the old startDistance_ is kept.
void PinchGestureRecognizer::setScale(double scale)
{
    scaleBase_ = scale;
    scale_ = scale;
    double d = distance();
    if (d > 0) {
        startDistance_ = d;
    }
}

void PinchGestureRecognizer::touchesBegan(const std::vector<Touch>& touches, const Event& event)
{
    if (isFinished() || isAwaitingFailure()) {
        return;
    }
    GestureRecognizer::touchesBegan(touches, event);
    // Start distance and scale are set only once two fingers are down; touchesMoved does nothing
    // until then.
    if (numberOfTouches() >= 2) {
        startDistance_ = distance();
        scaleBase_ = 1;
        scale_ = 1;
        lastTime_ = event.timestamp > 0 ? event.timestamp : platform::RunLoop::main().now();
    }
}

void PinchGestureRecognizer::touchesMoved(const std::vector<Touch>& touches, const Event& event)
{
    if (isFinished() || isAwaitingFailure()) {
        return;
    }
    GestureRecognizer::touchesMoved(touches, event);
    if (numberOfTouches() < 2 || startDistance_ <= 0) {
        return;
    }
    double previous = scale_;
    // With startDistance_ 100 and fingers now 150 apart, scale_ becomes 1.5 times scaleBase_.
    // Velocity is the scale change per second between moves with rising timestamps.
    scale_ = scaleBase_ * distance() / startDistance_;
    platform::TimeInterval t = event.timestamp > 0 ? event.timestamp : platform::RunLoop::main().now();
    if (t > lastTime_) {
        velocity_ = (scale_ - previous) / (t - lastTime_);
    }
    lastTime_ = t;
    if (state() == GestureState::Possible) {
        // Begins once the finger distance has changed by 5 points from the start, in either
        // direction.
        if (std::abs(distance() - startDistance_) >= 5) {
            setState(GestureState::Began);
        }
    } else {
        setState(GestureState::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const std::vector<Touch>& touches, const Event& event)
{
    if (isFinished()) {
        return;
    }
    // Ends a pinch that began; a release while still Possible fails.
    if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Ended);
    } else {
        fail();
    }
}

void PinchGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    // Clearing startDistance_ makes moves ignored until two fingers are down again.
    scale_ = 1;
    scaleBase_ = 1;
    startDistance_ = 0;
    velocity_ = 0;
}

}  // namespace ui
