#include "platform/ui/PullRefreshControl.h"

#include <algorithm>

#include "platform/core/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/RefreshControlStyle.h"

namespace ui {

PullRefreshControl::PullRefreshControl(Action action) : View(Rect(0, -kHeight, 320, kHeight)), action_(std::move(action))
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

std::shared_ptr<PullRefreshControl> PullRefreshControl::attachTo(ScrollView& scrollView, Action action)
{
    auto control = std::make_shared<PullRefreshControl>(std::move(action));
    scrollView.addSubview(control);
    return control;
}

std::string PullRefreshControl::dumpDetails() const
{
    return "state=\"" + stateText() + "\"";
}

std::string PullRefreshControl::stateText() const
{
    switch (state_) {
    case State::Pulling:
        return "松开立即刷新";
    case State::Refreshing:
        return "正在刷新…";
    default:
        return "下拉刷新";
    }
}

ScrollView* PullRefreshControl::scrollView() const
{
    return dynamic_cast<ScrollView*>(superview());
}

void PullRefreshControl::didMoveToSuperview()
{
    View::didMoveToSuperview();
    token_.reset();
    ScrollView* scroll = scrollView();
    if (!scroll) {
        return;
    }
    // A short list still bounces, so it can be pulled.
    scroll->setAlwaysBounceVertical(true);
    PullRefreshControl* self = this;
    token_ = scroll->addObserver([self](ScrollView& s, const ScrollViewEvent& event) { self->handle(s, event); });
    place();
}

void PullRefreshControl::place()
{
    if (ScrollView* scroll = scrollView()) {
        setFrame(Rect(0, -kHeight, scroll->bounds().width(), kHeight));
    }
}

void PullRefreshControl::handle(ScrollView& scroll, const ScrollViewEvent& event)
{
    double top = state_ == State::Refreshing ? insetTopBefore_ : scroll.contentInset().top;
    pull_ = -(scroll.contentOffset().y + top);
    switch (event.kind) {
    case ScrollViewEvent::Kind::DidScroll:
        if (state_ != State::Refreshing && scroll.isDragging()) {
            setState(pull_ > kHeight ? State::Pulling : State::Idle);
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

void PullRefreshControl::setState(State state)
{
    state_ = state;
    label_->setText(stateText());
    if (state == State::Refreshing) {
        spinner_->startAnimating();
    } else {
        spinner_->stopAnimating();
    }
    setNeedsLayout();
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
        insetTopBefore_ = inset.top;
        inset.top += kHeight;
        scroll->setContentInset(inset);
        // Started from code: show the header. After a drag the release settles on it.
        if (!scroll->isDragging() && scroll->contentOffset().y > -inset.top) {
            scroll->setContentOffset({scroll->contentOffset().x, -inset.top}, false);
        }
    }
    std::weak_ptr<View> weak = sharedView();
    platform::RunLoop::main().post([weak] {
        auto self = std::static_pointer_cast<PullRefreshControl>(weak.lock());
        if (!self || self->state_ != State::Refreshing) {
            return;
        }
        ++self->actions_;
        if (auto action = self->action_) {
            action();
        }
    });
}

void PullRefreshControl::stopRefreshing()
{
    if (state_ != State::Refreshing) {
        setState(State::Idle);
        return;
    }
    setState(State::Idle);
    if (ScrollView* scroll = scrollView()) {
        EdgeInsets inset = scroll->contentInset();
        inset.top = insetTopBefore_;
        scroll->setContentInset(inset);
        if (scroll->contentOffset().y < -inset.top && !scroll->isDragging()) {
            scroll->setContentOffset({scroll->contentOffset().x, -inset.top}, true);
        }
    }
}

void PullRefreshControl::layoutSubviews()
{
    Rect b = bounds();
    Size text = label_->sizeThatFits({b.width(), 0});
    label_->setFrame(Rect((b.width() - text.width) / 2, (b.height() - text.height) / 2, text.width, text.height));
    spinner_->setFrame(Rect(label_->left() - 30, (b.height() - 20) / 2, 20, 20));
}

void PullRefreshControl::draw(platform::Canvas& canvas)
{
    if (state_ == State::Refreshing) {
        return;
    }
    // An arrow left of the text: down while pulling is not yet enough, up once releasing refreshes.
    double x = label_->left() - 20, mid = bounds().height() / 2;
    Color c = kRefreshTextColor;
    canvas.strokeLine({x, mid - 9}, {x, mid + 9}, 1.5, c);
    double tip = state_ == State::Pulling ? mid - 9 : mid + 9;
    double back = state_ == State::Pulling ? tip + 5 : tip - 5;
    canvas.strokeLine({x - 4, back}, {x, tip}, 1.5, c);
    canvas.strokeLine({x + 4, back}, {x, tip}, 1.5, c);
}

}  // namespace ui
