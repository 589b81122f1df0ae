/*
 * Implements a scroll view whose content offset is its bounds origin. Dragging, from the pan
 * recognizer or from drag(), moves the offset under rubber-band rules. Ending a drag picks a
 * target from velocity or paging and jumps there at once; the end of deceleration and of
 * animations is reported after fixed delays on the main loop. Every offset change goes through
 * applyContentOffset, which tells the menu controller, the subclass hook, the delegate and then
 * the observers, in that order. Zooming scales the delegate's view, resizes the content and shifts
 * the offset to keep an anchor still.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/MenuController.h"

namespace ui {

namespace {

// Below this speed (points per millisecond) a lifted finger leaves the content where it is.
constexpr double kMinimumFlickVelocity = 0.05;

Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace

ScrollView::ScrollView(Rect frame) : View(frame)
{
    setClipsToBounds(true);
    // The finger's pan drives the drag the same way tests do.
    auto pan = std::make_shared<PanGestureRecognizer>([](GestureRecognizer& g) {
        if (auto* scrollView = static_cast<ScrollView*>(g.view())) {
            scrollView->handlePan(static_cast<PanGestureRecognizer&>(g));
        }
    });
    // The raw pointer only identifies the pan in gestureRecognizerShouldBegin; the view keeps the
    // recognizer itself.
    pan_ = pan.get();
    addGestureRecognizer(pan);
}

bool ScrollView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    if (&recognizer != pan_) {
        return View::gestureRecognizerShouldBegin(recognizer);
    }
    if (!scrollEnabled_) {
        return false;
    }
    Point t = pan_->translationInView(nullptr);
    // The dominant axis decides. A translation of (10, -30) is vertical, so the pan begins only if
    // vertical scrolling is possible; this leaves the other direction to other recognizers.
    bool sideways = std::abs(t.x) > std::abs(t.y);
    return sideways ? canScrollHorizontally() : canScrollVertically();
}

ScrollView::~ScrollView()
{
    // Cancels pending end reports so they never fire for this view.
    if (decelerationTimer_) {
        decelerationTimer_->invalidate();
    }
    if (scrollAnimation_) {
        scrollAnimation_->invalidate();
    }
}

std::string ScrollView::dumpDetails() const
{
    char buffer[160];
    Point o = contentOffset();
    std::snprintf(buffer, sizeof buffer, "offset=(%g,%g) content=(%gx%g)", o.x, o.y, contentSize_.width,
                  contentSize_.height);
    std::string text = buffer;
    if (zoomScale_ != 1) {
        std::snprintf(buffer, sizeof buffer, " zoom=%g", zoomScale_);
        text += buffer;
    }
    if (pagingEnabled_) {
        text += " paging";
    }
    if (!scrollEnabled_) {
        text += " scroll-off";
    }
    return text;
}

void ScrollView::handlePan(PanGestureRecognizer& recognizer)
{
    switch (recognizer.state()) {
    case GestureState::Began:
        beginDragging();
        // The translation gathered before recognition is applied at once, so the content catches
        // up with the finger.
        dragTo(recognizer.translationInView(nullptr));
        break;
    case GestureState::Changed:
        dragTo(recognizer.translationInView(nullptr));
        break;
    case GestureState::Ended:
        endDragging(recognizer.velocityInView(nullptr));
        break;
    case GestureState::Cancelled:
    case GestureState::Failed:
        // A cancelled or failed pan ends with zero velocity, so it never flicks.
        endDragging(Point());
        break;
    default:
        break;
    }
}

// --- Content -----------------------------------------------------------------

void ScrollView::setContentSize(Size size)
{
    if (size == contentSize_) {
        return;
    }
    contentSize_ = size;
    notifyObservers(ScrollViewEvent::Kind::ContentSizeDidChange);
}

void ScrollView::setContentInset(const EdgeInsets& inset)
{
    if (inset == contentInset_) {
        return;
    }
    contentInset_ = inset;
    // The subclass hook runs before the observers hear of the change.
    contentInsetDidChange();
    notifyObservers(ScrollViewEvent::Kind::ContentInsetDidChange);
}

std::shared_ptr<void> ScrollView::addObserver(Observer observer)
{
    // Observers are kept only weakly, and expired ones are pruned on each add. The returned
    // pointer is the observer's one owner, and dropping it unsubscribes.
    auto entry = std::make_shared<Observer>(std::move(observer));
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [](const std::weak_ptr<Observer>& o) { return o.expired(); }),
                     observers_.end());
    observers_.push_back(entry);
    return entry;
}

void ScrollView::notifyObservers(ScrollViewEvent::Kind kind, bool willDecelerate)
{
    if (observers_.empty()) {
        return;
    }
    ScrollViewEvent event{kind, willDecelerate};
    // Iterates over a copy, so an observer that adds another observer does not disturb the loop.
    auto snapshot = observers_;
    for (auto& weak : snapshot) {
        if (auto observer = weak.lock()) {
            (*observer)(*this, event);
        }
    }
}

Point ScrollView::minContentOffset() const
{
    // The lowest offset is minus the insets: a top inset of 54 allows offset y -54.
    return {-contentInset_.left, -contentInset_.top};
}

Point ScrollView::maxContentOffset() const
{
    Point lo = minContentOffset();
    // With content height 1000, bottom inset 0 and bounds height 500, max y is 500. Content
    // shorter than the bounds gives max equal to min, so the range collapses to one point.
    double maxX = contentSize_.width + contentInset_.right - bounds().width();
    double maxY = contentSize_.height + contentInset_.bottom - bounds().height();
    return {std::max(lo.x, maxX), std::max(lo.y, maxY)};
}

Point ScrollView::clampedContentOffset(Point offset) const
{
    Point lo = minContentOffset();
    Point hi = maxContentOffset();
    return {std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y)};
}

void ScrollView::applyContentOffset(Point offset)
{
    // An unchanged offset notifies nobody.
    if (offset == contentOffset()) {
        return;
    }
    auto self = weak_from_this().lock();  // a delegate may drop the last owner
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
    MenuController::sharedMenuController().viewScrolled(*this);
    contentOffsetDidChange();
    if (auto d = lockedDelegate()) {
        d->scrollViewDidScroll(*this);
    }
    notifyObservers(ScrollViewEvent::Kind::DidScroll);
}

void ScrollView::setContentOffset(Point offset, bool animated)
{
    if (!animated) {
        applyContentOffset(offset);
        return;
    }
    // The offset jumps at once; only the end report is delayed. A call that does not move reports
    // no end.
    bool moves = !(offset == contentOffset());
    applyContentOffset(offset);
    if (moves) {
        scheduleScrollAnimationEnd();
    }
}

void ScrollView::scheduleScrollAnimationEnd()
{
    // A new animation replaces any pending end report.
    if (scrollAnimation_) {
        scrollAnimation_->invalidate();
    }
    std::weak_ptr<Responder> weak = weak_from_this();
    scrollAnimation_ = platform::RunLoop::main().postDelayed(kAnimationDuration, [weak] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self) {
            return;
        }
        self->scrollAnimation_.reset();
        if (auto d = self->lockedDelegate()) {
            d->scrollViewDidEndScrollingAnimation(*self);
        }
    });
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated)
{
    Rect visible = bounds();
    Point offset = visible.origin;
    // The right edge is checked before the left, so the left edge wins. With visible x 100 to 420
    // and rect x 50 to 450, the offset goes to 130, then to 50.
    if (rect.maxX() > visible.maxX()) {
        offset.x = rect.maxX() - visible.width();
    }
    if (rect.minX() < offset.x) {
        offset.x = rect.minX();
    }
    if (rect.maxY() > visible.maxY()) {
        offset.y = rect.maxY() - visible.height();
    }
    if (rect.minY() < offset.y) {
        offset.y = rect.minY();
    }
    setContentOffset(clampedContentOffset(offset), animated);
}

bool ScrollView::scrollToTop()
{
    if (!scrollsToTop_) {
        return false;
    }
    auto d = lockedDelegate();
    if (d && !d->scrollViewShouldScrollToTop(*this)) {
        return false;
    }
    // Jumps without animation to the top, keeping x. The delegate may veto, and it hears of the
    // scroll afterwards.
    setContentOffset({contentOffset().x, minContentOffset().y}, false);
    if (d) {
        d->scrollViewDidScrollToTop(*this);
    }
    return true;
}

// --- Dragging ------------------------------------------------------------------

bool ScrollView::canScrollHorizontally() const
{
    if (!scrollEnabled_) {
        return false;
    }
    // Scrollable when content plus insets exceed the bounds, or when bouncing is on and this axis
    // always bounces.
    bool larger = contentSize_.width + contentInset_.left + contentInset_.right > bounds().width();
    return larger || (bounces_ && alwaysBounceHorizontal_);
}

bool ScrollView::canScrollVertically() const
{
    if (!scrollEnabled_) {
        return false;
    }
    bool larger = contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height();
    return larger || (bounces_ && alwaysBounceVertical_);
}

Point ScrollView::rubberBandOffset(Point proposed) const
{
    Point result = proposed;
    Point clamped = clampedContentOffset(proposed);
    if (!canScrollHorizontally()) {
        // An axis that cannot scroll stays at its drag start. Without bounce the offset is
        // clamped; with bounce it may pass the edges.
        result.x = dragStartOffset_.x;
    } else if (!bounces_) {
        result.x = clamped.x;
    }
    if (!canScrollVertically()) {
        result.y = dragStartOffset_.y;
    } else if (!bounces_) {
        result.y = clamped.y;
    }
    return result;
}

void ScrollView::stopDeceleration()
{
    if (decelerationTimer_) {
        decelerationTimer_->invalidate();
        decelerationTimer_.reset();
    }
    decelerating_ = false;
}

void ScrollView::beginDragging()
{
    // A second begin during a drag is ignored, so dragStartOffset_ is not reset mid-drag.
    if (!scrollEnabled_ || dragging_) {
        return;
    }
    auto self = weak_from_this().lock();
    stopDeceleration();
    tracking_ = true;
    dragging_ = true;
    dragStartOffset_ = contentOffset();
    lastTranslation_ = Point();
    draggingWillBegin();
    if (keyboardDismissOnDrag_) {
        View* root = this;
        // Editing ends from the topmost ancestor, so any text input in the window loses focus.
        while (root->superview()) {
            root = root->superview();
        }
        root->endEditing(true);
    }
    if (auto d = lockedDelegate()) {
        d->scrollViewWillBeginDragging(*this);
    }
    notifyObservers(ScrollViewEvent::Kind::WillBeginDragging);
}

void ScrollView::dragTo(Point translation)
{
    if (!dragging_) {
        return;
    }
    lastTranslation_ = translation;
    // Translations are measured from the drag start: a finger moved down 40 moves the offset up
    // 40, and the content follows the finger.
    applyContentOffset(rubberBandOffset(dragStartOffset_ - translation));
}

Point ScrollView::pagingTarget(Point velocity) const
{
    Point offset = contentOffset();
    Point target = offset;
    auto axis = [](double current, double start, double page, double v, double lo, double hi) {
        // A page is one bounds extent on the axis. For page 320, current 500 and start 320:
        // velocity 0.1 gives floor(1.56) + 1 = 2, offset 640; velocity 0 rounds to 2; velocity
        // -0.1 gives ceil(1.56) - 1 = 1, offset 320.
        if (page <= 0) {
            return current;
        }
        double position = current / page;
        double startPage = std::round(start / page);
        double index;
        if (v > kMinimumFlickVelocity) {
            index = std::floor(position) + 1;
        } else if (v < -kMinimumFlickVelocity) {
            index = std::ceil(position) - 1;
        } else {
            index = std::round(position);
        }
        // The target page stays within one page of the page where the drag began.
        index = std::clamp(index, startPage - 1, startPage + 1);
        return std::clamp(index * page, lo, hi);
    };
    Point lo = minContentOffset();
    Point hi = maxContentOffset();
    if (canScrollHorizontally()) {
        target.x = axis(offset.x, dragStartOffset_.x, bounds().width(), velocity.x, lo.x, hi.x);
    }
    if (canScrollVertically()) {
        target.y = axis(offset.y, dragStartOffset_.y, bounds().height(), velocity.y, lo.y, hi.y);
    }
    return target;
}

void ScrollView::endDragging(Point fingerVelocity)
{
    if (!dragging_) {
        return;
    }
    auto self = weak_from_this().lock();
    tracking_ = false;
    // The content moves against the finger; the delegate hears points per millisecond.
    Point velocity{canScrollHorizontally() ? -fingerVelocity.x / 1000 : 0,
                   canScrollVertically() ? -fingerVelocity.y / 1000 : 0};
    // A finger moving up at 1500 points per second gives a content velocity of +1.5 points per
    // millisecond.
    Point offset = contentOffset();
    Point natural;
    if (pagingEnabled_) {
        natural = pagingTarget(velocity);
    } else {
        // The coast distance sums a velocity that shrinks by the rate each millisecond. At a rate
        // of 0.998 the coast is 499, so 1.5 points per millisecond travels about 748 points.
        double coast = decelerationRate_ / (1 - decelerationRate_);
        natural = {offset.x + velocity.x * coast, offset.y + velocity.y * coast};
        // An axis slower than the flick threshold stays where it is.
        if (std::abs(velocity.x) < kMinimumFlickVelocity) {
            natural.x = offset.x;
        }
        if (std::abs(velocity.y) < kMinimumFlickVelocity) {
            natural.y = offset.y;
        }
    }
    Point proposed = clampedContentOffset(natural);
    Point target = proposed;
    if (auto d = lockedDelegate()) {
        d->scrollViewWillEndDragging(*this, velocity, target);
    }
    bool delegateMoved = !(target == proposed);
    // Deceleration happens only when the final target differs from the current offset.
    bool willDecelerate = !(target == offset);
    // Cleared before the delegate and the observers run, so they see the drag as over. One of them
    // starting a new drag cancels the deceleration below.
    dragging_ = false;
    if (auto d = lockedDelegate()) {
        d->scrollViewDidEndDragging(*this, willDecelerate);
    }
    notifyObservers(ScrollViewEvent::Kind::DidEndDragging, willDecelerate);
    if (willDecelerate && !dragging_) {
        // Unless the delegate moved the target, the unclamped natural point is passed on, so the
        // clamp inside uses the range as it stands after the handlers.
        startDeceleration(delegateMoved ? target : natural, delegateMoved);
    }
}

void ScrollView::startDeceleration(Point naturalTarget, bool delegateMovedTarget)
{
    auto self = weak_from_this().lock();
    decelerating_ = true;
    if (auto d = lockedDelegate()) {
        d->scrollViewWillBeginDecelerating(*this);
    }
    notifyObservers(ScrollViewEvent::Kind::WillBeginDecelerating);
    // Clamped against the range as it is now: the delegate may have changed
    // the insets when the drag ended (a refresh header keeping itself open).
    applyContentOffset(clampedContentOffset(naturalTarget));
    std::weak_ptr<Responder> weak = weak_from_this();
    if (decelerationTimer_) {
        decelerationTimer_->invalidate();
    }
    // After a fixed delay the end of deceleration is reported, and a pending report is replaced
    // first.
    decelerationTimer_ = platform::RunLoop::main().postDelayed(kDecelerationDuration, [weak] {
        if (auto alive = std::static_pointer_cast<ScrollView>(weak.lock())) {
            alive->finishDeceleration();
        }
    });
}

void ScrollView::finishDeceleration()
{
    decelerationTimer_.reset();
    // A stopDeceleration in the meantime clears the flag, so no end is reported.
    if (!decelerating_) {
        return;
    }
    decelerating_ = false;
    if (auto d = lockedDelegate()) {
        d->scrollViewDidEndDecelerating(*this);
    }
    notifyObservers(ScrollViewEvent::Kind::DidEndDecelerating);
}

void ScrollView::drag(Point translation, Point velocity, int steps)
{
    beginDragging();
    // The translation is split evenly: (0, -90) in 3 steps drags through -30, -60 and -90.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        dragTo({translation.x * i / steps, translation.y * i / steps});
    }
    endDragging(velocity);
}

// --- Zoom ----------------------------------------------------------------------

std::shared_ptr<View> ScrollView::zoomingView() const
{
    auto d = lockedDelegate();
    if (!d) {
        return nullptr;
    }
    return d->viewForZoomingInScrollView(const_cast<ScrollView&>(*this));
}

void ScrollView::applyZoom(double scale, Point anchor, bool report)
{
    auto view = zoomingView();
    if (!view) {
        return;
    }
    double old = zoomScale_;
    Rect oldFrame = view->frame();
    Size base = view->bounds().size;
    zoomScale_ = scale;
    // The scale and a centre that keeps the frame's origin fixed are set together. A 200×100 base
    // at origin (0, 0) with scale 2 gets centre (200, 100) and content 400×200.
    view->setTransform(AffineTransform::scale(scale, scale));
    Size scaled{base.width * scale, base.height * scale};
    view->setCenter({oldFrame.x() + scaled.width / 2, oldFrame.y() + scaled.height / 2});
    setContentSize(scaled);
    // Keep the content under the anchor where it is on screen.
    Point offset = contentOffset();
    Point onScreen = anchor - offset;
    // The anchor is in content coordinates. With anchor (100, 100), offset (0, 0) and a zoom from
    // 1 to 2, the point moves to (200, 200) and the offset becomes (100, 100), so it stays on
    // screen.
    double ratio = old > 0 ? scale / old : 1;
    Point moved{anchor.x * ratio, anchor.y * ratio};
    Point newOffset = clampedContentOffset(moved - onScreen);
    applyContentOffset(newOffset);
    if (report) {
        if (auto d = lockedDelegate()) {
            d->scrollViewDidZoom(*this);
        }
    }
}

void ScrollView::setZoomScale(double scale, bool animated)
{
    auto view = zoomingView();
    if (!view) {
        return;
    }
    // Taking the larger of the two bounds keeps the clamp range valid when the maximum is below
    // the minimum.
    scale = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
    if (scale == zoomScale_) {
        return;
    }
    Rect b = bounds();
    // Zooms about the centre of the visible area.
    applyZoom(scale, {b.midX(), b.midY()}, true);
    if (animated) {
        std::weak_ptr<Responder> weak = weak_from_this();
        if (scrollAnimation_) {
            scrollAnimation_->invalidate();
        }
        scrollAnimation_ = platform::RunLoop::main().postDelayed(kAnimationDuration, [weak] {
            auto self = std::static_pointer_cast<ScrollView>(weak.lock());
            if (!self) {
                return;
            }
            self->scrollAnimation_.reset();
            auto d = self->lockedDelegate();
            auto v = self->zoomingView();
            if (d) {
                d->scrollViewDidEndZooming(*self, v.get(), self->zoomScale_);
            }
        });
    }
}

void ScrollView::zoomToRect(const Rect& rect, bool animated)
{
    auto view = zoomingView();
    if (!view || rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    auto self = weak_from_this().lock();
    Rect b = bounds();
    double scale = std::min(b.width() / rect.width(), b.height() / rect.height());
    scale = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
    Rect before = view->frame();
    Point origin = before.origin;
    if (scale != zoomScale_) {
        // The offset is the anchor so the top-left stays fixed, and the report is withheld because
        // scrollViewDidZoom follows once below.
        applyZoom(scale, contentOffset(), false);
    }
    // Centres the rect: its midpoint, scaled and shifted by the zooming view's former origin,
    // minus half the bounds.
    Point target{origin.x + rect.midX() * scale - b.width() / 2, origin.y + rect.midY() * scale - b.height() / 2};
    applyContentOffset(clampedContentOffset(target));
    if (auto d = lockedDelegate()) {
        d->scrollViewDidZoom(*this);
    }
    std::weak_ptr<Responder> weak = weak_from_this();
    auto finish = [weak] {
        auto alive = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!alive) {
            return;
        }
        alive->scrollAnimation_.reset();
        auto d = alive->lockedDelegate();
        auto v = alive->zoomingView();
        if (d) {
            d->scrollViewDidEndZooming(*alive, v.get(), alive->zoomScale_);
        }
    };
    // A pending end report is cancelled so that only this zoom's end is reported.
    if (scrollAnimation_) {
        scrollAnimation_->invalidate();
        scrollAnimation_.reset();
    }
    if (animated) {
        scrollAnimation_ = platform::RunLoop::main().postDelayed(kAnimationDuration, finish);
    } else {
        // Without animation the end is reported at once.
        finish();
    }
}

void ScrollView::pinch(double scale, Point center)
{
    auto view = zoomingView();
    if (!view || scale <= 0) {
        return;
    }
    auto self = weak_from_this().lock();
    zooming_ = true;
    auto d = lockedDelegate();
    if (d) {
        d->scrollViewWillBeginZooming(*this, view.get());
    }
    // Pinch scales are cumulative: at zoom 1.5, a pinch of 2 asks for 3, clamped to the allowed
    // range.
    double target = std::clamp(zoomScale_ * scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
    applyZoom(target, center, true);
    zooming_ = false;
    if ((d = lockedDelegate())) {
        d->scrollViewDidEndZooming(*this, view.get(), zoomScale_);
    }
}

}  // namespace ui
