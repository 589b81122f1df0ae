#include "impressions/list/OthersApplyCollectionViewCell.h"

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
    const double w = bounds().width();
    const double h = bounds().height();
    ui::View& content = *contentView();

    userImage_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, w, h));
    userImage_->setContentMode(platform::ContentMode::AspectFill);
    userImage_->setClipsToBounds(true);
    userImage_->setImageNamed("6.jpg");
    content.addSubview(userImage_);

    auto mask = std::make_shared<ui::ImageView>(ui::Rect(0, 0, w, h));
    mask->setImageNamed("home_user_mask");
    content.addSubview(mask);

    auto lowerMask = std::make_shared<ui::ImageView>(ui::Rect(0, h / 2, w, h / 2));
    lowerMask->setImageNamed("home_user_mask2");
    content.addSubview(lowerMask);

    userNameLab_ = std::make_shared<ui::Label>(ui::Rect(10, h - h * 56 / 270 - 15, w - 20, 15));
    userNameLab_->setTextAlignment(platform::TextAlignment::Center);
    userNameLab_->setFont(platform::Font::systemFont(13));
    userNameLab_->setTextColor(platform::Color::white());
    userNameLab_->setText("小月");
    content.addSubview(userNameLab_);

    userAgeLab_ = std::make_shared<ui::Label>(ui::Rect(16, userNameLab_->bottom() + h * 8 / 270, w - 32, 13));
    userAgeLab_->setTextAlignment(platform::TextAlignment::Center);
    userAgeLab_->setFont(platform::Font::systemFont(12));
    userAgeLab_->setTextColor(platform::Color::white());
    userAgeLab_->setText("24岁");
    content.addSubview(userAgeLab_);
}

void OthersApplyCollectionViewCell::updateCellWithQSFriendInfoModel(const QSFriendInfoModelPtr& model)
{
    const QSFriendInfoModel shown = model ? *model : QSFriendInfoModel();
    userNameLab_->setText(shown.userName);
    // An absent age leaves the label empty rather than a bare "岁".
    userAgeLab_->setText(shown.userAge.empty() ? std::string() : shown.userAge + "岁");
    image_view_remote::TvSetImageWithUrl(userImage_, shown.userImg, platform::Image::named("home_user_placeholder"));
}
