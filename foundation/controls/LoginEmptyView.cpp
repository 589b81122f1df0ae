/*
 * Adds a login button to the base empty-state picture. The base constructor has already built the
 * full-frame picture view, so `imageView_` exists when `setUpViews` places the button inside it.
 */
#include "foundation/controls/LoginEmptyView.h"

LoginEmptyView::LoginEmptyView(ui::Rect frame, platform::ImagePtr image) : QvEmptyView(frame, std::move(image))
{
    setUpViews();
}

void LoginEmptyView::setUpViews()
{
    // A top at height − 104 with a height of 38 puts the button's bottom edge 66 points above the
    // view's bottom. In a 600-point view, for example, it spans 496 to 534.
    loginBtn_ = ui::Button::create(ui::ButtonType::Custom, ui::Rect(0, height() - 104, 110, 38));
    loginBtn_->setCenterX(centerX());
    loginBtn_->setCornerRadius(19);
    loginBtn_->setBackgroundColor(platform::Color::rgb(110, 207, 220));
    loginBtn_->setTitle("登录/注册", ui::ControlStateNormal);
    loginBtn_->setTitleColor(platform::Color::white(), ui::ControlStateNormal);
    loginBtn_->setTitleColor(platform::Color::gray(), ui::ControlStateHighlighted);
    loginBtn_->titleLabel()->setFont(platform::Font::boldSystemFont(15));
    loginBtn_->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { gotoLoginVc(); });
    // The button goes into the picture view rather than this view. The base class turns on user
    // interaction for that picture view.
    imageView_->addSubview(loginBtn_);
}
