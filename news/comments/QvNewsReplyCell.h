#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "news/comments/CommentCell.h"
#include "news/records/replyInnerModel.h"
#include "platform/ui/Button.h"

// What a comment cell reports to the list that shows it.
class QvNewsReplyCellDelegate {
public:
    virtual ~QvNewsReplyCellDelegate() = default;
    // The comment's text was tapped.
    virtual void clickReplyContentLabelWithIndex(int64_t row) = 0;
    // Reply `replyIndex` of the comment's reply list was tapped (off its names).
    virtual void clickRichContentLabelWithFloorIndex(int64_t row, int64_t replyIndex) = 0;
    // The comment button or the more-replies link was tapped.
    virtual void clickMoreDetailBtnWithIndex(int64_t row) = 0;
};

// One comment of a comment list, drawn as CommentCell draws it, with up to
// five replies and a link to the rest. The text, the rest of a reply, the
// comment button and the link go to the delegate with the cell's row.
class QvNewsReplyCell : public CommentCell, public ChatViewControllerDelegate {
public:
    static constexpr size_t kShownReplies = 5;

    QvNewsReplyCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "QvNewsReplyCell"; }

    std::shared_ptr<ui::Button> moreReplyCountBtn;
    std::vector<std::shared_ptr<ui::Button>> moreReplyBtnArr;
    replyInnerModelPtr innerModel;
    int64_t row = 0;

    void setRow(int64_t value) { row = value; }
    void setInnerModel(const replyInnerModelPtr& comment);
    // Not retained: the screen.
    void setDelegate(std::weak_ptr<QvNewsReplyCellDelegate> value) { delegate_ = std::move(value); }
    std::shared_ptr<QvNewsReplyCellDelegate> delegate() const { return delegate_.lock(); }

    // Actions.
    void postCommentToReplier();
    void clickRichTextWithReplyIndex(int64_t index);
    void moreReplyClick();
    void avatarWithChatter(const std::string& chatter, std::function<void(const FriendDataPtr&)> successBlock,
                           std::function<void(const platform::HttpError&)> failedBlock) override;

protected:
    void contentTapped() override { postCommentToReplier(); }
    void replyLineTapped(int64_t index) override { clickRichTextWithReplyIndex(index); }
    void buttonTapped() override { moreReplyClick(); }
    double placeViews(double width) const override;

private:
    void addMoreButton();

    std::weak_ptr<QvNewsReplyCellDelegate> delegate_;
};
