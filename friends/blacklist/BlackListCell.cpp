/*
 * Builds a blacklist row from fixed frames: the avatar at the left, the name to its right, and an
 * unblock button anchored to the screen's right edge. setData fills the avatar and name from a
 * user record. The button forwards to refreshListBlock, so the owning screen decides what
 * unblocking does.
 */
#include "friends/blacklist/BlackListCell.h"

#include "foundation/controls/ImageViewRemote.h"
#include "foundation/controls/NameLabel.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Window.h"

BlackListCell::BlackListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    // y 6.5 with height 30 centers the avatar in the 45-point row; a corner radius of half the
    // side makes it a circle.
    blackListImg = std::make_shared<ui::ImageView>(ui::Rect(20, 6.5, 30, 30));
    blackListImg->setBackgroundColor(platform::Color::rgb(255, 0, 0));
    blackListImg->setClipsToBounds(true);
    blackListImg->setContentMode(platform::ContentMode::AspectFill);
    blackListImg->setCornerRadius(15);
    contentView()->addSubview(blackListImg);

    blackListName = std::make_shared<ui::Label>();
    blackListName->setFont(platform::Font::systemFont(15));
    blackListName->setText(kInitialName);
    blackListName->sizeToFit();
    // The name starts 5 points right of the avatar (20 + 30 + 5 = 55) and is sized to the
    // placeholder text.
    blackListName->setFrame(ui::Rect(blackListImg->right() + 5, 12, blackListName->width(), 21));
    contentView()->addSubview(blackListName);

    const double width = ui::Screen::bounds().width();
    // x is the screen width minus 90, leaving a 20-point right margin; for a 375-point screen the
    // button spans 285 to 355. Its height of 45 fills the row.
    removeBlackBtn = ui::Button::create(ui::ButtonType::Custom, ui::Rect(width - 70 - 20, 0, 70, 45));
    removeBlackBtn->setTitle(kButtonTitle);
    removeBlackBtn->setTitleColor(platform::Color::rgb(0, 0, 255));
    removeBlackBtn->titleLabel()->setFont(platform::Font::systemFont(13));
    removeBlackBtn->addAction(ui::ControlEventTouchUpInside, [this](ui::Control& control) {
        removeBlackListBtn(static_cast<ui::Button&>(control));
    });
    contentView()->addSubview(removeBlackBtn);
}

void BlackListCell::setData(const FriendDataPtr& data)
{
    // The same non-null record returns early without reloading the avatar; a null record always
    // passes and blanks the row.
    if (data == data_ && data_) {
        return;
    }
    data_ = data;
    image_view_remote::TvSetImageWithUrl(blackListImg, data ? data->userImg.value_or("") : "",
                                         platform::Image::named("AvatarPlaceHolder"));
    blackListName->setText(data ? data->userName.value_or("") : "");
    // However long, the name ends before the unblock button.
    const double left = blackListImg->right() + 5;
    // Width is the button's left minus 5 minus the name's left, e.g. 285 - 5 - 55 = 225 points.
    placeNameLabel(*blackListName, {left, 12}, 21, removeBlackBtn->left() - 5 - left);
}

void BlackListCell::removeBlackListBtn(ui::Button&)
{
    // The block may remove this very row: keep the cell alive meanwhile.
    auto keep = sharedView();
    if (refreshListBlock) {
        // Runs a copy, so the block stays alive even if running it replaces refreshListBlock on
        // this cell.
        auto block = refreshListBlock;
        block(*this);
    }
}
