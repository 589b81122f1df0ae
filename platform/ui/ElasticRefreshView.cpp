/*
 * Draws and drives a pull-to-refresh drop that only works when its superview is a ScrollView. The
 * owner forwards that scroll view's scroll and end-of-drag events. scrollViewDidScroll derives
 * pull_ from the content offset and resizes this view to hang above the content. begin switches to
 * loading by growing the scroll view's top inset and starting the spinner, and endRefresh restores
 * topInset and hides the view. broken_ stops one continuous pull from starting a second refresh
 * until the pull returns to zero.
 */
#include "platform/ui/ElasticRefreshView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"

namespace ui {

namespace {
constexpr double kRadius = 14;
constexpr double kTopMargin = 8;
}  // namespace

// Starts 320 wide, zero high and hidden; didMoveToSuperview resizes it to the scroll view's width.
ElasticRefreshView::ElasticRefreshView() : View(Rect(0, 0, 320, 0))
{
    setAutoresizingMask(FlexibleWidth);
    setUserInteractionEnabled(false);
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    addSubview(spinner_);
    setHidden(true);
}

std::string ElasticRefreshView::dumpDetails() const
{
    return std::string(loading_ ? "loading" : "idle") + " pull=" + std::to_string(int(pull_));
}

ScrollView* ElasticRefreshView::scrollView() const
{
    return dynamic_cast<ScrollView*>(superview());
}

void ElasticRefreshView::didMoveToSuperview()
{
    View::didMoveToSuperview();
    if (ScrollView* scroll = scrollView()) {
        // Lets the table be pulled down past its top even when its content is short.
        scroll->setAlwaysBounceVertical(true);
        setFrame(Rect(0, 0, scroll->bounds().width(), 0));
    }
}

void ElasticRefreshView::scrollViewDidScroll()
{
    ScrollView* scroll = scrollView();
    if (!scroll) {
        return;
    }
    // While loading, the scroll view's inset also holds the spinner height, so the pull is
    // measured from topInset instead. For example, with topInset 0 and offset y -50, pull_ is 50
    // in either state.
    double top = loading_ ? topInset : scroll->contentInset().top;
    pull_ = std::max(0.0, -(scroll->contentOffset().y + top));
    double width = scroll->bounds().width();
    if (loading_) {
        setHidden(false);
        setFrame(Rect(0, -(topInset + kRefreshingHeight) + 0, width, kRefreshingHeight));
        return;
    }
    if (pull_ <= 0) {
        broken_ = false;
        setHidden(true);
        return;
    }
    // The drop hangs from the visible top of the table, down to the content's top.
    setHidden(false);
    setFrame(Rect(0, -pull_, width, pull_));
    // A drag that reaches 90 starts refreshing at once; a pull that falls short here is checked
    // again when the drag ends.
    if (!broken_ && pull_ >= kBreakDistance && scroll->isDragging()) {
        begin();
    }
    setNeedsLayout();
}

void ElasticRefreshView::scrollViewDidEndDragging()
{
    ScrollView* scroll = scrollView();
    if (!scroll || loading_) {
        return;
    }
    if (pull_ >= kBreakDistance && !broken_) {
        begin();
    } else if (vanishesWhenPulledBack) {
        setHidden(true);
    }
}

void ElasticRefreshView::begin()
{
    if (loading_) {
        return;
    }
    broken_ = true;
    loading_ = true;
    spinner_->startAnimating();
    if (ScrollView* scroll = scrollView()) {
        EdgeInsets inset = scroll->contentInset();
        inset.top = topInset + kRefreshingHeight;
        scroll->setContentInset(inset);
        setFrame(Rect(0, -kRefreshingHeight, scroll->bounds().width(), kRefreshingHeight));
    }
    setNeedsLayout();
    // Holds a shared reference to this view across the delegate call, which may remove or release
    // it.
    auto keep = sharedView();
    if (auto d = delegate_.lock()) {
        d->onElasticRefresh(*this);
    }
}

void ElasticRefreshView::endRefresh()
{
    if (!loading_) {
        return;
    }
    loading_ = false;
    spinner_->stopAnimating();
    if (ScrollView* scroll = scrollView()) {
        EdgeInsets inset = scroll->contentInset();
        inset.top = topInset;
        scroll->setContentInset(inset);
        // Springs back only when the user has let go and the table still sits above its resting
        // top; for example, offset -32 with topInset 0 animates to 0.
        if (!scroll->isDragging() && scroll->contentOffset().y < -topInset) {
            scroll->setContentOffset({scroll->contentOffset().x, -topInset}, true);
        }
    }
    setHidden(true);
}

void ElasticRefreshView::layoutSubviews()
{
    Rect b = bounds();
    // Centres a 20×20 spinner within at most kRefreshingHeight, lowered by kTopMargin while idle.
    // For example, width 320 and height 32 while loading give the frame (150, 6, 20, 20).
    spinner_->setFrame(Rect((b.width() - 20) / 2, (std::min(b.height(), kRefreshingHeight) - 20) / 2 + (loading_ ? 0 : kTopMargin), 20, 20));
    spinner_->setHidden(!loading_);
}

void ElasticRefreshView::draw(platform::Canvas& canvas)
{
    if (loading_ || pull_ <= 0) {
        return;
    }
    // A drop: the top circle shrinks and the tail thins as the pull grows.
    double stretch = std::min(1.0, pull_ / kBreakDistance);
    double cx = bounds().width() / 2;
    double topR = kRadius * (1 - 0.35 * stretch);
    double bottomR = kRadius * (1 - 0.75 * stretch);
    double topY = kTopMargin + topR;
    // Keeps the bottom circle from rising above the top one when the pull is short.
    double bottomY = std::max(topY, bounds().height() - kTopMargin - bottomR);
    platform::Path body;
    body.moveTo({cx - topR, topY});
    body.curveTo({cx - topR, topY + (bottomY - topY) / 2}, {cx - bottomR, bottomY - (bottomY - topY) / 3},
                 {cx - bottomR, bottomY});
    body.arc({cx, bottomY}, bottomR, M_PI, 0, false);
    body.curveTo({cx + bottomR, bottomY - (bottomY - topY) / 3}, {cx + topR, topY + (bottomY - topY) / 2},
                 {cx + topR, topY});
    body.arc({cx, topY}, topR, 0, M_PI, false);
    body.close();
    canvas.drawShadow(Rect(cx - topR, topY - topR, 2 * topR, bottomY - topY + topR + bottomR), topR,
                      shadowColor.withAlpha(0.5), {0, 1}, shadowBlur);
    canvas.fillPath(body, bodyColor);
    canvas.strokePath(body, lineWidth, skinColor);
    // The arrow of a refresh inside the top circle.
    canvas.strokeEllipse(Rect(cx - topR * 0.5, topY - topR * 0.5, topR, topR), 1.5, Color::white());
}

}  // namespace ui
