/*
 * Keeps a process-wide registry of windows, recording creation order, the key window, the screen
 * bounds and interaction blocking, and routes touches from a window to gesture recognizers and the
 * touched view. A window hosts a root controller's view and brackets its visibility changes with
 * that controller's appearance calls. sendEvent runs one touch sequence at a time: a Began touch
 * hit-tests, keeps the touched view weakly and collects the enabled recognizers along its
 * superview chain; later phases reuse that set; Ended or Cancelled clears it. Recognizers are fed
 * before the view, and once one claims the touches the view gets touchesCancelled once and nothing
 * more for that sequence.
 */
#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/PointDistance.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {

struct WindowRegistry {
    std::vector<Window*> windows;
    // Cleared when the key window hides or is destroyed.
    Window* key = nullptr;
    // Source for each window's order_, so windows of equal level sort by creation.
    uint64_t nextOrder = 1;
    // Nesting count from begin/endIgnoringInteractionEvents.
    int ignoring = 0;
    // Weak handles to transition tokens; interaction is ignored while any of them is alive.
    std::vector<std::weak_ptr<void>> transitionGuards;
    // Returned by Screen::bounds until Screen::setBounds replaces it.
    Rect screen{0, 0, 375, 667};
};

WindowRegistry& windowRegistry()
{
    // Never destroyed: windows held by other statics unregister at exit.
    static WindowRegistry* r = new WindowRegistry;
    return *r;
}

}  // namespace

Rect Screen::bounds()
{
    return windowRegistry().screen;
}

void Screen::setBounds(const Rect& bounds)
{
    windowRegistry().screen = bounds;
}

Window::Window(Rect frame) : View(frame)
{
    // Windows start hidden; makeKeyAndVisible or setVisible shows them.
    setHidden(true);
    auto& r = windowRegistry();
    order_ = r.nextOrder++;
    r.windows.push_back(this);
}

Window::~Window()
{
    auto& r = windowRegistry();
    r.windows.erase(std::remove(r.windows.begin(), r.windows.end(), this), r.windows.end());
    if (r.key == this) {
        r.key = nullptr;
    }
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    auto self = sharedView();
    std::shared_ptr<ViewController> old = root_;
    if (old == controller) {
        return;
    }
    bool visible = !isHidden();
    // Screens the old root presented are torn down without animation, getting disappear calls only
    // when this window is shown.
    if (old) {
        // Screens the old root presented go with it.
        for (auto p = old->presented_; p; p = p->presented_) {
            if (visible) {
                p->beginAppearanceTransition(false, false);
            }
            if (p->view_) {
                p->view_->removeFromSuperview();
            }
            if (visible) {
                p->endAppearanceTransition();
            }
        }
        if (visible) {
            old->beginAppearanceTransition(false, false);
        }
        // The old root's view is removed only if it is still a direct subview of this window.
        if (old->view_ && old->view_->superview() == this) {
            old->view_->removeFromSuperview();
        }
    }
    root_ = controller;
    if (controller) {
        const auto& view = controller->view();
        view->setFrame(bounds());
        view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        if (visible) {
            // The new root begins appearing before its view is inserted; its end comes after the
            // old root's end, so didDisappear precedes didAppear.
            controller->beginAppearanceTransition(true, false);
        }
        // Index 0 puts the root view behind every other subview of the window.
        insertSubview(view, 0);
    }
    if (old && visible) {
        old->endAppearanceTransition();
    }
    if (controller && visible) {
        controller->endAppearanceTransition();
    }
    setNeedsLayout();
}

void Window::makeKeyAndVisible()
{
    setVisible(true);
    makeKeyWindow();
}

void Window::makeKeyWindow()
{
    windowRegistry().key = this;
}

bool Window::isKeyWindow() const
{
    return windowRegistry().key == this;
}

void Window::setVisible(bool visible)
{
    // Returns when the window is already in the requested state.
    if (visible == !isHidden()) {
        return;
    }
    auto self = sharedView();
    auto root = root_;
    if (root) {
        // Appearance begins before the hidden flag changes and ends after it.
        root->beginAppearanceTransition(visible, false);
    }
    setHidden(!visible);
    if (root) {
        root->endAppearanceTransition();
    }
    // Hiding the key window leaves no key window.
    if (!visible && windowRegistry().key == this) {
        windowRegistry().key = nullptr;
    }
    setNeedsLayout();
}

Window* Window::keyWindow()
{
    return windowRegistry().key;
}

std::shared_ptr<Window> Window::keyWindowShared()
{
    Window* key = windowRegistry().key;
    // Null when there is no key window.
    return key ? std::static_pointer_cast<Window>(key->sharedView()) : nullptr;
}

