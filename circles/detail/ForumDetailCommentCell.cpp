/*
 * Builds the topic page's floor row on top of FloorCell. setFloorModel passes the floor to the
 * shared views, turns its non-null inline replies into lines of which five show, and adds a "more"
 * button for the rest. placeViews sets the comment button, the shared views and that button in
 * place and returns the height, so layoutSubviews and sizeThatFits share one computation. The
 * comment and more buttons call showReplyCountBlock with the stamp; text and line taps go to the
 * weakly held delegate.
 */
#include "circles/detail/ForumDetailCommentCell.h"

#include <algorithm>

ForumDetailCommentCell::ForumDetailCommentCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : FloorCell(style, reuseIdentifier)
{
    replyUserAvatar->setBackgroundColor(platform::Color::red());

    chatBtn = ui::Button::create(ui::ButtonType::Custom);
    chatBtn->setImage(platform::Image::named("home_comment"));
    chatBtn->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { floorChatClick(); });
    contentView()->addSubview(chatBtn);
}

void ForumDetailCommentCell::setFloorModel(const FloorDataModelPtr& floor)
{
    showFloor(floor);
    if (!floor) {
        return;
    }
    // The separator shows only when the floor has inline replies.
    segmentLabel->setHidden(floor->frmList.empty());
    addReplyView();
    setNeedsLayout();
}

void ForumDetailCommentCell::addReplyView()
{
    std::vector<ReplyLineInput> replies;
    // Null entries are dropped, so a line's index counts only the replies that exist.
    for (const auto& reply : floorModel->frmList) {
        if (reply) {
            replies.push_back({reply->userName, reply->toUserName, reply->fromPomar, reply->toPomar, reply->content});
        }
    }
    showReplyLines(replies, size_t(kShownReplies));

    // Cells are reused, so the previous floor's "more" button is taken down before a new one may
    // be made.
    for (const auto& button : moreReplyBtnArr) {
        if (button->superview()) {
            button->removeFromSuperview();
        }
    }
    moreReplyBtnArr.clear();
    // textContainers.size() is taken as the count of laid-out lines: with 8 of them five show and
    // the button reads 更多3条回复....
    if (textContainers.size() > size_t(kShownReplies)) {
        auto more = ui::Button::create(ui::ButtonType::Custom);
        more->setTitle("更多" + std::to_string(textContainers.size() - size_t(kShownReplies)) + "条回复...");
        more->setTitleColor(platform::Color::rgb(0, 0, 255));
        more->titleLabel()->setFont(platform::Font::systemFont(11));
        more->addAction(ui::ControlEventTouchUpInside, [this](ui::Control&) { moreReplyClick(); });
        contentView()->addSubview(more);
        moreReplyBtnArr.push_back(more);
        moreReplyCountBtn = more;
        more->setHidden(false);
    } else if (moreReplyCountBtn) {
        moreReplyCountBtn->setHidden(true);
    }
}

double ForumDetailCommentCell::placeViews(double width) const
{
    chatBtn->setFrame(ui::Rect(width - kRightMargin - 30, 15, 30, 30));
    const Placed placed = placeFloor(width, chatBtn->left());
    double bottom = placed.separatorBottom + 10;
    if (!replyViewArray.empty()) {
        bottom = placed.linesBottom + 20;
    }
    const bool showsMore = !moreReplyBtnArr.empty();
    if (showsMore && !replyViewArray.empty()) {
        const auto& more = moreReplyBtnArr.back();
        const ui::Size title = more->sizeThatFits({0, 20});
        more->setFrame(ui::Rect(width - kRightMargin - title.width, placed.linesBottom + 10, title.width, 20));
        bottom = more->bottom() + 20;
    }
    return bottom;
}

void ForumDetailCommentCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    placeViews(contentView()->bounds().width());
}

ui::Size ForumDetailCommentCell::sizeThatFits(ui::Size size) const
{
    // A zero or negative width falls back to the cell's own width.
    const double width = size.width > 0 ? size.width : bounds().width();
    return {width, placeViews(width)};
}

void ForumDetailCommentCell::floorChatClick()
{
    if (showReplyCountBlock) {
        // The block is called through a copy, so the call still runs if the handler replaces
        // showReplyCountBlock.
        auto block = showReplyCountBlock;
        block(stamp);
    }
}

void ForumDetailCommentCell::moreReplyClick()
{
    floorChatClick();
}

void ForumDetailCommentCell::pushToDetailVc()
{
    // The delegate is weak; once the screen is gone the tap does nothing.
    if (auto owner = delegate()) {
        owner->clickContentLabelWithFloorIndex(stamp);
    }
}

void ForumDetailCommentCell::clickRichTextWithReplyIndex(int64_t index)
{
    if (auto owner = delegate()) {
        owner->clickRichTextLabel(stamp, index);
    }
}
