#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "news/records/replyInnerModel.h"
#include "platform/graphics/RichTextContainer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TableViewCell.h"

// What the comment list's cell and the comment detail's cell draw alike: the
// author's round avatar, name and time, the comment's text, a button on the
// cell's right, and under a thin separator the replies as rich text. A tap
// on the avatar or on a name in a reply opens that member's profile; the
// text, the rest of a reply and the button go to the cell's own handlers.
// Offline-event reviews (`replyType` 2) show `userName`, `userImg` and
// `createTime`, the other kinds `name`, `img` and `time`; the kind is set
// before the comment.
class CommentCell : public ui::TableViewCell, public ui::RichTextLabelDelegate {
public:
    CommentCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

    std::vector<std::shared_ptr<platform::RichTextContainer>> textContainers;
    std::shared_ptr<ui::ImageView> replyUserAvatar;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> timesLabel;
    std::shared_ptr<ui::Label> replyContentLabel;
    std::shared_ptr<ui::Button> chatBtn;
    std::shared_ptr<ui::Label> segmentLabel;
    std::vector<std::shared_ptr<ui::RichTextLabel>> replyViewArray;
    uint64_t replyType = 0;

    void setReplyType(uint64_t kind) { replyType = kind; }

    // The reply's rich text laid out at the screen width less 90.
    std::shared_ptr<platform::RichTextContainer> creatTextContainerWithIndex(size_t index) const;

    // Actions.
    void goToAnotherVc();
    void richTextLabelDidTapRun(ui::RichTextLabel& label, const platform::RichTextRun& run) override;

    static std::string lastMessageTimeByCreateTime(int64_t createTime);

    void layoutSubviews() override;
    // The height the comment needs at the given width (the row's height).
    ui::Size sizeThatFits(ui::Size size) const override;

protected:
    // The comment's text, reply line `index`, the button.
    virtual void contentTapped() = 0;
    virtual void replyLineTapped(int64_t index) = 0;
    virtual void buttonTapped() = 0;

    // Keeps the comment and shows it with the first `shownReplies` of its replies.
    void showComment(const replyInnerModelPtr& comment, size_t shownReplies);
    const replyInnerModelPtr& shownComment() const { return comment_; }
    // Places every view for the width; answers the content's height.
    virtual double placeViews(double width) const;

    static constexpr double kRightMargin = 15;

private:
    void openProfile(const std::string& pomar);

    replyInnerModelPtr comment_;
};
