/*
 * Shows the state of loading a further page in one of three ways: nothing, a centered spinning
 * indicator, or a gray centered text line covering the view. setState switches between them.
 * Because the indicator hides itself when stopped, stopping it is enough to clear it.
 */
#include "friends/publicgroups/GettingMoreFooterView.h"

#include "foundation/text/Localized.h"

GettingMoreFooterView::GettingMoreFooterView(ui::Rect frame) : ui::View(frame)
{
    setBackgroundColor(platform::Color::clear());
    activity_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    activity_->setHidesWhenStopped(true);
    addSubview(activity_);
    label_ = std::make_shared<ui::Label>();
    label_->setTextAlignment(platform::TextAlignment::Center);
    label_->setFont(platform::Font::systemFont(14));
    label_->setTextColor(platform::Color::gray());
    label_->setHidden(true);
    addSubview(label_);
    layoutSubviews();
}

void GettingMoreFooterView::setState(int state)
{
    state_ = state;
    switch (state) {
    case StateInitial:
    case StateMore:
        activity_->stopAnimating();
        label_->setHidden(true);
        break;
    case StateLoading:
        label_->setHidden(true);
        activity_->startAnimating();
        break;
    case StateNoMore:
    case StateFailed:
        activity_->stopAnimating();
        // Both end states share the one label, and only the localized key differs.
        label_->setText(Localized(state == StateNoMore ? "noMore" : "loadDataFailed"));
        label_->setHidden(false);
        break;
    default:
        break;
    }
}

void GettingMoreFooterView::layoutSubviews()
{
    ui::View::layoutSubviews();
    label_->setFrame(bounds());
    const ui::Size size = activity_->sizeThatFits({});
    // The indicator keeps its own fitting size and is centered. A 20x20 indicator in a 320x50
    // footer lands at (150, 15).
    activity_->setFrame(ui::Rect((width() - size.width) / 2, (height() - size.height) / 2, size.width, size.height));
}
