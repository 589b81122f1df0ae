#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"

namespace ui {

class PanGestureRecognizer;
class ScrollView;

// A delegate the view does not own. Either weak (the delegate is held by a
// std::shared_ptr elsewhere, as screens are) or plain (an owner further up
// the tree that outlives the view, such as a cell that is the delegate of
// its own collection view and sets itself while it is being constructed).
template <class T>
class DelegateRef {
public:
    void set(std::weak_ptr<T> delegate)
    {
        weak_ = std::move(delegate);
        raw_ = nullptr;
    }
    void set(T* delegate)
    {
        weak_.reset();
        raw_ = delegate;
    }
    // Keeps a weakly held delegate alive for the length of a call.
    std::shared_ptr<T> lock() const
    {
        if (raw_) {
            return std::shared_ptr<T>(std::shared_ptr<T>(), raw_);
        }
        return weak_.lock();
    }
    T* get() const { return raw_ ? raw_ : weak_.lock().get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    std::weak_ptr<T> weak_;
    T* raw_ = nullptr;
};

// Scroll view callbacks; every one is optional.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    // Any change of the content offset: drags, deceleration, code.
    virtual void scrollViewDidScroll(ScrollView& scrollView) {}
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
    // The finger lifts with `velocity` (points per second); the delegate may
    // move the offset the content will come to rest at.
    virtual void scrollViewWillEndDragging(ScrollView& scrollView, Point velocity, Point& targetContentOffset) {}
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) {}
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
    // After an animated setContentOffset, scrollRectToVisible or scroll to a row.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {}

    // The content view that zooms; none: the scroll view does not zoom.
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView& scrollView) { return nullptr; }
    virtual void scrollViewWillBeginZooming(ScrollView& scrollView, View* view) {}
    virtual void scrollViewDidZoom(ScrollView& scrollView) {}
    virtual void scrollViewDidEndZooming(ScrollView& scrollView, View* view, double scale) {}

    virtual bool scrollViewShouldScrollToTop(ScrollView& scrollView) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView& scrollView) {}
};

// What a scroll view tells its observers.
struct ScrollViewEvent {
    enum class Kind {
        DidScroll,
        WillBeginDragging,
        DidEndDragging,
        WillBeginDecelerating,
        DidEndDecelerating,
        ContentSizeDidChange,
        ContentInsetDidChange,
    };
    Kind kind = Kind::DidScroll;
    // DidEndDragging: the content coasts on (or springs back) after the release.
    bool willDecelerate = false;
};

// A view whose bounds origin (the content offset) moves over a larger
// content. Headless, movements take effect at once and their end callbacks
// (end of deceleration, end of a scrolling animation) come after the
// animation's duration on the main run loop's clock.
class ScrollView : public View {
public:
    // Length of animated offset and zoom changes.
    static constexpr double kAnimationDuration = 0.3;
    // Length of the coasting after a drag ends with a velocity or out of range.
    static constexpr double kDecelerationDuration = 0.5;
    // Normal deceleration: the fraction of velocity kept per millisecond.
    static constexpr double kDecelerationRateNormal = 0.998;
    static constexpr double kDecelerationRateFast = 0.99;

    explicit ScrollView(Rect frame = Rect());
    ~ScrollView() override;

