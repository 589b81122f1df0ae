#include "platform/ui/LoadMoreControl.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/ui/RefreshControlStyle.h"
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

LoadMoreControl::LoadMoreControl(Action action) : View(Rect(0, 0, 320, kHeight)), action_(std::move(action))
{
    setAutoresizingMask(FlexibleWidth);
    label_ = std::make_shared<Label>();
    label_->setFont(platform::Font::systemFont(13));
    label_->setTextColor(kRefreshTextColor);
    label_->setTextAlignment(TextAlignment::Center);
    addSubview(label_);
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    addSubview(spinner_);
    setState(State::Idle);
}

std::shared_ptr<LoadMoreControl> LoadMoreControl::attachTo(ScrollView& scrollView, Action action)
{
    auto control = std::make_shared<LoadMoreControl>(std::move(action));
    scrollView.addSubview(control);
    return control;
}

std::string LoadMoreControl::dumpDetails() const
{
    return "state=\"" + stateText() + "\"";
}

std::string LoadMoreControl::stateText() const
{
    switch (state_) {
    case State::Pulling:
        return "松开加载更多";
    case State::Loading:
        return "正在加载…";
    case State::NoMoreData:
        return "没有更多数据了";
    default:
        return "上拉加载更多";
    }
}

ScrollView* LoadMoreControl::scrollView() const
{
    return dynamic_cast<ScrollView*>(superview());
}

void LoadMoreControl::didMoveToSuperview()
{
    View::didMoveToSuperview();
    token_.reset();
    ScrollView* scroll = scrollView();
    if (!scroll) {
        return;
    }
    scroll->setAlwaysBounceVertical(true);
    LoadMoreControl* self = this;
    token_ = scroll->addObserver([self](ScrollView& s, const ScrollViewEvent& event) { self->handle(s, event); });
    place();
}

void LoadMoreControl::place()
{
    ScrollView* scroll = scrollView();
    if (!scroll) {
        return;
    }
    Size content = currentContentSize(*scroll);
    setFrame(Rect(0, content.height, scroll->bounds().width(), kHeight));
    setHidden(content.height <= 0);
}

double LoadMoreControl::overscroll(const ScrollView& scroll) const
{
    const EdgeInsets& inset = scroll.contentInset();
    double bottomInset = insetApplied_ ? insetBottomBefore_ : inset.bottom;
    double visibleBottom = scroll.contentOffset().y + scroll.bounds().height() - bottomInset;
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
        if ((state_ == State::Idle || state_ == State::Pulling) && scroll.isDragging() && !isHidden()) {
            setState(overscroll(scroll) >= kHeight ? State::Pulling : State::Idle);
        }
        break;
    case ScrollViewEvent::Kind::DidEndDragging:
        if (state_ == State::Pulling) {
            startRefreshing();
        }
        break;
    default:
        break;
    }
}

void LoadMoreControl::setState(State state)
{
    state_ = state;
    label_->setText(stateText());
    if (state == State::Loading) {
        spinner_->startAnimating();
    } else {
        spinner_->stopAnimating();
    }
    setNeedsLayout();
}

void LoadMoreControl::startRefreshing()
{
    if (state_ == State::Loading || state_ == State::NoMoreData) {
        return;
    }
    setState(State::Loading);
    if (ScrollView* scroll = scrollView()) {
        place();
        EdgeInsets inset = scroll->contentInset();
        insetBottomBefore_ = inset.bottom;
        insetApplied_ = true;
        inset.bottom += kHeight;
        scroll->setContentInset(inset);
    }
    std::weak_ptr<View> weak = sharedView();
    platform::RunLoop::main().post([weak] {
        auto self = std::static_pointer_cast<LoadMoreControl>(weak.lock());
        if (!self || self->state_ != State::Loading) {
            return;
        }
        ++self->actions_;
        if (auto action = self->action_) {
            action();
        }
    });
}

void LoadMoreControl::restoreInset()
{
    if (!insetApplied_) {
        return;
    }
    insetApplied_ = false;
    if (ScrollView* scroll = scrollView()) {
        EdgeInsets inset = scroll->contentInset();
        inset.bottom = insetBottomBefore_;
        scroll->setContentInset(inset);
        Point clamped = scroll->clampedContentOffset(scroll->contentOffset());
        if (!scroll->isDragging() && !(clamped == scroll->contentOffset())) {
            scroll->setContentOffset(clamped, true);
        }
    }
}

void LoadMoreControl::stopRefreshing()
{
    restoreInset();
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

void LoadMoreControl::layoutSubviews()
{
    Rect b = bounds();
    Size text = label_->sizeThatFits({b.width(), 0});
    label_->setFrame(Rect((b.width() - text.width) / 2, (b.height() - text.height) / 2, text.width, text.height));
    spinner_->setFrame(Rect(label_->left() - 30, (b.height() - 20) / 2, 20, 20));
}

}  // namespace ui
