/*
 * A comment detail cell that shows every reply and uses the chat or delete images on its button,
 * depending on ownership. Its tap handlers forward the comment's ID, the reply index or the
 * ownership flag to a weakly held delegate, and each one does nothing once the delegate is gone.
 */
#include "news/comments/QvNewsAllReplyCell.h"

#include <cstdint>

#include "news/comments/LoggedInMember.h"

QvNewsAllReplyCell::QvNewsAllReplyCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : CommentCell(style, reuseIdentifier)
{
}

bool QvNewsAllReplyCell::isOwnComment() const
{
    return model && logged_in_member::isOwn(model->pomar);
}

void QvNewsAllReplyCell::setModel(const replyInnerModelPtr& comment)
{
    model = comment;
    // SIZE_MAX removes the cap, so every reply gets its own label.
    showComment(comment, SIZE_MAX);
    // Ownership is checked again on every setModel, so a reused cell switches its button's images
    // to match the new comment.
    if (isOwnComment()) {
        chatBtn->setImage(platform::Image::named("pomar_community_detail_delete"));
        chatBtn->setImage(platform::Image::named("pomar_community_detail_delete_pressed"), ui::ControlStateHighlighted);
    } else {
        chatBtn->setImage(platform::Image::named("community_detail_sendmsg"));
        chatBtn->setImage(platform::Image::named("community_detail_sendmsg_pressed"), ui::ControlStateHighlighted);
    }
    setNeedsLayout();
}

void QvNewsAllReplyCell::postCommentToReplier()
{
    if (auto owner = delegate()) {
        // A cell without a model reports an ID of 0.
        owner->clickContentLableWithforumReplyId(model ? model->ID : 0);
    }
}

void QvNewsAllReplyCell::clickRichTextWithReplyIndex(int64_t index)
{
    if (auto owner = delegate()) {
        owner->clickReplyLabelWithReplyIndex(index);
    }
}

void QvNewsAllReplyCell::floorChatClick()
{
    if (auto owner = delegate()) {
        owner->clickDeleteOrContactbtnWithSelf(isOwnComment());
    }
}