std::vector<Window*> Window::windows()
{
    std::vector<Window*> list = windowRegistry().windows;
    // Ascending by level, then by creation: levels 0 and 1 put level 0 first, and within a level
    // the later window comes last, giving back-to-front order.
    std::stable_sort(list.begin(), list.end(), [](Window* a, Window* b) {
        if (a->level_ != b->level_) {
            return a->level_ < b->level_;
        }
        return a->order_ < b->order_;
    });
    return list;
}

std::vector<Window*> Window::visibleWindows()
{
    std::vector<Window*> list;
    for (Window* w : windows()) {
        if (!w->isHidden()) {
            list.push_back(w);
        }
    }
    return list;
}

Window* Window::windowAt(Point screenPoint)
{
    auto list = visibleWindows();
    // Tries the front-most window first; a screen point (100, 200) in a window at (0, 20) is
    // tested as (100, 180).
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Window* w = *it;
        Point local = {screenPoint.x - w->frame().x(), screenPoint.y - w->frame().y()};
        if (w->hitTest(local)) {
            return w;
        }
    }
    return nullptr;
}

void Window::layoutAllWindows()
{
    // Strong references are gathered first, so a window destroyed during layout cannot change the
    // registry vector while it is walked.
    std::vector<std::shared_ptr<View>> alive;
    for (Window* w : windowRegistry().windows) {
        if (auto s = w->sharedView()) {
            alive.push_back(std::move(s));
        }
    }
    for (auto& w : alive) {
        w->layoutIfNeeded();
    }
}

void Window::beginIgnoringInteractionEvents()
{
    ++windowRegistry().ignoring;
}

void Window::endIgnoringInteractionEvents()
{
    auto& r = windowRegistry();
    // Extra end calls stop at zero.
    if (r.ignoring > 0) {
        --r.ignoring;
    }
}

std::shared_ptr<void> Window::ignoreInteractionDuringTransition()
{
    // The caller holds the token; expired entries are pruned each time a new guard is made.
    auto token = std::make_shared<int>(0);
    auto& guards = windowRegistry().transitionGuards;
    guards.erase(std::remove_if(guards.begin(), guards.end(), [](const auto& w) { return w.expired(); }),
                 guards.end());
    guards.push_back(token);
    return token;
}

bool Window::isIgnoringInteractionEvents()
{
    auto& r = windowRegistry();
    if (r.ignoring > 0) {
        return true;
    }
    for (const auto& g : r.transitionGuards) {
        if (!g.expired()) {
            return true;
        }
    }
    return false;
}

Responder* Window::nextResponder() const
{
    return &Application::shared();
}

void Window::collectGestures(View* hit)
{
    // Walks from the hit view upward; a recognizer on ancestor v is skipped when a view between
    // the hit view and v blocks it.
    active_.clear();
    for (View* v = hit; v; v = v->superview()) {
        for (const auto& g : v->gestureRecognizers()) {
            if (!g->isEnabled()) {
                continue;
            }
            bool blocked = false;
            for (View* u = hit; u && u != v; u = u->superview()) {
                if (u->blocksAncestorGesture(*g)) {
                    blocked = true;
                    break;
                }
            }
            if (!blocked) {
                active_.push_back(g);
            }
        }
    }
}

bool Window::gesturesClaimTouches() const
{
    for (const auto& g : active_) {
        GestureState s = g->state();
        // A recognizer claims the touches only if it cancels touches in its view and is in Began,
        // Changed or Ended.
        if (g->cancelsTouchesInView() &&
            (s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended)) {
            return true;
        }
    }
    return false;
}

