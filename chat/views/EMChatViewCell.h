#pragma once

#include <memory>
#include <string>

#include "chat/model/MessageModel.h"
#include "chat/views/EMChatBubbleViews.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

// The time row between messages: its text label shows the time.
class EMChatTimeCell : public ui::TableViewCell {
public:
    explicit EMChatTimeCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                            const std::string& reuseIdentifier = "MessageCellTime");
    std::string className() const override { return "EMChatTimeCell"; }
};

// A message row: the avatar, the sender name in groups and the bubble. The
// model given at creation fixes the side and the bubble class for the
// cell's life (the reuse identifier says both).
class EMChatViewBaseCell : public ui::TableViewCell {
public:
    static constexpr double kHeadImageSize = 50;

    EMChatViewBaseCell(const MessageModelPtr& model, const std::string& reuseIdentifier);
    std::string className() const override { return "EMChatViewBaseCell"; }

    // Builds the subviews; call once after creation.
    virtual void setupSubviewsForMessageModel(const MessageModelPtr& model);
    virtual void setMessageModel(const MessageModelPtr& model);
    const MessageModelPtr& messageModel() const { return messageModel_; }

    void headImagePressed();
    void layoutSubviews() override;

    static std::string cellIdentifierForMessageModel(const MessageModel& model);
    static double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ui::IndexPath indexPath,
                                                   const MessageModel& model)
    {
        return 58;
    }

    std::shared_ptr<ui::ImageView> headImageView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<EMChatBaseBubbleView> bubbleView;
    double nameLabelHeight = 0;

protected:
    MessageModelPtr messageModel_;
    bool sender_ = false;
};

class EMChatViewCell : public EMChatViewBaseCell {
public:
    // Creates the cell and its subviews.
    static std::shared_ptr<EMChatViewCell> create(const MessageModelPtr& model, const std::string& reuseIdentifier);
    EMChatViewCell(const MessageModelPtr& model, const std::string& reuseIdentifier);
    std::string className() const override { return "EMChatViewCell"; }

    void setupSubviewsForMessageModel(const MessageModelPtr& model) override;
    void setMessageModel(const MessageModelPtr& model) override;
    void layoutSubviews() override;
    void retryButtonPressed();
    bool canBecomeFirstResponder() const override { return true; }

    static std::shared_ptr<EMChatBaseBubbleView> bubbleViewForMessageModel(const MessageModel& model);
    static double bubbleViewHeightForMessageModel(const MessageModel& model);
    static double tableViewHeightForRowAtIndexPath(ui::TableView* tableView, ui::IndexPath indexPath,
                                                   const MessageModel& model);

    MessageModelPtr model;
    std::shared_ptr<ui::View> activityView;
    std::shared_ptr<ui::Button> retryButton;
    std::shared_ptr<ui::ActivityIndicatorView> activtiy;
    std::shared_ptr<ui::Label> hasRead;
    std::shared_ptr<ui::Label> introLabel;
};
