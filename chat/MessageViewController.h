#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "platform/core/NotificationCenter.h"
#include "platform/im/ImChatDelegate.h"
#include "platform/im/ImConversation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ElasticRefreshView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class ChatListCell;

// The messages screen, one per process and account: the conversations of followed
// members and groups under a first row that stands for every stranger, and
// the forum replies in a second segment. It answers the chat screens it opens
// with the members' profiles, shows a header while the instant-messaging
// connection is lost. The mascot's welcome to a new member is one of its
// conversations (stored by mascot_welcome, from the launch on).
class MessageViewController : public ui::ViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public platform::ImChatDelegate,
                              public ChatViewControllerDelegate,
                              public ui::ElasticRefreshViewDelegate {
public:
    static std::shared_ptr<MessageViewController> shareIntance();
    static void resetSharedForTesting();
    MessageViewController();
    ~MessageViewController() override;
    std::string className() const override { return "MessageViewController"; }

    std::vector<platform::ImConversationPtr> followingDataSource;
    std::vector<platform::ImConversationPtr> unFollowingDataSource;
    const std::shared_ptr<ui::TableView>& tableView();
    const std::shared_ptr<ui::ElasticRefreshView>& slimView();
    const std::shared_ptr<ui::View>& networkStateView();
    std::shared_ptr<ui::View> forumReplyView() const;
    const std::shared_ptr<ui::View>& segementView();
    std::shared_ptr<ui::View> sliderView;
    std::shared_ptr<ui::Button> conversationBtn;
    std::shared_ptr<ui::Button> replyBtn;
    bool isDragToReply() const { return isDragToReply_; }
    void setIsDragToReply(bool drag);

    void refreshDataSource();
    void networkChanged(uint64_t connectionState);
    void isConnect(bool connected);

    // ChatViewControllerDelegate, also used for the screen's own rows.
    void avatarWithChatter(const std::string& chatter, std::function<void(const FriendDataPtr&)> successBlock,
                           std::function<void(const platform::HttpError&)> failedBlock) override;

    void loadDataSource();
    void removeEmptyConversationsFromDB();
    void conversationBtnClick();
    void replyBtnClick();
    void registerNotifications();
    void unregisterNotifications();
    // Whether the replies segment is the one shown.
    bool isShowingReplies() const { return showingReplies_; }
    // Whether the network-state header stands above the conversations.
    bool isNetworkHeaderShown() const
    {
        return tableView_ && networkStateView_ && tableView_->tableHeaderView() == networkStateView_;
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Table
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::string titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    // Pull view
    void onElasticRefresh(ui::ElasticRefreshView& view) override;

    // Instant messaging
    void onImUnreadCountChanged() override;
    void onImGroupListChanged(const std::vector<platform::ImGroupPtr>& groups, const platform::ImErrorOpt& error) override;
    void onImOfflineMessagesReceived(const std::vector<platform::ImMessagePtr>& messages) override;

private:
    std::shared_ptr<MessageViewController> self();
    void fillUnfollowedRow(const std::shared_ptr<ChatListCell>& cell);
    void openRepliesIfAsked();
    void moveSlider(double x);

    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::ElasticRefreshView> slimView_;
    std::shared_ptr<ui::View> networkStateView_;
    std::shared_ptr<ui::View> segementView_;
    std::shared_ptr<ui::ViewController> forumNotices_;
    bool isDragToReply_ = false;
    bool showingReplies_ = false;
    bool cleanedUp_ = false;
    // The member number of the account the screen was made for.
    std::string owner_;
};