void Window::sendEvent(const Event& incoming)
{
    // Events arriving while interaction is ignored are dropped, whatever their phase.
    if (incoming.touches.empty() || isIgnoringInteractionEvents()) {
        return;
    }
    auto self = sharedView();
    Event event = incoming;
    platform::TimeInterval now = platform::RunLoop::main().now();
    // A non-positive timestamp is replaced with the current run-loop time.
    if (event.timestamp <= 0) {
        event.timestamp = now;
    }
    // The first touch's phase decides handling for every touch in the event.
    TouchPhase phase = event.touches.front().phase;

    // A Began arriving while a sequence is tracked is handled as a continuation of it.
    if (phase == TouchPhase::Began && !tracking_) {
        // The edit menu goes on a touch outside it; the touch goes on.
        MenuController::sharedMenuController().touchBegan(*this);
        Point p = event.touches.front().locationInWindow;
        View* hit = hitTest(p, &event);
        touched_ = hit ? hit->sharedView() : std::shared_ptr<View>();
        // Gestures that finished earlier start over with a new sequence.
        for (View* v = hit; v; v = v->superview()) {
            for (const auto& g : v->gestureRecognizers()) {
                if (g->isFinished()) {
                    g->reset();
                }
            }
        }
        collectGestures(hit);
        cancelledToView_ = false;
        tracking_ = true;
        // Counts taps: if the last sequence ended at 1.0, a touch at 1.2 within maximumTapInterval
        // and within 40 of the last Began point makes the count 2; otherwise it restarts at 1.
        if (lastTapTime_ >= 0 && now - lastTapTime_ <= TapGestureRecognizer::maximumTapInterval &&
            distance(p, lastTapPoint_) <= 40) {
            ++lastTapCount_;
        } else {
            lastTapCount_ = 1;
        }
        lastTapPoint_ = p;
    }
    if (!tracking_) {
        return;
    }
    std::shared_ptr<View> view = touched_.lock();
    for (auto& t : event.touches) {
        t.window = this;
        t.view = view;
        t.tapCount = lastTapCount_;
        if (t.timestamp <= 0) {
            t.timestamp = event.timestamp;
        }
    }
    std::vector<Touch> touches = event.touches;

    // The loops below walk a copy, so changes to active_ during callbacks do not disturb them.
    auto active = active_;
    // Gestures that may not run alongside a recognised one fail.
    auto failOthers = [&active](const std::shared_ptr<GestureRecognizer>& g) {
        for (const auto& other : active) {
            if (other == g || other->state() != GestureState::Possible || other->isAwaitingFailure()) {
                continue;
            }
            bool together = false;
            if (auto d = g->delegate()) {
                together = d->gestureRecognizerShouldRecognizeSimultaneously(*g, *other);
            }
            if (auto d = other->delegate(); d && !together) {
                together = d->gestureRecognizerShouldRecognizeSimultaneously(*other, *g);
            }
            if (!together) {
                other->reset();
                other->state_ = GestureState::Failed;
                for (const auto& w : other->dependents_) {
                    if (auto dep = w.lock()) {
                        dep->dependencyFailed();
                    }
                }
            }
        }
    };
    // A gesture recognised between two touch events (a long press, from its
    // timer) keeps the others from recognising on this one, a tap on the
    // finger's lift among them.
    for (const auto& g : active) {
        // Handles recognition that happened between events before this event reaches anyone.
        if (g->view() && (g->state() == GestureState::Began || g->state() == GestureState::Changed)) {
            failOthers(g);
        }
    }
    for (const auto& g : active) {
        // Skips recognizers detached from a view, disabled or already finished.
        if (!g->view() || !g->isEnabled() || g->isFinished()) {
            continue;
        }
        GestureState before = g->state();
        if (phase == TouchPhase::Began) {
            bool receive = true;
            if (auto d = g->delegate()) {
                receive = d->gestureRecognizerShouldReceiveTouch(*g, touches.front());
            }
            // Declining skips only the Began delivery; later phases of the sequence still reach
            // this recognizer.
            if (!receive) {
                continue;
            }
            g->touchesBegan(touches, event);
        } else if (phase == TouchPhase::Moved || phase == TouchPhase::Stationary) {
            g->touchesMoved(touches, event);
        } else if (phase == TouchPhase::Ended) {
            g->touchesEnded(touches, event);
        } else {
            g->touchesCancelled(touches, event);
        }
        GestureState after = g->state();
        // Recognition is a move from Possible to Began (continuous gestures) or to Ended (discrete
        // ones).
        bool recognized = before == GestureState::Possible &&
                          (after == GestureState::Began || after == GestureState::Ended);
        if (recognized) {
            failOthers(g);
        }
    }

    // The cancellation goes out once per sequence; cancelledToView_ then keeps the view from
    // getting any further phase.
    if (view && !cancelledToView_ && gesturesClaimTouches()) {
        cancelledToView_ = true;
        view->touchesCancelled(touches, event);
    } else if (view && !cancelledToView_) {
        switch (phase) {
        case TouchPhase::Began:
            view->touchesBegan(touches, event);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            view->touchesMoved(touches, event);
            break;
        case TouchPhase::Ended:
            view->touchesEnded(touches, event);
            break;
        case TouchPhase::Cancelled:
            view->touchesCancelled(touches, event);
            break;
        }
    }

    // Cancelled also ends the sequence and sets lastTapTime_, so it counts toward the next tap
    // interval.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        tracking_ = false;
        lastTapTime_ = now;
        active_.clear();
        touched_.reset();
    }
}

}  // namespace ui
