/*
 * Shows one topic as a white card, title at the left and picture at the right, with frames set in
 * layoutSubviews from the content bounds.
 */
#include "profile/WJMyPostCollectionViewCell.h"

#include "foundation/controls/ImageViewRemote.h"
#include "platform/graphics/Image.h"

WJMyPostCollectionViewCell::WJMyPostCollectionViewCell(ui::Rect frame) : ui::CollectionViewCell(frame)
{
    card_ = std::make_shared<ui::View>(contentView()->bounds());
    card_->setBackgroundColor(platform::Color::white());
    card_->setCornerRadius(3);
    card_->setClipsToBounds(true);
    contentView()->addSubview(card_);

    myPostImage = std::make_shared<ui::ImageView>();
    myPostImage->setContentMode(ui::ContentMode::AspectFill);
    myPostImage->setClipsToBounds(true);
    myPostImage->setImageNamed("4.jpg");
    card_->addSubview(myPostImage);

    myPosttiteleLab = std::make_shared<ui::Label>();
    myPosttiteleLab->setNumberOfLines(2);
    myPosttiteleLab->setFont(platform::Font::boldSystemFont(16));
    myPosttiteleLab->setTextColor(platform::Color::black());
    myPosttiteleLab->setText(kSampleTitle);
    card_->addSubview(myPosttiteleLab);
    // The subviews start with empty frames; this asks for a layout pass to size them.
    setNeedsLayout();
}

void WJMyPostCollectionViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    const double width = bounds.width();
    const double height = bounds.height();
    card_->setFrame(bounds);
    // The picture keeps a fixed 110-point column at the right; on a 365-wide card it starts at 255
    // and the title runs from 8 to 247.
    myPostImage->setFrame(ui::Rect(width - 110, 0, 110, height));
    myPosttiteleLab->setFrame(ui::Rect(8, 14, width - 126, height - 28));
}

void WJMyPostCollectionViewCell::setDataModel(const ForumListDataModelPtr& model)
{
    // The same pointer returns at once, so a reload does not request the picture again; a null
    // model is stored but leaves the last title and picture shown.
    if (model == dataModel) {
        return;
    }
    dataModel = model;
    if (!model) {
        return;
    }
    myPosttiteleLab->setText(model->shownTitle());
    image_view_remote::TvSetImageWithUrl(myPostImage, model->img, platform::Image::named("home_forum_holder"));
}
