/*
 * A pull-to-refresh header placed above a scroll view's content. handle follows the drag and
 * switches between Idle and Pulling as the pull passes kHeight. startRefreshing enters Refreshing,
 * widens the top content inset by kHeight so the header stays visible, and runs the action;
 * stopRefreshing restores the saved inset. setState updates the shown text, and draw draws the
 * arrow while not refreshing.
 */
#include "platform/ui/PullRefreshControl.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"

namespace ui {

PullRefreshControl::PullRefreshControl(Action action)
    : RefreshControl(Rect(0, -kHeight, 320, kHeight), std::move(action))
{
    setState(State::Idle);
}

std::string PullRefreshControl::stateText() const
{
    // In the order of State.
    static const char* const kTexts[] = {"下拉刷新", "松开立即刷新", "正在刷新…"};
    // Indexing by state_ relies on the table following the order of State.
    return kTexts[size_t(state_)];
}

void PullRefreshControl::place()
{
    if (ScrollView* scroll = scrollView()) {
        setFrame(Rect(0, -kHeight, scroll->bounds().width(), kHeight));
    }
}

void PullRefreshControl::handle(ScrollView& scroll, const ScrollViewEvent& event)
{
    // While refreshing, the inset has grown by kHeight, so the pull is measured from the saved
    // top: a saved inset top of 0 and an offset y of -70 give a pull of 70 either way.
    double top = state_ == State::Refreshing ? insetTopBefore_ : scroll.contentInset().top;
    pull_ = -(scroll.contentOffset().y + top);
    switch (event.kind) {
    case ScrollViewEvent::Kind::DidScroll:
        // The state follows the pull only during a drag, and never while refreshing.
        if (state_ != State::Refreshing && scroll.isDragging()) {
            setState(pull_ > kHeight ? State::Pulling : State::Idle);
        }
        break;
    default:
        break;
    }
}

void PullRefreshControl::setState(State state)
{
    state_ = state;
    showState(state == State::Refreshing);
}

void PullRefreshControl::startRefreshing()
{
    if (state_ == State::Refreshing) {
        return;
    }
    setState(State::Refreshing);
    if (ScrollView* scroll = scrollView()) {
        place();
        EdgeInsets inset = scroll->contentInset();
        // Saved so that stopRefreshing can undo exactly the added kHeight.
        insetTopBefore_ = inset.top;
        inset.top += kHeight;
        scroll->setContentInset(inset);
        // Started from code: show the header. After a drag the release settles on it.
        if (!scroll->isDragging() && scroll->contentOffset().y > -inset.top) {
            scroll->setContentOffset({scroll->contentOffset().x, -inset.top}, false);
        }
    }
    runActionSoon();
}

void PullRefreshControl::stopRefreshing()
{
    // When not refreshing, only the state and text are reset; the inset is left alone.
    if (state_ != State::Refreshing) {
        setState(State::Idle);
        return;
    }
    setState(State::Idle);
    if (ScrollView* scroll = scrollView()) {
        EdgeInsets inset = scroll->contentInset();
        inset.top = insetTopBefore_;
        scroll->setContentInset(inset);
        // Animates back up only if the header is still in view and no drag is under way.
        if (scroll->contentOffset().y < -inset.top && !scroll->isDragging()) {
            scroll->setContentOffset({scroll->contentOffset().x, -inset.top}, true);
        }
    }
}

void PullRefreshControl::draw(platform::Canvas& canvas)
{
    if (state_ == State::Refreshing) {
        return;
    }
    // An arrow left of the text: down while pulling is not yet enough, up once releasing refreshes.
    double x = label()->left() - 20, mid = bounds().height() / 2;
    Color c = kRefreshTextColor;
    canvas.strokeLine({x, mid - 9}, {x, mid + 9}, 1.5, c);
    double tip = state_ == State::Pulling ? mid - 9 : mid + 9;
    double back = state_ == State::Pulling ? tip + 5 : tip - 5;
    canvas.strokeLine({x - 4, back}, {x, tip}, 1.5, c);
    canvas.strokeLine({x + 4, back}, {x, tip}, 1.5, c);
}

}  // namespace ui
