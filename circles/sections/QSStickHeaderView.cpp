/*
 * Lays out a section's head. A 43-point icon sits at the left, the name and the description are
 * stacked beside it, and a half-point grey line runs along the bottom. Each subview is made by its
 * getter on first use, so the constructor's calls create them all, and layoutSubviews places them.
 */
#include "circles/sections/QSStickHeaderView.h"

#include "platform/ui/Window.h"

QSStickHeaderView::QSStickHeaderView(ui::Rect frame) : ui::View(frame)
{
    setBackgroundColor(platform::Color::white());
    addSubview(iconImgView());
    addSubview(nameLabel());
    addSubview(describeLabel());
    addSubview(lineView());
}

const std::shared_ptr<ui::View>& QSStickHeaderView::lineView()
{
    if (!lineView_) {
        lineView_ = std::make_shared<ui::View>(ui::Rect(0, 0, ui::Screen::bounds().width(), 0.5));
        lineView_->setBackgroundColor(platform::Color::rgb(202, 202, 202));
    }
    return lineView_;
}

const std::shared_ptr<ui::ImageView>& QSStickHeaderView::iconImgView()
{
    if (!iconImgView_) {
        iconImgView_ = std::make_shared<ui::ImageView>();
    }
    return iconImgView_;
}

const std::shared_ptr<ui::Label>& QSStickHeaderView::nameLabel()
{
    if (!nameLabel_) {
        nameLabel_ = std::make_shared<ui::Label>();
        nameLabel_->setFont(platform::Font::systemFont(15));
        nameLabel_->setTextColor(platform::Color::rgb(33, 33, 33));
        nameLabel_->setText("上班中");
    }
    return nameLabel_;
}

const std::shared_ptr<ui::Label>& QSStickHeaderView::describeLabel()
{
    if (!describeLabel_) {
        describeLabel_ = std::make_shared<ui::Label>();
        describeLabel_->setFont(platform::Font::systemFont(12));
        describeLabel_->setTextColor(platform::Color::rgb(123, 123, 123));
        describeLabel_->setText("好天气，自然好心情");
    }
    return describeLabel_;
}

void QSStickHeaderView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const double w = ui::Screen::bounds().width();
    iconImgView()->setFrame(ui::Rect(8, 11, 43, 43));
    const double nameLeft = iconImgView()->left() + iconImgView()->width() + 8;
    // The name starts 8 points after the icon, at x 59, and is w - 67 wide, so it ends 8 points
    // from the right edge.
    nameLabel()->setFrame(ui::Rect(nameLeft, iconImgView()->top(), w - (iconImgView()->left() + iconImgView()->width() + 16), 18));
    // The description sits at y 11 + 18 + 10 = 39 and is 15 tall, so its bottom meets the icon's
    // bottom at 54.
    describeLabel()->setFrame(
        ui::Rect(nameLeft, nameLabel()->top() + nameLabel()->height() + 10, nameLabel()->width(), 15));
    // Only y changes here, so the line keeps its full-screen width and stays on the bottom edge
    // whatever height the head is given.
    lineView()->setY(height() - 0.5);
}
