/*
 * Builds the sort row once with fixed frames and restyles it for each entry. The constructor
 * places the title, a hidden check mark near the right edge and a bottom hairline;
 * updateWithQSCommunitySortModel sets the text and shows the mark and the chosen color only when
 * the entry is selected.
 */
#include "circles/screening/QSCommunitySortCell.h"

#include "circles/ForumLook.h"
#include "platform/ui/Window.h"

QSCommunitySortCell::QSCommunitySortCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    // Positions come from the screen width, not the cell's, so the mark sits 35 points in from the
    // screen's right edge.
    const double w = ui::Screen::bounds().width();
    contentView()->setBackgroundColor(platform::Color::rgb(245, 245, 245));
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);

    titleLabel = std::make_shared<ui::Label>(ui::Rect(15, 7, 100, 30));
    titleLabel->setFont(platform::Font::systemFont(14));
    titleLabel->setTextColor(kPlain);
    contentView()->addSubview(titleLabel);

    rightImgView = std::make_shared<ui::ImageView>(ui::Rect(w - 35, 11, 20, 20));
    rightImgView->setImage(platform::Image::named("home_sort_selected"));
    rightImgView->setHidden(true);
    contentView()->addSubview(rightImgView);

    lineView = std::make_shared<ui::View>(ui::Rect(15, 44, w - 15, 0.5));
    lineView->setBackgroundColor(platform::Color::rgb(216, 216, 216));
    contentView()->addSubview(lineView);
}

void QSCommunitySortCell::updateWithQSCommunitySortModel(const QSCommunitySortModelPtr& entry)
{
    model = entry;
    // A null entry blanks the title and leaves the row plain.
    const bool chosen = entry && entry->isSelected;
    titleLabel->setText(entry ? entry->title : "");
    titleLabel->setTextColor(chosen ? kChosen : kPlain);
    rightImgView->setHidden(!chosen);
}
