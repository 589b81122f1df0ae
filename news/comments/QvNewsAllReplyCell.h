#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "news/comments/CommentCell.h"
#include "news/records/replyInnerModel.h"

// What the cell of the comment detail reports to its screen.
class AllReplyCellDelegate {
public:
    virtual ~AllReplyCellDelegate() = default;
    // The comment's text was tapped; the argument is the comment's `ID`.
    virtual void clickContentLableWithforumReplyId(int64_t forumReplyId) = 0;
    // Reply `replyIndex` of the comment's reply list was tapped (off its names).
    virtual void clickReplyLabelWithReplyIndex(int64_t replyIndex) = 0;
    // The chat-or-delete button was tapped; `isSelf` when the comment is the member's own.
    virtual void clickDeleteOrContactbtnWithSelf(bool isSelf) = 0;
};

// The one cell of the comment detail, drawn as CommentCell draws it, with
// every reply however many; its button chats with the author (or deletes
// the comment when it is the member's own). The text, the rest of a reply
// and the button go to the delegate.
class QvNewsAllReplyCell : public CommentCell {
public:
    QvNewsAllReplyCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "QvNewsAllReplyCell"; }

    replyInnerModelPtr model;

    void setModel(const replyInnerModelPtr& comment);
    // Not retained: the screen.
    void setDelegate(std::weak_ptr<AllReplyCellDelegate> value) { delegate_ = std::move(value); }
    std::shared_ptr<AllReplyCellDelegate> delegate() const { return delegate_.lock(); }

    // Whether the comment shown is the logged-in member's own.
    bool isOwnComment() const;

    // Actions.
    void postCommentToReplier();
    void clickRichTextWithReplyIndex(int64_t index);
    void floorChatClick();

protected:
    void contentTapped() override { postCommentToReplier(); }
    void replyLineTapped(int64_t index) override { clickRichTextWithReplyIndex(index); }
    void buttonTapped() override { floorChatClick(); }

private:
    std::weak_ptr<AllReplyCellDelegate> delegate_;
};
