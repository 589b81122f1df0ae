/*
 * Builds the member row directly on the cell rather than on its content view. It holds a 50-point
 * avatar, the name centred beside it, and a one-point grey line just below the avatar. setModel
 * fills the avatar and name from the record, or blanks both for a null record.
 */
#include "friends/recommend/UserCell.h"

#include "foundation/controls/ImageViewRemote.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"

UserCell::UserCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    const double width = ui::Screen::bounds().width();
    userHeadImageView = std::make_shared<ui::ImageView>(ui::Rect(10, 5, 50, 50));
    addSubview(userHeadImageView);
    userNameLabel = std::make_shared<ui::Label>(ui::Rect(userHeadImageView->right() + 10, 0, width - 70, 20));
    userNameLabel->setTextAlignment(platform::TextAlignment::Left);
    userNameLabel->setCenterY(userHeadImageView->centerY());
    addSubview(userNameLabel);
    // The line sits at y 60, five points below the avatar's bottom at 55, and spans the screen
    // width.
    sectionLabel = std::make_shared<ui::Label>(ui::Rect(0, userHeadImageView->bottom() + 5, width, 1));
    sectionLabel->setBackgroundColor(platform::Color::rgb(221, 223, 225));
    addSubview(sectionLabel);
}

void UserCell::setModel(const FriendDataPtr& record)
{
    model = record;
    image_view_remote::TvSetImageWithUrl(userHeadImageView, record ? record->userImg.value_or("") : "",
                                         platform::Image::named("chatListCellHead"));
    userNameLabel->setText(record ? record->userName.value_or("") : "");
}
