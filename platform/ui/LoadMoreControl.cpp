/*
 * Keeps a load-more footer just below a list's content and moves it through Idle, Pulling, Loading
 * and NoMoreData. Each scroll event puts the footer back at the content's bottom. While the user
 * drags, the footer switches between Idle and Pulling by how far the view has scrolled past the
 * content's end. Starting a load widens the bottom inset by the footer's height and remembers the
 * old bottom. Every way of ending a load first restores that inset through restoreInset, then
 * chooses the next state.
 */
#include "platform/ui/LoadMoreControl.h"

#include <algorithm>

#include "platform/ui/TableView.h"

namespace ui {

namespace {
Size currentContentSize(ScrollView& scroll)
{
    // A table works its content size out from its data source first.
    if (auto* table = dynamic_cast<TableView*>(&scroll)) {
        return table->contentSize();
    }
    return scroll.contentSize();
}
}  // namespace

LoadMoreControl::LoadMoreControl(Action action) : RefreshControl(Rect(0, 0, 320, kHeight), std::move(action))
{
    setState(State::Idle);
}

std::string LoadMoreControl::stateText() const
{
    // In the order of State.
    static const char* const kTexts[] = {"上拉加载更多", "松开加载更多", "正在加载…", "没有更多数据了"};
    // The state's underlying value indexes the table, so the order of State and the order of these
    // texts must stay in step.
    return kTexts[size_t(state_)];
}

void LoadMoreControl::place()
{
    ScrollView* scroll = scrollView();
    if (!scroll) {
        return;
    }
    Size content = currentContentSize(*scroll);
    // The footer starts where the content ends: a content height of 880 gives a footer spanning
    // 880 to 924.
    setFrame(Rect(0, content.height, scroll->bounds().width(), kHeight));
    // With no content the footer is hidden, and handle then never moves it into Pulling.
    setHidden(content.height <= 0);
}

double LoadMoreControl::overscroll(const ScrollView& scroll) const
{
    const EdgeInsets& inset = scroll.contentInset();
    // While the load's extra inset is applied, the bottom inset from before the load is used, so
    // the added kHeight does not move the threshold.
    double bottomInset = insetApplied_ ? insetBottomBefore_ : inset.bottom;
    double visibleBottom = scroll.contentOffset().y + scroll.bounds().height() - bottomInset;
    // A list shorter than the view counts as ending at the visible bottom: content 200, bounds
    // 600, no insets gives 600, so the user must drag 44 past the view's edge to reach Pulling.
    double contentBottom = std::max(scroll.contentSize().height, scroll.bounds().height() - inset.top - bottomInset);
    return visibleBottom - contentBottom;
}

void LoadMoreControl::handle(ScrollView& scroll, const ScrollViewEvent& event)
{
    switch (event.kind) {
    case ScrollViewEvent::Kind::ContentSizeDidChange:
        place();
        break;
    case ScrollViewEvent::Kind::DidScroll:
        place();
        // Only Idle and Pulling change here, and only during a drag. Loading and NoMoreData are
        // left to the load methods.
        if ((state_ == State::Idle || state_ == State::Pulling) && scroll.isDragging() && !isHidden()) {
            setState(overscroll(scroll) >= kHeight ? State::Pulling : State::Idle);
        }
        break;
    default:
        break;
    }
}

void LoadMoreControl::setState(State state)
{
    state_ = state;
    showState(state == State::Loading);
}

void LoadMoreControl::startRefreshing()
{
    if (state_ == State::Loading || state_ == State::NoMoreData) {
        return;
    }
    setState(State::Loading);
    if (ScrollView* scroll = scrollView()) {
        // The frame is placed before the inset grows, so the footer sits at the current end of the
        // content while it is shown.
        place();
        EdgeInsets inset = scroll->contentInset();
        // The old bottom is saved before kHeight is added, so restoreInset and overscroll use the
        // pre-load value.
        insetBottomBefore_ = inset.bottom;
        insetApplied_ = true;
        inset.bottom += kHeight;
        scroll->setContentInset(inset);
    }
    runActionSoon();
}

void LoadMoreControl::restoreInset()
{
    // The flag makes a second end of the same load a no-op instead of writing a stale bottom back.
    if (!insetApplied_) {
        return;
    }
    insetApplied_ = false;
    if (ScrollView* scroll = scrollView()) {
        EdgeInsets inset = scroll->contentInset();
        inset.bottom = insetBottomBefore_;
        scroll->setContentInset(inset);
        // Shrinking the inset can leave the offset beyond the new limit; it is animated back only
        // when the user is not dragging and the offset actually differs.
        Point clamped = scroll->clampedContentOffset(scroll->contentOffset());
        if (!scroll->isDragging() && !(clamped == scroll->contentOffset())) {
            scroll->setContentOffset(clamped, true);
        }
    }
}

void LoadMoreControl::stopRefreshing()
{
    restoreInset();
    // A load that brought no page keeps the end state.
    if (state_ != State::NoMoreData) {
        setState(State::Idle);
    }
}

void LoadMoreControl::pageDidLoad(bool lastPage)
{
    restoreInset();
    setState(lastPage ? State::NoMoreData : State::Idle);
}

void LoadMoreControl::showNoMoreData()
{
    restoreInset();
    setState(State::NoMoreData);
}

}  // namespace ui
