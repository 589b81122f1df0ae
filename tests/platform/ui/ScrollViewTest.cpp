/*
 * Tests a scroll view's dragging, deceleration, bouncing, paging, animated offsets, zooming and
 * observer tokens. Each delegate call is recorded as a line of text, so whole sequences can be
 * compared. The fixture gives a 320×480 view over 2000 points of content, and advance moves the
 * loop's clock to end timed phases. Zoom tests reuse it with a 300×450 zoomable subview. A nested
 * fixture sends raw touches through a window to see which of two stacked scroll views takes a
 * stroke.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "tests/support/LoopTest.h"

namespace {

using platform::EdgeInsets;
using platform::Point;
using platform::Rect;
using platform::Size;
using ui::ScrollView;

// Writes every callback as one line, with the offset where it matters.
class RecordingScrollDelegate : public ui::ScrollViewDelegate {
public:
    std::vector<std::string> calls;
    std::shared_ptr<ui::View> zoomView;
    // A pull-to-refresh header: keeps the content open when released far enough.
    double refreshThreshold = 0;

    // %g prints whole values without decimals, giving strings such as (0,599) or (0,-60).
    static std::string at(const ScrollView& s)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "(%g,%g)", s.contentOffset().x, s.contentOffset().y);
        return buffer;
    }

    void scrollViewDidScroll(ScrollView& s) override { calls.push_back("didScroll " + at(s)); }
    void scrollViewWillBeginDragging(ScrollView& s) override { calls.push_back("willBeginDragging"); }
    void scrollViewWillEndDragging(ScrollView& s, Point velocity, Point& target) override
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "willEndDragging target=(%g,%g)", target.x, target.y);
        calls.push_back(buffer);
    }
    void scrollViewDidEndDragging(ScrollView& s, bool decelerate) override
    {
        calls.push_back(std::string("didEndDragging ") + (decelerate ? "decelerate" : "stop"));
        // A zero threshold turns this off. Otherwise, a release pulled at least the threshold past
        // the top opens a top inset of that size, as a refresh header would.
        if (refreshThreshold > 0 && s.contentOffset().y <= -refreshThreshold) {
            s.setContentInset({refreshThreshold, 0, 0, 0});
        }
    }
    void scrollViewWillBeginDecelerating(ScrollView& s) override { calls.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView& s) override { calls.push_back("didEndDecelerating " + at(s)); }
    void scrollViewDidEndScrollingAnimation(ScrollView& s) override { calls.push_back("didEndScrollingAnimation"); }
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ScrollView&) override { return zoomView; }
    void scrollViewWillBeginZooming(ScrollView&, ui::View*) override { calls.push_back("willBeginZooming"); }
    void scrollViewDidZoom(ScrollView& s) override { calls.push_back("didZoom"); }
    void scrollViewDidEndZooming(ScrollView&, ui::View*, double scale) override
    {
        // The scale is multiplied by 100 and truncated, so a scale of 3 logs 300.
        calls.push_back("didEndZooming " + std::to_string(static_cast<int>(scale * 100)));
    }
};

class ScrollViewTest : public testing_support::LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        // 2000-point content in a 480-point view lets vertical offsets run from 0 to 2000 − 480 =
        // 1520.
        scroll = std::make_shared<ScrollView>(Rect(0, 0, 320, 480));
        scroll->setContentSize({320, 2000});
        delegate = std::make_shared<RecordingScrollDelegate>();
        scroll->setDelegate(delegate);
    }

    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<RecordingScrollDelegate> delegate;
};

TEST_F(ScrollViewTest, AFlickReportsDragThenDecelerationInOrderAndEndsOnTheClock)
{
    // Moving 100 points up in two steps gives offsets 50 and 100; the release velocity of 1000
    // carries it further.
    scroll->drag({0, -100}, {0, -1000}, 2);

    std::vector<std::string> expected = {
        "willBeginDragging",
        "didScroll (0,50)",
        "didScroll (0,100)",
        "willEndDragging target=(0,599)",
        "didEndDragging decelerate",
        "willBeginDecelerating",
        "didScroll (0,599)",
    };
    // The target is reported before the release, and the offset jumps there as deceleration
    // begins; only the end call is left for the clock.
    EXPECT_EQ(delegate->calls, expected);
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_FALSE(scroll->isDragging());

    // The end is reported only once the deceleration duration has passed.
    advance(ScrollView::kDecelerationDuration);
    EXPECT_EQ(delegate->calls.back(), "didEndDecelerating (0,599)");
    EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(ScrollViewTest, ASlowReleaseInsideTheRangeStopsWithoutDeceleration)
{
    // With zero velocity inside the range, the target is the current offset of 40, and no
    // deceleration starts.
    scroll->drag({0, -40}, {0, 0}, 1);
    advance(1);

    std::vector<std::string> expected = {"willBeginDragging", "didScroll (0,40)", "willEndDragging target=(0,40)",
                                         "didEndDragging stop"};
    EXPECT_EQ(delegate->calls, expected);
}

TEST_F(ScrollViewTest, CatchingTheContentStopsTheRunningDeceleration)
{
    scroll->drag({0, -100}, {0, -1000});
    // Grabbing the content during a deceleration ends it, and no end call arrives later.
    scroll->beginDragging();
    EXPECT_FALSE(scroll->isDecelerating());
    advance(1);
    for (const auto& call : delegate->calls) {
        EXPECT_EQ(call.find("didEndDecelerating"), std::string::npos);
    }
}

TEST_F(ScrollViewTest, PullingPastTheEdgesFollowsBounceRules)
{
    struct Case {
        const char* name;
        bool bounces;
        Size content;
        Point translation;
        Point duringDrag;
        Point afterRelease;
    };
    // Example: 600-point content in a 480-point view allows offsets 0 to 120. A 300-point upward
    // drag reaches 300 with bounce and springs back to 120, or stops at 120 without bounce.
    // Pulling down 80 gives −80.
    const Case cases[] = {
        {"bounces past the top and springs back", true, {320, 2000}, {0, 80}, {0, -80}, {0, 0}},
        {"bounces past the bottom and springs back", true, {320, 600}, {0, -300}, {0, 300}, {0, 120}},
        {"without bounce the top holds", false, {320, 2000}, {0, 80}, {0, 0}, {0, 0}},
        {"without bounce the bottom holds", false, {320, 600}, {0, -300}, {0, 120}, {0, 120}},
        {"content narrower than the view does not move sideways", true, {320, 2000}, {-50, 0}, {0, 0}, {0, 0}},
        {"short content without always-bounce stays", true, {320, 100}, {0, 50}, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = std::make_shared<ScrollView>(Rect(0, 0, 320, 480));
        s->setContentSize(c.content);
        s->setBounces(c.bounces);
        s->beginDragging();
        s->dragTo(c.translation);
        EXPECT_EQ(s->contentOffset(), c.duringDrag);
        s->endDragging();
        advance(1);
        EXPECT_EQ(s->contentOffset(), c.afterRelease);
    }
}

TEST_F(ScrollViewTest, AHeaderThatOpensOnReleaseKeepsTheContentBelowIt)
{
    delegate->refreshThreshold = 60;
    // A 90-point pull ends at −90, past the 60 threshold, so the delegate opens a 60-point top
    // inset; the offset is already −60 when drag returns.
    scroll->drag({0, 90}, {0, 0});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, -60}));
    advance(1);
    EXPECT_EQ(delegate->calls.back(), "didEndDecelerating (0,-60)");
}

TEST_F(ScrollViewTest, ObserversFollowTheScrollingUntilTheirTokenIsReleased)
{
    // A refresh header watching the offset on its own, beside the screen's delegate.
    std::vector<std::string> seen;
    // Events reach this observer, alongside the delegate, until token is reset; inset changes
    // arrive as their own event kind.
    auto token = scroll->addObserver([&seen](ScrollView& s, const ui::ScrollViewEvent& e) {
        using Kind = ui::ScrollViewEvent::Kind;
        switch (e.kind) {
        case Kind::WillBeginDragging:
            seen.push_back("begin");
            break;
        case Kind::DidEndDragging:
            // A release pulled past the top reports willDecelerate even at zero velocity, because
            // the content must move back into range.
            seen.push_back(e.willDecelerate ? "release, coasting" : "release");
            // After pulling 80 down, −80 ≤ −50, so a 50-point inset opens; that reports an inset
            // change, and the content then rests at −50.
            if (s.contentOffset().y <= -50) {
                s.setContentInset({50, 0, 0, 0});
            }
            break;
        case Kind::ContentInsetDidChange:
            seen.push_back("inset " + std::to_string(static_cast<int>(s.contentInset().top)));
            break;
        case Kind::DidEndDecelerating:
            seen.push_back("rest at " + std::to_string(static_cast<int>(s.contentOffset().y)));
            break;
        default:
            break;
        }
    });
    scroll->drag({0, 80}, {0, 0});
    advance(1);
    std::vector<std::string> expected = {"begin", "release, coasting", "inset 50", "rest at -50"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(delegate->calls.back(), "didEndDecelerating (0,-50)") << "the delegate hears it too";

    token.reset();
    seen.clear();
    scroll->drag({0, -80}, {0, -500});
    advance(1);
    EXPECT_TRUE(seen.empty());
}

TEST_F(ScrollViewTest, PagingSettlesOnOnePageAtATime)
{
    struct Case {
        const char* name;
        int startPage;
        double translation;
        double velocity;
        int endPage;
    };
    // Three 320-point pages fill 960 points of content. A slow drag moves on only past half a page
    // (160), so −100 falls back and −200 moves on. A flick moves one page in its direction however
    // long it is, and the first and last pages hold.
    const Case cases[] = {
        {"a short slow drag falls back", 0, -100, 0, 0},
        {"past the middle moves on", 0, -200, 0, 1},
        {"a short flick moves on", 0, -50, -800, 1},
        {"a flick backwards goes back", 1, 50, 800, 0},
        {"a long flick still moves one page", 0, -700, -2000, 1},
        {"the last page stays", 2, -200, -800, 2},
        {"the first page stays", 0, 150, 800, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = std::make_shared<ScrollView>(Rect(0, 0, 320, 480));
        s->setPagingEnabled(true);
        s->setContentSize({960, 0});
        s->setContentOffset({320.0 * c.startPage, 0});
        s->drag({c.translation, 0}, {c.velocity, 0});
        advance(1);
        EXPECT_EQ(s->contentOffset(), (Point{320.0 * c.endPage, 0}));
    }
}

TEST_F(ScrollViewTest, AnimatedOffsetMovesAtOnceAndReportsItsEndLater)
{
    // The offset is set at once with one didScroll; the end call waits for the animation duration.
    scroll->setContentOffset({0, 300}, true);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 300}));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"didScroll (0,300)"});
    advance(ScrollView::kAnimationDuration / 2);
    EXPECT_EQ(delegate->calls.size(), 1u);
    advance(ScrollView::kAnimationDuration);
    EXPECT_EQ(delegate->calls.back(), "didEndScrollingAnimation");

    delegate->calls.clear();
    // The view is already at (0,300), so nothing moves and neither didScroll nor an end call is
    // made.
    scroll->setContentOffset({0, 300}, true);
    advance(1);
    EXPECT_TRUE(delegate->calls.empty()) << "no movement, nothing to report";
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesAsLittleAsNeeded)
{
    struct Case {
        Point start;
        Rect rect;
        Point expected;
    };
    // The visible span runs from offset to offset + 480. A rect at 600–650 needs 650 − 480 = 170.
    // A rect at 300, seen from 900, aligns its top at 300. A rect ending at 2080 would need 1600
    // but clamps to 1520.
    const Case cases[] = {
        {{0, 0}, Rect(0, 100, 320, 50), {0, 0}},          // already visible
        {{0, 0}, Rect(0, 600, 320, 50), {0, 170}},        // below: bottom edge aligns
        {{0, 900}, Rect(0, 300, 320, 50), {0, 300}},      // above: top edge aligns
        {{0, 0}, Rect(0, 1980, 320, 100), {0, 1520}},     // past the end: clamped
    };
    for (const auto& c : cases) {
        scroll->setContentOffset(c.start);
        scroll->scrollRectToVisible(c.rect, false);
        EXPECT_EQ(scroll->contentOffset(), c.expected);
    }
}

class ZoomTest : public ScrollViewTest {
protected:
    void SetUp() override
    {
        ScrollViewTest::SetUp();
        // Frame, content and zoom view are all 300×450, so scale 1 fits exactly; the scale may run
        // from 1 to 4.
        scroll->setFrame(Rect(0, 0, 300, 450));
        scroll->setContentSize({300, 450});
        scroll->setMinimumZoomScale(1);
        scroll->setMaximumZoomScale(4);
        delegate->zoomView = std::make_shared<ui::View>(Rect(0, 0, 300, 450));
        scroll->addSubview(delegate->zoomView);
    }
};

TEST_F(ZoomTest, ZoomToRectScalesAroundThePointAndBack)
{
    // Three times around (100, 400), as a double tap on a picture does.
    Rect target(100 - 50, 400 - 75, 100, 150);
    // A 100×150 rect in a 300×450 view gives a scale of 300/100 = 450/150 = 3, making the content
    // 900×1350.
    scroll->zoomToRect(target, true);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 3);
    EXPECT_EQ(scroll->contentSize(), (Size{900, 1350}));
    EXPECT_EQ(delegate->zoomView->frame(), Rect(0, 0, 900, 1350));
    // Centred on (300, 1200) as far as the bottom edge allows.
    EXPECT_EQ(scroll->contentOffset(), (Point{150, 900}));
    EXPECT_EQ(delegate->calls.back(), "didZoom");
    // didZoom comes at once; the end call, logged as 300 for scale 3, waits for the animation.
    advance(ScrollView::kAnimationDuration);
    EXPECT_EQ(delegate->calls.back(), "didEndZooming 300");

    scroll->zoomToRect(Rect(0, 0, 300, 450), false);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_EQ(delegate->zoomView->frame(), Rect(0, 0, 300, 450));
}

TEST_F(ZoomTest, ZoomStaysWithinItsLimits)
{
    struct Case {
        double start;
        double pinch;
        double expected;
    };
    // The pinch multiplies the current scale and the result clamps to 1…4: 2 × 3 = 6 becomes 4,
    // and 2 × 0.25 = 0.5 becomes 1. Content width follows as 300 × scale.
    const Case cases[] = {{1, 2, 2}, {2, 3, 4}, {2, 0.25, 1}, {4, 1.5, 4}};
    for (const auto& c : cases) {
        scroll->setZoomScale(c.start);
        scroll->pinch(c.pinch, {160, 240});
        EXPECT_DOUBLE_EQ(scroll->zoomScale(), c.expected);
        EXPECT_DOUBLE_EQ(scroll->contentSize().width, 300 * c.expected);
    }
    // A scale set directly is clamped as well.
    scroll->setZoomScale(10);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 4);
}

TEST_F(ZoomTest, APinchKeepsThePointUnderTheFingers)
{
    scroll->pinch(2, {100, 100});
    // The content point (100, 100) doubles to (200, 200) and stays under (100, 100) on screen.
    EXPECT_EQ(scroll->contentOffset(), (Point{100, 100}));
    // The offset change is reported between willBeginZooming and didZoom, and the pinch ends at
    // once with didEndZooming 200.
    std::vector<std::string> expected = {"willBeginZooming", "didScroll (100,100)", "didZoom", "didEndZooming 200"};
    EXPECT_EQ(delegate->calls, expected);
}

TEST_F(ZoomTest, WithoutAZoomingViewNothingZooms)
{
    // When the delegate offers no view, neither pinch nor zoomToRect changes the scale or calls
    // the delegate.
    delegate->zoomView.reset();
    scroll->pinch(2, {100, 100});
    scroll->zoomToRect(Rect(0, 0, 100, 100), false);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(ScrollViewTest, ADelegateGoneBeforeTheDecelerationEndsIsNotCalled)
{
    scroll->drag({0, -100}, {0, -1000});
    // The test drops its delegate pointer mid-deceleration, and the deceleration still ends on the
    // clock.
    delegate.reset();
    advance(1);
    EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(ScrollViewTest, AScrollViewFreedDuringItsDecelerationLeavesNoWork)
{
    scroll->drag({0, -100}, {0, -1000});
    // The last recorded call stays the didScroll to 599, so no end call was delivered after the
    // view was freed.
    scroll.reset();
    advance(1);  // the pending end must not touch the freed view
    EXPECT_EQ(delegate->calls.back(), "didScroll (0,599)");
}

}  // namespace

namespace {

// A paging scroll view of two pages, each a vertically scrolling view, as a
// tab of side-by-side lists is built.
class NestedScrollTest : public testing_support::LoopTest {
protected:
    // The list is the first page of a two-page paging view. Settling after the window is shown
    // finishes layout before any stroke.
    void SetUp() override
    {
        LoopTest::SetUp();
        window = std::make_shared<ui::Window>(Rect(0, 0, 320, 480));
        pages = std::make_shared<ScrollView>(Rect(0, 0, 320, 480));
        pages->setPagingEnabled(true);
        pages->setContentSize({640, 0});
        list = std::make_shared<ScrollView>(Rect(0, 0, 320, 480));
        list->setContentSize({320, 3000});
        pages->addSubview(list);
        window->addSubview(pages);
        window->makeKeyAndVisible();
        settle();
    }
    void TearDown() override
    {
        window->setVisible(false);
        LoopTest::TearDown();
    }

    // Sends a Began touch, then Moved touches 16 ms apart along a straight line, then Ended, and
    // runs the clock for a second so deceleration or paging can finish. With the default 10 steps,
    // a 200-point stroke moves 20 points per step.
    void stroke(Point from, Point to, int steps = 10)
    {
        auto send = [this](ui::TouchPhase phase, Point p) {
            ui::Event event;
            ui::Touch touch;
            touch.phase = phase;
            touch.locationInWindow = p;
            event.touches.push_back(touch);
            window->sendEvent(event);
        };
        send(ui::TouchPhase::Began, from);
        for (int i = 1; i <= steps; ++i) {
            advance(0.016);
            send(ui::TouchPhase::Moved, {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        }
        send(ui::TouchPhase::Ended, to);
        advance(1);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ScrollView> pages;
    std::shared_ptr<ScrollView> list;
};

TEST_F(NestedScrollTest, EachFingerMovementGoesToTheScrollViewThatMovesThatWay)
{
    // A stroke 200 points straight up scrolls the list and leaves the pages alone.
    stroke({160, 400}, {160, 200});
    EXPECT_GT(list->contentOffset().y, 100);
    EXPECT_EQ(pages->contentOffset(), (Point{0, 0}));

    double listOffset = list->contentOffset().y;
    // This stroke is 240 points left and 10 down, mostly horizontal, so the paging view takes it
    // and lands on the second page while the list keeps its offset.
    stroke({300, 240}, {60, 250});
    EXPECT_EQ(pages->contentOffset(), (Point{320, 0}));
    EXPECT_DOUBLE_EQ(list->contentOffset().y, listOffset);

    pages->setScrollEnabled(false);
    stroke({300, 240}, {60, 250});
    EXPECT_EQ(pages->contentOffset(), (Point{320, 0})) << "a scroll view switched off does not move";
}

}  // namespace