    std::string className() const override { return "ScrollView"; }
    std::string dumpDetails() const override;

    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_.set(std::move(delegate)); }
    void setDelegate(ScrollViewDelegate* delegate) { delegate_.set(delegate); }
    ScrollViewDelegate* delegate() const { return delegate_.get(); }

    // --- Content ------------------------------------------------------------
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset) { setContentOffset(offset, false); }
    void setContentOffset(Point offset, bool animated);
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size size);
    const EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset);
    const EdgeInsets& scrollIndicatorInsets() const { return scrollIndicatorInsets_; }
    void setScrollIndicatorInsets(const EdgeInsets& inset) { scrollIndicatorInsets_ = inset; }

    // The range the content offset rests in: from minus the leading insets to
    // the content's far edge plus the trailing insets minus the bounds.
    Point minContentOffset() const;
    Point maxContentOffset() const;
    Point clampedContentOffset(Point offset) const;

    // Scrolls as little as needed to show `rect` (content coordinates).
    void scrollRectToVisible(const Rect& rect, bool animated);
    // A tap on the status bar: back to the top when allowed.
    bool scrollToTop();

    // --- Behaviour ----------------------------------------------------------
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool on) { pagingEnabled_ = on; }
    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsHorizontalIndicator_ = on; }
    bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool on) { showsVerticalIndicator_ = on; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool on) { directionalLock_ = on; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool on) { delaysContentTouches_ = on; }
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool on) { canCancelContentTouches_ = on; }
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double rate) { decelerationRate_ = rate; }
    bool keyboardDismissOnDrag() const { return keyboardDismissOnDrag_; }
    void setKeyboardDismissOnDrag(bool on) { keyboardDismissOnDrag_ = on; }
    void flashScrollIndicators() {}

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    bool isZooming() const { return zooming_; }
    bool isZoomBouncing() const { return false; }
    // An animated offset or zoom change whose end has not been reported yet.
    bool isAnimatingScroll() const { return scrollAnimation_ != nullptr; }

    // --- Zoom ---------------------------------------------------------------
    double zoomScale() const { return zoomScale_; }
    void setZoomScale(double scale) { setZoomScale(scale, false); }
    void setZoomScale(double scale, bool animated);
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double scale) { minimumZoomScale_ = scale; }
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double scale) { maximumZoomScale_ = scale; }
    bool bouncesZoom() const { return bouncesZoom_; }
    void setBouncesZoom(bool on) { bouncesZoom_ = on; }
    // Zooms so that `rect` (in the zooming view's own coordinates) fills the
    // bounds as far as the scale limits allow, centred where the content allows.
    void zoomToRect(const Rect& rect, bool animated);

    // --- Driving (the pan and pinch of a finger; tests use these) ------------
    // Touch down and start dragging. Stops a running deceleration.
    void beginDragging();
    // Moves the content with the finger: `translation` is the finger's total
    // movement since beginDragging (content moves the opposite way).
    void dragTo(Point translation);
    // Lifts the finger with `velocity` (points per second, finger direction).
    void endDragging(Point velocity = Point());
    // A whole drag: begin, move in a few steps to `translation`, release.
    void drag(Point translation, Point velocity = Point(), int steps = 4);
    // A pinch by `scale` (relative to the current zoom) around `center`
    // (in the scroll view's coordinates): will begin, did zoom, did end.
    void pinch(double scale, Point center);

    // The content view that zooms (asked of the delegate).
    std::shared_ptr<View> zoomingView() const;

    // Observers hear of scrolling beside the delegate (refresh headers and
    // load-more footers watch the offset this way). Observing ends when the
    // returned token is released; observers run after the delegate.
    using Observer = std::function<void(ScrollView& scrollView, const ScrollViewEvent& event)>;
    [[nodiscard]] std::shared_ptr<void> addObserver(Observer observer);

    // The pan that drags the content. It begins only in a direction the
    // content can move, so a scroll view inside another one moving the other
    // way (or inside a swipe-back container) leaves the finger to that one.
    PanGestureRecognizer* panGestureRecognizer() const { return pan_; }
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

protected:
    // Subclasses lay out what the new offset reveals; called before the delegate hears of it.
    virtual void contentOffsetDidChange() {}
    // The insets changed (subclasses pin views to the visible area).
    virtual void contentInsetDidChange() {}
    // A finger starts to drag the content (before the delegate hears of it).
    virtual void draggingWillBegin() {}
    // Tells the delegate; subclasses with a wider delegate go through here.
    std::shared_ptr<ScrollViewDelegate> lockedDelegate() const { return delegate_.lock(); }

    // Moves the offset without animation and reports it.
    void applyContentOffset(Point offset);
    // The finger's pan on the content: drives the drag.
    virtual void handlePan(PanGestureRecognizer& recognizer);
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    void notifyObservers(ScrollViewEvent::Kind kind, bool willDecelerate = false);

private:
    Point rubberBandOffset(Point proposed) const;
    Point pagingTarget(Point velocity) const;
    void startDeceleration(Point naturalTarget, bool delegateMovedTarget);
    void finishDeceleration();
    void stopDeceleration();
    void scheduleScrollAnimationEnd();
    void applyZoom(double scale, Point anchorInView, bool report);

    DelegateRef<ScrollViewDelegate> delegate_;
    std::vector<std::weak_ptr<Observer>> observers_;
    PanGestureRecognizer* pan_ = nullptr;
    Size contentSize_;
    EdgeInsets contentInset_;
    EdgeInsets scrollIndicatorInsets_;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool showsHorizontalIndicator_ = true;
    bool showsVerticalIndicator_ = true;
    bool scrollsToTop_ = true;
    bool directionalLock_ = false;
    bool delaysContentTouches_ = true;
    bool canCancelContentTouches_ = true;
    bool keyboardDismissOnDrag_ = false;
    double decelerationRate_ = kDecelerationRateNormal;

    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    bool zooming_ = false;
    Point dragStartOffset_;
    Point lastTranslation_;

    double zoomScale_ = 1;
    double minimumZoomScale_ = 1;
    double maximumZoomScale_ = 1;
    bool bouncesZoom_ = true;

    platform::TimerPtr decelerationTimer_;
    platform::TimerPtr scrollAnimation_;
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

}  // namespace ui
