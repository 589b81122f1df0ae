/*
 * Builds a grid tile that puts a hidden 30-point delete button over the top right of the member
 * picture, fills its caption and picture from a looked-up user profile, and reports a tap on the
 * button through deleteContact with the tile's index. The button's frame is set in the constructor
 * and again on every layout, so it follows the picture when the tile is resized.
 */
#include "friends/groupsettings/ContactView.h"

#include "foundation/account/TvTools.h"
#include "foundation/controls/ImageViewRemote.h"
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
            // A copy of the callback is run, so the callback may replace or clear deleteContact
            // while it runs.
            block(tile->index);
        }
    });
    addSubview(deleteButton_);
}

std::shared_ptr<ContactView> ContactView::create(ui::Rect frame)
{
    return std::make_shared<ContactView>(frame);
}

void ContactView::showMember(const std::string& account)
{
    member_ = account;
    // The caption is cleared first, so the previous member's name does not stay up while the new
    // lookup runs or when the account is empty.
    setRemark("");
    if (account.empty()) {
        return;
    }
    std::weak_ptr<ContactView> weak = std::static_pointer_cast<ContactView>(shared_from_this());
    TvTools::getOneUserInfomationByHxKey(
        account,
        [weak, account](const FriendDataPtr& record, const std::optional<std::string>&) {
            auto tile = weak.lock();
            // The account check drops an answer for an earlier member when showMember was called
            // again before that lookup ended.
            if (!tile || tile->member_ != account || !record) {
                return;
            }
            tile->setRemark(record->userName.value_or(""));
            image_view_remote::TvSetImageWithUrl(tile->imageView(), record->userImg.value_or(""), tile->image());
        },
        nullptr);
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
