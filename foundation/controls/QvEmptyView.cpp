/*
 * Builds the full-frame picture view in the constructor. `setImage` keeps `image_` and the shown
 * picture in step.
 */
#include "foundation/controls/QvEmptyView.h"

QvEmptyView::QvEmptyView(ui::Rect frame, platform::ImagePtr image) : View(frame), image_(std::move(image))
{
    setupViews();
}

void QvEmptyView::setupViews()
{
    // The picture fills the view where it stands, whatever the view's origin.
    imageView_ = std::make_shared<ui::ImageView>(bounds());
    // Touches are enabled on the picture because subclasses place controls inside it.
    imageView_->setUserInteractionEnabled(true);
    imageView_->setClipsToBounds(true);
    imageView_->setContentMode(platform::ContentMode::AspectFill);
    imageView_->setImage(image_);
    addSubview(imageView_);
}

void QvEmptyView::setImage(platform::ImagePtr image)
{
    image_ = std::move(image);
    imageView_->setImage(image_);
}
