/*
 * Draws one person tile. setUI builds a photo with two mask images over it and white name and age
 * labels, showing sample content until updateCellWithQSFriendInfoModel puts in a record's name,
 * age and photo. placeViews sizes everything from the tile's bounds. It runs at the end of setUI
 * and on every layoutSubviews, so the views follow whatever size the strip gives the tile.
 */
#include "impressions/list/OthersApplyCollectionViewCell.h"

#include <algorithm>

#include "foundation/controls/ImageViewRemote.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"

OthersApplyCollectionViewCell::OthersApplyCollectionViewCell(ui::Rect frame) : ui::CollectionViewCell(frame)
{
    setUI();
}

std::shared_ptr<OthersApplyCollectionViewCell> OthersApplyCollectionViewCell::initWithFrame(ui::Rect frame)
{
    return std::make_shared<OthersApplyCollectionViewCell>(frame);
}

void OthersApplyCollectionViewCell::setUI()
{
    ui::View& content = *contentView();

    // Created without a frame; placeViews sets every frame once all five views exist.
    userImage_ = std::make_shared<ui::ImageView>();
    userImage_->setContentMode(platform::ContentMode::AspectFill);
    userImage_->setClipsToBounds(true);
    userImage_->setImageNamed("6.jpg");
    content.addSubview(userImage_);

    mask_ = std::make_shared<ui::ImageView>();
    mask_->setImageNamed("home_user_mask");
    content.addSubview(mask_);

    lowerMask_ = std::make_shared<ui::ImageView>();
    lowerMask_->setImageNamed("home_user_mask2");
    content.addSubview(lowerMask_);

    userNameLab_ = std::make_shared<ui::Label>();
    userNameLab_->setTextAlignment(platform::TextAlignment::Center);
    userNameLab_->setFont(platform::Font::systemFont(13));
    userNameLab_->setTextColor(platform::Color::white());
    // A name longer than the tile shows its start and ends in an ellipsis.
    userNameLab_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    userNameLab_->setText("小月");
    content.addSubview(userNameLab_);

    userAgeLab_ = std::make_shared<ui::Label>();
    userAgeLab_->setTextAlignment(platform::TextAlignment::Center);
    userAgeLab_->setFont(platform::Font::systemFont(12));
    userAgeLab_->setTextColor(platform::Color::white());
    userAgeLab_->setText("24岁");
    content.addSubview(userAgeLab_);
    placeViews();
}

void OthersApplyCollectionViewCell::placeViews()
{
    const double w = bounds().width();
    const double h = bounds().height();
    userImage_->setFrame(ui::Rect(0, 0, w, h));
    mask_->setFrame(ui::Rect(0, 0, w, h));
    // The second mask covers only the lower half of the tile.
    lowerMask_->setFrame(ui::Rect(0, h / 2, w, h / 2));
    // Offsets scale with a 270-point reference height: at h 270 the name sits at y 270 - 56 - 15 =
    // 199 and ends at 214; max keeps the width at 0 for tiles under 20 wide.
    userNameLab_->setFrame(ui::Rect(10, h - h * 56 / 270 - 15, std::max(0.0, w - 20), 15));
    // Starts a scaled gap below the name, at 214 + 8 = 222 when h is 270, inset 16 on each side.
    userAgeLab_->setFrame(ui::Rect(16, userNameLab_->bottom() + h * 8 / 270, std::max(0.0, w - 32), 13));
}

void OthersApplyCollectionViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    // The strip gives its tiles a third of the screen's width: the tile's
    // views follow its size, whatever size it was made with.
    placeViews();
}

void OthersApplyCollectionViewCell::updateCellWithQSFriendInfoModel(const QSFriendInfoModelPtr& model)
{
    // A null model shows a default-constructed record's values.
    const QSFriendInfoModel shown = model ? *model : QSFriendInfoModel();
    userNameLab_->setText(shown.userName);
    // An absent age leaves the label empty rather than a bare "岁".
    userAgeLab_->setText(shown.userAge.empty() ? std::string() : shown.userAge + "岁");
    // The image named home_user_placeholder is passed along with the record's photo address.
    image_view_remote::TvSetImageWithUrl(userImage_, shown.userImg, platform::Image::named("home_user_placeholder"));
}
