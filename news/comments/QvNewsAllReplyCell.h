#pragma once

#include <cstdint>
#include <functional>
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

// The one cell of the comment detail: the author's round avatar, name and
// time, the comment's text, a button that chats with the author (or deletes
// the comment when it is the member's own), and under a thin separator every
// reply as rich text, however many. A tap on the avatar or on a name in a
// reply opens that member's profile; the text, the rest of a reply and the
// button go to the delegate. Offline-event reviews (`replyType` 2) show
// `userName`, `userImg` and `createTime`, the other kinds `name`, `img` and
// `time`; the kind is set before the comment.
class QvNewsAllReplyCell : public ui::TableViewCell, public ui::RichTextLabelDelegate {
public:
    QvNewsAllReplyCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "QvNewsAllReplyCell"; }

    std::vector<std::shared_ptr<platform::RichTextContainer>> textContainers;
    std::shared_ptr<ui::ImageView> replyUserAvatar;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> timesLabel;
    std::shared_ptr<ui::Label> replyContentLabel;
    std::shared_ptr<ui::Button> chatBtn;
    std::shared_ptr<ui::Label> segmentLabel;
    std::vector<std::shared_ptr<ui::RichTextLabel>> replyViewArray;
    replyInnerModelPtr model;
    uint64_t replyType = 0;

    void setReplyType(uint64_t kind) { replyType = kind; }
    void setModel(const replyInnerModelPtr& comment);
    // Not retained: the screen.
    void setDelegate(std::weak_ptr<AllReplyCellDelegate> value) { delegate_ = std::move(value); }
    std::shared_ptr<AllReplyCellDelegate> delegate() const { return delegate_.lock(); }

    // The reply's rich text laid out at the screen width less 90.
    std::shared_ptr<platform::RichTextContainer> creatTextContainerWithIndex(size_t index) const;
    // Whether the comment shown is the logged-in member's own.
    bool isOwnComment() const;

    // Actions.
    void goToAnotherVc();
    void postCommentToReplier();
    void clickRichTextWithReplyIndex(int64_t index);
    void floorChatClick();
    void richTextLabelDidTapRun(ui::RichTextLabel& label, const platform::RichTextRun& run) override;

    static std::string lastMessageTimeByCreateTime(int64_t createTime);

    void layoutSubviews() override;
    // The height the comment and all its replies need at the given width.
    ui::Size sizeThatFits(ui::Size size) const override;

private:
    void initContentView();
    void addTableViewItems();
    void addReplyView();
    // Places every view for the width; answers the content's height.
    double placeViews(double width) const;
    void openProfile(const std::string& pomar);

    std::weak_ptr<AllReplyCellDelegate> delegate_;
};
