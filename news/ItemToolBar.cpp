/*
 * Builds the item page toolbar. `create` places the bar above the bottom of the screen, then lays
 * out the share, comment and like buttons from left to right. Each button's x is the previous
 * button's right edge plus `gap`, and each gets a caption hung under it. `addButton` and
 * `addCaption` both add to `toolBar`, so `create` must set `toolBar` before calling them.
 * `setPictures` is also used on its own to swap a button's pictures later.
 */
#include "news/ItemToolBar.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"

ItemToolBar ItemToolBar::create(ui::View& view, double shareX, double gap, const std::string& replyTimes,
                                const std::string& star, std::function<void()> share, std::function<void()> comment,
                                std::function<void()> like)
{
    const ui::Rect screen = ui::Screen::bounds();
    ItemToolBar bar;
    // The bar's top is the screen height minus 56 minus 64. On a 667-point screen it starts at y
    // 547 and ends 64 points above the screen's bottom edge.
    bar.toolBar = std::make_shared<ui::Toolbar>(
        ui::Rect(0, screen.height() - kHeight - kTopBarsHeight, screen.width(), kHeight));
    view.addSubview(bar.toolBar);
    bar.shareBtn = bar.addButton(shareX, "community_detail_share", std::move(share));
    bar.addCaption(*bar.shareBtn, "分享");
    // Each following x is taken from the previous button's right edge. With shareX 60 and gap 80,
    // the comment button lands at 60 + 30 + 80 = 170 and the like button at 280.
    bar.commentBtn = bar.addButton(bar.shareBtn->right() + gap, "community_detail_comment", std::move(comment));
    bar.commentLabel = bar.addCaption(*bar.commentBtn, replyTimes);
    bar.starBtn = bar.addButton(bar.commentBtn->right() + gap, "community_detail_like", std::move(like));
    bar.likeLabel = bar.addCaption(*bar.starBtn, star);
    return bar;
}

void ItemToolBar::setPictures(ui::Button& button, const std::string& picture)
{
    button.setImage(platform::Image::named(picture), ui::ControlStateNormal);
    button.setImage(platform::Image::named(picture + "_pressed"), ui::ControlStateHighlighted);
}

std::shared_ptr<ui::Button> ItemToolBar::addButton(double x, const std::string& picture,
                                                   std::function<void()> action) const
{
    auto button = ui::Button::create(ui::ButtonType::Custom, ui::Rect(x, 4, kButtonSide, kButtonSide));
    setPictures(*button, picture);
    // The action is moved into the handler and tested before each call, so an empty std::function
    // makes a button that does nothing on touch instead of throwing.
    button->addTarget([action = std::move(action)](ui::Control&) {
        if (action) {
            action();
        }
    }, ui::ControlEventTouchUpInside);
    toolBar->addSubview(button);
    return button;
}

std::shared_ptr<ui::Label> ItemToolBar::addCaption(const ui::Button& button, const std::string& text,
                                                   double widen) const
{
    auto label =
        std::make_shared<ui::Label>(ui::Rect(button.left() - widen / 2, button.bottom(), kButtonSide + widen, 15));
    label->setFont(platform::Font::systemFont(12));
    label->setTextColor(platform::Color::rgb(74, 74, 74));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setText(text);
    toolBar->addSubview(label);
    return label;
}
