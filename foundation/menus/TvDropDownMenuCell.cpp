/*
 * Builds a dropdown row whose two subviews are made once in the constructor and placed on every
 * layout. The image and title are set by the list that dequeues the cell.
 */
#include "foundation/menus/TvDropDownMenuCell.h"

TvDropDownMenuCell::TvDropDownMenuCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : TableViewCell(style, reuseIdentifier)
{
    indicatorImageView_ = std::make_shared<ui::ImageView>();
    indicatorImageView_->setContentMode(platform::ContentMode::AspectFit);
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setTextColor(platform::Color::white());
    titleLabel_->setFont(platform::Font::systemFont(15));
    contentView()->addSubview(indicatorImageView_);
    contentView()->addSubview(titleLabel_);
}

void TvDropDownMenuCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    // The 20-point icon starts 12 points in and is centred vertically: in a 44-point row its top
    // is at 12.
    indicatorImageView_->setFrame(ui::Rect(12, (b.height() - 20) / 2, 20, 20));
    // The title starts 10 points past the icon's right edge (32) and leaves 8 at the right; a
    // 200-point row gives it 150, and a narrow row never a negative width.
    titleLabel_->setFrame(ui::Rect(42, 0, std::max(0.0, b.width() - 50), b.height()));
}
