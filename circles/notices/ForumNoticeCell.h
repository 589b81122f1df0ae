#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "circles/notices/ForumNoticeDataModel.h"
#include "foundation/routes/ScreenRoutes.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// What a notice row hands to its screen.
class noticeCellDelegate {
public:
    virtual ~noticeCellDelegate() = default;
    // The reply button of row `index` was tapped.
    virtual void clickReplyBtnWithIndex(int64_t index) = 0;
};

// One forum notice in its 188-point row: the replier's round avatar and
// name, the time, a chat button, the reply's text, the quoted text that was
// replied to on its bubble background, the topic's section and the reply
// button. The avatar opens the replier's profile, the chat button a chat
// with him, the quote the whole topic; the reply button goes to the screen.
class ForumNoticeCell : public ui::TableViewCell, public ChatViewControllerDelegate {
public:
    static constexpr double kRowHeight = 188;

    ForumNoticeCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "ForumNoticeCell"; }

    std::shared_ptr<ui::ImageView> headImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Button> sendMessageBtn;
    std::shared_ptr<ui::Label> messageContextLabel;
    std::shared_ptr<ui::Label> noticeLabel;
    std::shared_ptr<ui::ImageView> bgImageView;
    std::shared_ptr<ui::Label> typeLabel;
    std::shared_ptr<ui::Button> noticeBtn;
    std::shared_ptr<ui::Label> timeLabel;
    ForumNoticeDataModelPtr dataModel;
    int64_t row = 0;

    void setDataModel(const ForumNoticeDataModelPtr& notice);
    // Not retained: the screen.
    void setDelegate(std::weak_ptr<noticeCellDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<noticeCellDelegate> delegate() const { return delegate_.lock(); }
    void setRow(int64_t value) { row = value; }

    // The quoted line: "回复我的主题：" or "回复我的评论：" with the text, emoji shown.
    static std::string noticeText(const ForumNoticeDataModel& notice);

    // Actions.
    void tapTheAvatar();
    void sendMessageBtnClick();
    void noticeBtnClick();
    void tapNoticeLabel();

    // Chat screen.
    void avatarWithChatter(const std::string& chatter, std::function<void(const FriendDataPtr&)> successBlock,
                           std::function<void(const platform::HttpError&)> failedBlock) override;

    void layoutSubviews() override;

private:
    void initContentView();
    std::weak_ptr<noticeCellDelegate> delegate_;
};
