/*
 * Builds the icon and two centred labels once, then places them on each layout pass from the
 * distance fields. Until scaleForSide runs, those fields hold the 125-point design values, so the
 * layout matches the design square only.
 */
#include "circles/grid/ForumCell.h"

ForumCell::ForumCell(ui::Rect frame) : ui::CollectionViewCell(frame)
{
    iconImageView = std::make_shared<ui::ImageView>();
    iconImageView->setContentMode(ui::ContentMode::AspectFit);
    contentView()->addSubview(iconImageView);

    nameLabel = std::make_shared<ui::Label>();
    nameLabel->setFont(platform::Font::systemFont(15));
    nameLabel->setTextColor(platform::Color::rgb(74, 74, 74));
    nameLabel->setTextAlignment(platform::TextAlignment::Center);
    contentView()->addSubview(nameLabel);

    replyTimesLabel = std::make_shared<ui::Label>();
    replyTimesLabel->setFont(platform::Font::systemFont(11));
    replyTimesLabel->setTextColor(platform::Color::rgb(35, 177, 209));
    replyTimesLabel->setTextAlignment(platform::TextAlignment::Center);
    contentView()->addSubview(replyTimesLabel);
}

void ForumCell::scaleForSide(double side)
{
    // A side of 100 gives k = 0.8: the icon becomes 40 by 40 points, 16 below the top, and the
    // name sits 4.8 below the icon.
    const double k = side / kDesignSide;
    iconTopMargin = 20 * k;
    nameTopMargin = 6 * k;
    numberBottomMargin = 8 * k;
    iconHeightMarigin = 50 * k;
    iconWidthMarigin = 50 * k;
    nameHeight = 21 * k;
    numberHeightMargin = 15 * k;
    setNeedsLayout();
}

void ForumCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const double w = contentView()->width();
    const double h = contentView()->height();
    // The icon is centred across the width: x = (w - icon width) / 2.
    iconImageView->setFrame(ui::Rect((w - iconWidthMarigin) / 2, iconTopMargin, iconWidthMarigin, iconHeightMarigin));
    nameLabel->setFrame(ui::Rect(0, iconImageView->bottom() + nameTopMargin, w, nameHeight));
    // The count hangs from the bottom edge, not from the name, so in a 125-point square at k = 1
    // it spans 125 - 8 - 15 = 102 to 117.
    replyTimesLabel->setFrame(
        ui::Rect(0, h - numberBottomMargin - numberHeightMargin, w, numberHeightMargin));
}
