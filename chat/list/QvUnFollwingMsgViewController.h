/*
 * Declares the screen for conversations with unfollowed partners. It acts as its own table data
 * source and delegate, IM listener, chat delegate and pull-refresh delegate. dataSource holds the
 * rows in the order the table shows them. tableView() and slimView() create their views on the
 * first call, and every look-up the screen hands out answers through avatarWithChatter.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/routes/ScreenRoutes.h"
#include "platform/im/ImChatDelegate.h"
#include "platform/im/ImConversation.h"
#include "platform/ui/ElasticRefreshView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The one-to-one conversations with members the account does not follow,
// opened from the first row of the messages screen.
class QvUnFollwingMsgViewController : public ui::ViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public platform::ImChatDelegate,
                                      public ChatViewControllerDelegate,
                                      public ui::ElasticRefreshViewDelegate {
public:
    ~QvUnFollwingMsgViewController() override;
    std::string className() const override { return "QvUnFollwingMsgViewController"; }

    // Row i of the table is dataSource[i]. Because the field is public, any code that changes it
    // must reload the table.
    std::vector<platform::ImConversationPtr> dataSource;
    const std::shared_ptr<ui::TableView>& tableView();
    const std::shared_ptr<ui::ElasticRefreshView>& slimView();

    void refreshDataSource();
    // Builds the rows without touching dataSource or the table; refreshDataSource assigns the
    // result and reloads.
    std::vector<platform::ImConversationPtr> loadDataSource();
    void removeEmptyConversationsFromDB();

    // Answers through conversation_rows::lookUpProfile.
    void avatarWithChatter(const std::string& chatter, std::function<void(const FriendDataPtr&)> successBlock,
                           std::function<void(const platform::HttpError&)> failedBlock) override;

    void viewDidLoad() override;

    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    // Every row can be swiped for deletion.
    bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return true; }
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::string titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;
    void onElasticRefresh(ui::ElasticRefreshView& view) override;

    void onImUnreadCountChanged() override;
    void onImOfflineMessagesReceived(const std::vector<platform::ImMessagePtr>& messages) override;

private:
    // A look-up bound weakly to this screen; it can still be called after the screen is gone.
    std::function<void(const std::string&, std::function<void(const FriendDataPtr&)>,
                       std::function<void(const platform::HttpError&)>)>
    lookup();

    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::ElasticRefreshView> slimView_;
};
