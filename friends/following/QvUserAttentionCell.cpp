/*
 * Builds a followed-user row in code, with the avatar centred vertically and the name label
 * filling the row beside it. setData fills both from one FriendData record and skips the same
 * pointer given again.
 */
#include "friends/following/QvUserAttentionCell.h"

#include "foundation/controls/ImageViewRemote.h"
#include "platform/graphics/Image.h"

QvUserAttentionCell::QvUserAttentionCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    // With a 60-point row and a 50-point avatar, top is (60 - 50) / 2 = 5.
    const double top = (kRowHeight - kAvatarSize) / 2;
    userImageView = std::make_shared<ui::ImageView>(ui::Rect(15, top, kAvatarSize, kAvatarSize));
    userImageView->setContentMode(platform::ContentMode::AspectFill);
    contentView()->addSubview(userImageView);
    userNameLabel = std::make_shared<ui::Label>(ui::Rect(userImageView->right() + 12, 0, 200, kRowHeight));
    userNameLabel->setFont(platform::Font::systemFont(16));
    contentView()->addSubview(userNameLabel);
    // Called directly because the cell is built in code; it rounds the avatar made above.
    awakeFromNib();
}

void QvUserAttentionCell::awakeFromNib()
{
    userImageView->setCornerRadius(25);
    userImageView->setClipsToBounds(true);
}

void QvUserAttentionCell::setData(const FriendDataPtr& data)
{
    // Pointers are compared, not contents, so a record changed in place is not redrawn by a second
    // call.
    if (data == data_) {
        return;
    }
    data_ = data;
    // A null record clears the row: an empty URL with the placeholder picture, and an empty name.
    image_view_remote::TvSetImageWithUrl(userImageView, data ? data->userImg.value_or("") : "",
                                         platform::Image::named("AvatarPlaceHolder"));
    userNameLabel->setText(data ? data->userName.value_or("") : "");
}
