/*
 * A comment list cell showing up to kShownReplies replies, with a "more" button under them when
 * there are more. setInnerModel shows the comment and then rebuilds the button. The overridden
 * placeViews puts the button under the last reply and extends the row's height to include it. The
 * taps report the cell's row, which the list must set, to a weakly held delegate.
 */
#include "news/comments/QvNewsReplyCell.h"

#include "foundation/requests/TvHttpTool.h"

QvNewsReplyCell::QvNewsReplyCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : CommentCell(style, reuseIdentifier)
{
    timesLabel->setText("俩小时前");
    replyContentLabel->setText("这是一条评论");
}

void QvNewsReplyCell::setInnerModel(const replyInnerModelPtr& comment)
{
    innerModel = comment;
    // The button is rebuilt after showComment, because it counts the textContainers that
    // showComment has just built.
    showComment(comment, kShownReplies);
    addMoreButton();
    setNeedsLayout();
}

void QvNewsReplyCell::addMoreButton()
{
    // Buttons from the cell's previous comment are removed first, so a reused cell has at most
    // one.
    for (const auto& button : moreReplyBtnArr) {
        button->removeFromSuperview();
    }
    moreReplyBtnArr.clear();
    // textContainers holds one container for every reply, not only the shown ones.
    const size_t count = textContainers.size();
    if (count <= kShownReplies) {
        if (moreReplyCountBtn) {
            moreReplyCountBtn->setHidden(true);
        }
        return;
    }
    auto more = ui::Button::create(ui::ButtonType::Custom);
    more->setTitleColor(platform::Color::rgb(0, 0, 255));
    more->titleLabel()->setFont(platform::Font::systemFont(11));
    more->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { moreReplyClick(); });
    // For example, 8 replies give a title saying 3 more replies.
    more->setTitle("更多" + std::to_string(count - kShownReplies) + "条回复...");
    contentView()->addSubview(more);
    moreReplyBtnArr.push_back(more);
    moreReplyCountBtn = more;
    more->setHidden(false);
}

double QvNewsReplyCell::placeViews(double width) const
{
    double bottom = CommentCell::placeViews(width);
    // The base cell's bottom is kept when there is no button. The button is right-aligned 10 below
    // the last reply, and the row ends 20 below the button.
    if (!moreReplyBtnArr.empty() && !replyViewArray.empty()) {
        const auto& more = moreReplyBtnArr.back();
        const ui::Size title = more->sizeThatFits({0, 20});
        more->setFrame(ui::Rect(width - kRightMargin - title.width, replyViewArray.back()->bottom() + 10, title.width, 20));
        bottom = more->bottom() + 20;
    }
    return bottom;
}

void QvNewsReplyCell::postCommentToReplier()
{
    if (auto owner = delegate()) {
        owner->clickReplyContentLabelWithIndex(row);
    }
}

void QvNewsReplyCell::clickRichTextWithReplyIndex(int64_t index)
{
    if (auto owner = delegate()) {
        owner->clickRichContentLabelWithFloorIndex(row, index);
    }
}

void QvNewsReplyCell::moreReplyClick()
{
    if (auto owner = delegate()) {
        owner->clickMoreDetailBtnWithIndex(row);
    }
}

void QvNewsReplyCell::avatarWithChatter(const std::string& chatter,
                                        std::function<void(const FriendDataPtr&)> successBlock,
                                        std::function<void(const platform::HttpError&)> failedBlock)
{
    // Passes the chat's avatar lookup straight to the user-detail request, with the chat's own
    // callbacks.
    TvHttpTool::GetUserDetailInfo(chatter, false, std::move(successBlock), std::move(failedBlock));
}
