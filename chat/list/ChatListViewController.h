#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "platform/core/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/im/ImChatDelegate.h"
#include "platform/im/ImConversation.h"
#include "platform/ui/ElasticRefreshView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include "foundation/controls/ChatListTableView.h"
class QvEmptyView;

// The older list of every conversation, one per process: newest first, a
// swipe deletes, a row opens the chat. The left bar button leads to the
// older contacts screen, the right one to a menu that starts a group chat
// (through the contact picker) or adds a friend (the user search); a badge on
// the bar counts the pending applications of the inbox while the list shows.
class ChatListViewController : public ui::ViewController,
                               public routes::ChatListViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public platform::ImChatDelegate,
                               public ChatViewControllerDelegate,
                               public EMChooseViewDelegate,
                               public ui::ElasticRefreshViewDelegate {
public:
    static constexpr double kBadgeHeight = 18;
    static constexpr const char* kCreatingHint = "正在创群";
    static constexpr const char* kCreateFailedHint = "创建群聊失败，请重新操作";

    static std::shared_ptr<ChatListViewController> shareIntance();
    static void resetSharedForTesting();
    ChatListViewController();
    ~ChatListViewController() override;
    std::string className() const override { return "ChatListViewController"; }

    std::vector<platform::ImConversationPtr> dataSource;
    const std::shared_ptr<ChatListTableView>& tableView();
    const std::shared_ptr<ui::ElasticRefreshView>& slimView();
    const std::shared_ptr<ui::View>& networkStateView();
    const std::shared_ptr<ui::Label>& unapplyCountLabel();
    const std::shared_ptr<QvEmptyView>& emptyView();
    std::vector<std::string> menuTitleArr;
    std::vector<platform::ImagePtr> menuHeadImageArr;

    void refreshDataSource();
    std::vector<platform::ImConversationPtr> loadDataSource();
    void removeEmptyConversationsFromDB();
    void networkChanged(uint64_t connectionState);
    void isConnect(bool connected);
    // The badge: the number of applications the inbox lists, hidden for none.
    void reloadApplyView();
    // The badge's width for its text (at least 18).
    static double badgeWidth(const std::string& text);
    void MyFriends();
    void moreFunc(const std::shared_ptr<ui::View>& sender);
    void loginStateChanged(const platform::Notification& notification) {}
    void registerNotifications();
    void unregisterNotifications();
    bool isNetworkHeaderShown() const
    {
        return tableView_ && networkStateView_ && tableView_->tableHeaderView() == networkStateView_;
    }

    // ChatViewControllerDelegate, also used for the screen's own rows.
    void avatarWithChatter(const std::string& chatter, std::function<void(const FriendDataPtr&)> successBlock,
                           std::function<void(const platform::HttpError&)> failedBlock) override;
    // EMChooseViewDelegate: creates a group with the chosen users.
    bool viewController(ui::ViewController& viewController, const std::vector<FriendDataPtr>& selectedSources) override;
    // The subject of a group started with `chosen`: the own name and the first two names.
    static std::string groupSubject(const std::string& ownName, const std::vector<FriendDataPtr>& chosen);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Table
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    // Pull view
    void onElasticRefresh(ui::ElasticRefreshView& view) override;

    // Instant messaging
    void onImUnreadCountChanged() override;
    void onImGroupListChanged(const std::vector<platform::ImGroupPtr>& groups, const platform::ImErrorOpt& error) override;
    void onImOfflineMessagesReceived(const std::vector<platform::ImMessagePtr>& messages) override;
    void onImBuddyRequest(const std::string& username, const std::string& message) override;

private:
    std::shared_ptr<ChatListViewController> self();
    void attachBadge();

    std::shared_ptr<ChatListTableView> tableView_;
    std::shared_ptr<ui::ElasticRefreshView> slimView_;
    std::shared_ptr<ui::View> networkStateView_;
    std::shared_ptr<ui::Label> unapplyCountLabel_;
    std::shared_ptr<QvEmptyView> emptyView_;
    std::shared_ptr<ui::View> rightButton_;
    platform::ObserverToken loginObserver_;
    // The member number of the account the screen was made for.
    std::string owner_;
};
