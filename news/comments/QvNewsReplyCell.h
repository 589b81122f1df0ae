#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ScreenRoutes.h"
#include "news/records/replyInnerModel.h"
#include "platform/graphics/RichTextContainer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TableViewCell.h"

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

// One comment of a comment list: the author's round avatar, name and time,
// the text, a comment button, and under a thin separator up to five replies
// as rich text with a link to the rest. A tap on the avatar or on a name in
// a reply opens that member's profile; the text, the rest of a reply, the
// button and the link go to the delegate with the cell's row. Offline-event
// reviews (`replyType` 2) show `userName`, `userImg` and `createTime`, the
// other kinds `name`, `img` and `time`; the kind is set before the comment.
class QvNewsReplyCell : public ui::TableViewCell,
                        public ui::RichTextLabelDelegate,
                        public ChatViewControllerDelegate {
public:
    static constexpr size_t kShownReplies = 5;

    QvNewsReplyCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "QvNewsReplyCell"; }

    std::vector<std::shared_ptr<platform::RichTextContainer>> textContainers;
    std::shared_ptr<ui::ImageView> replyUserAvatar;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> timesLabel;
    std::shared_ptr<ui::Label> replyContentLabel;
    std::shared_ptr<ui::Button> chatBtn;
    std::shared_ptr<ui::Label> segmentLabel;
    std::vector<std::shared_ptr<ui::RichTextLabel>> replyViewArray;
    std::shared_ptr<ui::Button> moreReplyCountBtn;
    std::vector<std::shared_ptr<ui::Button>> moreReplyBtnArr;
    uint64_t replyType = 0;
    replyInnerModelPtr innerModel;
    int64_t row = 0;

    void setReplyType(uint64_t kind) { replyType = kind; }
    void setRow(int64_t value) { row = value; }
    void setInnerModel(const replyInnerModelPtr& comment);
    // Not retained: the screen.
    void setDelegate(std::weak_ptr<QvNewsReplyCellDelegate> value) { delegate_ = std::move(value); }
    std::shared_ptr<QvNewsReplyCellDelegate> delegate() const { return delegate_.lock(); }

    // The reply's rich text laid out at the screen width less 90.
    std::shared_ptr<platform::RichTextContainer> creatTextContainerWithIndex(size_t index) const;

    // Actions.
    void goToAnotherVc();
    void postCommentToReplier();
    void clickRichTextWithReplyIndex(int64_t index);
    void moreReplyClick();
    void richTextLabelDidTapRun(ui::RichTextLabel& label, const platform::RichTextRun& run) override;
    void avatarWithChatter(const std::string& chatter, std::function<void(const FriendDataPtr&)> successBlock,
                           std::function<void(const platform::HttpError&)> failedBlock) override;

    static std::string lastMessageTimeByCreateTime(int64_t createTime);

    void layoutSubviews() override;
    // The height the comment needs at the given width (the row's height).
    ui::Size sizeThatFits(ui::Size size) const override;

private:
    void initContentView();
    void addTableViewItems();
    void addReplyView();
    // Places every view for the width; answers the content's height.
    double placeViews(double width) const;
    void openProfile(const std::string& pomar);

    std::weak_ptr<QvNewsReplyCellDelegate> delegate_;
};
