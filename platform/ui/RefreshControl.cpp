/*
 * Shared base of the refresh header and footer. The constructor builds the centred label and the
 * spinner. didMoveToSuperview subscribes to the new scroll view and hands its events to the
 * subclass. showState and layoutSubviews show the current state. runActionSoon defers the action
 * to the next turn of the main loop. Subclasses report their state through stateText, isPulling
 * and isRefreshing. The observer lives only as long as token_, so the subscription lasts while the
 * control stays in that scroll view.
 */
#include "platform/ui/RefreshControl.h"

#include "platform/core/RunLoop.h"

namespace ui {

RefreshControl::RefreshControl(Rect frame, Action action) : View(frame), action_(std::move(action))
{
    // FlexibleWidth keeps the control as wide as the scroll view when the scroll view resizes.
    setAutoresizingMask(FlexibleWidth);
    label_ = std::make_shared<Label>();
    label_->setFont(platform::Font::systemFont(13));
    label_->setTextColor(kRefreshTextColor);
    label_->setTextAlignment(TextAlignment::Center);
    addSubview(label_);
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    addSubview(spinner_);
}

std::string RefreshControl::dumpDetails() const
{
    return "state=\"" + stateText() + "\"";
}

ScrollView* RefreshControl::scrollView() const
{
    return dynamic_cast<ScrollView*>(superview());
}

void RefreshControl::didMoveToSuperview()
{
    View::didMoveToSuperview();
    // Resetting the token drops the subscription to the previous scroll view, so a moved or
    // removed control stops hearing it.
    token_.reset();
    ScrollView* scroll = scrollView();
    if (!scroll) {
        return;
    }
    scroll->setAlwaysBounceVertical(true);
    // A raw pointer is enough here: the scroll view keeps the observer only weakly, and token_ is
    // its one owner, so the observer cannot outlive this control.
    RefreshControl* self = this;
    token_ = scroll->addObserver([self](ScrollView& s, const ScrollViewEvent& event) {
        // The end of a drag is not forwarded. Releasing while pulled far enough starts loading
        // here, and every other event goes to handle.
        if (event.kind != ScrollViewEvent::Kind::DidEndDragging) {
            self->handle(s, event);
        } else if (self->isPulling()) {
            self->startRefreshing();
        }
    });
    place();
}

void RefreshControl::showState(bool loading)
{
    label_->setText(stateText());
    if (loading) {
        spinner_->startAnimating();
    } else {
        spinner_->stopAnimating();
    }
    setNeedsLayout();
}

void RefreshControl::runActionSoon()
{
    // Held weakly so a pending post does not keep a removed control alive; once it is gone, the
    // post does nothing.
    std::weak_ptr<View> weak = sharedView();
    platform::RunLoop::main().post([weak] {
        auto self = std::static_pointer_cast<RefreshControl>(weak.lock());
        // If stopRefreshing ran before this turn, the action is skipped and not counted.
        if (!self || !self->isRefreshing()) {
            return;
        }
        ++self->actions_;
        // The action is copied before it runs, so an action that calls setAction still keeps its
        // own callable alive.
        if (auto action = self->action_) {
            action();
        }
    });
}

void RefreshControl::layoutSubviews()
{
    Rect b = bounds();
    Size text = label_->sizeThatFits({b.width(), 0});
    // The label is centred in the bounds; for width 320 and text 100 wide, it spans x 110 to 210.
    label_->setFrame(Rect((b.width() - text.width) / 2, (b.height() - text.height) / 2, text.width, text.height));
    // The 20×20 spinner ends 10 points left of the label; with the label at x 110, the spinner
    // spans x 80 to 100, centred vertically.
    spinner_->setFrame(Rect(label_->left() - 30, (b.height() - 20) / 2, 20, 20));
}

}  // namespace ui
