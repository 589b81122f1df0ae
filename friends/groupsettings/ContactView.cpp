#include "friends/groupsettings/ContactView.h"

#include "platform/graphics/Image.h"

ContactView::ContactView(ui::Rect frame) : EMRemarkImageView(frame)
{
    deleteButton_ = ui::Button::create(ui::ButtonType::Custom, ui::Rect(imageView()->right() - 20, 3, 30, 30));
    deleteButton_->setImage(platform::Image::named(kDeletePicture));
    deleteButton_->setHidden(true);
    // The button holds the tile weakly: the tile owns the button.
    ContactView* tile = this;
    deleteButton_->addAction(ui::ControlEventTouchUpInside, [tile](ui::Control&) {
        if (tile->deleteContact) {
            auto block = tile->deleteContact;
            block(tile->index);
        }
    });
    addSubview(deleteButton_);
}

std::shared_ptr<ContactView> ContactView::create(ui::Rect frame)
{
    return std::make_shared<ContactView>(frame);
}

void ContactView::setEditing(bool on)
{
    if (on == editing) {
        return;
    }
    editing = on;
    deleteButton_->setHidden(!on);
}

void ContactView::layoutSubviews()
{
    EMRemarkImageView::layoutSubviews();
    if (deleteButton_) {
        deleteButton_->setFrame(ui::Rect(imageView()->right() - 20, 3, 30, 30));
    }
}
