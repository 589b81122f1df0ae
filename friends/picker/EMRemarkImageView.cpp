/*
 * Draws a rounded image with a caption band. The image view clips its contents, and a centered,
 * multi-line, white-on-translucent-gray label sits inside it, so the caption is cut by the image's
 * rounded corners. Each setter stores its value and forwards it to the matching subview.
 * layoutSubviews recomputes both frames from the view's own size.
 */
#include "friends/picker/EMRemarkImageView.h"

EMRemarkImageView::EMRemarkImageView(ui::Rect frame) : ui::View(frame)
{
    imageView_ = std::make_shared<ui::ImageView>();
    imageView_->setClipsToBounds(true);
    addSubview(imageView_);
    remarkLabel_ = std::make_shared<ui::Label>();
    remarkLabel_->setTextAlignment(ui::TextAlignment::Center);
    remarkLabel_->setNumberOfLines(0);
    remarkLabel_->setFont(platform::Font::systemFont(10));
    remarkLabel_->setTextColor(platform::Color::white());
    remarkLabel_->setBackgroundColor(platform::Color::rgbf(0.3, 0.3, 0.3, 0.5));
    remarkLabel_->setClipsToBounds(true);
    imageView_->addSubview(remarkLabel_);
    layoutSubviews();
}

std::shared_ptr<EMRemarkImageView> EMRemarkImageView::create(ui::Rect frame)
{
    return std::make_shared<EMRemarkImageView>(frame);
}

void EMRemarkImageView::setImage(platform::ImagePtr image)
{
    image_ = image;
    imageView_->setImage(std::move(image));
}

void EMRemarkImageView::setRemark(const std::string& remark)
{
    remark_ = remark;
    remarkLabel_->setText(remark);
}

void EMRemarkImageView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const double w = width();
    const double h = height();
    // The inset e is a sixth of the height. For a 60x60 view e is 10, so the image gets (5, 10,
    // 50, 50): centered across and flush with the bottom edge.
    const double e = h / 6;
    imageView_->setFrame(ui::Rect(e / 2, e, w - e, h - e));
    // Half the height as radius turns a square image into a circle, 25 for the 50-high example.
    imageView_->setCornerRadius(imageView_->height() / 2);
    const double imageHeight = imageView_->height();
    // The label's frame is in the image view's coordinates and covers its lower third. At height
    // 50 it starts near 33.3 and is about 16.7 high.
    remarkLabel_->setFrame(ui::Rect(0, imageHeight - imageHeight / 3, imageView_->width(), imageHeight / 3));
}
